#include "viewer/print/print_preview.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPrintPreviewWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "platform/desktop/screen_fit.h"

namespace kv::viewer {

namespace {

bool IsReturn(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
}

// The toolbar's own buttons (not its overflow button).
QList<QToolButton*> ActionButtons(QToolBar* bar) {
    QList<QToolButton*> buttons;
    for (QAction* action : bar->actions())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) buttons << button;
    return buttons;
}

}  // namespace

PrintPreview::PrintPreview(QPrinter* printer, QWidget* parent) : QPrintPreviewDialog(printer, parent) {
    setObjectName(QStringLiteral("PrintPreview"));
    // The dialog's actions carry the texts it gave them, translated as it translated them.
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    const QString pageSetup = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
    for (QAction* action : findChildren<QAction*>()) {
        if (!m_print && action->text() == print) m_print = action;
        else if (!m_pageSetup && action->text() == pageSetup) m_pageSetup = action;
    }
    if (m_print) {
        m_print->setObjectName(QStringLiteral("acPrint"));
        m_print->setShortcut(QKeySequence::Print);
        m_print->setToolTip(QStringLiteral("%1 (%2)").arg(print, m_print->shortcut().toString(QKeySequence::NativeText)));
    }
    if (m_pageSetup) m_pageSetup->setObjectName(QStringLiteral("acPageSetup"));
    for (QToolBar* bar : ToolbarRows()) MakeButtonsReachable(bar);
    KeepOnScreen(this);
}

QList<QToolBar*> PrintPreview::ToolbarRows() const { return findChildren<QToolBar*>(); }

QToolButton* PrintPreview::ButtonOf(QAction* action) const {
    for (QToolBar* bar : ToolbarRows())
        if (bar->actions().contains(action)) return qobject_cast<QToolButton*>(bar->widgetForAction(action));
    return nullptr;
}

void PrintPreview::MakeButtonsReachable(QToolBar* bar) {
    for (QToolButton* button : ActionButtons(bar)) {
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
    }
}

void PrintPreview::setVisible(bool visible) {
    if (visible && !m_fitted) {
        m_fitted = true;
        FitToScreen();
        // Return prints at once; Tab goes on to the other commands.
        if (QToolButton* button = ButtonOf(m_print)) button->setFocus(Qt::ActiveWindowFocusReason);
    }
    QPrintPreviewDialog::setVisible(visible);
}

void PrintPreview::FitToScreen() {
    ensurePolished();
    const QSize room = RoomForWindow(this);
    if (sizeHint().width() > room.width()) {
        SplitToolbar(room.width());
        layout()->invalidate();
    }
    const QSize need = sizeHint();
    // As wide as the toolbar, and no narrower than two thirds of the screen; tall enough for a
    // page to be seen whole.
    const int width = std::min(room.width(), std::max(need.width(), room.width() * 2 / 3));
    const int height = std::min(room.height(), std::max(need.height(), room.height() * 9 / 10));
    resize(width, height);
}

void PrintPreview::SplitToolbar(int room) {
    const QList<QToolBar*> rows = ToolbarRows();
    if (rows.size() != 1) return;
    QToolBar* row = rows.front();
    auto* frame = qobject_cast<QMainWindow*>(row->parentWidget());
    if (!frame) return;
    // What a row takes besides its items, and between them.
    const QStyle* style = row->style();
    const int spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, row);
    const int edges = 2 * (style->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, row) +
                           style->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, row)) +
                      style->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, row) +
                      style->pixelMetric(QStyle::PM_ToolBarExtensionExtent, nullptr, row);
    // As many rows as it takes; a row keeps at least one item.
    for (int made = 1; made < 8; ++made) {
        const QList<QAction*> actions = row->actions();
        int used = edges;
        qsizetype overflow = actions.size();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const QWidget* item = row->widgetForAction(actions[i]);
            used += (item ? item->sizeHint().width() : 0) + spacing;
            if (used > room) {
                overflow = i;
                break;
            }
        }
        if (overflow == actions.size() || overflow == 0) return;
        // The next row starts at the group (after a separator) this one cannot hold whole.
        qsizetype split = overflow;
        for (qsizetype i = overflow; i > 0; --i) {
            if (actions[i]->isSeparator()) {
                split = i;
                break;
            }
        }
        auto* next = new QToolBar(row->windowTitle(), frame);
        next->setObjectName(QStringLiteral("tbPreviewRow%1").arg(made + 1));
        next->setMovable(row->isMovable());
        next->setFloatable(row->isFloatable());
        next->setIconSize(row->iconSize());
        next->setToolButtonStyle(row->toolButtonStyle());
        frame->addToolBarBreak(Qt::TopToolBarArea);
        frame->addToolBar(Qt::TopToolBarArea, next);
        for (qsizetype i = split; i < actions.size(); ++i) {
            row->removeAction(actions[i]);
            if (!(i == split && actions[i]->isSeparator())) next->addAction(actions[i]);
        }
        MakeButtonsReachable(next);
        row = next;
    }
}

void PrintPreview::keyPressEvent(QKeyEvent* event) {
    // Return on the pages prints, as a dialog's default button would; in the zoom and page
    // boxes it only confirms what was typed.
    const QWidget* focus = focusWidget();
    const auto* pages = findChild<QPrintPreviewWidget*>();
    if (IsReturn(event) && m_print && pages && focus && (focus == pages || pages->isAncestorOf(focus))) {
        m_print->trigger();
        return;
    }
    QPrintPreviewDialog::keyPressEvent(event);
}

bool PrintPreview::eventFilter(QObject* watched, QEvent* event) {
    // A focused toolbar button is pressed by Return as well as by Space.
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QToolButton*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (button && IsReturn(key) && !key->isAutoRepeat()) {
            button->click();
            return true;
        }
    }
    return QPrintPreviewDialog::eventFilter(watched, event);
}

}  // namespace kv::viewer
