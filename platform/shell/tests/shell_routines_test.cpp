/*
 * Checks the shell helper routines by calling them with fixed inputs and comparing the results:
 * number grouping, path helpers, drive letters, STRRET conversion with shell allocator accounting,
 * how the system image list picks icons, and MIME type names. Tests that change shared singletons,
 * such as the image list's search paths or the default locale, set them back afterwards so later
 * tests start from the default state. Inputs that need the file system come from folders made in
 * the test sandbox.
 */
#include <gtest/gtest.h>

#include "platform/shell/tests/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtMath>
#include <QLocale>
#include <QScopeGuard>

#include "platform/shell/mime_type_names.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_malloc.h"
#include "platform/shell/shell_new.h"
#include "platform/shell/system_image_list.h"
#include "tests/support/icon_theme.h"
#include "tests/support/sandbox.h"

using namespace kv::shell;

// Grouping counts from the right, so "1234567" becomes "1,234,567". The empty string and anything
// under four digits come back unchanged.
TEST(ShellRoutines, InsertThousandSeparators) {
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "1,234,567"}, {"123", "123"}, {"1234", "1,234"}, {"1000000", "1,000,000"}, {"", ""}, {"12", "12"},
        {"123456", "123,456"},
    };
    for (const auto& [in, expected] : cases) {
        QString out;
        InsertThousandSeparators(QString::fromLatin1(in), out, QStringLiteral(","));
        EXPECT_EQ(out, QString::fromLatin1(expected)) << in;
    }
}

TEST(ShellRoutines, AddTrailingBackslashLeavesEmptyAndTerminatedPaths) {
    // Empty and already-terminated paths are left alone, so only "/home/x" gains a "/".
    QString empty, root = QStringLiteral("/"), path = QStringLiteral("/home/x");
    AddTrailingBackslash(empty);
    AddTrailingBackslash(root);
    AddTrailingBackslash(path);
    EXPECT_EQ(empty, QString());
    EXPECT_EQ(root, QStringLiteral("/"));
    EXPECT_EQ(path, QStringLiteral("/home/x/"));
}

TEST(ShellRoutines, AttributesOfMissingPathAreNone) {
    // The sandbox folder exists but "missing" inside it is never created, so both checks must
    // report false for it.
    const QString missing = kv::test::Sandbox::instance().makeFolder("attrs") + QStringLiteral("/missing");
    EXPECT_FALSE(HasFileAttribute(missing, FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(IsDirectory(missing));
    EXPECT_TRUE(IsDirectory(QDir::tempPath()));
    EXPECT_TRUE(HasFileAttribute(QDir::tempPath(), FILE_ATTRIBUTE_DIRECTORY));
}

TEST(ShellRoutines, RelativePathNeedsThePathBelowItsBase) {
    QString out;
    RelativePath(QStringLiteral("/home/u/Desktop"), QStringLiteral("/home/u/Desktop/New Folder"), out);
    EXPECT_EQ(out, QStringLiteral("New Folder"));
    // These are a parent of the base, a sibling that shares the base's text without a separator
    // after it ("DesktopX"), and an unrelated path. Each one must throw; ADD_FAILURE records a
    // call that does not throw and lets the loop go on.
    const char* bad[] = {"/home", "/home/u/DesktopX/a", "/other/place/entirely"};
    for (const char* path : bad) {
        try {
            RelativePath(QStringLiteral("/home/u/Desktop"), QString::fromLatin1(path), out);
            ADD_FAILURE() << path;
        } catch (const ShellError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Paths are invalid"));
        }
    }
}

TEST(ShellRoutines, DriveReadyChecksTheLetter) {
    // Drive letters are accepted in either case; a digit throws instead of returning false.
    EXPECT_TRUE(DriveReady(QLatin1Char('c')));
    EXPECT_TRUE(DriveReady(QLatin1Char('Z')));
    try {
        DriveReady(QLatin1Char('1'));
        FAIL();
    } catch (const ShellError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Not a valid drive ID"));
    }
}

TEST(ShellRoutines, StrRetToStringReadsEveryKindAndFreesShellStrings) {
    const ItemIdList id = ItemIdList::fromItem(kKindFile, QStringLiteral("name.txt"));
    QString out;
    STRRET wide;
    wide.uType = STRRET_WSTR;
    wide.pOleStr = ShellStrDup(QStringLiteral("wide"));
    // The count is taken after ShellStrDup. A drop of exactly one then shows that StrRetToString
    // freed the shell string when asked to (third argument true) and also cleared pOleStr.
    const size_t live = SHGetMalloc().liveBlocks();
    StrRetToString(id, wide, true, out);
    EXPECT_EQ(out, QStringLiteral("wide"));
    EXPECT_EQ(wide.pOleStr, nullptr);
    EXPECT_EQ(SHGetMalloc().liveBlocks(), live - 1);

    STRRET offset;
    offset.uType = STRRET_OFFSET;
    offset.uOffset = 3;  // after the count and the kind tag
    StrRetToString(id, offset, false, out);
    EXPECT_EQ(out, QStringLiteral("name.txt"));

    STRRET cstr;
    cstr.uType = STRRET_CSTR;
    qstrcpy(cstr.cStr, "plain");
    StrRetToString(id, cstr, false, out);
    EXPECT_EQ(out, QStringLiteral("plain"));

    STRRET other;
    // 7 is none of the known kinds, so out must keep the value from the previous call.
    other.uType = 7;
    StrRetToString(id, other, false, out);
    EXPECT_EQ(out, QStringLiteral("plain"));  // left as it was

    char16_t foreign[] = u"x";
    char16_t* pointer = foreign;
    // FreeShellString refuses memory the shell allocator did not give out, and it refuses null.
    EXPECT_FALSE(FreeShellString(pointer));  // not the shell's
    char16_t* none = nullptr;
    EXPECT_FALSE(FreeShellString(none));
}

TEST(SystemImageList, FallsBackToDrawnIconsWithoutATheme) {
    SystemImageList& list = SystemImageList::instance();
    // An empty folder as the only search path means no theme is found, so every image is a drawn
    // fallback.
    list.setIconSearchPaths({kv::test::Sandbox::instance().makeFolder("no-icons")});
    const QImage folder = list.image(SystemImageList::kFolder, 16);
    const QImage document = list.image(list.indexForFileName(QStringLiteral("a.jpg")), 32);
    EXPECT_EQ(folder.size(), QSize(16, 16));
    EXPECT_EQ(document.size(), QSize(32, 32));
    EXPECT_NE(folder, list.image(SystemImageList::kDocument, 16));
    EXPECT_FALSE(list.image(999999, 16).isNull());  // unknown index: the document icon
    // This runs even when an EXPECT fails, because EXPECT does not leave the test.
    list.setIconSearchPaths({QStringLiteral("/usr/share/icons")});
}

TEST(SystemImageList, EachSizeAndScreenGetsTheThemesPictureForItsDevicePixels) {
    SystemImageList& list = SystemImageList::instance();
    list.setIconSearchPaths({kv::test::MakeSizedIconTheme(QStringLiteral("sized-theme"))});
    // A scope guard is used here because the ASSERTs below may leave the test early.
    const auto restore = qScopeGuard([&] { list.setIconSearchPaths({QStringLiteral("/usr/share/icons")}); });
    // indexForIconNames returns the fallback index passed to it when no name resolves. The ASSERTs
    // check that both names were found in the theme.
    const int sized = list.indexForIconNames({QStringLiteral("image-x-generic")}, SystemImageList::kDocument);
    const int scalable = list.indexForIconNames({QStringLiteral("x-only-scalable")}, SystemImageList::kDocument);
    ASSERT_NE(sized, SystemImageList::kDocument);
    ASSERT_NE(scalable, SystemImageList::kDocument);
    const struct {
        int index, size;
        qreal ratio;
        QColor colour;  // which file it was drawn from
    } cases[] = {
        {sized, 16, 1.0, Qt::red},     {sized, 32, 1.0, Qt::green},
        {sized, 16, 2.0, Qt::green},   {sized, 32, 2.0, Qt::blue},      // a 2x screen: twice the pixels
        {sized, 32, 1.5, Qt::blue},    {sized, 24, 1.0, Qt::green},     // no file of that size: a larger one shrunk
        {sized, 48, 2.0, Qt::blue},                                     // none larger: the largest enlarged
        {scalable, 32, 2.0, QColor(0xff, 0x00, 0xff)},                  // drawn at the size itself
    };
    for (const auto& c : cases) {
        const QImage image = list.image(c.index, c.size, c.ratio);
        // The size in device pixels rounds up. For example, 32 at ratio 1.5 needs 48 pixels, and
        // 16 at 2.0 needs 32 pixels, so it gets the same green picture as 32 at 1.0. The centre
        // pixel's colour shows which file was used.
        const int pixels = qCeil(c.size * c.ratio);
        EXPECT_EQ(image.size(), QSize(pixels, pixels)) << c.size << " at " << c.ratio;
        EXPECT_EQ(image.devicePixelRatio(), c.ratio) << c.size << " at " << c.ratio;
        EXPECT_EQ(image.pixelColor(pixels / 2, pixels / 2), c.colour) << c.size << " at " << c.ratio;
    }
}

TEST(MimeTypeNames, NamesByExtensionWithoutReadingFiles) {
    // The database's names follow the user's language; the English ones are checked here.
    const QLocale userLocale;
    // The guard captured the user's locale before this line, so the default is put back even if a
    // check fails.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restoreLocale = qScopeGuard([userLocale] { QLocale::setDefault(userLocale); });
    EXPECT_EQ(TypeNameOf(QStringLiteral("x.jpg"), false), QStringLiteral("JPEG image"));
    // An unknown extension gives the extension in upper case followed by " File". A name with no
    // extension gives "File", and the folder flag gives "Folder" whatever the name is.
    EXPECT_EQ(TypeNameOf(QStringLiteral("does-not-exist.zzq"), false), QStringLiteral("ZZQ File"));
    EXPECT_EQ(TypeNameOf(QStringLiteral("plainname"), false), QStringLiteral("File"));
    EXPECT_EQ(TypeNameOf(QStringLiteral("pics"), true), QStringLiteral("Folder"));
}
