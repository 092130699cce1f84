/*
 * Implements one COM object, TCoOrvanta, that exposes ten dual interfaces: settings getters and
 * setters, keyed registry values, compatibility dialog stubs, VARIANT null helpers, a translator
 * and several search dialogs. Each interface's DispatchTable maps member names to fixed dispatch
 * IDs for late-bound callers, while QueryInterface hands out the matching base-class pointer for
 * early-bound ones. Nearly every method checks its out-pointers first, then runs its work inside
 * guard or windowGuard with its own interface's IID and returns that helper's HRESULT. Methods
 * with an hrResult out-parameter report two outcomes: the return value for the call itself and
 * hrResult for the underlying operation. The object holds two dialog members, m_grid and m_page,
 * which the show and close methods drive and the destructor closes.
 */
#include "orvanta/com/co_orvanta.h"

#include "orvanta/settings/ureg.h"
#include "orvanta/translator/last_error.h"
#include "orvanta/translator/translator.h"
#include "platform/com/bstr.h"
#include "platform/com/error_info.h"
#include "platform/com/ole_variant.h"

namespace kv::orvanta {

namespace {

// Forwards the IID and member list to the DispatchTable constructor unchanged; each Table()
// specialization below builds its table through it once.
kv::DispatchTable MakeTable(const IID& iid, std::initializer_list<kv::DispatchMember> members) {
    return kv::DispatchTable(iid, members);
}

// The album server a dialog method was handed: the reference read through the caller's
// variable; nullptr when the address or the variable is null.
IUnknown* ServerThrough(IUnknown** reference) { return reference ? *reference : nullptr; }

}  // namespace

// The settings interface. Each member carries the DISPID written beside its name: GetNetFile and
// SetNetFile take 1 and 2 although they sit near the end, and the others run 3 to 65 in list
// order. Late-bound callers reach members by these numbers, so renumbering one breaks any caller
// that stored its ID.
template <>
const kv::DispatchTable& DualInterface<IRegistry1>::Table() {
    // A function-local static is initialized on the first call, and C++ runs that initialization
    // only once even with concurrent callers; every later call returns this same table.
    static const kv::DispatchTable table = MakeTable(IID_IRegistry1, {
        kv::DispMember<&IRegistry1::SetAliasDir>("SetAliasDir", 3),
        kv::DispMember<&IRegistry1::GetAliasDir>("GetAliasDir", 4),
        kv::DispMember<&IRegistry1::SetXPos_Halvern>("SetXPos_Halvern", 5),
        kv::DispMember<&IRegistry1::GetXPos_Halvern>("GetXPos_Halvern", 6),
        kv::DispMember<&IRegistry1::SetYPos_Halvern>("SetYPos_Halvern", 7),
        kv::DispMember<&IRegistry1::GetYPos_Halvern>("GetYPos_Halvern", 8),
        kv::DispMember<&IRegistry1::SetWidth_Halvern>("SetWidth_Halvern", 9),
        kv::DispMember<&IRegistry1::GetWidth_Halvern>("GetWidth_Halvern", 10),
        kv::DispMember<&IRegistry1::SetHeight_Halvern>("SetHeight_Halvern", 11),
        kv::DispMember<&IRegistry1::GetHeight_Halvern>("GetHeight_Halvern", 12),
        kv::DispMember<&IRegistry1::SetExpanded>("SetExpanded", 13),
        kv::DispMember<&IRegistry1::GetExpanded>("GetExpanded", 14),
        kv::DispMember<&IRegistry1::SetXPos_Moskel>("SetXPos_Moskel", 15),
        kv::DispMember<&IRegistry1::GetXPos_Moskel>("GetXPos_Moskel", 16),
        kv::DispMember<&IRegistry1::SetYPos_Moskel>("SetYPos_Moskel", 17),
        kv::DispMember<&IRegistry1::GetYPos_Moskel>("GetYPos_Moskel", 18),
        kv::DispMember<&IRegistry1::SetWidth_Moskel>("SetWidth_Moskel", 19),
        kv::DispMember<&IRegistry1::GetWidth_Moskel>("GetWidth_Moskel", 20),
        kv::DispMember<&IRegistry1::SetHeight_Moskel>("SetHeight_Moskel", 21),
        kv::DispMember<&IRegistry1::GetHeight_Moskel>("GetHeight_Moskel", 22),
        kv::DispMember<&IRegistry1::SetOrderMode>("SetOrderMode", 23),
        kv::DispMember<&IRegistry1::GetOrderMode>("GetOrderMode", 24),
        kv::DispMember<&IRegistry1::SetBackClolor>("SetBackClolor", 25),
        kv::DispMember<&IRegistry1::GetBackColor>("GetBackColor", 26),
        kv::DispMember<&IRegistry1::SetBackTexture>("SetBackTexture", 27),
        kv::DispMember<&IRegistry1::GetBackTexture>("GetBackTexture", 28),
        kv::DispMember<&IRegistry1::SetThumbTexts>("SetThumbTexts", 29),
        kv::DispMember<&IRegistry1::GetThumbTexts>("GetThumbTexts", 30),
        kv::DispMember<&IRegistry1::SetXPos_Quenby>("SetXPos_Quenby", 31),
        kv::DispMember<&IRegistry1::GetXPos_Quenby>("GetXPos_Quenby", 32),
        kv::DispMember<&IRegistry1::SetYPos_Quenby>("SetYPos_Quenby", 33),
        kv::DispMember<&IRegistry1::GetYPos_Quenby>("GetYPos_Quenby", 34),
        kv::DispMember<&IRegistry1::SetWidth_Quenby>("SetWidth_Quenby", 35),
        kv::DispMember<&IRegistry1::GetWidth_Quenby>("GetWidth_Quenby", 36),
        kv::DispMember<&IRegistry1::SetHeight_Quenby>("SetHeight_Quenby", 37),
        kv::DispMember<&IRegistry1::GetHeight_Quenby>("GetHeight_Quenby", 38),
        kv::DispMember<&IRegistry1::SetAutoMinimize>("SetAutoMinimize", 39),
        kv::DispMember<&IRegistry1::GetAutoMinimize>("GetAutoMinimize", 40),
        kv::DispMember<&IRegistry1::SetImageDir>("SetImageDir", 41),
        kv::DispMember<&IRegistry1::GetImageDir>("GetImageDir", 42),
        kv::DispMember<&IRegistry1::GetImageDir2>("GetImageDir2", 43),
        kv::DispMember<&IRegistry1::SetDefExt>("SetDefExt", 44),
        kv::DispMember<&IRegistry1::GetDefExt>("GetDefExt", 45),
        kv::DispMember<&IRegistry1::SetLanguage>("SetLanguage", 46),
        kv::DispMember<&IRegistry1::GetLanguage>("GetLanguage", 47),
        kv::DispMember<&IRegistry1::SetDefaultFolder>("SetDefaultFolder", 48),
        kv::DispMember<&IRegistry1::GetDefaultFolder>("GetDefaultFolder", 49),
        kv::DispMember<&IRegistry1::SetWinViewer>("SetWinViewer", 50),
        kv::DispMember<&IRegistry1::GetWinViewer>("GetWinViewer", 51),
        kv::DispMember<&IRegistry1::SetWinPlayer>("SetWinPlayer", 52),
        kv::DispMember<&IRegistry1::GetWinPlayer>("GetWinPlayer", 53),
        kv::DispMember<&IRegistry1::SetTextureDir>("SetTextureDir", 54),
        kv::DispMember<&IRegistry1::GetTextureDir>("GetTextureDir", 55),
        kv::DispMember<&IRegistry1::SetSamplesDir>("SetSamplesDir", 56),
        kv::DispMember<&IRegistry1::GetSamplesDir>("GetSamplesDir", 57),
        kv::DispMember<&IRegistry1::SetGlue>("SetGlue", 58),
        kv::DispMember<&IRegistry1::GetGlue>("GetGlue", 59),
        kv::DispMember<&IRegistry1::GetNetFile>("GetNetFile", 1),
        kv::DispMember<&IRegistry1::SetNetFile>("SetNetFile", 2),
        kv::DispMember<&IRegistry1::GetScannerSource>("GetScannerSource", 60),
        kv::DispMember<&IRegistry1::SetScannerSource>("SetScannerSource", 61),
        kv::DispMember<&IRegistry1::GetCameraSource>("GetCameraSource", 62),
        kv::DispMember<&IRegistry1::SetCameraSource>("SetCameraSource", 63),
        kv::DispMember<&IRegistry1::GetLocation>("GetLocation", 64),
        kv::DispMember<&IRegistry1::GetTempIntFilesFolder>("GetTempIntFilesFolder", 65),
    });
    // The reference stays valid for the rest of the program because it names a static.
    return table;
}

// Keyed access uses DISPIDs 256 to 259, clear of the 1 to 65 range used by IRegistry1.
template <>
const kv::DispatchTable& DualInterface<IRegistry2>::Table() {
    static const kv::DispatchTable table = MakeTable(IID_IRegistry2, {
        kv::DispMember<&IRegistry2::GetKeyValue>("GetKeyValue", 256),
        kv::DispMember<&IRegistry2::SetKeyValue>("SetKeyValue", 257),
        kv::DispMember<&IRegistry2::CheckForMSJetEngine1>("CheckForMSJetEngine1", 258),
        kv::DispMember<&IRegistry2::CheckForMSJetEngine2>("CheckForMSJetEngine2", 259),
    });
    return table;
}

// DISPIDs 500 to 505 with 504 unused; ITranslator1 below reuses 500 to 504, which does not clash
// because each interface has a separate table.
template <>
const kv::DispatchTable& DualInterface<IDialogs1>::Table() {
    static const kv::DispatchTable table = MakeTable(IID_IDialogs1, {
        kv::DispMember<&IDialogs1::About>("About", 500),
        kv::DispMember<&IDialogs1::AutoCompact>("AutoCompact", 501),
        kv::DispMember<&IDialogs1::StartWizard>("StartWizard", 502),
        kv::DispMember<&IDialogs1::DlgCompactProgr>("DlgCompactProgr", 503),
        kv::DispMember<&IDialogs1::DlgCompactProgrCreate>("DlgCompactProgrCreate", 505),
    });
    return table;
}

// The two VARIANT helpers take 400 and 401.
template <>
const kv::DispatchTable& DualInterface<IOleUtils1>::Table() {
    static const kv::DispatchTable table = MakeTable(IID_IOleUtils1, {
        kv::DispMember<&IOleUtils1::VarNullStr>("VarNullStr", 400),
        kv::DispMember<&IOleUtils1::VarNullInt>("VarNullInt", 401),
    });
    return table;
}

// The search interfaces share 450 to 458, each member with its own number, except that Show
// appears at 454 in both modal interfaces.
template <>
const kv::DispatchTable& DualInterface<ISearchDlg1>::Table() {
    static const kv::DispatchTable table = MakeTable(IID_ISearchDlg1, {
        kv::DispMember<&ISearchDlg1::SearchDlg>("SearchDlg", 450),
    });
    return table;
}

template <>
const kv::DispatchTable& DualInterface<ITranslator1>::Table() {
    static const kv::DispatchTable table = MakeTable(IID_ITranslator1, {
        kv::DispMember<&ITranslator1::SingleTranslate>("SingleTranslate", 500),
        kv::DispMember<&ITranslator1::BeginTranslate>("BeginTranslate", 501),
        kv::DispMember<&ITranslator1::EndTranslate>("EndTranslate", 502),
        kv::DispMember<&ITranslator1::Translate>("Translate", 503),
        kv::DispMember<&ITranslator1::GetLastError>("GetLastError", 504),
    });
    return table;
}

// ISearchDlg2 adds the show and close pair for the grid dialog held in m_grid, at 451 to 453.
template <>
const kv::DispatchTable& DualInterface<ISearchDlg2>::Table() {
    static const kv::DispatchTable table = MakeTable(IID_ISearchDlg2, {
        kv::DispMember<&ISearchDlg2::ShowSearchDlg>("ShowSearchDlg", 451),
        kv::DispMember<&ISearchDlg2::CloseSearchDlg>("CloseSearchDlg", 452),
        kv::DispMember<&ISearchDlg2::GetLastError>("GetLastError", 453),
    });
    return table;
}

// The first modal interface: the five-argument Show plus GetLastError.
template <>
const kv::DispatchTable& DualInterface<ISearchDlgModal1>::Table() {
    static const kv::DispatchTable table = MakeTable(IID_ISearchDlgModal1, {
        kv::DispMember<&ISearchDlgModal1::Show>("Show", 454),
        kv::DispMember<&ISearchDlgModal1::GetLastError>("GetLastError", 455),
    });
    return table;
}

// ShowNM and CloseNM drive the dialog held in m_page.
template <>
const kv::DispatchTable& DualInterface<ISearchDlgNM1>::Table() {
    static const kv::DispatchTable table = MakeTable(IID_ISearchDlgNM1, {
        kv::DispMember<&ISearchDlgNM1::ShowNM>("ShowNM", 456),
        kv::DispMember<&ISearchDlgNM1::CloseNM>("CloseNM", 457),
        kv::DispMember<&ISearchDlgNM1::GetLastError>("GetLastError", 458),
    });
    return table;
}

// Lists only Show, at the same 454 as ISearchDlgModal1; here it maps to the six-argument Show that
// adds nSearchType.
template <>
const kv::DispatchTable& DualInterface<ISearchDlgModal2>::Table() {
    static const kv::DispatchTable table = MakeTable(IID_ISearchDlgModal2, {
        kv::DispMember<&ISearchDlgModal2::Show>("Show", 454),
    });
    return table;
}

// Calls both close methods whether or not a dialog is open, grid first and then page, and drops
// the HRESULTs they return, so a failed close cannot stop destruction.
TCoOrvanta::~TCoOrvanta() {
    m_grid.CloseSearchDlg();
    m_page.CloseNM();
}

// Matches the requested IID against a fixed list and hands out the base-class pointer for that
// interface; each interface is a separate base of this one object, hence a static_cast in every
// branch.
HRESULT TCoOrvanta::QueryInterface(REFIID iid, void** object) {
    // A null out-pointer is rejected before anything is written.
    if (!object)
        return E_POINTER;
    // IUnknown and IDispatch both resolve to the IRegistry1 base, so every IUnknown request yields
    // the same pointer, which COM treats as the object's identity, and a caller asking for plain
    // IDispatch gets IRegistry1.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IRegistry1)
        *object = static_cast<IRegistry1*>(this);
    else if (iid == IID_IRegistry2)
        *object = static_cast<IRegistry2*>(this);
    else if (iid == IID_IDialogs1)
        *object = static_cast<IDialogs1*>(this);
    else if (iid == IID_IOleUtils1)
        *object = static_cast<IOleUtils1*>(this);
    else if (iid == IID_ISearchDlg1)
        *object = static_cast<ISearchDlg1*>(this);
    else if (iid == IID_ITranslator1)
        *object = static_cast<ITranslator1*>(this);
    else if (iid == IID_ISearchDlg2)
        *object = static_cast<ISearchDlg2*>(this);
    else if (iid == IID_ISearchDlgModal1)
        *object = static_cast<ISearchDlgModal1*>(this);
    else if (iid == IID_ISearchDlgNM1)
        *object = static_cast<ISearchDlgNM1*>(this);
    else if (iid == IID_ISearchDlgModal2)
        *object = static_cast<ISearchDlgModal2*>(this);
    else if (iid == IID_ISupportErrorInfo)
        *object = static_cast<ISupportErrorInfo*>(this);
    else {
        *object = nullptr;
        // The out-pointer was cleared just above, so a failed query never leaves a stale pointer
        // behind.
        return E_NOINTERFACE;
    }
    // One AddRef per successful query, ISupportErrorInfo included; the caller owns that reference
    // and must Release it.
    AddRef();
    return S_OK;
}

// Answers S_OK only for the ten dual interfaces and S_FALSE for any other IID, including IUnknown,
// IDispatch and ISupportErrorInfo. An interface added to QueryInterface must also be added here
// for its errors to be reported as supported.
HRESULT TCoOrvanta::InterfaceSupportsErrorInfo(REFIID iid) {
    for (const IID* supported : {&IID_IRegistry1, &IID_IRegistry2, &IID_IDialogs1, &IID_IOleUtils1, &IID_ISearchDlg1,
                                 &IID_ITranslator1, &IID_ISearchDlg2, &IID_ISearchDlgModal1, &IID_ISearchDlgNM1,
                                 &IID_ISearchDlgModal2})
        if (iid == *supported)
            return S_OK;
    return S_FALSE;
}

// IRegistry1: one setting each (the settings store).

HRESULT TCoOrvanta::SetAliasDir(BSTR sPath) {
    // Each string setter converts the BSTR with BstrToQString and hands it straight to the
    // matching Reg function; nothing is checked here, and the returned HRESULT is guard's, given
    // IID_IRegistry1 and the work as a lambda.
    return guard(IID_IRegistry1, [&] { RegSetAliasDir(BstrToQString(sPath)); });
}

// Getters reject a null out-pointer with E_POINTER before calling guard. String getters then set
// the BSTR to nullptr, so if the work fails before the assignment the caller still receives a
// defined null.
HRESULT TCoOrvanta::GetAliasDir(BSTR* sValue) {
    if (!sValue)
        return E_POINTER;
    *sValue = nullptr;
    // BstrFromQString produces the BSTR written to the caller; under COM rules for out-parameters
    // the caller frees it.
    return guard(IID_IRegistry1, [&] { *sValue = BstrFromQString(RegGetAliasDir()); });
}

HRESULT TCoOrvanta::SetXPos_Halvern(int32_t iX) {
    // Integer setters pass the int32_t on unchanged; no range is enforced in these methods.
    return guard(IID_IRegistry1, [&] { RegSetXPos_Halvern(iX); });
}

HRESULT TCoOrvanta::GetXPos_Halvern(int32_t* iResult) {
    if (!iResult)
        return E_POINTER;
    // The Reg result is converted with int32_t(...). Integer out-params are not preset, unlike
    // string ones, so the caller's value is overwritten only when the assignment inside the lambda
    // runs.
    return guard(IID_IRegistry1, [&] { *iResult = int32_t(RegGetXPos_Halvern()); });
}

HRESULT TCoOrvanta::SetYPos_Halvern(int32_t iY) {
    return guard(IID_IRegistry1, [&] { RegSetYPos_Halvern(iY); });
}

HRESULT TCoOrvanta::GetYPos_Halvern(int32_t* iResult) {
    if (!iResult)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iResult = int32_t(RegGetYPos_Halvern()); });
}

HRESULT TCoOrvanta::SetWidth_Halvern(int32_t iWidth) {
    return guard(IID_IRegistry1, [&] { RegSetWidth_Halvern(iWidth); });
}

HRESULT TCoOrvanta::GetWidth_Halvern(int32_t* iResult) {
    if (!iResult)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iResult = int32_t(RegGetWidth_Halvern()); });
}

HRESULT TCoOrvanta::SetHeight_Halvern(int32_t iHeight) {
    return guard(IID_IRegistry1, [&] { RegSetHeight_Halvern(iHeight); });
}

HRESULT TCoOrvanta::GetHeight_Halvern(int32_t* iValue) {
    if (!iValue)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iValue = int32_t(RegGetHeight_Halvern()); });
}

HRESULT TCoOrvanta::SetExpanded(int32_t bExpanded) {
    // The flag arrives as an int32_t and is passed on as is; this method does not map nonzero
    // values to one fixed true value.
    return guard(IID_IRegistry1, [&] { RegSetExpanded(bExpanded); });
}

HRESULT TCoOrvanta::GetExpanded(int32_t* iValue) {
    if (!iValue)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iValue = int32_t(RegGetExpanded()); });
}

HRESULT TCoOrvanta::SetXPos_Moskel(int32_t nX) {
    return guard(IID_IRegistry1, [&] { RegSetXPos_Moskel(nX); });
}

HRESULT TCoOrvanta::GetXPos_Moskel(int32_t* iRetval) {
    if (!iRetval)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iRetval = int32_t(RegGetXPos_Moskel()); });
}

HRESULT TCoOrvanta::SetYPos_Moskel(int32_t iY) {
    return guard(IID_IRegistry1, [&] { RegSetYPos_Moskel(iY); });
}

HRESULT TCoOrvanta::GetYPos_Moskel(int32_t* iRetval) {
    if (!iRetval)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iRetval = int32_t(RegGetYPos_Moskel()); });
}

HRESULT TCoOrvanta::SetWidth_Moskel(int32_t iWidth) {
    return guard(IID_IRegistry1, [&] { RegSetWidth_Moskel(iWidth); });
}

HRESULT TCoOrvanta::GetWidth_Moskel(int32_t* iRetval) {
    if (!iRetval)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iRetval = int32_t(RegGetWidth_Moskel()); });
}

HRESULT TCoOrvanta::SetHeight_Moskel(int32_t iHeight) {
    return guard(IID_IRegistry1, [&] { RegSetHeight_Moskel(iHeight); });
}

HRESULT TCoOrvanta::GetHeight_Moskel(int32_t* iValue) {
    if (!iValue)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iValue = int32_t(RegGetHeight_Moskel()); });
}

HRESULT TCoOrvanta::SetOrderMode(BSTR sOrderMode) {
    // The order mode travels as text, converted in both directions like the other string settings.
    return guard(IID_IRegistry1, [&] { RegSetOrderMode(BstrToQString(sOrderMode)); });
}

HRESULT TCoOrvanta::GetOrderMode(BSTR* sResult) {
    if (!sResult)
        return E_POINTER;
    *sResult = nullptr;
    return guard(IID_IRegistry1, [&] { *sResult = BstrFromQString(RegGetOrderMode()); });
}

HRESULT TCoOrvanta::SetBackClolor(int32_t nColor) {
    // Pairs with GetBackColor at DISPIDs 25 and 26; late-bound callers must use the name
    // SetBackClolor exactly as listed in the table.
    return guard(IID_IRegistry1, [&] { RegSetBackClolor(nColor); });
}

HRESULT TCoOrvanta::GetBackColor(int32_t* iRetval) {
    if (!iRetval)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iRetval = int32_t(RegGetBackColor()); });
}

HRESULT TCoOrvanta::SetBackTexture(BSTR sFileName) {
    return guard(IID_IRegistry1, [&] { RegSetBackTexture(BstrToQString(sFileName)); });
}

HRESULT TCoOrvanta::GetBackTexture(BSTR* sResult) {
    if (!sResult)
        return E_POINTER;
    *sResult = nullptr;
    return guard(IID_IRegistry1, [&] { *sResult = BstrFromQString(RegGetBackTexture()); });
}

HRESULT TCoOrvanta::SetThumbTexts(BSTR sCode) {
    return guard(IID_IRegistry1, [&] { RegSetThumbTexts(BstrToQString(sCode)); });
}

HRESULT TCoOrvanta::GetThumbTexts(BSTR* sValue) {
    if (!sValue)
        return E_POINTER;
    *sValue = nullptr;
    return guard(IID_IRegistry1, [&] { *sValue = BstrFromQString(RegGetThumbTexts()); });
}

HRESULT TCoOrvanta::SetXPos_Quenby(int32_t iX) {
    return guard(IID_IRegistry1, [&] { RegSetXPos_Quenby(iX); });
}

HRESULT TCoOrvanta::GetXPos_Quenby(int32_t* iResult) {
    if (!iResult)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iResult = int32_t(RegGetXPos_Quenby()); });
}

HRESULT TCoOrvanta::SetYPos_Quenby(int32_t iY) {
    return guard(IID_IRegistry1, [&] { RegSetYPos_Quenby(iY); });
}

HRESULT TCoOrvanta::GetYPos_Quenby(int32_t* iValue) {
    if (!iValue)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iValue = int32_t(RegGetYPos_Quenby()); });
}

HRESULT TCoOrvanta::SetWidth_Quenby(int32_t iWidth) {
    return guard(IID_IRegistry1, [&] { RegSetWidth_Quenby(iWidth); });
}

HRESULT TCoOrvanta::GetWidth_Quenby(int32_t* iValue) {
    if (!iValue)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iValue = int32_t(RegGetWidth_Quenby()); });
}

HRESULT TCoOrvanta::SetHeight_Quenby(int32_t iHeight) {
    return guard(IID_IRegistry1, [&] { RegSetHeight_Quenby(iHeight); });
}

HRESULT TCoOrvanta::GetHeight_Quenby(int32_t* iValue) {
    if (!iValue)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iValue = int32_t(RegGetHeight_Quenby()); });
}

HRESULT TCoOrvanta::SetAutoMinimize(int32_t iSecs) {
    // iSecs goes to RegSetAutoMinimize with no unit conversion here.
    return guard(IID_IRegistry1, [&] { RegSetAutoMinimize(iSecs); });
}

HRESULT TCoOrvanta::GetAutoMinimize(int32_t* iResult) {
    if (!iResult)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iResult = int32_t(RegGetAutoMinimize()); });
}

HRESULT TCoOrvanta::SetImageDir(BSTR sPath) {
    return guard(IID_IRegistry1, [&] { RegSetImageDir(BstrToQString(sPath)); });
}

HRESULT TCoOrvanta::GetImageDir(BSTR* sPath) {
    if (!sPath)
        return E_POINTER;
    *sPath = nullptr;
    return guard(IID_IRegistry1, [&] { *sPath = BstrFromQString(RegGetImageDir()); });
}

// Unlike the other getters this one also takes input: sPath is converted and passed to
// RegGetImageDir2, and the int32_t it returns is stored in C; only C is checked for null.
HRESULT TCoOrvanta::GetImageDir2(BSTR sPath, int32_t* C) {
    if (!C)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *C = RegGetImageDir2(BstrToQString(sPath)); });
}

HRESULT TCoOrvanta::SetDefExt(BSTR sExt) {
    return guard(IID_IRegistry1, [&] { RegSetDefExt(BstrToQString(sExt)); });
}

HRESULT TCoOrvanta::GetDefExt(BSTR* sResult) {
    if (!sResult)
        return E_POINTER;
    *sResult = nullptr;
    return guard(IID_IRegistry1, [&] { *sResult = BstrFromQString(RegGetDefExt()); });
}

HRESULT TCoOrvanta::SetLanguage(BSTR sLang) {
    return guard(IID_IRegistry1, [&] { RegSetLanguage(BstrToQString(sLang)); });
}

HRESULT TCoOrvanta::GetLanguage(BSTR* sResult) {
    if (!sResult)
        return E_POINTER;
    *sResult = nullptr;
    return guard(IID_IRegistry1, [&] { *sResult = BstrFromQString(RegGetLanguage()); });
}

HRESULT TCoOrvanta::SetDefaultFolder(int32_t iFolderId) {
    // The folder id is passed through as a number; this method does no mapping of it.
    return guard(IID_IRegistry1, [&] { RegSetDefaultFolder(iFolderId); });
}

HRESULT TCoOrvanta::GetDefaultFolder(int32_t* iResult) {
    if (!iResult)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *iResult = int32_t(RegGetDefaultFolder()); });
}

HRESULT TCoOrvanta::SetWinViewer(int32_t bWinViewer) {
    return guard(IID_IRegistry1, [&] { RegSetWinViewer(bWinViewer); });
}

HRESULT TCoOrvanta::GetWinViewer(int32_t* bResult) {
    if (!bResult)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *bResult = int32_t(RegGetWinViewer()); });
}

HRESULT TCoOrvanta::SetWinPlayer(int32_t bWinPlayer) {
    return guard(IID_IRegistry1, [&] { RegSetWinPlayer(bWinPlayer); });
}

HRESULT TCoOrvanta::GetWinPlayer(int32_t* bResult) {
    if (!bResult)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *bResult = int32_t(RegGetWinPlayer()); });
}

HRESULT TCoOrvanta::SetTextureDir(BSTR sPath) {
    return guard(IID_IRegistry1, [&] { RegSetTextureDir(BstrToQString(sPath)); });
}

HRESULT TCoOrvanta::GetTextureDir(BSTR* sResult) {
    if (!sResult)
        return E_POINTER;
    *sResult = nullptr;
    return guard(IID_IRegistry1, [&] { *sResult = BstrFromQString(RegGetTextureDir()); });
}

HRESULT TCoOrvanta::SetSamplesDir(BSTR sPath) {
    return guard(IID_IRegistry1, [&] { RegSetSamplesDir(BstrToQString(sPath)); });
}

HRESULT TCoOrvanta::GetSamplesDir(BSTR* sResult) {
    if (!sResult)
        return E_POINTER;
    *sResult = nullptr;
    return guard(IID_IRegistry1, [&] { *sResult = BstrFromQString(RegGetSamplesDir()); });
}

HRESULT TCoOrvanta::SetGlue(int32_t bGlue) {
    return guard(IID_IRegistry1, [&] { RegSetGlue(bGlue); });
}

HRESULT TCoOrvanta::GetGlue(int32_t* bResult) {
    if (!bResult)
        return E_POINTER;
    return guard(IID_IRegistry1, [&] { *bResult = int32_t(RegGetGlue()); });
}

HRESULT TCoOrvanta::GetNetFile(BSTR* sValue) {
    if (!sValue)
        return E_POINTER;
    *sValue = nullptr;
    return guard(IID_IRegistry1, [&] { *sValue = BstrFromQString(RegGetNetFile()); });
}

HRESULT TCoOrvanta::SetNetFile(BSTR sFileName) {
    return guard(IID_IRegistry1, [&] { RegSetNetFile(BstrToQString(sFileName)); });
}

HRESULT TCoOrvanta::GetScannerSource(BSTR* sValue) {
    if (!sValue)
        return E_POINTER;
    *sValue = nullptr;
    return guard(IID_IRegistry1, [&] { *sValue = BstrFromQString(RegGetScannerSource()); });
}

HRESULT TCoOrvanta::SetScannerSource(BSTR sSource) {
    return guard(IID_IRegistry1, [&] { RegSetScannerSource(BstrToQString(sSource)); });
}

HRESULT TCoOrvanta::GetCameraSource(BSTR* sValue) {
    if (!sValue)
        return E_POINTER;
    *sValue = nullptr;
    return guard(IID_IRegistry1, [&] { *sValue = BstrFromQString(RegGetCameraSource()); });
}

HRESULT TCoOrvanta::SetCameraSource(BSTR sSource) {
    return guard(IID_IRegistry1, [&] { RegSetCameraSource(BstrToQString(sSource)); });
}

// iAppId reaches RegGetLocation as is; the string returned for it follows the usual BSTR getter
// pattern.
HRESULT TCoOrvanta::GetLocation(int32_t iAppId, BSTR* sValue) {
    if (!sValue)
        return E_POINTER;
    *sValue = nullptr;
    return guard(IID_IRegistry1, [&] { *sValue = BstrFromQString(RegGetLocation(iAppId)); });
}

HRESULT TCoOrvanta::GetTempIntFilesFolder(BSTR* sValue) {
    if (!sValue)
        return E_POINTER;
    *sValue = nullptr;
    return guard(IID_IRegistry1, [&] { *sValue = BstrFromQString(RegGetTempIntFilesFolder()); });
}

// IRegistry2

HRESULT TCoOrvanta::GetKeyValue(int32_t iSubKeyId, int32_t iValueId, VARIANT* vValue) {
    // Only the pointer is checked; the caller's VARIANT is then initialized, not cleared, so any
    // content it held beforehand is not released here.
    if (!vValue)
        return E_POINTER;
    // VariantInit sets vValue to VT_EMPTY, so if the work fails before the assignment the caller
    // receives an empty VARIANT instead of leftover content.
    VariantInit(vValue);
    return guard(IID_IRegistry2, [&] {
        // RegGetKeyValue fills value and returns true or false. On true, value is detached into
        // vValue; on false, vValue gets an error Variant built from DISP_E_PARAMNOTFOUND while the
        // method still returns guard's HRESULT, so a caller must inspect the VARIANT to tell a
        // missing entry from a real value.
        Variant value;
        *vValue = RegGetKeyValue(iSubKeyId, iValueId, value) ? value.detach()
                                                             : Variant::error(DISP_E_PARAMNOTFOUND).detach();
    });
}

HRESULT TCoOrvanta::SetKeyValue(int32_t iSubKeyId, int32_t iValueId, VARIANT vValue, VARIANT_BOOL* bResult) {
    // bResult is checked for null but not preset before guard.
    if (!bResult)
        return E_POINTER;
    // The incoming VARIANT is wrapped in Variant before RegSetKeyValue; its bool result becomes
    // VARIANT_TRUE (-1) or VARIANT_FALSE (0), the COM boolean values.
    return guard(IID_IRegistry2, [&] {
        *bResult = RegSetKeyValue(iSubKeyId, iValueId, Variant(vValue)) ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

HRESULT TCoOrvanta::CheckForMSJetEngine1(BSTR* sProvider, int32_t* bValue) {
    // Both out-pointers must be non-null; either one null fails the whole call with E_POINTER.
    if (!sProvider || !bValue)
        return E_POINTER;
    *sProvider = nullptr;
    // RegCheckForMSJetEngine1 fills provider by reference and its return value goes to bValue;
    // provider becomes a BSTR only afterwards, so sProvider stays null if the work stops before
    // that line.
    return guard(IID_IRegistry2, [&] {
        QString provider;
        *bValue = RegCheckForMSJetEngine1(provider);
        *sProvider = BstrFromQString(provider);
    });
}

HRESULT TCoOrvanta::CheckForMSJetEngine2(int32_t* iValue) {
    if (!iValue)
        return E_POINTER;
    // The Reg result is stored in iValue without a cast.
    return guard(IID_IRegistry2, [&] { *iValue = RegCheckForMSJetEngine2(); });
}

// IDialogs1: kept for older callers; the arguments are not read.

HRESULT TCoOrvanta::About() { return S_OK; }

// Returns S_OK for the call while writing E_NOTIMPL into iValue, so only a caller that reads
// iValue learns nothing was done; a null iValue is accepted.
HRESULT TCoOrvanta::AutoCompact(BSTR, int32_t, int32_t* iValue) {
    if (iValue)
        *iValue = E_NOTIMPL;
    return S_OK;
}

// The int32_t pointer in second place is neither read nor written; sAlias is set to null and
// iValue to E_NOTIMPL when given, and the call itself returns S_OK.
HRESULT TCoOrvanta::StartWizard(int32_t, int32_t*, BSTR* sAlias, int32_t* iValue) {
    if (sAlias)
        *sAlias = nullptr;
    if (iValue)
        *iValue = E_NOTIMPL;
    return S_OK;
}

// All four inputs are ignored; hrValue, when given, receives E_NOTIMPL while the method returns
// S_OK.
HRESULT TCoOrvanta::DlgCompactProgr(BSTR, BSTR, BSTR, int32_t, HRESULT* hrValue) {
    if (hrValue)
        *hrValue = E_NOTIMPL;
    return S_OK;
}

HRESULT TCoOrvanta::DlgCompactProgrCreate(int32_t, int32_t* hwndValue) {
    if (hwndValue)
        *hwndValue = E_NOTIMPL;  // the error code, not a window handle
    return S_OK;
}

// IOleUtils1

HRESULT TCoOrvanta::VarNullStr(VARIANT v, BSTR* sValue) {
    if (!sValue)
        return E_POINTER;
    *sValue = nullptr;
    // Only a value equal to Variant::null() takes the empty-string path and still yields a BSTR
    // rather than an error; every other value, whatever its type, goes through toString.
    return guard(IID_IOleUtils1, [&] {
        const Variant value(v);
        *sValue = BstrFromQString(value == Variant::null() ? QString() : value.toString());
    });
}

HRESULT TCoOrvanta::VarNullInt(VARIANT v, int32_t* iValue) {
    if (!iValue)
        return E_POINTER;
    // Same null test as VarNullStr: a value equal to Variant::null() yields 0 and any other goes
    // through toInt, so the result alone cannot tell a null input from a real zero.
    return guard(IID_IOleUtils1, [&] {
        const Variant value(v);
        *iValue = value == Variant::null() ? 0 : value.toInt();
    });
}

// ITranslator1: the process-wide translator.

HRESULT TCoOrvanta::SingleTranslate(BSTR sTranslationFile, int32_t iLangId, BSTR sString, BSTR* sTransString,
                                   HRESULT* hrResult) {
    // Both out-pointers are required; the return value covers argument and guard failures, while
    // hrResult carries the translator's own result.
    if (!sTransString || !hrResult)
        return E_POINTER;
    *sTransString = nullptr;
    // TranslateWithFile fills translated by reference and its HRESULT goes to hrResult; the text
    // is converted even when that HRESULT reports failure, so sTransString may be set alongside an
    // error in hrResult.
    return guard(IID_ITranslator1, [&] {
        QString translated;
        *hrResult = TranslateWithFile(BstrToQString(sTranslationFile), iLangId, BstrToQString(sString), translated);
        *sTransString = BstrFromQString(translated);
    });
}

HRESULT TCoOrvanta::BeginTranslate(BSTR sTranslationFile, int32_t iLangId, HRESULT* hrResult) {
    if (!hrResult)
        return E_POINTER;
    // File and language id go only to StartTranslation; Translate below takes neither, and
    // EndTranslate calls StopTranslation with no arguments.
    return guard(IID_ITranslator1, [&] { *hrResult = StartTranslation(BstrToQString(sTranslationFile), iLangId); });
}

HRESULT TCoOrvanta::EndTranslate(HRESULT* hrResult) {
    if (!hrResult)
        return E_POINTER;
    // Only StopTranslation's HRESULT is reported, through hrResult.
    return guard(IID_ITranslator1, [&] { *hrResult = StopTranslation(); });
}

HRESULT TCoOrvanta::Translate(BSTR sString, BSTR* sTransString, HRESULT* hrResult) {
    if (!sTransString || !hrResult)
        return E_POINTER;
    *sTransString = nullptr;
    // Like SingleTranslate but given only the string; no file or language reaches TranslateString
    // from this call.
    return guard(IID_ITranslator1, [&] {
        QString translated;
        *hrResult = TranslateString(BstrToQString(sString), translated);
        *sTransString = BstrFromQString(translated);
    });
}

HRESULT TCoOrvanta::GetLastError(BSTR* sErrorMsg) {
    if (!sErrorMsg)
        return E_POINTER;
    *sErrorMsg = nullptr;
    // Returns the text from GetLastErrorText; failures in this call are passed to guard under
    // IID_ITranslator1.
    return guard(IID_ITranslator1, [&] { *sErrorMsg = BstrFromQString(GetLastErrorText()); });
}

// The search dialogs. A null server reference (its address or the variable behind it) answers
// E_FAIL like a server that lacks an interface.

HRESULT TCoOrvanta::SearchDlg(int32_t iAlbumId, IUnknown** intTessaly, int32_t hWnd, HRESULT* hrResult) {
    // Only hrResult is checked up front; the server reference is checked inside windowGuard
    // through ServerThrough.
    if (!hrResult)
        return E_POINTER;
    return windowGuard(IID_ISearchDlg1, [&] {
        // A null server gives hrResult E_FAIL without opening anything; otherwise
        // ShowGridSearchModal gets the album id, the server and the int32_t handle cast to an
        // HWND.
        IUnknown* server = ServerThrough(intTessaly);
        *hrResult = server ? ShowGridSearchModal(iAlbumId, server, HWND(hWnd)) : E_FAIL;
    });
}

HRESULT TCoOrvanta::ShowSearchDlg(int32_t iAlbumId, IUnknown** pTessaly, int32_t hwndParent, HRESULT* hrResult) {
    if (!hrResult)
        return E_POINTER;
    return windowGuard(IID_ISearchDlg2, [&] {
        // ServerThrough reads the variable behind pTessaly, so a non-null pTessaly whose variable
        // is null counts as no server, just like a null pTessaly.
        IUnknown* server = ServerThrough(pTessaly);
        // A null server first closes the grid dialog m_grid may hold, discarding that close
        // result, and then reports E_FAIL, so a failed show also ends an earlier grid dialog.
        if (!server) {
            m_grid.CloseSearchDlg();
            *hrResult = E_FAIL;
            return;
        }
        *hrResult = m_grid.ShowSearchDlg(iAlbumId, server, HWND(hwndParent));
    });
}

HRESULT TCoOrvanta::CloseSearchDlg(HRESULT* hrResult) {
    if (!hrResult)
        return E_POINTER;
    // Reports m_grid's close result through hrResult; the destructor makes the same call but drops
    // the result.
    return windowGuard(IID_ISearchDlg2, [&] { *hrResult = m_grid.CloseSearchDlg(); });
}

// Five-argument Show for ISearchDlgModal1. bContinuedSearch becomes a bool by comparing with 0, so
// VARIANT_TRUE (-1) and any other nonzero value mean true.
HRESULT TCoOrvanta::Show(int32_t iAlbumId, IUnknown** intTessaly, int32_t hwndApplication,
                        VARIANT_BOOL bContinuedSearch, HRESULT* hrResult) {
    if (!hrResult)
        return E_POINTER;
    return windowGuard(IID_ISearchDlgModal1, [&] {
        // Unlike the non-modal methods, a null server here closes nothing; hrResult just gets
        // E_FAIL.
        IUnknown* server = ServerThrough(intTessaly);
        *hrResult = server ? ShowPageSearchModal(iAlbumId, server, HWND(hwndApplication), bContinuedSearch != 0) : E_FAIL;
    });
}

// Six-argument Show for ISearchDlgModal2; it differs from the five-argument one only by passing
// nSearchType on to ShowPageSearchModal as is and by reporting under IID_ISearchDlgModal2.
HRESULT TCoOrvanta::Show(int32_t iAlbumId, IUnknown** intTessaly, int32_t hwndApplication,
                        VARIANT_BOOL bContinuedSearch, int32_t nSearchType, HRESULT* hrResult) {
    if (!hrResult)
        return E_POINTER;
    return windowGuard(IID_ISearchDlgModal2, [&] {
        IUnknown* server = ServerThrough(intTessaly);
        *hrResult = server ? ShowPageSearchModal(iAlbumId, server, HWND(hwndApplication), bContinuedSearch != 0,
                                                 nSearchType)
                           : E_FAIL;
    });
}

HRESULT TCoOrvanta::ShowNM(int32_t iAlbumId, IUnknown** pTessaly, int32_t hwndParent, VARIANT_BOOL bContinuedSearch,
                          HRESULT* hrResult) {
    if (!hrResult)
        return E_POINTER;
    return windowGuard(IID_ISearchDlgNM1, [&] {
        IUnknown* server = ServerThrough(pTessaly);
        // Mirrors ShowSearchDlg for the page dialog: a null server closes whatever m_page holds,
        // then reports E_FAIL.
        if (!server) {
            m_page.CloseNM();
            *hrResult = E_FAIL;
            return;
        }
        *hrResult = m_page.ShowNM(iAlbumId, server, HWND(hwndParent), bContinuedSearch != 0);
    });
}

HRESULT TCoOrvanta::CloseNM(HRESULT* hrResult) {
    if (!hrResult)
        return E_POINTER;
    // Same shape as CloseSearchDlg but for m_page; the destructor also calls CloseNM, after the
    // grid close.
    return windowGuard(IID_ISearchDlgNM1, [&] { *hrResult = m_page.CloseNM(); });
}

}  // namespace kv::orvanta
