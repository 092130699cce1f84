#pragma once
// The small window that shows one folder with the explorer list view: a path to type, Up and
// Desktop buttons, a view style choice, the edit commands and a status line that also shows the
// help of the highlighted shell menu entry.
#include <QMainWindow>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kv::explorer {
class TGXExplorerListView;
}

class KestrovaHostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit KestrovaHostWindow(QWidget* parent = nullptr);

    kv::explorer::TGXExplorerListView* listView() const { return m_listView; }
    // Shows the folder; answers false (after telling the user) when it cannot.
    bool openFolder(const QString& path);

private:
    void goUp();
    void goToDesktop();
    void newFolder();
    void addEditCommands();
    void listChanged();
    void updateStatus();
    void updatePath();

    kv::explorer::TGXExplorerListView* m_listView;
    QLineEdit* m_path;
    QComboBox* m_viewStyle;
    QLabel* m_status;
};
