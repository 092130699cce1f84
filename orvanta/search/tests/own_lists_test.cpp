/*
 * Checks the storage rules that the reference-counted string and integer lists share, and where
 * they differ. String Get is bounded by the capacity and integer Get by the count. Integer GetText
 * puts a blank before each value, while string GetText joins items with CR LF.
 */
#include <gtest/gtest.h>

#include "orvanta/search/int_list.h"
#include "orvanta/search/string_list.h"

namespace {

using namespace kv::orvanta;

TEST(OwnLists, GrowInStepsOfFiftyAndClearBackToFifty) {
    auto strings = NewStringList();
    auto ints = NewIntList();
    EXPECT_EQ(strings->Capacity(), 50);
    EXPECT_EQ(ints->Capacity(), 50);
    // Over 101 adds, the 51st add grows the capacity from 50 to 100 and the 101st grows it to 150.
    for (int i = 0; i < 101; ++i) {
        strings->Add(QString::number(i));
        ints->Add(i);
        if (i == 49) {
            EXPECT_EQ(strings->Capacity(), 50);
        }
        if (i == 50) {
            EXPECT_EQ(strings->Capacity(), 100);
            EXPECT_EQ(ints->Capacity(), 100);
        }
    }
    EXPECT_EQ(strings->Capacity(), 150);
    EXPECT_EQ(ints->Capacity(), 150);
    EXPECT_EQ(strings->Get(100), "100");
    EXPECT_EQ(ints->Get(100), 100);

    ints->ResetCount();
    EXPECT_EQ(ints->Count(), 0);
    EXPECT_EQ(ints->Capacity(), 150) << "ResetCount keeps the storage";
    strings->Clear();
    ints->Clear();
    EXPECT_EQ(strings->Capacity(), 50);
    EXPECT_EQ(ints->Capacity(), 50);
    EXPECT_EQ(strings->Get(0), "") << "Clear empties the slots";
}

TEST(OwnLists, GetChecksCapacityForStringsButCountForIntegers) {
    auto strings = NewStringList();
    auto ints = NewIntList();
    // Nothing has been added, yet slot 0 is below the starting capacity of 50, so the string list
    // answers empty while the integer list throws.
    EXPECT_EQ(strings->Get(0), "");
    EXPECT_THROW(ints->Get(0), EIndexOutOfBounds);
    EXPECT_THROW(strings->Get(-1), EIndexOutOfBounds);
    EXPECT_THROW(ints->Get(-1), EIndexOutOfBounds);
    EXPECT_THROW(strings->Get(50), EIndexOutOfBounds);

    // Put writes any slot below the capacity and leaves the count alone.
    ints->Put(9, 49);
    strings->Put("x", 49);
    EXPECT_EQ(ints->Count(), 0);
    EXPECT_EQ(strings->Get(49), "x");
    EXPECT_THROW(ints->Put(1, 50), EIndexOutOfBounds);

    // A slot past the count keeps what it last held.
    strings->Add("a");
    strings->Add("b");
    // Deleting "b" lowers the count to 1, but slot 1 keeps "b".
    strings->Delete(1);
    EXPECT_EQ(strings->Count(), 1);
    EXPECT_EQ(strings->Get(1), "b");
}

TEST(OwnLists, InsertDeleteAndCapacityRefuseIndexesOutsideTheList) {
    auto ints = NewIntList();
    for (int value : {1, 2, 3})
        ints->Add(value);
    // Inserting at the count appends, giving 1 2 3 9, then 0 1 2 3 9; deleting index 2 then drops
    // the value 2.
    ints->Insert(9, 3);  // at the end
    ints->Insert(0, 0);
    ints->Delete(2);
    EXPECT_EQ(ints->GetText(), " 0 1 3 9");

    auto strings = NewStringList();
    strings->Add("a");
    for (int index : {-1, 2})
        EXPECT_THROW(strings->Insert("x", index), EIndexOutOfBounds) << index;
    for (int index : {-1, 1})
        EXPECT_THROW(strings->Delete(index), EIndexOutOfBounds) << index;
    // The count is 4 here, so 3 is below it.
    EXPECT_THROW(ints->SetCapacity(3), EIndexOutOfBounds) << "a capacity below the count";
    EXPECT_THROW(ints->SetCapacity(-1), EIndexOutOfBounds);
    EXPECT_EQ(ints->GetText(), " 0 1 3 9") << "a refused call changes nothing";
    EXPECT_EQ(strings->GetText(), "a");

    // A capacity equal to the count is allowed; the next Add finds no free slot and grows the
    // capacity by 50, to 54.
    ints->SetCapacity(4);
    ints->Add(5);  // full: grows by 50
    EXPECT_EQ(ints->Capacity(), 54);
}

TEST(OwnLists, TextsAndSearches) {
    auto ints = NewIntList();
    EXPECT_EQ(ints->GetText(), "");
    ints->Add(12);
    ints->Add(7);
    EXPECT_EQ(ints->GetText(), " 12 7");
    // index starts at 5 to show that IndexOf overwrites it whether it finds the value or not.
    int32_t index = 5;
    EXPECT_TRUE(ints->IndexOf(7, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(ints->IndexOf(8, index));
    EXPECT_EQ(index, -1);

    auto strings = NewStringList();
    EXPECT_EQ(strings->GetText(), "");
    strings->Add("a");
    strings->Add("b");
    EXPECT_EQ(strings->GetText(), "a\r\nb");
    strings->Add("Beach");
    strings->Add("beach ball");
    EXPECT_EQ(strings->IndexOf("beach ball"), 3);
    EXPECT_EQ(strings->IndexOf("Beach ball"), -1);
    // Substring search is case-sensitive: "each" first matches "Beach" at 2, and skipping 2 finds
    // "beach ball" at 3.
    EXPECT_EQ(strings->IndexOfPart("each"), 2);
    EXPECT_EQ(strings->IndexOfPartExcept("each", 2), 3);
    EXPECT_EQ(strings->IndexOfPart(""), -1);

    auto copy = NewStringList();
    copy->AddStrings(strings.get());
    EXPECT_EQ(copy->GetText(), strings->GetText());
    auto intCopy = NewIntList();
    intCopy->AddList(ints.get());
    EXPECT_EQ(intCopy->GetText(), " 12 7");
}

}  // namespace
