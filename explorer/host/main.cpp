// The host window of `make run` until the main program stands: a folder with the explorer list view.
#include <QApplication>
#include <QDir>

#include "explorer/host/kestrova_host_window.h"
#include "platform/shellverbswidgets/popup_menu_runner.h"
#include "platform/shellverbswidgets/widget_verb_windows.h"
#include "platform/win/process_memory.h"
#include "platform/winwidgets/widget_message_dialog_service.h"

int main(int argc, char** argv) {
    kv::PrepareProcessMemory();
    QApplication app(argc, argv);
    // The windows the list's commands show: message boxes, the context and drop menus, and the
    // verbs' progress and properties windows.
    kv::InstallMessageBoxes();
    kv::shellverbs::InstallPopupMenus();
    kv::shellverbs::InstallVerbWindows();
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    KestrovaHostWindow window;
    const QStringList args = QApplication::arguments();
    const QString start = args.size() > 1 ? args.at(1) : QDir::homePath();
    if (!window.openFolder(start)) window.openFolder(QDir::homePath());
    window.show();
    return app.exec();
}
