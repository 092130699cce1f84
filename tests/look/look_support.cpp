#include "tests/look/look_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QTreeView>
#include <QSlider>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "flyer/maker/file_check_form.h"
#include "flyer/maker/frm_creation_progress.h"
#include "flyer/maker/frm_maker.h"
#include "flyer/writer/flyer.h"
#include "platform/com/com_runtime.h"
#include "platform/desktop/screen_fit.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/win/message_dialog.h"
#include "platform/routines/folder_dialog.h"
#include "platform/routines/orvanta_routines.h"
#include "platform/routines/short_date.h"
#include "platform/shellverbswidgets/properties_dialog.h"
#include "platform/win/program_start.h"
#include "platform/winwidgets/widget_message_dialog_service.h"
#include "rerozed/forms/fm_slideshow.h"
#include "rerozed/forms/frm_viewer.h"
#include "rerozed/core/quick_viewer_texts.h"
#include "rerozed/forms/lead_dialog.h"
#include "rerozed/forms/save_as_dialog.h"
#include "rerozed/forms/size_dialog.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "viewer/convert/fm_conversion_wizard.h"
#include "viewer/forms/file_details_panel.h"
#include "viewer/forms/fm_folder_structure.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/frm_add_file_type.h"
#include "viewer/forms/frm_preferences.h"
#include "viewer/forms/frm_scan_wizard.h"
#include "viewer/forms/viewer_program.h"
#include "viewer/print/print_command.h"
#include "viewer/rotate/frm_rotate.h"
#include "viewer/slideshowwizard/fm_slideshow_wizard.h"

namespace kv::look {

bool UseScreen(QSize device, double scale) {
    const QStringList asked = qEnvironmentVariable("KV_LOOK_SCREEN").split(QLatin1Char('x'));
    if (asked.size() == 2) device = QSize(asked[0].toInt(), asked[1].toInt());
    // The offscreen platform reads its screens from a file when the application starts.
    static const std::string path =
        QStringLiteral("%1/kv-look-screen-%2.json").arg(QDir::tempPath()).arg(::getpid()).toStdString();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"look\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(device.width())
                   .arg(device.height())
                   .toUtf8());
    file.close();
    std::atexit([] { ::unlink(path.c_str()); });
    return qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(path)) &&
           qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
}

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
    // A picture label has no text to cut; a spin box's or combo box's own line edit is sized by it.
    if (auto* label = qobject_cast<const QLabel*>(widget); label && label->text().isEmpty() && !label->pixmap().isNull())
        return false;
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent) ||
        (parent && parent->inherits("QTabBar")))
        return false;
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QSlider*>(widget) ||
           qobject_cast<const QProgressBar*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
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
        // A tool button of a fixed size needs room for its caption; its icon and arrow are drawn to fit.
        if (auto* tool = qobject_cast<QToolButton*>(widget))
            needed = QSize(tool->fontMetrics().horizontalAdvance(QString(tool->text()).remove(QLatin1Char('&'))),
                           tool->fontMetrics().height());
        auto* label = qobject_cast<QLabel*>(widget);
        if (label && label->wordWrap()) needed = QSize(0, label->heightForWidth(size.width()));
        // A caption that wraps needs the height of its lines at the width it has; a box holding
        // one, no more than that.
        else if (widget->hasHeightForWidth()) {
            const int lines = widget->heightForWidth(size.width());
            needed.setHeight(qobject_cast<QAbstractButton*>(widget) ? lines : std::min(needed.height(), lines));
        }
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)) needed.setWidth(0);  // they scroll
        if (size.width() < needed.width() || size.height() < needed.height())
            faults << QStringLiteral("%1 is %2, needs %3").arg(NameOf(widget), SizeText(size), SizeText(needed));
        const QWidget* parent = widget->parentWidget();
        if (parent && parent != &window && !parent->rect().contains(widget->geometry()))
            faults << QStringLiteral("%1 reaches past the edge of %2").arg(NameOf(widget), NameOf(parent));
    }
    // A list squeezed under a caption hides the caption's words and its own rows.
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>())
        if (view->isVisibleTo(&window) && !InsideItemView(view, &window))
            for (QWidget* widget : controls)
                if (widget->parentWidget() == view->parentWidget() && widget->geometry().intersects(view->geometry()))
                    faults << QStringLiteral("%1 overlaps %2").arg(NameOf(widget), NameOf(view));
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (controls[i]->parentWidget() == controls[j]->parentWidget() &&
                controls[i]->geometry().intersects(controls[j]->geometry()))
                faults << QStringLiteral("%1 overlaps %2").arg(NameOf(controls[i]), NameOf(controls[j]));
    return faults;
}

namespace {

QString RectText(const QRect& rect) {
    return QStringLiteral("%1 x %2 at (%3, %4)").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// Buttons that belong to another control (a tab bar's arrows, a line edit's clear button) are
// that control's business.
bool IsPartOfAControl(const QWidget* button) {
    const QWidget* parent = button->parentWidget();
    return qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QLineEdit*>(parent) ||
           qobject_cast<const QComboBox*>(parent) || (parent && parent->inherits("QTabBar"));
}

bool IsScrollingViewport(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

}  // namespace

QStringList ScreenFitFaults(QWidget& window) {
    QApplication::processEvents();
    QStringList faults;
    const QRect area = window.screen()->availableGeometry();
    if (!area.contains(window.frameGeometry()))
        faults << QStringLiteral("the window's frame, %1, reaches past the screen's available area, %2")
                      .arg(RectText(window.frameGeometry()), RectText(area));
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || InsideItemView(button, &window) || IsPartOfAControl(button)) continue;
        // Up to the window, each parent holds the button whole; a scrolling part across its width
        // (it scrolls up and down to the rest), and from there on what it shows counts.
        QRect rect = button->rect();
        for (QWidget* widget = button; widget != &window; widget = widget->parentWidget()) {
            rect.translate(widget->pos());
            const QWidget* parent = widget->parentWidget();
            const bool scrolling = IsScrollingViewport(parent);
            const bool held = scrolling ? rect.left() >= 0 && rect.right() <= parent->rect().right()
                                        : parent->rect().contains(rect);
            if (!held) {
                faults << QStringLiteral("%1 is cut by %2: %3 in %4")
                              .arg(NameOf(button), NameOf(parent), RectText(rect), RectText(parent->rect()));
                break;
            }
            if (scrolling) rect = QRect(rect.left(), 0, rect.width(), std::min(rect.height(), parent->height()));
        }
    }
    for (QAbstractScrollArea* scrolling : window.findChildren<QAbstractScrollArea*>()) {
        if (!scrolling->isVisibleTo(&window) || !(qobject_cast<QScrollArea*>(scrolling) || qobject_cast<QListWidget*>(scrolling)))
            continue;
        if (scrolling->horizontalScrollBar()->isVisibleTo(&window))
            faults << QStringLiteral("%1 scrolls sideways").arg(NameOf(scrolling));
    }
    faults << LayoutFaults(window);
    return faults;
}

QStringList ScrollFaults(QWidget& window) {
    QApplication::processEvents();
    QStringList faults;
    const int room = RoomForWindow(&window).height() - window.height();  // room for a desktop's title bar kept
    for (QScrollArea* area : window.findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        // A page of controls; a picture that scrolls is no page.
        if (!content || !content->layout() || !area->isVisibleTo(&window) || InsideItemView(area, &window)) continue;
        if (area->focusPolicy() & Qt::TabFocus) faults << QStringLiteral("%1 takes a Tab stop").arg(NameOf(area));
        const int hidden = content->height() - area->viewport()->height();
        if (hidden <= 0 || hidden > room) continue;  // whole, or the screen is too low to show it whole
        faults << QStringLiteral("%1 scrolls where the screen has room: its content is %2 high in a view of %3")
                      .arg(NameOf(area))
                      .arg(content->height())
                      .arg(area->viewport()->height());
        const QRect shown = area->viewport()->rect();
        for (QWidget* control : content->findChildren<QWidget*>())
            if (control->isVisibleTo(&window) && !InsideItemView(control, &window) &&
                (IsTextControl(control) || qobject_cast<QAbstractItemView*>(control)) &&
                !shown.contains(QRect(control->mapTo(area->viewport(), QPoint(0, 0)), control->size())))
                faults << QStringLiteral("%1 is outside the visible part of %2").arg(NameOf(control), NameOf(area));
    }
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

// The main window at `size` with `picture` selected in its folder, its thumbnails made.
void ShowPicture(kv::viewer::TfmViewer& window, const QString& picture, QSize size = QSize(1024, 768)) {
    const QString folder = QFileInfo(picture).path();
    window.resize(size);
    window.show();
    window.ExplorerTreeView->SelectPath(folder);
    auto* list = window.ExplorerListView;
    EXPECT_TRUE(kv::test::WaitUntil([&] { return list->Directory() == folder; }));
    list->SetSelectedRows({RowOf(list, picture)});
    window.grab();  // the first paint queues the thumbnails
    // A smaller window shows some of them, its picture's among them.
    const bool all = size.width() >= 1024;
    EXPECT_TRUE(kv::test::WaitUntil([&] {
        window.grab();
        for (int row = 0; row < list->ItemList().Count(); ++row)
            if (list->GetItemPath(row).endsWith(QLatin1String(".jpg")) && list->ItemList().Items(row)->ThumbIndex == 0 &&
                (all || list->GetItemPath(row) == picture))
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

// A file dialog's list once its folder is read, where the screen has room: every column in view,
// and the size, type and date of each file whole in theirs.
static QStringList FileColumnFaults(QFileDialog& dialog) {
    const auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree) return {QStringLiteral("no file list")};
    if (!kv::test::WaitUntil([tree] { return tree->model()->rowCount(tree->rootIndex()) > 0; }))
        return {QStringLiteral("the folder was never listed")};
    QApplication::processEvents();
    // A screen too narrow for the columns leaves them to scroll sideways.
    if (dialog.width() >= RoomForWindow(&dialog).width()) return {};
    QStringList faults;
    if (tree->horizontalScrollBar()->maximum() > 0)
        faults << QStringLiteral("the file list scrolls sideways by %1").arg(tree->horizontalScrollBar()->maximum());
    // An item's text has the style's focus frame margin and a pixel on each side.
    const int margins = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    for (int column = 1; column <= 3; ++column) {
        int widest = 0;
        for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row)
            widest = std::max(widest, tree->fontMetrics().horizontalAdvance(
                                          tree->model()->index(row, column, tree->rootIndex()).data().toString()));
        if (tree->header()->sectionSize(column) < widest + margins)
            faults << QStringLiteral("column %1 is %2 wide for texts of %3")
                          .arg(column)
                          .arg(tree->header()->sectionSize(column))
                          .arg(widest + margins);
    }
    return faults;
}

void ExpectEveryWindowFitsTheScreen(const QString& prefix, const QStringList& only) {
    using namespace kv::viewer;
    UseProgramIconTheme();
    RecordingMessageDialogService messages;
    ScopedMessageDialogService messageScope(messages);
    RecordingProgramStartService starter;
    ScopedProgramStartService startScope(starter);
    CoInitialize(nullptr);
    const QString out = qEnvironmentVariable("KV_LOOK_GRAB_DIR");
    if (!out.isEmpty()) QDir().mkpath(out);
    const QString pictures = PictureFolder(QStringLiteral("fit-") + prefix);
    const QString picture = pictures + QStringLiteral("/IMG_1001.jpg");
    auto looked = [&](const QString& name) { return only.isEmpty() || only.contains(name); };
    auto expectFits = [&](QWidget& window, const QString& name) {
        if (!looked(name)) return;
        const QStringList faults = ScreenFitFaults(window) + ScrollFaults(window);
        EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "")
            << name.toStdString() << ", " << SizeText(window.size()).toStdString() << " on a screen of "
            << SizeText(window.screen()->availableGeometry().size()).toStdString();
        if (!out.isEmpty()) window.grab().save(QStringLiteral("%1/%2-%3.png").arg(out, prefix, name));
    };
    {
        TfmViewer window;
        if (looked(QStringLiteral("main")) || looked(QStringLiteral("main-info")))
            ShowPicture(window, picture, window.size());  // as it opens
        else
            window.show();  // the dialogs' owner
        expectFits(window, QStringLiteral("main"));
        window.pgTagMenu->setCurrentIndex(2);
        expectFits(window, QStringLiteral("main-info"));
        window.pgTagMenu->setCurrentWidget(window.tsSlideshow);
        expectFits(window, QStringLiteral("main-slideshows"));
        window.pgTagMenu->setCurrentIndex(0);
        expectFits(window, QStringLiteral("main-after-slideshows"));
        {
            TfrmPreferences options(window.Filters, &window);
            options.show();
            const char* const tabs[] = {"options", "options-filetypes", "options-display"};
            for (int tab = 0; tab < 3; ++tab) {
                options.PageControl1->setCurrentIndex(tab);
                expectFits(options, QString::fromLatin1(tabs[tab]));
            }
        }
        {
            TfrmAddFileType add(&window);
            add.show();
            expectFits(add, QStringLiteral("add-file-type"));
        }
        {
            TfrmScanWizard wizard(window.Filters, &window);
            wizard.CurrentDirectory = pictures + QStringLiteral("/Beach");  // a long path for its check box
            wizard.show();
            const char* const pages[] = {"scan-wizard", "scan-wizard-location", "scan-wizard-types",
                                         "scan-wizard-date-size", "scan-wizard-summary"};
            for (int page = 0; page < 5; ++page) {
                if (page > 0) wizard.NextClick();
                ASSERT_EQ(wizard.CurrentPage(), page);
                expectFits(wizard, QString::fromLatin1(pages[page]));
                if (page != TfrmScanWizard::pgMediaTypes) continue;
                // Each type list shows several whole rows of its types.
                for (const QListWidget* list : wizard.clb) {
                    const int row = list->sizeHintForRow(0);
                    EXPECT_GE(list->viewport()->height(), std::min(6, list->count()) * row)
                        << list->objectName().toStdString() << " shows " << list->viewport()->height() / std::max(row, 1)
                        << " rows";
                }
            }
            wizard.reject();
        }
        {
            TfmConversionWizard conversion(&window);
            conversion.AddFile(picture);
            conversion.show();
            expectFits(conversion, QStringLiteral("conversion-wizard"));
        }
        {
            TfmSlideshowWizard slideshow(&window);
            slideshow.Files = {picture};
            slideshow.show();
            slideshow.rbDownscale->setChecked(true);
            expectFits(slideshow, QStringLiteral("slideshow-wizard"));
        }
        {
            TfmFolderStructure structure(&window);
            structure.show();
            expectFits(structure, QStringLiteral("folder-structure"));
        }
        {
            TfrmRotate rotate(&window);
            rotate.LoadImage(picture);
            rotate.show();
            expectFits(rotate, QStringLiteral("rotate"));
        }
        {
            // The conversion wizard's Browse, and Rerozed's "Copy Image to location".
            const std::unique_ptr<QFileDialog> browser = kv::NewFolderDialog(&window, QStringLiteral("Conversion Wizard"), pictures);
            browser->show();
            expectFits(*browser, QStringLiteral("folder-browser"));
            if (looked(QStringLiteral("folder-browser"))) {
                EXPECT_EQ(FileColumnFaults(*browser).join(QLatin1Char('\n')).toStdString(), "");
            }
        }
        {
            kv::shellverbs::PropertiesDialog properties({picture}, &window);
            properties.show();
            expectFits(properties, QStringLiteral("properties"));
        }
        {
            // A name of 113 characters, with no space to wrap at.
            const QString name = QStringLiteral("Holiday_at_the_seaside_with_the_whole_family_and_the_dogs_"
                                                "on_the_first_sunny_morning_of_the_summer_IMG_1001.jpg");
            const QString longName = pictures + QLatin1Char('/') + name;
            if (!QFileInfo::exists(longName)) QFile::copy(picture, longName);
            kv::shellverbs::PropertiesDialog properties({longName}, &window);
            properties.show();
            expectFits(properties, QStringLiteral("properties-long-name"));
        }
        {
            TfrmPrintProgress printing(&window);
            printing.lPrint->setText(QStringLiteral("Printing IMG_1001.jpg"));
            printing.show();
            expectFits(printing, QStringLiteral("printing"));
        }
    }
    {
        kv::rerozed::TfrmViewer quick;
        quick.show();
        quick.start({picture});
        expectFits(quick, QStringLiteral("rerozed"));
        quick.close();
    }
    {
        kv::rerozed::TfmSlideshow slideshow;
        slideshow.show();
        expectFits(slideshow, QStringLiteral("rerozed-slideshow"));
    }
    {
        kv::rerozed::SaveAsDialog save(nullptr, pictures, QStringLiteral("IMG_1001.jpg"));
        save.show();
        expectFits(save, QStringLiteral("rerozed-save-as"));
        if (looked(QStringLiteral("rerozed-save-as"))) {
            EXPECT_EQ(FileColumnFaults(save).join(QLatin1Char('\n')).toStdString(), "");
        }
    }
    {
        // Unreadable files whose paths have no spaces: one name longer than the screen is wide, and
        // a path of many short folders.
        QString longName = pictures + QLatin1Char('/');
        for (int part = 0; part < 8; ++part) longName += QStringLiteral("HolidaysAndFamilyGatherings");
        QString deepPath = pictures;
        for (int year = 2000; year < 2020; ++year) deepPath += QStringLiteral("/Holidays%1").arg(year);
        const std::pair<const char*, QString> files[] = {{"rerozed-error-long-name", longName + QStringLiteral(".jpg")},
                                                         {"rerozed-error-deep-path", deepPath + QStringLiteral("/IMG_1001.jpg")}};
        for (const auto& [name, file] : files) {
            kv::MessageRequest request;
            request.text = kv::rerozed::OpenErrorText(file, QStringLiteral("Permission denied"));
            request.type = kv::MsgDlgType::Error;
            const std::unique_ptr<QMessageBox> box = kv::NewMessageBox(request);
            box->show();
            expectFits(*box, QString::fromLatin1(name));
            // No word runs past the edge of the text: each breaks within the width the box gives it.
            if (!looked(QString::fromLatin1(name))) continue;
            const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_TRUE(text);
            EXPECT_LE(text->minimumSizeHint().width(), text->width()) << name;
        }
    }
    {
        kv::rerozed::SizeDialog size(true, 1600, 1200);
        size.show();
        expectFits(size, QStringLiteral("rerozed-resample"));
    }
    {
        QImage sample(1600, 1200, QImage::Format_RGB32);
        sample.fill(QColor(0x40, 0x80, 0xC0));
        kv::rerozed::TLeadDialog effect(kv::rerozed::Effect::Brightness, sample, 0);
        effect.show();
        expectFits(effect, QStringLiteral("rerozed-effect"));
    }
    {
        kv::flyer::TfrmMaker maker;
        maker.Nullizer();
        for (int i = 0; i < 4; ++i) maker.Rivuz->AddFile(QStringLiteral("%1/IMG_%2.jpg").arg(pictures).arg(1000 + i));
        maker.show();
        expectFits(maker, QStringLiteral("flyer"));
        maker.hide();
    }
    {
        kv::flyer::TFileCheckForm check;
        check.show();
        check.ShowFile(picture);
        check.AddMissing(pictures + QStringLiteral("/gone.jpg"));
        check.ShowMissingList();
        expectFits(check, QStringLiteral("flyer-file-check"));
    }
    {
        kv::flyer::TfrmCreationProgress progress;
        progress.SetFileName(picture);
        progress.show();
        expectFits(progress, QStringLiteral("flyer-progress"));
    }
    CoUninitialize();
}

}  // namespace kv::look
