#pragma once
// One media kind's column of the type pages (Options and the scan wizard): a caption, an "All"
// box and a sorted check list of types with a pop-up menu to add and delete types. The box and
// the list follow each other: the box checks or unchecks every entry, and every toggled check
// mark, from the mouse or the keyboard, brings the box in line (an empty list counts as all
// checked).
#include <QAbstractItemView>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

#include "viewer/core/filter_lists.h"

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QWidget;

namespace kv::viewer {

class MediaTypeColumn : public QObject {
    Q_OBJECT
public:
    // Places the caption, the box and the list in rows 0 to 2 of `grid`, in the kind's column;
    // the controls belong to `page`, and so does the column. `selection` is how many entries the
    // list lets the user select, and so how many a Delete takes.
    MediaTypeColumn(MediaKind kind, QAbstractItemView::SelectionMode selection, QGridLayout* grid, QWidget* page);

    QLabel* caption;     // "Images", "Videos", "Music/Sound", "Other"
    QCheckBox* cbAll;    // cbAllImages, cbAllVideos, cbAllSounds, cbAllOthers
    QListWidget* clb;    // clbImages, clbVideos, clbSounds, clbOthers
    QAction* pmiAdd;     // pmiImagesAdd, ...
    QAction* pmiDelete;  // pmiImagesDelete, ...

    // Asks for a type to add; nothing when cancelled.
    std::function<std::optional<QString>()> AskFileType;

    // The entries in list order, and the checked ones.
    QStringList Types() const;
    QStringList CheckedTypes() const;

    // These change the list without counting as the user's change: no signal, and the box
    // stays as it is until SyncAllBox or ApplyAllBox.
    void FillTypeList(const QStringList& types);         // every entry unchecked
    void CheckTypeList(const QStringList& checked);      // entries named, compared without case
    void SyncAllBox();   // the box checked exactly when every entry is
    void ApplyAllBox();  // every entry checked or unchecked as the box is
    void SetEnabled(bool enabled);  // the box and the list

    void AddTypeClick();
    void DeleteTypeClick();

signals:
    // The user changed a check mark, the box or the entries.
    void changed();
    // Add was answered or Delete was run, whether or not an entry changed.
    void typesEdited();

private:
    void SetAllChecked(bool checked);
    void AllToggled();
    void AddEntry(const QString& type);
    void FitListToTypes();

    bool m_allGuard = false;  // the box is being brought in line: it must not touch the list
};

}  // namespace kv::viewer
