#include "platform/shellverbs/file_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/shellverbs/id_list_array.h"

namespace kv::shellverbs {
namespace {

TEST(FileClipboard, CarriesEveryFormatAndReadsBackPathsAndOperation) {
    const QStringList paths{QStringLiteral("/tmp/a b/ü.jpg"), QStringLiteral("/tmp/c#1.png")};
    const QByteArray idArray("\x01\x02", 2);
    const auto data = MakeFileClipboardData(paths, ClipboardOperation::Cut, idArray);

    EXPECT_EQ(data->data(kCopiedFilesFormat),
              QByteArray("cut\nfile:///tmp/a%20b/%C3%BC.jpg\nfile:///tmp/c%231.png"));
    EXPECT_EQ(data->urls().size(), 2);
    EXPECT_EQ(data->text(), paths.join(QLatin1Char('\n')));
    EXPECT_EQ(data->data(kShellIdListArrayFormat), idArray);

    const ClipboardFiles files = ReadClipboardFiles(data.get());
    EXPECT_EQ(files.paths, paths);
    EXPECT_EQ(files.operation, ClipboardOperation::Cut);
}

TEST(FileClipboard, UriListIsACopyUnlessMarkedCutAndRemoteUrisAreLeftOut) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/x/y")), QUrl(QStringLiteral("https://example.org/z"))});
    const ClipboardFiles files = ReadClipboardFiles(&data);
    EXPECT_EQ(files.paths, QStringList{QStringLiteral("/x/y")});
    EXPECT_EQ(files.operation, ClipboardOperation::Copy);
    data.setData(kCutSelectionFormat, "1");
    EXPECT_EQ(ReadClipboardFiles(&data).operation, ClipboardOperation::Cut);
    EXPECT_TRUE(ReadClipboardFiles(nullptr).isEmpty());
}

TEST(FileClipboard, PictureIsAddedBesideTheFiles) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setMimeData(MakeFileClipboardData({QStringLiteral("/p/q.jpg")}, ClipboardOperation::Copy).release());
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    PutImageBesideFiles(clipboard, picture);

    const QMimeData* now = clipboard.mimeData();
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->hasImage());
    EXPECT_EQ(ReadClipboardFiles(now).paths, QStringList{QStringLiteral("/p/q.jpg")});
    clipboard.clear();
}

}  // namespace
}  // namespace kv::shellverbs
