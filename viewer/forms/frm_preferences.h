#pragma once
// The Options dialog: the thumbnail size and spacing (with coupled "Trace Mode"), the known and
// the listed file types of each kind, the filter switch and the thumbnail processing method.
// It reads and writes the stored options and renews the main window's general mask lists.
#include <QColor>
#include <QDialog>

class QBoxLayout;
#include <array>
#include <functional>
#include <optional>

#include "viewer/core/filter_lists.h"
#include "viewer/core/traced_size_pair.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace kv::viewer {

class KindFilters;
class MediaTypeColumn;

class TfrmPreferences : public QDialog {
    Q_OBJECT
public:
    // The general lists of `filters` are what LoadSettings and SaveSettings renew.
    TfrmPreferences(KindFilters& filters, QWidget* parent = nullptr);

    // Index of the page shown first (0 General, 1 Filetypes).
    int StartPage = 0;
    // Set by every change of the file-type page; cleared when the dialog is shown.
    bool Changed = false;
    // Asks for a type to add (the Add dialog); nothing when cancelled. Tests answer it.
    std::function<std::optional<QString>()> AskFileType;

    void LoadSettings(bool fillLists);
    // False (after saying why) when the options could not be stored; the mask lists are renewed
    // either way.
    bool SaveSettings();
    // The track bars' positions before the stored values are read (the list view's sizes).
    void PresetSizes(int width, int height, int spaceWidth, int spaceHeight);
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor& color);

    int ThumbWidth() const { return m_sizes.Position(0); }
    int ThumbHeight() const { return m_sizes.Position(1); }
    int ThumbSpaceWidth() const { return m_spaces.Position(0); }
    int ThumbSpaceHeight() const { return m_spaces.Position(1); }

    QTabWidget* PageControl1;
    QPushButton* panBackColor;
    QCheckBox* cbTraceMode;
    QSlider* trThumbWidth;
    QLineEdit* edWidth;
    QLabel* lbTrace;
    QSlider* trThumbHeight;
    QLineEdit* edHeight;
    QCheckBox* cbSpaceTraceMode;
    QSlider* trThumbSpaceWidth;
    QLineEdit* edThumbSpaceWidth;
    QSlider* trThumbSpaceHeight;
    QLineEdit* edThumbSpaceHeight;
    std::array<MediaTypeColumn*, kMediaKindCount> typeColumns;
    // The columns' controls, by kind.
    std::array<QCheckBox*, kMediaKindCount> cbAll;   // cbAllImages, cbAllVideos, cbAllSounds, cbAllOthers
    std::array<QListWidget*, kMediaKindCount> clb;   // clbImages, clbVideos, clbSounds, clbOthers
    std::array<QAction*, kMediaKindCount> pmiAdd;    // pmiImagesAdd, ...
    std::array<QAction*, kMediaKindCount> pmiDelete; // pmiImagesDelete, ...
    QCheckBox* cbDisableFilters;
    QPushButton* btnRestore;
    QRadioButton* rbDisplayOnDemand;
    QRadioButton* rbContiniusDisplay;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The entries of a kind's list, in list order, and the checked ones.
    QStringList Types(MediaKind kind) const;
    QStringList CheckedTypes(MediaKind kind) const;

    void btnOkClick();
    void btnRestoreClick();
    void AddTypeClick(MediaKind kind);
    void DeleteTypeClick(MediaKind kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QBoxLayout* m_thumbLayout = nullptr;  // the thumbnails' size and space groups, side by side or stacked
    QWidget* BuildGeneralPage();
    QWidget* BuildFiletypesPage();
    QWidget* BuildDisplayPage();
    bool AnyItemChecked(MediaKind kind) const;
    void DisableFiltersClick();
    void TraceModeClick();
    void SizeBarMoved(TracedSizePair& pair, QSlider* first, QSlider* second, int bar, int value);
    void EditChanged(QLineEdit* edit);
    bool ValidateEdit(QLineEdit* edit);
    void ShowPositions();
    void ChooseBackColor();

    KindFilters& m_filters;
    TracedSizePair m_sizes{kThumbSizeRange, 80, 80};
    TracedSizePair m_spaces{kThumbSpaceRange, 20, 20};
    bool m_syncing = false;  // positions and edits are being brought in line with the pairs
    QColor m_backColor = QColor(Qt::gray);
};

}  // namespace kv::viewer
