#pragma once
// The explorer's address box: a drop-down of the desktop, My Computer with its drives and the
// desktop's folders, into which the shown folder's path is unfolded level by level. In its address
// style the user can also type a path or the name of a special folder.
#include <QComboBox>
#include <functional>
#include <memory>

#include "explorer/pathcombo/path_combo_model.h"

namespace kv::explorer {

class MountWatcher;

enum TGXPathComboBoxStyle { psNormal, psAddress };

class TGXPathComboBox : public QComboBox {
    Q_OBJECT
public:
    enum class ChangeEvent { DriveAdd, DriveRemoved, MediaInserted, MediaRemoved };

    // Without a namespace the box shows the platform shell's and follows the mount table. ShellError when the desktop or My
    // Computer cannot be reached.
    explicit TGXPathComboBox(QWidget* parent = nullptr, std::shared_ptr<PathComboNamespace> shell = {});
    ~TGXPathComboBox() override;

    TGXPathComboBoxStyle Style() const { return m_style; }
    void SetStyle(TGXPathComboBoxStyle style);
    bool ShowVirtualFolders() const { return m_model.ShowVirtualFolders(); }
    void SetShowVirtualFolders(bool show) { m_model.SetShowVirtualFolders(show); }

    // Shows a folder; nothing for nil or the current one. ShellError "Invalid PIDL passed to
    // PathComboBox" for a folder outside the box's places.
    void SetPIDL(const ItemIdList& pidl);
    const ItemIdList& CurrentPIDL() const { return m_model.CurrentPIDL(); }
    const PathComboModel& Model() const { return m_model; }

    // Called when the user picks or types another folder (a linked list view follows it).
    void SetChangeCallback(std::function<void()> callback) { m_changeCallback = std::move(callback); }

    // Drives that come and go; parent is the item's folder (My Computer for volumes).
    virtual void FileChange(ChangeEvent event, const ItemIdList& item, const ItemIdList& parent);
    // Follows the system's mount table from now on (the platform shell's box does from the start).
    void WatchVolumes();

signals:
    void OnChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RebuildStrings();
    void OnActivated(int index);
    void DecodeAddress();
    void RestoreEditText(bool select);
    void UpdateEditIcon();
    void CallChange();

    std::shared_ptr<PathComboNamespace> m_shell;
    PathComboModel m_model;
    TGXPathComboBoxStyle m_style = psNormal;
    bool m_typing = false;  // the user edits the address field: no icon there
    QIcon m_editIcon;  // drawn left of the address field
    std::function<void()> m_changeCallback;
    MountWatcher* m_mountWatcher = nullptr;  // child object
};

}  // namespace kv::explorer
