/*
 * Tests the registry functions declared in winreg.h against the database file named by
 * KESTROVA_REGISTRY, with a fresh file for each test from RegistryFixture. WinRegTest adds a
 * create helper that keeps every handle it opens and closes them in TearDown before the base class
 * restores the variable. The cases check that values keep their type and bytes and that names
 * ignore case but keep their spelling. They also cover the separation of root trees, error codes
 * for missing keys, values and handles, subtree deletion, and the three access states. The last
 * test checks that lookups follow the variable when it changes.
 */
#include "platform/registry/winreg.h"

#include <gtest/gtest.h>

#include "platform/registry/tests/registry_test_fixture.h"

namespace {

using kv::test::RegistryFixture;

class WinRegTest : public RegistryFixture {
protected:
    // Creates (or opens) a key with full access and keeps it for the test.
    HKEY create(HKEY root, const QString& path) {
        HKEY key = 0;
        // EXPECT rather than ASSERT, so a failed create still records the handle and the test goes
        // on.
        EXPECT_EQ(RegCreateKeyEx(root, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS)
            << path.toStdString();
        m_open.push_back(key);
        return key;
    }
    void TearDown() override {
        for (HKEY key : m_open)
            RegCloseKey(key);
        // Handles are closed first; the base then restores the environment variable.
        RegistryFixture::TearDown();
    }
    std::vector<HKEY> m_open;
};

TEST_F(WinRegTest, ValuesKeepTheirTypeAndBytes) {
    const HKEY key = create(HKEY_LOCAL_MACHINE, "Software\\Kestrova\\Common");
    struct Case {
        QString name;
        DWORD type;
        QByteArray data;
    };
    // The cases include an empty string, an empty blob, non-ASCII UTF-8 text, and the default
    // value under the empty name.
    const Case cases[] = {
        {"Language", REG_SZ, QByteArray("49")},
        {"Unicode", REG_SZ, QString::fromUtf8("Bildér \xe2\x82\xac").toUtf8()},
        {"Empty", REG_SZ, QByteArray()},
        {"Expand", REG_EXPAND_SZ, QByteArray("%TEMP%\\cache")},
        {"Blob", REG_BINARY, QByteArray("\x00\x01\xff\x00", 4)},
        {"EmptyBlob", REG_BINARY, QByteArray()},
        {"Count", REG_DWORD, RegDwordData(0xDEADBEEF)},
        {"", REG_SZ, QByteArray("default value")},
    };
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueEx(key, c.name, c.type, c.data), ERROR_SUCCESS)
            << c.name.toStdString();
    for (const Case& c : cases) {
        // Both outputs start with junk (99 and "stale"), so the checks show that a query replaces
        // them, even when the stored data is empty.
        DWORD type = 99;
        QByteArray data("stale");
        ASSERT_EQ(RegQueryValueEx(key, c.name, &type, &data), ERROR_SUCCESS)
            << c.name.toStdString();
        EXPECT_EQ(type, c.type) << c.name.toStdString();
        EXPECT_EQ(data, c.data) << c.name.toStdString();
    }
    // An expandable string is never expanded; a DWORD is 4 little-endian bytes.
    QString text;
    EXPECT_EQ(RegQueryString(key, "Expand", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "%TEMP%\\cache");
    DWORD count = 0;
    EXPECT_EQ(RegQueryDword(key, "Count", &count), ERROR_SUCCESS);
    EXPECT_EQ(count, 0xDEADBEEFu);
    // Worked example: 0x2A becomes the bytes 2a 00 00 00, lowest byte first.
    EXPECT_EQ(RegDwordData(0x2A), QByteArray("\x2a\x00\x00\x00", 4));

    // Typed readers refuse other types; a DWORD must be 4 bytes.
    EXPECT_EQ(RegQueryString(key, "Count", &text), ERROR_INVALID_DATATYPE);
    EXPECT_EQ(RegQueryDword(key, "Language", &count), ERROR_INVALID_DATATYPE);
    // Two bytes are too short for REG_DWORD, so the write is refused.
    EXPECT_EQ(RegSetValueEx(key, "Short", REG_DWORD, QByteArray("ab")), ERROR_INVALID_PARAMETER);

    // Overwriting changes the type too.
    EXPECT_EQ(RegSetDword(key, "Language", 7), ERROR_SUCCESS);
    // "Language" was REG_SZ, and after RegSetDword the DWORD reader accepts it and reads 7.
    EXPECT_EQ(RegQueryDword(key, "Language", &count), ERROR_SUCCESS);
    EXPECT_EQ(count, 7u);
}

TEST_F(WinRegTest, NamesIgnoreCaseAndKeepTheirSpelling) {
    HKEY key = 0;
    DWORD disposition = 0;
    // Leading and trailing backslashes and lower case are accepted, and the disposition reports a
    // new key.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "\\software\\Kestrova\\Player\\", KEY_ALL_ACCESS,
                             &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(RegSetString(key, "Path", "/opt/player"), ERROR_SUCCESS);
    RegCloseKey(key);

    // Each spelling opens the key made above, and "PATH" finds the value written as "Path".
    for (const char* spelling : {"SOFTWARE\\KESTROVA\\PLAYER", "\\Software\\kestrova\\player\\",
                                 "software\\Kestrova\\Player\\"}) {
        HKEY same = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, spelling, KEY_READ, &same, &disposition),
                  ERROR_SUCCESS)
            << spelling;
        EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << spelling;
        QString path;
        EXPECT_EQ(RegQueryString(same, "PATH", &path), ERROR_SUCCESS) << spelling;
        EXPECT_EQ(path, "/opt/player");
        RegCloseKey(same);
    }

    // A second spelling of a value name writes the same value and keeps the first spelling.
    const HKEY player = create(HKEY_LOCAL_MACHINE, "Software\\Kestrova\\Player");
    // Writes over "Path" instead of adding a second value, so enumeration shows one name in the
    // first spelling.
    ASSERT_EQ(RegSetString(player, "PATH", "/usr/bin/player"), ERROR_SUCCESS);
    QString name;
    EXPECT_EQ(RegEnumValue(player, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Path");
    // Index 1 is past the single value, so enumeration ends with ERROR_NO_MORE_ITEMS.
    EXPECT_EQ(RegEnumValue(player, 1, &name), ERROR_NO_MORE_ITEMS);

    // Subkeys enumerate in name order, in their own spelling.
    const HKEY kestrova = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\KESTROVA");
    // Name order ignores case: "common", "Halvern", "Player" sort as c < h < p, although 'H' and
    // 'P' come before 'c' by character code.
    create(kestrova, "common");
    create(kestrova, "Halvern");
    QStringList names;
    // The loop stops at the first code other than ERROR_SUCCESS.
    for (DWORD i = 0; RegEnumKeyEx(kestrova, i, &name) == ERROR_SUCCESS; ++i)
        names << name;
    EXPECT_EQ(names, (QStringList{"common", "Halvern", "Player"}));

    // Malformed paths.
    HKEY bad = 0;
    // A doubled backslash makes an empty path part and is refused, unlike the single leading or
    // trailing backslash accepted above.
    for (const char* malformed : {"Software\\\\Kestrova", "\\\\Software", "a\\\\"}) {
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, malformed, 0, KEY_READ, &bad),
                  ERROR_INVALID_PARAMETER)
            << malformed;
    }
    // A 256-character name is refused with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QString(256, 'x'), KEY_READ, &bad),
              ERROR_INVALID_PARAMETER);
}

TEST_F(WinRegTest, RootsAreSeparateTrees) {
    const HKEY user = create(HKEY_CURRENT_USER, "Software\\Kestrova");
    ASSERT_EQ(RegSetDword(user, "DBSize", 1), ERROR_SUCCESS);
    HKEY key = 0;
    // The key exists only under HKEY_CURRENT_USER, so the other roots do not see it.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Kestrova", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "Software\\Kestrova", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // A failed open leaves the output handle at 0.
    EXPECT_EQ(key, HKEY(0));
}

TEST_F(WinRegTest, MissingKeysValuesAndHandles) {
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Nowhere", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    const HKEY common = create(HKEY_LOCAL_MACHINE, "Software\\Kestrova\\Common");
    DWORD type = 0;
    QByteArray data;
    EXPECT_EQ(RegQueryValueEx(common, "Missing", &type, &data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(common, "Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Nowhere"), ERROR_FILE_NOT_FOUND);

    // A made-up handle value is refused with ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegQueryValueEx(0x1234, "x", &type, &data), ERROR_INVALID_HANDLE);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Once closed, the handle is invalid for both a second close and a write.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetString(key, "x", "y"), ERROR_INVALID_HANDLE);
    // Closing a root handle is accepted.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(WinRegTest, DeleteKeyTakesItsSubtree) {
    const HKEY kestrova = create(HKEY_CURRENT_USER, "Software\\Kestrova");
    const HKEY deep = create(kestrova, "Tessaly\\Cache\\Deep");
    ASSERT_EQ(RegSetDword(deep, "Size", 1), ERROR_SUCCESS);
    const HKEY searcher = create(kestrova, "Searcher");
    ASSERT_EQ(RegSetDword(searcher, "Kept", 1), ERROR_SUCCESS);

    // The name ignores case, the whole Tessaly subtree goes with it, and the sibling Searcher
    // keeps its value.
    ASSERT_EQ(RegDeleteKey(kestrova, "TESSALY"), ERROR_SUCCESS);
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(kestrova, "Tessaly\\Cache", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A handle to a deleted key says so; recreating the path does not bring old values back.
    EXPECT_EQ(RegSetDword(deep, "Size", 2), ERROR_KEY_DELETED);
    const HKEY again = create(kestrova, "Tessaly\\Cache\\Deep");
    // Null type and data pointers are accepted, which turns the query into a plain existence
    // check.
    EXPECT_EQ(RegQueryValueEx(again, "Size", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    DWORD kept = 0;
    EXPECT_EQ(RegQueryDword(searcher, "Kept", &kept), ERROR_SUCCESS);
    // Deleting the root itself through an empty path is refused.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

TEST_F(WinRegTest, AccessRightsTellUnopenableFromReadOnlyFromMissing) {
    // Locked is then made unopenable and ReadOnly read-only. RegSetKeyAccess takes either a path
    // from the root or a path relative to an open key.
    const HKEY kestrova = create(HKEY_LOCAL_MACHINE, "Software\\Kestrova");
    const HKEY locked = create(kestrova, "Locked");
    ASSERT_EQ(RegSetString(locked, "Value", "secret"), ERROR_SUCCESS);
    const HKEY readOnly = create(kestrova, "ReadOnly");
    ASSERT_EQ(RegSetString(readOnly, "Value", "shown"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyAccess(HKEY_LOCAL_MACHINE, "Software\\Kestrova\\Locked", KeyAccess::None),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyAccess(kestrova, "ReadOnly", KeyAccess::Read), ERROR_SUCCESS);
    KeyAccess access = KeyAccess::Full;
    EXPECT_EQ(RegGetKeyAccess(kestrova, "ReadOnly", &access), ERROR_SUCCESS);
    EXPECT_EQ(access, KeyAccess::Read);

    HKEY key = 0;
    // Unopenable: for any rights, also through the creating call.
    EXPECT_EQ(RegOpenKeyEx(kestrova, "Locked", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
    // The creating call is refused too, even with a lower-case name, and leaves the handle at 0.
    EXPECT_EQ(RegCreateKeyEx(kestrova, "locked", KEY_READ, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, HKEY(0));
    // Read-only: opens for reading, refuses write rights at open.
    EXPECT_EQ(RegOpenKeyEx(kestrova, "ReadOnly", 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
    // Asking for full rights on a read-only key fails at open, before any write is tried.
    EXPECT_EQ(RegCreateKeyEx(kestrova, "ReadOnly", KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegOpenKeyEx(kestrova, "ReadOnly", 0, KEY_READ, &key), ERROR_SUCCESS);
    m_open.push_back(key);
    QString value;
    EXPECT_EQ(RegQueryString(key, "Value", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, "shown");
    EXPECT_EQ(RegQueryString(key, "Missing", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetString(key, "Value", "changed"), ERROR_ACCESS_DENIED);
    HKEY child = 0;
    // A child cannot be created under a read-only key.
    EXPECT_EQ(RegCreateKeyEx(kestrova, "ReadOnly\\Child", KEY_READ, &child), ERROR_ACCESS_DENIED);
    // A read-only or unopenable key cannot be deleted, nor can a tree that holds one.
    EXPECT_EQ(RegDeleteKey(kestrova, "ReadOnly"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software"), ERROR_ACCESS_DENIED);

    // A full key opened for reading refuses writes through that handle.
    const HKEY open = create(kestrova, "Open");
    HKEY reading = 0;
    // The empty path reopens the same key with narrower rights, and writes through this new handle
    // are refused although the key itself is Full.
    ASSERT_EQ(RegOpenKeyEx(open, "", 0, KEY_READ, &reading), ERROR_SUCCESS);
    m_open.push_back(reading);
    EXPECT_EQ(RegSetDword(reading, "x", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(reading, "Sub", KEY_READ, &child), ERROR_ACCESS_DENIED);

    // Access given back makes the key usable again.
    ASSERT_EQ(RegSetKeyAccess(kestrova, "Locked", KeyAccess::Full), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(kestrova, "Locked", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    m_open.push_back(key);
    EXPECT_EQ(RegQueryString(key, "Value", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, "secret");
}

TEST_F(WinRegTest, FollowsTheDatabaseNamedByTheEnvironment) {
    const HKEY first = create(HKEY_CURRENT_USER, "Software\\Kestrova");
    ASSERT_EQ(RegSetString(first, "Where", "first"), ERROR_SUCCESS);
    // From here on, opens look in second.db, where the key does not exist.
    useDatabase(folder() + "/second.db");
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kestrova", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    useDatabase(databasePath());
    QString where;
    // After switching back, the handle opened before the switch still reads the value written into
    // the first file.
    EXPECT_EQ(RegQueryString(first, "Where", &where), ERROR_SUCCESS);
    EXPECT_EQ(where, "first");
}

}  // namespace
