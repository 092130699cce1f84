/*
 * Pins the grid search's row-splitting, quoting and criteria-array helpers by their outputs. Each
 * delimiter yields a token, so neighbouring delimiters give empty tokens. Those empty tokens are
 * dropped only when rows become "field|token" lines.
 */
#include <gtest/gtest.h>

#include "orvanta/search/grid_criteria.h"

namespace {

using namespace kv::orvanta;

TEST(GridCriteria, SplitsRowsIntoTokensKeepingEmptyOnes) {
    struct Case {
        QString text;
        QStringList tokens;
    };
    // A comma followed by a blank leaves an empty token between them, a carriage return ends the
    // row, and a bar also separates words.
    const Case cases[] = {
        {"John, \"Susan birthday\"", {"John", "", "Susan birthday", ""}},
        {"a,b", {"a", "b"}},
        {"two  blanks", {"two", "", "blanks"}},
        {"first\rsecond line", {"first"}},
        {"\"open phrase", {"open phrase"}},    // no closing quote: the rest without its ends
        {"\"\" x", {"\" x"}},                   // two quotes in a row: the same
        {"", {""}},
        {"Zoë|Łódź", {"Zoë", "Łódź"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitRowWords(c.text), c.tokens) << c.text.toStdString();
}

TEST(GridCriteria, ATextWithoutDelimiterIsOneTokenAndEmptiesTheText) {
    QString text = QStringLiteral("word");
    EXPECT_EQ(SplitFirstWord(text), QStringLiteral("word"));
    EXPECT_TRUE(text.isEmpty());
}

TEST(GridCriteria, RowWordsBecomeOneLinePerNonEmptyToken) {
    QStringList lines;
    AddRowWords(lines, QStringLiteral("9"), QStringLiteral("John, \"Susan birthday\""));
    AddRowWords(lines, QStringLiteral("KeywordId"), QStringLiteral(" 12 7"));
    // The text is only delimiters, so every token is empty and no line is added.
    AddRowWords(lines, QStringLiteral("Label"), QStringLiteral(" ;, "));
    EXPECT_EQ(lines, QStringList({"9|John", "9|Susan birthday", "KeywordId|12", "KeywordId|7"}));
}

TEST(GridCriteria, QuotesOnlyWhatIsNotQuotedAlready) {
    // A lone quote counts as both ends: Quote leaves it as it is and Unquote strips it to nothing.
    // Quote and Unquote both leave half-quoted texts alone.
    const std::tuple<QString, QString, QString> cases[] = {
        // text, quoted, unquoted
        {"two words", "\"two words\"", "two words"},
        {"\"phrase\"", "\"phrase\"", "phrase"},
        {"\"half", "\"half", "\"half"},
        {"half\"", "half\"", "half\""},
        {"\"", "\"", ""},
    };
    for (const auto& [text, quoted, unquoted] : cases) {
        EXPECT_EQ(Quote(text), quoted) << text.toStdString();
        EXPECT_EQ(Unquote(text), unquoted) << text.toStdString();
    }
}

TEST(GridCriteria, TagNamesAreJoinedByTheirFirstDelimiter) {
    // The expected text puts "; " after the first name and two blanks after each later one, and
    // only "Ben junior" is quoted.
    EXPECT_EQ(TagsDisplayText({"Anna", "Ben junior", "a;b c", "x,y"}),
              QStringLiteral("Anna; \"Ben junior\"  a;b c  x,y  "));
    EXPECT_EQ(TagsDisplayText({}), QString());
}

TEST(GridCriteria, LinesBecomeTheCriteriaArraySplitAtTheirFirstBar) {
    const kv::Variant array = CriteriaArrayFromLines({"9|John", "3|2048|10240"});
    ASSERT_EQ(array.dimCount(), 2);
    EXPECT_EQ(array.highBound(1), 1);
    // Only the first bar splits a line, so "3|2048|10240" keeps "2048|10240" whole in column 1.
    EXPECT_EQ(array.element({1, 0}).toString(), QStringLiteral("3"));
    EXPECT_EQ(array.element({1, 1}).toString(), QStringLiteral("2048|10240"));
    EXPECT_EQ(GridFieldName(QStringLiteral("Artist")), QStringLiteral("PhotographerName"));
    EXPECT_EQ(GridFieldName(QStringLiteral("Size")), QString());
}

}  // namespace
