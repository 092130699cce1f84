#include "viewer/forms/frm_scan_wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/desktop/desktop_fonts.h"
#include "platform/desktop/screen_fit.h"
#include "platform/desktop/vertical_scroll_area.h"
#include "explorer/listview/gx_types.h"
#include "platform/routines/short_date.h"
#include "explorer/treeview/explorer_tree_view.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/shell/shell_namespace.h"
#include "platform/win/message_dialog.h"
#include "viewer/core/kind_filters.h"
#include "viewer/forms/frm_add_file_type.h"
#include "viewer/widgets/elided_check_box.h"
#include "viewer/widgets/media_type_column.h"

static void InitScanWizardResources() { Q_INIT_RESOURCE(viewer); }

namespace kv::viewer {

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* Heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(BoldFont(label->font()));
    label->setWordWrap(true);
    return label;
}

QLabel* Text(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The side pictures: the welcome and closing pages share one, the three choosing pages another.
QPixmap BannerPicture(int pageIndex) {
    InitScanWizardResources();
    const bool outer = pageIndex == TfrmScanWizard::pgWelcome || pageIndex == TfrmScanWizard::pgSummary;
    QFile resource(outer ? QStringLiteral(":/viewer/scan_wizard_welcome.jpg") : QStringLiteral(":/viewer/scan_wizard_steps.jpg"));
    if (!resource.open(QIODevice::ReadOnly)) return {};
    TJPEGImage jpeg;
    QString error;
    if (!jpeg.LoadFromBytes(resource.readAll(), &error)) return {};
    return QPixmap::fromImage(jpeg.ToImage(&error));
}

// A drive root here is a mount point, "/" included.
bool IsDriveRoot(const QString& path) {
    if (path.isEmpty()) return false;
    QString clean = QDir::cleanPath(path);
    return shell::MountPoints().contains(clean);
}

}  // namespace

TfrmScanWizard::TfrmScanWizard(KindFilters& filters, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_filters(filters) {
    setObjectName(QStringLiteral("TfrmScanWizard"));
    setWindowTitle(QStringLiteral("Corvane Wizard"));
    PresetFolder = QDir::homePath();
    AskFileType = [this] { return AskNewFileType(this); };

    bvBanner = Named(new QFrame(this), "bvBanner");
    bvBanner->setFrameShape(QFrame::Panel);
    bvBanner->setFrameShadow(QFrame::Sunken);
    imgBanner = Named(new QLabel(bvBanner), "imgBanner");
    imgBanner->setFixedSize(109, 278);
    auto* bannerLayout = new QVBoxLayout(bvBanner);
    bannerLayout->setContentsMargins(1, 1, 1, 1);
    bannerLayout->addWidget(imgBanner);

    LMDAssist1 = Named(new QStackedWidget(this), "LMDAssist1");
    LMDAssist1->addWidget(BuildWelcomePage());
    LMDAssist1->addWidget(BuildLocationPage());
    LMDAssist1->addWidget(BuildMediaTypesPage());
    LMDAssist1->addWidget(BuildDateAndSizePage());
    LMDAssist1->addWidget(BuildSummaryPage());

    btnBack = Named(new QPushButton(QStringLiteral("< &Back"), this), "btnBack");
    btnNext = Named(new QPushButton(QStringLiteral("&Next >"), this), "btnNext");
    btnFinish = Named(new QPushButton(QStringLiteral("&Finish"), this), "btnFinish");
    btnCancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel");
    for (QPushButton* button : {btnBack, btnNext, btnFinish, btnCancel}) {
        // A mouse click leaves the focus where it is, so the size box is not "left" by pressing a
        // button: Next and Finish check it themselves.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
    }
    connect(btnBack, &QPushButton::clicked, this, &TfrmScanWizard::BackClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmScanWizard::NextClick);
    connect(btnFinish, &QPushButton::clicked, this, &TfrmScanWizard::FinishClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // On a low screen the page scrolls up and down; the buttons below stay in sight.
    auto* pages = Named(new VerticalScrollArea(this), "sbPages");
    pages->setWidget(LMDAssist1);
    auto* top = new QHBoxLayout;
    top->addWidget(bvBanner, 0, Qt::AlignTop);
    top->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addSpacing(8);
    buttons->addWidget(btnFinish);
    buttons->addWidget(btnCancel);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    SizeToFont();
    ShowBanner(pgWelcome);
    UpdateButtons();
    KeepOnScreen(this);
}

void TfrmScanWizard::SizeToFont() {
    // Its designed size grown with the desktop's font, or more where the pages need it (the type
    // lists as filled), and no more than the screen holds.
    const qreal grow = std::max<qreal>(1.0, QFontInfo(font()).pointSizeF() / 9.0);
    const QSize designed = (QSizeF(537, 343) * grow).toSize();
    const QSize room = RoomForWindow(this);
    // The side picture only decorates: on a screen too narrow for it and the pages, the pages
    // get its room.
    bvBanner->setHidden(false);
    layout()->activate();
    if (layout()->minimumSize().width() > room.width()) {
        bvBanner->setHidden(true);
        layout()->activate();
    }
    const QSize least = layout()->minimumSize();
    setFixedSize(designed.expandedTo(least).boundedTo(room).expandedTo(least));
    // Larger where a page needs it and the screen has room: the pages scroll only on a screen too small for them.
    if (isVisible()) ShowScrollingContentWhole(this, Qt::Vertical);  // its paragraphs wrap at its designed width
}

QWidget* TfrmScanWizard::BuildWelcomePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* title = Heading(QStringLiteral("Welcome to the Corvane Wizard!"), page);
    title->setFont(ScaledFont(title->font(), 1.5));
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addWidget(Text(QStringLiteral("The wizard helps you to scan for images, videos, music and documents that are "
                                          "located on your computer."),
                           page));
    layout->addSpacing(6);
    layout->addWidget(Text(QStringLiteral("The Corvane is also a great tool to gain disk space by locating duplicate files "
                                          "and removing them."),
                           page));
    layout->addStretch(1);
    layout->addWidget(Text(QStringLiteral("Click next to continue"), page));
    return page;
}

QWidget* TfrmScanWizard::BuildLocationPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(Heading(QStringLiteral("Select a location where you want to scan for files"), page));
    // A long folder path is shortened in the middle rather than widening the wizard.
    cbOpenCurrentDirectory = Named(new ElidedCheckBox(QStringLiteral("Open current directory"), page), "cbOpenCurrentDirectory");
    connect(cbOpenCurrentDirectory, &QCheckBox::clicked, this, &TfrmScanWizard::cbOpenCurrentDirectoryClick);
    layout->addWidget(cbOpenCurrentDirectory);
    ExplorerTreeView = new explorer::TGXExplorerTreeView(page);
    ExplorerTreeView->setObjectName(QStringLiteral("ExplorerTreeView"));
    ExplorerTreeView->SetFolderTypes(explorer::ftFolders | explorer::ftIncludeSystem);
    ExplorerTreeView->SetOptions({});
    ExplorerTreeView->SetAutoRefresh(true);
    layout->addWidget(ExplorerTreeView, 1);
    cbScanSubfolders = Named(new QCheckBox(QStringLiteral("&Scan subfolders"), page), "cbScanSubfolders");
    cbScanSubfolders->setChecked(true);
    layout->addWidget(cbScanSubfolders);
    return page;
}

QWidget* TfrmScanWizard::BuildMediaTypesPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(Heading(QStringLiteral("Select mediatypes (Right click on list to add filetype)"), page));
    auto* columns = new QGridLayout;
    columns->setVerticalSpacing(2);
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        // Several entries can be selected: Delete asks for each.
        auto* column = new MediaTypeColumn(MediaKind(kind), QAbstractItemView::ExtendedSelection, columns, page);
        column->AskFileType = [this] { return AskFileType ? AskFileType() : std::nullopt; };
        connect(column, &MediaTypeColumn::typesEdited, this, [this] { TypesModified = true; });
        typeColumns[kind] = column;
        cbAll[kind] = column->cbAll;
        clb[kind] = column->clb;
        pmiAdd[kind] = column->pmiAdd;
        pmiDelete[kind] = column->pmiDelete;
    }
    layout->addLayout(columns, 1);
    layout->addWidget(Text(QStringLiteral("Part of filename (Optional: Use this option to narrow the search)"), page));
    edFilename = Named(new QLineEdit(page), "edFilename");
    layout->addWidget(edFilename);
    return page;
}

QWidget* TfrmScanWizard::BuildDateAndSizePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(4);

    layout->addWidget(Heading(QStringLiteral("Select Date"), page));
    m_dateGrid = new QGridLayout;
    m_dateGrid->setContentsMargins(12, 0, 0, 0);
    m_dateGrid->setVerticalSpacing(2);
    rbAllDates = Named(new QRadioButton(QString::fromLatin1(kAllDatesCaption), page), "rbAllDates");
    rbDateBefore = Named(new QRadioButton(QString::fromLatin1(kDateBeforeCaption), page), "rbDateBefore");
    rbDateLater = Named(new QRadioButton(QString::fromLatin1(kDateLaterCaption), page), "rbDateLater");
    DateTimePicker = Named(new QDateEdit(page), "DateTimePicker");
    DateTimePicker->setCalendarPopup(true);
    DateTimePicker->setDisplayFormat(ShortDateFormat());
    // The whole date at any font.
    DateTimePicker->setMinimumWidth(std::max(110, DateTimePicker->minimumSizeHint().width()));
    m_dateGrid->addWidget(rbAllDates, 0, 0);
    m_dateGrid->addWidget(rbDateBefore, 1, 0);
    m_dateGrid->addWidget(rbDateLater, 2, 0);
    m_dateGrid->addWidget(DateTimePicker, 1, 1);
    m_dateGrid->setColumnStretch(2, 1);
    // The date and the size buttons share a page, so each set is its own exclusive group.
    auto* dateGroup = new QButtonGroup(page);
    for (QRadioButton* button : {rbAllDates, rbDateBefore, rbDateLater}) dateGroup->addButton(button);
    for (QRadioButton* button : {rbAllDates, rbDateBefore, rbDateLater})
        connect(button, &QRadioButton::toggled, this, [this](bool on) { if (on) DateBoundClick(); });
    layout->addLayout(m_dateGrid);

    layout->addWidget(Heading(QStringLiteral("Select File Size"), page));
    m_sizeGrid = new QGridLayout;
    m_sizeGrid->setContentsMargins(12, 0, 0, 0);
    m_sizeGrid->setVerticalSpacing(2);
    rbtnAllSizes = Named(new QRadioButton(QString::fromLatin1(kAllSizesCaption), page), "rbtnAllSizes");
    rbtnLargerThan = Named(new QRadioButton(QString::fromLatin1(kLargerThanCaption), page), "rbtnLargerThan");
    rbtnSmallerThan = Named(new QRadioButton(QString::fromLatin1(kSmallerThanCaption), page), "rbtnSmallerThan");
    auto* sizeGroup = new QButtonGroup(page);
    for (QRadioButton* button : {rbtnAllSizes, rbtnLargerThan, rbtnSmallerThan}) sizeGroup->addButton(button);
    edFileSize = Named(new QLineEdit(page), "edFileSize");
    edFileSize->setFixedWidth(70);
    edFileSize->setEnabled(false);
    edFileSize->installEventFilter(this);
    lbKb = Named(new QLabel(QStringLiteral("Kb"), page), "lbKb");
    m_sizeGrid->addWidget(rbtnAllSizes, 0, 0);
    m_sizeGrid->addWidget(rbtnLargerThan, 1, 0);
    m_sizeGrid->addWidget(rbtnSmallerThan, 2, 0);
    m_sizeGrid->addWidget(edFileSize, 0, 1);
    m_sizeGrid->addWidget(lbKb, 0, 2);
    m_sizeGrid->setColumnStretch(3, 1);
    for (QRadioButton* button : {rbtnAllSizes, rbtnLargerThan, rbtnSmallerThan})
        connect(button, &QRadioButton::toggled, this, [this](bool on) { if (on) SizeBoundClick(); });
    layout->addLayout(m_sizeGrid);

    layout->addWidget(Heading(QStringLiteral("Other Options"), page));
    cbSkipInternetFiles = Named(new QCheckBox(QString::fromLatin1(kSkipInternetFilesCaption), page), "cbSkipInternetFiles");
    cbSkipInternetFiles->setContentsMargins(12, 0, 0, 0);
    auto* other = new QHBoxLayout;
    other->setContentsMargins(12, 0, 0, 0);
    other->addWidget(cbSkipInternetFiles);
    layout->addLayout(other);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmScanWizard::BuildSummaryPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(Text(QStringLiteral("Congratulations!  The wizard is now ready to scan for files on your computer.   "
                                          "Below are the options you have selected.  Press the Finish button to start the "
                                          "scan, or press Back to change some options."),
                           page));
    memSummary = Named(new QPlainTextEdit(page), "memSummary");
    memSummary->setReadOnly(true);
    layout->addWidget(memSummary, 1);
    layout->addWidget(Heading(QStringLiteral("Click Finish to start scan!"), page));
    return page;
}

void TfrmScanWizard::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmScanWizard::FormShow() {
    Initialised = false;
    const QString caption = QStringLiteral("Open current directory (%1)").arg(CurrentDirectory);
    cbOpenCurrentDirectory->setChecked(false);
    cbOpenCurrentDirectory->setText(caption);
    cbOpenCurrentDirectory->setToolTip(caption);
    ShowBanner(pgWelcome);
    WizardFilterLines.clear();
    DateTimePicker->setDate(QDate::currentDate());
    rbAllDates->setChecked(true);
    rbtnAllSizes->setChecked(true);
    SizeBoundClick();
    m_completed = false;
    LMDAssist1->setCurrentIndex(pgWelcome);
    UpdateButtons();
    ExplorerTreeView->SelectPath(PresetFolder);
    edFilename->clear();
    edFileSize->setText(QStringLiteral("25"));
    cbScanSubfolders->setChecked(true);
    cbSkipInternetFiles->setChecked(true);
    LoadFileTypes();
    SizeToFont();
    Initialised = true;
}

int TfrmScanWizard::CurrentPage() const { return LMDAssist1->currentIndex(); }

QString TfrmScanWizard::SelectedPath() const {
    QString path;
    ExplorerTreeView->GetSelectedPath(path);
    return path;
}

void TfrmScanWizard::UpdateButtons() {
    const int page = CurrentPage();
    btnBack->setEnabled(page > pgWelcome);
    btnNext->setEnabled(page < pgSummary);
    btnFinish->setEnabled(page == pgSummary);
    (page == pgSummary ? btnFinish : btnNext)->setDefault(true);
}

void TfrmScanWizard::ShowBanner(int pageIndex) { imgBanner->setPixmap(BannerPicture(pageIndex)); }

bool TfrmScanWizard::LMDAssist1Changing(int from, int) {
    if (from != pgLocation || !Initialised) return true;
    const QString path = SelectedPath();
    if (!IsDriveRoot(path)) return true;
    return MessageDlg(QStringLiteral("Are you sure you want to scan the entire drive (%1)?\rDepending on the size of "
                                     "the drive, this may take a while.")
                          .arg(path),
                      MsgDlgType::Information, mbYes | mbNo) == mrYes;
}

void TfrmScanWizard::LMDAssist1Change(int index) {
    ShowBanner(index);
    UpdateButtons();
    if (index == pgMediaTypes) edFilename->setFocus();
}

void TfrmScanWizard::GoToPage(int index) {
    const int from = CurrentPage();
    if (index < pgWelcome || index > pgSummary || index == from) return;
    if (!LMDAssist1Changing(from, index)) return;
    LMDAssist1->setCurrentIndex(index);
    LMDAssist1Change(index);
}

void TfrmScanWizard::NextClick() {
    const int page = CurrentPage();
    if (page == pgDateAndSize) {
        if (RefuseInvalidSize()) return;
        LMDAssistPage4NextPage();
    }
    GoToPage(page + 1);
}

void TfrmScanWizard::BackClick() { GoToPage(CurrentPage() - 1); }

bool TfrmScanWizard::RefuseInvalidSize() {
    const QString why = ValidateScanWizardChoices(Choices());
    if (why.isEmpty()) return false;
    MessageDlg(why, MsgDlgType::Information, mbOK);
    if (CurrentPage() == pgDateAndSize) {
        edFileSize->setFocus();
        edFileSize->selectAll();
    }
    return true;
}

void TfrmScanWizard::FinishClick() {
    if (CurrentPage() != pgSummary) return;
    // The size page may have been left another way; a bound that cannot be read must not start a scan.
    if (RefuseInvalidSize()) return;
    if (TypesModified) SaveFileTypes();
    WizardFilterLines = ScanWizardFilterLines(Choices());
    m_completed = true;
    accept();
}

void TfrmScanWizard::LMDAssistPage4NextPage() {
    const ScanWizardChoices choices = Choices();
    if (!choices.scanSubfolders) CurrentDirectory = SelectedPath();
    for (int kind = 0; kind < kMediaKindCount; ++kind)
        m_filters.Wizard(MediaKind(kind)) = WizardMaskList(choices.checkedTypes[kind]);
    memSummary->setPlainText(ScanWizardSummary(choices).join(QLatin1Char('\n')));
}

ScanWizardChoices TfrmScanWizard::Choices() const {
    ScanWizardChoices choices;
    choices.scanSubfolders = cbScanSubfolders->isChecked();
    for (int kind = 0; kind < kMediaKindCount; ++kind) choices.checkedTypes[kind] = CheckedTypes(MediaKind(kind));
    choices.fileNamePart = edFilename->text();
    choices.dateBound = rbDateBefore->isChecked()  ? WizardDateBound::Before
                        : rbDateLater->isChecked() ? WizardDateBound::After
                                                   : WizardDateBound::AllDates;
    choices.date = DateTimePicker->date();
    choices.sizeBound = rbtnLargerThan->isChecked()    ? WizardSizeBound::LargerThan
                        : rbtnSmallerThan->isChecked() ? WizardSizeBound::SmallerThan
                                                       : WizardSizeBound::AllSizes;
    choices.sizeText = edFileSize->text();
    choices.skipInternetFiles = cbSkipInternetFiles->isChecked();
    return choices;
}

void TfrmScanWizard::DateBoundClick() {
    // "All dates" leaves the picker where it is.
    if (rbAllDates->isChecked()) return;
    const int row = rbDateBefore->isChecked() ? 1 : 2;
    m_dateGrid->removeWidget(DateTimePicker);
    m_dateGrid->addWidget(DateTimePicker, row, 1);
}

void TfrmScanWizard::SizeBoundClick() {
    const int row = rbtnLargerThan->isChecked() ? 1 : rbtnSmallerThan->isChecked() ? 2 : 0;
    edFileSize->setEnabled(row != 0);
    m_sizeGrid->removeWidget(edFileSize);
    m_sizeGrid->removeWidget(lbKb);
    m_sizeGrid->addWidget(edFileSize, row, 1);
    m_sizeGrid->addWidget(lbKb, row, 2);
}

bool TfrmScanWizard::edFileSizeExit() {
    if (IsPositiveNumber(edFileSize->text())) return true;
    m_checkingSize = true;
    MessageDlg(QString::fromLatin1(kNumbersMustBePositive), MsgDlgType::Information, mbOK);
    m_checkingSize = false;
    // The focus goes back once the focus change that left the box has ended.
    QTimer::singleShot(0, edFileSize, [edit = edFileSize] {
        edit->setFocus();
        edit->selectAll();
    });
    return false;
}

bool TfrmScanWizard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edFileSize && event->type() == QEvent::FocusOut && !m_checkingSize) {
        // Only a move to another control of the wizard leaves the box; a message box or a
        // deactivated window does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible() &&
            edFileSize->isEnabled())
            edFileSizeExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmScanWizard::cbOpenCurrentDirectoryClick() {
    ExplorerTreeView->SelectPath(CurrentDirectory);
    cbOpenCurrentDirectory->setChecked(true);
}

// ---------------------------------------------------------------- type lists

QStringList TfrmScanWizard::Types(MediaKind kind) const { return typeColumns[kind]->Types(); }

QStringList TfrmScanWizard::CheckedTypes(MediaKind kind) const { return typeColumns[kind]->CheckedTypes(); }

void TfrmScanWizard::LoadFileTypes() {
    const WizardTypeLists lists = LoadWizardTypeLists();
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        MediaTypeColumn* column = typeColumns[kind];
        column->FillTypeList(lists[kind].types);
        column->CheckTypeList(lists[kind].checked);
        column->SyncAllBox();
    }
    TypesModified = false;
}

void TfrmScanWizard::SaveFileTypes() {
    WizardTypeLists lists;
    for (int kind = 0; kind < kMediaKindCount; ++kind)
        lists[kind] = {Types(MediaKind(kind)), CheckedTypes(MediaKind(kind))};
    // A key the user may not write keeps its lists; the scan goes on with the choices made here.
    SaveWizardTypeLists(lists, nullptr);
}

void TfrmScanWizard::AddTypeClick(MediaKind kind) { typeColumns[kind]->AddTypeClick(); }

void TfrmScanWizard::DeleteTypeClick(MediaKind kind) { typeColumns[kind]->DeleteTypeClick(); }

}  // namespace kv::viewer
