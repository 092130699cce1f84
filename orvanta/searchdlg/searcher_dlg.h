#pragma once
// The "Searcher" dialog: a simple page (one text searched in all text fields) and an advanced
// page (field texts, tags, size and date conditions, sub-albums). It turns the input into the
// criteria array, runs the album server's search, reports the outcome and saves the fields as
// the last search. Modal callers get Accepted after a search, Rejected when closed without one;
// a modeless caller's notify window gets WM_SEARCHDONE and WM_SEARCHCLOSED.
#include "orvanta/search/search_criteria.h"
#include "orvanta/search/searcher_state.h"
#include "orvanta/searchdlg/kv_rint_edit.h"
#include "orvanta/searchdlg/kv_select_tree_view.h"
#include "orvanta/searchdlg/kv_up_down.h"
#include "platform/ado/recordset_reader.h"
#include "platform/com/com_ptr.h"
#include "platform/win/wintypes.h"
#include "typelibs/tessaly.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace kv::orvanta {

class TSearcherDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSearcherDlg(QWidget* owner = nullptr);
    ~TSearcherDlg() override;

    // Keeps the server's ISearch2; an object without it raises EOleError (E_NOINTERFACE).
    void SetTessaly(IUnknown* server);

    int32_t AlbumId = -1;          // -1 all albums; 1 and -1 disable "Include sub-projects"
    bool ContinuedSearch = false;  // restore the last search when shown
    HWND NotifyWindow = 0;         // the modeless caller's window
    int32_t StartPage = 0;         // 0 simple, 1 advanced, 2 advanced with the tag picker at once

    // Prepares the form (restoring, clearing, caption, translation) and runs it modally, or
    // shows it and returns. Failures while preparing leave by an exception, nothing shown.
    int ShowModal();
    void Show();

    int32_t language() const { return m_language; }
    bool tagsSelected() const { return m_tagsSelected; }
    // The criteria code of a size or date condition list index; empty for any other index.
    static QString ConditionCode(int index, bool isDate);

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void FormShow();
    void Clear();
    void PageSwitch();
    void UpdateSearchButton();
    void ApplySizeCheck();
    void ApplyDateCheck();
    void ShowSizeBetween();
    void ShowDateBetween();
    void SizeExit();
    void DateExit();
    void TagSelection();
    void AdvancedSearch();
    void SimpleSearch();
    void RunSearch(const TSearchCriteria& criteria, int32_t subAlbums);
    void Outcome(int32_t result);
    void StoreState();
    void RestoreState();
    void FormToState(TSearcherState& state) const;
    void StateToForm(const TSearcherState& state);
    void AddChildTags(ado::RecordsetReader& tags, int32_t id, QTreeWidgetItem* node);
    void ShowNoTags();
    void TranslateForm();
    QString AlbumName(int32_t albumId);
    int32_t SearchedAlbum() const;
    void selectPage(bool advanced);

    ComPtr<ISearch2> m_server;
    int32_t m_language = -1;
    bool m_tagsSelected = false;
    QWidget* m_focusTarget = nullptr;

    QTabWidget* m_pgcSearch;
    QWidget* m_tshSimpleSearch;
    QWidget* m_tshAdvancedSearch;
    QLabel* m_imgSearch;
    QLabel* m_labFSS;
    QLineEdit* m_edtFSS;
    QToolButton* m_btnSimpleSearch;
    QLabel* lbSearchIn;
    QRadioButton* rbCurrentProject;
    QLabel* lbCurrentProject;
    QRadioButton* rbAllProjects;
    QLabel* lbAllProjects;
    QGroupBox* m_grbGenaral;
    QLineEdit* m_edtFName;
    QLineEdit* m_edtFOwner;
    QLineEdit* m_edtFArtist;
    QLineEdit* m_edtFLocation;
    QLineEdit* m_edtFLabel;
    QLineEdit* m_edtFFileName;
    QLineEdit* m_edtFComment;
    QLabel* m_labFName;
    QLabel* m_labFOwner;
    QLabel* m_labFArtist;
    QLabel* m_labFLocation;
    QLabel* m_labFLabel;
    QLabel* m_labFFileName;
    QLabel* m_labFComment;
    QGroupBox* m_grbTags;
    TKvSelectTreeView* m_trvSelectedTags;
    QLabel* lbAdvancedTags;
    QPushButton* m_btnTags;
    QGroupBox* m_grbOther;
    QCheckBox* m_chkSearchSubalbums;
    QCheckBox* m_chkSize;
    QComboBox* m_cmbSizeType;
    KvRIntEdit* m_edtSizeFrom;
    KvUpDown* m_udSizeFrom;
    QLabel* m_labSizeFromKb;
    QLabel* m_labSizeAnd;
    KvRIntEdit* m_edtSizeTo;
    KvUpDown* m_udSizeTo;
    QLabel* m_labSizeToKb;
    QCheckBox* m_chkDate;
    QComboBox* m_cmbDateType;
    QDateTimeEdit* m_dpDateFrom;
    QLabel* m_labDateAnd;
    QDateTimeEdit* m_dpDateTo;
    QPushButton* m_btnAdvancedSearch;
    QPushButton* m_btnClear;
    QPushButton* m_btnClose;
};

}  // namespace kv::orvanta
