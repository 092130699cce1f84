#pragma once
// What the item model asks of the list view that shows it.
#include <QImage>
#include <QList>
#include <QString>
#include <vector>

#include "explorer/listview/gx_types.h"
#include "platform/shell/shell_folder.h"

namespace kv::explorer {

class TGXItemData;

class ItemListOwner {
public:
    virtual ~ItemListOwner() = default;
    virtual TGXViewStyle ViewStyleEx() const = 0;
    virtual bool ShowImages() const = 0;
    virtual bool ScrollDragging() const = 0;     // the scroll thumb is dragged with fast scrolling on
    virtual bool SortByExtension() const = 0;
    virtual bool ShellColumns() const = 0;
    virtual QString ColumnCaption(int column) const = 0;
    virtual bool IterationRunning() const = 0;  // a multi-folder listing runs
    virtual QSize ThumbCellSize() const = 0;
    // Rows of the control.
    virtual QList<int> SelectedRows() const = 0;
    virtual void SetSelectedRows(const QList<int>& rows) = 0;
    virtual int SelectionMark() const = 0;  // -1 none
    virtual void SetSelectionMark(int row) = 0;
    virtual void ClearFocus() = 0;
    virtual void RedrawRows(int first, int last) = 0;
    // Around a sort: newRowOfOld[r] is the row the entry of old row r moved to.
    virtual void EntriesAboutToBeReordered() = 0;
    virtual void EntriesReordered(const std::vector<int>& newRowOfOld) = 0;
    // The detail texts of one entry (report columns).
    virtual void FetchDetails(TGXItemData& entry) = 0;
    // The text of detail column `column` (1 onward) that a sort compares; the entry's details
    // are fetched when that is the only way to it.
    virtual QString SortText(TGXItemData& entry, int column) = 0;
    // Stores a delivered thumbnail cell and answers its index in the thumbnail images: over the
    // row's own image when it has one (index > 0), else appended; 0 (the blank) for an empty cell.
    virtual int SetThumbnail(int index, const QImage& cell) = 0;
};

}  // namespace kv::explorer
