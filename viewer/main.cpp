// Viewer: the picture explorer of the family. It takes no command line.
#include <QApplication>

#include "viewer/forms/viewer_program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return kv::viewer::RunViewer(app);
}
