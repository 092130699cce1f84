/*
 * Writes and removes the HKEY_CLASSES_ROOT keys of an in-process server: its class, program
 * identifier, type library and interfaces. Each public call opens one registry store transaction
 * and writes only through it. Every step runs only while all earlier ones returned ERROR_SUCCESS,
 * so the first failing call decides the result. Refused turns that failure into a SELFREG_E code
 * with an error description and returns before Committed, so nothing is committed on that path.
 */
#include "platform/com/server_registration.h"

#include "platform/com/error_info.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/winreg.h"

#include <QFileInfo>

namespace kv {

namespace {

// Writes the default value (and more named values) of a key below HKEY_CLASSES_ROOT, creating it.
LONG WriteKey(const QString& path, const QString& defaultValue,
              const QList<QPair<QString, QString>>& values = {}) {
    HKEY key = 0;
    LONG result = RegCreateKeyEx(HKEY_CLASSES_ROOT, path, KEY_WRITE, &key);
    if (result != ERROR_SUCCESS)
        return result;
    // The default value goes first and each named value only while every write so far succeeded,
    // so the first error is returned; the key is closed either way.
    result = RegSetString(key, QString(), defaultValue);
    for (const auto& [name, value] : values)
        if (result == ERROR_SUCCESS)
            result = RegSetString(key, name, value);
    RegCloseKey(key);
    return result;
}

// A key that cannot be opened gives an empty string; the query's own result is not checked, and
// value starts empty.
QString ReadDefault(const QString& path) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return QString();
    QString value;
    RegQueryString(key, QString(), &value);
    RegCloseKey(key);
    return value;
}

// A key that opens and holds neither subkeys nor values.
bool IsEmptyKey(const QString& path) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    QString name;
    // Enumerating index 0 succeeds only if at least one subkey or value exists; name is only
    // scratch space.
    const bool any = RegEnumKeyEx(key, 0, &name) == ERROR_SUCCESS || RegEnumValue(key, 0, &name) == ERROR_SUCCESS;
    RegCloseKey(key);
    return !any;
}

// A missing key is no failure when removing.
LONG RemoveKey(const QString& path) {
    // Removing a key that is already gone (ERROR_FILE_NOT_FOUND) counts as success, so
    // unregistering twice does not fail.
    const LONG result = RegDeleteKey(HKEY_CLASSES_ROOT, path);
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

HRESULT Refused(HRESULT code, const QString& what, LONG result) {
    // For example, a result of 5 while registering class X gives "Cannot register class X
    // (registry error 5)", followed by the store's own text after a colon when it has any.
    QString text = QStringLiteral("Cannot %1 (registry error %2)").arg(what).arg(result);
    const QString store = RegLastErrorText();
    if (!store.isEmpty())
        text += QStringLiteral(": ") + store;
    SetErrorDescription(text);
    return code;
}

// Commits the writes; a failed commit leaves none of them.
HRESULT Committed(RegistryStore::Transaction& transaction, HRESULT code, const QString& what) {
    // Only the commit's result is checked here; callers reach this only after every write
    // succeeded.
    const LONG result = transaction.commit();
    return result == ERROR_SUCCESS ? S_OK : Refused(code, what, result);
}

}  // namespace

HRESULT RegisterInprocServer(const ServerRegistration& server) {
    const QString clsid = GuidToString(server.clsid);
    // The runtime loads only absolute paths: a bare name would be searched for on the library path.
    if (!QFileInfo(server.libraryPath).isAbsolute()) {
        SetErrorDescription(QStringLiteral("Cannot register class %1: the server library \"%2\" is not an absolute path")
                                .arg(clsid, server.libraryPath));
        return SELFREG_E_CLASS;
    }
    // All keys or none: a registration cut short would leave a class without its type library.
    RegistryStore::Transaction transaction(RegistryStore::global());
    const QString classKey = QStringLiteral("CLSID\\") + clsid;
    // libid is formatted even when it is GUID_NULL, but it is used only when hasTypeLib is true.
    const bool hasTypeLib = server.libid != GUID_NULL;
    const QString libid = GuidToString(server.libid);

    // The ProgID keys are skipped when progId is empty, and the TypeLib and Version subkeys when
    // there is no type library.
    LONG result = WriteKey(classKey, server.description);
    if (result == ERROR_SUCCESS)
        result = WriteKey(classKey + QStringLiteral("\\InprocServer32"), server.libraryPath,
                          {{QStringLiteral("ThreadingModel"), server.threadingModel}});
    if (result == ERROR_SUCCESS && !server.progId.isEmpty()) {
        result = WriteKey(classKey + QStringLiteral("\\ProgID"), server.progId);
        if (result == ERROR_SUCCESS)
            result = WriteKey(server.progId, server.description);
        if (result == ERROR_SUCCESS)
            result = WriteKey(server.progId + QStringLiteral("\\CLSID"), clsid);
    }
    if (result == ERROR_SUCCESS && hasTypeLib) {
        result = WriteKey(classKey + QStringLiteral("\\TypeLib"), libid);
        if (result == ERROR_SUCCESS)
            result = WriteKey(classKey + QStringLiteral("\\Version"), server.typeLibVersion);
    }
    // A failure among the class keys is reported as SELFREG_E_CLASS and returns before the commit.
    if (result != ERROR_SUCCESS)
        return Refused(SELFREG_E_CLASS, QStringLiteral("register class %1").arg(clsid), result);

    // Without a type library, only the class keys are committed.
    if (!hasTypeLib)
        return Committed(transaction, SELFREG_E_CLASS, QStringLiteral("register class %1").arg(clsid));
    // With version "1.0", the key is TypeLib\{libid}\1.0.
    const QString versionKey = QStringLiteral("TypeLib\\%1\\%2").arg(libid, server.typeLibVersion);
    result = WriteKey(versionKey, server.typeLibName);
    if (result == ERROR_SUCCESS)
        result = WriteKey(versionKey + QStringLiteral("\\0\\win32"), server.libraryPath);
    if (result == ERROR_SUCCESS)
        result = WriteKey(versionKey + QStringLiteral("\\FLAGS"), QStringLiteral("0"));
    if (result == ERROR_SUCCESS)
        result = WriteKey(versionKey + QStringLiteral("\\HELPDIR"), QFileInfo(server.libraryPath).absolutePath());
    // Once any write fails, the remaining iterations write nothing. Each interface's TypeLib key
    // also carries the library version as a named value.
    for (const InterfaceRegistration& entry : server.interfaces) {
        const QString interfaceKey = QStringLiteral("Interface\\") + GuidToString(entry.iid);
        if (result == ERROR_SUCCESS)
            result = WriteKey(interfaceKey, entry.name);
        if (result == ERROR_SUCCESS)
            result = WriteKey(interfaceKey + QStringLiteral("\\TypeLib"), libid,
                              {{QStringLiteral("Version"), server.typeLibVersion}});
    }
    // A type-library failure is reported as SELFREG_E_TYPELIB; because the class keys share the
    // transaction, they are not committed either.
    if (result != ERROR_SUCCESS)
        return Refused(SELFREG_E_TYPELIB, QStringLiteral("register type library %1").arg(libid), result);
    return Committed(transaction, SELFREG_E_TYPELIB, QStringLiteral("register type library %1").arg(libid));
}

HRESULT UnregisterInprocServer(const ServerRegistration& server) {
    const QString clsid = GuidToString(server.clsid);
    RegistryStore::Transaction transaction(RegistryStore::global());
    // The ProgID is compared case-insensitively with this class's GUID text, so a GUID written in
    // other letter case still matches.
    LONG result = RemoveKey(QStringLiteral("CLSID\\") + clsid);
    // A program identifier that another class took over since stays.
    if (result == ERROR_SUCCESS && !server.progId.isEmpty() &&
        ReadDefault(server.progId + QStringLiteral("\\CLSID")).compare(clsid, Qt::CaseInsensitive) == 0)
        result = RemoveKey(server.progId);
    if (result != ERROR_SUCCESS)
        return Refused(SELFREG_E_CLASS, QStringLiteral("unregister class %1").arg(clsid), result);

    // Without a type library, only the class removals are committed.
    if (server.libid == GUID_NULL)
        return Committed(transaction, SELFREG_E_CLASS, QStringLiteral("unregister class %1").arg(clsid));
    const QString libid = GuidToString(server.libid);
    const QString libraryKey = QStringLiteral("TypeLib\\") + libid;
    // Only this version's key is removed. The library key goes too only when nothing else is left
    // under it; IsEmptyKey answers false for a key that cannot be opened, so a missing library key
    // is left alone.
    result = RemoveKey(libraryKey + QStringLiteral("\\") + server.typeLibVersion);
    if (result == ERROR_SUCCESS && IsEmptyKey(libraryKey))
        result = RemoveKey(libraryKey);
    // After the first failure, the remaining interface keys are not touched.
    for (const InterfaceRegistration& entry : server.interfaces)
        if (result == ERROR_SUCCESS)
            result = RemoveKey(QStringLiteral("Interface\\") + GuidToString(entry.iid));
    if (result != ERROR_SUCCESS)
        return Refused(SELFREG_E_TYPELIB, QStringLiteral("unregister type library %1").arg(libid), result);
    return Committed(transaction, SELFREG_E_TYPELIB, QStringLiteral("unregister type library %1").arg(libid));
}

QString InprocServerPath(REFCLSID clsid) {
    // Reads the default value of InprocServer32, which RegisterInprocServer set to the library
    // path.
    return ReadDefault(QStringLiteral("CLSID\\%1\\InprocServer32").arg(GuidToString(clsid)));
}

}  // namespace kv
