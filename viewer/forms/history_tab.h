#pragma once
// The "History" tab of the main window: the folder history shown in lvHistory, opened from
// there, walked by Back and Forward and offered as the Back button's drop-down.
#include <QObject>

#include "viewer/core/history.h"
#include "viewer/core/folder_history_hook.h"

namespace kv::viewer {

class TfmViewer;

class HistoryTab : public QObject, public FolderHistoryHook {
    Q_OBJECT
public:
    explicit HistoryTab(TfmViewer& window);

    const THistory& History() const { return m_history; }

    // FolderHistoryHook.
    bool LoadFromFile(const QString& programFolder) override;
    void SaveToFile(const QString& programFolder) override;
    void AddFolder(const QString& path) override;
    QString GetLastFolder() const override { return m_history.GetLastFolder(); }

    // Handlers.
    void lvHistoryDblClick();
    void ClearHistory1Click();
    void btBackClick(int tag);  // 1 back, 2 forward
    void HistoryPopMnuPopup();

private:
    void ShowEntries();
    // Opens the folder of an entry without adding one; a folder that is gone is left alone.
    void OpenEntry(int index);

    TfmViewer& w;
    THistory m_history;
};

}  // namespace kv::viewer
