#pragma once
// Scalar types shared by the COM interfaces of this system. IDL long is int32_t everywhere.
#include "platform/com/hresult.h"
#include "platform/win/wintypes.h"  // DWORD, LONG, ULONG and the other integer types

#include <cstdint>

#define STDMETHODCALLTYPE

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;  // points at the text; a 32-bit byte count sits just before it
using LCID = DWORD;
using DISPID = int32_t;
using MEMBERID = DISPID;
using SCODE = int32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DATE = double;  // days since 1899-12-30, the fraction is the time of day
using USHORT = uint16_t;
using SHORT = int16_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
