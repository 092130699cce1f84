#include "platform/shellverbs/file_names.h"

#include <QDir>

#include "platform/shellverbs/tests/verbs_fixture.h"

namespace kv::shellverbs {
namespace {
using test::ReadFile;
using test::WriteFile;

class FileNames : public test::SandboxTest {};

TEST_F(FileNames, InvalidNamesAreRefusedAndTheFileStays) {
    WriteFile(path("a.txt"), "A");
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("x/y"),
                                QStringLiteral("/abs")}) {
        const FileResult result = RenameFile(path("a.txt"), name);
        EXPECT_EQ(result.error, EINVAL) << name.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("a.txt")));
    }
    EXPECT_EQ(test::Listing(root).filter(QStringLiteral("txt")), QStringList{QStringLiteral("a.txt")});
}

TEST_F(FileNames, RenameNeverReplacesAnExistingEntry) {
    WriteFile(path("a.txt"), "A");
    WriteFile(path("b.txt"), "B");
    folder(QStringLiteral("dir"));
    for (const QString& taken : {QStringLiteral("b.txt"), QStringLiteral("dir")}) {
        const FileResult result = RenameFile(path("a.txt"), taken);
        EXPECT_EQ(result.error, EEXIST);
        EXPECT_TRUE(result.message.contains(QStringLiteral("\"a.txt\""))) << result.message.toStdString();
    }
    EXPECT_EQ(ReadFile(path("a.txt")), "A");
    EXPECT_EQ(ReadFile(path("b.txt")), "B");
    // A folder does not replace an empty folder either.
    folder(QStringLiteral("empty"));
    EXPECT_EQ(RenameNoReplace(path("dir"), path("empty")), EEXIST);
}

TEST_F(FileNames, NamesAreCaseSensitive) {
    WriteFile(path("photo.jpg"), "P");
    const FileResult result = RenameFile(path("photo.jpg"), QStringLiteral("Photo.jpg"));
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(result.path, path("Photo.jpg"));
    EXPECT_EQ(QDir(root).entryList({QStringLiteral("*.jpg")}), QStringList{QStringLiteral("Photo.jpg")});
}

TEST_F(FileNames, RenamingAVanishedFileNamesIt) {
    const FileResult result = RenameFile(path("gone.jpg"), QStringLiteral("x.jpg"));
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_TRUE(result.message.contains(path("gone.jpg")));
}

TEST_F(FileNames, NewFolderSkipsEveryTakenNameFileOrFolder) {
    const QString parent = folder(QStringLiteral("p"));
    EXPECT_EQ(NewFolderName(parent, QStringLiteral("New Folder")), QStringLiteral("New Folder"));
    WriteFile(path("p/New Folder"), "a file");
    folder(QStringLiteral("p/New Folder (2)"));
    const FileResult made = MakeNewFolder(parent, QStringLiteral("New Folder"));
    ASSERT_TRUE(made.ok()) << made.message.toStdString();
    EXPECT_EQ(made.path, path("p/New Folder (3)"));
    EXPECT_TRUE(QFileInfo(made.path).isDir());
    EXPECT_EQ(ReadFile(path("p/New Folder")), "a file");
}

}  // namespace
}  // namespace kv::shellverbs
