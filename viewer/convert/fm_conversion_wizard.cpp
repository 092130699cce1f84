#include "viewer/convert/fm_conversion_wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "platform/desktop/desktop_fonts.h"
#include "platform/desktop/screen_fit.h"
#include "platform/desktop/vertical_scroll_area.h"
#include "platform/desktop/wrapping_button.h"
#include "platform/routines/orvanta_routines.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_handles.h"
#include "viewer/convert/conversion_plan.h"
#include "viewer/convert/conversion_run.h"
#include "viewer/convert/sample_pictures.h"
#include "viewer/widgets/max_size_controls.h"
#include "viewer/widgets/named.h"

namespace kv::viewer {
namespace {

// A clickable sample beside a group's radio buttons; its tag says which choice it stands for.
QToolButton* SamplePanel(const QString& text, const QString& hint, QWidget* parent) {
    auto* panel = new QToolButton(parent);
    panel->setText(text);
    panel->setToolTip(hint);
    panel->setAutoRaise(true);
    panel->setMinimumSize(QSize(48, 36).expandedTo(panel->minimumSizeHint()));
    return panel;
}

// A sample that shows a picture only: its choice's text stands beside the radio button already.
QToolButton* PictureSample(const std::function<QIcon(const QColor&)>& picture, const QString& hint, QWidget* parent) {
    auto* panel = SamplePanel(QString(), hint, parent);
    panel->setIconSize(kSamplePictureSize);
    panel->setIcon(picture(panel->palette().color(QPalette::ButtonText)));
    panel->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return panel;
}

// A group box's title cannot wrap: on a narrow screen the title keeps what comes before its colon
// and the rest becomes a wrapping note on top of the group's rows.
void ShortenTitle(QGroupBox* group) {
    const QString title = group->title();
    const qsizetype colon = title.indexOf(QStringLiteral(": "));
    if (colon < 0) return;
    group->setTitle(title.left(colon));
    auto* note = new QLabel(title.mid(colon + 2), group);
    note->setWordWrap(true);
    auto* grid = static_cast<QGridLayout*>(group->layout());
    struct Placed {
        QLayoutItem* item;
        int row, column, rows, columns;
    };
    QList<Placed> items;
    for (int i = 0; i < grid->count(); ++i) {
        Placed placed{grid->itemAt(i), 0, 0, 0, 0};
        grid->getItemPosition(i, &placed.row, &placed.column, &placed.rows, &placed.columns);
        items.append(placed);
    }
    while (grid->count() > 0) grid->takeAt(0);
    int columns = 1;
    for (const Placed& placed : items) {
        grid->addItem(placed.item, placed.row + 1, placed.column, placed.rows, placed.columns, placed.item->alignment());
        columns = std::max(columns, placed.column + placed.columns);
    }
    grid->addWidget(note, 0, 0, 1, columns);
}

}  // namespace

TfmConversionWizard::TfmConversionWizard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmConversionWizard"));
    setWindowTitle(QStringLiteral("Conversion Wizard"));
    // The groups scroll when the screen is lower than they are (a laptop screen, a large font).
    const auto [outer, scroll, content, layout] = MakeScrollingBody(this);

    layout->addWidget(new QLabel(QStringLiteral("The Wizard will help you with repetitive tasks!"), this));
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Files to process:"), this));
    countRow->addWidget(lbFileCount = Named(new QLabel(QStringLiteral("0"), this), "lbFileCount"));
    countRow->addStretch();
    layout->addLayout(countRow);

    // Downscale.
    grbDownscale = Named(new QGroupBox(QStringLiteral("Downscale: Choose the maximum size of images"), this),
                         "grbDownscale");
    auto* size = new QGridLayout(grbDownscale);
    rbDownscale = Named(new WrappingRadioButton(QStringLiteral("Downscale all images to the following size")), "rbDownscale");
    rbDontChangeSize = Named(new QRadioButton(QStringLiteral("Don't change")), "rbDontChangeSize");
    rbDontChangeSize->setChecked(true);
    size->addWidget(rbDownscale, 0, 0, 1, 4);
    size->addWidget(rbDontChangeSize, 1, 0, 1, 4);
    const MaxSizeControls maxSize = AddMaxSizeControls(size, 0);
    tbImgSize = maxSize.tbImgSize;
    edCustomWidth = maxSize.edCustomWidth;
    edCustomHeight = maxSize.edCustomHeight;
    m_sizeLabels = maxSize.labels;
    auto* panels = new QHBoxLayout;
    const int scaleTags[] = {1200, 1024, 800};
    const char* scaleNames[] = {"pnScale1200", "pnScale1024", "pnScale800"};
    for (int i = 0; i < 3; ++i) {
        int width = 0, height = 0;
        PresetBox(i, &width, &height);
        auto* panel = Named(PictureSample([=](const QColor& ink) { return MaxSizeSample(width, height, ink); },
                                          QStringLiteral("%1 pixels").arg(QLatin1String(kMaxSizeTexts[i])), grbDownscale),
                            scaleNames[i]);
        connect(panel, &QToolButton::clicked, this, [this, tag = scaleTags[i]] { pnScaleClick(tag); });
        panels->addWidget(panel);
    }
    size->addLayout(panels, 2, 3, 4, 1);
    size->setColumnStretch(3, 1);
    layout->addWidget(grbDownscale);
    connect(rbDownscale, &QRadioButton::toggled, this, [this] { rbDownscaleClick(); });
    connect(tbImgSize, &QSlider::valueChanged, this, [this] { tbImgSizeChange(); });

    // Rotate.
    grbRotate = Named(new QGroupBox(QStringLiteral("Rotate: Choose a rotation angle"), this), "grbRotate");
    auto* rotate = new QGridLayout(grbRotate);
    rbDontRotate = Named(new QRadioButton(QStringLiteral("Don't change")), "rbDontRotate");
    rbRotate90 = Named(new QRadioButton(QStringLiteral("90 degrees")), "rbRotate90");
    rbRotate180 = Named(new QRadioButton(QStringLiteral("180 degrees")), "rbRotate180");
    rbRotate270 = Named(new QRadioButton(QStringLiteral("270 degrees")), "rbRotate270");
    rbDontRotate->setChecked(true);
    const int rotateTags[] = {0, 90, 180, 270};
    const char* rotateSamples[] = {"\u2191", "\u2192", "\u2193", "\u2190"};
    QRadioButton* rotateButtons[] = {rbDontRotate, rbRotate90, rbRotate180, rbRotate270};
    for (int i = 0; i < 4; ++i) {
        rotate->addWidget(rotateButtons[i], 0, i);
        auto* panel = SamplePanel(QString::fromUtf8(rotateSamples[i]), rotateButtons[i]->text(), grbRotate);
        panel->setObjectName(QStringLiteral("pnRotate%1").arg(rotateTags[i]));
        connect(panel, &QToolButton::clicked, this, [this, tag = rotateTags[i]] { pnRotateClick(tag); });
        rotate->addWidget(panel, 1, i, Qt::AlignLeft);
    }
    layout->addWidget(grbRotate);

    // File type.
    grbType = Named(new QGroupBox(QStringLiteral("Filetype: You can have all images converted to specific type"), this),
                    "grbType");
    auto* type = new QGridLayout(grbType);
    type->addWidget(new QLabel(QStringLiteral("Note that GIF image can\nonly hold 256 colors (8 bits)")), 0, 0, 1, 6);
    rbDontChangeType = Named(new QRadioButton(QStringLiteral("Don't change")), "rbDontChangeType");
    rbJPG = Named(new QRadioButton(QStringLiteral("JPG")), "rbJPG");
    rbGIF = Named(new QRadioButton(QStringLiteral("GIF")), "rbGIF");
    rbTIF = Named(new QRadioButton(QStringLiteral("TIF")), "rbTIF");
    rbBMP = Named(new QRadioButton(QStringLiteral("BMP")), "rbBMP");
    rbPNG = Named(new QRadioButton(QStringLiteral("PNG")), "rbPNG");
    rbDontChangeType->setChecked(true);
    QRadioButton* typeButtons[] = {rbDontChangeType, rbJPG, rbGIF, rbTIF, rbBMP, rbPNG};
    for (int i = 0; i < 6; ++i) type->addWidget(typeButtons[i], 1, i);
    for (int tag = 1; tag <= 5; ++tag) {
        auto* icon = PictureSample([tag](const QColor& ink) { return FileTypeSample(tag, ink); }, typeButtons[tag]->text(),
                                   grbType);
        icon->setObjectName(QStringLiteral("img%1").arg(typeButtons[tag]->text()));
        connect(icon, &QToolButton::clicked, this, [this, tag] { imgTypeClick(tag); });
        type->addWidget(icon, 2, tag, Qt::AlignLeft);
    }
    layout->addWidget(grbType);

    // Destination.
    grbDestination = Named(new QGroupBox(QStringLiteral("Destination: Choose a destination folder"), this),
                           "grbDestination");
    auto* destination = new QGridLayout(grbDestination);
    rbChangeFolder = Named(new WrappingRadioButton(QStringLiteral("Copy files to this folder when done")), "rbChangeFolder");
    edLocation = Named(new QLineEdit, "edLocation");
    btBrowse = Named(new QPushButton(QStringLiteral("Browse")), "btBrowse");
    rbDontChangeDestFolder = Named(new QRadioButton(QStringLiteral("Don't change")), "rbDontChangeDestFolder");
    rbDontChangeDestFolder->setChecked(true);
    cbPromptOverwrite = Named(new WrappingCheckBox(QStringLiteral("Prompt me before overwriting files")), "cbPromptOverwrite");
    cbPromptOverwrite->setChecked(true);
    destination->addWidget(rbChangeFolder, 0, 0, 1, 2);
    destination->addWidget(edLocation, 1, 0);
    destination->addWidget(btBrowse, 1, 1);
    destination->addWidget(rbDontChangeDestFolder, 2, 0, 1, 2);
    destination->addWidget(cbPromptOverwrite, 3, 0, 1, 2);
    layout->addWidget(grbDestination);
    connect(edLocation, &QLineEdit::textChanged, this, [this] { rbChangeFolder->setChecked(true); });
    connect(btBrowse, &QPushButton::clicked, this, [this] { btBrowseClick(); });

    // Ready.
    auto* ready = Named(new QGroupBox(QStringLiteral("Ready to start!"), this), "grbReady");
    auto* readyLayout = new QGridLayout(ready);
    readyLayout->addWidget(new QLabel(QStringLiteral("Press the \"Go\" button to start!")), 0, 0);
    lbProcess = Named(new QLabel, "lbProcess");
    lbProcess->setFont(BoldFont(lbProcess->font()));
    readyLayout->addWidget(lbProcess, 1, 0);
    btGo = Named(new QPushButton(QStringLiteral("&Go!")), "btGo");
    btGo->setDefault(true);
    btCancel = Named(new QPushButton(QStringLiteral("&Cancel")), "btCancel");
    readyLayout->addWidget(btGo, 0, 1);
    readyLayout->addWidget(btCancel, 1, 1);
    ProgressCurrentBar = Named(new QProgressBar, "ProgressCurrentBar");
    ProgressTotalBar = Named(new QProgressBar, "ProgressTotalBar");
    readyLayout->addWidget(ProgressCurrentBar, 2, 0, 1, 2);
    readyLayout->addWidget(ProgressTotalBar, 3, 0, 1, 2);
    // Go, Cancel and the progress stay in sight below the scrolling groups.
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(layout->contentsMargins().left(), 0, layout->contentsMargins().right(),
                               layout->contentsMargins().bottom());
    bottom->addWidget(ready);
    outer->addLayout(bottom);
    connect(btGo, &QPushButton::clicked, this, [this] { btGoClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });

    rbDownscaleClick();

    // On a screen too narrow for the groups' rows, the titles wrap as notes and the rows stack.
    const int chrome = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (std::max(content->minimumSizeHint().width() + chrome, ready->minimumSizeHint().width()) > RoomForWindow(this).width()) {
        for (QGroupBox* group : {grbDownscale, grbRotate, grbType, grbDestination}) ShortenTitle(group);
        // The size samples below the size's choices, not beside them.
        size->removeItem(panels);
        size->addLayout(panels, 8, 0, 1, 4);
        size->setColumnStretch(3, 0);
        // The rotations in two columns, each sample below its choice.
        for (int i = 0; i < 4; ++i) {
            QWidget* panel = grbRotate->findChild<QToolButton*>(QStringLiteral("pnRotate%1").arg(rotateTags[i]));
            rotate->removeWidget(rotateButtons[i]);
            rotate->removeWidget(panel);
            rotate->addWidget(rotateButtons[i], 1 + (i / 2) * 2, i % 2);
            rotate->addWidget(panel, 2 + (i / 2) * 2, i % 2, Qt::AlignLeft);
        }
        // The file types in three columns, each picture below its type.
        for (int i = 0; i < 6; ++i) {
            type->removeWidget(typeButtons[i]);
            type->addWidget(typeButtons[i], 2 + (i / 3) * 2, i % 3);
            if (i == 0) continue;
            QWidget* icon = grbType->findChild<QToolButton*>(QStringLiteral("img%1").arg(typeButtons[i]->text()));
            type->removeWidget(icon);
            type->addWidget(icon, 3 + (i / 3) * 2, i % 3, Qt::AlignLeft);
        }
    }

    scroll->setWidget(content);
    // Its designed size or what the groups need, but never more than the screen holds.
    resize(QSize(481, 576).expandedTo(sizeHint()).boundedTo(RoomForWindow(this)).expandedTo(minimumSizeHint()));
    KeepOnScreen(this);
}

TfmConversionWizard::~TfmConversionWizard() = default;

ConversionOptions TfmConversionWizard::Options() const {
    ConversionOptions options;
    options.downscale = rbDownscale->isChecked();
    if (tbImgSize->value() == 3) {
        options.boxWidth = edCustomWidth->text();
        options.boxHeight = edCustomHeight->text();
    } else {
        int width = 0, height = 0;
        PresetBox(tbImgSize->value(), &width, &height);
        options.boxWidth = QString::number(width);
        options.boxHeight = QString::number(height);
    }
    options.rotation = rbRotate90->isChecked() ? 90 : rbRotate180->isChecked() ? 180 : rbRotate270->isChecked() ? 270 : 0;
    const QRadioButton* types[] = {rbJPG, rbGIF, rbTIF, rbBMP, rbPNG};
    for (int i = 0; i < 5; ++i)
        if (types[i]->isChecked()) options.type = i + 1;
    if (rbChangeFolder->isChecked()) options.destinationFolder = edLocation->text();
    options.promptOverwrite = cbPromptOverwrite->isChecked();
    return options;
}

bool TfmConversionWizard::IsRunning() const { return m_run && m_run->isRunning(); }

void TfmConversionWizard::showEvent(QShowEvent* event) {
    if (!IsRunning()) {
        lbProcess->hide();
        ProgressCurrentBar->hide();
        ProgressTotalBar->hide();
    }
    lbFileCount->setText(QString::number(Files.size()));
    QDialog::showEvent(event);
}

void TfmConversionWizard::rbDownscaleClick() {
    const bool on = rbDownscale->isChecked();
    tbImgSize->setEnabled(on);
    // Off, the labels take the palette's grey for disabled text.
    for (QLabel* label : m_sizeLabels) label->setEnabled(on);
}

void TfmConversionWizard::tbImgSizeChange() {
    const bool custom = tbImgSize->value() == 3;
    edCustomWidth->setEnabled(custom);
    edCustomHeight->setEnabled(custom);
}

void TfmConversionWizard::pnScaleClick(int tag) {
    if (!rbDownscale->isChecked()) rbDownscale->setChecked(true);
    tbImgSize->setValue(tag == 1200 ? 0 : tag == 1024 ? 1 : 2);
}

void TfmConversionWizard::pnRotateClick(int tag) {
    (tag == 90 ? rbRotate90 : tag == 180 ? rbRotate180 : tag == 270 ? rbRotate270 : rbDontRotate)->setChecked(true);
}

void TfmConversionWizard::imgTypeClick(int tag) {
    QRadioButton* types[] = {rbJPG, rbGIF, rbTIF, rbBMP, rbPNG};
    if (tag >= 1 && tag <= 5) types[tag - 1]->setChecked(true);
}

void TfmConversionWizard::btBrowseClick() {
    rbChangeFolder->setChecked(true);
    QString folder;
    OrvantaRoutines::BrowseForFolder(QStringLiteral("Conversion Wizard"), OrvantaRoutines::BIF_RETURNONLYFSDIRS, QString(), HandleOf(this), folder);
    edLocation->setText(folder);
    edLocation->setToolTip(folder);
}

void TfmConversionWizard::btCancelClick() {
    Cancelled = true;
    if (IsRunning())
        m_run->requestCancel();
    else
        QDialog::reject();
}

void TfmConversionWizard::reject() {
    // Escape and the close button count as Cancel; a running batch is only asked to stop.
    btCancelClick();
}

void TfmConversionWizard::closeEvent(QCloseEvent* event) {
    if (IsRunning()) {
        event->ignore();
        btCancelClick();
        return;
    }
    QDialog::closeEvent(event);
}

void TfmConversionWizard::btGoClick() {
    if (IsRunning()) return;
    Cancelled = false;
    Messages.clear();
    const ConversionOptions options = Options();
    if (options.changesNothing() && rbDontChangeDestFolder->isChecked()) {
        MessageDlg(QStringLiteral("At least one option must be selected"), MsgDlgType::Information, mbOK);
        edLocation->setFocus();
        edLocation->selectAll();
        return;
    }
    if (rbChangeFolder->isChecked() && (edLocation->text().isEmpty() || !QDir(edLocation->text()).exists())) {
        MessageDlg(QStringLiteral("Directory does not exists, please select an existing directory"),
                   MsgDlgType::Information, mbOK);
        return;
    }
    m_run = std::make_unique<ConversionRun>(Files, options);
    m_run->onStep = [this](const QString& text) { lbProcess->setText(text); };
    m_run->onProgress = [this](int done, int percent) {
        ProgressTotalBar->setValue(done);
        ProgressCurrentBar->setValue(percent);
    };
    m_run->onFinished = [this](bool succeeded) { runFinished(succeeded); };
    ProgressTotalBar->setRange(0, std::max<int>(Files.size(), 1));
    ProgressTotalBar->setValue(0);
    ProgressCurrentBar->setRange(0, 100);
    ProgressCurrentBar->setValue(0);
    setRunning(true);
    m_run->start();
}

void TfmConversionWizard::setRunning(bool running) {
    btGo->setEnabled(!running);
    for (QGroupBox* group : {grbDownscale, grbRotate, grbType, grbDestination}) group->setEnabled(!running);
    lbProcess->setVisible(running);
    ProgressCurrentBar->setVisible(running);
    ProgressTotalBar->setVisible(running);
    if (running)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TfmConversionWizard::runFinished(bool succeeded) {
    Messages = m_run->messages();
    setRunning(false);
    lbProcess->setVisible(true);  // keeps showing "Done!" until the window closes
    if (succeeded) {
        if (rbChangeFolder->isChecked()) {
            const int answer = MessageDlg(
                QStringLiteral("Convert process complete!") +
                    QStringLiteral("\r\rThe files are available in the folder:\r\"%1\".\r\rWould you like to open the folder?")
                        .arg(edLocation->text()),
                MsgDlgType::Information, mbYes | mbNo);
            if (answer == mrYes) DestinationFolder = edLocation->text();
        } else {
            MessageDlg(QStringLiteral("Convert process complete!"), MsgDlgType::Information, mbOK);
        }
    } else {
        QString text = QStringLiteral("The following messages were encountered during the process.\r\r");
        for (const QString& message : Messages) text += message + QLatin1Char('\r');
        MessageDlg(text, MsgDlgType::Error, mbOK);
    }
    done(QDialog::Accepted);
}

}  // namespace kv::viewer
