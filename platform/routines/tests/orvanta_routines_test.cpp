#include "platform/routines/orvanta_routines.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/registry/winreg.h"
#include "platform/shell/native_path.h"
#include "tests/support/folder_picker.h"
#include "tests/support/sandbox.h"
#include "tests/support/screenshots.h"
#include "tests/support/when_modal.h"

namespace kv::OrvantaRoutines {
namespace {

TEST(OrvantaRoutines, ExtensionTestsMatchWholeExtensions) {
    struct Case {
        const char* name;
        bool image, video, sound, media, mediaWithVideo;
    } cases[] = {
        {"photo.JPEG", true, false, false, true, true},
        {"photo.jpg", true, false, false, true, true},
        {"/a.b/photo.Jpg", true, false, false, true, true},
        {"photo", false, false, false, false, false},
        {"photo.", false, false, false, false, false},
        {"a.txt", false, false, false, false, false},
        {"dir.jpg/readme", false, false, false, false, false},  // the dot is in a folder name
        // Parts of listed extensions are not extensions of the list.
        {"x.pg", false, false, false, false, false},   // inside *.JPG and *.MPG
        {"x.jp", false, false, false, false, false},   // inside *.JPG
        {"x.jpe", false, false, false, false, false},  // inside *.JPEG
        {"x.JPGX", false, false, false, false, false},
        {"x.cmp.wav", false, false, true, true, true},  // the run-together "*.CMP*.WAV" holds both
        {"song.mp3", false, false, true, true, true},
        {"clip.avi", false, true, false, false, true},
        {"a.cmp", true, false, false, true, true},
        {"clip.rm", false, true, false, false, true},  // a video, though RM lies inside *.RMI
        {"clip.rmi", false, false, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsImageFile(c.name), c.image) << c.name;
        EXPECT_EQ(IsVideoFile(c.name), c.video) << c.name;
        EXPECT_EQ(IsSoundFile(c.name), c.sound) << c.name;
        EXPECT_EQ(IsMediaFile(c.name, false), c.media) << c.name;
        EXPECT_EQ(IsMediaFile(c.name, true), c.mediaWithVideo) << c.name;
    }
}

TEST(OrvantaRoutines, FileSizeOf) {
    const QString folder = test::Sandbox::instance().makeFolder("routines-size");
    QFile empty(QDir(folder).filePath("empty.bin"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // A sparse file beyond 4 GiB: the size must not wrap to 32 bits.
    QFile big(QDir(folder).filePath("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(5) << 30));
    big.close();

    EXPECT_EQ(FileSizeOf(QDir(folder).filePath("empty.bin")), 0);
    EXPECT_EQ(FileSizeOf(QDir(folder).filePath("missing.bin")), -1);
    EXPECT_EQ(FileSizeOf(folder), 0);
    EXPECT_EQ(FileSizeOf(""), -1);  // not the current folder
    // A name that is not UTF-8 is reached through its own bytes.
    const QString raw = shell::PathFromBytes(shell::PathToBytes(folder) + "/caf\xe9.bin");
    const int fd = ::open(shell::PathToBytes(raw).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "four", 4), 4);
    ::close(fd);
    EXPECT_EQ(FileSizeOf(raw), 4);
    SetFileDate(raw, QDateTime(QDate(2003, 4, 5), QTime(6, 7, 8)));
    EXPECT_EQ(GetFileDate(raw), QDateTime(QDate(2003, 4, 5), QTime(6, 7, 8)));
    ::unlink(shell::PathToBytes(raw).constData());  // beyond the reach of Qt's sandbox cleanup
    EXPECT_EQ(FileSizeOf(QDir(folder).filePath("big.bin")), qint64(5) << 30);

    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    EXPECT_EQ(FileSizeOf("big.bin"), qint64(5) << 30);  // relative to the current folder
    QDir::setCurrent(previous);
}

TEST(OrvantaRoutines, FileDatesInTwoSecondSteps) {
    const QString folder = test::Sandbox::instance().makeFolder("routines-date");
    const QString path = QDir(folder).filePath("a.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    const QDateTime odd(QDate(2001, 5, 17), QTime(10, 22, 33, 500));
    SetFileDate(path, odd);
    EXPECT_EQ(GetFileDate(path), QDateTime(QDate(2001, 5, 17), QTime(10, 22, 32)));
    EXPECT_EQ(FileSizeOf(path), 1);  // setting the date leaves the content alone

    // Held open by someone else: the date is still the file's own.
    QFile holder(path);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    EXPECT_EQ(GetFileDate(path), QDateTime(QDate(2001, 5, 17), QTime(10, 22, 32)));
    holder.close();

    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    EXPECT_EQ(GetFileDate(QDir(folder).filePath("missing.jpg")), today);
    SetFileDate(path, QDateTime(QDate(1970, 1, 2), QTime(0, 0)));  // no DOS form: left as it was
    EXPECT_EQ(GetFileDate(path).date(), QDate(2001, 5, 17));
}

TEST(OrvantaRoutines, StreamAndVariantCarryTheSameBytes) {
    const QByteArray bytes("\x00\x01\xFFjpeg", 7);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write(bytes);
    QVariant data;
    StreamToVariant(stream, data);
    EXPECT_EQ(stream.pos(), bytes.size());

    QBuffer back;
    ASSERT_TRUE(VariantToStream(data, back));
    EXPECT_EQ(back.pos(), 0);
    EXPECT_EQ(back.readAll(), bytes);

    QBuffer untouched;
    EXPECT_FALSE(VariantToStream(QVariant(42), untouched));
    EXPECT_FALSE(VariantToStream(QVariant(), untouched));
}

TEST(OrvantaRoutines, FitLabelTextShortensByTheAverageCharacterWidth) {
    QLabel label;
    label.move(10, 0);
    label.setText(QString(20, QLatin1Char('m')));
    const int tw = label.fontMetrics().horizontalAdvance(label.text());
    const int avg = tw / 20;
    ASSERT_GT(avg, 0);
    QString text;
    FitLabelText(&label, tw + 40, text);
    EXPECT_EQ(text, label.text());
    FitLabelText(&label, 40 + 12 * avg, text);
    EXPECT_EQ(text, QString(12, QLatin1Char('m')) + "...");
    FitLabelText(&label, 20, text);
    EXPECT_EQ(text, "...");

    // Captions with no width at all never divide by zero.
    label.setText(QString(5, QChar(0x200B)));
    FitLabelText(&label, 0, text);
    EXPECT_TRUE(text.endsWith("..."));
    label.setText(QString());
    FitLabelText(&label, 0, text);
    EXPECT_EQ(text, QString());
}

TEST(OrvantaRoutines, FileTypeNameIsTheExtensionKeysDefaultValue) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ".jpg", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetString(key, "", "jpegfile");
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ".jpg\\sub", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetString(key, "", "not an extension");
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ".png", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetString(key, "", "pngfile");
    RegCloseKey(key);
    ASSERT_EQ(RegSetKeyAccess(HKEY_CLASSES_ROOT, ".png", KeyAccess::Read), ERROR_SUCCESS);
    // The registry store outlives the test: a repeat must be able to write the key again.
    const auto writable = qScopeGuard([] { RegSetKeyAccess(HKEY_CLASSES_ROOT, ".png", KeyAccess::Full); });
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, ".bin", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetDword(key, "", 7);
    RegCloseKey(key);

    struct Case {
        const char* extension;
        const char* name;
    } cases[] = {
        {".jpg", "jpegfile"},
        {".none", ""},
        {".png", "pngfile"},  // read-only to this user, still readable
        {".bin", ""},  // the default value is no text
        {".jpg\\sub", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        QString name = "stale";
        GetFileTypeName(c.extension, name);
        EXPECT_EQ(name, c.name) << c.extension;
    }
}

TEST(OrvantaRoutines, TempDirectoryEndsWithASeparator) {
    QString path;
    GetTempDirectory(path);
    EXPECT_TRUE(path.endsWith('/'));
    EXPECT_TRUE(QFileInfo(path).isDir());

    // A temporary folder that is missing stays missing rather than becoming the root folder.
    const QByteArray saved = qgetenv("TMPDIR");
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", "/no/such/temporary/folder");
    GetTempDirectory(path);
    if (wasSet) qputenv("TMPDIR", saved); else qunsetenv("TMPDIR");
    EXPECT_EQ(path, "/no/such/temporary/folder/");
}

// The folder dialog picks a folder: it renames and deletes nothing on the way.
TEST(OrvantaRoutines, BrowseForFolderPicksAFolderAndChangesNone) {
    const QString root = kv::test::Sandbox::instance().makeFolder("browse-for-folder");
    QDir(root).mkpath("keep");
    kv::test::PickerEdits edits;
    kv::test::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        edits = kv::test::ProbePickerEdits(dialog, root + "/keep");
        kv::test::Grab(&dialog, QStringLiteral("browse-for-folder"));
        dialog.selectFile(root + "/keep");
        static_cast<QDialog&>(dialog).accept();  // QFileDialog keeps its accept() protected
    });
    QString folder;
    BrowseForFolder(QStringLiteral("Conversion Wizard"), BIF_RETURNONLYFSDIRS, QString(), 0, folder);
    EXPECT_FALSE(edits.renameStarts);
    EXPECT_FALSE(edits.renameOffered);
    EXPECT_FALSE(edits.deleteOffered);
    EXPECT_EQ(folder, root + "/keep");
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep"});
}

}  // namespace
}  // namespace kv::OrvantaRoutines
