#pragma once
// The base of the explorer list view: one control with five looks (a list view for the icon,
// small icon, list and thumbnail styles and a report view with a header), sharing one model and
// one selection; the sort column and direction with the header arrows; a background picture
// tiled from the first row's corner; the scroll bar style.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QStackedLayout>
#include <QTreeView>
#include <QWidget>
#include <functional>

#include "explorer/listview/gx_types.h"

namespace kv::explorer {

// The two item views keep type-ahead search and the permission to edit a row's label for their
// owner.
template <class ItemView>
class ExplorerItemView : public ItemView {
public:
    using ItemView::ItemView;
    // The search text and whether the search starts after the current row (else at it).
    std::function<void(const QString&, bool)> onKeyboardSearch;
    std::function<bool(const QModelIndex&)> canEdit;
    // A drag of the selection begins; the owner runs it.
    std::function<void()> onStartDrag;
    bool IsEditing() const { return this->state() == QAbstractItemView::EditingState; }
    // The control's type-ahead: keys typed within the keyboard input interval make one search
    // text; a new search, or one key typed again and again, moves on past the current row.
    void keyboardSearch(const QString& search) override {
        if (!onKeyboardSearch || search.isEmpty()) return;
        const bool continues = m_typing.isValid() && !m_typing.hasExpired(QApplication::keyboardInputInterval());
        m_typed = continues ? m_typed + search : search;
        m_typing.start();
        const bool sameKey = m_typed.count(m_typed.front()) == m_typed.size();
        onKeyboardSearch(sameKey ? m_typed.left(1) : m_typed, sameKey);
    }
    // Makes `current` the view's current item and `rangeStart` the item a Shift range of the
    // view's own keys (Home, End, the page keys) starts from, leaving the selection as it is: for
    // an owner that moves the selection itself.
    void SetCursor(const QModelIndex& rangeStart, const QModelIndex& current) {
        if (!this->selectionModel()) return;
        m_cursorOnly = true;
        this->setCurrentIndex(rangeStart);  // a move without a selection command starts the range there
        m_cursorOnly = false;
        this->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override {
        if (m_cursorOnly) return QItemSelectionModel::NoUpdate;
        return ItemView::selectionCommand(index, event);
    }
    void startDrag(Qt::DropActions supportedActions) override {
        if (onStartDrag) onStartDrag();
        else ItemView::startDrag(supportedActions);
    }
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override {
        if (canEdit && index.isValid() && !IsEditing() && StartsEditing(trigger) && !canEdit(index)) return false;
        return ItemView::edit(index, trigger, event);
    }
    bool StartsEditing(QAbstractItemView::EditTrigger trigger) const {
        return trigger == QAbstractItemView::AllEditTriggers || (this->editTriggers() & trigger);
    }

private:
    QString m_typed;
    QElapsedTimer m_typing;
    bool m_cursorOnly = false;
};

class ExplorerIconView : public ExplorerItemView<QListView> {
public:
    using ExplorerItemView::ExplorerItemView;
};

class ExplorerReportView : public ExplorerItemView<QTreeView> {
public:
    using ExplorerItemView::ExplorerItemView;
};

class TGXCustomListView : public QWidget {
    Q_OBJECT
public:
    explicit TGXCustomListView(QWidget* parent = nullptr);

    const QImage& Background() const { return m_background; }
    void SetBackground(const QImage& picture);
    TGXScrollBarStyle ScrollBarStyle() const { return m_scrollBarStyle; }
    void SetScrollBarStyle(TGXScrollBarStyle style);
    int SortColumn() const { return m_sortColumn; }
    virtual void SetSortColumn(int column);
    TGXSortDirection SortDirection() const { return m_sortDirection; }
    virtual void SetSortDirection(TGXSortDirection direction);

    // The view that shows the rows now, and both of them.
    QAbstractItemView* CurrentView() const;
    ExplorerIconView* IconView() const { return m_iconView; }
    ExplorerReportView* ReportView() const { return m_reportView; }
    bool ReportStyle() const { return m_stack->currentWidget() == m_reportView; }

signals:
    void columnClick(int column);

protected:
    virtual void UpdateSortArrows();
    // Paints the background picture under the rows of a view's viewport.
    void PaintBackground(QAbstractItemView* view, QPainter& painter);
    void TileBackground(QAbstractItemView* view, QPainter& painter, int height);
    void ShowReport(bool report);
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void ViewportAboutToPaint(QAbstractItemView*) {}
    virtual void ViewportPainted(QAbstractItemView*) {}
    virtual void ColClick(int column);
    bool m_loading = false;

private:
    QStackedLayout* m_stack;
    ExplorerIconView* m_iconView;
    ExplorerReportView* m_reportView;
    QImage m_background;
    TGXScrollBarStyle m_scrollBarStyle = ssNormal;
    int m_sortColumn = 0;
    TGXSortDirection m_sortDirection = sdAsc;
};

}  // namespace kv::explorer
