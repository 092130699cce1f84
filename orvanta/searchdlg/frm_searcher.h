#pragma once
// The grid search dialog: criteria typed as rows of a two-column grid (a field, the words to
// look for), tags chosen in a tag tree or typed as words the server resolves, and size and date
// conditions below. A search goes to the server's ISearch1; a modal dialog ends with Accepted
// after any search and Rejected when cancelled; a modeless one posts WM_SEARCHDONE after a
// successful search and WM_SEARCHCLOSED whenever it closes.
#include "orvanta/search/int_list.h"
#include "orvanta/search/string_list.h"
#include "orvanta/searchdlg/kv_up_down.h"
#include "platform/com/com_ptr.h"
#include "platform/translation/binary_dictionary.h"
#include "platform/win/wintypes.h"
#include "typelibs/tessaly.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;

namespace kv::orvanta {

class TfrmMarkerTree;
class KvStringGrid;

// A right- or centre-aligned edit (the size edits).
class AlignedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AlignedEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment alignment) { setAlignment(alignment); }
};

// A push button that knows whether the mouse is over it.
class KvBrowseButton : public QPushButton {
    Q_OBJECT
public:
    explicit KvBrowseButton(QWidget* parent = nullptr) : QPushButton(parent) {}
    bool mouseInside() const { return m_mouseInside; }

protected:
    void enterEvent(QEnterEvent* event) override {
        m_mouseInside = true;
        QPushButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        m_mouseInside = false;
        QPushButton::leaveEvent(event);
    }

private:
    bool m_mouseInside = false;
};

class TfrmSearcher : public QDialog {
    Q_OBJECT
public:
    // Asks the server for ISearch1 and IMarker1; a server without either raises EOleError
    // (E_NOINTERFACE), so the opener answers E_FAIL.
    TfrmSearcher(QWidget* owner, int32_t albumId, IUnknown* server);
    ~TfrmSearcher() override;

    HWND NotifyWindow = 0;
    bool TagsUnresolved() const { return m_tagsUnresolved; }
    ComPtr<IStringList> TagNames;
    ComPtr<IIntList> TagIds;

    // Prepares the form (translation, simple mode, caption) and runs it modally, or shows it and
    // returns. A failure while preparing (the server's GetAlbumName call failing) leaves by an
    // exception with nothing shown.
    int ShowModal();
    void Show();

    // The dictionary's language; 0 (native texts) when the Language setting is missing or no
    // number.
    int32_t language() const { return m_language; }
    KvStringGrid* grid() const { return sgrSearchCriteria; }
    // Translation of a designed text; the text itself without a dictionary.
    QString Tr(const QString& text) const;

    // Grid actions as the user's keys and clicks reach them.
    void ChooseFieldAt(int row);  // a caption cell selected in advanced mode
    void FinishFieldChoice();     // the field list lost the focus
    void DeleteCurrentRow();
    void SearchClick();
    void BrowseTags();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void buildForm();
    void FillFieldList();
    void ApplyAdvanced();
    void ApplySizeCheck();
    void ApplyDateCheck();
    void FileConditionChange();
    void DateConditionChange();
    void SizeEditChanged(QLineEdit* edit);
    void ExactMatchChange();
    void EditorExit(int row, int column);
    void FieldChoiceChanged();
    void ResolveTagsText(int row);
    void SetMarginsForField(const QString& caption);
    void PlaceBrowseButton(int row);
    void DeleteRow(int row);
    void DeleteCapturedRow(int row);
    // Advanced mode: the criteria rows whose value is empty go, their captions back to the list.
    // Runs when the focus leaves the grid for another control of the dialog, and before a search.
    void RemoveEmptyRows();
    // The grid, its cell editor, the field list over it and the "..." button of the Tags row.
    bool InGrid(const QWidget* widget) const;
    void ReturnCaption(const QString& caption);
    void AppendPlaceholder();
    void SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    QString FieldName(const QString& caption) const;
    int TagsRow() const;
    int placeholderRow() const;
    bool advanced() const;
    void Outcome(int32_t result);
    void closeDialog(bool searched);

    ComPtr<ISearch1> SearchServer;
    ComPtr<IMarker1> MarkerServer;
    int32_t AlbumId;
    bool m_tagsUnresolved = false;
    TfrmMarkerTree* MarkerTree = nullptr;  // child of the form, made on first use
    QStringList CriteriaLines;
    BinaryDictionary m_dictionary;
    int32_t m_language = 0;
    bool m_modal = false;
    bool m_updating = false;
    int m_fieldRow = -1;      // the row whose caption cmbFields is choosing
    int m_buttonRow = -1;     // the row the "..." button stands on

    KvStringGrid* sgrSearchCriteria;
    QComboBox* cmbFields;
    KvBrowseButton* btnMarker;
    QCheckBox* chkAllFields;
    QCheckBox* chkSubFolders;
    QCheckBox* chkExcatMatch;
    QCheckBox* chkFileSize;
    QComboBox* cmbFileCondition;
    AlignedEdit* edtFromFileSize;
    KvUpDown* upFromFile;
    QLabel* labFileCaption;
    AlignedEdit* edtToFileSize;
    KvUpDown* upToFile;
    QLabel* labKB;
    QCheckBox* chkDate;
    QComboBox* cmbDateCondition;
    QDateTimeEdit* dtpFrom;
    QLabel* labAnd;
    QDateTimeEdit* dtpTo;
    QPushButton* btnSearch;
    QPushButton* btnCancel;
};

}  // namespace kv::orvanta
