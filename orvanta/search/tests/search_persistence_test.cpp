/*
 * Checks the saved-search registry value against a byte layout built by hand, along with the
 * 272-tag cap, the rejection of damaged values, the replacement of bad dates, the UTF-8 field cut,
 * and that a failed write keeps the old value. StoredValue and Store read and write the value
 * directly, bypassing the code under test. KnownState supplies the one state these tests share.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "orvanta/search/search_persistence.h"
#include "platform/com/variant.h"
#include "platform/registry/tests/registry_test_fixture.h"
#include "platform/registry/winreg.h"

namespace {

using namespace kv::orvanta;
using SearchPersistence = kv::test::RegistryFixture;

// Answers an empty array when the key cannot be opened; the status of the query is ignored.
QByteArray StoredValue(DWORD* type = nullptr) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kSearcherKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    QByteArray data;
    RegQueryValueEx(key, kSearchCriteriaValue, type, &data);
    RegCloseKey(key);
    return data;
}

void Store(const QByteArray& bytes, DWORD type = REG_BINARY) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kSearcherKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, kSearchCriteriaValue, type, bytes), ERROR_SUCCESS);
    RegCloseKey(key);
}

TSearcherState KnownState() {
    TSearcherState state;
    // Zeroing first makes the reserved and unused bytes zero, so the expected bytes below can
    // start from all zeros.
    std::memset(&state, 0, sizeof state);
    PutFieldText(state.simpleText, sizeof state.simpleText, "John Skiing");
    // At 100 characters, one fewer than the field holds, this is the longest name that still fits
    // with its NUL.
    PutFieldText(state.name, sizeof state.name, QString(100, 'N'));
    PutFieldText(state.owner, sizeof state.owner, "Zoë");
    state.includeSubAlbums = 1;
    state.sizeOn = 1;
    state.sizeCondition = 3;
    state.sizeFrom = 2;
    state.sizeTo = 10;
    state.dateOn = 0;
    state.dateCondition = -1;
    state.dateFrom = 46000.25;
    state.dateTo = 46001.5;
    state.advancedPage = 1;
    return state;
}

void PutInt(QByteArray& bytes, int offset, int32_t value) { qToLittleEndian(value, bytes.data() + offset); }
void PutDouble(QByteArray& bytes, int offset, double value) { std::memcpy(bytes.data() + offset, &value, 8); }

TEST_F(SearchPersistence, WritesTheKnownLayoutByteForByte) {
    auto tags = NewIntList();
    tags->Add(7);
    tags->Add(12);
    ASSERT_TRUE(SaveSearchCriteria(KnownState(), tags.get()));

    // 960 bytes of header and record, plus two 4-byte tags.
    QByteArray expected(968, '\0');
    PutInt(expected, 0, 2);
    PutInt(expected, 4, 1);
    std::memcpy(expected.data() + 8, "John Skiing", 11);
    // owner starts at 302, after the 201 bytes of simpleText and the 101 of memo; ë takes two
    // UTF-8 bytes here.
    std::memcpy(expected.data() + 8 + 302, "Zo\xC3\xAB", 4);
    std::memset(expected.data() + 8 + 807, 'N', 100);  // a 100-character Name fills its field
    expected[8 + 908] = 1;
    expected[8 + 909] = 1;
    expected[8 + 910] = 3;
    PutInt(expected, 8 + 912, 2);
    PutInt(expected, 8 + 916, 10);
    // A dateCondition of -1 is stored as the byte 0xFF; dateOn is 0 and stays zero.
    expected[8 + 921] = char(-1);
    PutDouble(expected, 8 + 928, 46000.25);
    PutDouble(expected, 8 + 936, 46001.5);
    expected[8 + 944] = 1;
    PutInt(expected, 960, 7);
    PutInt(expected, 964, 12);

    DWORD type = REG_NONE;
    EXPECT_EQ(StoredValue(&type).toHex(), expected.toHex());
    EXPECT_EQ(type, REG_BINARY);

    TSearcherState loaded;
    auto loadedTags = NewIntList();
    ASSERT_TRUE(LoadSearchCriteria(loaded, loadedTags.get()));
    // The loaded record must equal the expected bytes exactly, so nothing is altered on the way
    // back.
    EXPECT_EQ(std::memcmp(&loaded, &expected.constData()[8], sizeof loaded), 0);
    EXPECT_EQ(loadedTags->GetText(), " 7 12");
}

TEST_F(SearchPersistence, KeepsAtMost272TagsWithAMatchingCount) {
    // 272 tags fill the 2048 bytes exactly; 300 tags check that the extra 28 are dropped and that
    // the count written is 272.
    for (int count : {272, 300}) {
        auto tags = NewIntList();
        for (int i = 0; i < count; ++i)
            tags->Add(1000 + i);
        ASSERT_TRUE(SaveSearchCriteria(KnownState(), tags.get()));
        const QByteArray stored = StoredValue();
        EXPECT_EQ(stored.size(), 2048) << count;
        EXPECT_EQ(qFromLittleEndian<int32_t>(stored.constData()), 272) << count;

        TSearcherState loaded;
        auto loadedTags = NewIntList();
        ASSERT_TRUE(LoadSearchCriteria(loaded, loadedTags.get())) << count;
        ASSERT_EQ(loadedTags->Count(), 272);
        EXPECT_EQ(loadedTags->Get(0), 1000);
        // Tag i was saved as 1000 + i, so the last tag kept is 1271.
        EXPECT_EQ(loadedTags->Get(271), 1271);
    }
}

TEST_F(SearchPersistence, DamagedValuesLoadAsNoSavedSearch) {
    auto tags = NewIntList();
    tags->Add(5);
    ASSERT_TRUE(SaveSearchCriteria(KnownState(), tags.get()));
    // The good value is 964 bytes: header, record and one tag.
    const QByteArray good = StoredValue();

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        DWORD type = REG_BINARY;
    };
    // Each case damages one thing in the 964-byte good value. Truncating to 960 bytes leaves the
    // count of 1 unmatched, offset 8 + 403 is the artist field, and 8 + 910 is sizeCondition.
    const Case cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"short header", [](QByteArray& b) { b.truncate(6); }},
        {"short record", [](QByteArray& b) { b.truncate(900); }},
        {"one tag missing", [](QByteArray& b) { b.chop(4); }},
        {"version 2", [](QByteArray& b) { PutInt(b, 4, 2); }},
        {"negative count", [](QByteArray& b) { PutInt(b, 0, -1); }},
        // 960 + 4n wraps to the true size in 32-bit arithmetic.
        {"huge count", [](QByteArray& b) { PutInt(b, 0, int32_t(0x40000001)); }},
        {"no NUL in a field", [](QByteArray& b) { std::memset(b.data() + 8 + 403, 'A', 101); }},
        {"condition out of range", [](QByteArray& b) { b[8 + 910] = 7; }},
        {"not binary", [](QByteArray&) {}, REG_SZ},
        {"over 2048 bytes", [](QByteArray& b) { b.append(QByteArray(2048, '\0')); }},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        c.damage(bytes);
        Store(bytes, c.type);
        TSearcherState loaded;
        // Filling the state with 0x55 and giving the list a tag proves that Load clears both even
        // when it fails.
        std::memset(&loaded, 0x55, sizeof loaded);
        auto loadedTags = NewIntList();
        loadedTags->Add(99);
        EXPECT_FALSE(LoadSearchCriteria(loaded, loadedTags.get())) << c.what;
        EXPECT_EQ(loadedTags->Count(), 0) << c.what;
        EXPECT_EQ(loaded.name[0], 0) << c.what << ": the state is left zeroed";
    }

    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kSearcherKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // With the value gone the raw read succeeds but is empty, and Load still answers false.
    RegDeleteValue(key, kSearchCriteriaValue);
    RegCloseKey(key);
    TSearcherState loaded;
    auto loadedTags = NewIntList();
    EXPECT_FALSE(LoadSearchCriteria(loaded, loadedTags.get())) << "no value";
}

TEST_F(SearchPersistence, DatesThatAreNoDateLoadAsNow) {
    TSearcherState state = KnownState();
    state.dateFrom = std::numeric_limits<double>::quiet_NaN();
    // NaN fails the finite test and 1e300 lies past the year 9999, so both should become the
    // current time, bracketed by before and after.
    state.dateTo = 1e300;
    auto tags = NewIntList();
    ASSERT_TRUE(SaveSearchCriteria(state, tags.get()));
    const double before = kv::DateFromDateTime(QDateTime::currentDateTime());
    TSearcherState loaded;
    ASSERT_TRUE(LoadSearchCriteria(loaded, tags.get()));
    const double after = kv::DateFromDateTime(QDateTime::currentDateTime());
    for (double date : {loaded.dateFrom, loaded.dateTo}) {
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
    }
    QString owner;
    ASSERT_TRUE(GetFieldText(loaded.owner, sizeof loaded.owner, owner));
    EXPECT_EQ(owner, "Zoë") << "the rest of the search is kept";
}

TEST_F(SearchPersistence, FieldTextsAreCutAtACharacterBoundary) {
    char field[5];
    PutFieldText(field, sizeof field, "abcdef");
    EXPECT_EQ(QByteArray(field, 5), QByteArray("abcd\0", 5));
    // "abcé" is five UTF-8 bytes, and the last two form é, so only "abc" fits before the NUL.
    PutFieldText(field, sizeof field, "abcé");  // é takes two bytes: it does not fit whole
    EXPECT_EQ(QByteArray(field, 5), QByteArray("abc\0\0", 5));
    QString text;
    EXPECT_TRUE(GetFieldText(field, sizeof field, text));
    EXPECT_EQ(text, "abc");
}

TEST_F(SearchPersistence, AFailedWriteKeepsThePreviousValue) {
    auto tags = NewIntList();
    ASSERT_TRUE(SaveSearchCriteria(KnownState(), tags.get()));
    const QByteArray before = StoredValue();
    // With the key readable only, the save must fail and the earlier value must stay as it was.
    ASSERT_EQ(RegSetKeyAccess(HKEY_CURRENT_USER, kSearcherKey, KeyAccess::Read), ERROR_SUCCESS);
    TSearcherState other = KnownState();
    other.advancedPage = 0;
    EXPECT_FALSE(SaveSearchCriteria(other, tags.get()));
    EXPECT_EQ(StoredValue(), before);
}

}  // namespace
