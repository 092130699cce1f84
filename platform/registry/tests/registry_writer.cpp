// A second process for the registry tests: writes into the store that KESTROVA_REGISTRY names.
//   registry_writer values PREFIX COUNT   one transaction per value, under HKCU\Software\Stress
//   registry_writer batches SIZE          batch after batch of SIZE values, one transaction
//                                         each, until killed; prints "ready" after the first
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/registry/registry_store.h"
#include "platform/registry/winreg.h"

namespace {

int Fail(const char* what, LONG code) {
    std::fprintf(stderr, "registry_writer: %s failed with %d: %s\n", what, int(code),
                 qPrintable(RegLastErrorText()));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    HKEY key = 0;
    if (const LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Stress", KEY_ALL_ACCESS, &key);
        rc != ERROR_SUCCESS)
        return Fail("create", rc);

    if (args.at(1) == "values" && args.size() == 4) {
        const QString prefix = args.at(2);
        const int count = args.at(3).toInt();
        for (int i = 0; i < count; ++i) {
            if (const LONG rc = RegSetDword(key, QString("%1-%2").arg(prefix).arg(i), DWORD(i));
                rc != ERROR_SUCCESS)
                return Fail("write", rc);
        }
        return 0;
    }
    if (args.at(1) == "batches") {
        const int size = args.at(2).toInt();
        for (int batch = 0;; ++batch) {
            kv::RegistryStore::Transaction transaction(kv::RegistryStore::global());
            if (transaction.status() != ERROR_SUCCESS)
                return Fail("begin", transaction.status());
            for (int i = 0; i < size; ++i) {
                const QString name = QString("b%1-%2").arg(batch).arg(i);
                if (const LONG rc = RegSetString(key, name, QString(200, QChar('a' + i % 26)));
                    rc != ERROR_SUCCESS)
                    return Fail("write", rc);
            }
            if (const LONG rc = transaction.commit(); rc != ERROR_SUCCESS)
                return Fail("commit", rc);
            if (batch == 2) {
                std::puts("ready");
                std::fflush(stdout);
            }
        }
    }
    return 64;
}
