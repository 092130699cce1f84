#include "tests/look/look_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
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
#include "platform/routines/orvanta_routines.h"
#include "platform/routines/short_date.h"
#include "platform/win/program_start.h"
#include "rerozed/forms/fm_slideshow.h"
#include "rerozed/forms/frm_viewer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "viewer/convert/fm_conversion_wizard.h"
#include "viewer/forms/file_details_panel.h"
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

namespace {

// The controls whose text is laid out for them: what a person reads.
bool IsTextControl(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QSlider*>(widget) ||
           qobject_cast<const QProgressBar*>(widget);
}

QString NameOf(const QWidget* widget) {
    QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                  : widget->objectName();
    if (auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(label->text().left(30));
    if (auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text().left(30));
    return name;
}

QString SizeText(QSize size) { return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()); }

bool InsideItemView(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w)) return true;
    return false;
}

}  // namespace

QStringList LayoutFaults(QWidget& window) {
    QApplication::processEvents();
    QStringList faults;
    QList<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (widget->isVisibleTo(&window) && IsTextControl(widget) && !InsideItemView(widget, &window))
            controls << widget;
    for (QWidget* widget : controls) {
        const QSize size = widget->size();
        QSize needed = widget->minimumSizeHint();
        auto* label = qobject_cast<QLabel*>(widget);
        if (label && label->wordWrap()) needed = QSize(0, label->heightForWidth(size.width()));
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)) needed.setWidth(0);  // they scroll
        if (size.width() < needed.width() || size.height() < needed.height())
            faults << QStringLiteral("%1 is %2, needs %3").arg(NameOf(widget), SizeText(size), SizeText(needed));
        const QWidget* parent = widget->parentWidget();
        if (parent && parent != &window && !parent->rect().contains(widget->geometry()))
            faults << QStringLiteral("%1 reaches past the edge of %2").arg(NameOf(widget), NameOf(parent));
    }
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (controls[i]->parentWidget() == controls[j]->parentWidget() &&
                controls[i]->geometry().intersects(controls[j]->geometry()))
                faults << QStringLiteral("%1 overlaps %2").arg(NameOf(controls[i]), NameOf(controls[j]));
    return faults;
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

namespace {

// The main window at 1024 x 768 with `picture` selected in its folder, its thumbnails made.
void ShowPicture(kv::viewer::TfmViewer& window, const QString& picture) {
    const QString folder = QFileInfo(picture).path();
    window.resize(1024, 768);
    window.show();
    window.ExplorerTreeView->SelectPath(folder);
    auto* list = window.ExplorerListView;
    EXPECT_TRUE(kv::test::WaitUntil([&] { return list->Directory() == folder; }));
    list->SetSelectedRows({RowOf(list, picture)});
    window.grab();  // the first paint queues the thumbnails
    EXPECT_TRUE(kv::test::WaitUntil([&] {
        window.grab();
        for (int row = 0; row < list->ItemList().Count(); ++row)
            if (list->GetItemPath(row).endsWith(QLatin1String(".jpg")) && list->ItemList().Items(row)->ThumbIndex == 0)
                return false;
        return !window.ltPreview->pixmap().isNull();
    }));
}

}  // namespace

void ExpectWizardAndInfoTabFit() {
    using namespace kv::viewer;
    RecordingMessageDialogService messages;
    ScopedMessageDialogService messageScope(messages);
    const QString pictures = PictureFolder(QStringLiteral("fit"));
    const QString picture = pictures + QStringLiteral("/IMG_1001.jpg");
    for (const int points : {7, 14}) {
        SCOPED_TRACE(std::to_string(points) + " pt");
        QFont font = QApplication::font();
        font.setPointSize(points);
        ScopedLook look(std::nullopt, font);
        {
            TfmSlideshowWizard wizard;
            wizard.Files = {picture};
            wizard.show();
            EXPECT_EQ(LayoutFaults(wizard).join(QLatin1Char('\n')).toStdString(), "") << "slideshow wizard";
            wizard.rbDownscale->setChecked(true);  // the size choices in the palette's own text colour
            EXPECT_EQ(LayoutFaults(wizard).join(QLatin1Char('\n')).toStdString(), "") << "slideshow wizard, downscaling";
        }
        TfmViewer window;
        ShowPicture(window, picture);
        window.pgTagMenu->setCurrentIndex(2);
        EXPECT_EQ(LayoutFaults(*window.tsSettings).join(QLatin1Char('\n')).toStdString(), "") << "Info tab";
        const QLabel* date = window.FileDetails()->lbDate;
        EXPECT_EQ(date->text(), kv::ShortDateText(kv::OrvantaRoutines::GetFileDate(picture).date()));
        EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text()));
    }
}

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
        ShowPicture(window, picture);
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
