// The test server end to end: registration through regsvr, creation through CoCreateInstance,
// calls by vtable slot and by name, error information, release and unloading.
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/error_info.h"
#include "platform/com/ole_variant.h"
#include "platform/com/server_registration.h"
#include "platform/registry/winreg.h"
#include "tests/comserver/test_server_typelib.h"
#include "tests/support/server_registration.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using kv::test::ClassesRootString;

const QString kServerPath = QFileInfo(QStringLiteral(KV_TEST_COM_SERVER)).absoluteFilePath();
const QString kClassKey = QStringLiteral("CLSID\\") + kv::GuidToString(CLSID_KvTestObject);

struct ToolRun {
    int exitCode = -1;
    QString output;
};

ToolRun RunRegsvr(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("KV_BUILD_BIN") + QStringLiteral("/regsvr"), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

bool ServerLoaded() {
    void* handle = dlopen(QFile::encodeName(kServerPath).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

void Register() {
    const ToolRun run = RunRegsvr({kServerPath});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
}

using AddSlot = HRESULT (*)(void* self, int32_t a, int32_t b, int32_t* sum);
using GreetSlot = HRESULT (*)(void* self, BSTR name, BSTR* greeting);
using FailSlot = HRESULT (*)(void* self, int32_t code, BSTR message, int32_t* unused);

template <class Slot>
Slot SlotOf(void* object, int slot) {
    void** vtable = *static_cast<void***>(object);
    return reinterpret_cast<Slot>(vtable[slot]);
}

// Unloads what can be unloaded now: with no delay, two idle answers in a row suffice.
void FreeUnusedLibrariesNow() {
    CoFreeUnusedLibraries();
    CoFreeUnusedLibraries();
}

class ComServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        Register();
        m_delay = kv::SetServerUnloadDelay(std::chrono::milliseconds(0));
    }
    void TearDown() override {
        FreeUnusedLibrariesNow();
        kv::SetServerUnloadDelay(m_delay);
        CoUninitialize();
    }

    kv::ComPtr<IKvTestObject> create() {
        kv::ComPtr<IKvTestObject> object;
        const HRESULT hr = CoCreateInstance(CLSID_KvTestObject, nullptr, CLSCTX_ALL, IID_IKvTestObject, object.putVoid());
        EXPECT_EQ(hr, S_OK) << kv::LastClassObjectError().toStdString();
        return object;
    }

private:
    std::chrono::milliseconds m_delay{};
};

TEST_F(ComServer, RegsvrWritesTheClassAndTypeLibraryAndRemovesThem) {
    EXPECT_EQ(ClassesRootString(kClassKey), "KvTestObject Object");
    EXPECT_EQ(ClassesRootString(kClassKey + QStringLiteral("\\InprocServer32")), kServerPath);
    EXPECT_EQ(ClassesRootString(kClassKey + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")),
              "Apartment");
    EXPECT_EQ(ClassesRootString(kClassKey + QStringLiteral("\\ProgID")), "KvTestServer.KvTestObject");
    EXPECT_EQ(ClassesRootString(QStringLiteral("KvTestServer.KvTestObject\\CLSID")),
              kv::GuidToString(CLSID_KvTestObject));
    const QString typeLibKey = QStringLiteral("TypeLib\\") + kv::GuidToString(LIBID_KvTestServer);
    EXPECT_EQ(ClassesRootString(typeLibKey + QStringLiteral("\\1.0")), "KvTestServer");
    EXPECT_EQ(ClassesRootString(typeLibKey + QStringLiteral("\\1.0\\0\\win32")), kServerPath);

    const ToolRun run = RunRegsvr({QStringLiteral("/u"), kServerPath});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(ClassesRootString(kClassKey), "<no key>");
    EXPECT_EQ(ClassesRootString(QStringLiteral("KvTestServer.KvTestObject")), "<no key>");
    EXPECT_EQ(ClassesRootString(typeLibKey), "<no key>");
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_KvTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ComServer, RegsvrFailsClearly) {
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString message;
    } cases[] = {
        {"no library", {}, 1, QStringLiteral("Usage: regsvr")},
        {"unknown switch", {QStringLiteral("/x"), kServerPath}, 1, QStringLiteral("unknown switch '/x'")},
        {"two libraries", {kServerPath, kServerPath}, 1, QStringLiteral("unexpected argument")},
        {"missing file", {QStringLiteral("/nonexistent/libnothing.so")}, 2,
         QStringLiteral("cannot load the library /nonexistent/libnothing.so")},
        {"not a server", {QStringLiteral(KV_COM_LIBRARY)}, 3, QStringLiteral("does not export DllRegisterServer")},
        {"not a server, unregistering", {QStringLiteral("/u"), QStringLiteral(KV_COM_LIBRARY)}, 3,
         QStringLiteral("does not export DllUnregisterServer")},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunRegsvr(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.message)) << c.name << ": " << run.output.toStdString();
    }

    // A registry that refuses the write makes DllRegisterServer fail, and regsvr say why.
    ASSERT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, kClassKey), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyAccess(HKEY_CLASSES_ROOT, QStringLiteral("CLSID"), KeyAccess::Read), ERROR_SUCCESS);
    const ToolRun refused = RunRegsvr({kServerPath});
    ASSERT_EQ(RegSetKeyAccess(HKEY_CLASSES_ROOT, QStringLiteral("CLSID"), KeyAccess::Full), ERROR_SUCCESS);
    EXPECT_EQ(refused.exitCode, 4) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains(QStringLiteral("failed with error 0x80040201"))) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains(QStringLiteral("Cannot register class"))) << refused.output.toStdString();

    // Refused at the type library, after the class keys: none of them stays behind.
    ASSERT_EQ(RunRegsvr({QStringLiteral("/u"), kServerPath}).exitCode, 0);
    ASSERT_EQ(RegSetKeyAccess(HKEY_CLASSES_ROOT, QStringLiteral("TypeLib"), KeyAccess::Read), ERROR_SUCCESS);
    const ToolRun halfway = RunRegsvr({kServerPath});
    ASSERT_EQ(RegSetKeyAccess(HKEY_CLASSES_ROOT, QStringLiteral("TypeLib"), KeyAccess::Full), ERROR_SUCCESS);
    EXPECT_EQ(halfway.exitCode, 4) << halfway.output.toStdString();
    EXPECT_TRUE(halfway.output.contains(QStringLiteral("failed with error 0x80040200"))) << halfway.output.toStdString();
    EXPECT_EQ(ClassesRootString(kClassKey), "<no key>");
    EXPECT_EQ(ClassesRootString(QStringLiteral("KvTestServer.KvTestObject")), "<no key>");

    // A library named without its folder would be looked for on the loader's search path.
    kv::ServerRegistration bare;
    bare.clsid = CLSID_KvTestObject;
    bare.libraryPath = QStringLiteral("libkvtestserver.so");
    EXPECT_EQ(kv::RegisterInprocServer(bare), SELFREG_E_CLASS);
    EXPECT_TRUE(kv::TakeErrorDescription().contains(QStringLiteral("not an absolute path")));
    EXPECT_EQ(ClassesRootString(kClassKey), "<no key>");
}

TEST_F(ComServer, RawVtableSlotsErrorInfoReleaseAndUnload) {
    kv::ComPtr<IKvTestObject> held = create();
    ASSERT_TRUE(held);
    IKvTestObject* object = held.get();
    EXPECT_TRUE(ServerLoaded());

    int32_t sum = 0;
    EXPECT_EQ(SlotOf<AddSlot>(object, 7)(object, 2, 40, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    kv::Bstr name(QStringLiteral("W\u00f6rld"));
    kv::Bstr greeting;
    EXPECT_EQ(SlotOf<GreetSlot>(object, 8)(object, name.get(), greeting.out()), S_OK);
    EXPECT_EQ(greeting.toQString(), QStringLiteral("Hello, W\u00f6rld"));

    // A failing call: its code, the description as error information, out values written before.
    SetErrorInfo(0, nullptr);
    kv::Bstr message(QStringLiteral("Failed to set data for 'Language'"));
    int32_t unused = 0;
    EXPECT_EQ(SlotOf<FailSlot>(object, 9)(object, 0, message.get(), &unused), E_UNEXPECTED);
    EXPECT_EQ(unused, 7);
    kv::ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(held.queryInterface(IID_ISupportErrorInfo, &support), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IKvTestObject), S_OK);
    support.reset();
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    kv::Bstr description;
    info->GetDescription(description.out());
    GUID source{};
    info->GetGUID(&source);
    info->Release();
    EXPECT_EQ(description.toQString(), message.toQString());
    EXPECT_EQ(source, IID_IKvTestObject);
    EXPECT_EQ(object->Fail(DISP_E_OVERFLOW, message.get(), &unused), DISP_E_OVERFLOW);
    EXPECT_EQ(kv::TakeErrorDescription(), message.toQString());

    // Alive objects and server locks keep the library; the last release lets it go.
    FreeUnusedLibrariesNow();
    EXPECT_TRUE(ServerLoaded());
    EXPECT_EQ(held.detach()->Release(), 0u);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_KvTestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    // An unlock without its lock is refused rather than taking the count below zero, where a
    // later lock would leave it at zero and let the library go while locked.
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    FreeUnusedLibrariesNow();
    EXPECT_TRUE(ServerLoaded());
    ASSERT_EQ(CoGetClassObject(CLSID_KvTestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED);
    factory->Release();

    // Idle once is not enough: the library goes on the second idle answer, a delay later.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded());
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());

    // And it loads again on demand.
    EXPECT_TRUE(create());
}

TEST_F(ComServer, ContextsAndClassesThatCannotBeServed) {
    // A registration whose library cannot be loaded, and one that is no server.
    const CLSID missingLibrary = kv::MakeGuid("{5B7E2C44-8D3A-4F6B-9E21-3C4D5A6B7C80}");
    const CLSID notAServer = kv::MakeGuid("{5B7E2C45-8D3A-4F6B-9E21-3C4D5A6B7C80}");
    const CLSID unregistered = kv::MakeGuid("{5B7E2C46-8D3A-4F6B-9E21-3C4D5A6B7C80}");
    const CLSID notServedThere = kv::MakeGuid("{5B7E2C47-8D3A-4F6B-9E21-3C4D5A6B7C80}");
    const CLSID relativeLibrary = kv::MakeGuid("{5B7E2C48-8D3A-4F6B-9E21-3C4D5A6B7C80}");
    for (const auto& [clsid, path] : {std::pair{missingLibrary, QStringLiteral("/nonexistent/libgone.so")},
                                      std::pair{notAServer, QStringLiteral(KV_COM_LIBRARY)},
                                      std::pair{notServedThere, kServerPath},
                                      std::pair{relativeLibrary, QFileInfo(kServerPath).fileName()}}) {
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT,
                                 QStringLiteral("CLSID\\%1\\InprocServer32").arg(kv::GuidToString(clsid)),
                                 KEY_WRITE, &key),
                  ERROR_SUCCESS);
        RegSetString(key, QString(), path);
        RegCloseKey(key);
    }

    struct Case {
        const char* name;
        CLSID clsid;
        DWORD context;
        IID iid;
        HRESULT expected;
    } cases[] = {
        {"in-process server", CLSID_KvTestObject, CLSCTX_INPROC_SERVER, IID_IUnknown, S_OK},
        {"in-process handler", CLSID_KvTestObject, CLSCTX_INPROC_HANDLER, IID_IDispatch, S_OK},
        {"any context", CLSID_KvTestObject, CLSCTX_ALL, IID_IKvTestObject, S_OK},
        {"local server", CLSID_KvTestObject, CLSCTX_LOCAL_SERVER, IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"no context", CLSID_KvTestObject, 0, IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"interface the object lacks", CLSID_KvTestObject, CLSCTX_ALL, IID_IClassFactory, E_NOINTERFACE},
        {"unregistered class", unregistered, CLSCTX_ALL, IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"missing library", missingLibrary, CLSCTX_ALL, IID_IUnknown, CO_E_DLLNOTFOUND},
        {"library without its folder", relativeLibrary, CLSCTX_ALL, IID_IUnknown, CO_E_DLLNOTFOUND},
        {"server of another class", notServedThere, CLSCTX_ALL, IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
        {"library without DllGetClassObject", notAServer, CLSCTX_ALL, IID_IUnknown, CO_E_ERRORINDLL},
    };
    for (const Case& c : cases) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, c.iid, &object), c.expected) << c.name;
        if (c.expected == S_OK) {
            ASSERT_NE(object, nullptr) << c.name;
            static_cast<IUnknown*>(object)->Release();
        } else {
            EXPECT_EQ(object, nullptr) << c.name;
            EXPECT_FALSE(kv::LastClassObjectError().isEmpty()) << c.name;
        }
    }
    EXPECT_TRUE(kv::LastClassObjectError().contains(QStringLiteral("does not export DllGetClassObject")));

    const kv::ComPtr<IKvTestObject> outer = create();
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_KvTestObject, outer.get(), CLSCTX_ALL, IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);

    HRESULT uninitialized = S_OK;
    std::thread([&] {
        void* result = nullptr;
        uninitialized = CoCreateInstance(CLSID_KvTestObject, nullptr, CLSCTX_ALL, IID_IUnknown, &result);
    }).join();
    EXPECT_EQ(uninitialized, CO_E_NOTINITIALIZED);
}

TEST(ComApartment, CountsInitializationsPerThread) {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
}

TEST_F(ComServer, DispatchResolvesNamesAndInvokesTheVtableMethods) {
    EXPECT_EQ(kv::VtableSlot<&IKvTestObject::Add>(), 7);
    EXPECT_EQ(kv::VtableSlot<&IKvTestObject::Count>(), 10);
    EXPECT_EQ(kv::VtableSlot<&IDispatch::Invoke>(), 6);

    const kv::ComPtr<IKvTestObject> object = create();
    ASSERT_TRUE(object);
    IDispatch* dispatch = object.get();

    auto idOf = [&](const char16_t* name, DISPID* id) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        return dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
    };
    DISPID id = 0;
    EXPECT_EQ(idOf(u"aDD", &id), S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(idOf(u"COUNT", &id), S_OK);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(idOf(u"Subtract", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // Arguments travel last first; "5" is converted to the long parameter.
    auto invoke = [&](DISPID member, std::vector<kv::Variant> args, kv::Variant* result, EXCEPINFO* excep = nullptr,
                      UINT* argError = nullptr) {
        std::vector<VARIANT> raw;
        for (auto it = args.rbegin(); it != args.rend(); ++it)
            raw.push_back(it->get());
        DISPPARAMS params{raw.data(), nullptr, UINT(raw.size()), 0};
        return dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                result ? result->out() : nullptr, excep, argError);
    };
    kv::Variant result;
    EXPECT_EQ(invoke(1, {kv::Variant("5"), kv::Variant(7)}, &result), S_OK);
    EXPECT_EQ(result.type(), VT_I4);
    EXPECT_EQ(result.toInt(), 12);
    EXPECT_EQ(invoke(2, {kv::Variant("you")}, &result), S_OK);
    EXPECT_EQ(result.toString(), "Hello, you");

    EXPECT_EQ(invoke(1, {kv::Variant(1)}, &result), DISP_E_BADPARAMCOUNT);
    UINT argError = 99;
    EXPECT_EQ(invoke(1, {kv::Variant(1), kv::Variant("x")}, &result, nullptr, &argError), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 0u);  // the position in rgvarg: the last argument
    EXPECT_EQ(invoke(99, {}, &result), DISP_E_MEMBERNOTFOUND);

    EXCEPINFO excep{};
    EXPECT_EQ(invoke(3, {kv::Variant(0), kv::Variant("broken")}, &result, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_UNEXPECTED);
    EXPECT_EQ(kv::BstrToQString(excep.bstrDescription), "broken");
    kv::ClearExcepInfo(&excep);

    // An [out] BSTR passed by reference is written through; the [out, retval] count is the result.
    kv::Bstr first(QStringLiteral("stale"));
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BSTR | VT_BYREF;
    byRef.pbstrVal = first.out();
    *byRef.pbstrVal = kv::BstrFromQString(QStringLiteral("stale"));
    const kv::Variant items = kv::Variant::fromStringList({QStringLiteral("a.jpg"), QStringLiteral("b.gif"), QString()});
    VARIANT args[] = {byRef, items.get()};
    DISPPARAMS params{args, nullptr, 2, 0};
    EXPECT_EQ(dispatch->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, result.out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(result.toInt(), 3);
    EXPECT_EQ(first.toQString(), "a.jpg");

    // A scalar where the method wants an array fails inside, with the variant error's text.
    VARIANT notArray[] = {byRef, kv::Variant(5).get()};
    params.rgvarg = notArray;
    EXPECT_EQ(dispatch->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, result.out(), &excep, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(kv::BstrToQString(excep.bstrDescription), "Invalid variant operation");
    kv::ClearExcepInfo(&excep);
}

TEST_F(ComServer, AnIdleServerStaysForTheUnloadDelay) {
    EXPECT_TRUE(create());
    ASSERT_TRUE(ServerLoaded());
    kv::SetServerUnloadDelay(std::chrono::hours(1));
    FreeUnusedLibrariesNow();
    EXPECT_TRUE(ServerLoaded());
    kv::SetServerUnloadDelay(std::chrono::milliseconds(0));
    FreeUnusedLibrariesNow();
    ASSERT_FALSE(ServerLoaded());
    // Used again between the idle answers: the delay starts afresh. Loaded anew, so the first
    // idle answer below is its first, and only a use in between keeps the second from ending it.
    EXPECT_TRUE(create());
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded());
    EXPECT_TRUE(create());
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded());
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());
}

TEST_F(ComServer, ServersThatDoNotOptInAreNeverUnloaded) {
    // The probe server answers DllCanUnloadNow with S_OK but does not opt in to unloading.
    const QString probePath = QFileInfo(QStringLiteral(KV_PROBE_SERVER)).absoluteFilePath();
    const CLSID probeClass = kv::MakeGuid("{5B7E2C49-8D3A-4F6B-9E21-3C4D5A6B7C80}");
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT,
                             QStringLiteral("CLSID\\%1\\InprocServer32").arg(kv::GuidToString(probeClass)),
                             KEY_WRITE, &key),
              ERROR_SUCCESS);
    RegSetString(key, QString(), probePath);
    RegCloseKey(key);
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(probeClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
    FreeUnusedLibrariesNow();
    void* handle = dlopen(QFile::encodeName(probePath).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    // Dropping this reference and the runtime's own, as a stray dlclose elsewhere in the
    // process would, still leaves it mapped: it was loaded RTLD_NODELETE.
    dlclose(handle);
    dlclose(handle);
    handle = dlopen(QFile::encodeName(probePath).constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    if (handle)
        dlclose(handle);
}

TEST_F(ComServer, ObjectsAnswerOnlyOnTheThreadThatCreatedThem) {
    const kv::ComPtr<IKvTestObject> object = create();
    ASSERT_TRUE(object);
    HRESULT early = S_OK;
    HRESULT late = S_OK;
    ULONG refs = 0;
    std::thread([&] {
        int32_t sum = 0;
        early = object->Add(1, 2, &sum);
        kv::Variant result;
        const kv::Variant a(1);
        const kv::Variant b(2);
        VARIANT args[] = {b.get(), a.get()};
        DISPPARAMS params{args, nullptr, 2, 0};
        EXCEPINFO excep{};
        late = object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, result.out(), &excep, nullptr);
        kv::ClearExcepInfo(&excep);
        refs = object->AddRef();  // reference counting works anywhere
        object->Release();
    }).join();
    EXPECT_EQ(early, RPC_E_WRONG_THREAD);
    EXPECT_EQ(late, DISP_E_EXCEPTION);
    EXPECT_EQ(refs, 2u);
    int32_t sum = 0;
    EXPECT_EQ(object->Add(1, 2, &sum), S_OK);
    EXPECT_EQ(sum, 3);
}

TEST_F(ComServer, ErrorInfoIsTakenOnlyFromCallsThatSetIt) {
    // An earlier failure that nobody asked about leaves its error information on the thread.
    kv::SetErrorDescription(QStringLiteral("disk full while saving the album"));
    const CLSID unregistered = kv::MakeGuid("{5B7E2C4A-8D3A-4F6B-9E21-3C4D5A6B7C80}");
    void* nothing = nullptr;
    try {
        kv::OleCheck(CoCreateInstance(unregistered, nullptr, CLSCTX_ALL, IID_IUnknown, &nothing));
        FAIL() << "no exception";
    } catch (const kv::EOleError& error) {
        EXPECT_STREQ(error.what(), "OLE error 80040154");
    }

    // A method that succeeds clears what was left before it.
    const kv::ComPtr<IKvTestObject> object = create();
    ASSERT_TRUE(object);
    kv::SetErrorDescription(QStringLiteral("disk full while saving the album"));
    int32_t sum = 0;
    EXPECT_EQ(object->Add(1, 2, &sum), S_OK);
    EXPECT_TRUE(kv::TakeErrorDescription().isEmpty());

    // The object supports error information for its own interface, not for others.
    kv::Bstr message(QStringLiteral("no such album"));
    int32_t unused = 0;
    try {
        kv::OleCheck(object->Fail(0, message.get(), &unused), object.get(), IID_IKvTestObject);
        FAIL() << "no exception";
    } catch (const kv::EOleError& error) {
        EXPECT_STREQ(error.what(), "no such album");
    }
    try {
        kv::OleCheck(object->Fail(0, message.get(), &unused), object.get(), IID_IDispatch);
        FAIL() << "no exception";
    } catch (const kv::EOleError& error) {
        EXPECT_STREQ(error.what(), "OLE error 8000FFFF");
    }

    // The same rule for late-bound calls: a table for another interface leaves EXCEPINFO bare.
    const kv::DispatchTable foreign(IID_IDispatch, {kv::DispMember<&IKvTestObject::Fail>("Fail", 3)});
    const kv::Variant code(0);
    const kv::Variant text("broken");
    VARIANT args[] = {text.get(), code.get()};
    DISPPARAMS params{args, nullptr, 2, 0};
    kv::Variant result;
    EXCEPINFO excep{};
    EXPECT_EQ(foreign.Invoke(static_cast<IKvTestObject*>(object.get()), 3, IID_NULL, DISPATCH_METHOD, &params,
                             result.out(), &excep, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_UNEXPECTED);
    EXPECT_EQ(excep.bstrDescription, nullptr);
    kv::ClearExcepInfo(&excep);
}

// Threads create and release objects while another frees unused libraries as fast as it can,
// with no unload delay: the library is never unloaded while a thread still runs its code (the
// rest of a last Release), and it does get unloaded and loaded again between the bursts once the
// creators are back in the runtime.
TEST_F(ComServer, CreateAndReleaseRaceFreeUnusedLibrariesWithoutADelay) {
    std::atomic<bool> done{false};
    std::thread freer([&] {
        while (!done.load())
            CoFreeUnusedLibraries();
    });
    std::atomic<int> failures{0};
    int unloads = 0;
    // The creators burst together and then wait together, so neither waits for an unload while
    // the other keeps the server in use.
    std::barrier together(2);
    const auto creator = [&](bool counts) {
        CoInitialize(nullptr);
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 3000; ++i) {
                IUnknown* object = nullptr;
                if (CoCreateInstance(CLSID_KvTestObject, nullptr, CLSCTX_ALL, IID_IUnknown,
                                     reinterpret_cast<void**>(&object)) != S_OK) {
                    ++failures;
                    continue;
                }
                object->Release();
            }
            together.arrive_and_wait();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (ServerLoaded() && std::chrono::steady_clock::now() < deadline) {
                CoFreeUnusedLibraries();  // back in the runtime: this thread has left the server
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (counts && !ServerLoaded()) ++unloads;
            together.arrive_and_wait();
        }
        CoUninitialize();
    };
    std::thread first(creator, true);
    std::thread second(creator, false);
    first.join();
    second.join();
    done = true;
    freer.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(unloads, 4);
}

// A server whose static initialisers call the runtime while it is being loaded: the load must
// not hold the runtime's table of servers.
TEST_F(ComServer, AServerMayCallTheRuntimeWhileItIsBeingLoaded) {
    const CLSID loadClass = kv::MakeGuid("{5B7E2C4B-8D3A-4F6B-9E21-3C4D5A6B7C80}");
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT,
                             QStringLiteral("CLSID\\%1\\InprocServer32").arg(kv::GuidToString(loadClass)),
                             KEY_WRITE, &key),
              ERROR_SUCCESS);
    RegSetString(key, QString(), QFileInfo(QStringLiteral(KV_LOAD_CALL_SERVER)).absoluteFilePath());
    RegCloseKey(key);
    // Shared with a thread that may never end (a deadlock): never freed.
    struct Outcome {
        std::atomic<bool> done{false};
        std::atomic<HRESULT> result{E_UNEXPECTED};
    };
    auto* outcome = new Outcome;
    std::thread([outcome, loadClass] {
        CoInitialize(nullptr);
        void* object = nullptr;
        outcome->result = CoCreateInstance(loadClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object);
        CoUninitialize();
        outcome->done = true;
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!outcome->done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!outcome->done) {
        // The loading thread holds the runtime's lock for good: nothing else could end cleanly.
        std::fprintf(stderr, "Loading a server that calls the runtime from its initialisers deadlocked\n");
        std::_Exit(1);
    }
    const HRESULT result = outcome->result;
    delete outcome;
    // The server answers with what its load-time call got: the test class's factory.
    EXPECT_EQ(result, CLASS_E_CLASSNOTAVAILABLE);
}

}  // namespace
