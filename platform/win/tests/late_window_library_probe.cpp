// A host without the window layer: a worker thread loads a library that has it and calls into
// the GUI thread through it. Prints each Qt warning, then "ran on the GUI thread" or "failed".
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <thread>

#include <dlfcn.h>

namespace {
void PrintMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg) std::printf("warning: %s\n", qPrintable(text));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    qInstallMessageHandler(PrintMessage);
    QCoreApplication app(argc, argv);
    int answer = -1;
    std::thread worker([&answer, library = QByteArray(argv[1])] {
        void* handle = ::dlopen(library.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::printf("cannot load %s: %s\n", library.constData(), ::dlerror());
        } else if (auto run = reinterpret_cast<int (*)()>(::dlsym(handle, "KvRunOnGuiThread"))) {
            answer = run();
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    // The worker cannot reach the GUI thread once that has stopped waiting for it.
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
    worker.join();
    std::printf(answer == 1 ? "ran on the GUI thread\n" : "failed\n");
    return answer == 1 ? 0 : 1;
}
