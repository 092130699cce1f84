#include "platform/shellverbs/file_transfer.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/safe_file_writer.h"
#include "platform/shellverbs/tests/verbs_fixture.h"

namespace kv::shellverbs {
namespace {
using test::Listing;
using test::ReadFile;
using test::WriteFile;

// A transfer whose disk misbehaves as a test asks: another file system, a full disk after some
// bytes, a target folder that refuses new files.
class FaultyTransfer : public FileTransfer {
public:
    using FileTransfer::FileTransfer;
    bool otherFileSystem = false;
    // Called for each folder synced, before the sync.
    std::function<void(const QString&)> onSync;
    qint64 diskSpace = -1;  // bytes that fit before ENOSPC; -1 unlimited
    int refuseNewFiles = 0;  // errno for every new file
    // Called with each finished copy, before it is renamed to its place.
    std::function<void(const QString&)> beforeRename;

protected:
    bool sameFileSystem(const QString& source, const QString& target) override {
        return !otherFileSystem && FileTransfer::sameFileSystem(source, target);
    }
    int openNewFile(const QByteArray& path, mode_t mode) override {
        return refuseNewFiles ? -refuseNewFiles : FileTransfer::openNewFile(path, mode);
    }
    ssize_t writeBlock(int fd, const char* data, size_t size) override {
        if (diskSpace >= 0 && qint64(size) > diskSpace) {
            errno = ENOSPC;
            return -1;
        }
        if (diskSpace >= 0) diskSpace -= qint64(size);
        return FileTransfer::writeBlock(fd, data, size);
    }
    bool syncFolder(const QString& folder) override {
        if (onSync) onSync(folder);
        return FileTransfer::syncFolder(folder);
    }
    int renameInto(const QString& from, const QString& to, bool replacing) override {
        if (beforeRename) beforeRename(from);
        return FileTransfer::renameInto(from, to, replacing);
    }
};

class Transfer : public test::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        WriteFile(path("src/a.jpg"), "picture a");
        WriteFile(path("src/album/b.jpg"), QByteArray(3 << 20, 'b'));  // several copy blocks
        WriteFile(path("src/album/sub/c.txt"), "c");
        ::symlink("b.jpg", QFile::encodeName(path("src/album/link")).constData());
        target = folder(QStringLiteral("dst"));
    }
    QString target;
};

TEST_F(Transfer, CopiesFilesFoldersAndLinksAndKeepsTheSources) {
    FileTransfer copy(TransferMode::Copy, target);
    const TransferReport report = copy.run({path("src/a.jpg"), path("src/album")});
    ASSERT_TRUE(report.ok()) << report.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Listing(target), (QStringList{"a.jpg", "album", "album/b.jpg", "album/link", "album/sub",
                                            "album/sub/c.txt"}));
    EXPECT_EQ(ReadFile(path("dst/album/b.jpg")).size(), 3 << 20);
    EXPECT_EQ(QFileInfo(path("dst/album/link")).symLinkTarget(), path("dst/album/b.jpg"));
    EXPECT_EQ(Listing(path("src")).size(), 6);
    EXPECT_EQ(report.destinations, (QStringList{path("dst/a.jpg"), path("dst/album")}));
}

// A finished copy keeps the source's old time under a temporary name until its rename; the first
// safe write of another process in the target folder then sweeps old leftovers there, and must not
// take the copy for one.
TEST_F(Transfer, ACopyAboutToBeRenamedIsNoLeftoverForAnotherWritersSweep) {
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path("src/a.jpg")).constData(), longAgo, 0), 0);
    for (const TransferMode mode : {TransferMode::Copy, TransferMode::Move}) {
        const QString into = folder(mode == TransferMode::Copy ? QStringLiteral("swept-copy") : QStringLiteral("swept-move"));
        FaultyTransfer transfer(mode, into);
        transfer.otherFileSystem = true;
        int sweeps = 0;
        transfer.beforeRename = [&](const QString& temporary) {
            ASSERT_TRUE(QFile::exists(temporary));
            ++sweeps;
            ASSERT_TRUE(files::WriteFileSafely(into + QStringLiteral("/other.txt"), "another writer"));
        };
        const TransferReport report = transfer.run({path("src/a.jpg")});
        ASSERT_TRUE(report.ok()) << report.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(sweeps, 1);
        EXPECT_EQ(ReadFile(into + QStringLiteral("/a.jpg")), "picture a");
        EXPECT_EQ(Listing(into), (QStringList{"a.jpg", "other.txt"}));
        EXPECT_EQ(QFile::exists(path("src/a.jpg")), mode == TransferMode::Copy);
    }
}

TEST_F(Transfer, NamesAsLongAsTheFileSystemAllowsArePasted) {
    const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");
    const QString linkName = QString(255, QLatin1Char('l'));
    WriteFile(path("long/") + name, "long");
    ::symlink("x", QFile::encodeName(path("long/") + linkName).constData());
    FileTransfer copy(TransferMode::Copy, target);
    const TransferReport report = copy.run({path("long/") + name, path("long/") + linkName});
    ASSERT_TRUE(report.ok()) << report.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadFile(target + QLatin1Char('/') + name), "long");
    EXPECT_EQ(QFileInfo(target + QLatin1Char('/') + linkName).symLinkTarget(), target + QStringLiteral("/x"));
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(Transfer, MovesOnOneFileSystemAndAcrossFileSystems) {
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "across" : "same");
        const QString to = folder(across ? QStringLiteral("across") : QStringLiteral("same"));
        WriteFile(path("m/x.jpg"), "x");
        WriteFile(path("m/f/y.jpg"), "y");
        FaultyTransfer move(TransferMode::Move, to);
        move.otherFileSystem = across;
        const TransferReport report = move.run({path("m/x.jpg"), path("m/f")});
        ASSERT_TRUE(report.ok()) << report.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Listing(to), (QStringList{"f", "f/y.jpg", "x.jpg"}));
        EXPECT_TRUE(Listing(path("m")).isEmpty());
        EXPECT_EQ(report.movedSources, (QStringList{path("m/x.jpg"), path("m/f")}));
    }
}

TEST_F(Transfer, AFullDiskDuringAMoveKeepsTheSourceAndLeavesNoPartialCopy) {
    FaultyTransfer move(TransferMode::Move, target);
    move.otherFileSystem = true;
    move.diskSpace = 1 << 20;  // b.jpg does not fit
    const TransferReport report = move.run({path("src/album")});
    ASSERT_EQ(report.errors.size(), 1);
    EXPECT_TRUE(report.errors[0].contains(path("src/album/b.jpg"))) << report.errors[0].toStdString();
    EXPECT_TRUE(report.errors[0].contains(QStringLiteral("not enough space")));
    EXPECT_TRUE(Listing(target).isEmpty()) << Listing(target).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ReadFile(path("src/album/b.jpg")).size(), 3 << 20);
    EXPECT_TRUE(report.movedSources.isEmpty());
}

TEST_F(Transfer, AnUnwritableTargetOrAVanishedSourceIsNamed) {
    FaultyTransfer copy(TransferMode::Move, target);
    copy.otherFileSystem = true;
    copy.refuseNewFiles = EACCES;
    const TransferReport report = copy.run({path("src/a.jpg"), path("src/gone.jpg")});
    ASSERT_EQ(report.errors.size(), 2);
    EXPECT_TRUE(report.errors[0].contains(path("src/a.jpg")) && report.errors[0].contains(target));
    EXPECT_TRUE(report.errors[0].contains(QString::fromLocal8Bit(strerror(EACCES))));
    EXPECT_TRUE(report.errors[1].contains(path("src/gone.jpg")));
    EXPECT_EQ(ReadFile(path("src/a.jpg")), "picture a");
    EXPECT_TRUE(Listing(target).isEmpty());
}

TEST_F(Transfer, NothingIsReplacedWithoutConsent) {
    WriteFile(path("dst/a.jpg"), "existing");
    std::vector<QString> asked;
    for (const ConflictAnswer answer : {ConflictAnswer::Skip, ConflictAnswer::Cancel}) {
        FileTransfer copy(TransferMode::Move, target);
        copy.setConflictHandler([&](const QString& source, const QString& existing) {
            asked.push_back(existing);
            return answer;
        });
        const TransferReport report = copy.run({path("src/a.jpg")});
        EXPECT_TRUE(report.errors.isEmpty());
        EXPECT_EQ(report.cancelled, answer == ConflictAnswer::Cancel);
    }
    EXPECT_EQ(asked, (std::vector<QString>{path("dst/a.jpg"), path("dst/a.jpg")}));
    // Without anyone to ask, the existing file stays and the refusal is reported.
    const TransferReport silent = FileTransfer(TransferMode::Copy, target).run({path("src/a.jpg")});
    ASSERT_EQ(silent.errors.size(), 1);
    EXPECT_TRUE(silent.errors[0].contains(QStringLiteral("a.jpg")));
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "existing");
    EXPECT_EQ(ReadFile(path("src/a.jpg")), "picture a");

    FileTransfer replace(TransferMode::Move, target);
    replace.setConflictHandler([](const QString&, const QString&) { return ConflictAnswer::Replace; });
    ASSERT_TRUE(replace.run({path("src/a.jpg")}).ok());
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "picture a");
    EXPECT_FALSE(QFileInfo::exists(path("src/a.jpg")));
}

TEST_F(Transfer, MergingAcrossFileSystemsKeepsTheSkippedSources) {
    WriteFile(path("dst/album/b.jpg"), "kept");
    FaultyTransfer move(TransferMode::Move, target);
    move.otherFileSystem = true;
    move.setConflictHandler([](const QString&, const QString& existing) {
        return existing.endsWith(QLatin1String("album")) ? ConflictAnswer::Replace : ConflictAnswer::Skip;
    });
    const TransferReport report = move.run({path("src/album")});
    EXPECT_TRUE(report.errors.isEmpty());
    EXPECT_EQ(ReadFile(path("dst/album/b.jpg")), "kept");
    EXPECT_EQ(ReadFile(path("dst/album/sub/c.txt")), "c");
    // The skipped file is still in its folder; what was copied is gone from there.
    EXPECT_EQ(Listing(path("src/album")), QStringList{QStringLiteral("b.jpg")});
}

TEST_F(Transfer, CancellingMidFileLeavesNothingOfThatItem) {
    FileTransfer copy(TransferMode::Copy, target);
    copy.setProgressHandler([](const TransferProgress& p) { return p.bytesDone < (2 << 20); });
    const TransferReport report = copy.run({path("src/album")});
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(Listing(target).isEmpty()) << Listing(target).join(QLatin1Char(' ')).toStdString();
}

TEST_F(Transfer, SameFolderAndOwnSubfolder) {
    FileTransfer copy(TransferMode::Copy, path("src"));
    ASSERT_TRUE(copy.run({path("src/a.jpg"), path("src/a.jpg")}).ok());
    EXPECT_EQ(ReadFile(path("src/a - Copy.jpg")), "picture a");
    EXPECT_EQ(ReadFile(path("src/a - Copy (2).jpg")), "picture a");

    // Also when the destination is reached through a link.
    ::symlink(QFile::encodeName(path("src/album/sub")).constData(), QFile::encodeName(path("alias")).constData());
    for (const QString& into : {path("src/album/sub"), path("alias")}) {
        FileTransfer transfer(TransferMode::Copy, into);
        const TransferReport report = transfer.run({path("src/album")});
        ASSERT_EQ(report.errors.size(), 1);
        EXPECT_TRUE(report.errors[0].contains(QStringLiteral("inside the source folder")));
    }
    EXPECT_EQ(Listing(path("src/album/sub")), QStringList{QStringLiteral("c.txt")});
    EXPECT_TRUE(QFileInfo(path("src/album/b.jpg")).exists());
}

TEST_F(Transfer, ReplacingAFileIsWholeOrNothing) {
    auto replaceAll = [](FileTransfer& transfer) {
        transfer.setConflictHandler([](const QString&, const QString&) { return ConflictAnswer::Replace; });
    };
    // Cancelled halfway: the old file is untouched and no temporary file is left.
    WriteFile(path("dst/b.jpg"), "old b");
    FileTransfer cancelled(TransferMode::Copy, target);
    replaceAll(cancelled);
    cancelled.setProgressHandler([](const TransferProgress& p) { return p.bytesDone < (1 << 20); });
    EXPECT_TRUE(cancelled.run({path("src/album/b.jpg")}).cancelled);
    EXPECT_EQ(ReadFile(path("dst/b.jpg")), "old b");
    EXPECT_EQ(Listing(target), QStringList{QStringLiteral("b.jpg")});

    // A file with another hard link is not split from it silently.
    WriteFile(path("dst/a.jpg"), "old a");
    ASSERT_EQ(::link(QFile::encodeName(path("dst/a.jpg")).constData(), QFile::encodeName(path("alias.jpg")).constData()), 0);
    FileTransfer linked(TransferMode::Copy, target);
    replaceAll(linked);
    const TransferReport refused = linked.run({path("src/a.jpg")});
    ASSERT_EQ(refused.errors.size(), 1);
    EXPECT_TRUE(refused.errors[0].contains(path("dst/a.jpg")) && refused.errors[0].contains(QStringLiteral("hard link")))
        << refused.errors[0].toStdString();
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "old a");
    EXPECT_EQ(ReadFile(path("alias.jpg")), "old a");

    FileTransfer replace(TransferMode::Copy, target);
    replaceAll(replace);
    ASSERT_TRUE(replace.run({path("src/album/b.jpg")}).ok());
    EXPECT_EQ(ReadFile(path("dst/b.jpg")).size(), 3 << 20);
}

TEST_F(Transfer, AMoveAcrossFileSystemsSyncsTheCopiesBeforeDeletingTheSources) {
    FaultyTransfer move(TransferMode::Move, target);
    move.otherFileSystem = true;
    QStringList synced;
    move.onSync = [&](const QString& folder) {
        EXPECT_TRUE(QFileInfo::exists(path("src/album/b.jpg"))) << "a source went before its copy was synced";
        synced.append(folder);
    };
    ASSERT_TRUE(move.run({path("src/album")}).ok());
    synced.sort();
    EXPECT_EQ(synced, (QStringList{target, path("dst/album"), path("dst/album/sub")}));
    EXPECT_FALSE(QFileInfo::exists(path("src/album")));
}

// Another program saves over the source while its copy runs: the save must survive the move.
TEST_F(Transfer, ASourceChangedDuringACrossFileSystemMoveIsKept) {
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
    } cases[] = {
        {"written in place", [](const QString& file) { WriteFile(file, "saved meanwhile"); }},
        {"replaced by rename",
         [](const QString& file) {
             WriteFile(file + ".new", "saved meanwhile");
             ::rename(QFile::encodeName(file + ".new").constData(), QFile::encodeName(file).constData());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = path("move/big.jpg");
        WriteFile(source, QByteArray(3 << 20, 'o'));
        WriteFile(path("move/small.jpg"), "s");
        const QString to = folder(QStringLiteral("to-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        FaultyTransfer move(TransferMode::Move, to);
        move.otherFileSystem = true;
        bool changed = false;
        move.setProgressHandler([&](const TransferProgress& p) {
            if (!changed && p.currentFile == source && p.bytesDone > 0) {
                changed = true;
                c.change(source);
            }
            return true;
        });
        const TransferReport report = move.run({path("move")});
        ASSERT_TRUE(changed);
        ASSERT_EQ(report.errors.size(), 1);
        EXPECT_TRUE(report.errors[0].contains(source) && report.errors[0].contains(QStringLiteral("kept")))
            << report.errors[0].toStdString();
        EXPECT_EQ(ReadFile(source), "saved meanwhile");
        EXPECT_EQ(Listing(path("move")), QStringList{QStringLiteral("big.jpg")});  // the rest moved
        EXPECT_TRUE(report.movedSources.isEmpty());
        QDir(path("move")).removeRecursively();
    }
}

// Between the check and the open, the source becomes a link or a FIFO: nothing is read through it
// and nothing waits on it.
TEST_F(Transfer, ASourceSwappedForALinkOrAFifoIsNotRead) {
    WriteFile(path("secret.txt"), "not for copying");
    const QByteArray source = QFile::encodeName(path("src/a.jpg"));
    const struct {
        const char* name;
        std::function<void()> swap;
    } cases[] = {
        {"link", [&] { ::unlink(source.constData()); ::symlink(QFile::encodeName(path("secret.txt")).constData(), source.constData()); }},
        {"fifo", [&] { ::unlink(source.constData()); ::mkfifo(source.constData(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path("src/a.jpg"), "picture a");
        FileTransfer copy(TransferMode::Copy, target);
        bool swapped = false;
        copy.setProgressHandler([&](const TransferProgress& p) {
            if (!swapped && p.currentFile == path("src/a.jpg")) {
                swapped = true;
                c.swap();
            }
            return true;
        });
        const TransferReport report = copy.run({path("src/a.jpg")});
        ASSERT_EQ(report.errors.size(), 1);
        EXPECT_TRUE(report.errors[0].contains(path("src/a.jpg"))) << report.errors[0].toStdString();
        EXPECT_TRUE(Listing(target).isEmpty()) << Listing(target).join(' ').toStdString();
        ::unlink(source.constData());
    }
}

TEST_F(Transfer, SourcePathsAreNormalisedAndTheRootNeverMoves) {
    FileTransfer copy(TransferMode::Copy, target);
    const TransferReport report = copy.run({path("src/album/"), path("src//a.jpg")});
    ASSERT_TRUE(report.ok()) << report.errors.join('\n').toStdString();
    EXPECT_EQ(report.destinations, (QStringList{path("dst/album"), path("dst/a.jpg")}));

    for (const TransferMode mode : {TransferMode::Move, TransferMode::Copy}) {
        for (const QString& root : {QStringLiteral("/"), QStringLiteral("//"), QStringLiteral("/.")}) {
            FileTransfer transfer(mode, target);
            bool asked = false;
            transfer.setConflictHandler([&](const QString&, const QString&) {
                asked = true;
                return ConflictAnswer::Cancel;
            });
            const TransferReport refused = transfer.run({root});
            ASSERT_EQ(refused.errors.size(), 1) << root.toStdString();
            EXPECT_TRUE(refused.errors[0].contains(QStringLiteral("root"))) << refused.errors[0].toStdString();
            EXPECT_FALSE(asked);
        }
    }
    EXPECT_TRUE(QFileInfo::exists(path("src/album/b.jpg")));
}

}  // namespace
}  // namespace kv::shellverbs
