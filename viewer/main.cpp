// Viewer: the picture explorer of the family. It takes no command line.
#include <QApplication>

#include "platform/win/process_memory.h"
#include "viewer/forms/viewer_program.h"

int main(int argc, char** argv) {
    // Thumbnails and flyers decode picture after picture: keep their memory between them.
    kv::PrepareProcessMemory();
    QApplication app(argc, argv);
    return kv::viewer::RunViewer(app);
}
