#pragma once
// Type library of Orvanta, the family's shared settings, translation and search server:
// the class, its interface ids and the interfaces its callers bind to through the vtable.
#include "platform/com/oaidl.h"

constexpr GUID LIBID_Orvanta = kv::MakeGuid("{483A87C1-0A4F-4823-9633-6602745BDBC7}");
constexpr CLSID CLSID_CoOrvanta = kv::MakeGuid("{D96D3E0A-9B4E-4D0C-8C5C-871A19E62EF3}");
constexpr IID IID_IRegistry1 = kv::MakeGuid("{C08D8B6C-BB91-4BCA-8182-E8E657C4FDC3}");

// The settings store; methods follow the seven of IDispatch (slot, DISPID).
struct IRegistry1 : IDispatch {
    // slot 7, DISPID 3
    virtual HRESULT STDMETHODCALLTYPE SetAliasDir(BSTR sPath) = 0;
    // slot 8, DISPID 4
    virtual HRESULT STDMETHODCALLTYPE GetAliasDir(BSTR* sValue) = 0;
    // slot 9, DISPID 5
    virtual HRESULT STDMETHODCALLTYPE SetXPos_Halvern(int32_t iX) = 0;
    // slot 10, DISPID 6
    virtual HRESULT STDMETHODCALLTYPE GetXPos_Halvern(int32_t* iResult) = 0;
    // slot 11, DISPID 7
    virtual HRESULT STDMETHODCALLTYPE SetYPos_Halvern(int32_t iY) = 0;
    // slot 12, DISPID 8
    virtual HRESULT STDMETHODCALLTYPE GetYPos_Halvern(int32_t* iResult) = 0;
    // slot 13, DISPID 9
    virtual HRESULT STDMETHODCALLTYPE SetWidth_Halvern(int32_t iWidth) = 0;
    // slot 14, DISPID 10
    virtual HRESULT STDMETHODCALLTYPE GetWidth_Halvern(int32_t* iResult) = 0;
    // slot 15, DISPID 11
    virtual HRESULT STDMETHODCALLTYPE SetHeight_Halvern(int32_t iHeight) = 0;
    // slot 16, DISPID 12
    virtual HRESULT STDMETHODCALLTYPE GetHeight_Halvern(int32_t* iValue) = 0;
    // slot 17, DISPID 13
    virtual HRESULT STDMETHODCALLTYPE SetExpanded(int32_t bExpanded) = 0;
    // slot 18, DISPID 14
    virtual HRESULT STDMETHODCALLTYPE GetExpanded(int32_t* iValue) = 0;
    // slot 19, DISPID 15
    virtual HRESULT STDMETHODCALLTYPE SetXPos_Moskel(int32_t nX) = 0;
    // slot 20, DISPID 16
    virtual HRESULT STDMETHODCALLTYPE GetXPos_Moskel(int32_t* iRetval) = 0;
    // slot 21, DISPID 17
    virtual HRESULT STDMETHODCALLTYPE SetYPos_Moskel(int32_t iY) = 0;
    // slot 22, DISPID 18
    virtual HRESULT STDMETHODCALLTYPE GetYPos_Moskel(int32_t* iRetval) = 0;
    // slot 23, DISPID 19
    virtual HRESULT STDMETHODCALLTYPE SetWidth_Moskel(int32_t iWidth) = 0;
    // slot 24, DISPID 20
    virtual HRESULT STDMETHODCALLTYPE GetWidth_Moskel(int32_t* iRetval) = 0;
    // slot 25, DISPID 21
    virtual HRESULT STDMETHODCALLTYPE SetHeight_Moskel(int32_t iHeight) = 0;
    // slot 26, DISPID 22
    virtual HRESULT STDMETHODCALLTYPE GetHeight_Moskel(int32_t* iValue) = 0;
    // slot 27, DISPID 23
    virtual HRESULT STDMETHODCALLTYPE SetOrderMode(BSTR sOrderMode) = 0;
    // slot 28, DISPID 24
    virtual HRESULT STDMETHODCALLTYPE GetOrderMode(BSTR* sResult) = 0;
    // slot 29, DISPID 25
    virtual HRESULT STDMETHODCALLTYPE SetBackClolor(int32_t nColor) = 0;
    // slot 30, DISPID 26
    virtual HRESULT STDMETHODCALLTYPE GetBackColor(int32_t* iRetval) = 0;
    // slot 31, DISPID 27
    virtual HRESULT STDMETHODCALLTYPE SetBackTexture(BSTR sFileName) = 0;
    // slot 32, DISPID 28
    virtual HRESULT STDMETHODCALLTYPE GetBackTexture(BSTR* sResult) = 0;
    // slot 33, DISPID 29
    virtual HRESULT STDMETHODCALLTYPE SetThumbTexts(BSTR sCode) = 0;
    // slot 34, DISPID 30
    virtual HRESULT STDMETHODCALLTYPE GetThumbTexts(BSTR* sValue) = 0;
    // slot 35, DISPID 31
    virtual HRESULT STDMETHODCALLTYPE SetXPos_Quenby(int32_t iX) = 0;
    // slot 36, DISPID 32
    virtual HRESULT STDMETHODCALLTYPE GetXPos_Quenby(int32_t* iResult) = 0;
    // slot 37, DISPID 33
    virtual HRESULT STDMETHODCALLTYPE SetYPos_Quenby(int32_t iY) = 0;
    // slot 38, DISPID 34
    virtual HRESULT STDMETHODCALLTYPE GetYPos_Quenby(int32_t* iValue) = 0;
    // slot 39, DISPID 35
    virtual HRESULT STDMETHODCALLTYPE SetWidth_Quenby(int32_t iWidth) = 0;
    // slot 40, DISPID 36
    virtual HRESULT STDMETHODCALLTYPE GetWidth_Quenby(int32_t* iValue) = 0;
    // slot 41, DISPID 37
    virtual HRESULT STDMETHODCALLTYPE SetHeight_Quenby(int32_t iHeight) = 0;
    // slot 42, DISPID 38
    virtual HRESULT STDMETHODCALLTYPE GetHeight_Quenby(int32_t* iValue) = 0;
    // slot 43, DISPID 39
    virtual HRESULT STDMETHODCALLTYPE SetAutoMinimize(int32_t iSecs) = 0;
    // slot 44, DISPID 40
    virtual HRESULT STDMETHODCALLTYPE GetAutoMinimize(int32_t* iResult) = 0;
    // slot 45, DISPID 41
    virtual HRESULT STDMETHODCALLTYPE SetImageDir(BSTR sPath) = 0;
    // slot 46, DISPID 42
    virtual HRESULT STDMETHODCALLTYPE GetImageDir(BSTR* sPath) = 0;
    // slot 47, DISPID 43
    virtual HRESULT STDMETHODCALLTYPE GetImageDir2(BSTR sPath, int32_t* C) = 0;
    // slot 48, DISPID 44
    virtual HRESULT STDMETHODCALLTYPE SetDefExt(BSTR sExt) = 0;
    // slot 49, DISPID 45
    virtual HRESULT STDMETHODCALLTYPE GetDefExt(BSTR* sResult) = 0;
    // slot 50, DISPID 46
    virtual HRESULT STDMETHODCALLTYPE SetLanguage(BSTR sLang) = 0;
    // slot 51, DISPID 47
    virtual HRESULT STDMETHODCALLTYPE GetLanguage(BSTR* sResult) = 0;
    // slot 52, DISPID 48
    virtual HRESULT STDMETHODCALLTYPE SetDefaultFolder(int32_t iFolderId) = 0;
    // slot 53, DISPID 49
    virtual HRESULT STDMETHODCALLTYPE GetDefaultFolder(int32_t* iResult) = 0;
    // slot 54, DISPID 50
    virtual HRESULT STDMETHODCALLTYPE SetWinViewer(int32_t bWinViewer) = 0;
    // slot 55, DISPID 51
    virtual HRESULT STDMETHODCALLTYPE GetWinViewer(int32_t* bResult) = 0;
    // slot 56, DISPID 52
    virtual HRESULT STDMETHODCALLTYPE SetWinPlayer(int32_t bWinPlayer) = 0;
    // slot 57, DISPID 53
    virtual HRESULT STDMETHODCALLTYPE GetWinPlayer(int32_t* bResult) = 0;
    // slot 58, DISPID 54
    virtual HRESULT STDMETHODCALLTYPE SetTextureDir(BSTR sPath) = 0;
    // slot 59, DISPID 55
    virtual HRESULT STDMETHODCALLTYPE GetTextureDir(BSTR* sResult) = 0;
    // slot 60, DISPID 56
    virtual HRESULT STDMETHODCALLTYPE SetSamplesDir(BSTR sPath) = 0;
    // slot 61, DISPID 57
    virtual HRESULT STDMETHODCALLTYPE GetSamplesDir(BSTR* sResult) = 0;
    // slot 62, DISPID 58
    virtual HRESULT STDMETHODCALLTYPE SetGlue(int32_t bGlue) = 0;
    // slot 63, DISPID 59
    virtual HRESULT STDMETHODCALLTYPE GetGlue(int32_t* bResult) = 0;
    // slot 64, DISPID 1
    virtual HRESULT STDMETHODCALLTYPE GetNetFile(BSTR* sValue) = 0;
    // slot 65, DISPID 2
    virtual HRESULT STDMETHODCALLTYPE SetNetFile(BSTR sFileName) = 0;
    // slot 66, DISPID 60
    virtual HRESULT STDMETHODCALLTYPE GetScannerSource(BSTR* sValue) = 0;
    // slot 67, DISPID 61
    virtual HRESULT STDMETHODCALLTYPE SetScannerSource(BSTR sSource) = 0;
    // slot 68, DISPID 62
    virtual HRESULT STDMETHODCALLTYPE GetCameraSource(BSTR* sValue) = 0;
    // slot 69, DISPID 63
    virtual HRESULT STDMETHODCALLTYPE SetCameraSource(BSTR sSource) = 0;
    // slot 70, DISPID 64
    virtual HRESULT STDMETHODCALLTYPE GetLocation(int32_t iAppId, BSTR* sValue) = 0;
    // slot 71, DISPID 65
    virtual HRESULT STDMETHODCALLTYPE GetTempIntFilesFolder(BSTR* sValue) = 0;
};

constexpr IID IID_IDialogs1 = kv::MakeGuid("{CF8F27E0-D134-490B-87FA-EBC9AD09B98D}");
constexpr IID IID_IRegistry2 = kv::MakeGuid("{12CB9737-3FE6-40A0-A7A1-27348D4F7DBD}");
constexpr IID IID_IOleUtils1 = kv::MakeGuid("{BB5242E5-1803-4820-BC3A-76A5CB207306}");
constexpr IID IID_ISearchDlg1 = kv::MakeGuid("{385E230E-DDBD-4C26-A53B-7ACEA2BBBBC4}");
constexpr IID IID_ITranslator1 = kv::MakeGuid("{DBA22A93-90D4-4F2E-A5F8-7C11D485AB4E}");
constexpr IID IID_ISearchDlg2 = kv::MakeGuid("{385E230C-DDBD-4C26-A53B-7ACEA2BBBBC4}");
constexpr IID IID_ISearchDlgModal1 = kv::MakeGuid("{385E230D-DDBD-4C26-A53B-7ACEA2BBBBC4}");
constexpr IID IID_ISearchDlgNM1 = kv::MakeGuid("{385E230B-DDBD-4C26-A53B-7ACEA2BBBBC4}");
constexpr IID IID_ISearchDlgModal2 = kv::MakeGuid("{8EB8FDBD-0BE0-452B-A522-F65C65B5B87F}");

// Values the settings store keeps as 32-bit integers, a program path and a binary search.
struct IRegistry2 : IDispatch {
    // slot 7, DISPID 256: an unknown pair gives VT_ERROR DISP_E_PARAMNOTFOUND
    virtual HRESULT STDMETHODCALLTYPE GetKeyValue(int32_t iSubKeyId, int32_t iValueId, VARIANT* vValue) = 0;
    // slot 8, DISPID 257: -1 written, 0 not
    virtual HRESULT STDMETHODCALLTYPE SetKeyValue(int32_t iSubKeyId, int32_t iValueId, VARIANT vValue,
                                                  VARIANT_BOOL* bResult) = 0;
    // slot 9, DISPID 258
    virtual HRESULT STDMETHODCALLTYPE CheckForMSJetEngine1(BSTR* sProvider, int32_t* bValue) = 0;
    // slot 10, DISPID 259
    virtual HRESULT STDMETHODCALLTYPE CheckForMSJetEngine2(int32_t* iValue) = 0;
};

// Dialog methods kept for the family's older callers; none of them does anything.
struct IDialogs1 : IDispatch {
    // slot 7, DISPID 500
    virtual HRESULT STDMETHODCALLTYPE About() = 0;
    // slot 8, DISPID 501
    virtual HRESULT STDMETHODCALLTYPE AutoCompact(BSTR sCaption, int32_t hWnd, int32_t* iValue) = 0;
    // slot 9, DISPID 502
    virtual HRESULT STDMETHODCALLTYPE StartWizard(int32_t hWnd, int32_t* bCollectionCreated, BSTR* sAlias,
                                                  int32_t* iValue) = 0;
    // slot 10, DISPID 503
    virtual HRESULT STDMETHODCALLTYPE DlgCompactProgr(BSTR sCaption, BSTR sMessage, BSTR sProgress, int32_t hWnd,
                                                      HRESULT* hrValue) = 0;
    // slot 11, DISPID 505
    virtual HRESULT STDMETHODCALLTYPE DlgCompactProgrCreate(int32_t hwndParent, int32_t* hwndValue) = 0;
};

// Null-safe variant conversions.
struct IOleUtils1 : IDispatch {
    // slot 7, DISPID 400
    virtual HRESULT STDMETHODCALLTYPE VarNullStr(VARIANT v, BSTR* sValue) = 0;
    // slot 8, DISPID 401
    virtual HRESULT STDMETHODCALLTYPE VarNullInt(VARIANT v, int32_t* iValue) = 0;
};

// The modal grid search dialog; hrResult 0 searched, 1 cancelled, E_FAIL not shown.
struct ISearchDlg1 : IDispatch {
    // slot 7, DISPID 450
    virtual HRESULT STDMETHODCALLTYPE SearchDlg(int32_t iAlbumId, IUnknown** intTessaly, int32_t hWnd,
                                                HRESULT* hrResult) = 0;
};

// Translation over a dictionary file; hrResult is the operation's own result code.
struct ITranslator1 : IDispatch {
    // slot 7, DISPID 500
    virtual HRESULT STDMETHODCALLTYPE SingleTranslate(BSTR sTranslationFile, int32_t iLangId, BSTR sString,
                                                      BSTR* sTransString, HRESULT* hrResult) = 0;
    // slot 8, DISPID 501
    virtual HRESULT STDMETHODCALLTYPE BeginTranslate(BSTR sTranslationFile, int32_t iLangId, HRESULT* hrResult) = 0;
    // slot 9, DISPID 502
    virtual HRESULT STDMETHODCALLTYPE EndTranslate(HRESULT* hrResult) = 0;
    // slot 10, DISPID 503
    virtual HRESULT STDMETHODCALLTYPE Translate(BSTR sString, BSTR* sTransString, HRESULT* hrResult) = 0;
    // slot 11, DISPID 504
    virtual HRESULT STDMETHODCALLTYPE GetLastError(BSTR* sErrorMsg) = 0;
};

// The modeless grid search dialog.
struct ISearchDlg2 : IDispatch {
    // slot 7, DISPID 451
    virtual HRESULT STDMETHODCALLTYPE ShowSearchDlg(int32_t iAlbumId, IUnknown** pTessaly, int32_t hwndParent,
                                                    HRESULT* hrResult) = 0;
    // slot 8, DISPID 452
    virtual HRESULT STDMETHODCALLTYPE CloseSearchDlg(HRESULT* hrResult) = 0;
    // slot 9, DISPID 453
    virtual HRESULT STDMETHODCALLTYPE GetLastError(BSTR* sErrorMsg) = 0;
};

// The modal page search dialog.
struct ISearchDlgModal1 : IDispatch {
    // slot 7, DISPID 454
    virtual HRESULT STDMETHODCALLTYPE Show(int32_t iAlbumId, IUnknown** intTessaly, int32_t hwndApplication,
                                           VARIANT_BOOL bContinuedSearch, HRESULT* hrResult) = 0;
    // slot 8, DISPID 455
    virtual HRESULT STDMETHODCALLTYPE GetLastError(BSTR* sErrorMsg) = 0;
};

// The modeless page search dialog.
struct ISearchDlgNM1 : IDispatch {
    // slot 7, DISPID 456
    virtual HRESULT STDMETHODCALLTYPE ShowNM(int32_t iAlbumId, IUnknown** pTessaly, int32_t hwndParent,
                                             VARIANT_BOOL bContinuedSearch, HRESULT* hrResult) = 0;
    // slot 8, DISPID 457
    virtual HRESULT STDMETHODCALLTYPE CloseNM(HRESULT* hrResult) = 0;
    // slot 9, DISPID 458
    virtual HRESULT STDMETHODCALLTYPE GetLastError(BSTR* sErrorMsg) = 0;
};

// The modal page search dialog opened on a chosen page (0 simple, 1 advanced, 2 tag picker).
struct ISearchDlgModal2 : IDispatch {
    // slot 7, DISPID 454
    virtual HRESULT STDMETHODCALLTYPE Show(int32_t iAlbumId, IUnknown** intTessaly, int32_t hwndApplication,
                                           VARIANT_BOOL bContinuedSearch, int32_t nSearchType,
                                           HRESULT* hrResult) = 0;
};
