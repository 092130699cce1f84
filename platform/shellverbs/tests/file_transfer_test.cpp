#include "platform/shellverbs/file_transfer.h"

#include <cerrno>
#include <unistd.h>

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
    qint64 diskSpace = -1;  // bytes that fit before ENOSPC; -1 unlimited
    int refuseNewFiles = 0;  // errno for every new file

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

}  // namespace
}  // namespace kv::shellverbs
