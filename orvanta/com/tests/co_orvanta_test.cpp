// CoOrvanta through its in-process server: registration, creation through the registry, calls
// through raw vtable slots as the family's callers make them, and the dialog methods.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <dlfcn.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "orvanta/com/co_orvanta.h"
#include "orvanta/searchdlg/searcher_routines.h"
#include "orvanta/searchdlg/tests/dialog_test_support.h"
#include "orvanta/translator/last_error.h"
#include "platform/com/bstr.h"
#include "platform/com/com_runtime.h"
#include "platform/com/error_info.h"
#include "platform/com/ole_variant.h"
#include "platform/registry/winreg.h"
#include "platform/winwidgets/widget_handles.h"
#include "tests/support/server_registration.h"

namespace {

using namespace kv::orvanta;
using kv::test::AlbumServer;
using kv::test::ClassesRootString;
using kv::test::MessageSink;
using kv::test::WhenModal;

// Absolute, because registration stores the full path under InprocServer32 and the registration
// test compares against it.
const QString kServerPath = QFileInfo(QStringLiteral(ORVANTA_SERVER)).absoluteFilePath();

// Reads one entry of the object's vtable: the first word of a COM interface pointer points at its
// table of function pointers, and the call passes the object as the first argument. Slots 0 to 2
// are IUnknown and 3 to 6 are IDispatch, so each interface's own first method is slot 7.
template <class Fn>
Fn SlotOf(void* object, int slot) {
    void** vtable = *static_cast<void***>(object);
    return reinterpret_cast<Fn>(vtable[slot]);
}

// Calls one of the server library's exports.
HRESULT CallExport(const char* name) {
    // RTLD_NOW resolves every symbol at once; if COM has already loaded this path, dlopen hands
    // back that same copy, so DllCanUnloadNow answers about the objects the test created.
    void* library = dlopen(QFile::encodeName(kServerPath).constData(), RTLD_NOW);
    if (!library)
        return E_UNEXPECTED;
    auto* entry = reinterpret_cast<HRESULT (*)()>(dlsym(library, name));
    // A library or export that cannot be found reads as E_UNEXPECTED.
    const HRESULT hr = entry ? entry() : E_UNEXPECTED;
    // Drops only this handle's reference; a copy that COM loaded stays in place.
    dlclose(library);
    return hr;
}

using BstrGetter = HRESULT (*)(void*, BSTR*);
using BstrSetter = HRESULT (*)(void*, BSTR);
using IntGetter = HRESULT (*)(void*, int32_t*);
using ResultOnly = HRESULT (*)(void*, HRESULT*);
using ShowNMSlot = HRESULT (*)(void*, int32_t, IUnknown**, int32_t, VARIANT_BOOL, HRESULT*);
using ShowSearchDlgSlot = HRESULT (*)(void*, int32_t, IUnknown**, int32_t, HRESULT*);

// Registers the server before every test, after DialogTest's own setup; TearDown does not
// unregister, so the registration test's unregistering is undone by the next SetUp.
class OrvantaServer : public kv::test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    }
    void TearDown() override {
        // COM is uninitialised before the base tears down, the reverse of SetUp's order.
        CoUninitialize();
        DialogTest::TearDown();
    }

    // A new object through the registry, as the interface iid.
    void* create(const IID& iid) {
        void* object = nullptr;
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; on failure null comes back and the caller's ASSERT_TRUE stops the test.
        EXPECT_EQ(CoCreateInstance(CLSID_CoOrvanta, nullptr, 7, iid, &object), S_OK);
        return object;
    }
    // Any of the ten interface pointers works here, since each begins with IUnknown's slots.
    static void release(void* object) { static_cast<IUnknown*>(object)->Release(); }
    // Out BSTRs belong to the caller; attaching makes the Bstr free the callee's string after its
    // text is copied out.
    static QString take(BSTR text) { return kv::Bstr::attach(text).toQString(); }
};

TEST_F(OrvantaServer, RegistrationNamesTheLibraryAndUnregistrationRemovesIt) {
    const QString clsid = kv::GuidToString(CLSID_CoOrvanta);
    // The registry keys the server wrote: description, path, threading model, ProgID in both
    // directions, type library and one interface name.
    EXPECT_EQ(ClassesRootString("CLSID\\" + clsid), QStringLiteral("CoOrvanta Object"));
    EXPECT_EQ(ClassesRootString("CLSID\\" + clsid + "\\InprocServer32"), kServerPath);
    EXPECT_EQ(ClassesRootString("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), QStringLiteral("Apartment"));
    EXPECT_EQ(ClassesRootString("CLSID\\" + clsid + "\\ProgID"), QStringLiteral("Orvanta.CoOrvanta"));
    EXPECT_EQ(ClassesRootString("Orvanta.CoOrvanta\\CLSID"), clsid);
    EXPECT_EQ(ClassesRootString("CLSID\\" + clsid + "\\TypeLib"), kv::GuidToString(LIBID_Orvanta));
    EXPECT_EQ(ClassesRootString("Interface\\" + kv::GuidToString(IID_ISearchDlgModal2)), QStringLiteral("ISearchDlgModal2"));

    // After unregistering, the CLSID key is gone and creation fails as not registered, which shows
    // that CoCreateInstance goes through the registry.
    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    EXPECT_EQ(ClassesRootString("CLSID\\" + clsid), QStringLiteral("<no key>"));
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_CoOrvanta, nullptr, 7, IID_IRegistry1, &object), REGDB_E_CLASSNOTREG);
}

TEST_F(OrvantaServer, SettingsTravelThroughTheirSlots) {
    // Written straight into the settings store, then read through the object: slot 51 is 7 plus
    // 44, GetLanguage's place in IRegistry1's member order.
    RegSetLanguage("7");
    void* registry = create(IID_IRegistry1);
    ASSERT_TRUE(registry);
    BSTR text = nullptr;
    ASSERT_EQ(SlotOf<BstrGetter>(registry, 51)(registry, &text), S_OK);  // GetLanguage
    EXPECT_EQ(take(text), QStringLiteral("7"));

    const kv::Bstr language(QStringLiteral("3"));
    // The other direction: written through slot 50 (7 plus 43), then read straight from the store.
    ASSERT_EQ(SlotOf<BstrSetter>(registry, 50)(registry, language.get()), S_OK);  // SetLanguage
    EXPECT_EQ(RegGetLanguage(), QStringLiteral("3"));

    // DISPIDs 1 and 2 sit at the end: SetNetFile is slot 65, and it shares AliasDir.
    const kv::Bstr netFile(QStringLiteral("/albums/net"));
    ASSERT_EQ(SlotOf<BstrSetter>(registry, 65)(registry, netFile.get()), S_OK);
    // GetNetFile, one slot before its setter, reads the value back.
    ASSERT_EQ(SlotOf<BstrGetter>(registry, 64)(registry, &text), S_OK);  // GetNetFile
    EXPECT_EQ(take(text), QStringLiteral("/albums/net"));
    release(registry);
}

TEST_F(OrvantaServer, AMissingIntegerSettingFailsWithItsMessage) {
    void* registry = create(IID_IRegistry1);
    int32_t x = 0;
    // Slot 10 is 7 plus 3, GetXPos_Halvern; nothing is stored there, so the call fails and leaves
    // error information.
    EXPECT_EQ(SlotOf<IntGetter>(registry, 10)(registry, &x), E_UNEXPECTED);  // GetXPos_Halvern
    EXPECT_EQ(kv::TakeErrorDescription(), QStringLiteral("'' is not a valid integer value"));
    release(registry);
}

TEST_F(OrvantaServer, NullSafeVariantHelpersConvertOrFailAsTheClassLibraryDoes) {
    using VarNullStr = HRESULT (*)(void*, VARIANT, BSTR*);
    using VarNullInt = HRESULT (*)(void*, VARIANT, int32_t*);
    void* utils = create(IID_IOleUtils1);
    // The expected outcome of one input for both helpers: the result and value of VarNullStr, then
    // of VarNullInt, and the error text of whichever fails.
    struct Case {
        kv::Variant value;
        HRESULT strResult;
        QString text;
        HRESULT intResult;
        int32_t number;
        QString error;
    };
    // Null gives empty text and 0, 42 converts both ways, the default Variant fails both, and text
    // converts only to text.
    const Case cases[] = {
        {kv::Variant::null(), S_OK, "", S_OK, 0, ""},
        {kv::Variant(int32_t(42)), S_OK, "42", S_OK, 42, ""},
        {kv::Variant(), E_UNEXPECTED, "", E_UNEXPECTED, 0, "Invalid variant operation"},
        {kv::Variant("abc"), S_OK, "abc", E_UNEXPECTED, 0, "Invalid variant type conversion"},
    };
    for (const Case& c : cases) {
        // The sentinel Bstr keeps owning its string, so when the callee clears the out pointer
        // nothing is leaked or freed twice.
        kv::Bstr sentinel(QStringLiteral("left over"));
        BSTR text = sentinel.get();  // cleared before the body runs
        EXPECT_EQ(SlotOf<VarNullStr>(utils, 7)(utils, c.value.get(), &text), c.strResult);
        if (FAILED(c.strResult)) {
            // A failing call must leave the out pointer null, not the sentinel.
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(kv::TakeErrorDescription(), c.error);
        } else {
            EXPECT_EQ(take(text), c.text);
        }
        int32_t number = 0;
        EXPECT_EQ(SlotOf<VarNullInt>(utils, 8)(utils, c.value.get(), &number), c.intResult);
        if (SUCCEEDED(c.intResult))
            EXPECT_EQ(number, c.number);
        else
            EXPECT_EQ(kv::TakeErrorDescription(), c.error);
    }
    release(utils);
}

TEST_F(OrvantaServer, TheDialogsOfTheFirstInterfaceDoNothing) {
    void* dialogs = create(IID_IDialogs1);
    EXPECT_EQ(SlotOf<HRESULT (*)(void*)>(dialogs, 7)(dialogs), S_OK);
    int32_t value = 0;
    // AutoCompact, slot 8, called with no caption and window 0.
    EXPECT_EQ(SlotOf<HRESULT (*)(void*, BSTR, int32_t, int32_t*)>(dialogs, 8)(dialogs, nullptr, 0, &value), S_OK);
    EXPECT_EQ(value, E_NOTIMPL);
    // The two sentinels show which out values StartWizard touches.
    int32_t created = 5;
    kv::Bstr sentinel(QStringLiteral("alias"));
    // The Bstr keeps ownership, so the nulled out pointer frees nothing.
    BSTR alias = sentinel.get();
    value = 0;
    EXPECT_EQ(SlotOf<HRESULT (*)(void*, int32_t, int32_t*, BSTR*, int32_t*)>(dialogs, 9)(dialogs, 0, &created, &alias, &value),
              S_OK);
    EXPECT_EQ(created, 5) << "StartWizard leaves bCollectionCreated alone";
    EXPECT_EQ(alias, nullptr);
    EXPECT_EQ(value, E_NOTIMPL);
    HRESULT progress = 0;
    EXPECT_EQ(SlotOf<HRESULT (*)(void*, BSTR, BSTR, BSTR, int32_t, HRESULT*)>(dialogs, 10)(dialogs, nullptr, nullptr,
                                                                                          nullptr, 0, &progress),
              S_OK);
    EXPECT_EQ(progress, E_NOTIMPL);
    int32_t window = 0;
    EXPECT_EQ(SlotOf<HRESULT (*)(void*, int32_t, int32_t*)>(dialogs, 11)(dialogs, 0, &window), S_OK);
    // DlgCompactProgrCreate writes a fixed value rather than a real window handle; the unsigned
    // compare keeps the value's high bit.
    EXPECT_EQ(uint32_t(window), 0x80004001u);
    release(dialogs);
}

TEST_F(OrvantaServer, KeyValuesOfKnownPairsOnly) {
    using GetKeyValue = HRESULT (*)(void*, int32_t, int32_t, VARIANT*);
    using SetKeyValue = HRESULT (*)(void*, int32_t, int32_t, VARIANT, VARIANT_BOOL*);
    void* registry = create(IID_IRegistry2);
    // Preset to 9, so the check shows that the out value was replaced.
    kv::Variant value(int32_t(9));
    // An unhandled pair still answers S_OK; its value is the missing-parameter error.
    ASSERT_EQ(SlotOf<GetKeyValue>(registry, 7)(registry, kSubKeyRun, 1, value.out()), S_OK);
    EXPECT_EQ(value.type(), VT_ERROR);
    EXPECT_EQ(value.toError(), DISP_E_PARAMNOTFOUND);

    // Preset to true, so a refusal visibly turns it false.
    VARIANT_BOOL written = VARIANT_TRUE;
    ASSERT_EQ(SlotOf<SetKeyValue>(registry, 8)(registry, kSubKeyRun, 1, kv::Variant(int32_t(5)).get(), &written), S_OK);
    EXPECT_EQ(written, VARIANT_FALSE);
    // A known pair: written, then read back through GetKeyValue.
    ASSERT_EQ(SlotOf<SetKeyValue>(registry, 8)(registry, kSubKeyTessaly, kValueDBSize, kv::Variant(int32_t(12)).get(),
                                                &written),
              S_OK);
    EXPECT_EQ(written, VARIANT_TRUE);
    ASSERT_EQ(SlotOf<GetKeyValue>(registry, 7)(registry, kSubKeyTessaly, kValueDBSize, value.out()), S_OK);
    EXPECT_EQ(value.toInt(), 12);
    release(registry);
}

TEST_F(OrvantaServer, EveryGetLastErrorGivesTheTranslatorsLastError) {
    using BeginTranslate = HRESULT (*)(void*, BSTR, int32_t, HRESULT*);
    void* translator = create(IID_ITranslator1);
    // A translation file that does not exist, under the test's folder.
    const kv::Bstr missing(folder() + QStringLiteral("/missing.mld"));
    HRESULT result = 0;
    ASSERT_EQ(SlotOf<BeginTranslate>(translator, 8)(translator, missing.get(), 7, &result), S_OK);
    EXPECT_EQ(result, E_FAIL);
    // Ending when nothing is open is S_FALSE, not an error.
    ASSERT_EQ(SlotOf<ResultOnly>(translator, 9)(translator, &result), S_OK);  // EndTranslate
    EXPECT_EQ(result, S_FALSE) << "nothing was open";

    BSTR text = nullptr;
    // ITranslator1's GetLastError, slot 11, now holds the failed open's text.
    ASSERT_EQ(SlotOf<BstrGetter>(translator, 11)(translator, &text), S_OK);
    const QString expected = take(text);
    EXPECT_TRUE(expected.startsWith(QStringLiteral("(2502) "))) << expected.toStdString();
    // GetLastError sits after each interface's show and close methods: slots 9, 8 and 9.
    const std::pair<const IID*, int> others[] = {{&IID_ISearchDlg2, 9}, {&IID_ISearchDlgModal1, 8}, {&IID_ISearchDlgNM1, 9}};
    for (const auto& [iid, slot] : others) {
        void* other = nullptr;
        // The same object through QueryInterface, so all four read one shared text.
        ASSERT_EQ(static_cast<IUnknown*>(translator)->QueryInterface(*iid, &other), S_OK);
        ASSERT_EQ(SlotOf<BstrGetter>(other, slot)(other, &text), S_OK);
        EXPECT_EQ(take(text), expected);
        release(other);
    }
    release(translator);
}

TEST_F(OrvantaServer, EachInterfaceDispatchesItsOwnNames) {
    RegSetLanguage("4");
    // Show resolves to 454 on both modal interfaces, and 500 is reused across interfaces; this
    // works because each interface looks names up in its own table.
    const std::tuple<const IID*, const char16_t*, DISPID> cases[] = {
        {&IID_IRegistry1, u"getlanguage", 47}, {&IID_IRegistry1, u"GetNetFile", 1},
        {&IID_IRegistry2, u"GetKeyValue", 256}, {&IID_IDialogs1, u"About", 500},
        {&IID_IOleUtils1, u"VarNullInt", 401},  {&IID_ISearchDlg1, u"SearchDlg", 450},
        {&IID_ITranslator1, u"GetLastError", 504}, {&IID_ISearchDlg2, u"CloseSearchDlg", 452},
        {&IID_ISearchDlgModal1, u"Show", 454}, {&IID_ISearchDlgNM1, u"CloseNM", 457},
        {&IID_ISearchDlgModal2, u"Show", 454},
    };
    for (const auto& [iid, name, dispid] : cases) {
        auto* dispatch = static_cast<IDispatch*>(create(*iid));
        ASSERT_TRUE(dispatch);
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID found = 0;
        // GUID_NULL is the riid that IDispatch callers must pass.
        EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &found), S_OK) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(found, dispid) << QString::fromUtf16(name).toStdString();
        dispatch->Release();
    }
    auto* registry = static_cast<IDispatch*>(create(IID_IRegistry1));
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    kv::Variant result;
    // A member without arguments returns its value through the result VARIANT, here the language
    // set above.
    ASSERT_EQ(registry->Invoke(47, GUID_NULL, 0, DISPATCH_METHOD, &none, result.out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(result.toString(), QStringLiteral("4"));
    registry->Release();

    // ShowNM late-bound, the server handed by reference: one without ISearch2 answers E_FAIL.
    auto lacking = makeServer(AlbumServer::Offers{true, false, true, true});
    IUnknown* lackingServer = unknown(lacking.get());
    auto* page = static_cast<IDispatch*>(create(IID_ISearchDlgNM1));
    VARIANT arguments[4];  // last first: bContinuedSearch, hwndParent, pTessaly, iAlbumId
    for (VARIANT& argument : arguments)
        VariantInit(&argument);
    arguments[0].vt = VT_BOOL;
    arguments[0].boolVal = VARIANT_FALSE;
    arguments[1].vt = VT_I4;
    // By reference, because ShowNM takes IUnknown**; the VARIANT points at the local pointer.
    arguments[2].vt = VT_UNKNOWN | VT_BYREF;
    arguments[2].ppunkVal = &lackingServer;
    arguments[3].vt = VT_I4;
    arguments[3].lVal = 5;
    DISPPARAMS params{arguments, nullptr, 4, 0};
    // Invoke itself succeeds; the dialog's outcome comes back as the retval, E_FAIL.
    ASSERT_EQ(page->Invoke(456, GUID_NULL, 0, DISPATCH_METHOD, &params, result.out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(result.toInt(), E_FAIL);
    page->Release();
}

// Every member of the ten dispatch interfaces by name and number: the name resolves to its
// DISPID, and Invoke reaches a member taking that many arguments (one more is refused).
TEST_F(OrvantaServer, EveryDispatchMemberHasItsNameAndNumber) {
    struct Member {
        const IID* iid;
        const char16_t* name;
        DISPID dispid;
        UINT arguments;  // without the [out, retval] one
    };
    // Listed in each interface's member order: DISPIDs run from 3 to 59, GetNetFile and SetNetFile
    // take 1 and 2, and numbering resumes at 60; IDialogs1 skips from 503 to 505.
    const Member members[] = {
        {&IID_IRegistry1, u"SetAliasDir", 3, 1},
        {&IID_IRegistry1, u"GetAliasDir", 4, 0},
        {&IID_IRegistry1, u"SetXPos_Halvern", 5, 1},
        {&IID_IRegistry1, u"GetXPos_Halvern", 6, 0},
        {&IID_IRegistry1, u"SetYPos_Halvern", 7, 1},
        {&IID_IRegistry1, u"GetYPos_Halvern", 8, 0},
        {&IID_IRegistry1, u"SetWidth_Halvern", 9, 1},
        {&IID_IRegistry1, u"GetWidth_Halvern", 10, 0},
        {&IID_IRegistry1, u"SetHeight_Halvern", 11, 1},
        {&IID_IRegistry1, u"GetHeight_Halvern", 12, 0},
        {&IID_IRegistry1, u"SetExpanded", 13, 1},
        {&IID_IRegistry1, u"GetExpanded", 14, 0},
        {&IID_IRegistry1, u"SetXPos_Moskel", 15, 1},
        {&IID_IRegistry1, u"GetXPos_Moskel", 16, 0},
        {&IID_IRegistry1, u"SetYPos_Moskel", 17, 1},
        {&IID_IRegistry1, u"GetYPos_Moskel", 18, 0},
        {&IID_IRegistry1, u"SetWidth_Moskel", 19, 1},
        {&IID_IRegistry1, u"GetWidth_Moskel", 20, 0},
        {&IID_IRegistry1, u"SetHeight_Moskel", 21, 1},
        {&IID_IRegistry1, u"GetHeight_Moskel", 22, 0},
        {&IID_IRegistry1, u"SetOrderMode", 23, 1},
        {&IID_IRegistry1, u"GetOrderMode", 24, 0},
        {&IID_IRegistry1, u"SetBackClolor", 25, 1},
        {&IID_IRegistry1, u"GetBackColor", 26, 0},
        {&IID_IRegistry1, u"SetBackTexture", 27, 1},
        {&IID_IRegistry1, u"GetBackTexture", 28, 0},
        {&IID_IRegistry1, u"SetThumbTexts", 29, 1},
        {&IID_IRegistry1, u"GetThumbTexts", 30, 0},
        {&IID_IRegistry1, u"SetXPos_Quenby", 31, 1},
        {&IID_IRegistry1, u"GetXPos_Quenby", 32, 0},
        {&IID_IRegistry1, u"SetYPos_Quenby", 33, 1},
        {&IID_IRegistry1, u"GetYPos_Quenby", 34, 0},
        {&IID_IRegistry1, u"SetWidth_Quenby", 35, 1},
        {&IID_IRegistry1, u"GetWidth_Quenby", 36, 0},
        {&IID_IRegistry1, u"SetHeight_Quenby", 37, 1},
        {&IID_IRegistry1, u"GetHeight_Quenby", 38, 0},
        {&IID_IRegistry1, u"SetAutoMinimize", 39, 1},
        {&IID_IRegistry1, u"GetAutoMinimize", 40, 0},
        {&IID_IRegistry1, u"SetImageDir", 41, 1},
        {&IID_IRegistry1, u"GetImageDir", 42, 0},
        {&IID_IRegistry1, u"GetImageDir2", 43, 1},
        {&IID_IRegistry1, u"SetDefExt", 44, 1},
        {&IID_IRegistry1, u"GetDefExt", 45, 0},
        {&IID_IRegistry1, u"SetLanguage", 46, 1},
        {&IID_IRegistry1, u"GetLanguage", 47, 0},
        {&IID_IRegistry1, u"SetDefaultFolder", 48, 1},
        {&IID_IRegistry1, u"GetDefaultFolder", 49, 0},
        {&IID_IRegistry1, u"SetWinViewer", 50, 1},
        {&IID_IRegistry1, u"GetWinViewer", 51, 0},
        {&IID_IRegistry1, u"SetWinPlayer", 52, 1},
        {&IID_IRegistry1, u"GetWinPlayer", 53, 0},
        {&IID_IRegistry1, u"SetTextureDir", 54, 1},
        {&IID_IRegistry1, u"GetTextureDir", 55, 0},
        {&IID_IRegistry1, u"SetSamplesDir", 56, 1},
        {&IID_IRegistry1, u"GetSamplesDir", 57, 0},
        {&IID_IRegistry1, u"SetGlue", 58, 1},
        {&IID_IRegistry1, u"GetGlue", 59, 0},
        {&IID_IRegistry1, u"GetNetFile", 1, 0},
        {&IID_IRegistry1, u"SetNetFile", 2, 1},
        {&IID_IRegistry1, u"GetScannerSource", 60, 0},
        {&IID_IRegistry1, u"SetScannerSource", 61, 1},
        {&IID_IRegistry1, u"GetCameraSource", 62, 0},
        {&IID_IRegistry1, u"SetCameraSource", 63, 1},
        {&IID_IRegistry1, u"GetLocation", 64, 1},
        {&IID_IRegistry1, u"GetTempIntFilesFolder", 65, 0},
        {&IID_IRegistry2, u"GetKeyValue", 256, 2},
        {&IID_IRegistry2, u"SetKeyValue", 257, 3},
        {&IID_IRegistry2, u"CheckForMSJetEngine1", 258, 1},
        {&IID_IRegistry2, u"CheckForMSJetEngine2", 259, 0},
        {&IID_IDialogs1, u"About", 500, 0},
        {&IID_IDialogs1, u"AutoCompact", 501, 2},
        {&IID_IDialogs1, u"StartWizard", 502, 3},
        {&IID_IDialogs1, u"DlgCompactProgr", 503, 4},
        {&IID_IDialogs1, u"DlgCompactProgrCreate", 505, 1},
        {&IID_IOleUtils1, u"VarNullStr", 400, 1},
        {&IID_IOleUtils1, u"VarNullInt", 401, 1},
        {&IID_ISearchDlg1, u"SearchDlg", 450, 3},
        {&IID_ITranslator1, u"SingleTranslate", 500, 4},
        {&IID_ITranslator1, u"BeginTranslate", 501, 2},
        {&IID_ITranslator1, u"EndTranslate", 502, 0},
        {&IID_ITranslator1, u"Translate", 503, 2},
        {&IID_ITranslator1, u"GetLastError", 504, 0},
        {&IID_ISearchDlg2, u"ShowSearchDlg", 451, 3},
        {&IID_ISearchDlg2, u"CloseSearchDlg", 452, 0},
        {&IID_ISearchDlg2, u"GetLastError", 453, 0},
        {&IID_ISearchDlgModal1, u"Show", 454, 4},
        {&IID_ISearchDlgModal1, u"GetLastError", 455, 0},
        {&IID_ISearchDlgNM1, u"ShowNM", 456, 4},
        {&IID_ISearchDlgNM1, u"CloseNM", 457, 0},
        {&IID_ISearchDlgNM1, u"GetLastError", 458, 0},
        {&IID_ISearchDlgModal2, u"Show", 454, 5},
    };
    // Fails if an entry is added or lost without the count being updated.
    EXPECT_EQ(std::size(members), 91u);
    // Six entries: the most any member takes is five, ISearchDlgModal2's Show, plus one surplus.
    std::vector<VARIANT> arguments(6);
    for (VARIANT& argument : arguments) {
        VariantInit(&argument);
        argument.vt = VT_ERROR;  // loads as no argument type, so no member runs
        argument.scode = DISP_E_PARAMNOTFOUND;
    }
    for (const Member& m : members) {
        const std::string what = QString::fromUtf16(m.name).toStdString() + " " + std::to_string(m.dispid);
        auto* dispatch = static_cast<IDispatch*>(create(*m.iid));
        ASSERT_TRUE(dispatch) << what;
        LPOLESTR names[] = {const_cast<LPOLESTR>(m.name)};
        DISPID found = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &found), S_OK) << what;
        EXPECT_EQ(found, m.dispid) << what;
        kv::Variant result;
        // One argument more than the member declares is refused before anything runs.
        DISPPARAMS tooMany{arguments.data(), nullptr, m.arguments + 1, 0};
        EXPECT_EQ(dispatch->Invoke(m.dispid, GUID_NULL, 0, DISPATCH_METHOD, &tooMany, result.out(), nullptr, nullptr),
                  DISP_E_BADPARAMCOUNT)
            << what;
        // Members without arguments skip the exact-count call, since no missing argument would
        // stop them and the member would really run.
        if (m.arguments > 0) {
            DISPPARAMS exact{arguments.data(), nullptr, m.arguments, 0};
            const HRESULT hr =
                dispatch->Invoke(m.dispid, GUID_NULL, 0, DISPATCH_METHOD, &exact, result.out(), nullptr, nullptr);
            // Any other result is accepted: the count matched and the member was found.
            EXPECT_NE(hr, DISP_E_BADPARAMCOUNT) << what;
            EXPECT_NE(hr, DISP_E_MEMBERNOTFOUND) << what;
        }
        dispatch->Release();
    }
}

TEST_F(OrvantaServer, TheLibraryMayUnloadOnlyWithoutObjectsAndLocks) {
    void* registry = create(IID_IRegistry1);
    // A live object keeps the library loaded.
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_FALSE);
    release(registry);
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_CoOrvanta, 7, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // The lock holds the library even after the factory itself is released.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_FALSE);
    ASSERT_EQ(CoGetClassObject(CLSID_CoOrvanta, 7, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // Unlocking through a second factory pointer works, since the lock counts on the server rather
    // than on one factory.
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory->Release();
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_OK);
}

TEST_F(OrvantaServer, DialogMethodsAnswerEFailForAMissingOrLackingServer) {
    // An album server offering neither of the first two interfaces.
    auto lacking = makeServer(AlbumServer::Offers{false, false, true, true});
    IUnknown* lackingServer = unknown(lacking.get());
    IUnknown* none = nullptr;
    void* page = create(IID_ISearchDlgNM1);
    void* grid = create(IID_ISearchDlg2);
    // Three failing cases: a server that lacks interfaces, a null server pointer, and no pointer
    // to a server at all.
    for (IUnknown** server : {&lackingServer, &none, static_cast<IUnknown**>(nullptr)}) {
        HRESULT result = 0;
        ASSERT_EQ(SlotOf<ShowNMSlot>(page, 7)(page, 5, server, 0, VARIANT_FALSE, &result), S_OK);
        EXPECT_EQ(result, E_FAIL);
        // Preset to 1, so the close visibly writes 0 when there is no dialog.
        result = 1;
        ASSERT_EQ(SlotOf<ResultOnly>(page, 8)(page, &result), S_OK);  // CloseNM
        EXPECT_EQ(result, 0);
        result = 0;
        ASSERT_EQ(SlotOf<ShowSearchDlgSlot>(grid, 7)(grid, 5, server, 0, &result), S_OK);
        EXPECT_EQ(result, E_FAIL);
        result = 1;
        ASSERT_EQ(SlotOf<ResultOnly>(grid, 8)(grid, &result), S_OK);  // CloseSearchDlg
        EXPECT_EQ(result, 0);
    }
    // The failed calls left no visible top-level window behind.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
    release(page);
    release(grid);
}

TEST_F(OrvantaServer, AGridDialogThatFailsToShowIsFreedAgain) {
    server->albumNameCallFailure = E_FAIL;  // the caption's album name cannot be read
    IUnknown* albums = unknown(server.get());
    void* grid = create(IID_ISearchDlg2);
    HRESULT result = 0;
    ASSERT_EQ(SlotOf<ShowSearchDlgSlot>(grid, 7)(grid, 5, &albums, 0, &result), S_OK);
    EXPECT_EQ(result, E_FAIL);
    // Not merely hidden: no widget with the grid dialog's name remains.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_NE(widget->objectName(), QStringLiteral("TfrmSearcher")) << "no dialog is left behind";
    result = 1;
    ASSERT_EQ(SlotOf<ResultOnly>(grid, 8)(grid, &result), S_OK);
    EXPECT_EQ(result, 0);
    release(grid);
    // Only the test's own reference is left, so the failed dialog released the server.
    EXPECT_EQ(server->refCount(), 1);
}

TEST_F(OrvantaServer, WithoutAQApplicationEveryDialogMethodAnswersEFail) {
    // A separate process, because this one already has a QApplication.
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(ORVANTA_HEADLESS_PROBE), QStringList());
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(probe.readAll());
    ASSERT_EQ(probe.exitCode(), 0) << output.toStdString();
    // Each line: the method's return value, then its out value.
    EXPECT_EQ(output.count(QStringLiteral("00000000 80004005\n")), 5) << output.toStdString();
}

TEST_F(OrvantaServer, TheModalGridDialogAnswersOneForCancelAndZeroAfterASearch) {
    using SearchDlg = HRESULT (*)(void*, int32_t, IUnknown**, int32_t, HRESULT*);
    void* grid = create(IID_ISearchDlg1);
    IUnknown* albums = unknown(server.get());
    // Cancel ends with 1 and Search with 0, in that order, so only the second run searches.
    const std::pair<const char*, HRESULT> endings[] = {{"btnCancel", 1}, {"btnSearch", 0}};
    QWidget caller;  // the dialog is owned by the caller's window
    for (const auto& [button, expected] : endings) {
        // Runs once the modal dialog is up: checks its name and parent, then presses the button
        // that ends it.
        WhenModal<QDialog>([button = button, &caller](QDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("TfrmSearcher"));
            EXPECT_EQ(dialog->parentWidget(), &caller);
            dialog->findChild<QPushButton*>(QLatin1String(button))->click();
        });
        HRESULT result = -1;
        // Album id -1 goes through to the search unchanged; the window is the caller's handle.
        ASSERT_EQ(SlotOf<SearchDlg>(grid, 7)(grid, -1, &albums, int32_t(kv::HandleOf(&caller)), &result), S_OK);
        EXPECT_EQ(result, expected) << button;
    }
    // Only the Search run reached the album server.
    ASSERT_EQ(server->searches.size(), 1u);
    EXPECT_EQ(server->searches[0].albumId, -1);
    release(grid);
}

// The visible top-level windows of a class, by their object name.
QList<QWidget*> Visible(const QString& name) {
    QList<QWidget*> found;
    // Matched by object name, and only visible widgets count.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            found << widget;
    return found;
}

// Adds a message sink whose window handle is the dialogs' parent and which records the messages
// they send it.
class OrvantaModeless : public OrvantaServer {
protected:
    // Messages may arrive after the call returns, so this waits for them rather than checking
    // once.
    bool receivedInTime(size_t count) {
        return kv::test::WaitUntil([&] { return sink.received.size() >= count; });
    }
    MessageSink sink;
};

TEST_F(OrvantaModeless, ShowingAgainClosesThePreviousDialogFirst) {
    IUnknown* albums = unknown(server.get());
    const int32_t parent = int32_t(kv::HandleOf(&sink));
    void* page = create(IID_ISearchDlgNM1);
    HRESULT result = -1;

    ASSERT_EQ(SlotOf<ShowNMSlot>(page, 7)(page, 5, &albums, parent, VARIANT_FALSE, &result), S_OK);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(Visible("TSearcherDlg").size(), 1);
    // The QPointer turns null when the dialog is destroyed.
    QPointer<QWidget> first = Visible("TSearcherDlg").front();
    qsizetype shownWhenFirstWent = -1;
    // Counts the visible page dialogs at the moment the first one is destroyed; 0 means it was
    // gone before the second was shown.
    QObject::connect(first, &QObject::destroyed, [&] { shownWhenFirstWent = Visible("TSearcherDlg").size(); });
    ASSERT_EQ(SlotOf<ShowNMSlot>(page, 7)(page, 5, &albums, parent, VARIANT_FALSE, &result), S_OK);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(shownWhenFirstWent, 0) << "the first dialog is gone before the second shows";
    EXPECT_EQ(Visible("TSearcherDlg").size(), 1);
    // Closing the first dialog told the parent once.
    ASSERT_TRUE(receivedInTime(1));
    EXPECT_EQ(sink.received, std::vector<UINT>{WM_SEARCHCLOSED});

    void* grid = create(IID_ISearchDlg2);
    ASSERT_EQ(SlotOf<ShowSearchDlgSlot>(grid, 7)(grid, 5, &albums, parent, &result), S_OK);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(Visible("TfrmSearcher").size(), 1);
    first = Visible("TfrmSearcher").front();
    // Saves a picture of the dialog under this name.
    kv::test::Grab(first, "grid_search_modeless");
    // Showing the grid dialog again replaces it the same way, which adds a second WM_SEARCHCLOSED.
    ASSERT_EQ(SlotOf<ShowSearchDlgSlot>(grid, 7)(grid, 5, &albums, parent, &result), S_OK);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(Visible("TfrmSearcher").size(), 1);
    ASSERT_TRUE(receivedInTime(2));
    EXPECT_EQ(sink.received.back(), WM_SEARCHCLOSED);
    release(grid);
    release(page);
}

// An object made on a worker thread: its dialog methods answer RPC_E_WRONG_THREAD at once and
// build no widget there (a dialog built there left the CloseNM after it waiting for good). Its
// other methods still work on that thread.
TEST_F(OrvantaModeless, DialogMethodsOfAWorkerThreadsObjectAnswerWrongThread) {
    IUnknown* albums = unknown(server.get());
    const int32_t parent = int32_t(kv::HandleOf(&sink));
    // Taken beforehand, to show that the worker built no widget.
    const int widgetsBefore = int(QApplication::allWidgets().size());
    // Each starts at the opposite of its expected result, so a call that never ran fails the
    // checks.
    HRESULT shown = S_OK, closed = S_OK, grid = S_OK, modal = S_OK, language = E_FAIL;
    std::thread worker([&] {
        // The worker gets its own apartment, so the object created there belongs to this thread
        // and not to the GUI thread.
        CoInitialize(nullptr);
        void* page = nullptr;
        if (CoCreateInstance(CLSID_CoOrvanta, nullptr, 7, IID_ISearchDlgNM1, &page) == S_OK) {
            HRESULT result = -1;
            shown = SlotOf<ShowNMSlot>(page, 7)(page, 5, &albums, parent, VARIANT_FALSE, &result);
            closed = SlotOf<ResultOnly>(page, 8)(page, &result);
            void* dialogs = nullptr;
            static_cast<IUnknown*>(page)->QueryInterface(IID_ISearchDlg2, &dialogs);
            grid = SlotOf<ShowSearchDlgSlot>(dialogs, 7)(dialogs, 5, &albums, parent, &result);
            release(dialogs);
            void* modalPage = nullptr;
            static_cast<IUnknown*>(page)->QueryInterface(IID_ISearchDlgModal1, &modalPage);
            // ISearchDlgModal1's Show has ShowNM's signature, so the same pointer type fits its
            // slot 7.
            modal = SlotOf<ShowNMSlot>(modalPage, 7)(modalPage, 5, &albums, parent, VARIANT_FALSE, &result);
            release(modalPage);
            void* registry = nullptr;
            static_cast<IUnknown*>(page)->QueryInterface(IID_IRegistry1, &registry);
            BSTR text = nullptr;
            language = SlotOf<BstrGetter>(registry, 51)(registry, &text);
            // Frees the returned language string.
            kv::Bstr::attach(text);
            release(registry);
            release(page);
        }
        CoUninitialize();
    });
    worker.join();
    EXPECT_EQ(shown, RPC_E_WRONG_THREAD);
    EXPECT_EQ(closed, RPC_E_WRONG_THREAD);
    EXPECT_EQ(grid, RPC_E_WRONG_THREAD);
    EXPECT_EQ(modal, RPC_E_WRONG_THREAD);
    EXPECT_EQ(language, S_OK);
    // No widget was built on the worker.
    EXPECT_EQ(int(QApplication::allWidgets().size()), widgetsBefore);
}

TEST_F(OrvantaModeless, ReleasingTheObjectClosesItsOpenDialogs) {
    IUnknown* albums = unknown(server.get());
    const int32_t parent = int32_t(kv::HandleOf(&sink));
    HRESULT result = -1;
    void* grid = create(IID_ISearchDlg2);
    ASSERT_EQ(SlotOf<ShowSearchDlgSlot>(grid, 7)(grid, 5, &albums, parent, &result), S_OK);
    void* page = nullptr;
    // The same object through another interface; releasing grid next leaves it alive through page.
    ASSERT_EQ(static_cast<IUnknown*>(grid)->QueryInterface(IID_ISearchDlgNM1, &page), S_OK);
    release(grid);
    // A continued search this time.
    ASSERT_EQ(SlotOf<ShowNMSlot>(page, 7)(page, 5, &albums, parent, VARIANT_TRUE, &result), S_OK);
    ASSERT_EQ(Visible("TfrmSearcher").size(), 1);
    ASSERT_EQ(Visible("TSearcherDlg").size(), 1);
    QPointer<QWidget> gridDialog = Visible("TfrmSearcher").front();
    QPointer<QWidget> pageDialog = Visible("TSearcherDlg").front();
    release(page);  // the last reference
    // Both dialogs are gone as soon as Release returns.
    EXPECT_TRUE(gridDialog.isNull());
    EXPECT_TRUE(pageDialog.isNull());
    ASSERT_TRUE(receivedInTime(2));
    // One message for each closed dialog.
    EXPECT_EQ(sink.received, (std::vector<UINT>{WM_SEARCHCLOSED, WM_SEARCHCLOSED}));
    EXPECT_EQ(server->refCount(), 1) << "the dialogs let go of the server";
}

// The last reference may go on another thread: the dialog is closed and freed on the GUI thread.
TEST_F(OrvantaModeless, ALastReleaseOnAWorkerThreadClosesTheDialogOnTheGuiThread) {
    IUnknown* albums = unknown(server.get());
    const int32_t parent = int32_t(kv::HandleOf(&sink));
    HRESULT result = -1;
    void* page = create(IID_ISearchDlgNM1);
    ASSERT_EQ(SlotOf<ShowNMSlot>(page, 7)(page, 5, &albums, parent, VARIANT_FALSE, &result), S_OK);
    ASSERT_EQ(Visible("TSearcherDlg").size(), 1);
    QPointer<QWidget> dialog = Visible("TSearcherDlg").front();
    QThread* closedOn = nullptr;
    // Records which thread destroys the dialog.
    QObject::connect(dialog, &QObject::destroyed, [&closedOn] { closedOn = QThread::currentThread(); });
    std::thread([page] { release(page); }).join();
    // Waits, because the dialog goes only once the GUI thread gets to it.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return dialog.isNull(); }));
    // The GUI thread is the test's own thread.
    EXPECT_EQ(closedOn, QThread::currentThread());
    ASSERT_TRUE(receivedInTime(1));
    EXPECT_EQ(sink.received, std::vector<UINT>{WM_SEARCHCLOSED});
}

}  // namespace
