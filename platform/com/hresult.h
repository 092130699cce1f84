#pragma once
// HRESULT codes of the COM runtime and the tests on them.
#include "platform/win/wintypes.h"

#include <cstdint>

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr HRESULT E_ABORT = static_cast<int32_t>(0x80004004u);
constexpr HRESULT E_NOTIMPL = static_cast<int32_t>(0x80004001u);
constexpr HRESULT E_UNEXPECTED = static_cast<int32_t>(0x8000FFFFu);
constexpr HRESULT E_INVALIDARG = static_cast<int32_t>(0x80070057u);
constexpr HRESULT E_NOINTERFACE = static_cast<int32_t>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<int32_t>(0x80004003u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<int32_t>(0x80040111u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<int32_t>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<int32_t>(0x80040154u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<int32_t>(0x80020003u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<int32_t>(0x80020006u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<int32_t>(0x80020005u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<int32_t>(0x8002000Eu);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<int32_t>(0x80020009u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<int32_t>(0x80020008u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<int32_t>(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = static_cast<int32_t>(0x8002000Bu);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<int32_t>(0x80020004u);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<int32_t>(0x8002000Du);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<int32_t>(0x80020001u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<int32_t>(0x800401F0u);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<int32_t>(0x8004015Fu);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<int32_t>(0x800401F9u);
constexpr HRESULT RPC_E_WRONG_THREAD = static_cast<int32_t>(0x8001010Eu);
constexpr HRESULT SELFREG_E_CLASS = static_cast<int32_t>(0x80040201u);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<int32_t>(0x80040200u);
