// Viewer: the picture explorer of the family. It takes no command line.
#include <QApplication>

#include "platform/shellverbswidgets/popup_menu_runner.h"
#include "platform/shellverbswidgets/widget_verb_windows.h"
#include "platform/win/process_memory.h"
#include "platform/winwidgets/widget_message_dialog_service.h"
#include "viewer/forms/viewer_program.h"

int main(int argc, char** argv) {
    // Thumbnails and flyers decode picture after picture: keep their memory between them.
    kv::PrepareProcessMemory();
    QApplication app(argc, argv);
    // The windows the program shows for its commands: message boxes, the context and drop menus,
    // and the verbs' progress and properties windows.
    kv::InstallMessageBoxes();
    kv::shellverbs::InstallPopupMenus();
    kv::shellverbs::InstallVerbWindows();
    return kv::viewer::RunViewer(app);
}
