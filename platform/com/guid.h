#pragma once
// GUIDs as the COM ABI lays them out, with their "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text form.
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
constexpr bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
constexpr bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace kv {

namespace detail {
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
constexpr uint64_t HexRun(std::string_view text, size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const int digit = HexDigit(text[at + i]);
        if (digit < 0)
            throw std::invalid_argument("GUID text has a non-hexadecimal digit");
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    return value;
}
}  // namespace detail

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional). In a constant expression a
// malformed literal stops the build; at run time it throws std::invalid_argument.
constexpr GUID MakeGuid(std::string_view text) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            throw std::invalid_argument("GUID text must be enclosed in braces");
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw std::invalid_argument("GUID text is not of the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
    GUID guid{};
    guid.Data1 = static_cast<uint32_t>(detail::HexRun(text, 0, 8));
    guid.Data2 = static_cast<uint16_t>(detail::HexRun(text, 9, 4));
    guid.Data3 = static_cast<uint16_t>(detail::HexRun(text, 14, 4));
    guid.Data4[0] = static_cast<uint8_t>(detail::HexRun(text, 19, 2));
    guid.Data4[1] = static_cast<uint8_t>(detail::HexRun(text, 21, 2));
    for (int i = 0; i < 6; ++i)
        guid.Data4[2 + i] = static_cast<uint8_t>(detail::HexRun(text, 24 + 2 * size_t(i), 2));
    return guid;
}

// Run-time parse of the braced form; nullopt when the text is not a GUID.
std::optional<GUID> ParseGuid(const QString& text);
// Upper-case braced form, as the registry keys spell it.
QString GuidToString(const GUID& guid);

}  // namespace kv

constexpr GUID GUID_NULL{};
constexpr IID IID_NULL{};
constexpr IID IID_IUnknown = kv::MakeGuid("{00000000-0000-0000-C000-000000000046}");
constexpr IID IID_IClassFactory = kv::MakeGuid("{00000001-0000-0000-C000-000000000046}");
constexpr IID IID_IDispatch = kv::MakeGuid("{00020400-0000-0000-C000-000000000046}");
constexpr IID IID_IErrorInfo = kv::MakeGuid("{1CF2B120-547D-101B-8E65-08002B2BD119}");
constexpr IID IID_ICreateErrorInfo = kv::MakeGuid("{22F03340-547D-101B-8E65-08002B2BD119}");
constexpr IID IID_ISupportErrorInfo = kv::MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
