#include <QDate>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/routines/short_date.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/preview/file_palette.h"
#include "viewer/preview/picture_comments.h"

namespace kv::viewer {
namespace {

TEST(FilePalette, FormatsAValidCommentDateAndKeepsAnythingElse) {
    const QString date = TFilePalette::FormatCommentDate(QStringLiteral("2001:05:17 10:22:33"));
    EXPECT_EQ(date, ShortDateText(QDate(2001, 5, 17)));
    EXPECT_TRUE(date.contains(QStringLiteral("2001"))) << date.toStdString();
    for (const char* kept : {"unknown", "2001:13:40 10:22:33", "", "20x1:05:17"})
        EXPECT_EQ(TFilePalette::FormatCommentDate(QString::fromLatin1(kept)), QString::fromLatin1(kept)) << kept;
}

TEST(FilePalette, ReadsSizeInKilobytesAndTheTag) {
    const QString folder = test::Sandbox::instance().makeFolder(QStringLiteral("palette"));
    QByteArray tag(128, '\0');
    tag.replace(0, 6, "TAGAir");
    const QString song = folder + QStringLiteral("/song.mp3");
    test::WriteFile(song, QByteArray(3000 - 128, 'a') + tag);
    TFilePalette palette;
    palette.ReadFile(song);
    EXPECT_TRUE(palette.HasTag);
    EXPECT_EQ(palette.Title, QStringLiteral("Air"));
    EXPECT_EQ(palette.SizeText, QStringLiteral("2"));  // 3000 / 1024, truncated
    EXPECT_FALSE(palette.DateText.isEmpty());

    palette.ReadFile(folder + QStringLiteral("/missing.mp3"));
    EXPECT_FALSE(palette.HasTag);
    EXPECT_TRUE(palette.Title.isEmpty());
    EXPECT_EQ(palette.SizeText, QStringLiteral("0"));
}

TEST(PictureComments, ListsTheCommentsOrSaysThereAreNone) {
    const QString folder = test::Sandbox::instance().makeFolder(QStringLiteral("comments"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString plain = folder + QStringLiteral("/plain.png");
    ASSERT_TRUE(picture.save(plain));
    EXPECT_EQ(ReadPictureComments(plain), QStringList{kNoComments});

    picture.setText(QStringLiteral("Description"), QStringLiteral("harbour at dusk"));
    const QString commented = folder + QStringLiteral("/commented.jpg");
    ASSERT_TRUE(picture.save(commented));
    const QStringList lines = ReadPictureComments(commented);
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("harbour at dusk"))) << lines.join(QLatin1Char('|')).toStdString();

    const QString broken = folder + QStringLiteral("/broken.jpg");
    test::WriteFile(broken, "not a picture");
    EXPECT_EQ(ReadPictureComments(broken), QStringList{kNoComments});
}

}  // namespace
}  // namespace kv::viewer
