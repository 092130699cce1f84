/*
 * Implements TRegistry on top of the Reg* functions: each key-name method turns its argument into
 * a base handle and path through TargetOf, calls the matching Reg* function, and either returns a
 * bool or throws ERegistryException with a formatted message. The object holds at most one open
 * handle, m_currentKey, together with its path below RootKey; opening another key, changing the
 * root or destroying the object closes it. Value reads and writes act on m_currentKey, so OpenKey
 * or OpenKeyReadOnly must succeed before them.
 */
#include "platform/registry/tregistry.h"

#include <QtEndian>

namespace {

// Puts name in place of %1 in the format text; being noreturn, callers need no return statement
// after it.
[[noreturn]] void Raise(const char* format, const QString& name) {
    throw ERegistryException(QString::fromLatin1(format).arg(name));
}

}  // namespace

ERegistryException::ERegistryException(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

TRegistry::TRegistry(REGSAM access) : Access(access) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY root) {
    if (root == RootKey)
        return;
    CloseKey();
    RootKey = root;
}

// Only one leading backslash is removed. Example: with "Software\App" open, "Sub" gives base =
// current key, path "Sub", fullPath "Software\App\Sub"; "\Software\Other" gives base RootKey and
// "Software\Other" for both paths.
TRegistry::Target TRegistry::TargetOf(const QString& key) const {
    const bool relative = !key.startsWith('\\');
    Target target;
    target.path = relative ? key : key.mid(1);
    const bool belowCurrent = relative && m_currentKey != 0;
    target.base = belowCurrent ? m_currentKey : RootKey;
    target.fullPath = belowCurrent ? m_currentPath + '\\' + target.path : target.path;
    return target;
}

// The new handle was opened relative to the old one, so callers open first and only then come here
// to close the old handle.
void TRegistry::ChangeKey(HKEY key, const QString& path) {
    CloseKey();
    m_currentKey = key;
    m_currentPath = path;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const Target target = TargetOf(key);
    HKEY opened = 0;
    const LONG rc = canCreate ? RegCreateKeyEx(target.base, target.path, Access, &opened)
                              : RegOpenKeyEx(target.base, target.path, 0, Access, &opened);
    if (rc != ERROR_SUCCESS)
        return false;
    ChangeKey(opened, target.fullPath);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
    const Target target = TargetOf(key);
    HKEY opened = 0;
    if (RegOpenKeyEx(target.base, target.path, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    // Access stays KEY_READ afterwards, so later OpenKey and CreateKey calls also ask only for
    // read rights until Access is set again.
    Access = KEY_READ;
    ChangeKey(opened, target.fullPath);
    return true;
}

void TRegistry::CloseKey() {
    if (m_currentKey != 0) {
        RegCloseKey(m_currentKey);
        m_currentKey = 0;
        m_currentPath.clear();
    }
}

// Returns true or throws, never false; the handle is closed at once and the current key is left as
// it was.
bool TRegistry::CreateKey(const QString& key) {
    const Target target = TargetOf(key);
    HKEY created = 0;
    if (RegCreateKeyEx(target.base, target.path, Access, &created) != ERROR_SUCCESS)
        Raise("Failed to create key %1", key);
    RegCloseKey(created);
    return true;
}

bool TRegistry::DeleteKey(const QString& key) {
    const Target target = TargetOf(key);
    return RegDeleteKey(target.base, target.path) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const QString& name) {
    return RegDeleteValue(m_currentKey, name) == ERROR_SUCCESS;
}

// Asks only for read and enumerate rights, so a key that cannot be written still counts; any
// failure, including denied access, reads as missing.
bool TRegistry::KeyExists(const QString& key) {
    const Target target = TargetOf(key);
    HKEY opened = 0;
    const LONG rc =
        RegOpenKeyEx(target.base, target.path, 0,
                     STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &opened);
    if (rc != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

bool TRegistry::ValueExists(const QString& name) {
    return RegQueryValueEx(m_currentKey, name, nullptr, nullptr) == ERROR_SUCCESS;
}

void TRegistry::PutData(const QString& name, DWORD type, const QByteArray& data) {
    if (RegSetValueEx(m_currentKey, name, type, data) != ERROR_SUCCESS)
        Raise("Failed to set data for '%1'", name);
}

QByteArray TRegistry::GetData(const QString& name, DWORD* type) {
    QByteArray data;
    if (RegQueryValueEx(m_currentKey, name, type, &data) != ERROR_SUCCESS)
        Raise("Failed to get data for '%1'", name);
    return data;
}

QString TRegistry::ReadString(const QString& name) {
    DWORD type = REG_NONE;
    QByteArray data;
    // As in the class library: a missing or empty value of any type reads as "".
    if (RegQueryValueEx(m_currentKey, name, &type, &data) != ERROR_SUCCESS || data.isEmpty())
        return QString();
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        Raise("Invalid data type for '%1'", name);
    return RegStringFromData(data);
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    PutData(name, REG_SZ, RegStringData(value));
}

void TRegistry::WriteExpandString(const QString& name, const QString& value) {
    PutData(name, REG_EXPAND_SZ, RegStringData(value));
}

int32_t TRegistry::ReadInteger(const QString& name) {
    DWORD type = REG_NONE;
    // Going through GetData means a missing value throws instead of reading as 0. The 4 bytes are
    // little-endian and signed: FF FF FF FF gives -1.
    const QByteArray data = GetData(name, &type);
    if (type != REG_DWORD || data.size() != 4)
        Raise("Invalid data type for '%1'", name);
    return qFromLittleEndian<qint32>(data.constData());
}

void TRegistry::WriteInteger(const QString& name, int32_t value) {
    // The cast keeps the bits, so -1 is stored as 0xFFFFFFFF and reads back as -1.
    PutData(name, REG_DWORD, RegDwordData(DWORD(value)));
}

QByteArray TRegistry::ReadBinaryData(const QString& name) {
    DWORD type = REG_NONE;
    const QByteArray data = GetData(name, &type);
    // REG_NONE is accepted along with REG_BINARY.
    if (type != REG_BINARY && type != REG_NONE)
        Raise("Invalid data type for '%1'", name);
    return data;
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& bytes) {
    PutData(name, REG_BINARY, bytes);
}

DWORD TRegistry::GetDataType(const QString& name) {
    DWORD type = REG_NONE;
    // Any failure gives REG_NONE, so a missing value and a stored REG_NONE value look the same.
    if (RegQueryValueEx(m_currentKey, name, &type, nullptr) != ERROR_SUCCESS)
        return REG_NONE;
    return type;
}

// One read of the whole key each, in enumeration order; a failure gives an empty list.
QStringList TRegistry::GetKeyNames() {
    QStringList names;
    if (RegReadSubKeyNames(m_currentKey, &names) != ERROR_SUCCESS)
        names.clear();
    return names;
}

QStringList TRegistry::GetValueNames() {
    QStringList names;
    if (RegReadValueNames(m_currentKey, &names) != ERROR_SUCCESS)
        names.clear();
    return names;
}
