#include "tests/look/look_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextStream>

#include <gtest/gtest.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "flyer/maker/frm_maker.h"
#include "flyer/writer/flyer.h"
#include "platform/com/com_runtime.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"
#include "rerozed/forms/fm_slideshow.h"
#include "rerozed/forms/frm_viewer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "viewer/convert/fm_conversion_wizard.h"
#include "viewer/forms/fm_folder_structure.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/frm_preferences.h"
#include "viewer/forms/frm_scan_wizard.h"
#include "viewer/forms/viewer_program.h"
#include "viewer/rotate/frm_rotate.h"
#include "viewer/slideshowwizard/fm_slideshow_wizard.h"

namespace kv::look {

QPalette DarkPalette() {
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A), text(0xEE, 0xEE, 0xEE), grey(0x7F, 0x7F, 0x7F);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x14));
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x5A, 0xA0, 0xF0));
    dark.setColor(QPalette::PlaceholderText, grey);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, grey);
    return dark;
}

ScopedLook::ScopedLook(std::optional<QPalette> palette, std::optional<QFont> font)
    : m_palette(QApplication::palette()), m_font(QApplication::font()) {
    if (palette) QApplication::setPalette(*palette);
    if (font) QApplication::setFont(*font);
}

ScopedLook::~ScopedLook() {
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
}

QString PictureFolder(const QString& name) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(name);
    for (int i = 0; i < 12; ++i) {
        QImage picture(i % 3 == 0 ? 1200 : 1600, i % 3 == 0 ? 1600 : 1200, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor::fromHsv((i * 25) % 360, 160, 220));
        painter.setBrush(QColor::fromHsv((i * 25 + 180) % 360, 200, 120));
        painter.drawEllipse(picture.rect().adjusted(200, 200, -200, -200));
        // Fine lines show whether a picture is drawn sharp or blurred.
        painter.setPen(QPen(Qt::black, 1));
        for (int x = 0; x < picture.width(); x += 8) painter.drawLine(x, 0, x, 120);
        painter.end();
        kv::test::WriteFile(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(1000 + i), kv::TJPEGImage::Encode(picture, 88));
    }
    QDir(folder).mkpath(QStringLiteral("Beach"));
    return folder;
}

namespace {

class Grabber {
public:
    Grabber(const QString& folder, const QString& prefix) : m_folder(folder), m_prefix(prefix) {
        QDir().mkpath(folder);
    }
    ~Grabber() {
        QFile file(QStringLiteral("%1/%2-sizes.txt").arg(m_folder, m_prefix));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(m_sizes.toUtf8());
    }
    void operator()(QWidget& widget, const QString& name) {
        QApplication::processEvents();
        const QPixmap picture = widget.grab();
        picture.save(QStringLiteral("%1/%2-%3.png").arg(m_folder, m_prefix, name));
        m_sizes += QStringLiteral("%1: %2 x %3 (device pixels %4 x %5)\n")
                       .arg(name)
                       .arg(widget.width())
                       .arg(widget.height())
                       .arg(picture.width())
                       .arg(picture.height());
    }

private:
    QString m_folder, m_prefix, m_sizes;
};

int RowOf(kv::explorer::TGXExplorerListView* list, const QString& path) {
    for (int row = 0; row < list->ItemList().Count(); ++row)
        if (list->GetItemPath(row) == path) return row;
    return -1;
}

}  // namespace

void GrabWindows(const QString& folder, const QString& prefix) {
    using namespace kv::viewer;
    UseProgramIconTheme();
    RecordingMessageDialogService messages;
    ScopedMessageDialogService messageScope(messages);
    RecordingProgramStartService starter;
    ScopedProgramStartService startScope(starter);
    CoInitialize(nullptr);
    Grabber grab(folder, prefix);
    const QString pictures = PictureFolder(QStringLiteral("look-") + prefix);
    const QString picture = pictures + QStringLiteral("/IMG_1001.jpg");
    {
        TfmViewer window;
        window.resize(1024, 768);
        window.show();
        window.ExplorerTreeView->SelectPath(pictures);
        auto* list = window.ExplorerListView;
        EXPECT_TRUE(kv::test::WaitUntil([&] { return list->Directory() == pictures; }));
        list->SetSelectedRows({RowOf(list, picture)});
        window.grab();  // the first paint queues the thumbnails
        kv::test::WaitUntil([&] {
            window.grab();
            for (int row = 0; row < list->ItemList().Count(); ++row)
                if (list->GetItemPath(row).endsWith(QLatin1String(".jpg")) && list->ItemList().Items(row)->ThumbIndex == 0)
                    return false;
            return !window.ltPreview->pixmap().isNull();
        });
        grab(window, QStringLiteral("main"));
        window.pgTagMenu->setCurrentIndex(2);
        grab(window, QStringLiteral("main-info"));
        window.pgTagMenu->setCurrentIndex(0);
        {
            TfrmPreferences options(window.Filters, &window);
            options.show();
            grab(options, QStringLiteral("options"));
        }
        {
            TfrmScanWizard wizard(window.Filters, &window);
            wizard.show();
            grab(wizard, QStringLiteral("scan-wizard"));
            wizard.NextClick();
            wizard.NextClick();
            grab(wizard, QStringLiteral("scan-wizard-types"));
            wizard.NextClick();
            grab(wizard, QStringLiteral("scan-wizard-date-size"));
            wizard.reject();
        }
        {
            TfmConversionWizard conversion(&window);
            conversion.AddFile(picture);
            conversion.show();
            grab(conversion, QStringLiteral("conversion-wizard"));
        }
        {
            TfmSlideshowWizard slideshow(&window);
            slideshow.show();
            grab(slideshow, QStringLiteral("slideshow-wizard"));
        }
        {
            TfmFolderStructure structure(&window);
            structure.show();
            grab(structure, QStringLiteral("folder-structure"));
        }
        {
            TfrmRotate rotate(&window);
            rotate.LoadImage(picture);
            rotate.show();
            grab(rotate, QStringLiteral("rotate"));
        }
    }
    {
        kv::rerozed::TfrmViewer quick;
        quick.setScreenSizeForTesting({1024, 768});
        quick.show();
        quick.start({picture});
        grab(quick, QStringLiteral("rerozed"));
        quick.close();
    }
    {
        kv::rerozed::TfmSlideshow slideshow;
        slideshow.show();
        grab(slideshow, QStringLiteral("rerozed-slideshow"));
    }
    {
        kv::flyer::TfrmMaker maker;
        maker.Nullizer();
        for (int i = 0; i < 4; ++i) maker.Rivuz->AddFile(QStringLiteral("%1/IMG_%2.jpg").arg(pictures).arg(1000 + i));
        maker.show();
        grab(maker, QStringLiteral("flyer"));
        maker.hide();
    }
    CoUninitialize();
}

}  // namespace kv::look
