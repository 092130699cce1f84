#pragma once
// The small window that shows one folder with the explorer list view: an address box that follows
// the list and binds it to the folder picked or typed there, Up and Desktop buttons, a view style choice, the edit commands and a status line that also shows the
// help of the highlighted shell menu entry.
#include <QMainWindow>

class QComboBox;
class QLabel;

namespace kv::explorer {
class TGXExplorerListView;
class TGXPathComboBox;
}

class KestrovaHostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit KestrovaHostWindow(QWidget* parent = nullptr);

    kv::explorer::TGXExplorerListView* listView() const { return m_listView; }
    kv::explorer::TGXPathComboBox* pathComboBox() const { return m_path; }
    // Shows the folder; answers false (after telling the user) when it cannot.
    bool openFolder(const QString& path);

private:
    void goUp();
    void goToDesktop();
    void newFolder();
    void addEditCommands();
    void listChanged();
    void updateStatus();
    void updateTitle();

    kv::explorer::TGXExplorerListView* m_listView;
    kv::explorer::TGXPathComboBox* m_path;
    QComboBox* m_viewStyle;
    QLabel* m_status;
};
