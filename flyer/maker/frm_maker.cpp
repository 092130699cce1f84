#include "flyer/maker/frm_maker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/desktop/screen_fit.h"
#include "platform/desktop/vertical_scroll_area.h"
#include "flyer/maker/frm_creation_progress.h"
#include "flyer/maker/maker_language.h"
#include "flyer/maker/maker_rules.h"
#include "flyer/writer/flyer_messages.h"
#include "platform/win/message_dialog.h"
#include "platform/shellverbs/file_verbs.h"
#include "platform/winwidgets/widget_handles.h"
#include "platform/shell/native_path.h"
#include "platform/desktop/readable_colors.h"

namespace kv::flyer {
namespace {

QGroupBox* RadioGroup(const QString& title, const QStringList& items, int checked, const QString& name,
                      QButtonGroup** group, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    *group = new QButtonGroup(box);
    auto* layout = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), box);
        (*group)->addButton(button, i);
        layout->addWidget(button, i, 0);
        button->setChecked(i == checked);
    }
    return box;
}

// How long after our own message box an activation still counts as its echo.
constexpr int kMessageEchoMs = 500;

}  // namespace

TfrmMaker::TfrmMaker(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmMaker"));
    setWindowTitle(QStringLiteral("Create Rivuz"));

    Label2 = new QLabel(QStringLiteral("A flyer enables you to compress many images into one self-executable slideshow!\n"
                                       "Just select the settings you'd like and press the [create] button."),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);  // a large font wraps it rather than widen the dialog past the screen
    SetReadableTextColor(Label2, QColor(0x00, 0x00, 0x80));  // navy

    rgImgCompression = RadioGroup(QStringLiteral("&Image Compression"),
                                  {QStringLiteral("Maximum"), QStringLiteral("Medium"), QStringLiteral("Minimum"), QStringLiteral("None")},
                                  1, QStringLiteral("rgImgCompression"), &ImgCompression, this);
    rgMaxImgSize = RadioGroup(QStringLiteral("Maximum Image Si&ze"),
                              {QStringLiteral("1024*768"), QStringLiteral("800*600"), QStringLiteral("640*480"), QStringLiteral("None")},
                              1, QStringLiteral("rgMaxImgSize"), &MaxImgSize, this);

    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(99);
    edName->setToolTip(QStringLiteral("Enter the name of the flyer (filename)"));
    m_edtLocation = new QLineEdit(this);
    m_edtLocation->setObjectName(QStringLiteral("m_edtLocation"));
    m_edtLocation->setToolTip(QStringLiteral("Select a location for your flyer"));
    m_btnBrowse = new QToolButton(this);
    m_btnBrowse->setText(QStringLiteral("..."));
    connect(m_btnBrowse, &QToolButton::clicked, this, [this] {
        // A picker: its folders cannot be renamed or deleted from it.
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), m_edtLocation->text(),
                                                                 QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
        if (!folder.isEmpty()) m_edtLocation->setText(folder);
    });

    btColor = new QPushButton(QStringLiteral("&Backgr. Color"), this);
    btColor->setObjectName(QStringLiteral("btColor"));
    btColor->setToolTip(QStringLiteral("Select the background color you'd like to use"));
    connect(btColor, &QPushButton::clicked, this, &TfrmMaker::btColorClick);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setFixedSize(40, 22);
    Panel1->setAutoFillBackground(true);

    cbShowFilenames = new QCheckBox(QStringLiteral("&Display filenames in flyer"), this);
    cbShowFilenames->setObjectName(QStringLiteral("cbShowFilenames"));
    cbShowFilenames->setToolTip(QStringLiteral("Select this option to display then filenames on top of each slide"));
    chbOpenFolder = new QCheckBox(QStringLiteral("&Open the folder when done"), this);
    chbOpenFolder->setObjectName(QStringLiteral("chbOpenFolder"));
    chbOpenFolder->setToolTip(QStringLiteral("Select this option to automatically open the folder when the flyer is ready"));
    chbOpenFolder->setChecked(true);

    btSend = new QPushButton(QStringLiteral("&Create"), this);
    btSend->setObjectName(QStringLiteral("btSend"));
    btSend->setDefault(true);
    btClose = new QPushButton(QStringLiteral("&Cancel"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btSend, &QPushButton::clicked, this, &TfrmMaker::btSendClick);
    connect(btClose, &QPushButton::clicked, this, &TfrmMaker::btCloseClick);

    auto* choices = new QBoxLayout(QBoxLayout::LeftToRight);
    choices->addWidget(rgImgCompression);
    choices->addWidget(rgMaxImgSize);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Rivuz Name:"), this), 0, 0);
    fields->addWidget(edName, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Location:"), this), 1, 0);
    fields->addWidget(m_edtLocation, 1, 1);
    fields->addWidget(m_btnBrowse, 1, 2);
    auto* colour = new QHBoxLayout;
    colour->addWidget(btColor);
    colour->addWidget(Panel1);
    colour->addStretch();
    // The settings scroll up and down on a screen lower than they are; Create and Cancel stay in sight below.
    const auto [outer, scroll, content, layout] = MakeScrollingBody(this);
    layout->addWidget(Label2);
    layout->addLayout(choices);
    layout->addLayout(fields);
    layout->addLayout(colour);
    layout->addWidget(cbShowFilenames);
    layout->addWidget(chbOpenFolder);
    layout->addStretch();
    const QMargins margins = layout->contentsMargins();
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    buttons->addStretch();
    buttons->addWidget(btSend);
    buttons->addWidget(btClose);
    outer->addLayout(buttons);

    showColor();
    ReadLanguageSilently(m_dictionary);

    // On a screen too narrow for the two groups side by side, one stands above the other.
    const QSize room = RoomForWindow(this);
    const int chrome = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (content->minimumSizeHint().width() + chrome > room.width()) choices->setDirection(QBoxLayout::TopToBottom);
    // As wide as the intro's lines or the screen, whichever is less (the intro wraps to it); on a
    // screen too low for that, the choices stand in two columns.
    const int lines = Label2->fontMetrics().size(0, Label2->text()).width() + margins.left() + margins.right();
    const int width = std::max(std::min(lines, room.width() - chrome), content->minimumSizeHint().width());
    // Heights are the settings' least at that width, as the scrolling body holds them: their
    // preferred height leaves a gap above the buttons.
    scroll->setWidget(content);
    if (scroll->WholeHeight(width) + btSend->sizeHint().height() + margins.bottom() > room.height()) {
        for (QButtonGroup* group : {ImgCompression, MaxImgSize}) {
            auto* grid = static_cast<QGridLayout*>(group->button(0)->parentWidget()->layout());
            for (int i = 0; i < int(group->buttons().size()); ++i) {
                grid->removeWidget(group->button(i));
                grid->addWidget(group->button(i), i / 2, i % 2);
            }
        }
    }
    outer->activate();
    // As high as the settings at that width and the buttons below them, or what the screen holds.
    const int height = scroll->WholeHeight(width) + std::max(outer->spacing(), 0) + buttons->sizeHint().height();
    resize(QSize(width + chrome, height).boundedTo(room).expandedTo(minimumSizeHint()));
    KeepOnScreen(this);
}

TfrmMaker::~TfrmMaker() = default;

void TfrmMaker::showColor() {
    QPalette swatch = Panel1->palette();
    swatch.setColor(QPalette::Window, Color);
    Panel1->setPalette(swatch);
}

QString TfrmMaker::FlyerName() const { return edName->text(); }

QString TfrmMaker::Translated(const QString& text) const { return m_dictionary.translate(text); }

void TfrmMaker::Nullizer() {
    btSend->setEnabled(true);
    showColor();
    edName->setText(QStringLiteral("My Rivuz"));
    Rivuz.reset();
    LastOutputFile.clear();
    Rivuz = std::make_unique<TFlyer>(this);
    Rivuz->Reset();
}

void TfrmMaker::FormShow() {
    setWindowTitle(QStringLiteral("%1 files in Rivuz").arg(Rivuz ? Rivuz->GetFileCount() : 0));
    QString folder;
    if (ReadFlyersLocation(&folder)) {
        m_edtLocation->setText(folder);
        m_edtLocation->setToolTip(folder);
    }
}

void TfrmMaker::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmMaker::FormActivate() {
    if (m_showingLanguageMessage) return;
    // Closing our own message box activates the dialog again: that is no new activation.
    if (m_sinceLanguageMessage.isValid() && m_sinceLanguageMessage.elapsed() < kMessageEchoMs) {
        m_sinceLanguageMessage.invalidate();
        return;
    }
    const QString message = TranslateOnActivation(this, m_dictionary);
    if (message.isEmpty()) return;
    m_showingLanguageMessage = true;
    MessageDlg(message, MsgDlgType::Error, mbOK);
    m_showingLanguageMessage = false;
    m_sinceLanguageMessage.start();
}

void TfrmMaker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QDialog::changeEvent(event);
}

void TfrmMaker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btSend->click();
        return;
    }
    QDialog::keyPressEvent(event);  // Esc closes through reject()
}

void TfrmMaker::reject() {
    // While a build runs, closing only asks it to stop; the build ends the dialog's wait itself.
    if (Rivuz && Rivuz->Busy) {
        Rivuz->Cancelled = true;
        return;
    }
    QDialog::reject();
}

void TfrmMaker::btColorClick() {
    QColorDialog dialog(Color, this);
    if (dialog.exec() == QDialog::Accepted) Color = dialog.selectedColor();
    showColor();
}

void TfrmMaker::btCloseClick() {
    if (Rivuz) Rivuz->Cancelled = true;
    if (!Rivuz || !Rivuz->Busy) QDialog::reject();
}

void TfrmMaker::btSendClick() {
    if (!Rivuz || Rivuz->Busy) return;
    const QString location = m_edtLocation->text();
    if (location.isEmpty() || !kv::shell::IsDirectoryPath(location)) {
        MessageDlg(QStringLiteral("Select valid location for the flyer."), MsgDlgType::Information, mbOK);
        return;
    }
    if (Rivuz->GetFileCount() == 0) {
        ShowMessageBox(QStringLiteral("Please select files to put into the Rivuz"), QString(), this);
        QDialog::reject();
        return;
    }
    QString name = edName->text();
    CleanFileName(name);
    if (name.isEmpty() || name == QLatin1String(".")) {
        // Every character of the name was dropped: there is nothing to call the file.
        MessageDlg(QStringLiteral("Enter a name for the flyer made of letters, digits, blanks, \"-\" or \".\"."),
                   MsgDlgType::Information, mbOK);
        return;
    }
    if (Rivuz->GetFileCount() > kMaxPictures) {
        MessageDlg(QStringLiteral("A flyer can hold at most %1 pictures; %2 were chosen.")
                       .arg(kMaxPictures).arg(Rivuz->GetFileCount()),
                   MsgDlgType::Error, mbOK);
        return;
    }
    btSend->setEnabled(false);
    name = WithExeExtension(name);
    const auto [first, second] = SizeBoundsOf(MaxImgSize->checkedId());
    const int quality = QualityOf(ImgCompression->checkedId());
    setWindowTitle(QStringLiteral("Creating ") + edName->text());

    const QString folder = location.endsWith(QLatin1Char('/')) ? location : location + QLatin1Char('/');
    Rivuz->SetBackColor(int32_t(Color.red() | (Color.green() << 8) | (Color.blue() << 16)));
    Rivuz->SetOutputFile(folder + name);
    LastOutputFile = Rivuz->GetOutputFile();
    Rivuz->SetQuality(quality);
    Rivuz->SetMaxSize(first, second);
    Rivuz->SetSendByMail(false);
    Rivuz->ShowFilenames = cbShowFilenames->isChecked();

    TfrmCreationProgress progress;
    progress.Maker = this;
    Progress = &progress;
    // The build starts from inside the progress dialog's own modal loop.
    PostMessage(HandleOf(this), WM_STARTCREATION, 0, 0);
    progress.exec();
    progress.Maker = nullptr;
    Progress = nullptr;
    if (chbOpenFolder->isChecked()) {
        // The shell's open verb: a failure it sees at once is told here, one that the desktop's
        // opener reports when it ends is told by the verb.
        const shellverbs::VerbOutcome opened = shellverbs::FileVerbs::open({folder});
        if (!opened.ok() && !opened.message.isEmpty()) MessageDlg(opened.message, MsgDlgType::Error, mbOK);
    }
}

void TfrmMaker::WorkDone() {
    // Closed as WM_FINISH would close it; the build's own end message then finds it gone.
    if (Progress) Progress->done(QDialog::Accepted);
}

void TfrmMaker::WMStartCreation() {
    if (!Progress || !Rivuz) return;
    const HRESULT result = Rivuz->Build(HandleOf(Progress));
    if (result == S_OK) {
        done(QDialog::Accepted);
        return;
    }
    btSend->setEnabled(true);
    Rivuz->Cancelled = false;
    FormShow();
}

bool TfrmMaker::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::eventType() &&
        static_cast<WindowMessageEvent*>(event)->msg == WM_STARTCREATION) {
        WMStartCreation();
        return true;
    }
    return QDialog::event(event);
}

}  // namespace kv::flyer
