#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QListWidget>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <dlfcn.h>

#include <chrono>
#include <utility>

#include "explorer/dragdrop/drag_service.h"
#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "flyer/writer/flyer.h"
#include "platform/com/com_runtime.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/shell/tests/qstring_printer.h"
#include "platform/shellverbs/trash.h"
#include "platform/win/program_folder.h"
#include "platform/winwidgets/widget_handles.h"
#include "tests/support/fake_opener.h"

#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"
#include "viewer/convert/fm_conversion_wizard.h"
#include "viewer/slideshowwizard/fm_slideshow_wizard.h"
#include "viewer/forms/slideshow_tab.h"
#include "viewer/core/folder_history_hook.h"
#include "viewer/forms/history_tab.h"
#include "viewer/forms/frm_preferences.h"
#include "viewer/forms/file_details_panel.h"
#include "viewer/forms/first_page_probe.h"
#include "viewer/forms/preview_pane.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/rotate/frm_rotate.h"
#include "viewer/tests/viewer_test_support.h"
#include "viewer/widgets/elided_label.h"
#include "viewer/widgets/focus_ring.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

// A folder with a subfolder, a picture, a file of no known type and a text file.
QString MakeMixedFolder(const QString& name) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(name);
    QDir(folder).mkpath("sub");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    kv::test::WriteFile(folder + "/a.jpg", kv::TJPEGImage::Encode(picture, 90));
    kv::test::WriteFile(folder + "/b.zzz", "no program opens this");
    kv::test::WriteFile(folder + "/c.txt", "text");
    return folder;
}

int RowOf(kv::explorer::TGXExplorerListView* list, const QString& path) {
    for (int row = 0; row < list->ItemList().Count(); ++row)
        if (list->GetItemPath(row) == path) return row;
    return -1;
}

class FakeHistory : public FolderHistoryHook {
public:
    bool LoadFromFile(const QString&) override {
        loads++;
        return loadResult;
    }
    void SaveToFile(const QString&) override { saves++; }
    void AddFolder(const QString& path) override { added.append(path); }
    bool loadResult = true;
    int loads = 0, saves = 0;
    QStringList added;
};

// Leaves the probe server unregistered and unloaded when a test ends, however it ends, so that a
// later test (or a repeat) finds the class unregistered and the library not loaded, as at start.
// Whoever loaded it must have let go of its objects by then.
class ProbeServerScope {
public:
    explicit ProbeServerScope(QString server) : m_server(std::move(server)) {}
    ProbeServerScope(const ProbeServerScope&) = delete;
    ProbeServerScope& operator=(const ProbeServerScope&) = delete;
    ~ProbeServerScope() {
        QProcess regsvr;
        regsvr.start(qEnvironmentVariable("KV_BUILD_BIN") + "/regsvr", {"/u", m_server});
        regsvr.waitForFinished(60000);
        // Two idle answers with no delay between them let the runtime unload the library.
        const auto delay = kv::SetServerUnloadDelay(std::chrono::milliseconds(0));
        CoFreeUnusedLibraries();
        CoFreeUnusedLibraries();
        kv::SetServerUnloadDelay(delay);
        if (void* loaded = dlopen(QFile::encodeName(m_server).constData(), RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(loaded);
            ADD_FAILURE() << "the probe server is still loaded: " << m_server.toStdString();
        }
    }

private:
    QString m_server;
};

class ViewerWindowTest : public ::testing::Test, public ServicesFixture {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    // The window shown and listing `folder` through the folder tree.
    void Open(TfmViewer& window, const QString& folder) {
        window.FlyerPauseMs = 0;
        window.show();
        window.ExplorerTreeView->SelectPath(folder);
        ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == folder; }));
    }
};

}  // namespace

// The start measurement ends at the first page of the folder the history opens, once every
// picture on it shows its thumbnail: not at the window's first paint, and only once.
TEST_F(ViewerWindowTest, TheFirstPageProbeWaitsForTheStartFolderAndItsThumbnails) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("first-page");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QByteArray jpeg = kv::TJPEGImage::Encode(picture, 90);
    for (int i = 0; i < 40; ++i) kv::test::WriteFile(folder + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), jpeg);
    const QString data = kv::test::Sandbox::instance().makeFolder("first-page-data");
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", data);
    ASSERT_TRUE(QDir().mkpath(data + "/kestrova"));
    kv::test::WriteFile(data + "/kestrova/History.txt", (folder + "\r\n").toUtf8());

    TfmViewer window;
    auto* list = window.ExplorerListView;
    int fired = 0;
    QString listedWhenFired;
    bool thumbnailsWhenFired = false;
    auto* probe = new FirstPageProbe(window);
    probe->OnFirstPage = [&] {
        ++fired;
        listedWhenFired = list->Directory();
        int first = 0, last = -1;
        list->VisibleRange(first, last);
        thumbnailsWhenFired = last >= first;
        for (int row = first; row <= last; ++row) thumbnailsWhenFired &= list->ItemList().Items(row)->ThumbIndex != 0;
    };
    EXPECT_FALSE(probe->PageComplete());  // the start folder is opened after the first show
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return fired > 0; }));
    EXPECT_EQ(listedWhenFired, folder);
    EXPECT_TRUE(thumbnailsWhenFired);
    list->CurrentView()->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
}

// Without a history the list shows the home folder from the first show on, listed once the
// window's options are in force.
TEST_F(ViewerWindowTest, WithoutAHistoryTheListShowsTheHomeFolderFromTheFirstShow) {
    const QString home = MakeMixedFolder("start-home");
    kv::test::ScopedEnvironment environment;
    environment.set("HOME", home);
    environment.set("XDG_DATA_HOME", kv::test::Sandbox::instance().makeFolder("start-home-data"));
    TfmViewer window;
    window.show();
    EXPECT_EQ(window.ExplorerListView->Directory(), home);
    ASSERT_TRUE(WaitUntil([&] { return window.StartFolderRestored(); }));
    EXPECT_EQ(window.ExplorerListView->Directory(), home);
    EXPECT_EQ(window.lCount->text(), "Files: 4");
}

TEST_F(ViewerWindowTest, AFolderChosenInTheTreeIsListedAndCountedWithItsFolders) {
    const QString folder = MakeMixedFolder("listed");
    TfmViewer window;
    FakeHistory history;
    window.SetHistory(&history);
    Open(window, folder);
    EXPECT_EQ(window.lFolder->text(), "Folder: " + folder);
    EXPECT_EQ(window.lCount->text(), "Files: 4");
    // The list never runs an item itself: double-clicks come to the window.
    EXPECT_FALSE(window.ExplorerListView->Options().testFlag(kv::explorer::tvoAllowExecute));
    EXPECT_TRUE(window.ExplorerListView->Options().testFlag(kv::explorer::tvoAllowDelete));
    EXPECT_TRUE(history.added.contains(folder));

    // A click on the selected folder lists it again once the list shows something else (as after
    // a scan); while the list shows it, the click changes nothing.
    window.ExplorerListView->SetDirectory(folder + "/sub");
    window.ExplorerTreeViewClick();
    EXPECT_EQ(window.ExplorerListView->Directory(), folder);
    EXPECT_EQ(history.added.count(folder), 2);
    window.ExplorerTreeViewClick();
    EXPECT_EQ(history.added.count(folder), 2);

    // My Computer has no file-system path: an empty list and an empty folder name.
    kv::explorer::TGXTreeNode* root = window.ExplorerTreeView->RootNode();
    kv::explorer::TGXTreeNode* computer = nullptr;
    for (int i = 0; i < root->Count(); ++i)
        if (root->Item(i)->Text == "My Computer") computer = root->Item(i);
    ASSERT_NE(computer, nullptr);
    window.ExplorerTreeView->SetSelected(computer);
    EXPECT_EQ(window.lFolder->text(), "Folder: ");
    EXPECT_EQ(window.lCount->text(), "Files: 0");
}

TEST_F(ViewerWindowTest, TheStatusLineGivesAPhotosSizeAsItIsShown) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("status-orientation"));
    const QString photo = folder + "/portrait.jpg";
    kv::test::WriteFile(photo, kv::test::OrientedJpeg(6));
    TfmViewer window;
    Open(window, folder);
    window.ExplorerListView->SetSelectedRows({RowOf(window.ExplorerListView, photo)});
    ASSERT_TRUE(WaitUntil([&] { return !window.lFileInfo->text().isEmpty(); }));
    EXPECT_TRUE(window.lFileInfo->text().startsWith("32 x 64 x ")) << window.lFileInfo->text().toStdString();
}

TEST_F(ViewerWindowTest, DoubleClickRoutesPicturesToTheQuickViewerAndOtherFilesToTheShell) {
    const QString folder = MakeMixedFolder("dblclick");
    TfmViewer window;
    Open(window, folder);
    auto* list = window.ExplorerListView;

    list->SetSelectedRows({RowOf(list, folder + "/a.jpg")});
    window.ExplorerListViewDblClick();
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(QFileInfo(starter.started[0].file).fileName(), "Rerozed");
    ASSERT_EQ(starter.started[0].arguments.size(), 3);
    EXPECT_EQ(starter.started[0].arguments[0], "/RUN");
    EXPECT_EQ(starter.started[0].arguments[2], folder + "/a.jpg");
    QFile::remove(starter.started[0].arguments[1]);
    EXPECT_FALSE(starter.started[0].openDocument);

    starter.result = kv::SE_ERR_NOASSOC;
    list->SetSelectedRows({RowOf(list, folder + "/b.zzz")});
    window.ExplorerListViewDblClick();
    ASSERT_EQ(starter.started.size(), 2u);
    EXPECT_TRUE(starter.started[1].openDocument);
    EXPECT_EQ(starter.started[1].file, folder + "/b.zzz");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "No accociated program found 31");
    EXPECT_TRUE(messages.shown[0].plainBox);

    starter.result = kv::kShellExecuteOk;
    list->SetSelectedRows({RowOf(list, folder + "/c.txt")});
    window.ExplorerListViewDblClick();
    EXPECT_EQ(messages.shown.size(), 1u);  // success says nothing
}

// A flyer made here is a program of the user's: the double-click runs it (with no arguments, in
// its folder), where the desktop's opener would only say that nothing opens it. An executable
// that is no flyer, and a flyer without its execute bit, still go to the opener.
TEST_F(ViewerWindowTest, DoubleClickRunsTheUsersOwnFlyerAndOpensOtherExecutables) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("dblclick-flyer");
    const QString stub = QDir(kv::ExecutableFolder()).filePath("Rivuz.dat");
    QFile::remove(stub);
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("KV_BUILD_BIN") + "/Rivuz.dat", stub));
    const auto removeStub = qScopeGuard([&] { QFile::remove(stub); });
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    kv::test::WriteFile(folder + "/../flyer-picture.jpg", kv::TJPEGImage::Encode(picture, 90));
    struct Host : kv::flyer::FlyerHost {
        void SetCaption(const QString&) override {}
        QString FlyerName() const override { return QStringLiteral("Holiday"); }
        QWidget* Window() const override { return nullptr; }
    } host;
    kv::flyer::TFlyer writer(&host);
    writer.AddFile(folder + "/../flyer-picture.jpg");
    writer.SetOutputFile(folder + "/Holiday.exe");
    ASSERT_EQ(writer.Build(0), S_OK);
    messages.shown.clear();  // the writer's "ready" message
    const QString flyer = folder + "/Holiday.exe";
    ASSERT_TRUE(QFile::copy(flyer, folder + "/NotExecutable.exe"));
    QFile::setPermissions(folder + "/NotExecutable.exe", QFile::ReadOwner | QFile::WriteOwner);
    kv::test::WriteFile(folder + "/tool.exe", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(folder + "/tool.exe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TfmViewer window;
    Open(window, folder);
    auto* list = window.ExplorerListView;
    const struct {
        const char* name;
        bool runs;
    } cases[] = {{"Holiday.exe", true}, {"tool.exe", false}, {"NotExecutable.exe", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        starter.started.clear();
        starter.openedFiles.clear();
        const QString path = folder + "/" + c.name;
        list->SetSelectedRows({RowOf(list, path)});
        window.ExplorerListViewDblClick();
        ASSERT_EQ(starter.started.size(), 1u);
        const kv::ProgramStartRequest& request = starter.started[0];
        EXPECT_EQ(request.file, path);
        EXPECT_EQ(request.openDocument, !c.runs);
        EXPECT_TRUE(request.arguments.isEmpty());
        // A flyer is started from the file that was checked, a document by its name.
        ASSERT_EQ(starter.openedFiles.size(), c.runs ? 1u : 0u);
        if (c.runs) {
            EXPECT_EQ(request.workingFolder, folder);
            struct stat file {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
            EXPECT_EQ(starter.openedFiles[0].inode, quint64(file.st_ino)) << "not the file that was checked";
        }
    }
    EXPECT_TRUE(messages.shown.empty());
    // What was started is the program the writer made: run headless, it lists its one picture.
    QProcess run;
    run.start(flyer, {"--list"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0), "count 1");
}

// With the real start service: the opener's failure, known only when it exits, still gets its
// message; the web site's address is handed over as an address.
TEST_F(ViewerWindowTest, TheOpenersFailureIsReportedAndTheWebSiteOpens) {
    kv::ProcessProgramStartService processes;
    kv::ScopedProgramStartService useProcesses(processes);
    const QString folder = MakeMixedFolder("opener-failure");
    TfmViewer window;
    Open(window, folder);
    {
        kv::test::FakeOpener opener(3);  // no method available
        window.ExplorerListView->SetSelectedRows({RowOf(window.ExplorerListView, folder + "/b.zzz")});
        window.ExplorerListViewDblClick();
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
        EXPECT_EQ(messages.shown[0].text, "No accociated program found 31");
        EXPECT_EQ(opener.opened(), QStringList{folder + "/b.zzz"});
    }
    kv::test::FakeOpener opener(0);
    window.Action("mmiHelpVisitOurWebsite")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !opener.opened().isEmpty(); }));
    EXPECT_TRUE(opener.opened()[0].startsWith("https://")) << opener.opened()[0].toStdString();
    const bool moreMessages = WaitUntil([&] { return messages.shown.size() > 1; }, 300);
    EXPECT_FALSE(moreMessages) << messages.shown.back().text.toStdString();
}

TEST_F(ViewerWindowTest, TheFlyerCommandHandsOverExactlyTheSelectedPaths) {
    const QString folder = MakeMixedFolder("flyer");
    const QString probeOut = folder + "/../flyer-probe.txt";
    kv::test::ScopedEnvironment env;
    env.set("KV_FLYER_PROBE_OUT", probeOut);
    QFile::remove(probeOut);
    const QString server = QFileInfo(QStringLiteral(KV_FLYER_PROBE_SERVER)).absoluteFilePath();
    const ProbeServerScope probeScope(server);
    TfmViewer window;
    Open(window, folder);
    auto* list = window.ExplorerListView;

    // Not registered: the system's text, as the window's error display shows it.
    list->SetSelectedRows({RowOf(list, folder + "/a.jpg")});
    window.Action("FlyerWizard1")->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Class not registered");
    EXPECT_FALSE(window.Rivuz.Holding());

    QProcess regsvr;
    regsvr.start(qEnvironmentVariable("KV_BUILD_BIN") + "/regsvr", {server});
    ASSERT_TRUE(regsvr.waitForFinished(60000));
    ASSERT_EQ(regsvr.exitCode(), 0) << regsvr.readAll().toStdString();

    // Without a selection: the message, and the registered builder is not even loaded.
    list->UnselectAllItems();
    window.pmiFlyerClick();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Select files before you execute this command");
    EXPECT_EQ(messages.shown[1].type, kv::MsgDlgType::Information);
    EXPECT_FALSE(window.Rivuz.Holding());
    void* loaded = dlopen(QFile::encodeName(server).constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(loaded, nullptr);
    if (loaded) dlclose(loaded);
    EXPECT_FALSE(QFile::exists(probeOut));

    const int picture = RowOf(list, folder + "/a.jpg"), text = RowOf(list, folder + "/c.txt");
    list->SetSelectedRows({text, picture});
    window.pmiFlyerClick();
    EXPECT_TRUE(window.Rivuz.Holding());
    QFile out(probeOut);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList inListOrder = picture < text ? QStringList{folder + "/a.jpg", folder + "/c.txt"}
                                                   : QStringList{folder + "/c.txt", folder + "/a.jpg"};
    EXPECT_EQ(lines, QStringList({QStringLiteral("vt %1 dims 1 bounds 0 1").arg(VT_ARRAY | VT_BSTR),
                                  QStringLiteral("handle %1").arg(kv::HandleOf(&window)), inListOrder[0],
                                  inListOrder[1]}));
    window.Rivuz.Release();
}

TEST_F(ViewerWindowTest, TheConversionWizardGetsOnlyTheSelectedPictures) {
    const QString folder = MakeMixedFolder("convert");
    TfmViewer window;
    Open(window, folder);
    auto* list = window.ExplorerListView;
    window.Action("ConversionWizardMnu")->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Select files before you execute this command");

    list->SetSelectedRows({RowOf(list, folder + "/c.txt"), RowOf(list, folder + "/a.jpg")});
    QStringList handed;
    QString counted;
    QTimer::singleShot(0, [&] {
        auto* wizard = window.findChild<TfmConversionWizard*>("TfmConversionWizard");
        if (!wizard) return;
        handed = wizard->Files;
        counted = wizard->lbFileCount->text();
        wizard->btCancelClick();
    });
    window.Action("ConversionWizardPopMnu")->trigger();
    EXPECT_EQ(handed, QStringList{folder + "/a.jpg"});
    EXPECT_EQ(counted, "1");
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(ViewerWindowTest, TheSlideshowWizardFillsASlideshowFromTheSelection) {
    const QString folder = MakeMixedFolder("slideshow");
    TfmViewer window;
    Open(window, folder);
    auto* list = window.ExplorerListView;
    // The slideshows live in the program folder all tests share: a repeat must not find this one.
    const QString made = window.SlideshowTreeView->CustomRootDirectory() + "/From the list";
    ASSERT_FALSE(QFileInfo::exists(made));
    const auto removeMade = qScopeGuard([made] { QDir(made).removeRecursively(); });
    window.Action("SlideshowWizardMnu")->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Select files before you execute this command");

    list->SetSelectedRows({RowOf(list, folder + "/c.txt"), RowOf(list, folder + "/a.jpg")});
    QStringList handed;
    QString root;
    QTimer::singleShot(0, [&] {
        auto* wizard = window.findChild<TfmSlideshowWizard*>("TfmSlideshowWizard");
        if (!wizard) return;
        handed = wizard->Files;
        root = wizard->SlideshowRoot;
        wizard->edName->setText("From the list");
        wizard->btGoClick();
    });
    window.Slideshows().btSlideshowWizard->click();
    QStringList inListOrder = {folder + "/c.txt", folder + "/a.jpg"};
    if (RowOf(list, folder + "/a.jpg") < RowOf(list, folder + "/c.txt")) inListOrder = {folder + "/a.jpg", folder + "/c.txt"};
    EXPECT_EQ(handed, inListOrder);
    EXPECT_EQ(root, window.SlideshowTreeView->CustomRootDirectory());
    EXPECT_EQ(QDir(root + "/From the list").entryList(QDir::Files), (QStringList{"a.jpg", "c.txt"}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[1].text.startsWith("Slideshow processing completed successfully!\r"));
    EXPECT_EQ(window.pgTagMenu->currentIndex(), 1);
}

// The Recycle Bin lists what was deleted; its visit is remembered by its name, and Back and
// Forward return to it.
TEST_F(ViewerWindowTest, TheRecycleBinListsTheTrashAndIsRememberedByItsName) {
    const QString folder = MakeMixedFolder("trash-visit");
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", kv::test::Sandbox::instance().makeFolder("trash-visit-data"));
    const kv::shellverbs::TrashResult trashed = kv::shellverbs::Trash::moveToTrash(folder + "/c.txt");
    ASSERT_TRUE(trashed.ok()) << trashed.message.toStdString();
    TfmViewer window;
    Open(window, folder);
    kv::explorer::TGXTreeNode* root = window.ExplorerTreeView->RootNode();
    kv::explorer::TGXTreeNode* bin = nullptr;
    for (int i = 0; i < root->Count(); ++i)
        if (root->Item(i)->Text == "Recycle Bin") bin = root->Item(i);
    ASSERT_NE(bin, nullptr);

    auto listsTheTrash = [&] {
        auto* list = window.ExplorerListView;
        return list->ItemList().Count() == 1 && list->GetItemPath(0) == trashed.trashedPath;
    };
    window.ExplorerTreeView->SetSelected(bin);
    ASSERT_TRUE(WaitUntil(listsTheTrash));
    const THistory& history = window.HistoryPane().History();
    ASSERT_GE(history.Count(), 2);
    EXPECT_EQ(history.Entries()[0].path(), "Recycle Bin");
    EXPECT_EQ(window.lvHistory->topLevelItem(0)->text(0), "Recycle Bin");

    window.lvHistory->setCurrentItem(window.lvHistory->topLevelItem(0));
    window.HistoryPane().btBackClick(1);
    ASSERT_TRUE(WaitUntil([&] { return window.ExplorerListView->Directory() == folder; }));
    window.HistoryPane().btBackClick(2);
    EXPECT_TRUE(WaitUntil(listsTheTrash));
    EXPECT_EQ(window.ExplorerTreeView->Selected(), bin);
    EXPECT_EQ(history.Entries()[0].path(), "Recycle Bin");  // going back and forth adds nothing
}

// A file dragged out of the Recycle Bin (a move: it goes home) leaves the list at once, and the
// status bar and the preview no longer name its place in the trash.
TEST_F(ViewerWindowTest, AFileDraggedOutOfTheRecycleBinLeavesIt) {
    const QString folder = MakeMixedFolder("trash-restore");
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", kv::test::Sandbox::instance().makeFolder("trash-restore-data"));
    const auto trashed = kv::shellverbs::Trash::moveToTrash(QStringList{folder + "/a.jpg", folder + "/c.txt"});
    for (const auto& result : trashed) ASSERT_TRUE(result.ok()) << result.message.toStdString();
    TfmViewer window;
    Open(window, folder);
    kv::explorer::TGXTreeNode* root = window.ExplorerTreeView->RootNode();
    for (int i = 0; i < root->Count(); ++i)
        if (root->Item(i)->Text == "Recycle Bin") window.ExplorerTreeView->SetSelected(root->Item(i));
    auto* list = window.ExplorerListView;
    ASSERT_TRUE(WaitUntil([&] { return list->ItemList().Count() == 2; }));
    list->SetSelectedRows({RowOf(list, trashed[0].trashedPath)});
    ASSERT_EQ(window.lFileName->text(), trashed[0].trashedPath);
    ASSERT_TRUE(WaitUntil([&] { return window.Preview()->HasPicture(); }));

    kv::explorer::RecordingDragService drags;
    kv::explorer::ScopedDragService useDrags(drags);
    drags.effect = kv::shelldrop::DROPEFFECT_MOVE;
    list->BeginOLEDrag(false);
    ASSERT_TRUE(QFileInfo::exists(folder + "/a.jpg"));  // restored
    EXPECT_TRUE(WaitUntil([&] { return list->ItemList().Count() == 1; }));
    EXPECT_EQ(RowOf(list, trashed[0].trashedPath), -1);
    EXPECT_EQ(list->GetItemPath(0), trashed[1].trashedPath);
    EXPECT_NE(window.lFileName->text(), trashed[0].trashedPath);
    EXPECT_TRUE(WaitUntil([&] { return !window.Preview()->HasPicture(); }));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ViewerWindowTest, TheHistoryLoadsAndIsKeptWhateverTheStoredTypeListsSay) {
    WritePlayerString("ImageFilter", "*.GIF;");
    WritePlayerString("ImageSel", "*.JPG;*.GIF;");  // JPG is not in the type list
    WritePlayerString("ThumbWidth", "100");
    WritePlayerDword("ProcessingMethod", 2);
    for (const bool readable : {true, false}) {
        FakeHistory history;
        history.loadResult = readable;
        {
            TfmViewer window;
            window.SetHistory(&history);
            window.show();
            ASSERT_TRUE(WaitUntil([&] { return history.loads == 1; }));
            EXPECT_TRUE(messages.shown.empty());
            // The rest of the options still apply.
            EXPECT_EQ(window.ExplorerListView->Filters().lines(), QStringList({"*.JPG", "*.GIF"}));
            EXPECT_EQ(window.ExplorerListView->ThumbWidth(), 100);
            EXPECT_FALSE(window.ExplorerListView->FastScroll());
            window.close();
        }
        // A history that could not be read is never written back over History.txt.
        EXPECT_EQ(history.saves, readable ? 1 : 0);
    }
}

TEST_F(ViewerWindowTest, OptionsOpenOnThePageOfTheClickedLabelAndApplyConfirmedTypes) {
    const QString folder = MakeMixedFolder("options");
    TfmViewer window;
    Open(window, folder);
    const std::pair<QLabel*, int> labels[] = {{window.lbFileFormats, 1}, {window.lbThumbnailSize, 0}};
    for (const auto& [label, page] : labels) {
        int shownPage = -1;
        QColor shownColor;
        WhenModal<TfrmPreferences>([&](TfrmPreferences& dialog) {
            shownPage = dialog.PageControl1->currentIndex();
            shownColor = dialog.BackColor();
            dialog.reject();
        });
        window.lbFileFormatsClick(label);
        EXPECT_EQ(shownPage, page) << label->objectName().toStdString();
        EXPECT_EQ(shownColor, window.sbPreview->palette().color(window.sbPreview->backgroundRole()));
    }

    // Only JPG left checked: the list holds the subfolder and the picture.
    WhenModal<TfrmPreferences>([](TfrmPreferences& dialog) {
        for (QCheckBox* all : dialog.cbAll) all->setChecked(false);
        dialog.clb[mkImages]->findItems("JPG", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        dialog.btnOk->click();
    });
    window.btOptionsClick(nullptr);
    EXPECT_EQ(window.ExplorerListView->Filters().lines(), QStringList({"*.JPG"}));
    EXPECT_EQ(window.ExplorerListView->ItemList().Count(), 2);
    EXPECT_EQ(window.lbImages->text(), "*.JPG;");
    EXPECT_EQ(window.lbVideos->text(), "");

    // Only the spacing changed: the list view takes it.
    WhenModal<TfrmPreferences>([](TfrmPreferences& dialog) {
        dialog.SetBackColor(QColor(Qt::yellow));  // as chosen in the colour dialog
        dialog.cbSpaceTraceMode->setChecked(false);
        dialog.edThumbSpaceWidth->setText("25");
        dialog.btnOk->click();
    });
    window.btOptionsClick(nullptr);
    EXPECT_EQ(window.ExplorerListView->ThumbSpaceWidth(), 25);
    EXPECT_EQ(window.ExplorerListView->ThumbSpaceHeight(), 20);
    EXPECT_EQ(window.sbPreview->palette().color(window.sbPreview->backgroundRole()), QColor(Qt::yellow));
    EXPECT_EQ(window.ExplorerListView->Filters().lines(), QStringList({"*.JPG"}));
}

TEST_F(ViewerWindowTest, SelectAllStartsNoPreviewAndKeepsTheAnchor) {
    const QString folder = MakeMixedFolder("selectall");
    TfmViewer window;
    Open(window, folder);
    window.AnchorIndex = 2;
    window.mmiSelectAllClick();
    EXPECT_EQ(window.ExplorerListView->SelectedRows().size(), 4);
    EXPECT_EQ(window.AnchorIndex, 2);
    EXPECT_TRUE(window.PreviewEvents.On());  // back on afterwards
}

TEST_F(ViewerWindowTest, TheStatusLineShowsTheLongPartOfAHint) {
    TfmViewer window;
    window.resize(1200, 700);
    window.show();
    QStatusTipEvent tip(window.Action("mmiFileSingles")->statusTip());
    QApplication::sendEvent(&window, &tip);
    EXPECT_EQ(window.lHint->text(), "Print one image pr. page");
    // With room to spare the panel is as wide as its text.
    const int wanted = window.lHint->fontMetrics().horizontalAdvance(window.lHint->text()) + 15;
    EXPECT_TRUE(WaitUntil([&] { return window.panHint->width() == wanted; })) << window.panHint->width();
}

TEST_F(ViewerWindowTest, ALongFileNameElidesInTheStatusBarAndNeverWidensTheWindow) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("long-name");
    const QString path = folder + "/" + QString(251, QLatin1Char('n')) + ".jpg";  // a 255-byte name
    const QString shortPath = folder + "/a.jpg";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const QString& file : {path, shortPath}) kv::test::WriteFile(file, kv::TJPEGImage::Encode(picture, 90));
    TfmViewer window;
    window.resize(1024, 700);
    Open(window, folder);
    window.pgTagMenu->setCurrentIndex(2);  // the Info tab names the file too
    window.ExplorerListView->SetSelectedRows({RowOf(window.ExplorerListView, shortPath)});
    ASSERT_TRUE(WaitUntil([&] { return window.lFileInfo->text().startsWith("64 x 48"); }));
    QApplication::processEvents();
    const int minimumBefore = window.layout()->minimumSize().width();

    window.ExplorerListView->SetSelectedRows({RowOf(window.ExplorerListView, path)});
    ASSERT_EQ(window.lFileName->text(), path);
    ASSERT_TRUE(WaitUntil([&] { return window.lFileInfo->text().startsWith("64 x 48"); }));
    QApplication::processEvents();
    EXPECT_EQ(window.layout()->minimumSize().width(), minimumBefore);  // the name's length counts for nothing
    EXPECT_LT(window.layout()->minimumSize().width(), 1024);
    EXPECT_EQ(window.width(), 1024);
    EXPECT_LE(window.panStatusBar->width(), 1024);

    // Shortened where it shows, whole in its tooltip.
    for (QLabel* label : std::initializer_list<QLabel*>{window.lFileName, window.FileDetails()->lbFilename}) {
        auto* elided = static_cast<ElidedLabel*>(label);
        EXPECT_TRUE(elided->shownText().contains(QChar(0x2026))) << elided->objectName().toStdString();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), elided->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(elided, &help);
        EXPECT_EQ(QToolTip::text(), elided->text());
        QToolTip::hideText();
    }
}

TEST_F(ViewerWindowTest, TheKeyboardStartsInTheFileListAndThePreviewShowsWhenItHasTheFocus) {
    const QString folder = MakeMixedFolder("keyboard");
    TfmViewer window;
    Open(window, folder);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), window.ExplorerListView->CurrentView());

    // The preview's scroll area takes the focus but draws none: its ring does.
    auto* ring = window.sbPreview->findChild<FocusRing*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->isVisible());
    window.sbPreview->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(WaitUntil([&] { return ring->isVisible(); }));
    EXPECT_EQ(ring->geometry(), window.sbPreview->rect());
    window.ExplorerListView->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(WaitUntil([&] { return !ring->isVisible(); }));
    EXPECT_EQ(QApplication::focusWidget(), window.ExplorerListView->CurrentView());
}

// The keys go back to the file list once a dialog or the print preview is closed: Right steps to
// the next file at once, with no click first.
TEST_F(ViewerWindowTest, TheFileListHasTheKeysAgainAfterEachDialogAndThePrintPreview) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("dialog-focus");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const char* name : {"a.jpg", "b.jpg"}) kv::test::WriteFile(folder + "/" + name, kv::TJPEGImage::Encode(picture, 90));
    // Unregistered and unloaded at the end, once the window has let go of the flyer object.
    const ProbeServerScope probeScope(QFileInfo(QStringLiteral(KV_FLYER_PROBE_SERVER)).absoluteFilePath());
    TfmViewer window;
    Open(window, folder);
    auto* list = window.ExplorerListView;
    const int a = RowOf(list, folder + "/a.jpg");
    const int b = RowOf(list, folder + "/b.jpg");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const auto listHasTheKeys = [&] {
        return QGuiApplication::focusWindow() == window.windowHandle() && QApplication::focusWidget() == list->CurrentView();
    };
    // The flyer builder: a stand-in whose MakeFlyer runs a dialog owned by the window, as the
    // real one does.
    const QString server = QFileInfo(QStringLiteral(KV_FLYER_PROBE_SERVER)).absoluteFilePath();
    kv::test::ScopedEnvironment env;
    env.set("KV_FLYER_PROBE_OUT", folder + "/../dialog-focus-flyer.txt");
    env.set("KV_FLYER_PROBE_DIALOG", "1");
    QProcess regsvr;
    regsvr.start(qEnvironmentVariable("KV_BUILD_BIN") + "/regsvr", {server});
    ASSERT_TRUE(regsvr.waitForFinished(60000));
    ASSERT_EQ(regsvr.exitCode(), 0) << regsvr.readAll().toStdString();
    for (const char* command : {"mmiFileSingles", "mmiFilePrintThumbnails", "mmiToolsOptions", "mmiEditRotate",
                                "SlideshowWizardMnu", "ConversionWizardMnu", "mmiScanWizard", "mmiHelpAboutPlayer",
                                "FlyerWizard1"}) {
        SCOPED_TRACE(command);
        list->SetSelectedRows({a});
        window.activateWindow();
        list->CurrentView()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitUntil(listHasTheKeys));
        auto* action = window.findChild<QAction*>(command);
        ASSERT_NE(action, nullptr);

        QString shown;
        kv::test::WhenModalWindow([](QWidget*) { return true; },
                                  [&](QWidget* dialog) {
                                      shown = QString::fromLatin1(dialog->metaObject()->className());
                                      QTest::keyClick(dialog, Qt::Key_Escape);
                                  },
                                  command);
        action->trigger();
        ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(WaitUntil(listHasTheKeys, 3000))
            << shown.toStdString() << " left the focus in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        QTest::keyClick(window.windowHandle(), Qt::Key_Right);
        EXPECT_TRUE(WaitUntil([&] { return list->SelectedRows() == QList<int>({b}); }, 3000)) << shown.toStdString();
    }
}

// The toolbar is outside the Tab chain: its "&Play" answers Alt+P, from wherever the keys are.
TEST_F(ViewerWindowTest, AltPPlaysTheSelectedFiles) {
    const QString folder = MakeMixedFolder("alt-p");
    TfmViewer window;
    Open(window, folder);
    auto* list = window.ExplorerListView;
    list->SetSelectedRows({RowOf(list, folder + "/a.jpg")});
    window.activateWindow();
    list->CurrentView()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == list->CurrentView(); }));
    EXPECT_EQ(window.btSlideshow->text(), "&Play");  // the caption keeps its mnemonic
    QTest::keyClick(window.windowHandle(), Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return !starter.started.empty(); }));
    EXPECT_EQ(QFileInfo(starter.started[0].file).fileName(), "Rerozed");
    ASSERT_GE(starter.started[0].arguments.size(), 2);
    QFile listFile(starter.started[0].arguments[1]);
    ASSERT_TRUE(listFile.open(QIODevice::ReadOnly)) << listFile.fileName().toStdString();
    EXPECT_TRUE(listFile.readAll().contains(QFile::encodeName(folder + "/a.jpg")));
    listFile.remove();
}

TEST_F(ViewerWindowTest, TheStatusLineGivesTheDepthTheFileStores) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("depths");
    QImage colour(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) colour.setPixel(x, y, qRgb(x * 4, y * 5, 90));
    kv::test::WriteFile(folder + "/colour.jpg", kv::TJPEGImage::Encode(colour, 90));
    ASSERT_TRUE(colour.save(folder + "/opaque.png", "PNG"));
    QImage alpha(30, 20, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 0));
    ASSERT_TRUE(alpha.save(folder + "/alpha.png", "PNG"));
    kv::TGIFImage gif;
    gif.Assign(colour.scaled(40, 30));
    ASSERT_TRUE(gif.SaveToFile(folder + "/still.gif"));
    kv::test::WriteFile(folder + "/broken.jpg", "not a picture");

    TfmViewer window;
    Open(window, folder);
    auto* list = window.ExplorerListView;
    const struct {
        const char* name;
        const char* info;
    } cases[] = {{"colour.jpg", "64 x 48 x 24"}, {"opaque.png", "64 x 48 x 24"}, {"alpha.png", "30 x 20 x 32"},
                 {"still.gif", "40 x 30 x 8"},   {"broken.jpg", "0 x 0 x 0"}};
    for (const auto& c : cases) {
        const QString path = folder + "/" + c.name;
        list->SetSelectedRows({RowOf(list, path)});
        window.updatePanelInfo();
        EXPECT_EQ(window.lFileInfo->text(),
                  QStringLiteral("%1 - %2 Kb").arg(QLatin1String(c.info)).arg(QFileInfo(path).size() / 1024))
            << c.name;
    }
}

TEST_F(ViewerWindowTest, HelpOpensTheHelpFileWithTheDesktopsOpenerAndSaysWhenItCannot) {
    TfmViewer window;
    window.show();
    starter.result = kv::SE_ERR_FNF;
    window.Action("mmiHelpContents")->trigger();
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_TRUE(starter.started[0].openDocument);
    EXPECT_TRUE(starter.started[0].file.endsWith("/HELP/CORVANE.HLP"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(starter.started[0].file));
}

TEST_F(ViewerWindowTest, ARotatedPictureShowsTurnedInTheListThePreviewAndTheStatusLine) {
    const QString folder = kv::test::Sandbox::instance().makeFolder("rotate-shown");
    const QString path = folder + "/photo.png";
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(path, "PNG"));
    TfmViewer window;
    Open(window, folder);
    window.ThumbnailsMnuClick(5);
    auto* list = window.ExplorerListView;
    const int row = RowOf(list, path);
    ASSERT_GE(row, 0);
    const auto thumbnailMade = [&] {
        const kv::explorer::TGXItemData* entry = list->ItemList().Items(row);
        return entry && !(entry->Pending & kv::explorer::TGXItemData::kPendingThumbnail) && entry->ThumbIndex > 0;
    };
    list->SetSelectedRows({row});
    ASSERT_TRUE(WaitUntil([&] { return window.Preview()->PictureSize() == QSize(40, 20) && thumbnailMade(); }));
    EXPECT_TRUE(window.lFileInfo->text().startsWith("40 x 20")) << window.lFileInfo->text().toStdString();
    const QImage before = list->ThumbImage(list->ItemList().Items(row)->ThumbIndex);

    // The picture is written turned within the file date's two seconds, as a quick user does.
    WhenModal<TfrmRotate>([&](TfrmRotate& dialog) {
        QTest::mouseClick(dialog.images[1], Qt::LeftButton);  // 90 degrees
        messages.answers = {kv::mrYes};
        QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    });
    QTest::mouseClick(window.btRotate, Qt::LeftButton);
    ASSERT_EQ(QImage(path).size(), QSize(20, 40));

    const int after = RowOf(list, path);
    ASSERT_GE(after, 0);
    EXPECT_EQ(list->SelectedRows(), QList<int>({after}));
    EXPECT_TRUE(WaitUntil([&] { return window.Preview()->PictureSize() == QSize(20, 40); }))
        << window.Preview()->PictureSize().width();
    EXPECT_TRUE(window.lFileInfo->text().startsWith("20 x 40")) << window.lFileInfo->text().toStdString();
    ASSERT_TRUE(WaitUntil([&] {
        const kv::explorer::TGXItemData* entry = list->ItemList().Items(after);
        return entry && !(entry->Pending & kv::explorer::TGXItemData::kPendingThumbnail) && entry->ThumbIndex > 0;
    }));
    EXPECT_NE(list->ThumbImage(list->ItemList().Items(after)->ThumbIndex), before);
    if (const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR"); !out.isEmpty())
        window.grab().save(out + "/viewer-rotated.png");
}
