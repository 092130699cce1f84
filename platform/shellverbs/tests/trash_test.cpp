/*
 * Tests moving entries into a freedesktop-style trash, which keeps entries under files/ and one
 * .trashinfo record per entry under info/. It also tests restoring them, dropping records,
 * choosing a trash on another file system, and removing trees for good. Each test runs in a
 * sandbox whose trash() is the home trash, as the first test checks against homeTrashFolder().
 * Results report success through ok(), with an errno-style error, an unavailable flag, a message
 * and the trashed and record paths.
 */
#include "platform/shellverbs/trash.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shellverbs/tests/verbs_fixture.h"

namespace kv::shellverbs {
namespace {
using test::ReadFile;
using test::WriteFile;

// Adds nothing: root, path(), folder() and trash() all come from the sandbox fixture.
class TrashTest : public test::SandboxTest {};

TEST_F(TrashTest, EntriesGoToTheHomeTrashWithTheirRecords) {
    EXPECT_EQ(Trash::homeTrashFolder(), trash());
    WriteFile(path("pics/a b ü.jpg"), "first");
    WriteFile(path("other/a b ü.jpg"), "second");
    WriteFile(path("pics/album/x.jpg"), "x");

    // Order matters: the first entry takes its plain name and the second, clashing one gets a
    // number before the extension.
    const TrashResult first = Trash::moveToTrash(path("pics/a b ü.jpg"));
    const TrashResult second = Trash::moveToTrash(path("other/a b ü.jpg"));
    const TrashResult folder = Trash::moveToTrash(path("pics/album"));
    ASSERT_TRUE(first.ok() && second.ok() && folder.ok()) << first.message.toStdString();

    EXPECT_EQ(first.trashedPath, trash() + QStringLiteral("/files/a b ü.jpg"));
    EXPECT_EQ(second.trashedPath, trash() + QStringLiteral("/files/a b ü.2.jpg"));  // same name, kept apart
    EXPECT_EQ(ReadFile(first.trashedPath), "first");
    EXPECT_EQ(ReadFile(second.trashedPath), "second");
    EXPECT_EQ(ReadFile(folder.trashedPath + QStringLiteral("/x.jpg")), "x");
    EXPECT_FALSE(QFileInfo::exists(path("pics/a b ü.jpg")));
    EXPECT_FALSE(QFileInfo::exists(path("pics/album")));

    EXPECT_EQ(first.infoPath, trash() + QStringLiteral("/info/a b ü.jpg.trashinfo"));
    const QString info = QString::fromUtf8(ReadFile(first.infoPath));
    // Path= holds the absolute original, percent-encoded with slashes left alone, so the space
    // becomes %20 and the two UTF-8 bytes of ü become %C3%BC.
    const QString encodedPath = QString::fromLatin1(QUrl::toPercentEncoding(path("pics/a b ü.jpg"), "/"));
    EXPECT_TRUE(info.startsWith(QStringLiteral("[Trash Info]\nPath=") + encodedPath + QLatin1Char('\n')))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("%20")) && info.contains(QStringLiteral("%C3%BC")));
    // DeletionDate is local time without a zone; it is compared with the current local time,
    // allowing a minute for a slow run.
    const auto date = QRegularExpression(QStringLiteral("DeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n"))
                          .match(info);
    ASSERT_TRUE(date.hasMatch()) << info.toStdString();
    EXPECT_LE(qAbs(QDateTime::fromString(date.captured(1), Qt::ISODate).secsTo(QDateTime::currentDateTime())), 60);
}

// Many entries at once: each arrives with its record, names that clash are kept apart, and one
// that cannot go says why, in its own place in the answers.
TEST_F(TrashTest, ABatchTrashesEachEntryWithItsRecord) {
    WriteFile(path("a/same.jpg"), "a");
    WriteFile(path("b/same.jpg"), "b");
    WriteFile(path("c.jpg"), "c");
    // One missing entry in the middle must not stop the batch, and each answer keeps its input's
    // position.
    const std::vector<TrashResult> results =
        Trash::moveToTrash(QStringList{path("a/same.jpg"), path("gone.jpg"), path("b/same.jpg"), path("c.jpg")});
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].ok());
    EXPECT_FALSE(results[1].ok());
    EXPECT_TRUE(results[1].message.contains(QStringLiteral("gone.jpg"))) << results[1].message.toStdString();
    EXPECT_TRUE(results[2].ok());
    EXPECT_TRUE(results[3].ok());
    // Two entries with the same name from different folders must not overwrite each other in the
    // trash.
    EXPECT_NE(results[0].trashedPath, results[2].trashedPath);
    EXPECT_EQ(ReadFile(results[2].trashedPath), "b");
    for (size_t i : {0u, 2u, 3u}) {
        const QString info = QString::fromUtf8(ReadFile(results[i].infoPath));
        EXPECT_TRUE(info.startsWith(QStringLiteral("[Trash Info]\nPath="))) << info.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path("c.jpg")));
}

TEST_F(TrashTest, AMissingDataFolderIsCreatedRatherThanDeletingForGood) {
    // Points the data folder at a path that does not exist yet; the home trash must be created
    // beneath it.
    qputenv("XDG_DATA_HOME", path("fresh/share").toUtf8());
    WriteFile(path("a.jpg"), "a");
    const TrashResult result = Trash::moveToTrash(path("a.jpg"));
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(ReadFile(path("fresh/share/Trash/files/a.jpg")), "a");
}

TEST_F(TrashTest, EntriesOnAnotherFileSystemGoToItsTopFolderTrash) {
    // /dev/shm is a memory file system apart from the sandbox's, when the machine has one.
    struct stat shm{}, sandbox{};
    // Needs /dev/shm to exist, to sit on a different device than the sandbox and to be writable;
    // otherwise the test is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(root).constData(), &sandbox) != 0 ||
        shm.st_dev == sandbox.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/kv-trash-test-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    WriteFile(elsewhere.filePath(QStringLiteral("p q.jpg")), "far");

    // The per-user trash at the top of that file system is named .Trash- followed by the user id.
    const QString topTrash = QStringLiteral("/dev/shm/.Trash-%1").arg(::getuid());
    // Noted so the cleanup below removes the trash folders only if this test made them.
    const bool trashExisted = QFileInfo::exists(topTrash);
    const TrashResult result = Trash::moveToTrash(elsewhere.filePath(QStringLiteral("p q.jpg")));
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_TRUE(result.trashedPath.startsWith(topTrash + QStringLiteral("/files/"))) << result.trashedPath.toStdString();
    EXPECT_EQ(ReadFile(result.trashedPath), "far");
    // Path= is relative to the top folder.
    const QString relative = QDir(QStringLiteral("/dev/shm")).relativeFilePath(elsewhere.filePath(QStringLiteral("p q.jpg")));
    EXPECT_TRUE(ReadFile(result.infoPath).contains("Path=" + QUrl::toPercentEncoding(relative, "/") + "\n"));
    // Nothing of the far entry may land in the home trash.
    EXPECT_TRUE(test::Listing(trash()).filter(QStringLiteral("p q")).isEmpty());
    QFile::remove(result.trashedPath);
    QFile::remove(result.infoPath);
    if (!trashExisted)  // leave the machine as it was; rmdir keeps anything someone else put there
        for (const char* sub : {"/files", "/info", ""}) ::rmdir(QFile::encodeName(topTrash + QLatin1String(sub)).constData());
}

TEST_F(TrashTest, AVanishedEntryIsNamedAndNothingIsRecorded) {
    const TrashResult result = Trash::moveToTrash(path("gone.jpg"));
    // The missing entry shows as ENOENT with unavailable left unset, unlike the refusal tested in
    // TheTrashCannotTrashItself.
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_FALSE(result.unavailable);
    EXPECT_TRUE(result.message.contains(path("gone.jpg")));
    // A failed move writes no record.
    EXPECT_TRUE(test::Listing(trash() + QStringLiteral("/info")).isEmpty());
}

// Two entries come back under their own names with their contents, and their records go; an
// entry whose folder was removed meanwhile gets that folder back.
TEST_F(TrashTest, RestoredEntriesReturnToTheirPlacesAndLoseTheirRecords) {
    WriteFile(path("pics/a b ü.jpg"), "first");
    WriteFile(path("gone/sub/x.png"), "second");
    const std::vector<TrashResult> trashed = Trash::moveToTrash(QStringList{path("pics/a b ü.jpg"), path("gone/sub/x.png")});
    ASSERT_TRUE(trashed[0].ok() && trashed[1].ok());
    // Removing the whole folder means restore must create gone/sub again before putting x.png
    // back.
    ASSERT_TRUE(QDir(path("gone")).removeRecursively());

    for (const TrashResult& entry : trashed) {
        const TrashResult restored = Trash::restore(entry.trashedPath);
        ASSERT_TRUE(restored.ok()) << restored.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(entry.trashedPath));
        EXPECT_FALSE(QFileInfo::exists(entry.infoPath));
    }
    EXPECT_EQ(ReadFile(path("pics/a b ü.jpg")), "first");
    EXPECT_EQ(ReadFile(path("gone/sub/x.png")), "second");
    EXPECT_TRUE(test::Listing(trash() + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(test::Listing(trash() + QStringLiteral("/info")).isEmpty());
}

// An entry that cannot go back stays in the trash with its record, and the message says why.
TEST_F(TrashTest, ARestoreThatCannotHappenLosesNothing) {
    struct Case {
        const char* name;
        QByteArray record;  // null: keep the record moveToTrash wrote
        bool takePlace;     // a new file took the original's place
        const char* why;
    };
    // The four cases are: a new file now holds the original place, Path= is relative, the record
    // has no Path=, and Path= sits outside the Trash Info group.
    const Case cases[] = {
        {"taken", {}, true, "already exists"},
        {"relative", "[Trash Info]\nPath=pics/r.jpg\n", false, "no absolute place"},
        {"nopath", "[Trash Info]\nDeletionDate=2020-01-01T00:00:00\n", false, "names no place"},
        {"otherGroup", "[Other]\nPath=/tmp/x\n", false, "names no place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = path(QStringLiteral("pics/%1.jpg").arg(QLatin1String(c.name)));
        WriteFile(original, "old");
        const TrashResult trashed = Trash::moveToTrash(original);
        ASSERT_TRUE(trashed.ok());
        // A null record keeps what moveToTrash wrote; any other value replaces it to make the
        // record faulty.
        if (!c.record.isNull()) WriteFile(trashed.infoPath, c.record);
        if (c.takePlace) WriteFile(original, "new");
        // The record is read before restoring to prove the failed restore left it byte for byte
        // unchanged.
        const QByteArray record = ReadFile(trashed.infoPath);

        const TrashResult restored = Trash::restore(trashed.trashedPath);
        EXPECT_FALSE(restored.ok());
        EXPECT_TRUE(restored.message.contains(QLatin1String(c.why))) << restored.message.toStdString();
        EXPECT_EQ(ReadFile(trashed.trashedPath), "old");
        EXPECT_EQ(ReadFile(trashed.infoPath), record);
        // This expectation relies on ReadFile giving "<missing>" for an absent file: a failed
        // restore creates nothing at the original place.
        EXPECT_EQ(ReadFile(original), c.takePlace ? QByteArray("new") : QByteArray("<missing>"));
    }
    // A path outside the trash cannot be restored.
    EXPECT_FALSE(Trash::restore(path("pics/not-in-trash.jpg")).ok());
}

TEST_F(TrashTest, ARecordIsForgottenOnlyOnceItsEntryHasLeft) {
    WriteFile(path("a.jpg"), "a");
    const TrashResult trashed = Trash::moveToTrash(path("a.jpg"));
    ASSERT_TRUE(trashed.ok());
    // Forget refuses with EBUSY while the entry still sits in files/, and the record stays; once
    // the entry has been moved away, the record is removed.
    EXPECT_EQ(Trash::forget(trashed.trashedPath).error, EBUSY);
    EXPECT_TRUE(QFileInfo::exists(trashed.infoPath));
    ASSERT_TRUE(QFile::rename(trashed.trashedPath, path("elsewhere.jpg")));
    EXPECT_TRUE(Trash::forget(trashed.trashedPath).ok());
    EXPECT_FALSE(QFileInfo::exists(trashed.infoPath));
}

TEST_F(TrashTest, TheTrashCannotTrashItself) {
    WriteFile(path("a"), "a");
    ASSERT_TRUE(Trash::moveToTrash(path("a")).ok());
    // Trashing the trash itself is refused as unavailable, and the entry already inside is kept.
    const TrashResult result = Trash::moveToTrash(trash());
    EXPECT_TRUE(result.unavailable);
    EXPECT_TRUE(QFileInfo(trash() + QStringLiteral("/files/a")).exists());
}

TEST_F(TrashTest, NamesNearTheLimitAreShortenedInsideTheTrashOnly) {
    // The lengths are UTF-8 byte counts, with ü taking two bytes and ".jpg" four. For 255, that is
    // 125 ü (250 bytes), one x and the extension; for 246, 121 ü and the extension.
    for (const int length : {246, 250, 255}) {
        SCOPED_TRACE(length);
        // Two-byte characters, so a cut in the middle of one would show.
        const QString stem = QString(length / 2 - 2, QChar(0xFC)) + (length % 2 ? QStringLiteral("x") : QString());
        const QString name = stem + QStringLiteral(".jpg");
        ASSERT_EQ(name.toUtf8().size(), length);
        WriteFile(path(name), "long");
        const TrashResult result = Trash::moveToTrash(path(name));
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        const QString trashed = QFileInfo(result.trashedPath).fileName();
        // Leaves room for the ten bytes of ".trashinfo", which the record's name adds to the
        // trashed name.
        EXPECT_LE(trashed.toUtf8().size() + 10, 255);
        EXPECT_TRUE(trashed.endsWith(QStringLiteral(".jpg")));
        // No replacement character, so the shortening never splits a two-byte character.
        EXPECT_FALSE(trashed.contains(QChar(0xFFFD)));
        EXPECT_EQ(ReadFile(result.trashedPath), "long");
        // Only the name inside the trash is shortened; Path= still names the full original.
        EXPECT_TRUE(ReadFile(result.infoPath).contains("Path=" + QUrl::toPercentEncoding(path(name), "/") + "\n"));
    }
}

// A shared .Trash at the top folder is used only when the user's subfolder in it is a real folder
// with mode 0700. Mode 0755 or a symbolic link falls back to .Trash- followed by the user id.
TEST_F(TrashTest, ASharedTopTrashIsUsedOnlyWhenTheUsersFolderIsPrivate) {
    const QString uid = QString::number(::getuid());
    const struct {
        const char* name;
        mode_t mode;  // of .Trash/$uid; 0 for a link in its place
        bool shared;
    } cases[] = {{"private", 0700, true}, {"readable by others", 0755, false}, {"a link", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString top = folder(QStringLiteral("top-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        const QString shared = top + QStringLiteral("/.Trash");
        // Created, then set to 01777 with chmod, because mkdir's mode is cut by the umask and
        // would drop the sticky bit.
        ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0777), 0);
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        const QByteArray mine = QFile::encodeName(shared + QLatin1Char('/') + uid);
        if (c.mode) {
            ASSERT_EQ(::mkdir(mine.constData(), c.mode), 0);
            ::chmod(mine.constData(), c.mode);
        } else {
            // The link points at a sandbox folder; the check after the loop shows that choosing a
            // trash created nothing through it.
            ASSERT_EQ(::symlink(QFile::encodeName(folder(QStringLiteral("elsewhere"))).constData(), mine.constData()), 0);
        }
        EXPECT_EQ(Trash::topFolderTrash(top), c.shared ? shared + QLatin1Char('/') + uid : top + QStringLiteral("/.Trash-") + uid);
    }
    EXPECT_TRUE(test::Listing(path("elsewhere")).isEmpty());
}

// RemoveRecursively returns 0 on success and an errno otherwise. It deletes a symbolic link itself
// and leaves the tree it reaches intact, and a trailing slash on the path is accepted.
TEST_F(TrashTest, PermanentDeleteRemovesLinksNotWhatTheyReach) {
    WriteFile(path("keep/precious.jpg"), "precious");
    WriteFile(path("doomed/a.jpg"), "a");
    WriteFile(path("doomed/sub/b.jpg"), "b");
    ::symlink(QFile::encodeName(path("keep")).constData(), QFile::encodeName(path("doomed/sub/to-keep")).constData());
    EXPECT_EQ(RemoveRecursively(path("doomed/")), 0);
    EXPECT_FALSE(QFileInfo::exists(path("doomed")));
    EXPECT_EQ(ReadFile(path("keep/precious.jpg")), "precious");

    QString failed;
    // A missing path fails with ENOENT and reports that path as the one that could not be removed.
    EXPECT_EQ(RemoveRecursively(path("gone"), &failed), ENOENT);
    EXPECT_EQ(failed, path("gone"));
}

}  // namespace
}  // namespace kv::shellverbs
