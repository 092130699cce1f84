/*
 * Tests the file clipboard round trip: the formats MakeFileClipboardData writes, how
 * ReadClipboardFiles reads copied-files lists and uri-lists, how LocalPathOfUri classifies each
 * file URI form, and the message that lists refused URIs. It also checks that MessageLines bounds
 * a long list and that PutImageBesideFiles adds a picture without losing the files.
 */
#include "platform/shellverbs/file_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/shell/native_path.h"
#include "platform/shellverbs/id_list_array.h"
#include "platform/shellverbs/message_lines.h"

#include <unistd.h>

namespace kv::shellverbs {
namespace {

TEST(FileClipboard, CarriesEveryFormatAndReadsBackPathsAndOperation) {
    const QStringList paths{QStringLiteral("/tmp/a b/ü.jpg"), QStringLiteral("/tmp/c#1.png")};
    // Opaque bytes, checked only to come back unchanged.
    const QByteArray idArray("\x01\x02", 2);
    const auto data = MakeFileClipboardData(paths, ClipboardOperation::Cut, idArray);

    // The operation is the first line, the space, ü and # are percent-encoded, and there is no
    // trailing newline.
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
    // The https URL is left out rather than listed as refused.
    EXPECT_EQ(files.paths, QStringList{QStringLiteral("/x/y")});
    EXPECT_EQ(files.operation, ClipboardOperation::Copy);
    // The cut-selection marker turns the same URL list into a cut.
    data.setData(kCutSelectionFormat, "1");
    EXPECT_EQ(ReadClipboardFiles(&data).operation, ClipboardOperation::Cut);
    EXPECT_TRUE(ReadClipboardFiles(nullptr).isEmpty());
}

// Each file URI form: taken as a local path with its name's bytes, or refused with a reason.
TEST(FileClipboard, FileUrisGiveLocalPathsAndTheDangerousFormsAreRefused) {
    char host[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even when it is
    // truncated.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    // Accepted forms include an upper-case scheme with a trailing CR, a single slash, localhost in
    // any case and this machine's own name. %E9 decodes to the raw byte, not UTF-8, and the
    // fragment is cut while %23, %3F and %25 decode to #, ? and %. Each refusal names its cause: a
    // NUL, the other host in quotes, a relative path, or no file at all.
    struct Case {
        QByteArray uri;
        FileUriKind kind;
        QByteArray path;    // the path's bytes, for a local file
        QString reasonPart;  // a part of the reason, for a refusal
    } cases[] = {
        {"file:///tmp/a%20b.jpg", FileUriKind::LocalFile, "/tmp/a b.jpg", {}},
        {"FILE:///tmp/c.jpg\r", FileUriKind::LocalFile, "/tmp/c.jpg", {}},
        {"file:/tmp/one-slash.jpg", FileUriKind::LocalFile, "/tmp/one-slash.jpg", {}},
        {"file://localhost/tmp/d.jpg", FileUriKind::LocalFile, "/tmp/d.jpg", {}},
        {"file://LocalHost/tmp/e.jpg", FileUriKind::LocalFile, "/tmp/e.jpg", {}},
        {"file://" + QByteArray(host) + "/tmp/f.jpg", FileUriKind::LocalFile, "/tmp/f.jpg", {}},
        {"file:///tmp/%E9t%E9.jpg", FileUriKind::LocalFile, "/tmp/\xE9t\xE9.jpg", {}},
        {"file:///tmp/%23%3F%25.jpg#fragment", FileUriKind::LocalFile, "/tmp/#?%.jpg", {}},
        {"file:///tmp/victim.jpg%00.png", FileUriKind::Refused, {}, "NUL"},
        {"file://otherhost/tmp/p.jpg", FileUriKind::Refused, {}, "\"otherhost\""},
        {"file://192.168.1.9/tmp/p.jpg", FileUriKind::Refused, {}, "\"192.168.1.9\""},
        {"file:rel.jpg", FileUriKind::Refused, {}, "relative"},
        {"file:../up.jpg", FileUriKind::Refused, {}, "relative"},
        {"file://", FileUriKind::Refused, {}, "names no file"},
        {"https://example.org/z.jpg", FileUriKind::NotAFile, {}, {}},
        {"/tmp/plain/path.jpg", FileUriKind::NotAFile, {}, {}},
    };
    for (const Case& c : cases) {
        QString path, reason;
        EXPECT_EQ(LocalPathOfUri(c.uri, &path, &reason), c.kind) << c.uri.toStdString();
        // Paths are compared as bytes because the %E9 case is not valid UTF-8.
        if (c.kind == FileUriKind::LocalFile) EXPECT_EQ(kv::shell::PathToBytes(path), c.path) << c.uri.toStdString();
        if (c.kind == FileUriKind::Refused) EXPECT_TRUE(reason.contains(c.reasonPart)) << reason.toStdString();
    }
}

TEST(FileClipboard, RefusedUrisAreListedAndTheOthersStillTaken) {
    QMimeData data;
    // Two refused URIs among three, and a trailing newline that must yield no entry.
    data.setData(kCopiedFilesFormat, "cut\nfile:///tmp/victim.jpg%00.png\nfile://otherhost/tmp/p\nfile:///tmp/ok.jpg\n");
    const ClipboardFiles files = ReadClipboardFiles(&data);
    EXPECT_EQ(files.paths, QStringList{QStringLiteral("/tmp/ok.jpg")});
    ASSERT_EQ(files.refused.size(), 2);
    const QString message = RefusedFilesMessage(files);
    // The message quotes the refused URI as written, still encoded.
    EXPECT_TRUE(message.contains(QStringLiteral("file:///tmp/victim.jpg%00.png"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("otherhost"))) << message.toStdString();
    EXPECT_TRUE(RefusedFilesMessage(ClipboardFiles{}).isEmpty());

    // The uri-list's comment lines are no URIs.
    QMimeData list;
    // CRLF line ends and a comment line that starts with #.
    list.setData(kUriListFormat, "# a comment\r\nfile:///tmp/x.jpg\r\n");
    EXPECT_EQ(ReadClipboardFiles(&list).paths, QStringList{QStringLiteral("/tmp/x.jpg")});
}

TEST(MessageLines, AMessageNamesAScreenfulAndSaysHowManyMore) {
    QStringList many;
    for (int i = 0; i < 100000; ++i) many.append(QStringLiteral("Cannot find \"/gone/%1.jpg\".").arg(i));
    const QString message = MessageLines(many);
    // The 20 names plus the count line make 21 lines, hence 20 carriage returns; 99980 is 100000
    // minus the 20 shown.
    EXPECT_EQ(message.count(QLatin1Char('\r')), 20);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot find \"/gone/0.jpg\".\r")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("... and 99980 more.")));
    EXPECT_EQ(MessageLines({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a\rb"));
    // 1000 characters are cut to 300, plus three dots.
    EXPECT_EQ(MessageLines({QString(1000, QLatin1Char('x'))}).size(), 303);  // one overlong name is cut
}

TEST(FileClipboard, PictureIsAddedBesideTheFiles) {
    // The test uses the real system clipboard, so a QGuiApplication must exist.
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setMimeData(MakeFileClipboardData({QStringLiteral("/p/q.jpg")}, ClipboardOperation::Copy).release());
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    PutImageBesideFiles(clipboard, picture);

    const QMimeData* now = clipboard.mimeData();
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->hasImage());
    EXPECT_EQ(ReadClipboardFiles(now).paths, QStringList{QStringLiteral("/p/q.jpg")});
    // Clearing the clipboard keeps these contents from reaching later tests.
    clipboard.clear();
}

}  // namespace
}  // namespace kv::shellverbs
