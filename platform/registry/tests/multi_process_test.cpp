/*
 * Runs a separate writer program against the fixture's database to test the store with several
 * processes. In one test, two writers that each write their own values must lose none of them. In
 * the other, a writer killed in the middle of a batch must leave a file that passes SQLite's
 * integrity check, with every batch present whole or not at all. The writer program is found
 * beside the test binary and reaches the database through an environment variable.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <memory>

#include "platform/registry/tests/registry_test_fixture.h"
#include "platform/registry/winreg.h"

namespace {

using kv::test::RegistryFixture;

class MultiProcessTest : public RegistryFixture {
protected:
    // The child gets this fixture's database in its environment, so it writes the same file the
    // test reads. A failed start is recorded as a test failure, but the process is still returned.
    std::unique_ptr<QProcess> startWriter(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KESTROVA_REGISTRY", databasePath());
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationDirPath() + "/registry_writer", arguments);
        EXPECT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
        return process;
    }

    // Returns an empty list when the key cannot be opened, and stops at the first index that does
    // not succeed.
    static QStringList valueNames() {
        QStringList names;
        HKEY key = 0;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Stress", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return names;
        QString name;
        for (DWORD i = 0; RegEnumValue(key, i, &name) == ERROR_SUCCESS; ++i)
            names << name;
        RegCloseKey(key);
        return names;
    }
};

TEST_F(MultiProcessTest, TwoWritersLoseNoValue) {
    constexpr int kCount = 1000;
    auto first = startWriter({"values", "A", QString::number(kCount)});
    auto second = startWriter({"values", "B", QString::number(kCount)});
    for (QProcess* process : {first.get(), second.get()}) {
        ASSERT_TRUE(process->waitForFinished(240000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Stress", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    int wrong = 0;
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kCount; ++i) {
            DWORD value = ~0u;
            // The value starts at ~0u so that a read which fails is not mistaken for zero; for
            // example, "A-17" must hold 17.
            if (RegQueryDword(key, QString("%1-%2").arg(prefix).arg(i), &value) != ERROR_SUCCESS ||
                value != DWORD(i))
                ++wrong;
        }
    }
    RegCloseKey(key);
    EXPECT_EQ(wrong, 0);
    // The total of 2000 also shows that no stray names were written.
    EXPECT_EQ(valueNames().size(), 2 * kCount);
}

TEST_F(MultiProcessTest, WriterKilledMidTransactionLeavesAWholeStore) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kept", KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(key, "Before", "committed"), ERROR_SUCCESS);
    RegCloseKey(key);

    constexpr int kBatch = 50;
    auto writer = startWriter({"batches", QString::number(kBatch)});
    const QDeadlineTimer deadline(120000);
    QByteArray output;
    // Collects standard output until the writer reports "ready", the 120-second deadline passes,
    // or the writer exits.
    while (!output.contains("ready") && !deadline.hasExpired() &&
           writer->state() == QProcess::Running) {
        writer->waitForReadyRead(1000);
        output += writer->readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("ready")) << writer->readAllStandardError().toStdString();
    QThread::msleep(50);  // let it get well into further batches
    writer->kill();       // SIGKILL: no chance to roll back or close the file
    ASSERT_TRUE(writer->waitForFinished(30000));
    EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);

    // The file is sound, as SQLite sees it after recovering the write-ahead log.
    {
        sqlite3* db = nullptr;
        // The file is opened with plain SQLite rather than through the store, so the check sees
        // exactly what SQLite recovers from the file.
        ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(db);
    }

    // Every batch is there whole or not at all, and the batches that are there are the first n.
    QMap<int, int> sizes;
    for (const QString& name : valueNames())
        ++sizes[name.mid(1, name.indexOf('-') - 1).toInt()];
    ASSERT_GE(sizes.size(), 3);
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        EXPECT_EQ(it.value(), kBatch) << "batch " << it.key();
    // QMap keeps its keys sorted and distinct, so the last key equals size - 1 only if batches 0
    // through n-1 are all present with no gap.
    EXPECT_EQ(sizes.lastKey(), sizes.size() - 1);

    // Earlier data is intact and the store takes writes again.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    QString before;
    EXPECT_EQ(RegQueryString(key, "Before", &before), ERROR_SUCCESS);
    EXPECT_EQ(before, "committed");
    // A write succeeds after the kill, so the killed writer left no lock behind.
    EXPECT_EQ(RegSetString(key, "After", "written"), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace
