#include <gtest/gtest.h>

#include <QDir>
#include <unistd.h>

#include "platform/shell/native_path.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/core/directory_scanner.h"

using namespace kv::viewer;

namespace {

// Every folder is followed directly by all the folders below it.
bool IsPreOrder(const QStringList& list) {
    for (int i = 0; i < list.size(); ++i) {
        int j = i + 1;
        while (j < list.size() && list[j].startsWith(list[i])) ++j;
        for (int k = j; k < list.size(); ++k)
            if (list[k].startsWith(list[i])) return false;
    }
    return true;
}

}  // namespace

TEST(TDirectoryScanner, WalksRootFirstInPreOrderLeavingOutTemporaryNamesOnly) {
    const QString root = kv::test::MakeFolderTree("walk", {"A/B", "A/C", "D", ".hidden/in", "my temporary files/X", "Temporary/Y",
                                           "A/temporary"});
    QFile(root + "/file.jpg").open(QIODevice::WriteOnly);
    TDirectoryScanner scanner;
    scanner.RootFolder = root;
    QStringList reported;
    scanner.OnFolder = [&](const QString& folder) { reported << folder; };
    scanner.Scan();
    const QStringList& folders = scanner.Folders();
    ASSERT_FALSE(folders.isEmpty());
    EXPECT_EQ(folders.first(), root + "/");
    EXPECT_TRUE(IsPreOrder(folders)) << folders.join(" ").toStdString();
    QStringList relative;
    for (const QString& f : folders) relative << f.mid(root.size() + 1);
    relative.sort();
    EXPECT_EQ(relative, (QStringList{"", ".hidden/", ".hidden/in/", "A/", "A/B/", "A/C/", "D/", "Temporary/",
                                     "Temporary/Y/"}));
    EXPECT_EQ(reported, folders);
    EXPECT_EQ(scanner.UnreadableFolders(), 0);
}

TEST(TDirectoryScanner, RootsAndNamesThatAreNotPlain) {
    // The file-system root keeps its one slash; a missing root or a file gives nothing.
    TDirectoryScanner scanner;
    scanner.RootFolder = "/";
    QString first;
    scanner.OnFolder = [&](const QString& folder) {
        if (first.isEmpty()) first = folder;
        scanner.Cancel();
    };
    scanner.Scan();
    EXPECT_EQ(first, "/");
    EXPECT_TRUE(scanner.Folders().isEmpty());  // cancelled

    const QString root = kv::test::MakeFolderTree("walk-odd", {});
    QFile(root + "/plain.txt").open(QIODevice::WriteOnly);
    for (const QString& bad : {root + "/missing", root + "/plain.txt", QString()}) {
        scanner = TDirectoryScanner();
        scanner.RootFolder = bad;
        scanner.Scan();
        EXPECT_TRUE(scanner.Folders().isEmpty()) << bad.toStdString();
    }

    // A name that is no valid UTF-8 travels as its bytes.
    const QByteArray raw = kv::shell::PathToBytes(root) + "/caf\xE9";
    ASSERT_EQ(::mkdir(raw.constData(), 0755), 0);
    scanner = TDirectoryScanner();
    scanner.RootFolder = root;
    scanner.Scan();
    ASSERT_EQ(scanner.Folders().size(), 2);
    EXPECT_EQ(kv::shell::PathToBytes(scanner.Folders()[1]), raw + "/");
    ::rmdir(raw.constData());  // the sandbox's own clean-up cannot name it
}

TEST(TDirectoryScanner, LinkLoopsEndWithEveryFolderOnce) {
    const QString root = kv::test::MakeFolderTree("walk-loop", {"A/B"});
    ASSERT_EQ(::symlink("..", QString(root + "/A/B/up").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(QString(root + "/A").toLocal8Bit().constData(), QString(root + "/toA").toLocal8Bit().constData()), 0);
    TDirectoryScanner scanner;
    scanner.RootFolder = root;
    scanner.Scan();
    QStringList relative;
    for (const QString& f : scanner.Folders()) relative << f.mid(root.size() + 1);
    // A is reached once, either by its name or by the link to it.
    ASSERT_EQ(relative.size(), 3) << relative.join(" ").toStdString();
    EXPECT_EQ(relative[0], "");
    EXPECT_TRUE(relative[1] == "A/" || relative[1] == "toA/");
    EXPECT_EQ(relative[2], relative[1] + "B/");
}

TEST(TDirectoryScanner, CancelEmptiesTheListAndUnreadableFoldersStay) {
    const QString root = kv::test::MakeFolderTree("walk-cancel", {"A/B", "C", "D"});
    TDirectoryScanner scanner;
    scanner.RootFolder = root;
    int entries = 0;
    scanner.OnEntry = [&] {
        if (++entries == 2) scanner.Cancel();
    };
    scanner.Scan();
    EXPECT_TRUE(scanner.Cancelled());
    EXPECT_TRUE(scanner.Folders().isEmpty());
    EXPECT_EQ(entries, 2);

    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    QFile::setPermissions(root + "/A", QFileDevice::Permissions());
    scanner = TDirectoryScanner();
    scanner.RootFolder = root;
    scanner.Scan();
    QFile::setPermissions(root + "/A", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(scanner.Folders().contains(root + "/A/"));
    EXPECT_FALSE(scanner.Folders().contains(root + "/A/B/"));
    EXPECT_EQ(scanner.UnreadableFolders(), 1);
}
