// Rerozed: the quick viewer that Viewer starts for a picture or a list of pictures.
#include <QApplication>

#include "platform/win/process_memory.h"
#include "rerozed/forms/quick_viewer_window.h"

int main(int argc, char** argv) {
    kv::PrepareProcessMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavolin Vistrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavolin Vistrel"));
    QApplication::setQuitOnLastWindowClosed(true);

    kv::rerozed::TfrmViewer window;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    window.show();
    window.start(arguments);
    if (!window.isVisible()) return 0;  // closed at start: a missing picture or a cancelled slideshow
    return QApplication::exec();
}
