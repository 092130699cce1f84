#include "viewer/forms/history_tab.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include "explorer/treeview/explorer_tree_view.h"
#include "platform/shell/native_path.h"
#include "platform/shell/shell_error.h"
#include "viewer/forms/fm_viewer.h"

namespace kv::viewer {

HistoryTab::HistoryTab(TfmViewer& window) : QObject(&window), w(window) {
    setObjectName(QStringLiteral("HistoryTab"));
    connect(w.lvHistory, &QTreeWidget::itemDoubleClicked, this, [this] { lvHistoryDblClick(); });
    if (QAction* open = w.Action(QStringLiteral("OpenFolder1")))
        connect(open, &QAction::triggered, this, [this] { lvHistoryDblClick(); });
    if (QAction* clear = w.Action(QStringLiteral("ClearHistory1")))
        connect(clear, &QAction::triggered, this, [this] { ClearHistory1Click(); });
    if (QMenu* popup = w.btBack->menu()) connect(popup, &QMenu::aboutToShow, this, [this] { HistoryPopMnuPopup(); });
    connect(w.btBack, &QToolButton::clicked, this, [this] { btBackClick(1); });
    connect(w.btForward, &QToolButton::clicked, this, [this] { btBackClick(2); });
}

bool HistoryTab::LoadFromFile(const QString& programFolder) {
    // A file that cannot be read leaves the history empty; it is not written back then.
    const bool loaded = m_history.LoadFromFile(programFolder);
    ShowEntries();
    return loaded;
}

void HistoryTab::SaveToFile(const QString& programFolder) {
    // The history is not worth stopping the close for; a failed save keeps the old file.
    m_history.SaveToFile(programFolder);
}

void HistoryTab::AddFolder(const QString& path) {
    m_history.AddFolder(path);
    ShowEntries();
}

void HistoryTab::ShowEntries() {
    w.lvHistory->clear();
    for (const HistoryEntry& entry : m_history.Entries())
        w.lvHistory->addTopLevelItem(new QTreeWidgetItem(
            QStringList{shell::DisplayTextOfPath(entry.folder), shell::DisplayTextOfPath(entry.location)}));
}

void HistoryTab::OpenEntry(int index) {
    if (index < 0 || index >= m_history.Count()) return;
    const QString path = m_history.Entries()[index].path();
    // A name stands for a desktop folder without a path; a path must still be a folder.
    if (path.isEmpty() || (path.startsWith(QLatin1Char('/')) && !shell::IsDirectoryPath(path))) return;
    struct HistoryMoving {
        int& tag;
        explicit HistoryMoving(int& t) : tag(t) { tag = 1; }
        ~HistoryMoving() { tag = 0; }
    } moving(w.HistoryTag);
    try {
        w.SelectHistoryFolder(path);
    } catch (const shell::ShellError&) {
        // An entry that cannot be opened is ignored; it stays in the list.
    }
}

void HistoryTab::lvHistoryDblClick() {
    QTreeWidgetItem* item = w.lvHistory->currentItem();
    if (!item || !item->isSelected()) return;
    OpenEntry(w.lvHistory->indexOfTopLevelItem(item));
}

void HistoryTab::ClearHistory1Click() {
    m_history.Clear();
    ShowEntries();
}

void HistoryTab::btBackClick(int tag) {
    QTreeWidgetItem* start = w.lvHistory->currentItem();
    if (!start || !start->isSelected()) start = w.lvHistory->itemAt(0, 0);
    if (!start) return;
    const int next = m_history.Step(w.lvHistory->indexOfTopLevelItem(start), tag == 1);
    if (next < 0) return;
    QTreeWidgetItem* item = w.lvHistory->topLevelItem(next);
    w.lvHistory->setCurrentItem(item);
    item->setSelected(true);
    OpenEntry(next);
}

void HistoryTab::HistoryPopMnuPopup() {
    QMenu* menu = w.btBack->menu();
    menu->clear();
    QTreeWidgetItem* top = w.lvHistory->itemAt(0, 0);
    const int first = top ? w.lvHistory->indexOfTopLevelItem(top) : 0;
    for (const THistory::MenuItem& entry : m_history.DropDown(first)) {
        QAction* action = menu->addAction(shell::DisplayTextOfPath(entry.caption));
        action->setStatusTip(shell::DisplayTextOfPath(entry.path));
        action->setToolTip(shell::DisplayTextOfPath(entry.path));
        // Chosen from the menu, the folder is visited anew and comes back on top.
        const QString path = entry.path;
        connect(action, &QAction::triggered, this, [this, path] {
            try {
                w.SelectHistoryFolder(path);
            } catch (const shell::ShellError&) {
            }
        });
    }
}

}  // namespace kv::viewer
