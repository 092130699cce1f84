#include <gtest/gtest.h>

#include "platform/shell/tests/qstring_printer.h"
#include "viewer/core/filter_lists.h"
#include "viewer/core/kind_filters.h"

using namespace kv::viewer;

TEST(FilterLists, JoinAndSplitAreInverse) {
    const QStringList masks{"*.JPG", "*.JPEG", "*.QT"};
    EXPECT_EQ(JoinFilterList(masks), "*.JPG;*.JPEG;*.QT;");
    EXPECT_EQ(SplitFilterString("*.JPG;*.JPEG;*.QT;"), masks);
    EXPECT_EQ(JoinFilterList({}), "");
    EXPECT_EQ(SplitFilterString(""), QStringList());
    // Text after the last ";" is no mask.
    EXPECT_EQ(SplitFilterString("*.JPG;*.PN"), QStringList({"*.JPG"}));
}

TEST(FilterLists, TypesOfMaskString) {
    const struct {
        const char* masks;
        QStringList types;
    } cases[] = {
        {"*.JPG;*.JPEG;", {"JPG", "JPEG"}},
        {"*.ICO;*.BMP;*.CMP", {"ICO", "BMP", "CMP"}},  // a last type without ";"
        {"*.A;;*.B;", {"A", "", "B"}},                 // empty types are kept as collected
        {"J*P.G;", {"JPG"}},                           // "*" and "." are dropped anywhere
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TypesOfMaskString(QString::fromLatin1(c.masks)), c.types) << c.masks;
    EXPECT_EQ(TypesOfMaskString(DefaultMaskString(mkImages)).size(), 18);
    EXPECT_EQ(MaskStringOfTypes({"ASF", "AVI"}), "*.ASF;*.AVI;");
}

TEST(FilterLists, NewTypesAndTypedText) {
    EXPECT_FALSE(IsNewFileType({"GIF", "JPG"}, "jpg"));
    EXPECT_TRUE(IsNewFileType({"GIF", "JPG"}, "JPEG"));

    const struct {
        const char* typed;
        const char* cleaned;  // empty: refused
    } cases[] = {{"jpg", "JPG"}, {"  *.webp ", "WEBP"}, {".tar.gz", "TARGZ"}, {"", ""},
                 {"   ", ""},     {"*.", ""},            {"a;b", ""}};
    for (const auto& c : cases) {
        QString error;
        const QString cleaned = CleanTypedFileType(QString::fromLatin1(c.typed), &error);
        EXPECT_EQ(cleaned, QString::fromLatin1(c.cleaned)) << c.typed;
        EXPECT_EQ(error.isEmpty(), !cleaned.isEmpty()) << c.typed;
    }
}

TEST(KindFilters, TheTagRecordsWhichSetTheListHolds) {
    KindFilters filters;
    filters.General(mkImages) = {"*.JPG", "*.GIF"};
    filters.General(mkOthers) = {"*.TXT"};
    filters.Wizard(mkSounds) = {"*.MP3"};
    EXPECT_EQ(filters.ListViewTag(), 0);

    // Every list of the set, images first, each in its own order.
    EXPECT_EQ(filters.ApplyKindFilters(fsGeneral, false), QStringList({"*.JPG", "*.GIF", "*.TXT"}));
    EXPECT_EQ(filters.ListViewTag(), 1);
    EXPECT_EQ(filters.ApplyKindFilters(fsGeneral, false), std::nullopt);  // held already
    EXPECT_TRUE(filters.ApplyKindFilters(fsGeneral, true).has_value());   // forced

    EXPECT_EQ(filters.ApplyKindFilters(fsWizard, false), QStringList({"*.MP3"}));
    EXPECT_EQ(filters.ListViewTag(), 2);
    EXPECT_TRUE(filters.ApplyKindFilters(fsGeneral, false).has_value());  // a folder change goes back

    filters.FiltersCleared();
    EXPECT_TRUE(filters.ApplyKindFilters(fsGeneral, false).has_value());
}
