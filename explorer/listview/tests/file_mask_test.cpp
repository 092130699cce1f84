/*
 * Checks MatchesFileMask against a table of masks and names. Matching ignores case, also for
 * non-ASCII letters such as Ä. Both * and ? work as wildcards, and * matches even an empty name.
 * Bracket sets and ranges accept ! to negate them, and a bracket that is left open matches
 * nothing.
 */
#include <gtest/gtest.h>

#include "explorer/listview/file_mask.h"

using kv::explorer::MatchesFileMask;

TEST(MatchesFileMask, MaskTable) {
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.JPG", "a.jpg", true},         {"*.JPG", "B.JPG", true},         {"*.JPG", "a.jpeg", false},
        {"*THUMB*", "thumb1.jpg", true},  {"*THUMB*", "mythumbs", true},    {"*THUMB*", "thum.jpg", false},
        {"*.*", "README", true},          {"*.*", "a.b", true},             {"*.?", "README", false},
        {"?.txt", "a.txt", true},         {"?.txt", "ab.txt", false},       {"*", "", true},
        {"[a-c]*", "Banana", true},       {"[a-c]*", "dog", false},         {"[!a-c]*", "banana", false},
        {"[!a-c]*", "dog", true},         {"[xyz].txt", "Y.TXT", true},     {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},         {"*a", "banana", true},           {"[abc", "a", false},
        {"Ä*", "äpfel.jpg", true},
    };
    // A failing case prints its mask and name.
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileMask(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)), c.matches)
            << c.mask << " vs " << c.name;
}
