// The host window of `make run` until the main program stands: a folder with the explorer list view.
#include <QApplication>
#include <QDir>

#include "explorer/host/kestrova_host_window.h"
#include "platform/win/process_memory.h"

int main(int argc, char** argv) {
    kv::PrepareProcessMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    KestrovaHostWindow window;
    const QStringList args = QApplication::arguments();
    const QString start = args.size() > 1 ? args.at(1) : QDir::homePath();
    if (!window.openFolder(start)) window.openFolder(QDir::homePath());
    window.show();
    return app.exec();
}
