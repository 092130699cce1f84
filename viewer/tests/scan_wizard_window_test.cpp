/*
 * Runs the scan wizard from the main viewer window's toolbar and checks what the file list shows
 * afterwards. SetUp makes a "shown" folder for the window to display and a "scanned" folder whose
 * files differ in name, type, size and depth, so each criterion excludes something. RunWizard
 * installs a handler for the modal wizard and then clicks the toolbar button. The handler steps
 * through the pages and ends with Finish or Cancel. The tests then read the folder label, the
 * filter tag and the listed names, and check how refresh, writes by other programs, another
 * folder, or a plain subfolder scan keep or end the wizard's criteria.
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/com/com_runtime.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/forms/frm_scan_wizard.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

class ScanWizardWindowTest : public ::testing::Test, public ServicesFixture {
protected:
    // COM is initialised per test and released in TearDown. The assert stops setup early if
    // initialisation fails.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        // Two folders: the one the main window shows and the one the wizard lists.
        shown = kv::test::Sandbox::instance().makeFolder("shown");
        kv::test::WriteFile(shown + "/shown.txt", "x");
        scanned = kv::test::Sandbox::instance().makeFolder("scanned");
        QDir(scanned).mkpath("sub");
        // The sizes matter for the size bound: 3 KB and 40 KB for the cat pictures, 1 KB for
        // dog.jpg and the nested cat.jpg.
        kv::test::WriteFile(scanned + "/cat.jpg", QByteArray(3 * 1024, 'j'));
        kv::test::WriteFile(scanned + "/big cat.jpg", QByteArray(40 * 1024, 'j'));
        kv::test::WriteFile(scanned + "/dog.jpg", QByteArray(1024, 'j'));
        kv::test::WriteFile(scanned + "/cat.txt", "not an image");
        kv::test::WriteFile(scanned + "/sub/cat.jpg", QByteArray(1024, 'j'));
        window.FlyerPauseMs = 0;
        window.show();
        window.ExplorerTreeView->SelectPath(shown);
        // The tree selects asynchronously, so the wait ensures the list shows the "shown" folder
        // before any test starts.
        ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == shown; }));
    }
    void TearDown() override { CoUninitialize(); }

    // Names come from each listed path, so subfolders such as "sub" appear too. Sorting makes
    // comparisons independent of list order.
    QStringList ListedNames() const {
        QStringList names;
        for (int row = 0; row < window.ExplorerListView->ItemList().Count(); ++row)
            names << QFileInfo(window.ExplorerListView->GetItemPath(row)).fileName();
        names.sort();
        return names;
    }
    // Runs the wizard from the toolbar; `choose` sets it up on its first page.
    void RunWizard(const std::function<void(TfrmScanWizard&)>& choose) {
        // The handler is installed before the click because the click returns only after the modal
        // wizard closes.
        WhenModal<TfrmScanWizard>([choose](TfrmScanWizard& wizard) { choose(wizard); });
        window.btCorvane->click();
    }

    QString shown, scanned;
    TfmViewer window;
};

}  // namespace

// The wizard offers the displayed folder as the current directory. Cancel leaves the directory,
// the names, the filter tag and the label unchanged.
TEST_F(ScanWizardWindowTest, CancelLeavesTheListAsItWas) {
    const QStringList before = ListedNames();
    const int tag = window.Filters.ListViewTag();
    QString offered;
    RunWizard([&](TfrmScanWizard& wizard) {
        offered = wizard.CurrentDirectory;
        wizard.btnCancel->click();
    });
    EXPECT_EQ(offered, shown);
    EXPECT_EQ(window.ExplorerListView->Directory(), shown);
    EXPECT_EQ(ListedNames(), before);
    EXPECT_EQ(window.Filters.ListViewTag(), tag);
    EXPECT_EQ(window.lFolder->text(), "Folder: " + shown);
}

// Name "CAT" matches regardless of case. Others are unchecked, so cat.txt goes. "Larger than 2" Kb
// keeps the 3 KB and 40 KB pictures. dog.jpg fails the name, and sub is not entered.
TEST_F(ScanWizardWindowTest, OneFolderIsListedWithTheCriteriaUntilTheNextFolderChange) {
    RunWizard([&](TfrmScanWizard& wizard) {
        wizard.btnNext->click();
        wizard.ExplorerTreeView->SelectPath(scanned);
        wizard.cbScanSubfolders->setChecked(false);
        wizard.btnNext->click();
        wizard.cbAll[mkOthers]->click();  // no text files
        wizard.edFilename->setText("CAT");
        wizard.btnNext->click();
        wizard.rbtnLargerThan->click();
        wizard.edFileSize->setText("2");
        wizard.btnNext->click();
        wizard.btnFinish->click();
    });
    // While a wizard listing is shown, the label reads "Corvane Wizard" instead of "Folder: ...",
    // and the tag is WizardLoaded.
    EXPECT_EQ(window.lFolder->text(), "Corvane Wizard");
    EXPECT_EQ(window.ExplorerListView->Directory(), scanned);
    EXPECT_EQ(window.Filters.ListViewTag(), KindFilters::WizardLoaded);
    EXPECT_FALSE(window.ExplorerListView->Filters().lines().contains("*.TXT"));
    EXPECT_EQ(ListedNames(), (QStringList{"big cat.jpg", "cat.jpg"}));
    if (const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR"); !out.isEmpty()) {
        QDir().mkpath(out);
        window.grab().save(out + "/viewer-after-scan-wizard.png");
    }

    // The folder chosen in the tree lists every file again.
    window.ExplorerTreeView->SelectPath(scanned);
    ASSERT_TRUE(WaitUntil([&] { return window.lFolder->text() == "Folder: " + scanned; }));
    // Choosing a folder in the tree clears the wizard filters, sets the tag back to GeneralLoaded,
    // and lists every entry, including the subfolder.
    EXPECT_TRUE(window.ExplorerListView->WizardFilters().isEmpty());
    EXPECT_EQ(window.Filters.ListViewTag(), KindFilters::GeneralLoaded);
    EXPECT_EQ(ListedNames(), (QStringList{"big cat.jpg", "cat.jpg", "cat.txt", "dog.jpg", "sub"}));
}

// With subfolders, name "cat" and "smaller than 10" Kb keep cat.jpg (3 KB), cat.txt (Others still
// checked) and sub/cat.jpg. The 40 KB big cat.jpg fails the size bound, and dog.jpg fails the
// name.
TEST_F(ScanWizardWindowTest, WithSubfoldersEveryFolderBelowIsListedWithTheCriteriaWhichEndWithTheListing) {
    RunWizard([&](TfrmScanWizard& wizard) {
        wizard.btnNext->click();
        wizard.ExplorerTreeView->SelectPath(scanned);
        wizard.btnNext->click();
        wizard.edFilename->setText("cat");
        wizard.btnNext->click();
        wizard.rbtnSmallerThan->click();
        wizard.edFileSize->setText("10");
        wizard.btnNext->click();
        wizard.btnFinish->click();
    });
    // The walk through subfolders runs in the background, so results are read only after both the
    // list iteration and the walk have ended.
    ASSERT_TRUE(WaitUntil([&] { return !window.ExplorerListView->IterationRunning() && !window.Walking(); }));
    QStringList paths;
    for (int row = 0; row < window.ExplorerListView->ItemList().Count(); ++row)
        paths << window.ExplorerListView->GetItemPath(row);
    paths.sort();
    EXPECT_EQ(paths, (QStringList{scanned + "/cat.jpg", scanned + "/cat.txt", scanned + "/sub/cat.jpg"}));
    EXPECT_EQ(window.lFolder->text(), "Corvane Wizard");
    EXPECT_EQ(window.Filters.ListViewTag(), KindFilters::WizardLoaded);
    // Once the walk ends its wizard filters are cleared, yet the tag stays WizardLoaded and
    // ListedFolder keeps the scanned root for a refresh.
    EXPECT_TRUE(window.ExplorerListView->WizardFilters().isEmpty());
    EXPECT_EQ(window.ListedFolder(), scanned);

    // Refresh runs the same scan again, criteria included.
    kv::test::WriteFile(scanned + "/sub/cat 2.jpg", QByteArray(1024, 'j'));
    kv::test::WriteFile(scanned + "/sub/dog 2.jpg", QByteArray(1024, 'j'));
    window.Action("mmiRefresh")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !window.ExplorerListView->IterationRunning() && !window.Walking(); }));
    paths.clear();
    for (int row = 0; row < window.ExplorerListView->ItemList().Count(); ++row)
        paths << window.ExplorerListView->GetItemPath(row);
    paths.sort();
    EXPECT_EQ(paths, (QStringList{scanned + "/cat.jpg", scanned + "/cat.txt", scanned + "/sub/cat 2.jpg",
                                  scanned + "/sub/cat.jpg"}));
    EXPECT_EQ(window.lFolder->text(), "Corvane Wizard");
}

// Another program writes into a folder the wizard listed: the list follows on its own, and what
// it adds passes the wizard's criteria as the listing's files did, with subfolders off and on (on,
// the listing's last folder stays bound and watched).
TEST_F(ScanWizardWindowTest, AFileWrittenIntoAListedFolderJoinsOnlyWhenItPassesTheCriteria) {
    // Each pass makes its own folders, so the two modes share no files. SCOPED_TRACE labels any
    // failure with the mode.
    for (const bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders ? "subfolders on" : "subfolders off");
        const QString folder = kv::test::Sandbox::instance().makeFolder(subfolders ? "criteria-tree" : "criteria-one");
        kv::test::WriteFile(folder + "/IMG_1.JPG", QByteArray(1024, 'j'));
        kv::test::WriteFile(folder + "/OTHER.JPG", QByteArray(1024, 'j'));
        if (subfolders) {
            QDir(folder).mkpath("inner");
            kv::test::WriteFile(folder + "/inner/IMG_IN.JPG", QByteArray(1024, 'j'));
            kv::test::WriteFile(folder + "/inner/OTHER_IN.JPG", QByteArray(1024, 'j'));
        }
        window.ExplorerTreeView->SelectPath(folder);
        ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == folder; }));
        RunWizard([&](TfrmScanWizard& wizard) {
            wizard.btnNext->click();
            // The box switches the location to the window's current folder, the one just selected
            // in the tree.
            wizard.cbOpenCurrentDirectory->click();
            wizard.cbScanSubfolders->setChecked(subfolders);
            wizard.btnNext->click();
            wizard.edFilename->setText("IMG");
            wizard.btnNext->click();
            // Two Nexts move past the date and size page, with defaults left, onto the summary.
            wizard.btnNext->click();
            wizard.btnFinish->click();
        });
        ASSERT_TRUE(WaitUntil([&] { return !window.ExplorerListView->IterationRunning() && !window.Walking(); }));
        const QStringList listed = subfolders ? QStringList{"IMG_1.JPG", "IMG_IN.JPG"} : QStringList{"IMG_1.JPG"};
        ASSERT_EQ(ListedNames(), listed);

        // The folder the list is bound to now (with subfolders, the last one listed).
        const QString bound = window.ExplorerListView->Directory();
        ASSERT_FALSE(bound.isEmpty());
        // NEWFILE.JPG fails the "IMG" name criterion, and IMG_2.JPG passes it.
        kv::test::WriteFile(bound + "/NEWFILE.JPG", QByteArray(1024, 'j'));
        kv::test::WriteFile(bound + "/IMG_2.JPG", QByteArray(1024, 'j'));
        // The matching file shows that the folder was read again after both writes.
        ASSERT_TRUE(WaitUntil([&] { return ListedNames().contains("IMG_2.JPG"); }));
        QStringList expected = listed + QStringList{"IMG_2.JPG"};
        expected.sort();
        EXPECT_EQ(ListedNames(), expected);
        EXPECT_EQ(window.lFolder->text(), "Corvane Wizard");
        // The count label follows the list, one more than the listing's own files.
        EXPECT_EQ(window.lCount->text(), QStringLiteral("Files: %1").arg(expected.size()));

        // Another folder opened: the criteria are gone, and a new file there that fails them shows.
        const QString other = kv::test::Sandbox::instance().makeFolder(subfolders ? "criteria-tree-next" : "criteria-one-next");
        kv::test::WriteFile(other + "/IMG_OLD.JPG", QByteArray(1024, 'j'));
        // The wait requires both the new directory and its one file, so the later write is the
        // only possible source of NEWFILE.JPG.
        window.ExplorerTreeView->SelectPath(other);
        ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == other && ListedNames() == QStringList{"IMG_OLD.JPG"}; }));
        kv::test::WriteFile(other + "/NEWFILE.JPG", QByteArray(1024, 'j'));
        EXPECT_TRUE(WaitUntil([&] { return ListedNames().contains("NEWFILE.JPG"); }))
            << ListedNames().join(", ").toStdString();
    }
}

// A plain "Scan subfolders" after a wizard run on one folder lists what the general masks admit:
// the run's name criterion and its masks end with it.
TEST_F(ScanWizardWindowTest, APlainSubfolderScanAfterAWizardRunListsEveryFile) {
    const QString root = kv::test::Sandbox::instance().makeFolder("plain-after-wizard");
    QDir(root).mkpath("s");
    for (const char* name : {"IMG_1.JPG", "OTHER.JPG", "s/IMG_2.JPG", "s/OTHER2.JPG"})
        kv::test::WriteFile(root + "/" + QString::fromLatin1(name), QByteArray(1024, 'j'));
    window.ExplorerTreeView->SelectPath(root);
    ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == root; }));
    // The run lists only the root, with the name criterion "IMG", so OTHER.JPG is filtered out.
    RunWizard([&](TfrmScanWizard& wizard) {
        wizard.btnNext->click();
        wizard.cbOpenCurrentDirectory->click();
        wizard.cbScanSubfolders->setChecked(false);
        wizard.btnNext->click();
        wizard.edFilename->setText("IMG");
        wizard.btnNext->click();
        wizard.btnNext->click();
        wizard.btnFinish->click();
    });
    ASSERT_EQ(ListedNames(), QStringList{"IMG_1.JPG"});

    // The plain subfolder scan asks a question first, and Yes lets it run.
    messages.answers = {kv::mrYes};
    window.sbScanSubFolders->click();
    ASSERT_TRUE(WaitUntil([&] { return !window.ExplorerListView->IterationRunning() && !window.Walking(); }));
    // All four pictures are listed, so neither the wizard's name criterion nor its masks outlived
    // the run, and the label and tag return to the general ones.
    EXPECT_EQ(ListedNames(), (QStringList{"IMG_1.JPG", "IMG_2.JPG", "OTHER.JPG", "OTHER2.JPG"}));
    EXPECT_EQ(window.lCount->text(), "Files: 4");
    EXPECT_EQ(window.lFolder->text(), "Folder: " + root);
    EXPECT_EQ(window.Filters.ListViewTag(), KindFilters::GeneralLoaded);
}
