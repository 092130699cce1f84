/*
 * Emulates part of the Win32 registry API over RegistryStore::global(). A handle is an entry in a
 * process-wide KeyHandleTable recording the key path, the rights asked for and the store file
 * current at open time; the predefined roots in the range HKEY_CLASSES_ROOT to HKEY_LOCAL_MACHINE
 * are recognised by value and never stored. Each call resolves its handle (and sub-key path),
 * checks the rights it needs, then forwards to the store. Store failures of kind ERROR_BADDB,
 * ERROR_CANTOPEN or ERROR_CANTWRITE copy the store's error text into a per-thread slot that
 * RegLastErrorText returns.
 */
#include "platform/registry/winreg.h"

#include <QMutex>
#include <QtEndian>

#include "platform/registry/key_handle_table.h"

namespace {

using kv::RegistryKeyPath;
using kv::RegistryRoot;
using kv::RegistryStore;

using OpenKey = kv::OpenRegistryKey;

// Handles remember the key's path, so they follow the store file that is current when they are
// used; within the file they were opened in, they also hold on to the key's identity.
class HandleTable {
public:
    static HandleTable& instance() {
        static HandleTable table;
        return table;
    }

    bool find(HKEY key, OpenKey* found) {
        // A root's index is its distance from HKEY_CLASSES_ROOT, so HKEY_CLASSES_ROOT itself is
        // root 0; roots carry no components, id 0 and full rights.
        if (key >= HKEY_CLASSES_ROOT && key <= HKEY_LOCAL_MACHINE) {
            found->path =
                RegistryKeyPath{static_cast<RegistryRoot>(key - HKEY_CLASSES_ROOT), {}, 0};
            found->sam = KEY_ALL_ACCESS;
            return true;
        }
        if (!kv::KeyHandleTable::instance().find(key, found))
            return false;
        // Once another store file is current, the id from the old file is dropped, so only the
        // path is handed to the store.
        if (found->database != RegistryStore::global().path())
            found->path.id = 0;
        return true;
    }

    HKEY add(OpenKey key) {
        // Callers pass an empty database; it is stamped here so find can later tell which file the
        // handle was opened in.
        key.database = RegistryStore::global().path();
        return kv::KeyHandleTable::instance().add(key);
    }

    bool remove(HKEY key) { return kv::KeyHandleTable::instance().remove(key); }
};

// Per thread, and not cleared on success: it keeps the text of this thread's last failure of the
// three kinds until the next one.
thread_local QString lastErrorText;

// Returns its argument unchanged, so it can wrap any store call inline.
LONG Remember(LONG result) {
    if (result == ERROR_BADDB || result == ERROR_CANTOPEN || result == ERROR_CANTWRITE)
        lastErrorText = RegistryStore::global().lastError();
    return result;
}

// Resolves a handle and a sub-key path; answers the Win32 code for a bad handle or path.
LONG Resolve(HKEY key, const QString& subKey, OpenKey* base, QStringList* components) {
    if (!HandleTable::instance().find(key, base))
        return ERROR_INVALID_HANDLE;
    if (!kv::SplitRegistryPath(subKey, components))
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

// As Resolve, for the calls that need only the key that the handle and the sub-key name.
LONG ResolveTarget(HKEY key, const QString& subKey, RegistryKeyPath* target) {
    OpenKey base;
    QStringList components;
    if (const LONG rc = Resolve(key, subKey, &base, &components); rc != ERROR_SUCCESS)
        return rc;
    *target = base.path.child(components);
    return ERROR_SUCCESS;
}

LONG ResolveHandle(HKEY key, REGSAM needed, OpenKey* found) {
    if (!HandleTable::instance().find(key, found))
        return ERROR_INVALID_HANDLE;
    // Every bit of needed must be present in the handle's rights; a partial overlap still gives
    // ERROR_ACCESS_DENIED.
    if ((found->sam & needed) != needed)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, const QString& subKey, DWORD, REGSAM sam, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    OpenKey base;
    QStringList components;
    if (const LONG rc = Resolve(key, subKey, &base, &components); rc != ERROR_SUCCESS)
        return rc;
    int64_t id = 0;
    const LONG rc = Remember(RegistryStore::global().openKey(base.path, components, sam, &id));
    if (rc != ERROR_SUCCESS)
        return rc;
    // The handle keeps the child path together with the id the store returned, tying it to that
    // key within the current file.
    RegistryKeyPath target = base.path.child(components);
    target.id = id;
    *result = HandleTable::instance().add(OpenKey{target, sam, {}});
    // A 0 from the table means no entry could be made, reported as out of memory.
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

LONG RegCreateKeyEx(HKEY key, const QString& subKey, REGSAM sam, HKEY* result, DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    OpenKey base;
    QStringList components;
    if (const LONG rc = Resolve(key, subKey, &base, &components); rc != ERROR_SUCCESS)
        return rc;
    bool created = false;
    int64_t id = 0;
    const LONG rc = Remember(RegistryStore::global().createKey(
        base.path, components, sam, (base.sam & KEY_CREATE_SUB_KEY) != 0, &created, &id));
    if (rc != ERROR_SUCCESS)
        return rc;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    RegistryKeyPath target = base.path.child(components);
    target.id = id;
    *result = HandleTable::instance().add(OpenKey{target, sam, {}});
    return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

LONG RegCloseKey(HKEY key) {
    // Closing a predefined root does nothing and succeeds; a handle the table cannot remove gives
    // ERROR_INVALID_HANDLE.
    if (key >= HKEY_CLASSES_ROOT && key <= HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return HandleTable::instance().remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, const QString& name, DWORD* type, QByteArray* data) {
    OpenKey open;
    if (const LONG rc = ResolveHandle(key, KEY_QUERY_VALUE, &open); rc != ERROR_SUCCESS)
        return rc;
    return Remember(RegistryStore::global().queryValue(open.path, name, type, data));
}

LONG RegSetValueEx(HKEY key, const QString& name, DWORD type, const QByteArray& data) {
    OpenKey open;
    if (const LONG rc = ResolveHandle(key, KEY_SET_VALUE, &open); rc != ERROR_SUCCESS)
        return rc;
    // Only REG_DWORD has a fixed size; other types take data of any length, including empty.
    if (type == REG_DWORD && data.size() != 4)
        return ERROR_INVALID_PARAMETER;
    return Remember(RegistryStore::global().setValue(open.path, name, type, data));
}

LONG RegDeleteValue(HKEY key, const QString& name) {
    OpenKey open;
    if (const LONG rc = ResolveHandle(key, KEY_SET_VALUE, &open); rc != ERROR_SUCCESS)
        return rc;
    return Remember(RegistryStore::global().deleteValue(open.path, name));
}

LONG RegDeleteKey(HKEY key, const QString& subKey) {
    OpenKey base;
    QStringList components;
    if (const LONG rc = Resolve(key, subKey, &base, &components); rc != ERROR_SUCCESS)
        return rc;
    // Roots and handles from another store file have id 0 and skip this check. A vanished base key
    // is reported as ERROR_KEY_DELETED rather than ERROR_FILE_NOT_FOUND, so it is told apart from
    // a missing sub-key.
    if (base.path.id != 0) {
        // The key the handle opened must still be there.
        KeyAccess ignored = KeyAccess::Full;
        const LONG rc = Remember(RegistryStore::global().keyAccess(base.path, &ignored));
        if (rc != ERROR_SUCCESS)
            return rc == ERROR_FILE_NOT_FOUND ? ERROR_KEY_DELETED : rc;
    }
    RegistryKeyPath target = base.path.child(components);
    // With an empty sub-key the handle's own key is deleted, and only then is the handle's id
    // copied onto the target.
    if (components.isEmpty())
        target.id = base.path.id;
    return Remember(RegistryStore::global().deleteKey(target));
}

LONG RegEnumKeyEx(HKEY key, DWORD index, QString* name) {
    OpenKey open;
    if (const LONG rc = ResolveHandle(key, KEY_ENUMERATE_SUB_KEYS, &open); rc != ERROR_SUCCESS)
        return rc;
    return Remember(RegistryStore::global().enumKey(open.path, index, name));
}

LONG RegEnumValue(HKEY key, DWORD index, QString* name, DWORD* type) {
    OpenKey open;
    if (const LONG rc = ResolveHandle(key, KEY_QUERY_VALUE, &open); rc != ERROR_SUCCESS)
        return rc;
    return Remember(RegistryStore::global().enumValue(open.path, index, name, type));
}

LONG RegQueryString(HKEY key, const QString& name, QString* out, DWORD* type) {
    DWORD storedType = REG_NONE;
    QByteArray data;
    const LONG rc = RegQueryValueEx(key, name, &storedType, &data);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The stored type is reported even when it is not a string, so a caller getting
    // ERROR_INVALID_DATATYPE can see the actual type.
    if (type)
        *type = storedType;
    if (storedType != REG_SZ && storedType != REG_EXPAND_SZ)
        return ERROR_INVALID_DATATYPE;
    // out is left untouched on every failure.
    if (out)
        *out = RegStringFromData(data);
    return ERROR_SUCCESS;
}

LONG RegSetString(HKEY key, const QString& name, const QString& value, DWORD type) {
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_PARAMETER;
    return RegSetValueEx(key, name, type, RegStringData(value));
}

LONG RegQueryDword(HKEY key, const QString& name, DWORD* out) {
    DWORD type = REG_NONE;
    QByteArray data;
    const LONG rc = RegQueryValueEx(key, name, &type, &data);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (type != REG_DWORD || data.size() != 4)
        return ERROR_INVALID_DATATYPE;
    if (out)
        *out = qFromLittleEndian<quint32>(data.constData());
    return ERROR_SUCCESS;
}

LONG RegSetDword(HKEY key, const QString& name, DWORD value) {
    return RegSetValueEx(key, name, REG_DWORD, RegDwordData(value));
}

LONG RegSetKeyAccess(HKEY root, const QString& subKey, KeyAccess access) {
    RegistryKeyPath target;
    // Unlike the value calls, this checks no rights on the handle, only that the handle and path
    // resolve.
    if (const LONG rc = ResolveTarget(root, subKey, &target); rc != ERROR_SUCCESS)
        return rc;
    return Remember(RegistryStore::global().setKeyAccess(target, access));
}

LONG RegGetKeyAccess(HKEY root, const QString& subKey, KeyAccess* access) {
    if (!access)
        return ERROR_INVALID_PARAMETER;
    RegistryKeyPath target;
    if (const LONG rc = ResolveTarget(root, subKey, &target); rc != ERROR_SUCCESS)
        return rc;
    return Remember(RegistryStore::global().keyAccess(target, access));
}

LONG RegReadValues(HKEY key, QList<kv::RegistryValue>* values) {
    OpenKey open;
    if (const LONG rc = ResolveHandle(key, KEY_QUERY_VALUE, &open); rc != ERROR_SUCCESS)
        return rc;
    return Remember(RegistryStore::global().values(open.path, values));
}

LONG RegReadValueNames(HKEY key, QStringList* names) {
    OpenKey open;
    if (const LONG rc = ResolveHandle(key, KEY_QUERY_VALUE, &open); rc != ERROR_SUCCESS)
        return rc;
    return Remember(RegistryStore::global().valueNames(open.path, names));
}

LONG RegReadSubKeyNames(HKEY key, QStringList* names) {
    OpenKey open;
    if (const LONG rc = ResolveHandle(key, KEY_ENUMERATE_SUB_KEYS, &open); rc != ERROR_SUCCESS)
        return rc;
    return Remember(RegistryStore::global().subKeyNames(open.path, names));
}

QString RegLastErrorText() {
    return lastErrorText;
}

QByteArray RegStringData(const QString& text) {
    // No terminator is added; "" becomes empty data, which TRegistry::ReadString reads back as "".
    return text.toUtf8();
}

QString RegStringFromData(const QByteArray& data) {
    // Values written by other tools may carry a terminator.
    qsizetype size = data.size();
    // Every trailing zero byte is dropped, not only one: "ab\0\0" gives "ab". Zero bytes before
    // the end stay in the text.
    while (size > 0 && data.at(size - 1) == '\0')
        --size;
    return QString::fromUtf8(data.constData(), size);
}

QByteArray RegDwordData(DWORD value) {
    QByteArray data(4, '\0');
    // Little-endian on every host: 0x12345678 becomes bytes 78 56 34 12.
    qToLittleEndian<quint32>(value, data.data());
    return data;
}
