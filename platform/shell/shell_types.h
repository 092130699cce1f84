#pragma once
// Result codes, flags and records of the shell namespace, with the values callers store and compare.
#include <QString>

#include "platform/com/hresult.h"
#include "platform/win/wintypes.h"

namespace kv::shell {

// The COM codes are the same entities as the COM runtime's, so both headers can be used together.
using ::E_FAIL;
using ::E_INVALIDARG;
using ::E_NOINTERFACE;
using ::E_NOTIMPL;
using ::E_OUTOFMEMORY;
using ::FAILED;
using ::S_FALSE;
using ::S_OK;
using ::SUCCEEDED;
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);
constexpr HRESULT E_FILE_NOT_FOUND = HRESULT(0x80070002u);    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
constexpr HRESULT E_PATH_NOT_FOUND = HRESULT(0x80070003u);    // HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)
constexpr HRESULT E_NOT_READY = HRESULT(0x80070015u);         // HRESULT_FROM_WIN32(ERROR_NOT_READY)
constexpr HRESULT E_ALREADY_EXISTS = HRESULT(0x800700B7u);    // HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)


// CompareIDs answers its order in the low 16 bits of a success code, as the platform does.
inline HRESULT CompareResult(int order) {
    return HRESULT(uint16_t(int16_t(order < 0 ? -1 : (order > 0 ? 1 : 0))));
}
// The order a CompareIDs answer carries: the low byte read as a signed number.
inline int CompareOrder(HRESULT hr) { return int(int8_t(uint8_t(hr & 0xFF))); }

// EnumObjects flags.
constexpr DWORD SHCONTF_FOLDERS = 0x20;
constexpr DWORD SHCONTF_NONFOLDERS = 0x40;
constexpr DWORD SHCONTF_INCLUDEHIDDEN = 0x80;

// Attributes answered by GetAttributesOf.
constexpr ULONG SFGAO_CANCOPY = 0x1;
constexpr ULONG SFGAO_CANMOVE = 0x2;
constexpr ULONG SFGAO_CANLINK = 0x4;
constexpr ULONG SFGAO_CANRENAME = 0x10;
constexpr ULONG SFGAO_CANDELETE = 0x20;
constexpr ULONG SFGAO_HASPROPSHEET = 0x40;
constexpr ULONG SFGAO_DROPTARGET = 0x100;
constexpr ULONG SFGAO_LINK = 0x10000;
constexpr ULONG SFGAO_SHARE = 0x20000;
constexpr ULONG SFGAO_READONLY = 0x40000;
constexpr ULONG SFGAO_GHOSTED = 0x80000;  // shown dimmed: hidden or cut
constexpr ULONG SFGAO_DISPLAYATTRMASK = 0xF0000;
constexpr ULONG SFGAO_REMOVABLE = 0x2000000;
constexpr ULONG SFGAO_COMPRESSED = 0x4000000;
constexpr ULONG SFGAO_BROWSABLE = 0x8000000;
constexpr ULONG SFGAO_VALIDATE = 0x1000000;
constexpr ULONG SFGAO_FILESYSANCESTOR = 0x10000000;
constexpr ULONG SFGAO_FOLDER = 0x20000000;
constexpr ULONG SFGAO_FILESYSTEM = 0x40000000;
constexpr ULONG SFGAO_HASSUBFOLDER = 0x80000000;

// GetDisplayNameOf forms.
constexpr DWORD SHGDN_NORMAL = 0;
constexpr DWORD SHGDN_INFOLDER = 1;
constexpr DWORD SHGDN_FOREDITING = 0x1000;
constexpr DWORD SHGDN_FORADDRESSBAR = 0x4000;
constexpr DWORD SHGDN_FORPARSING = 0x8000;

// GetIconOf flags.
constexpr UINT GIL_OPENICON = 1;
constexpr UINT GIL_FORSHELL = 2;

// File attributes of find data.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_COMPRESSED = 0x800;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// SHGetFileInfo flags.
constexpr UINT SHGFI_SMALLICON = 0x1;
constexpr UINT SHGFI_OPENICON = 0x2;
constexpr UINT SHGFI_PIDL = 0x8;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x10;
constexpr UINT SHGFI_DISPLAYNAME = 0x200;
constexpr UINT SHGFI_TYPENAME = 0x400;
constexpr UINT SHGFI_ATTRIBUTES = 0x800;
constexpr UINT SHGFI_EXETYPE = 0x2000;
constexpr UINT SHGFI_SYSICONINDEX = 0x4000;

// STRRET kinds.
constexpr UINT STRRET_WSTR = 0;
constexpr UINT STRRET_OFFSET = 1;
constexpr UINT STRRET_CSTR = 2;

// A display name as GetDisplayNameOf hands it over. pOleStr is allocated by the shell's allocator
// (SHGetMalloc) and freed by whoever takes the text (StrRetToString with free, FreeShellString).
struct STRRET {
    UINT uType = STRRET_CSTR;
    char16_t* pOleStr = nullptr;
    UINT uOffset = 0;
    char cStr[260] = {};
};

// What SHGetDataFromIDList(SHGDFIL_FINDDATA) tells about an item. Sizes are 64-bit; the last
// write time is in milliseconds since the epoch (UTC).
struct FindData {
    DWORD dwFileAttributes = 0;
    qint64 nFileSize = 0;
    qint64 ftLastWriteTime = 0;
};

}  // namespace kv::shell
