#include "platform/registry/registry_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QThread>
#include <memory>
#include <vector>

#include "platform/registry/tests/registry_test_fixture.h"
#include "platform/registry/winreg.h"
#include "tests/support/test_files.h"

namespace {

using kv::RegistryKeyPath;
using kv::RegistryRoot;
using kv::RegistryStore;
using kv::test::RegistryFixture;
using kv::test::WriteFile;

using RegistryStoreTest = RegistryFixture;

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(RegistryStoreTest, DamagedFileGivesAnErrorNamingItAndIsLeftAlone) {
    QByteArray garbage;
    for (int i = 0; i < 8192; ++i)
        garbage.append(char((i * 151) & 0xff));
    const QString damaged = folder() + "/damaged.db";
    WriteFile(damaged, garbage);
    useDatabase(damaged);

    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key), ERROR_BADDB);
    EXPECT_TRUE(RegLastErrorText().contains(damaged)) << RegLastErrorText().toStdString();
    EXPECT_TRUE(RegLastErrorText().contains("damaged")) << RegLastErrorText().toStdString();
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);

    RegistryStore store(damaged);
    EXPECT_EQ(store.openKey(RegistryKeyPath{RegistryRoot::CurrentUser, {}}, KEY_READ), ERROR_BADDB);
    EXPECT_TRUE(store.lastError().contains(damaged));
    EXPECT_EQ(ReadFile(damaged), garbage);

    // Another program's SQLite file is refused, not altered.
    const QString foreign = folder() + "/foreign.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE albums(id INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QByteArray before = ReadFile(foreign);
    useDatabase(foreign);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key), ERROR_BADDB);
    EXPECT_TRUE(RegLastErrorText().contains(foreign));
    EXPECT_EQ(ReadFile(foreign), before);

    // Once the variable names a sound file again, the calls work.
    useDatabase(databasePath());
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, LockedFileGivesAnErrorNamingIt) {
    RegistryStore store(databasePath());
    const RegistryKeyPath user{RegistryRoot::CurrentUser, {}};
    ASSERT_EQ(store.setValue(user, "Before", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);

    // Another program holding a write transaction on the file.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> locker(nullptr, sqlite3_close);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &db), SQLITE_OK);
        locker.reset(db);
    }
    ASSERT_EQ(sqlite3_exec(locker.get(), "BEGIN IMMEDIATE; UPDATE keys SET access = access;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(locker.get());

    RegistryStore blocked(databasePath());
    blocked.setBusyTimeout(100);
    EXPECT_EQ(blocked.setValue(user, "During", REG_DWORD, RegDwordData(2)), ERROR_CANTOPEN);
    EXPECT_TRUE(blocked.lastError().contains(databasePath())) << blocked.lastError().toStdString();
    EXPECT_TRUE(blocked.lastError().contains("locked")) << blocked.lastError().toStdString();
    // Readers are not held up by a writer.
    EXPECT_EQ(blocked.queryValue(user, "Before", nullptr, nullptr), ERROR_SUCCESS);

    sqlite3_exec(locker.get(), "COMMIT", nullptr, nullptr, nullptr);
    locker.reset();
    EXPECT_EQ(blocked.setValue(user, "After", REG_DWORD, RegDwordData(3)), ERROR_SUCCESS);
    EXPECT_EQ(blocked.queryValue(user, "During", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, TransactionsCommitOrLeaveNothing) {
    RegistryStore store(databasePath());
    const RegistryKeyPath user{RegistryRoot::CurrentUser, {}};
    {
        RegistryStore::Transaction transaction(store);
        ASSERT_EQ(transaction.status(), ERROR_SUCCESS);
        ASSERT_EQ(store.setValue(user, "Dropped", REG_SZ, "x"), ERROR_SUCCESS);
        ASSERT_EQ(store.createKey(user, {"Dropped"}, KEY_ALL_ACCESS, true, nullptr), ERROR_SUCCESS);
        // A failed write inside leaves the transaction usable.
        EXPECT_EQ(store.deleteValue(user, "Missing"), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(store.queryValue(user, "Dropped", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store.openKey(user.child({"Dropped"}), KEY_READ), ERROR_FILE_NOT_FOUND);
    {
        RegistryStore::Transaction transaction(store);
        ASSERT_EQ(store.setValue(user, "Kept", REG_SZ, "x"), ERROR_SUCCESS);
        ASSERT_EQ(store.setValue(user, "Kept2", REG_SZ, "y"), ERROR_SUCCESS);
        EXPECT_EQ(transaction.commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(store.queryValue(user, "Kept", nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(store.queryValue(user, "Kept2", nullptr, nullptr), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, ThreadsShareTheStoreWithoutLosingWrites) {
    constexpr int kThreads = 4;
    constexpr int kValues = 100;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            HKEY key = 0;
            if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Threads", KEY_ALL_ACCESS, &key) !=
                ERROR_SUCCESS)
                return;
            for (int i = 0; i < kValues; ++i)
                RegSetDword(key, QString("t%1-%2").arg(t).arg(i), DWORD(i));
            RegCloseKey(key);
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();

    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Threads", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD count = 0;
    while (RegEnumValue(key, count, nullptr) == ERROR_SUCCESS)
        ++count;
    EXPECT_EQ(count, DWORD(kThreads * kValues));
    RegCloseKey(key);
}

}  // namespace
