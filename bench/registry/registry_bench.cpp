// Times the registry's enumerations and the reg tool on large keys and deep trees: 100,000
// values in one key (RegEnumValue loop, whole-key read, TRegistry names, reg query, reg export),
// a 512-level chain (reg query /s, reg export), and reg import of a large file with its peak
// memory against the file's size.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

#include "platform/registry/registry_store.h"
#include "platform/registry/tool/reg_command.h"
#include "platform/registry/tregistry.h"
#include "platform/registry/winreg.h"

namespace {

// Times the work by wall clock alone, from the start to the return of the lambda, converting the
// nanosecond count to seconds.
double Seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// ru_maxrss is a high-water mark that never falls, so a difference of two readings is zero
// whenever the work stays under an earlier peak.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the reg tool in this process with its output and errors captured into strings, printing the
// joined arguments and the first 300 characters of the errors only when the exit code is nonzero;
// the timing callers ignore the returned code.
int Reg(const QStringList& arguments) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    kv::RegCommand command(outStream, errStream);
    const int code = command.run(arguments);
    if (code != 0) {
        // Flushes the stream so the buffered error text is in err before err is read.
        errStream.flush();
        std::fprintf(stderr, "reg %s failed: %s\n", qPrintable(arguments.join(' ')),
                     qPrintable(err.left(300)));
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before any registry call below, so every key made here lives in a file inside the
    // temporary folder and goes away with it.
    qputenv("KESTROVA_REGISTRY", dir.filePath("registry.db").toUtf8());
    // "enum" runs only the enumerations, for profiling them.
    const bool onlyEnumeration = app.arguments().contains("enum");

    // A big import first, so its peak memory is not hidden by the later steps.
    constexpr int kImportValues = 200000;
    const QString importFile = dir.filePath("big.reg");
    {
        QFile file(importFile);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // Writes a header and one key, then 200,000 values whose data is 80 copies of one letter
        // cycling with i % 26 (value 27 gets 80 'b'), then one 900,000-character line.
        file.write("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Imported]\r\n");
        for (int i = 0; i < kImportValues; ++i)
            file.write(QString("\"value %1\"=\"%2\"\r\n")
                           .arg(i)
                           .arg(QString(80, QChar('a' + i % 26)))
                           .toUtf8());
        file.write("\"one long line\"=\"" + QByteArray(900000, 'L') + "\"\r\n");
    }
    if (!onlyEnumeration) {
        // The file size is in MiB, and the growth in peak is divided by it to give the ratio to
        // the file.
        const double importMb = QFileInfo(importFile).size() / 1048576.0;
        const long before = PeakKilobytes();
        const double importTime = Seconds([&] { Reg({"import", importFile}); });
        const long grown = PeakKilobytes() - before;
        std::printf(
            "reg import of %.1f MB (%d values): %.2f s, peak memory grew by %.1f MB "
            "(%.1fx the file)\n",
            importMb, kImportValues, importTime, grown / 1024.0, grown / 1024.0 / importMb);
    }

    constexpr int kValues = 100000;
    HKEY key = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Big", KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 1;
    {
        // Groups the 100,000 writes in one transaction; a failed commit ends the run with code 1.
        kv::RegistryStore::Transaction batch(kv::RegistryStore::global());
        for (int i = 0; i < kValues; ++i)
            RegSetDword(key, QString("value %1").arg(i), DWORD(i));
        if (batch.commit() != ERROR_SUCCESS)
            return 1;
    }
    int seen = 0;
    // Asks for index after index until the first call that does not succeed, so seen ends as the
    // number of values returned.
    const double enumTime = Seconds([&] {
        QString name;
        DWORD type = 0;
        while (RegEnumValue(key, DWORD(seen), &name, &type) == ERROR_SUCCESS)
            ++seen;
    });
    std::printf("RegEnumValue loop over %d values: %.3f s\n", seen, enumTime);
    if (onlyEnumeration)
        return 0;
    QList<kv::RegistryValue> values;
    const double readTime = Seconds([&] { RegReadValues(key, &values); });
    std::printf("whole-key read of %lld values with data: %.3f s\n", qlonglong(values.size()),
                readTime);
    const double namesTime = Seconds([&] {
        TRegistry registry(KEY_READ);
        registry.OpenKeyReadOnly("Big");
        // seen is reused here and now holds the count of names.
        seen = int(registry.GetValueNames().size());
    });
    std::printf("TRegistry::GetValueNames of %d values: %.3f s\n", seen, namesTime);
    RegCloseKey(key);
    std::printf("reg query of the key: %.3f s\n", Seconds([&] { Reg({"query", "HKCU\\Big"}); }));
    std::printf("reg export of the key: %.3f s\n", Seconds([&] {
                    Reg({"export", "HKCU\\Big", dir.filePath("big-out.reg"), "/y"});
                }));

    // 20,000 subkeys are made under Wide in one transaction; neither the creates nor the commit
    // are checked.
    constexpr int kSubkeys = 20000;
    {
        kv::RegistryStore::Transaction batch(kv::RegistryStore::global());
        for (int i = 0; i < kSubkeys; ++i) {
            HKEY sub = 0;
            RegCreateKeyEx(HKEY_CURRENT_USER, QString("Wide\\key %1").arg(i), KEY_ALL_ACCESS, &sub);
            RegCloseKey(sub);
        }
        batch.commit();
    }
    RegOpenKeyEx(HKEY_CURRENT_USER, "Wide", 0, KEY_READ, &key);
    seen = 0;
    const double keysTime = Seconds([&] {
        QString name;
        while (RegEnumKeyEx(key, DWORD(seen), &name) == ERROR_SUCCESS)
            ++seen;
    });
    RegCloseKey(key);
    std::printf("RegEnumKeyEx loop over %d subkeys: %.3f s\n", seen, keysTime);

    // section('\\', 1) drops the first "level", so the path has kMaxKeyDepth parts counting Deep:
    // with a depth of 3, "level\\level\\level" becomes "Deep\\level\\level".
    const QString chain = QStringList(kv::kMaxKeyDepth, "level").join('\\');
    const double createDeep = Seconds([&] {
        RegCreateKeyEx(HKEY_CURRENT_USER, "Deep\\" + chain.section('\\', 1), KEY_ALL_ACCESS, &key);
        RegSetString(key, "bottom", "here");
        RegCloseKey(key);
    });
    std::printf("creating a %d-level chain: %.3f s\n", kv::kMaxKeyDepth, createDeep);
    std::printf("reg query /s of the chain: %.3f s\n", Seconds([&] {
                    Reg({"query", "HKCU\\Deep", "/s"});
                }));
    std::printf("reg export of the chain: %.3f s\n", Seconds([&] {
                    Reg({"export", "HKCU\\Deep", dir.filePath("deep.reg"), "/y"});
                }));
    // Deep is deleted before the timed import of deep.reg, which was exported from it just above.
    RegDeleteKey(HKEY_CURRENT_USER, "Deep");
    std::printf("reg import of the chain: %.3f s\n", Seconds([&] {
                    Reg({"import", dir.filePath("deep.reg")});
                }));
    return 0;
}
