/*
 * Declares the COM class that puts ten dual interfaces on one object and gives each of them its
 * own late-bound dispatch. DualInterface implements IDispatch for one interface by handing names
 * and DISPIDs to that interface's DispatchTable, so the same DISPID can mean different members on
 * different interfaces. TCoOrvanta derives from all ten and takes its reference counting and its
 * two call guards from the private ServerObject base. It keeps the two modeless search dialogs in
 * m_grid and m_page, which persist between calls so that a later Show or Close finds the dialog an
 * earlier Show opened.
 */
#pragma once
// CoOrvanta, the family's settings, translation and album search object: ten dual interfaces
// over one object. Every method runs inside the exception guard (a failure becomes E_UNEXPECTED,
// or its own OLE code, with the message as error information); the dialog and translator
// methods report their own outcome through their last out value and answer S_OK.
#include "orvanta/searchdlg/grid_search_opener.h"
#include "orvanta/searchdlg/page_search_opener.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/server_module.h"
#include "typelibs/orvanta.h"

namespace kv::orvanta {

// The IDispatch of one dual interface: names and DISPIDs resolve against that interface's own
// members, so each of the ten answers late-bound calls for its own methods.
template <class Interface>
class DualInterface : public Interface {
public:
    HRESULT GetTypeInfoCount(UINT* count) override { return Table().GetTypeInfoCount(count); }
    // No ITypeInfo is handed out: the out pointer is cleared when one is given, so a caller never
    // reads a stale value, and callers must bind through GetIDsOfNames and Invoke instead.
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    // The locale is dropped, and names resolve only among this interface's members; the tests show
    // the lookup ignores case, since getlanguage finds 47.
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return Table().GetIDsOfNames(iid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argError) override {
        // The static_cast picks this interface's subobject out of the ten bases, so the table
        // receives the pointer of the interface being called; DISPID 500, for example, is About on
        // IDialogs1 but SingleTranslate on ITranslator1.
        return Table().Invoke(static_cast<Interface*>(this), id, iid, flags, params, result, excepInfo, argError);
    }
    // Only declared here, so each interface used as Interface needs its own specialisation; they
    // are declared below.
    static const kv::DispatchTable& Table();
};

// Each interface's members (co_orvanta.cpp).
template <>
const kv::DispatchTable& DualInterface<IRegistry1>::Table();
template <>
const kv::DispatchTable& DualInterface<IRegistry2>::Table();
template <>
const kv::DispatchTable& DualInterface<IDialogs1>::Table();
template <>
const kv::DispatchTable& DualInterface<IOleUtils1>::Table();
template <>
const kv::DispatchTable& DualInterface<ISearchDlg1>::Table();
template <>
const kv::DispatchTable& DualInterface<ITranslator1>::Table();
template <>
const kv::DispatchTable& DualInterface<ISearchDlg2>::Table();
template <>
const kv::DispatchTable& DualInterface<ISearchDlgModal1>::Table();
template <>
const kv::DispatchTable& DualInterface<ISearchDlgNM1>::Table();
template <>
const kv::DispatchTable& DualInterface<ISearchDlgModal2>::Table();

// Every base brings its own vtable, so each interface pointer the object gives out is a different
// address of the same object; ServerObject is private, so its helpers belong to no interface.
class TCoOrvanta final : public DualInterface<IRegistry1>,
                        public DualInterface<IRegistry2>,
                        public DualInterface<IDialogs1>,
                        public DualInterface<IOleUtils1>,
                        public DualInterface<ISearchDlg1>,
                        public DualInterface<ITranslator1>,
                        public DualInterface<ISearchDlg2>,
                        public DualInterface<ISearchDlgModal1>,
                        public DualInterface<ISearchDlgNM1>,
                        public DualInterface<ISearchDlgModal2>,
                        public ISupportErrorInfo,
                        private kv::ServerObject {
public:
    explicit TCoOrvanta(kv::ServerModule& module) : ServerObject(module) {}
    // Closes and frees the modeless dialogs: the grid dialog first, then the page dialog.
    ~TCoOrvanta() override;

    // One object answers each of the ten interface IIDs; the tests reach every interface by
    // QueryInterface from any other.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    // Both counts go to ServerObject, so all ten interfaces share one count and the object lives
    // until the last reference through any of them is released.
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

    // IRegistry1
    HRESULT SetAliasDir(BSTR sPath) override;
    HRESULT GetAliasDir(BSTR* sValue) override;
    HRESULT SetXPos_Halvern(int32_t iX) override;
    // With nothing stored, the value fails its integer conversion, and the call answers
    // E_UNEXPECTED with the message '' is not a valid integer value.
    HRESULT GetXPos_Halvern(int32_t* iResult) override;
    HRESULT SetYPos_Halvern(int32_t iY) override;
    HRESULT GetYPos_Halvern(int32_t* iResult) override;
    HRESULT SetWidth_Halvern(int32_t iWidth) override;
    HRESULT GetWidth_Halvern(int32_t* iResult) override;
    HRESULT SetHeight_Halvern(int32_t iHeight) override;
    HRESULT GetHeight_Halvern(int32_t* iValue) override;
    HRESULT SetExpanded(int32_t bExpanded) override;
    HRESULT GetExpanded(int32_t* iValue) override;
    HRESULT SetXPos_Moskel(int32_t nX) override;
    HRESULT GetXPos_Moskel(int32_t* iRetval) override;
    HRESULT SetYPos_Moskel(int32_t iY) override;
    HRESULT GetYPos_Moskel(int32_t* iRetval) override;
    HRESULT SetWidth_Moskel(int32_t iWidth) override;
    HRESULT GetWidth_Moskel(int32_t* iRetval) override;
    HRESULT SetHeight_Moskel(int32_t iHeight) override;
    HRESULT GetHeight_Moskel(int32_t* iValue) override;
    HRESULT SetOrderMode(BSTR sOrderMode) override;
    HRESULT GetOrderMode(BSTR* sResult) override;
    HRESULT SetBackClolor(int32_t nColor) override;
    HRESULT GetBackColor(int32_t* iRetval) override;
    HRESULT SetBackTexture(BSTR sFileName) override;
    HRESULT GetBackTexture(BSTR* sResult) override;
    HRESULT SetThumbTexts(BSTR sCode) override;
    HRESULT GetThumbTexts(BSTR* sValue) override;
    HRESULT SetXPos_Quenby(int32_t iX) override;
    HRESULT GetXPos_Quenby(int32_t* iResult) override;
    HRESULT SetYPos_Quenby(int32_t iY) override;
    HRESULT GetYPos_Quenby(int32_t* iValue) override;
    HRESULT SetWidth_Quenby(int32_t iWidth) override;
    HRESULT GetWidth_Quenby(int32_t* iValue) override;
    HRESULT SetHeight_Quenby(int32_t iHeight) override;
    HRESULT GetHeight_Quenby(int32_t* iValue) override;
    HRESULT SetAutoMinimize(int32_t iSecs) override;
    HRESULT GetAutoMinimize(int32_t* iResult) override;
    HRESULT SetImageDir(BSTR sPath) override;
    HRESULT GetImageDir(BSTR* sPath) override;
    HRESULT GetImageDir2(BSTR sPath, int32_t* C) override;
    HRESULT SetDefExt(BSTR sExt) override;
    HRESULT GetDefExt(BSTR* sResult) override;
    HRESULT SetLanguage(BSTR sLang) override;
    HRESULT GetLanguage(BSTR* sResult) override;
    HRESULT SetDefaultFolder(int32_t iFolderId) override;
    HRESULT GetDefaultFolder(int32_t* iResult) override;
    HRESULT SetWinViewer(int32_t bWinViewer) override;
    HRESULT GetWinViewer(int32_t* bResult) override;
    HRESULT SetWinPlayer(int32_t bWinPlayer) override;
    HRESULT GetWinPlayer(int32_t* bResult) override;
    HRESULT SetTextureDir(BSTR sPath) override;
    HRESULT GetTextureDir(BSTR* sResult) override;
    HRESULT SetSamplesDir(BSTR sPath) override;
    HRESULT GetSamplesDir(BSTR* sResult) override;
    HRESULT SetGlue(int32_t bGlue) override;
    HRESULT GetGlue(int32_t* bResult) override;
    // Listed after GetGlue, these two take vtable slots 64 and 65, yet their DISPIDs are 1 and 2,
    // below SetAliasDir's 3.
    HRESULT GetNetFile(BSTR* sValue) override;
    HRESULT SetNetFile(BSTR sFileName) override;
    HRESULT GetScannerSource(BSTR* sValue) override;
    HRESULT SetScannerSource(BSTR sSource) override;
    HRESULT GetCameraSource(BSTR* sValue) override;
    HRESULT SetCameraSource(BSTR sSource) override;
    HRESULT GetLocation(int32_t iAppId, BSTR* sValue) override;
    HRESULT GetTempIntFilesFolder(BSTR* sValue) override;
    // IRegistry2
    HRESULT GetKeyValue(int32_t iSubKeyId, int32_t iValueId, VARIANT* vValue) override;
    // For a sub-key and value pair it does not know, SetKeyValue writes VARIANT_FALSE to bResult,
    // and GetKeyValue answers S_OK with a VT_ERROR of DISP_E_PARAMNOTFOUND; a known pair
    // round-trips its value.
    HRESULT SetKeyValue(int32_t iSubKeyId, int32_t iValueId, VARIANT vValue, VARIANT_BOOL* bResult) override;
    HRESULT CheckForMSJetEngine1(BSTR* sProvider, int32_t* bValue) override;
    HRESULT CheckForMSJetEngine2(int32_t* iValue) override;
    // IDialogs1
    HRESULT About() override;
    // AutoCompact, StartWizard and DlgCompactProgr answer S_OK but put E_NOTIMPL in their last out
    // value; StartWizard also clears sAlias and leaves bCollectionCreated as it was.
    HRESULT AutoCompact(BSTR sCaption, int32_t hWnd, int32_t* iValue) override;
    HRESULT StartWizard(int32_t hWnd, int32_t* bCollectionCreated, BSTR* sAlias, int32_t* iValue) override;
    HRESULT DlgCompactProgr(BSTR sCaption, BSTR sMessage, BSTR sProgress, int32_t hWnd, HRESULT* hrValue) override;
    HRESULT DlgCompactProgrCreate(int32_t hwndParent, int32_t* hwndValue) override;
    // IOleUtils1
    HRESULT VarNullStr(VARIANT v, BSTR* sValue) override;
    // A null VARIANT gives empty text and 0; an empty one fails both helpers with Invalid variant
    // operation; text such as abc passes VarNullStr but fails here with Invalid variant type
    // conversion.
    HRESULT VarNullInt(VARIANT v, int32_t* iValue) override;
    // ISearchDlg1
    HRESULT SearchDlg(int32_t iAlbumId, IUnknown** intTessaly, int32_t hWnd, HRESULT* hrResult) override;
    // ITranslator1
    HRESULT SingleTranslate(BSTR sTranslationFile, int32_t iLangId, BSTR sString, BSTR* sTransString, HRESULT* hrResult) override;
    // A translation file that cannot be opened answers S_OK with E_FAIL in hrResult, and the
    // reason becomes the shared last-error text.
    HRESULT BeginTranslate(BSTR sTranslationFile, int32_t iLangId, HRESULT* hrResult) override;
    // With no translation open, hrResult is S_FALSE.
    HRESULT EndTranslate(HRESULT* hrResult) override;
    HRESULT Translate(BSTR sString, BSTR* sTransString, HRESULT* hrResult) override;
    // the shared last-error text; also GetLastError of ISearchDlg2, ISearchDlgModal1 and ISearchDlgNM1
    HRESULT GetLastError(BSTR* sErrorMsg) override;
    // ISearchDlg2
    HRESULT ShowSearchDlg(int32_t iAlbumId, IUnknown** pTessaly, int32_t hwndParent, HRESULT* hrResult) override;
    // With no grid dialog open, hrResult is 0.
    HRESULT CloseSearchDlg(HRESULT* hrResult) override;
    // ISearchDlgModal1
    HRESULT Show(int32_t iAlbumId, IUnknown** intTessaly, int32_t hwndApplication, VARIANT_BOOL bContinuedSearch, HRESULT* hrResult) override;
    // ISearchDlgNM1
    HRESULT ShowNM(int32_t iAlbumId, IUnknown** pTessaly, int32_t hwndParent, VARIANT_BOOL bContinuedSearch, HRESULT* hrResult) override;
    // With no page dialog open, hrResult is 0.
    HRESULT CloseNM(HRESULT* hrResult) override;
    // ISearchDlgModal2
    HRESULT Show(int32_t iAlbumId, IUnknown** intTessaly, int32_t hwndApplication, VARIANT_BOOL bContinuedSearch, int32_t nSearchType, HRESULT* hrResult) override;

    // The modeless dialogs, for tests and for the object's own closing.
    TfrmSearcher* gridDialog() const { return m_grid.dialog(); }
    TSearcherDlg* pageDialog() const { return m_page.dialog(); }

private:
    // The method body on the object's own apartment thread, inside the exception guard.
    template <class Body>
    HRESULT guard(const IID& iid, Body&& body) {
        return call(std::forward<Body>(body), iid);
    }
    // The same for the dialog methods, which answer RPC_E_WRONG_THREAD off the GUI thread.
    template <class Body>
    HRESULT windowGuard(const IID& iid, Body&& body) {
        // The tests check that a refused call builds no widget, and that the object's other
        // methods, run through guard, still work on that same thread.
        return callWithWindows(std::forward<Body>(body), iid);
    }

    // Holds at most the last grid dialog shown: showing again closes the previous one first, each
    // close posts WM_SEARCHCLOSED to the parent window, and a last Release on another thread still
    // has the dialog closed on the GUI thread.
    ModelessGridSearch m_grid;      // FSearcher
    // The page dialog of ShowNM, kept the same way; once its dialogs are freed, the object no
    // longer holds a reference to the album server.
    ModelessPageSearch m_page;      // FSearcherDlg
};

}  // namespace kv::orvanta
