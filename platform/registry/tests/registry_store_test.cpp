/*
 * Tests the SQLite-backed registry store, both through RegistryStore directly and through the
 * Win32-style Reg functions, which use the database the fixture selects with useDatabase. The
 * tests check that damaged, foreign, locked or missing files fail with errors naming the path and
 * are not altered. They cover transactions, concurrent threads, index enumeration across changes,
 * key and name limits, handles to deleted keys, per-thread error text, migration from the version
 * 1 schema, lazy creation of the file and folder, file permissions, and how long the window thread
 * waits for a lock.
 */
#include "platform/registry/registry_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sys/stat.h>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/registry/tests/registry_test_fixture.h"
#include "platform/registry/winreg.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace {

using kv::RegistryKeyPath;
using kv::RegistryRoot;
using kv::RegistryStore;
using kv::test::RegistryFixture;
using kv::test::WriteFile;

using RegistryStoreTest = RegistryFixture;

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(RegistryStoreTest, DamagedFileGivesAnErrorNamingItAndIsLeftAlone) {
    QByteArray garbage;
    // 8192 bytes of patterned content that is not a database, written over the store's path.
    for (int i = 0; i < 8192; ++i)
        garbage.append(char((i * 151) & 0xff));
    const QString damaged = folder() + "/damaged.db";
    WriteFile(damaged, garbage);
    useDatabase(damaged);

    HKEY key = 0;
    // Both creating and opening a key give ERROR_BADDB, and the error text names the damaged file.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key), ERROR_BADDB);
    EXPECT_TRUE(RegLastErrorText().contains(damaged)) << RegLastErrorText().toStdString();
    EXPECT_TRUE(RegLastErrorText().contains("damaged")) << RegLastErrorText().toStdString();
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);

    RegistryStore store(damaged);
    EXPECT_EQ(store.openKey(RegistryKeyPath{RegistryRoot::CurrentUser, {}}, KEY_READ), ERROR_BADDB);
    EXPECT_TRUE(store.lastError().contains(damaged));
    // The bytes on disk must match what was written, so a failed open neither repairs nor
    // overwrites the file.
    EXPECT_EQ(ReadFile(damaged), garbage);

    // Another program's SQLite file is refused, not altered.
    const QString foreign = folder() + "/foreign.db";
    {
        sqlite3* db = nullptr;
        // This makes a valid SQLite file holding an unrelated table, so the store has to tell its
        // own database from any SQLite file.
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

// The first setValue creates the database, so the second connection below has a file to lock.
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
    // BEGIN IMMEDIATE together with an UPDATE makes the raw connection hold the write lock until
    // COMMIT.
    ASSERT_EQ(sqlite3_exec(locker.get(), "BEGIN IMMEDIATE; UPDATE keys SET access = access;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(locker.get());

    RegistryStore blocked(databasePath());
    // A 100 ms busy timeout keeps the blocked write from stalling the test.
    blocked.setBusyTimeout(100);
    // A write that cannot get the lock fails with ERROR_CANTOPEN, and the error text names the
    // path and says "locked".
    EXPECT_EQ(blocked.setValue(user, "During", REG_DWORD, RegDwordData(2)), ERROR_CANTOPEN);
    EXPECT_TRUE(blocked.lastError().contains(databasePath())) << blocked.lastError().toStdString();
    EXPECT_TRUE(blocked.lastError().contains("locked")) << blocked.lastError().toStdString();
    // Readers are not held up by a writer.
    EXPECT_EQ(blocked.queryValue(user, "Before", nullptr, nullptr), ERROR_SUCCESS);

    sqlite3_exec(locker.get(), "COMMIT", nullptr, nullptr, nullptr);
    locker.reset();
    // Once the lock is released the same store can write again. "During" is still absent, so the
    // failed write stored nothing.
    EXPECT_EQ(blocked.setValue(user, "After", REG_DWORD, RegDwordData(3)), ERROR_SUCCESS);
    EXPECT_EQ(blocked.queryValue(user, "During", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

// A Transaction that leaves scope without commit() undoes every write made on the store while it
// was open, including the key creation.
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
        // Only an explicit commit() keeps the writes; both values must then be readable after the
        // Transaction is destroyed.
        EXPECT_EQ(transaction.commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(store.queryValue(user, "Kept", nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(store.queryValue(user, "Kept2", nullptr, nullptr), ERROR_SUCCESS);
}

// Four threads each open their own handle to the same key and write 100 uniquely named dwords. Any
// lost write shows up as fewer than 400 values.
TEST_F(RegistryStoreTest, ThreadsShareTheStoreWithoutLosingWrites) {
    constexpr int kThreads = 4;
    constexpr int kValues = 100;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            HKEY key = 0;
            // A thread that cannot create the key returns silently, and this also shows as a lower
            // count.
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
    // Counts values by enumerating until the first index that does not return ERROR_SUCCESS.
    while (RegEnumValue(key, count, nullptr) == ERROR_SUCCESS)
        ++count;
    EXPECT_EQ(count, DWORD(kThreads * kValues));
    RegCloseKey(key);
}

// Enumeration goes on from where the previous index stopped; a change in between, from this
// connection or another one, must not make it skip or repeat.
TEST_F(RegistryStoreTest, EnumerationByIndexFollowsChangesMadeMeanwhile) {
    RegistryStore store(databasePath());
    RegistryStore other(databasePath());
    const RegistryKeyPath user{RegistryRoot::CurrentUser, {}};
    // Eight values and eight subkeys, n0 to n7, give each enumeration the same names.
    for (int i = 0; i < 8; ++i) {
        const QString name = QString("n%1").arg(i);
        ASSERT_EQ(store.setValue(user, name, REG_DWORD, RegDwordData(i)), ERROR_SUCCESS);
        ASSERT_EQ(store.createKey(user, {name}, KEY_ALL_ACCESS, true, nullptr), ERROR_SUCCESS);
    }
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"this connection",
         [&] {
             ASSERT_EQ(store.deleteValue(user, "n1"), ERROR_SUCCESS);
             ASSERT_EQ(store.deleteKey(user.child({"n1"})), ERROR_SUCCESS);
         }},
        {"another connection",
         [&] {
             ASSERT_EQ(other.deleteValue(user, "n2"), ERROR_SUCCESS);
             ASSERT_EQ(other.deleteKey(user.child({"n2"})), ERROR_SUCCESS);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        QString value;
        QString key;
        // Reading indices 0 to 3 sets up a continuation point that the change below then
        // invalidates.
        for (DWORD i = 0; i < 4; ++i) {
            ASSERT_EQ(store.enumValue(user, i, &value, nullptr), ERROR_SUCCESS);
            ASSERT_EQ(store.enumKey(user, i, &key), ERROR_SUCCESS);
        }
        change.apply();
        // Index 4 is the fifth item of the key as it is now.
        QList<kv::RegistryValue> values;
        QStringList keys;
        // The full lists are read after the change, so index 4 is compared with the key as it now
        // stands. After n1 is deleted, index 4 is n5. After n2 is also deleted, index 4 is n6.
        ASSERT_EQ(store.values(user, &values), ERROR_SUCCESS);
        ASSERT_EQ(store.subKeyNames(user, &keys), ERROR_SUCCESS);
        ASSERT_EQ(store.enumValue(user, 4, &value, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(store.enumKey(user, 4, &key), ERROR_SUCCESS);
        EXPECT_EQ(value, values.at(4).name);
        EXPECT_EQ(key, keys.at(4));
    }
    // Interleaved loops over two keys each see their own key.
    const RegistryKeyPath first = user.child({"n0"});
    ASSERT_EQ(store.setValue(first, "a", REG_SZ, "x"), ERROR_SUCCESS);
    ASSERT_EQ(store.setValue(first, "b", REG_SZ, "y"), ERROR_SUCCESS);
    QString name;
    ASSERT_EQ(store.enumValue(first, 0, &name, nullptr), ERROR_SUCCESS);
    // Enumerating the parent key between the two child reads must not disturb the child's
    // position: index 1 is still "b".
    ASSERT_EQ(store.enumValue(user, 0, &name, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(store.enumValue(first, 1, &name, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(name, "b");
    EXPECT_EQ(store.enumValue(first, 2, &name, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryStoreTest, KeysPastTheRegistryLimitsAreRefused) {
    // A path exactly kMaxKeyDepth levels deep, each level named "k", is the deepest one allowed.
    const QString deepest = QStringList(kv::kMaxKeyDepth, "k").join('\\');
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, deepest, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    HKEY deeper = 0;
    // Going one level past the limit fails with ERROR_INVALID_PARAMETER, whether it is reached
    // from a handle or from a full path.
    EXPECT_EQ(RegCreateKeyEx(key, "one-more", KEY_ALL_ACCESS, &deeper), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, deepest + "\\k", KEY_ALL_ACCESS, &deeper),
              ERROR_INVALID_PARAMETER);
    ASSERT_EQ(RegSetString(key, "at the bottom", "yes"), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, deepest, 0, KEY_READ, &key), ERROR_SUCCESS);
    QString text;
    EXPECT_EQ(RegQueryString(key, "at the bottom", &text), ERROR_SUCCESS);
    RegCloseKey(key);
    // Deleting the top "k" removes the whole chain, so opening it afterwards gives
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "k"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "k", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    const struct {
        const char* what;
        QString name;
        LONG expected;
    } names[] = {
        {"255 characters", QString(255, 'n'), ERROR_SUCCESS},
        {"256 characters", QString(256, 'n'), ERROR_INVALID_PARAMETER},
        {"a line break", "two\nlines", ERROR_INVALID_PARAMETER},
        {"a control character", QString("bell") + QChar(7), ERROR_INVALID_PARAMETER},
        {"half a surrogate pair", QString("half") + QChar(0xd83d), ERROR_INVALID_PARAMETER},
        {"a whole surrogate pair", QString::fromUtf8("smile \xf0\x9f\x99\x82"), ERROR_SUCCESS},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.what);
        HKEY made = 0;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\" + c.name, KEY_ALL_ACCESS, &made),
                  c.expected);
        RegCloseKey(made);
    }
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Value names are accepted up to kMaxValueNameLength characters and refused one past it.
    EXPECT_EQ(RegSetString(key, QString(kv::kMaxValueNameLength, 'v'), "x"), ERROR_SUCCESS);
    EXPECT_EQ(RegSetString(key, QString(kv::kMaxValueNameLength + 1, 'v'), "x"),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

// The old handle was opened on the deleted key. Every call through it must give ERROR_KEY_DELETED
// rather than resolving the same path to the new key.
TEST_F(RegistryStoreTest, AHandleToADeletedKeyNeverReachesTheKeyMadeInItsPlace) {
    HKEY old = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Gone", KEY_ALL_ACCESS, &old),
              ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Gone"), ERROR_SUCCESS);
    HKEY fresh = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Gone", KEY_ALL_ACCESS, &fresh),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(fresh, "Value", "new"), ERROR_SUCCESS);

    QString name;
    HKEY child = 0;
    EXPECT_EQ(RegQueryValueEx(old, "Value", nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetString(old, "Other", "x"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumValue(old, 0, &name), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyEx(old, "", 0, KEY_READ, &child), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyEx(old, "Sub", KEY_ALL_ACCESS, &child), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(old, ""), ERROR_KEY_DELETED);
    // "Other" is absent from the new key, so the rejected write through the old handle went
    // nowhere.
    EXPECT_EQ(RegQueryValueEx(fresh, "Other", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(fresh, "Value", nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(old);
    RegCloseKey(fresh);
}

// The open fails on this thread and sets lastError here. A worker thread reading the same store
// must see an empty string.
TEST_F(RegistryStoreTest, TheLastErrorTextBelongsToTheThreadThatFailed) {
    const QString damaged = folder() + "/damaged.db";
    WriteFile(damaged, QByteArray(4096, '\x5a'));
    RegistryStore store(damaged);
    ASSERT_EQ(store.openKey(RegistryKeyPath{RegistryRoot::CurrentUser, {}}, KEY_READ), ERROR_BADDB);
    ASSERT_TRUE(store.lastError().contains(damaged));
    QString seenByWorker = "unset";
    std::unique_ptr<QThread> worker(QThread::create([&] { seenByWorker = store.lastError(); }));
    worker->start();
    worker->wait();
    EXPECT_EQ(seenByWorker, QString());
    // The worker's read leaves this thread's error text in place.
    EXPECT_TRUE(store.lastError().contains(damaged));
}

TEST_F(RegistryStoreTest, AVersionOneDatabaseIsMigratedWithItsKeysAndValues) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &db), SQLITE_OK);
        // The version 1 schema is built by hand with user_version 1. It stores each name beside a
        // lowercased folded copy and marks "Sealed" with access 2.
        const char* v1 =
            "CREATE TABLE keys (id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
            " name TEXT NOT NULL, folded TEXT NOT NULL, access INTEGER NOT NULL DEFAULT 0);"
            "CREATE UNIQUE INDEX keys_by_parent ON keys(parent, folded);"
            "CREATE TABLE key_values (key INTEGER NOT NULL, name TEXT NOT NULL,"
            " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);"
            "CREATE UNIQUE INDEX values_by_key ON key_values(key, folded);"
            "INSERT INTO keys(id, parent, name, folded) VALUES"
            " (1, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),"
            " (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user'),"
            " (3, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine'),"
            " (4, 2, 'Software', 'software'), (5, 4, 'Ärger', 'ärger'), (6, 4, 'Sealed', 'sealed');"
            "UPDATE keys SET access = 2 WHERE id = 6;"
            "INSERT INTO key_values VALUES (5, 'Zeta', 'zeta', 1, 'last'), (5, 'Alpha', 'alpha', 4,"
            " x'07000000');"
            "PRAGMA application_id = 1263948359; PRAGMA user_version = 1;";
        ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    HKEY key = 0;
    // Upper- and lower-case path parts both reach the migrated key through the folded names.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\ärger", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS)
        << RegLastErrorText().toStdString();
    QString text;
    DWORD number = 0;
    EXPECT_EQ(RegQueryString(key, "zeta", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "last");
    // The stored blob 07000000 reads back as the dword 7.
    EXPECT_EQ(RegQueryDword(key, "ALPHA", &number), ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);
    QString name;
    ASSERT_EQ(RegEnumValue(key, 0, &name), ERROR_SUCCESS);
    // "Zeta" was inserted before "Alpha", so index 0 being Zeta shows that enumeration follows
    // insertion order, not alphabetical order.
    EXPECT_EQ(name, "Zeta");  // still in the order first written
    RegCloseKey(key);
    HKEY sealed = 0;
    // The access column survives migration: opening Sealed for reading gives ERROR_ACCESS_DENIED.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Sealed", 0, KEY_READ, &sealed),
              ERROR_ACCESS_DENIED);

    // The key made after the migration takes no identity of an older one.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\New", KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE name = 'New'", -1, &check, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    // The new key's id must be above 6, the highest id written before the migration.
    EXPECT_GT(sqlite3_column_int64(check, 0), 6);
    sqlite3_finalize(check);
    sqlite3_close(db);
}

TEST_F(RegistryStoreTest, ReadsNeverCreateTheStoreAndOnlyTheDefaultFolderIsMade) {
    const QString missing = folder() + "/missing.db";
    useDatabase(missing);
    HKEY key = 0;
    QString name;
    // Against a missing file, opens and value reads give ERROR_FILE_NOT_FOUND and enumeration
    // gives ERROR_NO_MORE_ITEMS, all without creating the file.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegEnumKeyEx(HKEY_CURRENT_USER, 0, &name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegQueryValueEx(HKEY_CURRENT_USER, "x", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // The first write is the call that creates the database file.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(QFileInfo::exists(missing));
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);

    // A mistyped folder in the variable is not made; the error names it.
    const QString typo = folder() + "/no-such-folder/registry.db";
    useDatabase(typo);
    // A path whose folder does not exist gives ERROR_CANTOPEN, and the folder is not created.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key), ERROR_CANTOPEN);
    EXPECT_TRUE(RegLastErrorText().contains(folder() + "/no-such-folder"))
        << RegLastErrorText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder() + "/no-such-folder"));

    // The default location is set up on the first write.
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", folder() + "/config");
    // With the path variable empty, configuredPath falls back to a location under XDG_CONFIG_HOME.
    environment.set("KESTROVA_REGISTRY", "");
    ASSERT_TRUE(RegistryStore::configuredPath().startsWith(folder() + "/config/"));
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A read against the default location does not create the config folder; the write after it
    // does.
    EXPECT_FALSE(QFileInfo::exists(folder() + "/config"));
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(QFileInfo::exists(RegistryStore::configuredPath()));
}

TEST_F(RegistryStoreTest, TheDatabaseIsTheUsersAloneAndOlderOpenFilesAreTightened) {
    // Returns the permission bits, or 07777 when stat fails, so a missing file never matches an
    // expected mode.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
    };
    const RegistryKeyPath user{RegistryRoot::CurrentUser, {}};
    {
        // The default location: its folder is made private too.
        kv::test::ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", folder() + "/config");
        environment.set("KESTROVA_REGISTRY", "");
        RegistryStore store;
        ASSERT_EQ(store.setValue(user, "V", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);
        // The default folder is made with mode 0700, and the database and its -wal file with 0600.
        EXPECT_EQ(mode(folder() + "/config/kestrova"), mode_t(0700));
        EXPECT_EQ(mode(RegistryStore::configuredPath()), mode_t(0600));
        EXPECT_EQ(mode(RegistryStore::configuredPath() + "-wal"), mode_t(0600));
    }
    {
        RegistryStore store(databasePath());
        ASSERT_EQ(store.setValue(user, "V", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);
    }
    // As an earlier version left it: readable by everyone.
    for (const char* suffix : {"", "-wal", "-shm"})
        ::chmod(QFile::encodeName(databasePath() + suffix).constData(), 0644);
    RegistryStore store(databasePath());
    QByteArray data;
    DWORD type = 0;
    // Opening the store and reading from it is enough to tighten each existing file back to 0600.
    ASSERT_EQ(store.queryValue(user, "V", &type, &data), ERROR_SUCCESS);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        // The -wal and -shm files may be absent, so only files that exist are checked.
        if (QFileInfo::exists(databasePath() + suffix)) EXPECT_EQ(mode(databasePath() + suffix), mode_t(0600)) << suffix;
    }
}

// The tests run in a QApplication, so this thread is the window thread.
TEST_F(RegistryStoreTest, TheWindowThreadWaitsAtMostAFrameForALock) {
    RegistryStore store(databasePath());
    // The 120000 ms busy timeout is what a worker thread would wait. The window thread must give
    // up much sooner.
    store.setBusyTimeout(120000);
    const RegistryKeyPath user{RegistryRoot::CurrentUser, {}};
    ASSERT_EQ(store.setValue(user, "Before", REG_DWORD, RegDwordData(1)), ERROR_SUCCESS);

    // Another process holding the file's write lock.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> locker(nullptr, sqlite3_close);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &db), SQLITE_OK);
        locker.reset(db);
    }
    ASSERT_EQ(sqlite3_exec(locker.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer timer;
    timer.start();
    // The write fails with ERROR_CANTOPEN and "locked" in the error text, well under 60 seconds
    // after it started, even with the long timeout set.
    EXPECT_EQ(store.setValue(user, "During", REG_DWORD, RegDwordData(2)), ERROR_CANTOPEN);
    EXPECT_LT(timer.elapsed(), 60000);  // far below the two minutes a worker would wait
    EXPECT_TRUE(store.lastError().contains("locked")) << store.lastError().toStdString();
    sqlite3_exec(locker.get(), "ROLLBACK", nullptr, nullptr, nullptr);

    // Another thread of this program in the middle of a batch.
    std::atomic<bool> inside{false};
    std::atomic<bool> finish{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // The worker holds an uncommitted batch until finish is set. When the lambda returns, the
        // batch is destroyed and rolled back.
        RegistryStore::Transaction batch(store);
        inside = true;
        while (!finish)
            QThread::msleep(1);
    }));
    worker->start();
    // Waits until the worker is inside its batch, so the read below runs while the batch is open.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return inside.load(); }));
    // Even a read on the window thread fails while another thread of this program holds a batch,
    // and the error says so.
    EXPECT_EQ(store.queryValue(user, "Before", nullptr, nullptr), ERROR_CANTOPEN);
    EXPECT_TRUE(store.lastError().contains("another thread")) << store.lastError().toStdString();
    finish = true;
    worker->wait();
    // Once the worker's batch has ended, the same read succeeds.
    EXPECT_EQ(store.queryValue(user, "Before", nullptr, nullptr), ERROR_SUCCESS);
}

}  // namespace
