/*
 * Tests the word scanner through a helper that drains it, the criteria list it feeds into a
 * two-column string array, and FloatToStr under two locales.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "orvanta/search/search_criteria.h"

namespace {

using namespace kv::orvanta;

QStringList Words(const QString& text) {
    TSearchWordScanner scanner;
    scanner.SetText(text);
    QStringList words;
    QString word;
    while (scanner.NextWord(word))
        words << word;
    EXPECT_TRUE(word.isEmpty()) << "the last call leaves the word empty";
    return words;
}

TEST(TSearchWordScanner, SplitsWordsAndPhrases) {
    struct Case {
        QString text;
        QStringList words;
    };
    // A quote ends a plain word, so "word\"a phrase\"" and "\"ab\"cd" split there. An empty phrase
    // is skipped because the scanner keeps looking until it has a non-empty word. An unterminated
    // phrase takes the rest of the text.
    const Case cases[] = {
        {"John Skiing", {"John", "Skiing"}},
        {"one;two,three four", {"one", "two", "three", "four"}},
        {"\"Susan birthday\" cake", {"Susan birthday", "cake"}},
        {"word\"a phrase\"", {"word", "a phrase"}},
        {"\"a;b, c\"", {"a;b, c"}},
        {" ;, ;,", {}},
        {"", {}},
        {"word \"", {"word"}},
        {"\"two words", {"two words"}},
        {"\"\" after", {"after"}},
        {"\"\"", {}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"Zoë;Łódź", {"Zoë", "Łódź"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(c.text), c.words) << c.text.toStdString();
}

TEST(TSearchWordScanner, CutsOverlongWordsWithoutSplittingACharacter) {
    EXPECT_EQ(Words(QString(200, 'x')), QStringList{QString(199, 'x')});
    // A character outside the basic plane that would straddle the cut is left out whole.
    const QString word = QString(198, 'x') + QString::fromUcs4(U"\U0001F600") + "y";
    // 198 x's, a two-unit surrogate pair and y make 201 units. The cut at 199 ends on the high
    // surrogate, which is chopped, leaving 198 characters.
    EXPECT_EQ(Words(word), QStringList{QString(198, 'x')});
}

TEST(TSearchCriteria, BuildsATwoColumnStringArrayInTheOrderAdded) {
    TSearchCriteria criteria;
    TSearchWordScanner scanner;
    scanner.SetText("John \"Susan birthday\"");
    criteria.AddWords(scanner, "PhotoName");
    criteria.Add("KeywordId", "12");
    criteria.Add("PhotoName", "John");  // duplicates stay

    const kv::Variant array = criteria.GetAsVariant();
    EXPECT_EQ(array.type(), VT_ARRAY | VT_BSTR);
    ASSERT_EQ(array.dimCount(), 2);
    EXPECT_EQ(array.lowBound(1), 0);
    // There are four rows, 0 to 3, in the order added; row i holds the field name and then the
    // value.
    EXPECT_EQ(array.highBound(1), 3);
    EXPECT_EQ(array.lowBound(2), 0);
    EXPECT_EQ(array.highBound(2), 1);
    const char* expected[4][2] = {
        {"PhotoName", "John"}, {"PhotoName", "Susan birthday"}, {"KeywordId", "12"}, {"PhotoName", "John"}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(array.element({i, j}).toString(), expected[i][j]) << i << "," << j;
}

TEST(TSearchCriteria, NothingScannedGivesAnArrayOfNoRows) {
    TSearchCriteria criteria;
    TSearchWordScanner scanner;
    scanner.SetText(";, ,");
    criteria.AddWords(scanner, "9");
    const kv::Variant array = criteria.GetAsVariant();
    ASSERT_EQ(array.dimCount(), 2);
    EXPECT_EQ(array.lowBound(1), 0);
    // With no rows the first dimension runs from 0 to -1.
    EXPECT_EQ(array.highBound(1), -1);
}

TEST(FloatToStr, FifteenDigitsWithTheUsersSeparatorAndNoGrouping) {
    // The current default locale is kept so the test can restore it after switching locales.
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FloatToStr(46000.75), "46000.75");
    EXPECT_EQ(FloatToStr(46000), "46000");
    // Fifteen significant digits give 46000.1234567890, and the trailing zero is dropped.
    EXPECT_EQ(FloatToStr(46000.123456789012345), "46000.123456789");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToStr(46000.75), "46000,75");
    QLocale::setDefault(previous);
}

}  // namespace
