/*
 * Tests the BSTR layout and holder, VariantChangeType, VariantCopyInd, VariantCopy, and
 * kv::Variant's conversions, comparisons and array operations. Table-driven checks stream each
 * case's name into its failure messages. ExpectVariantError runs an action and requires it to
 * throw kv::EVariantError with exactly the given text.
 */
#include "platform/com/ole_variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// "h", "é", "llo" are five UTF-16 units, so the four bytes just before the pointer must hold 10,
// and index 5 must hold the terminator.
TEST(Bstr, CarriesItsByteLengthBeforeTheTextAndAZeroAfterIt) {
    const char16_t text[] = u"h\u00e9llo";
    BSTR bstr = SysAllocString(text);
    uint32_t prefix = 0;
    // memcpy reads the prefix without assuming it is aligned for a uint32_t read.
    std::memcpy(&prefix, reinterpret_cast<const char*>(bstr) - 4, 4);
    EXPECT_EQ(prefix, 10u);
    EXPECT_EQ(SysStringLen(bstr), 5u);
    EXPECT_EQ(SysStringByteLen(bstr), 10u);
    EXPECT_EQ(bstr[5], u'\0');
    EXPECT_EQ(kv::BstrToQString(bstr), QString::fromUtf8("h\u00e9llo"));
    SysFreeString(bstr);

    // The length, not a terminator, bounds the text.
    const char16_t withZero[] = {u'a', u'\0', u'b'};
    // SysAllocStringLen copies all three units, including the embedded zero, so the text's length
    // is 3, not 1.
    BSTR embedded = SysAllocStringLen(withZero, 3);
    EXPECT_EQ(kv::BstrToQString(embedded).size(), 3);
    SysFreeString(embedded);

    // A null BSTR reads as empty text of length 0, and allocating from a null pointer answers
    // null.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(kv::BstrToQString(nullptr).isEmpty());
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(Bstr, HolderOwnsCopiesAndHandsOut) {
    kv::Bstr original(QStringLiteral("text"));
    // Copying the holder must allocate a distinct BSTR, so replacing the copy's text through out()
    // leaves the original's text unchanged.
    kv::Bstr copy = original;
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(copy.toQString(), "text");
    *copy.out() = kv::BstrFromQString(QStringLiteral("replaced"));
    EXPECT_EQ(copy.toQString(), "replaced");
    EXPECT_EQ(original.toQString(), "text");
    // After detach the holder is null and the caller must free the string.
    BSTR detached = original.detach();
    EXPECT_EQ(original.get(), nullptr);
    SysFreeString(detached);
}

struct ChangeTypeCase {
    const char* name;
    kv::Variant source;
    VARTYPE target;
    USHORT flags;
    HRESULT expected;
    QString text;  // the converted value as text, when the conversion succeeds
};

TEST(VariantChangeType, ConvertsBetweenTheAutomationTypes) {
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(13, 45));
    // Halves round to even (2.5 gives 2, 3.5 gives 4). True converts to -1 unless
    // VARIANT_ALPHABOOL is passed. 2^63 is one past the int64 maximum and overflows, while 2^63 -
    // 1024 is the largest double below it (doubles near 2^63 are 1024 apart) and converts exactly.
    // The unsigned 64-bit target accepts 2^63 but not 2^64, and Empty converts to 0 and "", while
    // Null and errors do not.
    const ChangeTypeCase cases[] = {
        {"int to text", kv::Variant(42), VT_BSTR, 0, S_OK, "42"},
        {"padded text to int", kv::Variant(" 17 "), VT_I4, 0, S_OK, "17"},
        {"words to int", kv::Variant("abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
        {"half rounds to even (down)", kv::Variant(2.5), VT_I4, 0, S_OK, "2"},
        {"half rounds to even (up)", kv::Variant(3.5), VT_I4, 0, S_OK, "4"},
        {"real beyond int", kv::Variant(3e10), VT_I4, 0, DISP_E_OVERFLOW, {}},
        {"int beyond byte", kv::Variant(300), VT_UI1, 0, DISP_E_OVERFLOW, {}},
        {"negative to byte", kv::Variant(-1), VT_UI1, 0, DISP_E_OVERFLOW, {}},
        {"2^63 to int64", kv::Variant(0x1p63), VT_I8, 0, DISP_E_OVERFLOW, {}},
        {"largest real below 2^63 to int64", kv::Variant(0x1p63 - 1024), VT_I8, 0, S_OK, "9223372036854774784"},
        {"-2^63 to int64", kv::Variant(-0x1p63), VT_I8, 0, S_OK, "-9223372036854775808"},
        {"2^63 to uint64", kv::Variant(0x1p63), VT_UI8, 0, S_OK, "9223372036854775808"},
        {"2^64 to uint64", kv::Variant(0x1p64), VT_UI8, 0, DISP_E_OVERFLOW, {}},
        {"negative to uint64", kv::Variant(-1), VT_UI8, 0, DISP_E_OVERFLOW, {}},
        {"true to int", kv::Variant(true), VT_I4, 0, S_OK, "-1"},
        {"true to text", kv::Variant(true), VT_BSTR, 0, S_OK, "-1"},
        {"true to alpha text", kv::Variant(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, "True"},
        {"text to bool", kv::Variant("false"), VT_BOOL, 0, S_OK, "False"},
        {"empty to int", kv::Variant(), VT_I4, 0, S_OK, "0"},
        {"empty to text", kv::Variant(), VT_BSTR, 0, S_OK, ""},
        {"null to int", kv::Variant::null(), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
        {"null to text", kv::Variant::null(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, {}},
        {"error to int", kv::Variant::error(DISP_E_PARAMNOTFOUND), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
        {"real to text", kv::Variant(1.5), VT_BSTR, 0, S_OK, "1.5"},
        {"date to text", kv::Variant::fromDate(kv::DateFromDateTime(leapDay)), VT_BSTR, 0, S_OK, "2024-02-29 13:45:00"},
        {"text to date", kv::Variant("2024-02-29 13:45:00"), VT_DATE, 0, S_OK, "2024-02-29 13:45:00"},
        {"to an unknown type", kv::Variant(1), VT_CY, 0, DISP_E_BADVARTYPE, {}},
        {"array to text", kv::VarArrayCreate({0, 1}, VT_VARIANT), VT_BSTR, 0, DISP_E_TYPEMISMATCH, {}},
    };
    for (const ChangeTypeCase& c : cases) {
        // VariantInit makes result VT_EMPTY, and a failed conversion must leave it so; on success
        // the converted value is read back through Variant::attach and toString.
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr = VariantChangeType(&result, &c.source.get(), c.flags, c.target);
        EXPECT_EQ(hr, c.expected) << c.name;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(result.vt, c.target) << c.name;
            EXPECT_EQ(kv::Variant::attach(result).toString(), c.text) << c.name;
        } else {
            EXPECT_EQ(result.vt, VT_EMPTY) << c.name;
        }
    }
}

TEST(VariantChangeType, InPlaceAndByReference) {
    VARIANT v;
    VariantInit(&v);
    // Source and destination are the same variant here, so the conversion has to read the text
    // before replacing it.
    v.vt = VT_BSTR;
    v.bstrVal = kv::BstrFromQString(QStringLiteral("123"));
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);  // the string is freed on the way
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 123);

    // The by-reference source is read through plVal, so the 77 it points to becomes "77".
    int32_t target = 77;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &target;
    VARIANT text;
    VariantInit(&text);
    ASSERT_EQ(VariantChangeType(&text, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(kv::BstrToQString(text.bstrVal), "77");
    VariantClear(&text);
}

TEST(VariantCopyInd, ReadsOnlyTheBytesOfTheReferencedType) {
    // Each target lives alone on the heap, so reading past it is an address-sanitizer fault.
    auto copied = [](VARTYPE vt, const void* value, size_t size) {
        // The buffer is exactly the size of the referenced type: 1 byte for VT_I1, 2 for VT_UI2
        // and VARIANT_BOOL, 8 for VT_R8. Any wider read runs off the allocation.
        std::vector<char> target(static_cast<const char*>(value),
                                 static_cast<const char*>(value) + size);
        VARIANT ref;
        VariantInit(&ref);
        ref.vt = vt | VT_BYREF;
        ref.byref = target.data();
        VARIANT copy;
        VariantInit(&copy);
        EXPECT_EQ(VariantCopyInd(&copy, &ref), S_OK);
        EXPECT_EQ(copy.vt, vt);
        // Each copy is returned by value; these value types hold nothing that needs clearing.
        return copy;
    };
    const int8_t small = -5;
    EXPECT_EQ(copied(VT_I1, &small, sizeof small).cVal, -5);
    const uint16_t word = 0xBEEF;
    EXPECT_EQ(copied(VT_UI2, &word, sizeof word).uiVal, 0xBEEF);
    const VARIANT_BOOL yes = VARIANT_TRUE;
    EXPECT_EQ(copied(VT_BOOL, &yes, sizeof yes).boolVal, VARIANT_TRUE);
    const double real = 2.5;
    EXPECT_EQ(copied(VT_R8, &real, sizeof real).dblVal, 2.5);
}

TEST(VariantCopy, CopiesDeeply) {
    // Changing an element of the copy must leave the original array's element at "a", which shows
    // the array data was copied, not shared.
    kv::Variant list = kv::Variant::fromStringList({QStringLiteral("a"), QStringLiteral("b")});
    kv::Variant copy = list;
    copy.setElement({0}, kv::Variant("changed"));
    EXPECT_EQ(list.element({0}).toString(), "a");
    EXPECT_EQ(copy.element({0}).toString(), "changed");

    kv::Variant text("same");
    kv::Variant textCopy = text;
    // A copied text variant must get its own BSTR pointer.
    EXPECT_NE(text.get().bstrVal, textCopy.get().bstrVal);
}

void ExpectVariantError(const std::function<void()>& action, const char* text, const char* what) {
    try {
        action();
        // If the action returns normally, a failure is recorded. An exception of another type is
        // not caught here and propagates out of the test.
        ADD_FAILURE() << what << ": no exception";
    } catch (const kv::EVariantError& error) {
        EXPECT_STREQ(error.what(), text) << what;
    }
}

TEST(OleVariant, ConversionsFollowTheClassLibrary) {
    // Unlike VariantChangeType without flags, toString turns true into "True", and 3.0 prints as
    // "3".
    EXPECT_EQ(kv::Variant().toInt(), 0);
    EXPECT_EQ(kv::Variant().toString(), "");
    EXPECT_EQ(kv::Variant("42").toInt(), 42);
    EXPECT_EQ(kv::Variant(true).toString(), "True");
    EXPECT_EQ(kv::Variant(3.0).toString(), "3");
    EXPECT_DOUBLE_EQ(kv::Variant("2.25").toDouble(), 2.25);
    EXPECT_TRUE(kv::Variant("True").toBool());
    EXPECT_EQ(kv::Variant::error(DISP_E_PARAMNOTFOUND).toError(), DISP_E_PARAMNOTFOUND);

    const char* conversion = "Invalid variant type conversion";
    ExpectVariantError([] { kv::Variant::null().toInt(); }, conversion, "Null to int");
    ExpectVariantError([] { kv::Variant::null().toString(); }, conversion, "Null to text");
    ExpectVariantError([] { kv::Variant("abc").toInt(); }, conversion, "words to int");
    ExpectVariantError([] { kv::Variant("12x").toDouble(); }, conversion, "text to real");
    ExpectVariantError([] { kv::Variant("maybe").toBool(); }, conversion, "text to bool");
    // 1e12 lies outside the 32-bit int range, so toInt throws the conversion error.
    ExpectVariantError([] { kv::Variant(1e12).toInt(); }, conversion, "overflow");
    ExpectVariantError([] { kv::Variant::fromStringList({"a"}).toString(); }, conversion, "array to text");
    ExpectVariantError([] { kv::Variant(5).toError(); }, conversion, "int to error");
}

TEST(OleVariant, ComparisonAcceptsOnlyValuesAndNull) {
    // Null equals only Null. Numbers compare across types, including text that parses, such as
    // "42". Text comparison is case-sensitive, and true equals -1.
    EXPECT_TRUE(kv::Variant::null() == kv::Variant::null());
    EXPECT_FALSE(kv::Variant::null() == kv::Variant(0));
    EXPECT_FALSE(kv::Variant("") == kv::Variant::null());
    EXPECT_TRUE(kv::Variant(42) == kv::Variant(42.0));
    EXPECT_TRUE(kv::Variant(42) == kv::Variant("42"));
    EXPECT_TRUE(kv::Variant("a") == kv::Variant("a"));
    EXPECT_FALSE(kv::Variant("a") == kv::Variant("A"));
    EXPECT_TRUE(kv::Variant(true) == kv::Variant(-1));

    const char* operation = "Invalid variant operation";
    // Operands that are Empty, errors or arrays throw "Invalid variant operation", while text that
    // cannot be read as a number throws the conversion error instead.
    ExpectVariantError([] { (void)(kv::Variant() == kv::Variant::null()); }, operation, "Empty");
    ExpectVariantError([] { (void)(kv::Variant(1) == kv::Variant()); }, operation, "Empty on the right");
    ExpectVariantError([] { (void)(kv::Variant::error(E_FAIL) == kv::Variant::null()); }, operation, "error");
    ExpectVariantError([] { (void)(kv::Variant::fromStringList({}) == kv::Variant(1)); }, operation, "array");
    ExpectVariantError([] { (void)(kv::Variant("a") == kv::Variant(1)); }, "Invalid variant type conversion",
                       "words against a number");
}

TEST(OleVariant, ArrayOperationsOnAScalarFail) {
    const char* operation = "Invalid variant operation";
    // Array methods on a scalar, Empty included, all throw the same operation error.
    ExpectVariantError([] { kv::Variant(1).dimCount(); }, operation, "dimCount");
    ExpectVariantError([] { kv::Variant("a").element({0}); }, operation, "element");
    ExpectVariantError([] { kv::Variant().setElement({0}, kv::Variant(1)); }, operation, "setElement");
    ExpectVariantError([] { kv::Variant(2).toStringList(); }, operation, "toStringList");
}

}  // namespace
