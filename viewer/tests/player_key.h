/*
 * Helpers that reach the player options key under HKEY_LOCAL_MACHINE through the registry wrapper:
 * reset it, test that it exists, read one value back with its stored type, and write string or
 * DWORD values directly so tests can plant values the product would not write.
 */
#pragma once
// The options key of the tests: emptied before each test, read back value by value with its type.
#include <QString>
#include <optional>

#include "platform/registry/winreg.h"

namespace kv::viewer::test {

inline const QString kPlayerSubKey = QStringLiteral("SOFTWARE\\Kestrova\\Player");

// Removes the key (and any access right set on it).
inline void ResetPlayerKey() {
    // Access is set to Full first, so a key a test left read-only or unreadable can still be
    // deleted.
    RegSetKeyAccess(HKEY_LOCAL_MACHINE, kPlayerSubKey, KeyAccess::Full);
    RegDeleteKey(HKEY_LOCAL_MACHINE, kPlayerSubKey);
}

inline bool PlayerKeyExists() {
    HKEY key = 0;
    // Any failure to open for reading counts as a missing key.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPlayerSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Only the field matching type is filled; type stays REG_NONE when nothing was read.
struct StoredValue {
    DWORD type = REG_NONE;
    QString text;     // REG_SZ
    DWORD number = 0; // REG_DWORD
};

inline std::optional<StoredValue> ReadPlayerValue(const QString& name) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPlayerSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    StoredValue value;
    QByteArray data;
    // The type is asked first, then the matching typed reader fills text or number.
    const bool found = RegQueryValueEx(key, name, &value.type, &data) == ERROR_SUCCESS;
    if (found && value.type == REG_SZ) RegQueryString(key, name, &value.text);
    if (found && value.type == REG_DWORD) RegQueryDword(key, name, &value.number);
    RegCloseKey(key);
    return found ? std::optional<StoredValue>(value) : std::nullopt;
}

inline void WritePlayerString(const QString& name, const QString& text) {
    HKEY key = 0;
    // The key is created if missing; the results of these calls are not checked.
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPlayerSubKey, KEY_ALL_ACCESS, &key);
    RegSetString(key, name, text);
    RegCloseKey(key);
}

inline void WritePlayerDword(const QString& name, DWORD number) {
    HKEY key = 0;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPlayerSubKey, KEY_ALL_ACCESS, &key);
    RegSetDword(key, name, number);
    RegCloseKey(key);
}

}  // namespace kv::viewer::test
