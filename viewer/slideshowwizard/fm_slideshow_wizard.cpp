#include "viewer/slideshowwizard/fm_slideshow_wizard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/desktop/desktop_fonts.h"
#include "platform/desktop/screen_fit.h"
#include "platform/desktop/vertical_scroll_area.h"
#include "platform/desktop/wrapping_button.h"
#include "platform/routines/orvanta_routines.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_handles.h"
#include "viewer/widgets/max_size_controls.h"
#include "viewer/widgets/named.h"
#include "viewer/widgets/wrapped_label.h"

namespace kv::viewer {
namespace {

void Paint(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Clicking a step's description or entering its group highlights that step.
class StepHighlighter : public QObject {
public:
    StepHighlighter(TfmSlideshowWizard* wizard, int step) : QObject(wizard), m_wizard(wizard), m_step(step) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) m_wizard->HighlightStep(m_step);
        return false;
    }

private:
    TfmSlideshowWizard* m_wizard;
    int m_step;
};

}  // namespace

TfmSlideshowWizard::TfmSlideshowWizard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfmSlideshowWizard"));
    setWindowTitle(QStringLiteral("Slideshow Wizard"));
    // The steps scroll when the screen is lower than they are (a laptop screen, a large font).
    const auto [outer, scroll, content, layout] = MakeScrollingBody(this);
    auto* heading = new QLabel(QStringLiteral("Making a slideshow is easy - just follow step 1 to 3 and you're done!"), this);
    const QFont bold = BoldFont(heading->font());
    heading->setFont(bold);
    heading->setWordWrap(true);  // a large font wraps it rather than widen the wizard
    layout->addWidget(heading);
    auto* steps = new QGridLayout;
    layout->addLayout(steps);

    auto description = [&](const QString& text, const char* name) {
        // As tall as its text needs; wider with a larger font, so it does not grow too tall.
        QLabel* label = Named(new WrappedLabel(text, 170, 24, this), name);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, QColor(0x6a, 0x8c, 0xb8));  // white text needs a dark ground
        label->setPalette(palette);
        label->setMargin(6);
        return label;
    };
    lbStep1 = description(QStringLiteral("Select the slideshow you'll be using for the files and apply basic properties to it."), "lbStep1");
    lbStep2 = description(QStringLiteral("Select the settings for your slideshow, Tavolin can make smaller copies of all files."), "lbStep2");
    lbStep3 = description(QStringLiteral("You're done!\nThe slideshow will automatically appear when the wizard has completed the task."), "lbStep3");

    // Step 1.
    gbStep1 = Named(new QGroupBox(QStringLiteral("Slideshow properties"), this), "gbStep1");
    auto* g1 = new QGridLayout(gbStep1);
    cbNewSlideshow = Named(new QRadioButton(QStringLiteral("Create new slideshow")), "cbNewSlideshow");
    cbNewSlideshow->setChecked(true);
    edName = Named(new QLineEdit, "edName");
    cbExistingSlideshow = Named(new QRadioButton(QStringLiteral("Use existing slideshow")), "cbExistingSlideshow");
    btSelectSlideshow = Named(new QPushButton(QStringLiteral("Select!")), "btSelectSlideshow");
    btSelectSlideshow->setEnabled(false);
    lbSlideshowName = Named(new QLabel, "lbSlideshowName");
    g1->addWidget(cbNewSlideshow, 0, 0);
    g1->addWidget(edName, 0, 1);
    g1->addWidget(cbExistingSlideshow, 1, 0);
    g1->addWidget(btSelectSlideshow, 1, 1, Qt::AlignLeft);
    g1->addWidget(new QLabel(QStringLiteral("Slideshow:")), 2, 0);
    g1->addWidget(lbSlideshowName, 2, 1);

    // Step 2.
    gbStep2 = Named(new QGroupBox(QStringLiteral("Image settings"), this), "gbStep2");
    // The choices above the settings' grid, where the height of their wrapped lines is kept (a
    // grid does not keep it for a row spanning its columns).
    auto* step2 = new QVBoxLayout(gbStep2);
    auto* g2 = new QGridLayout;
    rbDownscale = Named(new WrappingRadioButton(QStringLiteral("Automatically apply these settings to all images in show")), "rbDownscale");
    rbNormal = Named(new WrappingRadioButton(QStringLiteral("No thanks, just use my images as they are")), "rbNormal");
    rbNormal->setChecked(true);
    step2->addWidget(rbDownscale);
    step2->addWidget(rbNormal);
    step2->addLayout(g2);
    auto* quality = new QLabel(QStringLiteral("Quality"));
    tbResolution = WizardTrackBar(4, "tbResolution");
    auto* high = new QLabel(QStringLiteral("High"));
    auto* medium = new QLabel(QStringLiteral("Medium"));
    auto* low = new QLabel(QStringLiteral("Low"));
    g2->addWidget(quality, 2, 0, 4, 1);
    g2->addWidget(tbResolution, 2, 1, 4, 1);
    g2->addWidget(high, 2, 2, Qt::AlignTop);
    g2->addWidget(medium, 3, 2, 2, 1, Qt::AlignVCenter);
    g2->addWidget(low, 5, 2, Qt::AlignBottom);
    const MaxSizeControls maxSize = AddMaxSizeControls(g2, 3);
    tbImgSize = maxSize.tbImgSize;
    edCustomWidth = maxSize.edCustomWidth;
    edCustomHeight = maxSize.edCustomHeight;
    m_settingLabels = QList<QLabel*>{quality, high, medium, low} + maxSize.labels;
    g2->setColumnStretch(6, 1);

    // Step 3.
    gbStep3 = Named(new QGroupBox(QStringLiteral("Ready to start!"), this), "gbStep3");
    auto* g3 = new QGridLayout(gbStep3);
    auto* press = new QLabel(QStringLiteral("Press the \"Go\" button to start!"));
    press->setWordWrap(true);  // beside the buttons on a narrow screen
    g3->addWidget(press, 0, 0);
    lbProcess = Named(new QLabel, "lbProcess");
    lbProcess->setFont(bold);
    lbProcess->hide();
    g3->addWidget(lbProcess, 1, 0);
    btGo = Named(new QPushButton(QStringLiteral("&Go!")), "btGo");
    btGo->setDefault(true);
    btGo->setEnabled(false);
    btCancel = Named(new QPushButton(QStringLiteral("&Cancel")), "btCancel");
    g3->addWidget(btGo, 0, 1);
    g3->addWidget(btCancel, 0, 2);
    ProgressBar = Named(new QProgressBar, "ProgressBar");
    ProgressBar->hide();
    g3->addWidget(ProgressBar, 2, 0, 1, 3);
    g3->setColumnStretch(0, 1);

    QLabel* descriptions[] = {lbStep1, lbStep2, lbStep3};
    QGroupBox* groups[] = {gbStep1, gbStep2, gbStep3};
    for (int i = 0; i < 3; ++i) {
        steps->addWidget(descriptions[i], i, 0);
        steps->addWidget(groups[i], i, 1);
        auto* highlighter = new StepHighlighter(this, i + 1);
        descriptions[i]->installEventFilter(highlighter);
        for (QWidget* child : groups[i]->findChildren<QWidget*>()) child->installEventFilter(highlighter);
    }
    steps->setColumnStretch(1, 1);
    HighlightStep(1);
    rbDownscaleClick();

    connect(edName, &QLineEdit::textChanged, this, [this] { edNameChange(); });
    connect(cbExistingSlideshow, &QRadioButton::toggled, this, [this] { cbExistingSlideshowClick(); });
    connect(btSelectSlideshow, &QPushButton::clicked, this, [this] { btSelectSlideshowClick(); });
    connect(rbDownscale, &QRadioButton::toggled, this, [this] { rbDownscaleClick(); });
    connect(tbImgSize, &QSlider::valueChanged, this, [this] { tbImgSizeChange(); });
    connect(btGo, &QPushButton::clicked, this, [this] { btGoClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    // On a screen too narrow for a step's description beside its group, the description goes above it.
    if (content->minimumSizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) > RoomForWindow(this).width()) {
        for (int i = 0; i < 3; ++i) {
            steps->removeWidget(descriptions[i]);
            steps->removeWidget(groups[i]);
            // One column, not two spanned: a grid keeps the height of wrapped lines only there.
            steps->addWidget(descriptions[i], 2 * i, 0);
            steps->addWidget(groups[i], 2 * i + 1, 0);
        }
        steps->setColumnStretch(0, 1);
        steps->setColumnStretch(1, 0);
    }
    scroll->setWidget(content);
    // Its designed size or what the steps need, but never more than the screen holds.
    resize(QSize(606, 404).expandedTo(sizeHint()).boundedTo(RoomForWindow(this)).expandedTo(minimumSizeHint()));
    KeepOnScreen(this);
    edName->setFocus();
}

TfmSlideshowWizard::~TfmSlideshowWizard() = default;

SlideshowWizardChoices TfmSlideshowWizard::Choices() const {
    SlideshowWizardChoices choices;
    choices.newSlideshow = cbNewSlideshow->isChecked();
    choices.name = edName->text();
    choices.existingPath = m_existingPath;
    choices.downscale = rbDownscale->isChecked();
    choices.qualityPosition = tbResolution->value();
    choices.sizePosition = tbImgSize->value();
    choices.customWidth = edCustomWidth->text();
    choices.customHeight = edCustomHeight->text();
    return choices;
}

void TfmSlideshowWizard::HighlightStep(int step) {
    if (step < 1 || step > 3) return;
    QLabel* descriptions[] = {lbStep1, lbStep2, lbStep3};
    for (int i = 0; i < 3; ++i) Paint(descriptions[i], i + 1 == step ? Qt::black : Qt::white);
}

void TfmSlideshowWizard::showEvent(QShowEvent* event) {
    gbStep1->setTitle(QStringLiteral("Slideshow Properties - (%1 files selected)").arg(Files.size()));
    QDialog::showEvent(event);
}

void TfmSlideshowWizard::updateGo() { btGo->setEnabled(!IsRunning() && GoEnabled(Choices())); }

void TfmSlideshowWizard::edNameChange() {
    lbSlideshowName->setText(edName->text());
    updateGo();
}

void TfmSlideshowWizard::cbExistingSlideshowClick() {
    btSelectSlideshow->setEnabled(cbExistingSlideshow->isChecked());
    const bool existing = cbExistingSlideshow->isChecked();
    // The name line shows what Go will fill.
    lbSlideshowName->setText(existing ? QFileInfo(m_existingPath).fileName() : edName->text());
    updateGo();
}

void TfmSlideshowWizard::btSelectSlideshowClick() {
    btSelectSlideshow->setEnabled(false);
    const auto again = qScopeGuard([this] { btSelectSlideshow->setEnabled(cbExistingSlideshow->isChecked()); });
    QString folder;
    OrvantaRoutines::BrowseForFolder(QStringLiteral("Select a slideshow for your images"),
                                     OrvantaRoutines::BIF_RETURNONLYFSDIRS, SlideshowRoot, HandleOf(this), folder);
    if (folder.isEmpty()) return;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    m_existingPath = folder;
    lbSlideshowName->setText(QFileInfo(folder).fileName());
    lbSlideshowName->setToolTip(folder);
    updateGo();
}

void TfmSlideshowWizard::rbDownscaleClick() {
    const bool on = rbDownscale->isChecked();
    tbResolution->setEnabled(on);
    tbImgSize->setEnabled(on);
    // Off, the labels take the palette's grey for disabled text.
    for (QLabel* label : m_settingLabels) label->setEnabled(on);
}

void TfmSlideshowWizard::tbImgSizeChange() {
    const bool custom = tbImgSize->value() == 3;
    edCustomWidth->setEnabled(custom);
    edCustomHeight->setEnabled(custom);
}

void TfmSlideshowWizard::btCancelClick() {
    if (m_run)
        m_run->RequestCancel();
    else
        QDialog::reject();
}

void TfmSlideshowWizard::reject() {
    // Escape counts as Cancel; a running batch is only asked to stop.
    btCancelClick();
}

void TfmSlideshowWizard::closeEvent(QCloseEvent* event) {
    if (m_run) {
        event->ignore();
        btCancelClick();
        return;
    }
    QDialog::closeEvent(event);
}

void TfmSlideshowWizard::btGoClick() {
    if (m_run || !GoEnabled(Choices())) return;  // no run inside a run
    const SlideshowWizardChoices choices = Choices();
    const QString sizeError = CustomSizeError(choices);
    if (!sizeError.isEmpty()) {
        MessageDlg(sizeError, MsgDlgType::Information, mbOK);
        return;
    }

    SlideshowWizardRun run(SlideshowRoot, Files, choices);
    run.onStep = [this](int number, const QString& text) {
        ProgressBar->setValue(number);
        lbProcess->setText(text);
        lbProcess->repaint();
    };
    run.processEvents = [] { QCoreApplication::processEvents(); };
    run.confirmCancel = [] {
        return MessageDlg(QStringLiteral("Are you sure you want to cancel the process?"), MsgDlgType::Information,
                          mbYes | mbNo) == mrYes;
    };
    m_run = &run;
    gbStep1->setEnabled(false);
    gbStep2->setEnabled(false);
    btGo->setEnabled(false);
    lbProcess->show();
    ProgressBar->setMaximum(int(Files.size()));
    ProgressBar->setValue(0);
    ProgressBar->show();
    Messages.clear();
    SlideshowRunResult result = SlideshowRunResult::Failed;
    {
        const auto restore = qScopeGuard([this] {
            m_run = nullptr;
            gbStep1->setEnabled(true);
            gbStep2->setEnabled(true);
        });
        result = run.Run();
    }
    Messages = run.Messages();
    if (!run.TargetFolder().isEmpty()) SlideshowRoot = run.TargetFolder();
    if (result == SlideshowRunResult::Failed && !Messages.isEmpty())
        MessageDlg(BatchReport(Messages), MsgDlgType::Error, mbOK);
    done(result == SlideshowRunResult::Succeeded ? ResultOK
         : result == SlideshowRunResult::Cancelled ? ResultCancel
                                                   : ResultFailed);
}

}  // namespace kv::viewer
