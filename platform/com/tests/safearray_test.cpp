/*
 * Tests the SAFEARRAY functions and the kv::Variant array wrapper. It covers non-zero lower
 * bounds, element order in memory, locking, BSTR ownership, refused element types and sizes,
 * refusal of arrays the library did not create, and round trips of string lists and bytes.
 * Out-of-range access gives DISP_E_BADINDEX from the C functions and kv::EVariantError from the
 * wrapper.
 */
#include "platform/com/ole_variant.h"
#include "platform/com/safearray.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

TEST(SafeArray, TwoDimensionsWithNonZeroLowerBounds) {
    // Rows -2..0, columns 5..8; the leftmost index varies fastest in memory.
    const SAFEARRAYBOUND bounds[] = {{3, -2}, {4, 5}};
    // Each SAFEARRAYBOUND is {element count, lower bound}, so {3, -2} gives rows -2..0 and {4, 5}
    // gives columns 5..8. Dimension 1 in the bound queries is the first bound listed.
    SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 2u);
    LONG low = 0, high = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
    EXPECT_EQ(low, -2);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &high), S_OK);
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, 8);
    // Dimensions are numbered 1 to the count, so both 0 and 3 are out of range.
    EXPECT_EQ(SafeArrayGetLBound(array, 3, &low), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(array, 0, &low), DISP_E_BADINDEX);

    for (LONG row = -2; row <= 0; ++row)
        for (LONG column = 5; column <= 8; ++column) {
            const LONG index[] = {row, column};
            // Each value encodes its own index as row*100+column, so reads can be checked by hand:
            // (0, 8) holds 8.
            const int32_t value = row * 100 + column;
            ASSERT_EQ(SafeArrayPutElement(array, index, &value), S_OK);
        }
    const LONG corner[] = {0, 8};
    int32_t value = 0;
    EXPECT_EQ(SafeArrayGetElement(array, corner, &value), S_OK);
    EXPECT_EQ(value, 8);

    int32_t* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
    // Rows vary fastest, so the flat offset is (row+2) + 3*(column-5). Offset 3 is therefore (-2,
    // 6), which holds -200+6 = -194.
    EXPECT_EQ(data[0], -195);  // (-2, 5)
    EXPECT_EQ(data[1], -95);   // (-1, 5)
    EXPECT_EQ(data[3], -194);  // (-2, 6)
    // While AccessData holds the lock, destroy is refused and the array stays valid; UnaccessData
    // releases the lock.
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);

    // Each index is one step past one end of one dimension.
    for (const auto& outside : {std::array<LONG, 2>{-3, 5}, std::array<LONG, 2>{1, 5},
                                std::array<LONG, 2>{0, 4}, std::array<LONG, 2>{0, 9}}) {
        EXPECT_EQ(SafeArrayGetElement(array, outside.data(), &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayPutElement(array, outside.data(), &value), DISP_E_BADINDEX);
    }
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, StringElementsAreCopiedInAndOut) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 1, 2);
    ASSERT_NE(array, nullptr);
    const LONG first[] = {1};
    kv::Bstr text(QStringLiteral("path"));
    ASSERT_EQ(SafeArrayPutElement(array, first, text.get()), S_OK);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array, first, &out), S_OK);
    // GetElement hands back a fresh copy, so the caller frees it and the array keeps its own
    // string.
    EXPECT_NE(out, text.get());
    EXPECT_EQ(kv::BstrToQString(out), "path");
    SysFreeString(out);
    // Replacing an element frees the old string; destroying frees the rest (the leak check sees it).
    ASSERT_EQ(SafeArrayPutElement(array, first, text.get()), S_OK);
    SAFEARRAY* copy = nullptr;
    // SafeArrayCopy copies the strings too: the copy's element is still readable after the source
    // is destroyed.
    ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    ASSERT_EQ(SafeArrayGetElement(copy, first, &out), S_OK);
    EXPECT_EQ(kv::BstrToQString(out), "path");
    SysFreeString(out);
    const LONG second[] = {2};
    ASSERT_EQ(SafeArrayGetElement(copy, second, &out), S_OK);
    // An element that was never written stays a null BSTR.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArray, RejectsTypesItCannotHold) {
    const SAFEARRAYBOUND bound{1, 0};
    // VT_EMPTY is not a valid element type, zero dimensions are refused, and so is a 0x10000 by
    // 0x10000 array of variants.
    EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &bound), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
    const SAFEARRAYBOUND huge[] = {{0x10000, 0}, {0x10000, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr);
}

TEST(SafeArray, RefusesArraysItDidNotMake) {
    // A caller's own struct: nothing may be read before it, and it must never reach free().
    int32_t elements[2] = {4, 5};
    // A well-formed one-dimensional array of two int32 elements from lower bound 0, with no locks.
    // Each refusal below therefore comes from where the array was made, not from its contents.
    SAFEARRAY foreign{1, FADF_HAVEVARTYPE, sizeof(int32_t), 0, elements, {{2, 0}}};
    EXPECT_EQ(SafeArrayDestroy(&foreign), E_INVALIDARG);
    SAFEARRAY* copy = nullptr;
    EXPECT_EQ(SafeArrayCopy(&foreign, &copy), E_INVALIDARG);
    EXPECT_EQ(copy, nullptr);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(&foreign, &vt), E_INVALIDARG);
    const LONG index[] = {1};
    int32_t value = 0;
    EXPECT_EQ(SafeArrayGetElement(&foreign, index, &value), E_INVALIDARG);
    EXPECT_EQ(SafeArrayPutElement(&foreign, index, &value), E_INVALIDARG);
    // The refused put left the caller's memory untouched.
    EXPECT_EQ(elements[1], 5);

    // One of ours is refused once it has been destroyed: a second destroy frees nothing twice.
    SAFEARRAY* ours = SafeArrayCreateVector(VT_I4, 0, 2);
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(SafeArrayDestroy(ours), S_OK);
    EXPECT_EQ(SafeArrayDestroy(ours), E_INVALIDARG);
}

TEST(VariantArray, TwoDimensionalCriteriaArray) {
    // The shape a search hands over: rows 0..n-1, columns 0..1, strings in variants.
    kv::Variant criteria = kv::VarArrayCreate({0, 2, 0, 1}, VT_VARIANT);
    EXPECT_EQ(criteria.type(), VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(criteria.dimCount(), 2);
    EXPECT_EQ(criteria.highBound(1), 2);
    EXPECT_EQ(criteria.highBound(2), 1);
    criteria.setElement({2, 0}, kv::Variant("Rating"));
    criteria.setElement({2, 1}, kv::Variant(5));
    EXPECT_EQ(criteria.element({2, 0}).toString(), "Rating");
    EXPECT_EQ(criteria.element({2, 1}).toInt(), 5);
    // Elements that were never set read back as empty variants.
    EXPECT_TRUE(criteria.element({0, 0}).isEmpty());
}

TEST(VariantArray, BoundsAndIndexErrors) {
    kv::Variant numbers = kv::VarArrayCreate({10, 12, -1, 0}, VT_I4);
    numbers.setElement({11, -1}, kv::Variant("34"));  // converted to the element type
    EXPECT_EQ(numbers.element({11, -1}).type(), VT_I4);
    EXPECT_EQ(numbers.element({11, -1}).toInt(), 34);
    EXPECT_EQ(numbers.lowBound(1), 10);
    EXPECT_EQ(numbers.lowBound(2), -1);

    // Every index or dimension failure below raises EVariantError with this single message,
    // including one index given for a two-dimensional array.
    const char* bounds = "Variant or safe array index out of bounds";
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"row below", [&] { numbers.element({9, 0}); }},
        {"column above", [&] { numbers.element({10, 1}); }},
        {"too few indices", [&] { numbers.element({10}); }},
        {"third dimension", [&] { numbers.lowBound(3); }},
        {"put outside", [&] { numbers.setElement({13, 0}, kv::Variant(1)); }},
    };
    for (const auto& [name, action] : failures) {
        try {
            action();
            ADD_FAILURE() << name;
        } catch (const kv::EVariantError& error) {
            EXPECT_STREQ(error.what(), bounds) << name;
        }
    }
    // Inside the bounds, a string with no number in it still throws EVariantError, because the
    // element type is VT_I4.
    EXPECT_THROW(numbers.setElement({10, 0}, kv::Variant("x")), kv::EVariantError);
}

TEST(VariantArray, StringListsAndBytesRoundTrip) {
    const QStringList paths{QStringLiteral("/a/b.jpg"), QString(), QStringLiteral("/c/\u00e9.png")};
    // A string list becomes a zero-based one-dimensional array, and the null string in the middle
    // survives the round trip.
    const kv::Variant list = kv::Variant::fromStringList(paths);
    EXPECT_EQ(list.lowBound(1), 0);
    EXPECT_EQ(list.highBound(1), 2);
    EXPECT_EQ(list.toStringList(), paths);
    // An empty list has a high bound of -1, one below its lower bound of 0.
    EXPECT_EQ(kv::Variant::fromStringList({}).highBound(1), -1);

    // The explicit length of 4 keeps the leading zero byte, where the C-string constructor would
    // stop.
    const QByteArray bytes("\x00\x01\xfe\xff", 4);
    const kv::Variant blob = kv::Variant::fromBytes(bytes);
    // Bytes become a VT_UI1 array, not a string.
    EXPECT_EQ(blob.type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(blob.toBytes(), bytes);
}

}  // namespace
