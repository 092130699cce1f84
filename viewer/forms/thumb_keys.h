#pragma once
// The main window's own selection steering in the thumbnail view of the file list: arrow keys,
// Shift and Ctrl with them, and Shift+click. Enter and Delete keep the list's and the menu's
// handling.
#include <QObject>

namespace kv::viewer {

class TfmViewer;

class ThumbKeys : public QObject {
    Q_OBJECT
public:
    explicit ThumbKeys(TfmViewer& window);

    // Answers whether the key was consumed.
    bool ExplorerListViewKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ExplorerListViewKeyUp();
    void ExplorerListViewMouseDown(Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScrollIntoView(int row);
    // The list's current item becomes `row`, and its own Shift ranges start at the anchor.
    void SetCursor(int row);

    TfmViewer& w;
};

}  // namespace kv::viewer
