// Pictures of the windows as a person sees them, written when KV_VIEWER_GRAB_DIR names a folder
// (for looking at them; nothing is compared).
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/shellverbs/trash.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"
#include "viewer/forms/frm_add_file_type.h"
#include "viewer/forms/frm_preferences.h"
#include "viewer/forms/splash.h"
#include "viewer/forms/viewer_program.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/slideshowwizard/fm_slideshow_wizard.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

TEST(ViewerGrab, WindowsAsAPersonSeesThem) {
    const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set KV_VIEWER_GRAB_DIR to write the pictures";
    QDir().mkpath(out);
    UseProgramIconTheme();
    ServicesFixture services;
    const QString folder = kv::test::Sandbox::instance().makeFolder("Holiday pictures");
    for (int i = 0; i < 14; ++i) {
        QImage picture(i % 3 == 0 ? 1200 : 1600, i % 3 == 0 ? 1600 : 1200, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor::fromHsv((i * 25) % 360, 160, 220));
        painter.setBrush(QColor::fromHsv((i * 25 + 180) % 360, 200, 120));
        painter.drawEllipse(picture.rect().adjusted(200, 200, -200, -200));
        painter.end();
        kv::test::WriteFile(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(1000 + i), kv::TJPEGImage::Encode(picture, 85));
    }
    QDir(folder).mkpath("Beach");
    kv::test::WriteFile(folder + "/notes.txt", "a text file");

    {  // the options confirmed once, as after a first start
        KindFilters confirmed;
        TfrmPreferences first(confirmed);
        first.show();
        first.btnOk->click();
    }
    TfmViewer window;
    window.resize(1100, 760);
    window.show();
    window.ExplorerTreeView->SelectPath(folder);
    auto* list = window.ExplorerListView;
    ASSERT_TRUE(WaitUntil([&] { return list->Directory() == folder; }));
    list->SetSelectedRows({1});
    window.grab();  // the first paint queues the thumbnails
    WaitUntil([&] {
        window.grab();
        for (int row = 0; row < list->ItemList().Count(); ++row)
            if (list->GetItemPath(row).endsWith(".jpg") && list->ItemList().Items(row)->ThumbIndex == 0) return false;
        return true;
    });
    window.grab().save(out + "/viewer-thumbnails.png");
    window.ThumbnailsMnuClick(4);
    window.grab();
    window.grab().save(out + "/viewer-report.png");
    window.pgTagMenu->setCurrentIndex(2);
    window.grab().save(out + "/viewer-info.png");
    const QString workspace = window.SlideshowTreeView->CustomRootDirectory();
    for (const char* show : {"Beach days", "Winter"}) QDir(workspace).mkpath(show);
    QFile::copy(folder + "/IMG_1001.jpg", workspace + "/Beach days/IMG_1001.jpg");
    window.SlideshowTreeView->InitialLoad();
    window.pgTagMenu->setCurrentIndex(1);
    if (auto* root = window.SlideshowTreeView->RootNode(); root && root->Count() > 0)
        window.SlideshowTreeView->SetSelected(root->Item(0));
    WaitUntil([&] { return window.ExplorerListView->Directory().endsWith("/Beach days"); });
    window.grab();
    window.grab().save(out + "/viewer-slideshows.png");
    window.ExplorerTreeView->SelectPath(folder);
    window.ExplorerTreeView->SelectPath(folder + "/Beach");
    window.pgTagMenu->setCurrentIndex(3);
    window.grab().save(out + "/viewer-history.png");

    // The Recycle Bin in report view, and its visit in the history.
    kv::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", kv::test::Sandbox::instance().makeFolder("grab-data"));
    kv::shellverbs::Trash::moveToTrash(QStringList{folder + "/notes.txt", folder + "/IMG_1013.jpg"});
    window.pgTagMenu->setCurrentIndex(0);
    for (int i = 0; i < window.ExplorerTreeView->RootNode()->Count(); ++i)
        if (kv::shell::isRecycleBin(window.ExplorerTreeView->RootNode()->Item(i)->AbsolutePIDL))
            window.ExplorerTreeView->SetSelected(window.ExplorerTreeView->RootNode()->Item(i));
    WaitUntil([&] { return list->ItemList().Count() == 2; });
    window.grab();
    window.grab().save(out + "/viewer-recycle-bin.png");
    window.pgTagMenu->setCurrentIndex(3);
    window.grab().save(out + "/viewer-history-bin.png");

    KindFilters filters;
    TfrmPreferences options(filters);
    options.show();
    for (int page = 0; page < 3; ++page) {
        options.PageControl1->setCurrentIndex(page);
        options.grab().save(QStringLiteral("%1/options-%2.png").arg(out).arg(page));
    }
    TfrmAddFileType add;
    add.show();
    add.grab().save(out + "/add-file-type.png");
    TSplash splash;
    ShowSplash(splash, false);
    splash.grab().save(out + "/splash.png");
    TfmSlideshowWizard slideshowWizard;
    slideshowWizard.show();
    slideshowWizard.grab().save(out + "/slideshow-wizard.png");
}
