#pragma once
// What an in-process server writes into HKEY_CLASSES_ROOT when it registers, and removes again:
//   CLSID\{clsid}                    default = description
//   CLSID\{clsid}\InprocServer32     default = library path, ThreadingModel = "Apartment"
//   CLSID\{clsid}\ProgID             default = program identifier
//   CLSID\{clsid}\TypeLib, \Version  default = {libid}, type library version
//   <ProgID>, <ProgID>\CLSID         default = description, {clsid}
//   TypeLib\{libid}\<version>        default = type library name; 0\win32 = library path,
//                                    FLAGS = "0", HELPDIR = library folder
//   Interface\{iid}                  default = interface name; TypeLib = {libid} (Version)
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <QString>

#include <vector>

namespace kv {

struct InterfaceRegistration {
    IID iid;
    QString name;
};

struct ServerRegistration {
    CLSID clsid{};
    QString description;     // "coFlyer Object"
    QString progId;          // "Library.Class"; empty: none
    QString libraryPath;     // absolute; LibraryPathOf(&DllRegisterServer) in the server
    QString threadingModel = QStringLiteral("Apartment");
    GUID libid{};            // GUID_NULL: no type library
    QString typeLibName;
    QString typeLibVersion = QStringLiteral("1.0");
    std::vector<InterfaceRegistration> interfaces;
};

// Both answer S_OK, or SELFREG_E_CLASS / SELFREG_E_TYPELIB when the registry refused a write;
// the reason is then in the thread's error information.
HRESULT RegisterInprocServer(const ServerRegistration& server);
HRESULT UnregisterInprocServer(const ServerRegistration& server);

// The library registered for the class, empty when the class is not registered in process.
QString InprocServerPath(REFCLSID clsid);

}  // namespace kv
