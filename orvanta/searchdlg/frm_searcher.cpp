/*
 * Builds search criteria for the album AlbumId and sends them to the ISearch1 server. A two-column
 * grid holds caption/value rows, and its last row is always an empty placeholder. In simple mode
 * there is one "All text fields" row. In advanced mode, cmbFields is laid over a caption cell so
 * the user can pick a field; a caption leaves the list while a row uses it and comes back when
 * that row goes. A Tags row turns words into tag ids through FindKeywords or the TfrmMarkerTree
 * dialog, and both share the TagNames/TagIds lists. SearchClick turns the rows, plus the size and
 * date conditions, into lines, runs Search and closes. m_updating is raised around changes made by
 * the code, so the cell and editor callbacks ignore them.
 */
#include "orvanta/searchdlg/frm_searcher.h"

#include "orvanta/search/grid_criteria.h"
#include "orvanta/search/search_criteria.h"
#include "orvanta/searchdlg/kv_string_grid.h"
#include "orvanta/searchdlg/frm_marker_tree.h"
#include "orvanta/searchdlg/searcher_dlg.h"
#include "orvanta/searchdlg/searcher_routines.h"
#include "orvanta/settings/ureg.h"
#include "platform/ado/recordset_reader.h"
#include "platform/com/bstr.h"
#include "platform/com/error_info.h"
#include "platform/translation/form_translator.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "platform/win/window_handles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>

namespace kv::orvanta {

namespace {

// The untranslated captions for advanced mode; FillFieldList translates them and sorts them, so
// the list order follows the current language.
const char* const kFieldCaptions[] = {"Name", "Filename", "Artist", "Label", "Location", "Owner", "Memo", "Tags"};
const QString kAllTextFields = QStringLiteral("All text fields");
const QString kTags = QStringLiteral("Tags");

void ShowMessage(const QString& text) { kv::ShowMessageBox(text, QString()); }

// If the server cannot give its last error, the result is an empty string, and the message box
// then shows no text.
QString ServerErrorText(ISearch1* server) {
    Bstr text;
    if (FAILED(server->GetLastError(text.out())))
        return QString();
    return text.toQString();
}

}  // namespace

// buildForm and FormCreate run before the interface check. A null server, or one lacking ISearch1
// or IMarker1, makes the constructor throw EOleError with E_NOINTERFACE.
TfrmSearcher::TfrmSearcher(QWidget* owner, int32_t albumId, IUnknown* server) : QDialog(owner), AlbumId(albumId) {
    setObjectName(QStringLiteral("TfrmSearcher"));
    buildForm();
    FormCreate();
    if (!server || FAILED(server->QueryInterface(IID_ISearch1, SearchServer.putVoid())) || !SearchServer ||
        FAILED(server->QueryInterface(IID_IMarker1, MarkerServer.putVoid())) || !MarkerServer)
        throw EOleError(QStringLiteral("Interface not supported"), E_NOINTERFACE);
    // The form owns these lists and lends them to the tag tree only while it shows (see
    // BrowseTags).
    TagNames = NewStringList();
    TagIds = NewIntList();
}

TfrmSearcher::~TfrmSearcher() = default;

void TfrmSearcher::buildForm() {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Wider than designed (374): the controls' texts need more room in this platform's fonts.
    setFixedSize(430, 308);
    // The combo is a child of the form, not of the grid; ChooseFieldAt maps the cell's position
    // into form coordinates to lay it over the caption cell.
    cmbFields = Named(new QComboBox(this), "cmbFields");
    cmbFields->hide();
    cmbFields->installEventFilter(this);

    sgrSearchCriteria = Named(new KvStringGrid(this), "sgrSearchCriteria");
    sgrSearchCriteria->setGeometry(8, 8, 414, 140);
    sgrSearchCriteria->setColumnCount(2);
    sgrSearchCriteria->setRowCount(1);
    sgrSearchCriteria->verticalHeader()->hide();
    // Rows are 2 pixels lower than the combo's natural height, and the browse button is 2 pixels
    // smaller again, so both fit inside a cell.
    sgrSearchCriteria->verticalHeader()->setDefaultSectionSize(cmbFields->sizeHint().height() - 2);
    sgrSearchCriteria->setColumnWidth(0, 100);
    sgrSearchCriteria->horizontalHeader()->setStretchLastSection(true);
    sgrSearchCriteria->setSelectionMode(QAbstractItemView::SingleSelection);
    sgrSearchCriteria->installEventFilter(this);
    sgrSearchCriteria->viewport()->installEventFilter(this);
    // The grid calls this when a cell editor closes; EditorExit quotes values or resolves tag
    // words there.
    sgrSearchCriteria->SetEditorExitCallback([this](int row, int column) { EditorExit(row, column); });

    btnMarker = Named(new KvBrowseButton(sgrSearchCriteria->viewport()), "btnMarker");
    btnMarker->setText(QStringLiteral("..."));
    btnMarker->setFocusPolicy(Qt::NoFocus);
    btnMarker->setFixedSize(sgrSearchCriteria->verticalHeader()->defaultSectionSize() - 2,
                            sgrSearchCriteria->verticalHeader()->defaultSectionSize() - 2);
    btnMarker->hide();
    connect(btnMarker, &QPushButton::clicked, this, [this] { RunGuarded([this] { BrowseTags(); }); });

    chkAllFields = Named(new QCheckBox(QStringLiteral("Advanced search"), this), "chkAllFields");
    chkAllFields->setGeometry(8, 156, 140, 18);
    chkSubFolders = Named(new QCheckBox(QStringLiteral("Include subalbums"), this), "chkSubFolders");
    chkSubFolders->setGeometry(150, 156, 140, 18);
    chkSubFolders->setChecked(true);
    chkExcatMatch = Named(new QCheckBox(QStringLiteral("Exact text match"), this), "chkExcatMatch");
    chkExcatMatch->setGeometry(292, 156, 130, 18);

    const QStringList conditions = ConditionCaptions();
    chkFileSize = Named(new QCheckBox(QStringLiteral("FileSize"), this), "chkFileSize");
    chkFileSize->setGeometry(8, 188, 74, 18);
    cmbFileCondition = Named(new QComboBox(this), "cmbFileCondition");
    cmbFileCondition->setGeometry(84, 186, 96, 22);
    edtFromFileSize = Named(new AlignedEdit(this), "edtFromFileSize");
    edtFromFileSize->setGeometry(186, 186, 50, 22);
    // Each size goes from 0 to 32000 Kb, stepping by 10 (set below).
    upFromFile = Named(new KvUpDown(edtFromFileSize, 0, 32000, this), "upFromFile");
    upFromFile->setGeometry(236, 186, 16, 22);
    labFileCaption = Named(new QLabel(QStringLiteral("Kb"), this), "labFileCaption");
    labFileCaption->setGeometry(284, 189, 26, 16);
    edtToFileSize = Named(new AlignedEdit(this), "edtToFileSize");
    edtToFileSize->setGeometry(324, 186, 50, 22);
    upToFile = Named(new KvUpDown(edtToFileSize, 0, 32000, this), "upToFile");
    upToFile->setGeometry(374, 186, 16, 22);
    labKB = Named(new QLabel(QStringLiteral("Kb"), this), "labKB");
    labKB->setGeometry(396, 189, 24, 16);
    for (AlignedEdit* edit : {edtFromFileSize, edtToFileSize}) {
        edit->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setMaxLength(6);
        edit->setText(QStringLiteral("0"));
        edit->installEventFilter(this);
        // Every change is checked by SizeEditChanged, which drops a trailing non-digit and turns
        // an empty text into "0".
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { SizeEditChanged(edit); });
    }
    for (KvUpDown* upDown : {upFromFile, upToFile})
        upDown->setIncrement(10);

    chkDate = Named(new QCheckBox(QStringLiteral("Date"), this), "chkDate");
    chkDate->setGeometry(8, 218, 74, 18);
    cmbDateCondition = Named(new QComboBox(this), "cmbDateCondition");
    cmbDateCondition->setGeometry(84, 216, 96, 22);
    const QString shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    dtpFrom = Named(new QDateTimeEdit(this), "dtpFrom");
    dtpFrom->setGeometry(186, 216, 106, 22);
    labAnd = Named(new QLabel(QStringLiteral("and"), this), "labAnd");
    labAnd->setGeometry(298, 219, 24, 16);
    dtpTo = Named(new QDateTimeEdit(this), "dtpTo");
    dtpTo->setGeometry(324, 216, 98, 22);
    for (QDateTimeEdit* picker : {dtpFrom, dtpTo}) {
        picker->setDisplayFormat(shortDate);
        picker->setCalendarPopup(true);
    }
    for (QComboBox* list : {cmbFileCondition, cmbDateCondition})
        list->addItems(conditions);

    btnSearch = Named(new QPushButton(QStringLiteral("Search"), this), "btnSearch");
    btnSearch->setGeometry(258, 274, 80, 25);
    btnSearch->setAutoDefault(false);
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnCancel->setGeometry(342, 274, 80, 25);
    btnCancel->setAutoDefault(false);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmSearcher::SearchClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkAllFields, &QCheckBox::clicked, this, [this] { RunGuarded([this] { ApplyAdvanced(); }); });
    connect(chkExcatMatch, &QCheckBox::clicked, this, &TfrmSearcher::ExactMatchChange);
    connect(chkFileSize, &QCheckBox::toggled, this, &TfrmSearcher::ApplySizeCheck);
    connect(chkDate, &QCheckBox::toggled, this, &TfrmSearcher::ApplyDateCheck);
    connect(cmbFileCondition, &QComboBox::currentIndexChanged, this, &TfrmSearcher::FileConditionChange);
    connect(cmbDateCondition, &QComboBox::currentIndexChanged, this, &TfrmSearcher::DateConditionChange);
    connect(cmbFields, &QComboBox::currentIndexChanged, this, &TfrmSearcher::FieldChoiceChanged);
    // A new row gets its value after its field, so an empty value only counts once the user has
    // left the grid (a window losing the focus as a whole leaves it nothing).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Acts only when the focus stays in this window and moves from a grid part (grid, field
        // combo, browse button) to a control outside them.
        if (old && now && now->window() == this && InGrid(old) && !InGrid(now))
            RunGuarded([this] { RemoveEmptyRows(); });
    });
    connect(sgrSearchCriteria, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) {
                // Changes made by the code, and a cleared current cell (row -1), are ignored.
                if (m_updating || row < 0)
                    return;
                if (row == placeholderRow()) {
                    // The placeholder cannot be selected; a caption cell there adds a row.
                    if (column == 0 && advanced() && cmbFields->count() > 0)
                        ChooseFieldAt(row);
                    else
                        sgrSearchCriteria->closeEditorCommitting();
                } else if (column == 0 && advanced() && cmbFields->count() > 0) {
                    ChooseFieldAt(row);
                } else if (column == 0) {
                    // In simple mode, or when the field list is empty, a click on a caption moves
                    // on to the value cell; the blocker keeps that move from re-entering this
                    // handler.
                    QSignalBlocker blocker(sgrSearchCriteria);
                    sgrSearchCriteria->setCurrentCell(row, 1);
                }
            });
    // Run once so the enabled state and the visible "between" controls match the initial
    // checkboxes and combos before the first showing.
    ApplySizeCheck();
    ApplyDateCheck();
    FileConditionChange();
    DateConditionChange();
}

void TfrmSearcher::FormCreate() {
    // The translation dictionary sits in a languages folder beside the executable.
    m_dictionary.setFileName(ExecutableFolder() + QStringLiteral("/languages/Searcher.mld"));
    // A missing or non-numeric Language means the native texts; the rest of the set-up goes on.
    m_language = RegGetLanguageNumber();
    if (QFileInfo::exists(m_dictionary.fileName())) {
        try {
            m_dictionary.setLanguage(m_language);
            m_dictionary.open();
        } catch (const std::exception&) {
            m_dictionary.close();  // an unreadable dictionary leaves the texts as designed
        }
    }
    FillFieldList();
    // Both pickers start at the current date and time.
    dtpFrom->setDateTime(QDateTime::currentDateTime());
    dtpTo->setDateTime(QDateTime::currentDateTime());
}

QString TfrmSearcher::Tr(const QString& text) const { return m_dictionary.translate(text); }

void TfrmSearcher::FillFieldList() {
    // The blocker keeps FieldChoiceChanged from writing into a row while the list is rebuilt; the
    // rebuild brings back all eight captions, including ones that rows had taken.
    QSignalBlocker blocker(cmbFields);
    cmbFields->clear();
    QStringList captions;
    for (const char* caption : kFieldCaptions)
        captions << Tr(QLatin1String(caption));
    captions.sort();
    cmbFields->addItems(captions);
}

int TfrmSearcher::ShowModal() {
    // m_modal decides whether closeDialog ends the dialog with done or with close.
    m_modal = true;
    FormShow();
    return exec();
}

void TfrmSearcher::Show() {
    m_modal = false;
    FormShow();
    show();
}

void TfrmSearcher::FormShow() {
    // Texts are re-translated on every showing, before the captions below are compared with Tr
    // results.
    TranslateForm(this, m_dictionary);
    sgrSearchCriteria->setHorizontalHeaderLabels({Tr(QStringLiteral("Text fields")), Tr(QStringLiteral("Values"))});
    // Every showing starts in simple mode; ApplyAdvanced then resets the grid to its one criteria
    // row plus the placeholder.
    chkAllFields->setChecked(false);
    ApplyAdvanced();
    // For AlbumId 1 or -1 the title reads "Searching all albums" and the subalbum option is
    // disabled; -2 takes the "Search Results" title; any other id asks the server for the album
    // name.
    if (AlbumId == 1 || AlbumId == -1) {
        chkSubFolders->setEnabled(false);
        setWindowTitle(Tr(QStringLiteral("Searching all albums")));
    } else {
        chkSubFolders->setEnabled(true);
        QString name;
        if (AlbumId == -2) {
            name = Tr(QStringLiteral("Search Results"));
        } else {
            Bstr albumName;
            int32_t result = 0;
            OleCheck(SearchServer->GetAlbumName(AlbumId, albumName.out(), &result), SearchServer.get(), IID_ISearch1);
            // A nonzero result shows the server's error, but the title is still set with whatever
            // name came back.
            if (result != 0)
                ShowMessage(ServerErrorText(SearchServer.get()));
            name = albumName.toQString();
        }
        setWindowTitle(Tr(QStringLiteral("Searching")) + u' ' + name);
    }
    sgrSearchCriteria->setFocus();
}

bool TfrmSearcher::advanced() const { return chkAllFields->isChecked(); }
int TfrmSearcher::placeholderRow() const { return sgrSearchCriteria->rowCount() - 1; }

QString TfrmSearcher::Text(int row, int column) const {
    const QTableWidgetItem* item = sgrSearchCriteria->item(row, column);
    return item ? item->text() : QString();
}

// The earlier m_updating value is restored rather than false, so a call nested inside another
// guarded step leaves the outer guard up.
void TfrmSearcher::SetText(int row, int column, const QString& text) {
    const bool was = std::exchange(m_updating, true);
    QTableWidgetItem* item = sgrSearchCriteria->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;  // owned by the grid
        sgrSearchCriteria->setItem(row, column, item);
    }
    // Caption cells are read-only, so captions change only through cmbFields.
    if (column == 0)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setText(text);
    m_updating = was;
}

// Compares with the translated caption and skips the placeholder; -1 means there is no Tags row.
int TfrmSearcher::TagsRow() const {
    for (int row = 0; row < placeholderRow(); ++row)
        if (Text(row, 0) == Tr(kTags))
            return row;
    return -1;
}

void TfrmSearcher::ApplyAdvanced() {
    const bool was = std::exchange(m_updating, true);
    sgrSearchCriteria->closeEditorCommitting();
    // Advanced mode refills the field list and empties the first caption but keeps its value. The
    // guard is dropped before ChooseFieldAt so the combo is placed and the caption written.
    if (advanced()) {
        FillFieldList();
        SetText(0, 0, QString());
        sgrSearchCriteria->setCurrentCell(0, 0);
        m_updating = was;
        ChooseFieldAt(0);
        return;
    }
    // Removing from the top keeps the last two rows; their texts are then reset to the "All text
    // fields" row and an empty placeholder, and the combo and button are hidden.
    while (sgrSearchCriteria->rowCount() > 2)
        sgrSearchCriteria->removeRow(0);
    if (sgrSearchCriteria->rowCount() < 2)
        sgrSearchCriteria->setRowCount(2);
    SetText(0, 0, Tr(kAllTextFields));
    SetText(0, 1, QString());
    SetText(1, 0, QString());
    SetText(1, 1, QString());
    btnMarker->hide();
    m_buttonRow = -1;
    cmbFields->hide();
    m_fieldRow = -1;
    m_tagsUnresolved = false;
    SetMarginsForField(Tr(kAllTextFields));
    sgrSearchCriteria->setCurrentCell(0, 1);
    m_updating = was;
    // Before the form is visible the editor is left closed; showEvent opens it then.
    if (isVisible())
        sgrSearchCriteria->openEditor();
}

void TfrmSearcher::AppendPlaceholder() {
    const bool was = std::exchange(m_updating, true);
    const int row = sgrSearchCriteria->rowCount();
    sgrSearchCriteria->setRowCount(row + 1);
    SetText(row, 0, QString());
    SetText(row, 1, QString());
    m_updating = was;
}

void TfrmSearcher::ReturnCaption(const QString& caption) {
    // An empty caption, or one already listed, is not added, so no caption appears twice; the list
    // is sorted again after adding.
    if (caption.isEmpty() || cmbFields->findText(caption) >= 0)
        return;
    QSignalBlocker blocker(cmbFields);
    QStringList items;
    for (int i = 0; i < cmbFields->count(); ++i)
        items << cmbFields->itemText(i);
    items << caption;
    items.sort();
    cmbFields->clear();
    cmbFields->addItems(items);
}

void TfrmSearcher::ChooseFieldAt(int row) {
    // Choosing from the placeholder while the row above has no value deletes that row instead of
    // adding another. For example, with [Name, ""] at row 0 and the placeholder at row 1, a click
    // on row 1's caption removes row 0.
    if (row == placeholderRow() && row > 0 && Text(row - 1, 1).isEmpty()) {
        // Moving on from a row without a value takes that row away again.
        DeleteCapturedRow(row - 1);
        return;
    }
    if (row == placeholderRow())
        AppendPlaceholder();
    sgrSearchCriteria->closeEditorCommitting();
    const QString caption = Text(row, 0);
    // The row's own caption goes back into the list so it can be picked again; an empty caption
    // selects the first entry.
    ReturnCaption(caption);
    m_fieldRow = row;
    {
        QSignalBlocker blocker(cmbFields);
        cmbFields->setCurrentIndex(caption.isEmpty() ? 0 : cmbFields->findText(caption));
    }
    const QRect cell = sgrSearchCriteria->visualRect(sgrSearchCriteria->model()->index(row, 0));
    const QPoint at = sgrSearchCriteria->viewport()->mapTo(this, cell.topLeft());
    cmbFields->setGeometry(at.x() + 2, at.y() + 1, cell.width() + 1, cell.height() + 1);
    cmbFields->show();
    cmbFields->raise();
    cmbFields->setFocus();
    // The selected entry is written into the cell straight away, so the caption is never left
    // empty while the list is open.
    FieldChoiceChanged();
    if (isActiveWindow())
        cmbFields->showPopup();  // the list drops down for the user's choice
}

void TfrmSearcher::FieldChoiceChanged() {
    // Nothing is written unless a row is being captioned and an entry is selected.
    if (m_fieldRow < 0 || cmbFields->currentIndex() < 0)
        return;
    const QString caption = cmbFields->currentText();
    SetText(m_fieldRow, 0, caption);
    SetMarginsForField(caption);
    // The Tags field shows the browse button and resolves any words already typed; leaving Tags
    // hides the button only if it sat on this row.
    if (caption == Tr(kTags)) {
        PlaceBrowseButton(m_fieldRow);
        ResolveTagsText(m_fieldRow);
    } else if (m_buttonRow == m_fieldRow) {
        btnMarker->hide();
        m_buttonRow = -1;
    }
    sgrSearchCriteria->viewport()->update();
}

void TfrmSearcher::FinishFieldChoice() {
    if (m_fieldRow < 0)
        return;
    const int row = m_fieldRow;
    // m_fieldRow is cleared first, so a later focus-out or list signal cannot write into this row
    // again.
    m_fieldRow = -1;
    if (cmbFields->currentIndex() >= 0) {
        SetText(row, 0, cmbFields->currentText());
        QSignalBlocker blocker(cmbFields);
        // The chosen caption leaves the list, so no other row can take the same field.
        cmbFields->removeItem(cmbFields->currentIndex());
    }
    cmbFields->hidePopup();
    cmbFields->hide();
    const bool was = std::exchange(m_updating, true);
    sgrSearchCriteria->setCurrentCell(row, 1);
    m_updating = was;
    sgrSearchCriteria->setFocus();
}

void TfrmSearcher::SetMarginsForField(const QString& caption) {
    // A Tags value editor keeps a 21-pixel right margin, leaving room for the browse button over
    // the cell's right edge.
    sgrSearchCriteria->SetEditorMargins(2, caption == Tr(kTags) ? 21 : 1);
}

void TfrmSearcher::PlaceBrowseButton(int row) {
    const QRect cell = sgrSearchCriteria->visualRect(sgrSearchCriteria->model()->index(row, 1));
    btnMarker->move(cell.right() - btnMarker->width() + 3 - 4, cell.top() + 2);
    btnMarker->show();
    btnMarker->raise();
    m_buttonRow = row;
}

void TfrmSearcher::DeleteRow(int row) {
    const bool was = std::exchange(m_updating, true);
    if (row == m_buttonRow) {
        btnMarker->hide();
        m_buttonRow = -1;
    }
    sgrSearchCriteria->removeRow(row);
    // Rows below a deleted one move up, so the button follows. For example, with the button on row
    // 3, deleting row 1 places it on row 2.
    if (m_buttonRow > row)
        PlaceBrowseButton(m_buttonRow - 1);
    m_updating = was;
}

// Ends any field choice on the row, then deletes it. The value cell of the row above, or of row 0
// when the first row went or only the placeholder is left, becomes current.
void TfrmSearcher::DeleteCapturedRow(int row) {
    // The row's caption goes back to the list once, and the row goes.
    ReturnCaption(Text(row, 0));
    cmbFields->hidePopup();
    cmbFields->hide();
    m_fieldRow = -1;
    DeleteRow(row);
    const bool was = std::exchange(m_updating, true);
    sgrSearchCriteria->closeEditorCommitting();
    if (row == 0 || sgrSearchCriteria->rowCount() <= 1) {
        chkFileSize->setFocus();
        sgrSearchCriteria->setFocus();
        sgrSearchCriteria->setCurrentCell(0, 1);
    } else {
        sgrSearchCriteria->setCurrentCell(row - 1, 1);
    }
    m_updating = was;
}

bool TfrmSearcher::InGrid(const QWidget* widget) const {
    // Treats the grid (with its viewport), the field combo and the browse button as one area for
    // the focus handler.
    for (const QWidget* part : {static_cast<const QWidget*>(sgrSearchCriteria), static_cast<const QWidget*>(cmbFields),
                                static_cast<const QWidget*>(btnMarker)})
        if (widget == part || part->isAncestorOf(widget)) return true;
    return false;
}

void TfrmSearcher::RemoveEmptyRows() {
    if (!advanced() || m_fieldRow >= 0)
        return;  // simple mode keeps its one row; a field being chosen is not left yet
    const bool was = std::exchange(m_updating, true);
    sgrSearchCriteria->closeEditorCommitting();
    bool removed = false;
    // Walks bottom-up so that deleting a row does not shift rows still to be visited; the
    // placeholder is never checked.
    for (int row = placeholderRow() - 1; row >= 0; --row) {
        if (!Text(row, 1).isEmpty())
            continue;
        ReturnCaption(Text(row, 0));
        DeleteRow(row);
        removed = true;
    }
    if (removed) {
        // The current cell is clamped to the last real row, or to row 0 when none is left.
        const int current = std::min(sgrSearchCriteria->currentRow(), placeholderRow() - 1);
        sgrSearchCriteria->setCurrentCell(std::max(current, 0), 1);
    }
    m_updating = was;
}

void TfrmSearcher::DeleteCurrentRow() {
    const int row = sgrSearchCriteria->currentRow();
    // The placeholder and an empty current cell are left alone.
    if (row < 0 || row >= placeholderRow())
        return;  // only a criteria row
    DeleteCapturedRow(row);
}

void TfrmSearcher::EditorExit(int row, int column) {
    // Only value cells of real rows count, and not while the code itself is updating the grid.
    if (m_updating || column != 1 || row < 0 || row >= placeholderRow())
        return;
    RunGuarded([&] {
        const QString caption = Text(row, 0);
        const QString value = Text(row, 1);
        // A Tags value is resolved to tag names; with exact match on, other non-empty values are
        // quoted as the editor closes.
        if (caption == Tr(kTags)) {
            ResolveTagsText(row);
        } else if (chkExcatMatch->isChecked() && !value.isEmpty()) {
            SetText(row, 1, Quote(value));
        }
    });
}

void TfrmSearcher::ExactMatchChange() {
    sgrSearchCriteria->closeEditorCommitting();
    // Every non-empty value is rewritten quoted or unquoted, the Tags row's display text included.
    for (int row = 0; row < placeholderRow(); ++row) {
        const QString value = Text(row, 1);
        if (!value.isEmpty())
            SetText(row, 1, chkExcatMatch->isChecked() ? Quote(value) : Unquote(value));
    }
}

// Splits the cell into words and asks FindKeywords for matching tags (0 for exact match, otherwise
// -1). The Keyword and KeywordId columns replace both lists only when at least one tag came back.
// An empty display result, a failed call or an exception leaves the typed words in place and marks
// them red through m_tagsUnresolved.
void TfrmSearcher::ResolveTagsText(int row) {
    QString display;
    try {
        Variant words = Variant::fromStringList(SplitRowWords(Text(row, 1)));
        ComPtr<IKvRecordset> recordset;
        int32_t result = 0;
        OleCheck(SearchServer->FindKeywords(words.get(), chkExcatMatch->isChecked() ? 0 : -1, recordset.put(), &result),
                 SearchServer.get(), IID_ISearch1);
        if (result == 0 && recordset) {
            ado::RecordsetReader tags(recordset);
            QStringList names;
            std::vector<int32_t> ids;
            while (!tags.eof()) {
                names << tags.field(QStringLiteral("Keyword")).toString();
                ids.push_back(tags.field(QStringLiteral("KeywordId")).toInt());
                tags.moveNext();
            }
            // Words that found no tag keep the earlier choice, so a search still sends its ids.
            if (!names.isEmpty()) {
                TagNames->Clear();
                TagIds->Clear();
                for (size_t i = 0; i < ids.size(); ++i) {
                    TagNames->Add(names[qsizetype(i)]);
                    TagIds->Add(ids[i]);
                }
            }
            display = TagsDisplayText(names);
        }
    } catch (const std::exception&) {
        display.clear();  // the typed words stay, drawn red, and the lists as they were
    }
    QTableWidgetItem* item = sgrSearchCriteria->item(row, 1);
    if (display.isEmpty()) {
        m_tagsUnresolved = true;
    } else {
        SetText(row, 1, display);
        m_tagsUnresolved = false;
        // SetText may have created the item, so it is fetched again before it is coloured.
        item = sgrSearchCriteria->item(row, 1);
    }
    if (item)
        item->setForeground(m_tagsUnresolved ? QColor(Qt::red) : QColor(Qt::black));
}

void TfrmSearcher::BrowseTags() {
    {
        // The wait cursor covers only creating the tree and lending the lists; Restore resets it
        // when this block is left, even by an exception.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        if (!MarkerTree)
            MarkerTree = new TfrmMarkerTree(this, MarkerServer);  // child of the form
        MarkerTree->TagNames = TagNames;
        MarkerTree->TagIds = TagIds;
    }
    // The tag tree only borrows the lists while it shows.
    struct TakeBack {
        TfrmMarkerTree* tree;
        ~TakeBack() {
            tree->TagNames.reset();
            tree->TagIds.reset();
        }
    } takeBack{MarkerTree};
    if (MarkerTree->ShowModal() != QDialog::Accepted)
        return;
    QStringList names;
    for (int32_t i = 0; i < TagNames->Count(); ++i)
        names << TagNames->Get(i);
    m_tagsUnresolved = false;
    // The row showing the button comes first; otherwise the row captioned Tags is used, and with
    // neither nothing is shown.
    const int row = m_buttonRow >= 0 ? m_buttonRow : TagsRow();
    if (row >= 0) {
        SetText(row, 1, TagsDisplayText(names));
        sgrSearchCriteria->item(row, 1)->setForeground(QColor(Qt::black));
    }
}

// Maps a translated caption back to its untranslated key for GridFieldName; an unknown caption
// gives an empty name.
QString TfrmSearcher::FieldName(const QString& caption) const {
    for (const char* field : {"Name", "Filename", "Artist", "Label", "Location", "Owner", "Memo", "All text fields", "Tags"})
        if (caption == Tr(QLatin1String(field)))
            return GridFieldName(QLatin1String(field));
    return QString();
}

void TfrmSearcher::SearchClick() {
    RunGuarded([this] {
        sgrSearchCriteria->closeEditorCommitting();
        // Rows without a value are dropped first in advanced mode, so a Tags row that is still
        // present sends the ids from TagIds under KeywordId.
        RemoveEmptyRows();
        CriteriaLines.clear();
        for (int row = 0; row < placeholderRow(); ++row) {
            const QString caption = Text(row, 0);
            if (caption == Tr(kTags))
                AddRowWords(CriteriaLines, QStringLiteral("KeywordId"), TagIds->GetText());
            else if (!Text(row, 1).isEmpty())
                AddRowWords(CriteriaLines, FieldName(caption), Text(row, 1));
        }
        if (chkFileSize->isChecked()) {
            // A size that is no number stops here: the error shows and the dialog stays open.
            const QString code = TSearcherDlg::ConditionCode(cmbFileCondition->currentIndex(), false);
            // Sizes are typed in Kb and sent in bytes. For example, from 500 and to 100 with
            // "between" gives code|102400|512000, smaller value first.
            const int64_t from = int64_t(StrToInt(edtFromFileSize->text())) * 1024;
            if (cmbFileCondition->currentIndex() == kBetween) {
                const int64_t to = int64_t(StrToInt(edtToFileSize->text())) * 1024;
                CriteriaLines << QStringLiteral("%1|%2|%3").arg(code).arg(std::min(from, to)).arg(std::max(from, to));
            } else {
                CriteriaLines << QStringLiteral("%1|%2").arg(code).arg(from);
            }
        }
        if (chkDate->isChecked()) {
            const QString code = TSearcherDlg::ConditionCode(cmbDateCondition->currentIndex(), true);
            if (cmbDateCondition->currentIndex() == kBetween) {
                // A reversed range is swapped in the pickers too, so the form shows it in order.
                if (dtpFrom->dateTime() > dtpTo->dateTime()) {
                    const QDateTime from = dtpFrom->dateTime();
                    dtpFrom->setDateTime(dtpTo->dateTime());
                    dtpTo->setDateTime(from);
                }
                CriteriaLines << code + u'|' + FloatToStr(DateFromDateTime(dtpFrom->dateTime())) + u'|' +
                                     FloatToStr(DateFromDateTime(dtpTo->dateTime()));
            } else {
                CriteriaLines << code + u'|' + FloatToStr(DateFromDateTime(dtpFrom->dateTime()));
            }
        }
        const Variant criteria = CriteriaArrayFromLines(CriteriaLines);
        int32_t result = 0;
        // Exact match is sent as 0 (else -1) and subalbums as -1 (else 0).
        OleCheck(SearchServer->Search(criteria.get(), chkExcatMatch->isChecked() ? 0 : -1, -1,
                                      chkSubFolders->isChecked() ? -1 : 0, AlbumId, -1, &result),
                 SearchServer.get(), IID_ISearch1);
        Outcome(result);
    });
}

void TfrmSearcher::Outcome(int32_t result) {
    // Success posts WM_SEARCHDONE to NotifyWindow if one is set. A failure shows "Invalid search
    // criteria" for E_INVALIDARG, or the server's error otherwise. Either way the form closes as
    // having searched.
    if (result == 0) {
        if (NotifyWindow != 0)
            PostMessage(NotifyWindow, WM_SEARCHDONE, 0, 0);
    } else {
        ShowMessage(result == E_INVALIDARG ? Tr(QStringLiteral("Invalid search criteria"))
                                           : ServerErrorText(SearchServer.get()));
    }
    closeDialog(true);
}

void TfrmSearcher::closeDialog(bool searched) {
    if (m_modal)
        done(searched ? QDialog::Accepted : QDialog::Rejected);
    else
        close();
}

void TfrmSearcher::done(int result) {
    // WM_SEARCHCLOSED is posted only if the dialog was visible when done was called, so ending an
    // already hidden dialog posts nothing.
    const bool wasVisible = isVisible();
    QDialog::done(result);
    if (wasVisible && NotifyWindow != 0)
        PostMessage(NotifyWindow, WM_SEARCHCLOSED, 0, 0);
}

void TfrmSearcher::ApplySizeCheck() {
    const bool on = chkFileSize->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{cmbFileCondition, edtFromFileSize, edtToFileSize,
                                                             upFromFile, upToFile})
        control->setEnabled(on);
}

void TfrmSearcher::ApplyDateCheck() {
    const bool on = chkDate->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{cmbDateCondition, dtpFrom, dtpTo})
        control->setEnabled(on);
}

void TfrmSearcher::FileConditionChange() {
    // With "between", the second size and its Kb label show, and the first label turns into "and".
    const bool between = cmbFileCondition->currentIndex() == kBetween;
    edtToFileSize->setVisible(between);
    upToFile->setVisible(between);
    labKB->setVisible(between);
    labFileCaption->setText(Tr(between ? QStringLiteral("and") : QStringLiteral("Kb")));
    // "and" stands where the date row's "and" does; "Kb" right behind the first size.
    labFileCaption->move(between ? labAnd->x() : upFromFile->geometry().right() + 6, labFileCaption->y());
}

void TfrmSearcher::DateConditionChange() {
    const bool between = cmbDateCondition->currentIndex() == kBetween;
    labAnd->setVisible(between);
    dtpTo->setVisible(between);
}

void TfrmSearcher::SizeEditChanged(QLineEdit* edit) {
    QString text = edit->text();
    // Only the last character is checked. For example, "12a" becomes "12", and an empty text
    // becomes "0".
    if (!text.isEmpty() && !text.back().isDigit() && text.back() != u'-')
        text.chop(1);
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (text != edit->text())
        edit->setText(text);
}

void TfrmSearcher::mousePressEvent(QMouseEvent* event) {
    // A click on the form's background ends cell editing.
    sgrSearchCriteria->closeEditorCommitting();
    QDialog::mousePressEvent(event);
}

void TfrmSearcher::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // In simple mode the value editor opens at once, ready for typing.
    sgrSearchCriteria->setFocus();
    if (!advanced())
        sgrSearchCriteria->openEditor();
}

void TfrmSearcher::keyPressEvent(QKeyEvent* event) {
    // The form takes the dialog keys itself: Enter searches, Esc closes.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnSearch->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmSearcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmbFields) {
        // A focus-out while the drop-down list is open does not end the choice.
        if (event->type() == QEvent::FocusOut && !cmbFields->view()->isVisible()) {
            FinishFieldChoice();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Delete) {
                // Delete in the combo removes the row whose caption is being chosen.
                DeleteCapturedRow(m_fieldRow);
                return true;
            }
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                FinishFieldChoice();
                return true;
            }
        }
    } else if (watched == edtFromFileSize || watched == edtToFileSize) {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Digits and the control and punctuation codes 1 to 47 pass; other characters are dropped.
            if (!text.isEmpty() && !text[0].isDigit() && (text[0].unicode() < 1 || text[0].unicode() > 47))
                return true;
        }
    } else if (watched == sgrSearchCriteria && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete in the caption column removes the current row, acting on key release;
        // DeleteCurrentRow ignores the placeholder.
        if (key->key() == Qt::Key_Delete && sgrSearchCriteria->currentColumn() == 0 &&
            sgrSearchCriteria->rowCount() > 1) {
            DeleteCurrentRow();
            return true;
        }
    } else if (watched == sgrSearchCriteria && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            sgrSearchCriteria->closeEditorCommitting();
            btnSearch->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            sgrSearchCriteria->closeEditorCommitting();
            reject();
            return true;
        }
    } else if (watched == sgrSearchCriteria->viewport() &&
               (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        // Pressing a row sets the editor margins for that row's field before its editor opens.
        const int row = sgrSearchCriteria->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        if (row >= 0)
            SetMarginsForField(Text(row, 0));
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kv::orvanta
