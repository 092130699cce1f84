#pragma once
// Registering in-process servers into a test's registry, and reading what they registered.
// Header-only: the tests that use it link the registry and COM libraries themselves.
#include <gtest/gtest.h>

#include <QString>

#include <dlfcn.h>

#include "platform/com/hresult.h"
#include "platform/registry/winreg.h"

namespace kv::test {

// A string under HKEY_CLASSES_ROOT; "<no key>" or "<no value>" when it is not there.
inline QString ClassesRootString(const QString& path, const QString& name = QString()) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    QString value;
    if (RegQueryString(key, name, &value) != ERROR_SUCCESS)
        value = QStringLiteral("<no value>");
    RegCloseKey(key);
    return value;
}

// Registers the server library at `library` through its DllRegisterServer, and sets the language
// the programs and servers share (HKLM\SOFTWARE\Kestrova\Common, Language) to `language`.
inline ::testing::AssertionResult RegisterServerWithLanguage(const char* library, const QString& language) {
    void* server = dlopen(library, RTLD_NOW);
    if (!server)
        return ::testing::AssertionFailure() << dlerror();
    auto* registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(server, "DllRegisterServer"));
    const HRESULT registered = registerServer ? registerServer() : E_UNEXPECTED;
    dlclose(server);
    if (registered != S_OK)
        return ::testing::AssertionFailure() << library << ": DllRegisterServer gave " << std::hex << registered;
    HKEY common = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\Kestrova\\Common"), KEY_ALL_ACCESS, &common) !=
        ERROR_SUCCESS)
        return ::testing::AssertionFailure() << "cannot create the Common key";
    const LONG written = RegSetString(common, QStringLiteral("Language"), language);
    RegCloseKey(common);
    if (written != ERROR_SUCCESS)
        return ::testing::AssertionFailure() << "cannot set the language: " << written;
    return ::testing::AssertionSuccess();
}

}  // namespace kv::test
