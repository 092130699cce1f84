#pragma once
// The scan wizard: a folder, the media types to list, an optional part of the file name, a date
// bound and a size bound, over five pages with Back, Next, Finish and Cancel. It keeps its type
// lists in the options key, fills the main window's wizard mask lists on the way to the last
// page and leaves the scan criteria lines for the main window on Finish.
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "viewer/core/scan_wizard_choices.h"
#include "viewer/core/scan_wizard_types.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kv::explorer {
class TGXExplorerTreeView;
}

namespace kv::viewer {

class KindFilters;
class MediaTypeColumn;

class TfrmScanWizard : public QDialog {
    Q_OBJECT
public:
    enum PageIndex { pgWelcome = 0, pgLocation = 1, pgMediaTypes = 2, pgDateAndSize = 3, pgSummary = 4 };

    // `filters` holds the main window's wizard mask lists, which the wizard fills.
    explicit TfrmScanWizard(KindFilters& filters, QWidget* parent = nullptr);

    QList<explorer::TWizardFilterLine> WizardFilterLines;  // emptied at each show, filled on Finish
    QString CurrentDirectory;       // the main folder tree's folder, or the wizard's without subfolders
    bool Initialised = false;       // false while a show resets the window
    bool TypesModified = false;     // a type was added or deleted in this run
    // The folder the location page starts on.
    QString PresetFolder;
    // Asks for a type to add (the Add dialog); nothing when cancelled. Tests answer it.
    std::function<std::optional<QString>()> AskFileType;

    // Finish was pressed on the last page (and not refused) in this run.
    bool Completed() const { return m_completed; }
    int CurrentPage() const;
    // The folder selected in the wizard's tree (empty for a node without a file-system path).
    QString SelectedPath() const;
    ScanWizardChoices Choices() const;
    QStringList Types(MediaKind kind) const;
    QStringList CheckedTypes(MediaKind kind) const;

    // The page control's buttons.
    void NextClick();
    void BackClick();
    void FinishClick();

    void LoadFileTypes();
    void SaveFileTypes();
    void ShowBanner(int pageIndex);
    void cbOpenCurrentDirectoryClick();
    void AddTypeClick(MediaKind kind);
    void DeleteTypeClick(MediaKind kind);
    // Leaving the size box: false (after saying so) when it does not hold a positive number.
    bool edFileSizeExit();

    QFrame* bvBanner;
    QLabel* imgBanner;
    QStackedWidget* LMDAssist1;
    QPushButton *btnBack, *btnNext, *btnFinish, *btnCancel;
    QCheckBox* cbOpenCurrentDirectory;
    explorer::TGXExplorerTreeView* ExplorerTreeView;
    QCheckBox* cbScanSubfolders;
    std::array<MediaTypeColumn*, kMediaKindCount> typeColumns;
    // The columns' controls, by kind.
    std::array<QCheckBox*, kMediaKindCount> cbAll;    // cbAllImages, cbAllVideos, cbAllSounds, cbAllOthers
    std::array<QListWidget*, kMediaKindCount> clb;    // clbImages, clbVideos, clbSounds, clbOthers
    std::array<QAction*, kMediaKindCount> pmiAdd;     // pmiImagesAdd, ...
    std::array<QAction*, kMediaKindCount> pmiDelete;  // pmiImagesDelete, ...
    QLineEdit* edFilename;
    QRadioButton *rbAllDates, *rbDateBefore, *rbDateLater;
    QDateEdit* DateTimePicker;
    QRadioButton *rbtnAllSizes, *rbtnLargerThan, *rbtnSmallerThan;
    QLineEdit* edFileSize;
    QLabel* lbKb;
    QCheckBox* cbSkipInternetFiles;
    QPlainTextEdit* memSummary;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildWelcomePage();
    QWidget* BuildLocationPage();
    QWidget* BuildMediaTypesPage();
    QWidget* BuildDateAndSizePage();
    QWidget* BuildSummaryPage();
    void FormShow();
    void SizeToFont();
    // Before a page change: false keeps the wizard where it is.
    bool LMDAssist1Changing(int from, int to);
    void LMDAssist1Change(int index);
    void GoToPage(int index);
    void LMDAssistPage4NextPage();
    bool RefuseInvalidSize();
    void DateBoundClick();
    void SizeBoundClick();
    void UpdateButtons();

    KindFilters& m_filters;
    QGridLayout* m_dateGrid = nullptr;
    QGridLayout* m_sizeGrid = nullptr;
    bool m_completed = false;
    bool m_checkingSize = false;
};

}  // namespace kv::viewer
