#include <gtest/gtest.h>

#include "platform/com/hresult.h"
#include "platform/shell/tests/qstring_printer.h"
#include "viewer/core/viewer_texts.h"

using namespace kv::viewer;

TEST(ViewerTexts, PicturesAreNamedByAWholeListedExtension) {
    const struct {
        const char* name;
        bool picture;
    } cases[] = {{"/p/a.jpg", true}, {"/p/a.JPEG", true}, {"/p/x.jp", false},  {"/p/x.pg", false},
                 {"/p/x.txt", false}, {"/p/x", false},     {"/p/x.", false},   {"/p.jpg/x", false},
                 {"/p/.bmp", true},   {"/p/x.jpgx", false}};
    for (const auto& c : cases) EXPECT_EQ(IsPictureName(QString::fromLatin1(c.name)), c.picture) << c.name;
}

TEST(ViewerTexts, ShellOpenResults) {
    EXPECT_EQ(OpenFailureMessage(2), "file not found");
    EXPECT_EQ(OpenFailureMessage(3), "path not found");
    for (int code : {5, 8, 31, 32, 1155, 1223})
        EXPECT_EQ(OpenFailureMessage(code), QStringLiteral("No accociated program found %1").arg(code));
    EXPECT_EQ(OpenFailureMessage(33), "");
    EXPECT_EQ(OpenFailureMessage(42), "");
    // Failures without a text of their own still say something.
    EXPECT_EQ(OpenFailureMessage(0), "The file could not be opened (error 0).");
    EXPECT_EQ(OpenFailureMessage(26), "The file could not be opened (error 26).");
}

TEST(ViewerTexts, HintsAndStatusLines) {
    EXPECT_EQ(LongHint("One Image|Print one image pr. page"), "Print one image pr. page");
    EXPECT_EQ(ShortHint("One Image|Print one image pr. page"), "One Image");
    EXPECT_EQ(LongHint("Select all files"), "Select all files");
    EXPECT_EQ(FilesCountText(3), "Files: 3");
    EXPECT_EQ(FolderTitleText(""), "Folder: ");
    EXPECT_EQ(ComErrorText(REGDB_E_CLASSNOTREG), "Class not registered");
    EXPECT_EQ(ComErrorText(static_cast<HRESULT>(0x80041234u)), "OLE error 80041234");
}
