// Rerozed: the quick viewer that Viewer starts for a picture or a list of pictures.
#include <QApplication>

#include "platform/shell/native_path.h"
#include "platform/win/process_memory.h"
#include "platform/winwidgets/widget_message_dialog_service.h"
#include "rerozed/forms/frm_viewer.h"
#include "rerozed/forms/first_frame_probe.h"

int main(int argc, char** argv) {
    kv::PrepareProcessMemory();
    QApplication app(argc, argv);
    kv::InstallMessageBoxes();  // the only windows it shows beside its own
    QApplication::setApplicationName(QStringLiteral("Tavolin Vistrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavolin Vistrel"));
    QApplication::setQuitOnLastWindowClosed(true);

    kv::rerozed::TfrmViewer window;
    // Paths on the command line keep their bytes; Qt's own decoding would replace those of a
    // name that is not UTF-8.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(kv::shell::PathFromBytes(argv[i]));
    window.show();
    window.start(arguments);
    if (!window.isVisible()) return 0;  // closed at start: a missing picture or a cancelled slideshow
    if (kv::rerozed::FirstFrameProbe::Requested()) new kv::rerozed::FirstFrameProbe(window);
    return QApplication::exec();
}
