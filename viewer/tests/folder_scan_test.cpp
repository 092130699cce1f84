#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/com/com_runtime.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/forms/fm_folder_structure.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

// root/a.jpg, root/A/b.jpg, root/A/B/c.jpg, root/D/d.jpg, root/my temporary files/t.jpg
QString MakeScanTree(const QString& name) {
    const QString root = kv::test::Sandbox::instance().makeFolder(name);
    for (const char* file : {"a.jpg", "A/b.jpg", "A/B/c.jpg", "D/d.jpg", "my temporary files/t.jpg"}) {
        const QString path = root + "/" + QString::fromLatin1(file);
        QDir().mkpath(QFileInfo(path).path());
        kv::test::WriteFile(path, "x");
    }
    return root;
}

// The walk's own scanning window while it is up (the listings' window is another).
TfmFolderStructure* WalkWindow(TfmViewer& window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "TfmFolderStructure" && widget != window.fmFolderStructure && widget->isVisible())
            return static_cast<TfmFolderStructure*>(widget);
    return nullptr;
}

class FolderScanTest : public ::testing::Test, public ServicesFixture {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    void Open(TfmViewer& window, const QString& folder) {
        window.show();
        window.ExplorerTreeView->SelectPath(folder);
        ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == folder; }));
    }
    static bool ListingEnded(TfmViewer& window) {
        return WaitUntil([&] { return !window.ExplorerListView->IterationRunning(); });
    }
    static QStringList ListedPaths(TfmViewer& window) {
        QStringList paths;
        for (int row = 0; row < window.ExplorerListView->ItemList().Count(); ++row)
            paths << window.ExplorerListView->GetItemPath(row);
        paths.sort();
        return paths;
    }
};

}  // namespace

TEST_F(FolderScanTest, ScanSubfoldersListsTheWholeTreeAndEndsTidy) {
    const QString root = MakeScanTree("scan-tree");
    TfmViewer window;
    Open(window, root);
    EXPECT_EQ(window.sbScanSubFolders->text(), "Scan subfolders");
    for (int scan = 1; scan <= 2; ++scan) {
        SCOPED_TRACE(scan);
        messages.answers = {kv::mrYes};
        bool commandsOffDuringWalk = false;
        QTimer::singleShot(0, &window, [&] {
            commandsOffDuringWalk = WalkWindow(window) && !window.Action("mmiScanWizard")->isEnabled() &&
                                    window.sbScanSubFolders->text() == "Stop Scanning";
        });
        window.sbScanSubFolders->click();
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, "Do you want to scan the subfolders of \"" + root + "\"?");
        EXPECT_EQ(messages.shown.back().type, kv::MsgDlgType::Information);
        ASSERT_TRUE(ListingEnded(window));
        EXPECT_TRUE(commandsOffDuringWalk);
        EXPECT_TRUE(window.Action("mmiScanWizard")->isEnabled());
        EXPECT_EQ(ListedPaths(window),
                  (QStringList{root + "/A/B/c.jpg", root + "/A/b.jpg", root + "/D/d.jpg", root + "/a.jpg"}));
        EXPECT_EQ(window.lCount->text(), "Files: 4");
        EXPECT_EQ(window.sbScanSubFolders->text(), "Scan Subfolders");
        EXPECT_FALSE(window.fmFolderStructure->isVisible());
        EXPECT_FALSE(window.panScanFile->isVisible());
        // Each scan counts its folders from 0 and starts its bar at 0.
        EXPECT_EQ(window.fmFolderStructure->FolderCount(), 4);
        EXPECT_EQ(window.fmFolderStructure->ProgressBar->maximum(), 4);
        EXPECT_EQ(window.fmFolderStructure->ProgressBar->value(), 4);
    }
}

// After a scan the caption names the scanned folder; Refresh scans that tree again (new files in
// any of its folders show, with no question asked), the sheet is titled with it, and once
// another folder is chosen Refresh lists that folder alone.
TEST_F(FolderScanTest, RefreshAfterAScanScansTheCaptionsFolderAgain) {
    const QString root = MakeScanTree("scan-refresh");
    TfmViewer window;
    Open(window, root);
    const QString caption = window.lFolder->text();
    messages.answers = {kv::mrYes};
    window.sbScanSubFolders->click();
    ASSERT_TRUE(ListingEnded(window));
    ASSERT_EQ(ListedPaths(window).size(), 4);
    EXPECT_EQ(window.ListedFolder(), root);

    kv::test::WriteFile(root + "/A/new.jpg", "x");
    QDir().mkpath(root + "/E");
    kv::test::WriteFile(root + "/E/e.jpg", "x");
    const size_t questions = messages.shown.size();
    window.Action("mmiRefresh")->trigger();
    ASSERT_TRUE(ListingEnded(window));
    EXPECT_EQ(ListedPaths(window), (QStringList{root + "/A/B/c.jpg", root + "/A/b.jpg", root + "/A/new.jpg",
                                                root + "/D/d.jpg", root + "/E/e.jpg", root + "/a.jpg"}));
    EXPECT_EQ(messages.shown.size(), questions);
    EXPECT_EQ(window.lFolder->text(), caption);
    EXPECT_EQ(window.ListedFolder(), root);
    EXPECT_EQ(window.lCount->text(), "Files: 6");

    Open(window, root + "/D");
    window.Action("mmiRefresh")->trigger();
    ASSERT_TRUE(ListingEnded(window));
    EXPECT_EQ(ListedPaths(window), QStringList{root + "/D/d.jpg"});
    EXPECT_EQ(window.ListedFolder(), root + "/D");
}

TEST_F(FolderScanTest, CancelOrStopDuringTheWalkLeavesAnEmptyList) {
    const QString root = MakeScanTree("scan-cancel");
    TfmViewer window;
    Open(window, root);
    enum Way { CancelButton, StopScanning };
    for (Way way : {CancelButton, StopScanning}) {
        SCOPED_TRACE(way);
        QTimer::singleShot(0, &window, [&] {
            if (way == CancelButton) {
                if (TfmFolderStructure* walk = WalkWindow(window)) walk->btCancel->click();
            } else {
                window.sbScanSubFolders->click();
            }
        });
        window.ScanFolderTree(root);
        ASSERT_TRUE(ListingEnded(window));
        EXPECT_EQ(window.ExplorerListView->ItemList().Count(), 0);
        EXPECT_EQ(window.lCount->text(), "Files: 0");
        EXPECT_EQ(window.sbScanSubFolders->text(), "Scan Subfolders");
        EXPECT_FALSE(window.fmFolderStructure->isVisible());
    }
}

TEST_F(FolderScanTest, StopScanningDuringTheListingKeepsWhatWasListed) {
    const QString root = MakeScanTree("scan-stop");
    TfmViewer window;
    Open(window, root);
    window.ScanFolderTree(root);
    ASSERT_TRUE(window.ExplorerListView->Iterating());
    window.sbScanSubFolders->click();  // "Stop Scanning": ends the listing and waits for it
    EXPECT_FALSE(window.ExplorerListView->IterationRunning());
    EXPECT_EQ(window.sbScanSubFolders->text(), "Scan Subfolders");
    EXPECT_FALSE(window.fmFolderStructure->isVisible());
    EXPECT_EQ(window.lCount->text(), QStringLiteral("Files: %1").arg(window.ExplorerListView->ItemList().Count()));
}

TEST_F(FolderScanTest, TheScanningWindowAsAPersonSeesIt) {
    const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set KV_VIEWER_GRAB_DIR to write the pictures";
    QDir().mkpath(out);
    TfmFolderStructure scanning(nullptr);
    scanning.ShowScanningFolders();
    scanning.setMax(10);
    scanning.show();
    scanning.SetMsg("/home/someone/Pictures/2001/Holiday at the sea with a long folder name that wraps/");
    scanning.setFiles(1234);
    scanning.Animate->SetActive(true);
    scanning.grab().save(out + "/scanning_folders.png");
    scanning.hide();
    scanning.ShowBuildingStructure();
    scanning.setMax(0);
    scanning.show();
    scanning.grab().save(out + "/building_structure.png");

    // The main window's status bar while a listing reports a folder.
    ServicesFixture services;
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    {
        TfmViewer window;
        window.resize(1000, 650);
        window.show();
        window.ScanProgress("/home/someone/Pictures/2001/Holiday/");
        WaitUntil([] { return false; }, 100);  // laid out as on screen
        window.grab().save(out + "/main_window_scanning.png");
        window.ScanProgress(QString());
    }
    CoUninitialize();
}

TEST(ScanningWindow, EachShowStartsCountsBarAndCancelAfresh) {
    TfmFolderStructure scanning(nullptr);
    EXPECT_FALSE(scanning.Prepared());
    scanning.ShowScanningFolders();
    scanning.setMax(10);
    scanning.show();
    EXPECT_TRUE(scanning.Prepared());
    for (int i = 0; i < 3; ++i) scanning.SetMsg(QStringLiteral("/f%1/").arg(i));
    scanning.btCancel->click();
    EXPECT_EQ(scanning.FolderCount(), 3);
    EXPECT_EQ(scanning.lbFoundFoldersNo->text(), "3");
    EXPECT_EQ(scanning.ProgressBar->value(), 3);
    EXPECT_TRUE(scanning.Cancelled());
    scanning.hide();
    EXPECT_FALSE(scanning.Prepared());
    scanning.ShowBuildingStructure();
    scanning.setMax(0);
    scanning.show();
    EXPECT_EQ(scanning.FolderCount(), 0);
    EXPECT_EQ(scanning.lbFoundFoldersNo->text(), "0");
    EXPECT_EQ(scanning.ProgressBar->value(), 0);
    EXPECT_FALSE(scanning.ProgressBar->isVisible());
    EXPECT_FALSE(scanning.lbFoundFilesNo->isVisible());
    EXPECT_FALSE(scanning.Cancelled());
}
