/*
 * Checks the texts of the own columns: AbbreviatedSizeKB and SizeText for sizes, DateTimeText for
 * dates, TypeText and ItemTypeName for types, and ReadFileDetails. ReadFileDetails reads a file
 * and returns its Size, Type, Modified and Attributes texts along with a size value and the
 * modification time. Files are made in the sandbox with chosen sizes, times and permissions. When
 * the path does not exist, ReadFileDetails is checked to fall back on the folder's own record of
 * the item.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "explorer/columns/detail_texts.h"
#include "platform/shell/fake_shell_folder.h"
#include "tests/support/sandbox.h"

using namespace kv::explorer;

namespace {

// A fixed locale, so separators and date order match the expected strings under any LANG.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

QString MakeFile(const QString& folder, const QString& name, qint64 size) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing sets the size without writing data, so even gigabyte files take no real disk space.
    EXPECT_TRUE(file.resize(size));  // sparse beyond what is written
    return path;
}

void SetModified(const QString& path, const QDateTime& local) {
    struct utimbuf times {};
    // Both access and modification times are set from the local time's seconds since the epoch.
    times.actime = times.modtime = time_t(local.toSecsSinceEpoch());
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

FileDetails Read(const QString& path, TGXSizeStyle style = ssAbbreviated, bool showSize = true) {
    FileDetailRequest request;
    request.path = path;
    request.showSize = showSize;
    request.sizeStyle = style;
    // The type name is looked up from a file ID with the same name as the file.
    request.typeName = ItemTypeName(kv::shell::ItemIdList::fromItem(kv::shell::kKindFile, QFileInfo(path).fileName()));
    return ReadFileDetails(request, kEnglish);
}

}  // namespace

TEST(DetailTexts, KilobytesRoundHalvesToEvenAndNeverShowZero) {
    // Bytes are divided by 1024 and rounded half to even: 1536 is 1.5 → 2, 2560 is 2.5 → 2 and
    // 3584 is 3.5 → 4, while anything under one kilobyte, 0 included, shows as 1.
    const struct { qint64 bytes, kb; } cases[] = {
        {0, 1}, {1, 1}, {10, 1}, {512, 1}, {513, 1}, {1023, 1}, {1536, 2}, {2560, 2}, {3584, 4},
        {1024 * 1024, 1024}, {qint64(5) << 30, qint64(5) << 20},
    };
    for (const auto& c : cases) EXPECT_EQ(AbbreviatedSizeKB(c.bytes), c.kb) << c.bytes;
}

TEST(DetailTexts, SizeTextGroupsThousandsInTheLocale) {
    EXPECT_EQ(SizeText(2, ssAbbreviated, kEnglish), "2KB");
    // Full style shows bytes with no unit; the abbreviated style appends KB with no space.
    EXPECT_EQ(SizeText(1536, ssFull, kEnglish), "1,536");
    EXPECT_EQ(SizeText(1234567, ssAbbreviated, kEnglish), "1,234,567KB");
    EXPECT_EQ(SizeText(123, ssFull, kEnglish), "123");
    EXPECT_EQ(SizeText(1536, ssFull, QLocale(QLocale::German, QLocale::Germany)), "1.536");
}

TEST(DetailTexts, DateLeavesOutTheTimeAtExactlyMidnightAndShowsNoTimeZone) {
    // A time of exactly midnight drops the time part; one second later it is shown.
    EXPECT_EQ(DateTimeText(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), kEnglish), "3/5/2024");
    EXPECT_EQ(DateTimeText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), kEnglish), "3/5/2024 2:07:09 PM");
    EXPECT_EQ(DateTimeText(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1)), kEnglish), "3/5/2024 12:00:01 AM");
    EXPECT_EQ(DateTimeText(QDateTime(), kEnglish), "");
}

TEST(DetailTexts, TypeTextFallsBackToTheExtension) {
    EXPECT_EQ(TypeText("JPEG image", "/x/a.jpg"), "JPEG image");
    // An empty type name falls back to the extension plus " File"; no extension, or a name ending
    // in a dot, gives no type.
    EXPECT_EQ(TypeText("", "/x/data.xyz"), "xyz File");
    EXPECT_EQ(TypeText("", "/x/noextension"), "");
    EXPECT_EQ(TypeText("", "/x/trailingdot."), "");
    // The generic binary type is no type name.
    EXPECT_EQ(ItemTypeName(kv::shell::ItemIdList::fromItem(kv::shell::kKindFile, "data.xyz")), "");
    EXPECT_FALSE(ItemTypeName(kv::shell::ItemIdList::fromItem(kv::shell::kKindFile, "a.jpg")).isEmpty());
    EXPECT_EQ(ItemTypeName(kv::shell::ItemIdList::fromItem(kv::shell::kKindFolder, "sub")), "Folder");
}

TEST(DetailTexts, FileDetailsFromTheFile) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("details");
    const QString one = MakeFile(folder, "one.xyz", 1);
    SetModified(one, QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    FileDetails d = Read(one);
    ASSERT_TRUE(d.found);
    // Texts are Size, Type, Modified and Attributes; one byte shows as 1KB, and size holds the
    // value in the shown unit, here 1.
    EXPECT_EQ(d.texts, QStringList({"1KB", "xyz File", "12/31/2023", ""}));
    EXPECT_EQ(d.size, 1);
    EXPECT_EQ(d.modified, QDateTime(QDate(2023, 12, 31), QTime(0, 0)).toMSecsSinceEpoch());

    const QString odd = MakeFile(folder, "odd", 1536);
    SetModified(odd, QDateTime(QDate(2024, 7, 1), QTime(9, 30, 4)));
    d = Read(odd, ssFull);
    // In full style the size value is in bytes; a name with no extension has no type text.
    EXPECT_EQ(d.texts, QStringList({"1,536", "", "7/1/2024 9:30:04 AM", ""}));
    EXPECT_EQ(d.size, 1536);
}

TEST(DetailTexts, SizesBeyond32BitsShowAndCount) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("big");
    const QString big = MakeFile(folder, "big.xyz", qint64(3) << 30);
    EXPECT_EQ(Read(big, ssFull).texts[0], "3,221,225,472");
    const FileDetails kb = Read(big);
    // 3 GiB is past 32 bits, 3,221,225,472 bytes or 3,145,728KB, and the size value keeps the
    // kilobyte count.
    EXPECT_EQ(kb.texts[0], "3,145,728KB");
    EXPECT_EQ(kb.size, qint64(3) << 20);
}

TEST(DetailTexts, AttributeLettersAndMissingItems) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("attributes");
    const QString readOnly = MakeFile(folder, "locked.xyz", 5);
    ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    // Mode 0444 removes write permission, which shows as R.
    EXPECT_EQ(Read(readOnly).texts[3], "R");

    const QString hidden = MakeFile(folder, ".hidden", 5);
    const FileDetails h = Read(hidden);
    // A name starting with a dot counts as hidden.
    EXPECT_EQ(h.texts[3], "H");
    EXPECT_TRUE(h.hidden);

    FileDetailRequest compressed;
    compressed.path = MakeFile(folder, "packed.xyz", 5);
    // Compression comes from the request's flag, not from the file.
    compressed.compressed = true;
    EXPECT_EQ(ReadFileDetails(compressed, kEnglish).texts[3], "C");

    // A folder row and a row the folder does not call a file-system item show no size.
    QDir(folder).mkdir("sub");
    // With showSize false the size text is empty.
    EXPECT_EQ(Read(folder + "/sub", ssAbbreviated, false).texts[0], "");

    const FileDetails missing = Read(folder + "/gone.xyz");
    EXPECT_FALSE(missing.found);
    // A missing file still gets its type from the extension; its size and time are zero.
    EXPECT_EQ(missing.texts, QStringList({"", "xyz File", "", ""}));
    EXPECT_EQ(missing.size, 0);
    EXPECT_EQ(missing.modified, 0);
}

TEST(DetailTexts, AnItemThatIsNoFileHereIsDescribedByItsFolder) {
    auto folder = std::make_shared<kv::shell::FakeShellFolder>();
    const QDateTime when(QDate(2022, 2, 2), QTime(8, 0, 0));
    // The item exists only in the fake folder, with read-only and compressed attributes, 3000
    // bytes and a write time.
    const kv::shell::ItemIdList ghost = folder->add({.name = "ghost.xyz", .fileSystem = true,
                                                     .fileAttributes = kv::shell::FILE_ATTRIBUTE_READONLY | kv::shell::FILE_ATTRIBUTE_COMPRESSED,
                                                     .size = 3000, .lastWrite = when.toMSecsSinceEpoch()});
    FileDetailRequest request;
    request.path = "/no/such/folder/ghost.xyz";
    request.showSize = true;
    request.folder = folder;
    request.relativePidl = ghost;
    // The path does not exist, so the texts come from the folder's record: 3000 bytes → 3KB and
    // attributes RC.
    const FileDetails d = ReadFileDetails(request, kEnglish);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.texts, QStringList({"3KB", "xyz File", "2/2/2022 8:00:00 AM", "RC"}));
    // Nothing known anywhere: not found.
    request.relativePidl = kv::shell::ItemIdList::fromItem(kv::shell::kKindFile, "other.xyz");
    EXPECT_FALSE(ReadFileDetails(request, kEnglish).found);
}
