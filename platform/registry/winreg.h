#pragma once
// The Win32 registry calls over our registry store. Text is QString; string values are kept as
// UTF-8 bytes without a terminator, REG_DWORD values as 4 little-endian bytes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/registry/registry_store.h"
#include "platform/win/wintypes.h"

using HKEY = uintptr_t;
using REGSAM = uint32_t;
using KeyAccess = kv::KeyAccess;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM STANDARD_RIGHTS_READ = 0x20000;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_CANTOPEN = 1011;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;  // the key behind an open handle was deleted
constexpr LONG ERROR_INVALID_DATATYPE = 1804;

LONG RegOpenKeyEx(HKEY key, const QString& subKey, DWORD options, REGSAM sam, HKEY* result);
LONG RegCreateKeyEx(HKEY key, const QString& subKey, REGSAM sam, HKEY* result,
                    DWORD* disposition = nullptr);
LONG RegCloseKey(HKEY key);
// name "" is the key's default value. type and data may be null.
LONG RegQueryValueEx(HKEY key, const QString& name, DWORD* type, QByteArray* data);
LONG RegSetValueEx(HKEY key, const QString& name, DWORD type, const QByteArray& data);
LONG RegDeleteValue(HKEY key, const QString& name);
// Deletes the sub-key with all its subkeys and values.
LONG RegDeleteKey(HKEY key, const QString& subKey);
// Subkeys come in name order, values in the order they were first written.
LONG RegEnumKeyEx(HKEY key, DWORD index, QString* name);
LONG RegEnumValue(HKEY key, DWORD index, QString* name, DWORD* type = nullptr);

// A whole key in one read, for listings and exports: the values with their data in
// enumeration order, and the subkey names in enumeration order.
LONG RegReadValues(HKEY key, QList<kv::RegistryValue>* values);
LONG RegReadValueNames(HKEY key, QStringList* names);
LONG RegReadSubKeyNames(HKEY key, QStringList* names);

// Typed conveniences. RegQueryString accepts REG_SZ and REG_EXPAND_SZ (never expanded) and
// answers ERROR_INVALID_DATATYPE for other types; RegQueryDword wants a 4-byte REG_DWORD.
LONG RegQueryString(HKEY key, const QString& name, QString* out, DWORD* type = nullptr);
LONG RegSetString(HKEY key, const QString& name, const QString& value, DWORD type = REG_SZ);
LONG RegQueryDword(HKEY key, const QString& name, DWORD* out);
LONG RegSetDword(HKEY key, const QString& name, DWORD value);

// Administrative: sets the access right stored with a key below `root` (creating the key
// when missing), e.g. to make it unopenable (None) or read-only (Read).
LONG RegSetKeyAccess(HKEY root, const QString& subKey, KeyAccess access);
LONG RegGetKeyAccess(HKEY root, const QString& subKey, KeyAccess* access);

// The text of the last store failure (a damaged, locked or unreadable database), naming the file.
QString RegLastErrorText();

// Encoding helpers shared by the registry's users.
QByteArray RegStringData(const QString& text);
QString RegStringFromData(const QByteArray& data);
QByteArray RegDwordData(DWORD value);
