/*
 * A delegate gives each cell a frameless line edit and places it inside the cell by the margins it
 * reads from the grid when the editor is created. The closeEditor override reports the closed
 * editor's cell to the dialog's callback once the base has closed the editor.
 */
#include "orvanta/searchdlg/kv_string_grid.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace kv::orvanta {

namespace {

// Places the editor inside the cell by the grid's margins; Enter is left to the dialog.
class InplaceEditDelegate : public QStyledItemDelegate {
public:
    explicit InplaceEditDelegate(KvStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("KvInplaceEdit"));
        edit->setFrame(false);
        // The margins are read when the editor is created, so SetEditorMargins must be called
        // before the editor opens; later changes do not move an open editor.
        m_left = m_grid->leftMargin();
        m_right = m_grid->rightMargin();
        return edit;
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QRect cell = option.rect;
        // Example: a cell at x 100 and 80 wide with margins 3 and 20 gives an editor at x 103 that
        // is 58 wide.
        editor->setGeometry(cell.left() + m_left, cell.top() + 2, cell.width() - m_left - m_right + 1,
                            cell.height() - 2);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Skipping the base filter keeps Enter from committing and closing the editor here, so
            // the key goes on to the editor and the widgets above it.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return false;  // the grid's owner decides what Enter does
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    KvStringGrid* m_grid;
    mutable int m_left = 1;
    mutable int m_right = 1;
};

}  // namespace

KvStringGrid::KvStringGrid(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new InplaceEditDelegate(this));
    setTabKeyNavigation(true);
    // Any trigger, including typing into a cell, opens its editor.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void KvStringGrid::SetEditorMargins(int left, int right) {
    m_leftMargin = left;
    m_rightMargin = right;
}

QWidget* KvStringGrid::editor() const {
    // Only an editor on the current cell is found.
    return state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
}

void KvStringGrid::openEditor() {
    if (currentIndex().isValid() && state() != QAbstractItemView::EditingState)
        edit(currentIndex());
}

void KvStringGrid::closeEditorCommitting() {
    if (QWidget* open = editor()) {
        // The text is committed first so the item holds it before the exit callback reads the
        // cell; NoHint keeps the current cell where it is.
        commitData(open);
        closeEditor(open, QAbstractItemDelegate::NoHint);
    }
}

void KvStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The cell is taken before the base call closes the editor.
    const QModelIndex cell = currentIndex();
    QTableWidget::closeEditor(editor, hint);
    if (m_exit && cell.isValid())
        m_exit(cell.row(), cell.column());
}

}  // namespace kv::orvanta
