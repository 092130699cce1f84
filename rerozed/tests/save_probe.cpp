// A save that the tests kill part-way: decodes the picture given, then saves it over the target
// as JPEG, announcing on standard output after the first block and pausing there.
#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#include "rerozed/core/picture_editor.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    kv::rerozed::PictureEditor editor;
    QString error;
    if (!editor.ensureLoaded(QString::fromLocal8Bit(argv[1]), &error)) return 3;
    const int answer = editor.save(QString::fromLocal8Bit(argv[2]), 73, &error, [](qint64) {
        std::puts("writing");
        std::fflush(stdout);
        QThread::sleep(60);  // the test kills the process here
    });
    return answer == 1 ? 0 : 4;
}
