/*
 * Tests the GUID helpers. kv::MakeGuid parses braced text at compile time, kv::GuidToString
 * formats a GUID back in upper case with braces, and kv::ParseGuid accepts only that exact shape,
 * returning an empty optional for anything else.
 */
#include "platform/com/guid.h"

#include <gtest/gtest.h>

namespace {

TEST(Guid, FormatsUpperCaseWithBracesAndParsesBack) {
    constexpr GUID guid = kv::MakeGuid("{fe83d5b5-e04d-4c65-b0b3-059c3e7a6809}");
    // These static_asserts prove that MakeGuid is constexpr and fills the fields in reading order.
    // The first eight digits go to Data1, the next two groups to Data2 and Data3, and the last two
    // groups go byte by byte into Data4.
    static_assert(guid.Data1 == 0xFE83D5B5u && guid.Data2 == 0xE04D && guid.Data3 == 0x4C65);
    static_assert(guid.Data4[0] == 0xB0 && guid.Data4[1] == 0xB3 && guid.Data4[7] == 0x09);
    EXPECT_EQ(kv::GuidToString(guid), "{FE83D5B5-E04D-4C65-B0B3-059C3E7A6809}");
    const auto parsed = kv::ParseGuid(kv::GuidToString(guid));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(IsEqualGUID(*parsed, guid));
    EXPECT_FALSE(IsEqualGUID(*parsed, IID_IUnknown));
}

TEST(Guid, RejectsMalformedText) {
    // Each text breaks one rule: empty, no digits, no braces, a digit short, a non-hex digit, a
    // misplaced dash, or square brackets.
    for (const char* text : {"", "{}", "FE83D5B5-E04D-4C65-B0B3-059C3E7A6809",
                             "{FE83D5B5-E04D-4C65-B0B3-059C3E7A680}", "{FE83D5B5-E04D-4C65-B0B3-059C3E7A680G}",
                             "{FE83D5B5E04D-4C65-B0B3-059C3E7A68090}", "[FE83D5B5-E04D-4C65-B0B3-059C3E7A6809]"}) {
        EXPECT_FALSE(kv::ParseGuid(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST(Guid, WellKnownInterfaceIds) {
    // Checks the formatter against the standard COM interface identifiers.
    EXPECT_EQ(kv::GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(kv::GuidToString(IID_IClassFactory), "{00000001-0000-0000-C000-000000000046}");
    EXPECT_EQ(kv::GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(kv::GuidToString(IID_IErrorInfo), "{1CF2B120-547D-101B-8E65-08002B2BD119}");
    EXPECT_EQ(kv::GuidToString(IID_ISupportErrorInfo), "{DF0B3D60-548F-101B-8E65-08002B2BD119}");
}

}  // namespace
