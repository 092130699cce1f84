/*
 * Tests the viewer window's slideshow controls end to end. Play and a double-click in the file
 * list write a list file into the test's own temporary folder and pass it to the quick viewer;
 * starts and messages are recorded in `starter` and `messages` from ServicesFixture, and each test
 * reads them back. The fixture builds a sandbox folder with three pictures, a text file and an
 * empty subfolder, points TMPDIR at its own tmp folder, and initialises COM around each test. Open
 * shows the window and waits until the list shows the folder, so it comes before any selection.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/com/com_runtime.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/files/user_folders.h"
#include "platform/win/program_folder.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"
#include "viewer/forms/slideshow_tab.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

// As text, so a failure shows the lines.
QString ReadAll(const QString& path) {
    QFile file(path);
    // Returns "(missing)" when the file cannot be opened, so a comparison against expected text
    // fails with readable output instead of an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(missing)");
}

// Linear scan of the list's rows by full path; returns -1 when the path is not listed, which
// callers can test with >= 0.
int RowOf(kv::explorer::TGXExplorerListView* list, const QString& path) {
    for (int row = 0; row < list->ItemList().Count(); ++row)
        if (list->GetItemPath(row) == path) return row;
    return -1;
}

// Looks only at direct children of node and returns the first whose Text matches exactly, or
// nullptr; it does not descend.
kv::explorer::TGXTreeNode* Child(kv::explorer::TGXTreeNode* node, const QString& text) {
    for (int i = 0; i < node->Count(); ++i)
        if (node->Item(i)->Text == text) return node->Item(i);
    return nullptr;
}

// Each test has its own temporary folder, so the list files found there are the ones it made.
class SlideshowTabTest : public ::testing::Test, public ServicesFixture {
protected:
    void SetUp() override {
        // The test stops at once if COM cannot be initialised; TearDown's CoUninitialize balances
        // this call for every test that got past it.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        root = kv::test::Sandbox::instance().makeTestFolder();
        temp = root + "/tmp";
        QDir().mkpath(temp);
        // Temporary files land in this test's tmp folder, so ListFiles and OnlyListFile see only
        // the list files written during this test.
        environment.set("TMPDIR", temp);
        // Pictures of three kinds, a text file and a folder, listed by name.
        pictures = root + "/pictures";
        QDir().mkpath(pictures + "/sub");
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // The same picture is saved three times; QImage::save picks each format from the file
        // suffix. By name, c.txt falls between b.png and d.bmp, so the list shows that the text
        // file is skipped.
        for (const char* name : {"a.jpg", "b.png", "d.bmp"}) picture.save(pictures + "/" + name);
        kv::test::WriteFile(pictures + "/c.txt", "text");
    }
    void TearDown() override { CoUninitialize(); }

    void Open(TfmViewer& window, const QString& folder) {
        window.show();
        window.ExplorerTreeView->SelectPath(folder);
        ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == folder; }));
    }
    // Hidden files are included, so a list file with a dot name would still be counted.
    QStringList ListFiles() const { return QDir(temp).entryList(QDir::Files | QDir::Hidden); }
    QString OnlyListFile() const {
        const QStringList files = ListFiles();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in void functions; with
        // no file it returns an empty QString and the caller's checks then fail.
        EXPECT_EQ(files.size(), 1);
        return files.isEmpty() ? QString() : temp + "/" + files.first();
    }

    QString root, temp, pictures;
    kv::test::ScopedEnvironment environment;
};

}  // namespace

TEST_F(SlideshowTabTest, PlayAndDoubleClickHandTheListFileAndStartPictureToTheQuickViewer) {
    TfmViewer window;
    Open(window, pictures);
    auto* list = window.ExplorerListView;
    // Expected body of a full play: every picture in name order, each line ending in CRLF; c.txt
    // and sub are absent.
    const QString all = pictures + "/a.jpg\r\n" + pictures + "/b.png\r\n" + pictures + "/d.bmp\r\n";

    // Play with nothing selected: every picture, a delay, an empty start picture.
    list->SetSelectedRows({});
    window.btSlideshow->click();
    ASSERT_EQ(starter.started.size(), 1u);
    const QString played = OnlyListFile();
    EXPECT_TRUE(QFileInfo(played).fileName().startsWith("Temp"));
    // Play writes ">" plus the folder, the "+2" delay line, "#", then the paths.
    EXPECT_EQ(ReadAll(played), ">" + pictures + "\r\n+2\r\n#\r\n" + all);
    EXPECT_EQ(starter.started[0].file, kv::ExecutableFolder() + "/Rerozed");
    // The third argument is the start picture and is empty because nothing was selected.
    EXPECT_EQ(starter.started[0].arguments, QStringList({"/RUN", played, ""}));
    EXPECT_EQ(window.ProgressBar1->maximum(), 100);
    EXPECT_EQ(window.ProgressBar1->value(), 0);
    // Each step removes its list file so that OnlyListFile again finds exactly one file in the
    // next step.
    QFile::remove(played);

    // A double-click on a picture: no delay, that picture first.
    list->SetSelectedRows({RowOf(list, pictures + "/b.png")});
    window.ExplorerListViewDblClick();
    ASSERT_EQ(starter.started.size(), 2u);
    const QString clicked = OnlyListFile();
    // Same body as Play except that the "+2" delay line is missing.
    EXPECT_EQ(ReadAll(clicked), ">" + pictures + "\r\n#\r\n" + all);
    EXPECT_EQ(starter.started[1].arguments, QStringList({"/RUN", clicked, pictures + "/b.png"}));
    QFile::remove(clicked);

    // Several selected: only those pictures; the selected text file is the start of a Play.
    list->SetSelectedRows({RowOf(list, pictures + "/c.txt"), RowOf(list, pictures + "/d.bmp"),
                           RowOf(list, pictures + "/a.jpg")});
    // Taken before the click: the start argument must equal whatever the list reports as selected,
    // even though the list body keeps only pictures.
    const QString selected = list->GetSelectedPath();
    window.Slideshows().btPlaySlideshow->click();
    ASSERT_EQ(starter.started.size(), 3u);
    const QString some = OnlyListFile();
    // Only a.jpg and d.bmp, in name order, although they were selected as c, d, a.
    EXPECT_EQ(ReadAll(some), (">" + pictures + "\r\n+2\r\n#\r\n" + pictures + "/a.jpg\r\n" + pictures + "/d.bmp\r\n"));
    EXPECT_EQ(starter.started[2].arguments.value(2), selected);
    QFile::remove(some);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SlideshowTabTest, AFolderIsOpenedNothingToPlayWritesNothingAndAFailedStartIsReported) {
    TfmViewer window;
    Open(window, pictures);
    auto* list = window.ExplorerListView;

    // One selected folder opens it in the folder tree.
    list->SetSelectedRows({RowOf(list, pictures + "/sub")});
    window.btSlideshow->click();
    // Opening the folder changes the list asynchronously, so the test waits for it before checking
    // the tree.
    ASSERT_TRUE(WaitUntil([&] { return list->Directory() == pictures + "/sub"; }));
    QString treePath;
    window.ExplorerTreeView->GetSelectedPath(treePath);
    EXPECT_EQ(treePath, pictures + "/sub");
    EXPECT_TRUE(starter.started.empty());

    // A folder without pictures.
    window.btSlideshow->click();
    // sub is empty, so the second click gives an information message and starts nothing.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "No files to play");
    EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Information);
    EXPECT_TRUE(starter.started.empty());
    EXPECT_TRUE(ListFiles().isEmpty());

    // The quick viewer is missing: the message, and no list file left behind.
    window.ExplorerTreeView->SelectPath(pictures);
    ASSERT_TRUE(WaitUntil([&] { return list->Directory() == pictures; }));
    // With the starter reporting SE_ERR_FNF, the start is still attempted once; the failure is
    // shown in a plain box and the list file is removed.
    starter.result = kv::SE_ERR_FNF;
    window.btSlideshow->click();
    ASSERT_EQ(starter.started.size(), 1u);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "File not found");
    EXPECT_TRUE(messages.shown[1].plainBox);
    EXPECT_TRUE(ListFiles().isEmpty());
}

TEST_F(SlideshowTabTest, TheTreeListsSlideshowsAndKeepsItsRootFromRenameAndDelete) {
    // The workspace is filled before the window is built, so the tree lists Holiday from the
    // start.
    const QString workspace = kv::files::UserDataFolder() + "/My Slideshows";
    QDir().mkpath(workspace + "/Holiday");
    // The content is not a real picture; only the folder's presence matters to the tree.
    kv::test::WriteFile(workspace + "/Holiday/x.jpg", "not really");
    TfmViewer window;
    window.show();
    SlideshowTab& tab = window.Slideshows();
    ASSERT_TRUE(tab.HasWorkspace());
    auto* tree = window.SlideshowTreeView;
    EXPECT_EQ(tree->CustomRootDirectory(), workspace);
    kv::explorer::TGXTreeNode* holiday = Child(tree->RootNode(), "Holiday");
    ASSERT_NE(holiday, nullptr);

    tree->SetSelected(holiday);
    ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == workspace + "/Holiday"; }));
    EXPECT_EQ(window.lFolder->text(), "Slideshow: " + workspace + "/Holiday");
    EXPECT_EQ(tab.lbSlideshowName->text(), "Holiday");
    EXPECT_TRUE(tab.btRenameSlideshow->isEnabled());
    EXPECT_TRUE(tab.btDeleteSlideshow->isEnabled());

    tree->SetSelected(tree->RootNode());
    EXPECT_FALSE(tab.btRenameSlideshow->isEnabled());
    EXPECT_FALSE(tab.btDeleteSlideshow->isEnabled());
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(tree, &del);
    // The handlers are called directly, bypassing the disabled buttons, and even so neither the
    // Delete key nor they may touch the root or show a message.
    tab.btDeleteSlideshowClick();
    tab.btRenameSlideshowClick();
    EXPECT_TRUE(QFileInfo(workspace).isDir());
    EXPECT_TRUE(messages.shown.empty());

    // The help line follows the mouse over the panel and its buttons.
    tab.btRenameSlideshowMouseMove(tab.btSlideshowWizard);
    // One mouse-move handler serves the panel and its buttons; the widget passed in decides the
    // help text.
    EXPECT_EQ(tab.lbMsg->text(), "Create slideshow with optional low-res feature!");
    tab.btRenameSlideshowMouseMove(window.pnSlideshow);
    EXPECT_EQ(tab.lbMsg->text(), "Create slideshows here!");
}

TEST_F(SlideshowTabTest, AWorkspaceThatCannotBeMadeIsReportedAndTheWindowStillLists) {
    const QString data = root + "/data/kestrova";
    QDir().mkpath(data);
    // A plain file named "My Slideshows" blocks creating the workspace folder.
    kv::test::WriteFile(data + "/My Slideshows", "a file in the way");
    // This local ScopedEnvironment shadows the fixture's member, and its XDG_DATA_HOME is restored
    // when the test ends.
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", root + "/data");

    TfmViewer window;
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Unable to create working space for slideshows (" + data + "/My Slideshows/)");
    EXPECT_FALSE(window.Slideshows().HasWorkspace());
    EXPECT_FALSE(window.SlideshowTreeView->isEnabled());
    EXPECT_FALSE(window.Slideshows().btSlideshowWizard->isEnabled());
    EXPECT_FALSE(window.Action("SlideshowWizardMnu")->isEnabled());
    // The blocking file is left untouched.
    EXPECT_EQ(ReadAll(data + "/My Slideshows"), "a file in the way");

    Open(window, pictures);
    EXPECT_EQ(RowOf(window.ExplorerListView, pictures + "/b.png") >= 0, true);
    window.btSlideshow->click();
    // Playing still works without a slideshow workspace.
    EXPECT_EQ(starter.started.size(), 1u);
    QFile::remove(OnlyListFile());
}
