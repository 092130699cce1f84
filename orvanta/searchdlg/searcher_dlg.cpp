/*
 * Builds and runs the searcher dialog, which has a simple page with one free-text field and an
 * advanced page with per-field text, picked tags, size and date conditions. ShowModal and Show
 * both call FormShow first; it needs the ISearch2 server given to SetTessaly, and it either
 * restores the stored form or clears the form and opens the page that StartPage names. Each search
 * turns the form into a TSearchCriteria, sends it through RunSearch and reports the result in
 * Outcome. The form and the picked tag ids are then stored, so a later continued search can
 * restore them. With a NotifyWindow set, the dialog posts messages to that window rather than
 * ending with accept.
 */
#include "orvanta/searchdlg/searcher_dlg.h"

#include "orvanta/search/search_persistence.h"
#include "orvanta/searchdlg/marker_images.h"
#include "orvanta/searchdlg/searcher_routines.h"
#include "orvanta/searchdlg/select_markers_dlg.h"
#include "orvanta/searchdlg/tag_tree_loader.h"
#include "orvanta/translator/translator.h"
#include "platform/com/error_info.h"
#include "platform/desktop/desktop_fonts.h"
#include "platform/win/message_dialog.h"
#include "platform/win/window_handles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <cstring>

namespace kv::orvanta {

namespace {

// The tag tree shows this as its single line whenever no tag is picked; TranslateForm passes the
// same text to Translated.
const QString kNoTagsSelected = QStringLiteral("No tags selected");

// Looks the text up through TranslateString and keeps the English text when the lookup comes back
// empty, so a missing dictionary entry never blanks a control. Every caller here runs between
// StartTranslation and StopTranslation.
QString Translated(const QString& text) {
    QString translated;
    TranslateString(text, translated);
    return translated.isEmpty() ? text : translated;
}

// The picture the simple page's controls are drawn over.
QPixmap SimplePagePicture(QSize size) {
    // A new QPixmap has no defined content, so the gradient fill below covers every pixel before
    // anything else is drawn.
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(214, 228, 245));
    sky.setColorAt(1, QColor(250, 252, 255));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // Three overlapping photographs and a magnifying glass.
    const QColor frames[] = {QColor(255, 255, 255), QColor(250, 250, 245), QColor(255, 255, 250)};
    // Frame i is centred at x = 150 + 90i, y = 120 and tilted -12 + 12i degrees. For example, i =
    // 0 sits at (150,120) tilted -12 and i = 2 at (330,120) tilted +12; save and restore keep one
    // frame's transform from adding to the next.
    for (int i = 0; i < 3; ++i) {
        painter.save();
        painter.translate(150 + i * 90, 120);
        painter.rotate(-12 + i * 12);
        painter.setPen(QPen(QColor(160, 170, 185), 1));
        painter.setBrush(frames[i]);
        painter.drawRect(-50, -40, 100, 80);
        // The photo inside each border steps its hue by 40: 200, 240 and then 280.
        painter.fillRect(-42, -32, 84, 54, QColor::fromHsv(200 + i * 40, 90, 200));
        painter.restore();
    }
    // The lens ring and the handle share one thick pen, and the translucent white brush lets the
    // pictures under the lens show through.
    painter.setPen(QPen(QColor(70, 80, 100), 7));
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawEllipse(QPointF(410, 110), 42, 42);
    painter.drawLine(QPointF(440, 140), QPointF(480, 182));
    return picture;
}

}  // namespace

// buildForm creates every child widget here, so the later methods dereference them without checks.
TSearcherDlg::TSearcherDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TSearcherDlg"));
    buildForm();
}

TSearcherDlg::~TSearcherDlg() = default;

void TSearcherDlg::buildForm() {
    setWindowTitle(QStringLiteral("Searcher"));
    // There is no maximise button, and together with the fixed size below this keeps the
    // hand-placed geometry from being resized.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(SearchDialogFont());
    setFixedSize(569, 440);

    // The tab order matters: index 0 is the simple page and index 1 the advanced page, and
    // TranslateForm sets the tab texts by these indexes.
    m_pgcSearch = Named(new QTabWidget(this), "m_pgcSearch");
    m_pgcSearch->setGeometry(4, 4, 561, 400);
    // The pages are created without a parent; addTab reparents them into the tab widget, which
    // then owns them.
    m_tshSimpleSearch = Named(new QWidget, "m_tshSimpleSearch");
    m_tshAdvancedSearch = Named(new QWidget, "m_tshAdvancedSearch");
    m_pgcSearch->addTab(m_tshSimpleSearch, QStringLiteral("Simple Search"));
    m_pgcSearch->addTab(m_tshAdvancedSearch, QStringLiteral("Advanced Search"));

    // Simple Search
    m_imgSearch = Named(new QLabel(m_tshSimpleSearch), "m_imgSearch");
    // The picture label fills the whole simple page and is created first, so the sibling controls
    // created after it are stacked above it.
    m_imgSearch->setGeometry(0, 0, 555, 372);
    m_imgSearch->setPixmap(SimplePagePicture(QSize(555, 372)));
    m_labFSS = Named(new QLabel(QStringLiteral("Search For:"), m_tshSimpleSearch), "m_labFSS");
    m_labFSS->setGeometry(100, 236, 200, 16);
    m_edtFSS = Named(new QLineEdit(m_tshSimpleSearch), "m_edtFSS");
    m_edtFSS->setGeometry(100, 254, 300, 22);
    m_edtFSS->setMaxLength(200);
    // The filter catches Return and Enter here so that the simple search starts from the edit (see
    // eventFilter).
    m_edtFSS->installEventFilter(this);
    m_btnSimpleSearch = Named(new QToolButton(m_tshSimpleSearch), "m_btnSimpleSearch");
    m_btnSimpleSearch->setText(QStringLiteral("Search!"));
    m_btnSimpleSearch->setToolTip(QStringLiteral("Execute the Search!"));
    // The same bold font is used by both search buttons.
    const QFont bold = BoldFont(font());
    m_btnSimpleSearch->setFont(bold);
    m_btnSimpleSearch->setGeometry(408, 252, 90, 26);

    // These five search-scope widgets are shared by both pages. PageSwitch moves them between the
    // simple page and m_grbOther and gives them their geometry, so none is set here.
    lbSearchIn = Named(new QLabel(QStringLiteral("in:"), m_tshSimpleSearch), "lbSearchIn");
    rbCurrentProject = Named(new QRadioButton(m_tshSimpleSearch), "rbCurrentProject");
    // Neither Clear nor StateToForm touches the radio buttons, so the scope choice lasts for the
    // whole life of the dialog; SearchedAlbum reads it.
    rbCurrentProject->setChecked(true);
    rbCurrentProject->setToolTip(QStringLiteral("Search current Project (See caption of window)"));
    // The radio buttons have no text of their own; these labels act as their captions, which is
    // why TranslateForm translates the labels.
    lbCurrentProject = Named(new QLabel(QStringLiteral("Current Project"), m_tshSimpleSearch), "lbCurrentProject");
    rbAllProjects = Named(new QRadioButton(m_tshSimpleSearch), "rbAllProjects");
    rbAllProjects->setToolTip(QStringLiteral("Search all files in database"));
    lbAllProjects = Named(new QLabel(QStringLiteral("All Projects"), m_tshSimpleSearch), "lbAllProjects");
    for (QLabel* label : {lbCurrentProject, lbAllProjects})
        label->installEventFilter(this);  // clicking a label checks its radio button

    // Advanced Search
    m_grbGenaral = Named(new QGroupBox(QStringLiteral("General"), m_tshAdvancedSearch), "m_grbGenaral");
    m_grbGenaral->setGeometry(8, 4, 268, 236);
    // Pointers to the member pointers let one loop create, name and place all seven label/edit
    // pairs.
    struct Field {
        QLineEdit** edit;
        QLabel** label;
        const char* editName;
        const char* labelName;
        const char* text;
    };
    // The order of this table sets both the rows and the tab order of the edits.
    const Field fields[] = {
        {&m_edtFName, &m_labFName, "m_edtFName", "m_labFName", "Name"},
        {&m_edtFOwner, &m_labFOwner, "m_edtFOwner", "m_labFOwner", "Owner"},
        {&m_edtFArtist, &m_labFArtist, "m_edtFArtist", "m_labFArtist", "Artist"},
        {&m_edtFLocation, &m_labFLocation, "m_edtFLocation", "m_labFLocation", "Location"},
        {&m_edtFLabel, &m_labFLabel, "m_edtFLabel", "m_labFLabel", "Label"},
        {&m_edtFFileName, &m_labFFileName, "m_edtFFileName", "m_labFFileName", "Filename"},
        {&m_edtFComment, &m_labFComment, "m_edtFComment", "m_labFComment", "Memo"},
    };
    QWidget* previous = nullptr;
    int row = 0;
    // Row r puts the label at y = 27 + 30r and its edit 3 pixels higher, at 24 + 30r. For example,
    // Filename (r = 5) has its label at y 177 and its edit at 174.
    for (const Field& field : fields) {
        *field.label = Named(new QLabel(QLatin1String(field.text), m_grbGenaral), field.labelName);
        *field.edit = Named(new QLineEdit(m_grbGenaral), field.editName);
        (*field.edit)->setMaxLength(100);
        (*field.label)->setGeometry(12, 27 + row * 30, 68, 16);
        (*field.edit)->setGeometry(84, 24 + row * 30, 172, 22);
        // Any change in any field edit recomputes whether the advanced search button is enabled.
        connect(*field.edit, &QLineEdit::textChanged, this, &TSearcherDlg::UpdateSearchButton);
        // Each edit is chained after the previous one, so Tab walks the fields in table order.
        if (previous)
            setTabOrder(previous, *field.edit);
        previous = *field.edit;
        ++row;
    }
    // Memo stays hidden, yet Clear still empties it, UpdateSearchButton still checks it,
    // AdvancedSearch still searches it as Description and the state still stores it. Text restored
    // into it therefore still counts.
    m_edtFComment->hide();
    m_labFComment->hide();

    m_grbTags = Named(new QGroupBox(QStringLiteral("Tags"), m_tshAdvancedSearch), "m_grbTags");
    m_grbTags->setGeometry(284, 4, 262, 236);
    lbAdvancedTags = Named(new QLabel(QStringLiteral("Click to select tags"), m_grbTags), "lbAdvancedTags");
    lbAdvancedTags->setGeometry(12, 22, 160, 16);
    // This tree only displays the picked tags: it has no selection and no check boxes, and picking
    // happens in TSelectMarkersDlg.
    m_trvSelectedTags = Named(new TKvSelectTreeView(m_grbTags), "m_trvSelectedTags");
    m_trvSelectedTags->setGeometry(12, 42, 238, 152);
    m_trvSelectedTags->setSelectionMode(QAbstractItemView::NoSelection);
    m_trvSelectedTags->setShowsStateBoxes(false);
    // Expanding a top-level tag collapses every other top-level tag, so only one branch is open at
    // a time; expanding a child item is ignored.
    connect(m_trvSelectedTags, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* expanded) {
        if (expanded->parent())
            return;
        for (int i = 0; i < m_trvSelectedTags->topLevelItemCount(); ++i)
            if (m_trvSelectedTags->topLevelItem(i) != expanded)
                m_trvSelectedTags->topLevelItem(i)->setExpanded(false);
    });
    m_btnTags = Named(new QPushButton(QStringLiteral("Tags..."), m_grbTags), "m_btnTags");
    m_btnTags->setToolTip(QStringLiteral("Click here to open the tags"));
    m_btnTags->setGeometry(165, 202, 85, 25);
    // TagSelection throws when the server has neither marker interface, so the click goes through
    // RunGuarded like the search actions.
    connect(m_btnTags, &QPushButton::clicked, this, [this] { RunGuarded([this] { TagSelection(); }); });

    m_grbOther = Named(new QGroupBox(m_tshAdvancedSearch), "m_grbOther");
    m_grbOther->setGeometry(8, 244, 538, 94);
    m_chkSearchSubalbums = Named(new QCheckBox(QStringLiteral("Include sub-projects"), m_grbOther), "m_chkSearchSubalbums");
    m_chkSearchSubalbums->setGeometry(310, 14, 210, 18);

    m_chkSize = Named(new QCheckBox(QStringLiteral("FileSize"), m_grbOther), "m_chkSize");
    m_chkSize->setGeometry(17, 42, 80, 18);
    m_cmbSizeType = Named(new QComboBox(m_grbOther), "m_cmbSizeType");
    m_cmbSizeType->setGeometry(100, 40, 104, 22);
    // Each up-down is tied to its edit with the range 0 to 32740. The unit is Kb, which
    // AdvancedSearch turns into bytes.
    m_edtSizeFrom = Named(new KvRIntEdit(m_grbOther), "m_edtSizeFrom");
    m_edtSizeFrom->setGeometry(210, 40, 50, 22);
    m_udSizeFrom = Named(new KvUpDown(m_edtSizeFrom, 0, 32740, m_grbOther), "m_udSizeFrom");
    m_udSizeFrom->setGeometry(260, 40, 16, 22);
    m_labSizeFromKb = Named(new QLabel(QStringLiteral("Kb"), m_grbOther), "m_labSizeFromKb");
    m_labSizeFromKb->setGeometry(281, 43, 20, 16);
    m_labSizeAnd = Named(new QLabel(QStringLiteral("and"), m_grbOther), "m_labSizeAnd");
    m_labSizeAnd->setGeometry(306, 43, 30, 16);
    m_edtSizeTo = Named(new KvRIntEdit(m_grbOther), "m_edtSizeTo");
    m_edtSizeTo->setGeometry(340, 40, 50, 22);
    m_udSizeTo = Named(new KvUpDown(m_edtSizeTo, 0, 32740, m_grbOther), "m_udSizeTo");
    m_udSizeTo->setGeometry(390, 40, 16, 22);
    m_labSizeToKb = Named(new QLabel(QStringLiteral("Kb"), m_grbOther), "m_labSizeToKb");
    m_labSizeToKb->setGeometry(411, 43, 20, 16);
    // Both size edits hold at most five characters and start at "0". If the user erases all the
    // text, "0" is put back and selected, so the next keystroke replaces it and the edit is never
    // left empty. textEdited fires only for user edits, so the setText calls here do not re-enter
    // the lambda.
    for (KvRIntEdit* edit : {m_edtSizeFrom, m_edtSizeTo}) {
        edit->setMaxLength(5);
        edit->setText(QStringLiteral("0"));
        // Losing focus here calls SizeExit through eventFilter.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
            if (text.isEmpty()) {
                edit->setText(QStringLiteral("0"));
                edit->selectAll();
            }
        });
    }

    m_chkDate = Named(new QCheckBox(QStringLiteral("Date"), m_grbOther), "m_chkDate");
    m_chkDate->setGeometry(17, 68, 80, 18);
    m_cmbDateType = Named(new QComboBox(m_grbOther), "m_cmbDateType");
    m_cmbDateType->setGeometry(100, 66, 104, 22);
    // Both pickers use the locale's short date format, so they show only the date even though they
    // hold date-times.
    const QString shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    m_dpDateFrom = Named(new QDateTimeEdit(m_grbOther), "m_dpDateFrom");
    m_dpDateFrom->setGeometry(210, 66, 110, 22);
    m_labDateAnd = Named(new QLabel(QStringLiteral("and"), m_grbOther), "m_labDateAnd");
    m_labDateAnd->setGeometry(326, 69, 30, 16);
    m_dpDateTo = Named(new QDateTimeEdit(m_grbOther), "m_dpDateTo");
    m_dpDateTo->setGeometry(360, 66, 110, 22);
    for (QDateTimeEdit* picker : {m_dpDateFrom, m_dpDateTo}) {
        picker->setDisplayFormat(shortDate);
        picker->setCalendarPopup(true);
        // Losing focus here calls DateExit through eventFilter.
        picker->installEventFilter(this);
    }
    // Both condition lists get the same captions. The list index is what ConditionCode maps and
    // what kBetween is compared with.
    for (QComboBox* list : {m_cmbSizeType, m_cmbDateType})
        list->addItems(ConditionCaptions());

    m_btnAdvancedSearch = Named(new QPushButton(QStringLiteral("Search"), m_tshAdvancedSearch), "m_btnAdvancedSearch");
    m_btnAdvancedSearch->setFont(bold);
    // As the default button, Search responds to Enter on the advanced page.
    m_btnAdvancedSearch->setDefault(true);
    m_btnAdvancedSearch->setToolTip(QStringLiteral("Execute the Search!"));
    m_btnAdvancedSearch->setGeometry(366, 342, 85, 25);
    m_btnClear = Named(new QPushButton(QStringLiteral("Clear"), m_tshAdvancedSearch), "m_btnClear");
    m_btnClear->setToolTip(QStringLiteral("Clear the form without searching"));
    m_btnClear->setGeometry(458, 342, 85, 25);
    // Close is parented to the dialog rather than to a page, so it shows on both tabs. Turning
    // autoDefault off keeps Enter from closing the dialog.
    m_btnClose = Named(new QPushButton(QStringLiteral("Close"), this), "m_btnClose");
    m_btnClose->setToolTip(QStringLiteral("Close the window without searching"));
    m_btnClose->setAutoDefault(false);
    m_btnClose->setGeometry(476, 410, 85, 25);

    connect(m_pgcSearch, &QTabWidget::currentChanged, this, &TSearcherDlg::PageSwitch);
    connect(m_edtFSS, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_btnSimpleSearch->setEnabled(!IsAllBlanks(text)); });
    connect(m_btnSimpleSearch, &QToolButton::clicked, this, [this] { RunGuarded([this] { SimpleSearch(); }); });
    connect(m_btnAdvancedSearch, &QPushButton::clicked, this, [this] { RunGuarded([this] { AdvancedSearch(); }); });
    connect(m_btnClear, &QPushButton::clicked, this, &TSearcherDlg::Clear);
    // reject goes through done, so a modal run ends with Rejected and a shown dialog posts
    // WM_SEARCHCLOSED to its NotifyWindow.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_chkSize, &QCheckBox::toggled, this, &TSearcherDlg::ApplySizeCheck);
    connect(m_chkDate, &QCheckBox::toggled, this, &TSearcherDlg::ApplyDateCheck);
    // Changing the condition shows or hides the second value of a "between" range.
    connect(m_cmbSizeType, &QComboBox::currentIndexChanged, this, &TSearcherDlg::ShowSizeBetween);
    connect(m_cmbDateType, &QComboBox::currentIndexChanged, this, &TSearcherDlg::ShowDateBetween);
    // This runs once so the scope widgets get their first parent and geometry on the simple page,
    // which addTab made current.
    PageSwitch();
}

// Accepts any COM object but keeps only its ISearch2. A null server, or one without that
// interface, throws and leaves any earlier server in place.
void TSearcherDlg::SetTessaly(IUnknown* server) {
    ComPtr<ISearch2> search;
    if (!server || FAILED(server->QueryInterface(IID_ISearch2, search.putVoid())) || !search)
        throw EOleError(QStringLiteral("Interface not supported"), E_NOINTERFACE);
    m_server = search;
}

// FormShow runs before exec, so if it throws (for example, when no server is set) the dialog is
// never shown.
int TSearcherDlg::ShowModal() {
    FormShow();
    return exec();
}

// This is the modeless form of ShowModal and returns at once after showing the dialog.
void TSearcherDlg::Show() {
    FormShow();
    show();
}

// Focus goes to the target that selectPage chose, once the dialog is actually visible.
void TSearcherDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_focusTarget)
        m_focusTarget->setFocus();
}

// Visibility is read before QDialog::done hides the dialog. WM_SEARCHCLOSED is therefore posted
// only when this call closed a dialog that was shown, and not for a repeated done on a hidden one.
void TSearcherDlg::done(int result) {
    const bool wasVisible = isVisible();
    QDialog::done(result);
    if (wasVisible && NotifyWindow != 0)
        PostMessage(NotifyWindow, WM_SEARCHCLOSED, 0, 0);
}

// The chosen edit is remembered for showEvent; it gets focus at once only when the dialog is
// already visible.
void TSearcherDlg::selectPage(bool advanced) {
    m_pgcSearch->setCurrentWidget(advanced ? m_tshAdvancedSearch : m_tshSimpleSearch);
    m_focusTarget = advanced ? static_cast<QWidget*>(m_edtFName) : m_edtFSS;
    if (isVisible())
        m_focusTarget->setFocus();
}

// With no server this throws before the form is touched. m_tagsSelected is reset first so that
// both the restore and the clear rebuild the tag state from scratch.
void TSearcherDlg::FormShow() {
    if (!m_server)
        throw EOleError(QStringLiteral("The search dialog has no album server."), E_POINTER);
    m_tagsSelected = false;
    // A continued search restores the stored form. Otherwise StartPage decides: 0 opens the simple
    // page, 1 the advanced page, and 2 the advanced page with the tag picker opened at once; any
    // other value keeps the page that is current.
    if (ContinuedSearch) {
        RestoreState();
    } else {
        Clear();
        switch (StartPage) {
        case 0:
            selectPage(false);
            break;
        case 1:
            selectPage(true);
            // PageSwitch is called directly because setCurrentWidget emits currentChanged only
            // when the page actually changes.
            PageSwitch();
            break;
        case 2:
            selectPage(true);
            // The tag picker runs modally before this dialog is shown, and whatever it throws
            // leaves FormShow.
            TagSelection();
            PageSwitch();
            break;
        default:
            break;
        }
    }
    // When the language is not native, m_language is set to -1 so that TranslateForm's
    // same-language early return cannot skip the translation.
    m_language = GetLanguageNumber();
    // The title is set in English here; TranslateForm may replace it below.
    setWindowTitle(QStringLiteral("Searching %1").arg(AlbumName(AlbumId)));
    if (!IsNativeLanguage(m_language)) {
        m_language = -1;
        TranslateForm();
    }
}

// The int result the server writes is not looked at; only the HRESULT is checked.
QString TSearcherDlg::AlbumName(int32_t albumId) {
    Bstr name;
    int32_t result = 0;
    OleCheck(m_server->GetAlbumName(albumId, name.out(), &result), m_server.get(), IID_ISearch2);
    return name.toQString();
}

// The placeholder is a real top-level item with id 0, no icon and image role -1. For that reason,
// the code that reads tag ids checks m_tagsSelected and not the item count.
void TSearcherDlg::ShowNoTags() {
    m_trvSelectedTags->clear();
    QTreeWidgetItem* line = m_trvSelectedTags->addNode(nullptr, kNoTagsSelected, 0, 0);
    line->setIcon(0, QIcon());
    line->setData(0, TKvSelectTreeView::kImageRole, -1);
    m_tagsSelected = false;
}

// Resets the advanced page and the tag tree. The simple text and the scope radio buttons are left
// as they are.
void TSearcherDlg::Clear() {
    for (QLineEdit* edit : {m_edtFName, m_edtFOwner, m_edtFArtist, m_edtFLocation, m_edtFLabel, m_edtFFileName,
                            m_edtFComment})
        edit->clear();
    ShowNoTags();
    m_chkSearchSubalbums->setChecked(true);
    // Sub-projects are included by default. The box can be changed only when AlbumId is neither 1
    // nor -1.
    m_chkSearchSubalbums->setEnabled(AlbumId != 1 && AlbumId != -1);

    m_chkSize->setChecked(false);
    m_cmbSizeType->setCurrentIndex(0);
    m_udSizeFrom->setPosition(0);
    m_udSizeTo->setPosition(0);
    // These are called explicitly because setChecked(false) and setCurrentIndex(0) emit nothing
    // when the value is already the same.
    ApplySizeCheck();
    ShowSizeBetween();

    m_chkDate->setChecked(false);
    m_cmbDateType->setCurrentIndex(0);
    // Both range ends start at the current date and time.
    m_dpDateFrom->setDateTime(QDateTime::currentDateTime());
    m_dpDateTo->setDateTime(QDateTime::currentDateTime());
    ApplyDateCheck();
    ShowDateBetween();
    UpdateSearchButton();
}

// A single set of scope widgets serves both searches. Here they are moved either onto the simple
// page under the search field or into the top row of m_grbOther. setParent hides a widget, so each
// one is shown again after it is placed.
void TSearcherDlg::PageSwitch() {
    const bool advanced = m_pgcSearch->currentWidget() == m_tshAdvancedSearch;
    QWidget* parent = advanced ? static_cast<QWidget*>(m_grbOther) : m_tshSimpleSearch;
    struct Place {
        QWidget* widget;
        QPoint simple;
        QPoint advanced;
        QSize size;
    };
    // Each widget has two positions and one size. For example, lbCurrentProject sits at (143,292)
    // on the simple page and at (60,15) inside m_grbOther, and is 100x16 in both places.
    const Place places[] = {
        {lbSearchIn, {100, 292}, {17, 15}, {24, 16}},
        {rbCurrentProject, {125, 293}, {42, 16}, {16, 16}},
        {lbCurrentProject, {143, 292}, {60, 15}, {100, 16}},
        {rbAllProjects, {248, 293}, {165, 16}, {16, 16}},
        {lbAllProjects, {267, 292}, {184, 15}, {100, 16}},
    };
    for (const Place& place : places) {
        // Reparenting happens only when the parent really changes.
        if (place.widget->parentWidget() != parent)
            place.widget->setParent(parent);
        place.widget->setGeometry(QRect(advanced ? place.advanced : place.simple, place.size));
        place.widget->show();
    }
}

// The advanced button is enabled when there is any condition: picked tags, a checked size or date,
// or non-blank text in any of the seven edits, hidden Memo included. The simple button has its own
// handler.
void TSearcherDlg::UpdateSearchButton() {
    bool any = m_tagsSelected || m_chkSize->isChecked() || m_chkDate->isChecked();
    for (QLineEdit* edit : {m_edtFName, m_edtFOwner, m_edtFArtist, m_edtFLocation, m_edtFLabel, m_edtFFileName,
                            m_edtFComment})
        any = any || !IsAllBlanks(edit->text());
    m_btnAdvancedSearch->setEnabled(any);
}

// Enabling is separate from visibility: the second value may stay hidden by ShowSizeBetween while
// it is enabled here.
void TSearcherDlg::ApplySizeCheck() {
    const bool on = m_chkSize->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_cmbSizeType, m_edtSizeFrom, m_udSizeFrom, m_edtSizeTo,
                                                            m_udSizeTo})
        control->setEnabled(on);
    UpdateSearchButton();
}

void TSearcherDlg::ApplyDateCheck() {
    const bool on = m_chkDate->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_cmbDateType, m_dpDateFrom, m_dpDateTo})
        control->setEnabled(on);
    UpdateSearchButton();
}

// The second value, with its "and" and "Kb" labels, shows only when the condition index equals
// kBetween. An index outside 0..kBetween, such as -1 for an empty list, leaves visibility as it
// was.
void TSearcherDlg::ShowSizeBetween() {
    const int index = m_cmbSizeType->currentIndex();
    if (index < 0 || index > kBetween)
        return;
    for (QWidget* part : std::initializer_list<QWidget*>{m_labSizeAnd, m_edtSizeTo, m_udSizeTo, m_labSizeToKb})
        part->setVisible(index == kBetween);
}

void TSearcherDlg::ShowDateBetween() {
    const int index = m_cmbDateType->currentIndex();
    if (index < 0 || index > kBetween)
        return;
    for (QWidget* part : std::initializer_list<QWidget*>{m_labDateAnd, m_dpDateTo})
        part->setVisible(index == kBetween);
}

// On leaving a size edit, a between range typed backwards is swapped: from 500 to 20 becomes from
// 20 to 500. Equal values are left alone.
void TSearcherDlg::SizeExit() {
    if (m_cmbSizeType->currentIndex() != kBetween)
        return;
    if (StrToInt(m_edtSizeTo->text()) < StrToInt(m_edtSizeFrom->text())) {
        const QString from = m_edtSizeFrom->text();
        m_edtSizeFrom->setText(m_edtSizeTo->text());
        m_edtSizeTo->setText(from);
    }
}

// This does the same for the dates: a from date later than the to date is swapped, and equal
// values stay.
void TSearcherDlg::DateExit() {
    if (m_cmbDateType->currentIndex() != kBetween || m_dpDateFrom->dateTime() <= m_dpDateTo->dateTime())
        return;
    const QDateTime from = m_dpDateFrom->dateTime();
    m_dpDateFrom->setDateTime(m_dpDateTo->dateTime());
    m_dpDateTo->setDateTime(from);
}

// In the simple field, Return or Enter with non-empty text starts the search and is consumed by
// returning true. Every other event is passed on to the base filter.
bool TSearcherDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edtFSS && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_edtFSS->text().isEmpty()) {
            RunGuarded([this] { SimpleSearch(); });
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Focus leaving a range edit tidies that range. Size goes through RunGuarded, and date is
        // called directly.
        if (watched == m_edtSizeFrom || watched == m_edtSizeTo)
            RunGuarded([this] { SizeExit(); });
        else if (watched == m_dpDateFrom || watched == m_dpDateTo)
            DateExit();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Releasing the mouse on a caption label checks the radio button beside it, which imitates
        // a click on the button's own text.
        if (watched == lbCurrentProject)
            rbCurrentProject->setChecked(true);
        else if (watched == lbAllProjects)
            rbAllProjects->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

// Maps a condition list index to the criterion name that AdvancedSearch sends. Size and date each
// have their own four-entry table; for example, index 0 gives "2" for size and "6" for date. An
// index below 0 or above kBetween gives an empty string.
QString TSearcherDlg::ConditionCode(int index, bool isDate) {
    static const char* const size[] = {"2", "1", "4", "3"};
    static const char* const date[] = {"6", "5", "8", "7"};
    if (index < 0 || index > kBetween)
        return QString();
    return QLatin1String(isDate ? date[index] : size[index]);
}

// The picker uses the newer marker interface when the server has it and the older one otherwise,
// and throws when neither is available.
void TSearcherDlg::TagSelection() {
    TSelectMarkersDlg picker(this);
    ComPtr<IMarker2> marker2;
    ComPtr<IMarker1> marker1;
    if (SUCCEEDED(m_server.queryInterface(IID_IMarker2, &marker2)) && marker2)
        picker.Marker2 = marker2;
    else if (SUCCEEDED(m_server.queryInterface(IID_IMarker1, &marker1)) && marker1)
        picker.Marker1 = marker1;
    else
        throw EOleError(QStringLiteral("Interface not supported"), E_NOINTERFACE);
    // The picker starts from the current tree only when real tags are picked, never from the
    // placeholder line.
    picker.SelectedTags = m_tagsSelected ? m_trvSelectedTags : nullptr;
    picker.TranslateTexts(GetSearcherDictionary(), GetLanguageNumber());
    // A picker that could not load its tags leaves the selection as it was.
    if (picker.ShowModal() == QDialog::Accepted && picker.tagsLoaded()) {
        // An accepted pick replaces the tree. An accept that leaves nothing checked falls back to
        // the placeholder.
        m_trvSelectedTags->clear();
        picker.CopyCheckedTags(m_trvSelectedTags);
        if (m_trvSelectedTags->topLevelItemCount() > 0)
            m_tagsSelected = true;
        else
            ShowNoTags();
    }
    // This runs even when the picker was cancelled.
    UpdateSearchButton();
}

// All projects gives -1; otherwise the search covers AlbumId.
int32_t TSearcherDlg::SearchedAlbum() const { return rbAllProjects->isChecked() ? -1 : AlbumId; }

// Builds one criteria list in this order: the words of each edit under its field name, one
// KeywordId per top-level picked tag, and then the optional size and date conditions. Only
// top-level tags are sent; the child tags shown under them are not.
void TSearcherDlg::AdvancedSearch() {
    // A size that is no number stops here, before anything is sent or the dialog ends.
    int32_t sizeFrom = 0, sizeTo = 0;
    // The size range reads this once. The date block further down reads its own list index.
    const bool between = m_cmbSizeType->currentIndex() == kBetween;
    if (m_chkSize->isChecked()) {
        sizeFrom = StrToInt(m_edtSizeFrom->text());
        if (between)
            sizeTo = StrToInt(m_edtSizeTo->text());
    }

    TSearchWordScanner scanner;
    TSearchCriteria criteria;
    const std::pair<QLineEdit*, const char*> fields[] = {
        {m_edtFName, "PhotoName"}, {m_edtFOwner, "OwnerName"},   {m_edtFArtist, "PhotographerName"},
        {m_edtFLocation, "Location"}, {m_edtFLabel, "Label"}, {m_edtFFileName, "ImagePath"},
        {m_edtFComment, "Description"},
    };
    for (const auto& [edit, name] : fields) {
        scanner.SetText(edit->text());
        criteria.AddWords(scanner, QLatin1String(name));
    }
    if (m_tagsSelected)
        for (int i = 0; i < m_trvSelectedTags->topLevelItemCount(); ++i)
            criteria.Add(QStringLiteral("KeywordId"),
                         QString::number(TKvSelectTreeView::nodeData(m_trvSelectedTags->topLevelItem(i))));
    if (m_chkSize->isChecked()) {
        // Sizes are typed in Kb and shifted left by 10 into bytes, so 32740 becomes 33525760. A
        // between range sends "from|to", for example "20480|512000" for 20 to 500 Kb.
        QString value = QString::number(int64_t(sizeFrom) << 10);
        if (between)
            value += QLatin1Char('|') + QString::number(int64_t(sizeTo) << 10);
        criteria.Add(ConditionCode(m_cmbSizeType->currentIndex(), false), value);
    }
    if (m_chkDate->isChecked()) {
        // Dates go out as DateFromDateTime numbers written by FloatToStr, and a between range is
        // joined with '|'.
        QString value = FloatToStr(DateFromDateTime(m_dpDateFrom->dateTime()));
        if (m_cmbDateType->currentIndex() == kBetween)
            value += QLatin1Char('|') + FloatToStr(DateFromDateTime(m_dpDateTo->dateTime()));
        criteria.Add(ConditionCode(m_cmbDateType->currentIndex(), true), value);
    }
    // -1 asks for sub-projects and 0 leaves them out.
    RunSearch(criteria, m_chkSearchSubalbums->isChecked() ? -1 : 0);
}

void TSearcherDlg::SimpleSearch() {
    // Empty text shows a hint and sends nothing. Text made only of blanks still passes this check.
    if (m_edtFSS->text().isEmpty()) {
        kv::MessageDlg(QStringLiteral("Enter text to search for (Multiple words separated with space).\r"
                                      "e.g. \"John Skiing\", \"Susan birthday\"."),
                       kv::MsgDlgType::Information, kv::mbOK);
        return;
    }
    TSearchWordScanner scanner;
    TSearchCriteria criteria;
    scanner.SetText(m_edtFSS->text());
    // All the words go under the single criterion "9", and the simple search always includes
    // sub-projects (-1).
    criteria.AddWords(scanner, QStringLiteral("9"));
    RunSearch(criteria, -1);
}

// Sends the criteria with fixed -1 arguments and the scope from SearchedAlbum, then lets Outcome
// report the result. The form is stored afterwards even when the server reported an error.
void TSearcherDlg::RunSearch(const TSearchCriteria& criteria, int32_t subAlbums) {
    const Variant array = criteria.GetAsVariant();
    int32_t result = 0;
    OleCheck(m_server->Search(array.get(), -1, -1, subAlbums, SearchedAlbum(), -1, &result), m_server.get(), IID_ISearch2);
    Outcome(result);
    StoreState();
    // Without a NotifyWindow, a shown dialog ends with Accepted. With one, Outcome has already
    // closed it.
    if (NotifyWindow == 0 && isVisible())
        accept();
}

// Result 0 means success: a notify window is sent WM_SEARCHDONE and the dialog closes, while a
// modal run closes in RunSearch. Any other result shows the server's error text in a box.
void TSearcherDlg::Outcome(int32_t result) {
    if (result == 0) {
        if (NotifyWindow != 0) {
            PostMessage(NotifyWindow, WM_SEARCHDONE, 0, 0);
            close();
        }
        return;
    }
    // Both captions are translated while the dictionary is open. The HRESULT of GetLastError is
    // checked only after StopTranslation, so translation is always stopped before that check can
    // fail.
    StartTranslation(GetSearcherDictionary(), GetLanguageNumber());
    const QString unable = Translated(QStringLiteral("Unable to start the search. "));
    const QString returned = Translated(QStringLiteral("Search engine returned with error:"));
    Bstr serverText;
    const HRESULT hr = m_server->GetLastError(serverText.out());
    StopTranslation();
    OleCheck(hr, m_server.get(), IID_ISearch2);
    // The lines are separated by '\r', with an empty line before the server's own text.
    ShowErrorBox(unable + QLatin1Char('\r') + returned + QStringLiteral("\r\r") + serverText.toQString());
    if (NotifyWindow != 0)
        close();
}

// The state is zeroed first, so unused bytes in the fixed text buffers stay zero. PutFieldText
// fits each text into the size of its buffer.
void TSearcherDlg::FormToState(TSearcherState& state) const {
    std::memset(&state, 0, sizeof state);
    PutFieldText(state.simpleText, sizeof state.simpleText, m_edtFSS->text());
    PutFieldText(state.memo, sizeof state.memo, m_edtFComment->text());
    PutFieldText(state.owner, sizeof state.owner, m_edtFOwner->text());
    PutFieldText(state.artist, sizeof state.artist, m_edtFArtist->text());
    PutFieldText(state.label, sizeof state.label, m_edtFLabel->text());
    PutFieldText(state.fileName, sizeof state.fileName, m_edtFFileName->text());
    PutFieldText(state.location, sizeof state.location, m_edtFLocation->text());
    PutFieldText(state.name, sizeof state.name, m_edtFName->text());
    state.includeSubAlbums = m_chkSearchSubalbums->isChecked() ? 1 : 0;
    state.sizeOn = m_chkSize->isChecked() ? 1 : 0;
    // The index is narrowed to int8_t, and an empty list stores -1.
    state.sizeCondition = int8_t(m_cmbSizeType->currentIndex());
    // A size that is no number (only possible while the condition is off) is kept as 0.
    state.sizeFrom = m_edtSizeFrom->text().toInt();
    state.sizeTo = m_edtSizeTo->text().toInt();
    state.dateOn = m_chkDate->isChecked() ? 1 : 0;
    state.dateCondition = int8_t(m_cmbDateType->currentIndex());
    // Dates are stored as DateFromDateTime numbers, which StateToForm turns back with
    // DateTimeFromDate.
    state.dateFrom = DateFromDateTime(m_dpDateFrom->dateTime());
    state.dateTo = DateFromDateTime(m_dpDateTo->dateTime());
    // RestoreState treats only 1 as the advanced page.
    state.advancedPage = m_pgcSearch->currentWidget() == m_tshAdvancedSearch ? 1 : 0;
}

// Saves the form together with the ids of the top-level picked tags. When no tags are picked, an
// empty list is saved, so RestoreState shows the placeholder.
void TSearcherDlg::StoreState() {
    TSearcherState state;
    FormToState(state);
    auto tags = NewIntList();
    if (m_tagsSelected)
        for (int i = 0; i < m_trvSelectedTags->topLevelItemCount(); ++i)
            tags->Add(TKvSelectTreeView::nodeData(m_trvSelectedTags->topLevelItem(i)));
    SaveSearchCriteria(state, tags.get());
}

// Writes back the texts, check boxes, conditions and ranges; the tags and the page are left to
// RestoreState. Whether the sub-projects box is enabled is worked out again from the current
// AlbumId, not from the state.
void TSearcherDlg::StateToForm(const TSearcherState& state) {
    auto text = [](const char* field, int size) {
        QString value;
        GetFieldText(field, size, value);
        return value;
    };
    m_edtFSS->setText(text(state.simpleText, sizeof state.simpleText));
    m_edtFComment->setText(text(state.memo, sizeof state.memo));
    m_edtFOwner->setText(text(state.owner, sizeof state.owner));
    m_edtFArtist->setText(text(state.artist, sizeof state.artist));
    m_edtFLabel->setText(text(state.label, sizeof state.label));
    m_edtFFileName->setText(text(state.fileName, sizeof state.fileName));
    m_edtFLocation->setText(text(state.location, sizeof state.location));
    m_edtFName->setText(text(state.name, sizeof state.name));
    m_chkSearchSubalbums->setEnabled(AlbumId != 1 && AlbumId != -1);
    m_chkSearchSubalbums->setChecked(state.includeSubAlbums != 0);
    m_chkSize->setChecked(state.sizeOn != 0);
    m_chkDate->setChecked(state.dateOn != 0);
    m_cmbSizeType->setCurrentIndex(state.sizeCondition);
    m_cmbDateType->setCurrentIndex(state.dateCondition);
    m_udSizeFrom->setPosition(state.sizeFrom);
    m_udSizeTo->setPosition(state.sizeTo);
    // These are called explicitly because the setters above emit nothing when a value is
    // unchanged.
    ApplySizeCheck();
    ShowSizeBetween();
    m_dpDateFrom->setDateTime(DateTimeFromDate(state.dateFrom));
    m_dpDateTo->setDateTime(DateTimeFromDate(state.dateTo));
    ApplyDateCheck();
    ShowDateBetween();
}

// Adds the sub-tags of id under node from the same recordset. Each child goes through the tree's
// addNode with its own id.
void TSearcherDlg::AddChildTags(ado::RecordsetReader& tags, int32_t id, QTreeWidgetItem* node) {
    TagTreeLoader loader(tags, [this](QTreeWidgetItem* parent, const QString& text, int32_t childId) {
        return m_trvSelectedTags->addNode(parent, text, childId, 0);
    });
    loader.addSubTags(id, node);
}

// When nothing can be loaded, the form is cleared and the simple page opened. Otherwise the form
// is filled, and each stored tag id is looked up in the server's full keyword list and added with
// its sub-tags.
void TSearcherDlg::RestoreState() {
    TSearcherState state;
    auto tagIds = NewIntList();
    if (!LoadSearchCriteria(state, tagIds.get())) {
        Clear();
        selectPage(false);
        return;
    }
    StateToForm(state);
    bool selectStoredPage = true;
    if (tagIds->Count() == 0) {
        ShowNoTags();
    } else {
        ComPtr<IKvRecordset> recordset;
        ComPtr<IMarker2> marker2;
        ComPtr<IMarker1> marker1;
        // The older interface returns no result code, so it always counts as reported. A negative
        // result from the newer interface means the tag list is unavailable.
        bool reported = true;
        if (SUCCEEDED(m_server.queryInterface(IID_IMarker2, &marker2)) && marker2) {
            int32_t result = 0;
            OleCheck(marker2->GetKeywords(recordset.put(), &result), marker2.get(), IID_IMarker2);
            reported = result >= 0;
        } else if (SUCCEEDED(m_server.queryInterface(IID_IMarker1, &marker1)) && marker1) {
            // A server without the newer tag interface still lists its tags through the older one.
            OleCheck(marker1->GetKeywords(-1, recordset.put()), marker1.get(), IID_IMarker1);
        } else {
            throw EOleError(QStringLiteral("Interface not supported"), E_NOINTERFACE);
        }
        // An unavailable tag list shows the placeholder and keeps the current tab instead of the
        // stored page.
        if (!reported) {
            ShowNoTags();
            selectStoredPage = false;
        } else {
            ado::RecordsetReader tags(recordset);
            m_trvSelectedTags->clear();
            for (int32_t i = 0; i < tagIds->Count(); ++i) {
                const int32_t id = tagIds->Get(i);
                // Each stored id narrows the recordset to itself; for example, id 42 sets the
                // filter "KeywordId = 42".
                tags.setFilter(QStringLiteral("KeywordId = %1").arg(id));
                if (tags.eof())
                    continue;  // a tag the server no longer knows
                QTreeWidgetItem* node = m_trvSelectedTags->addNode(
                    nullptr, tags.field(QStringLiteral("Keyword")).toString(),
                    tags.field(QStringLiteral("KeywordId")).toInt(), 0);
                // Only the top-level item is added with the stored id. Its children come from the
                // full recordset, not from the stored list.
                AddChildTags(tags, id, node);
            }
            // The recordset is closed only after every id has been looked up.
            tags.close();
            if (m_trvSelectedTags->topLevelItemCount() > 0)
                m_tagsSelected = true;
            else
                ShowNoTags();
        }
    }
    if (selectStoredPage) {
        selectPage(state.advancedPage == 1);
        // PageSwitch is called directly because changing the tab emits nothing when the page stays
        // the same.
        PageSwitch();
    }
    UpdateSearchButton();
}

// Returns early when m_language already matches the current language number, and FormShow sets -1
// to force a run. Every caption is looked up between StartTranslation and StopTranslation.
void TSearcherDlg::TranslateForm() {
    if (GetLanguageNumber() == m_language)
        return;
    StartTranslation(GetSearcherDictionary(), GetLanguageNumber());
    // AlbumId 0 or -1 gives a plain title and -2 gives "Search Results". Any other id asks the
    // server for the album name, which is put in place of "%s" in the translated template.
    if (AlbumId == 0 || AlbumId == -1) {
        setWindowTitle(Translated(QStringLiteral("Searcher")));
    } else {
        const QString name = AlbumId == -2 ? Translated(QStringLiteral("Search Results")) : AlbumName(AlbumId);
        setWindowTitle(Translated(QStringLiteral("Searching %s")).replace(QStringLiteral("%s"), name));
    }
    m_btnClose->setText(Translated(QStringLiteral("Close")));
    m_pgcSearch->setTabText(0, Translated(QStringLiteral("Simple Search")));
    m_labFSS->setText(Translated(QStringLiteral("Search for:")));
    m_btnSimpleSearch->setText(Translated(QStringLiteral("Search")));
    lbSearchIn->setText(Translated(QStringLiteral("In:")));
    lbCurrentProject->setText(Translated(QStringLiteral("Current Project")));
    lbAllProjects->setText(Translated(QStringLiteral("All Projects")));
    m_pgcSearch->setTabText(1, Translated(QStringLiteral("Advanced Search")));
    lbAdvancedTags->setText(Translated(QStringLiteral("Click to select tags")));
    m_grbGenaral->setTitle(Translated(QStringLiteral("General")));
    m_labFName->setText(Translated(QStringLiteral("Name")));
    m_labFOwner->setText(Translated(QStringLiteral("Owner")));
    m_labFArtist->setText(Translated(QStringLiteral("Artist")));
    m_labFLocation->setText(Translated(QStringLiteral("Location")));
    m_labFLabel->setText(Translated(QStringLiteral("Label")));
    m_labFFileName->setText(Translated(QStringLiteral("Filename")));
    m_labFComment->setText(Translated(QStringLiteral("Memo")));
    m_grbTags->setTitle(Translated(QStringLiteral("Tags")));
    m_btnTags->setText(Translated(QStringLiteral("Tags")) + QStringLiteral("..."));
    // The placeholder line is translated only while it is the line shown.
    if (!m_tagsSelected && m_trvSelectedTags->topLevelItemCount() > 0)
        m_trvSelectedTags->topLevelItem(0)->setText(0, Translated(kNoTagsSelected));
    m_chkSearchSubalbums->setText(Translated(QStringLiteral("Include subalbums")));
    m_chkSize->setText(Translated(QStringLiteral("FileSize")));
    m_chkDate->setText(Translated(QStringLiteral("Date")));
    m_labSizeFromKb->setText(Translated(QStringLiteral("Kb")));
    m_labSizeToKb->setText(Translated(QStringLiteral("Kb")));
    m_labSizeAnd->setText(Translated(QStringLiteral("and")));
    m_labDateAnd->setText(Translated(QStringLiteral("and")));
    // Captions are translated again in place by position, so the selected condition index stays as
    // it is.
    const QStringList conditions = ConditionCaptions();
    for (QComboBox* list : {m_cmbSizeType, m_cmbDateType})
        for (int i = 0; i < conditions.size(); ++i)
            list->setItemText(i, Translated(conditions[i]));
    m_btnAdvancedSearch->setText(Translated(QStringLiteral("Search")));
    m_btnClear->setText(Translated(QStringLiteral("Clear")));
    StopTranslation();
}

}  // namespace kv::orvanta
