// Writes the GIF fuzzer's seeds into the folder named on the command line: the hostile GIFs of
// the tests (a pixel on a huge screen, a frame covering 11,000 x 11,000, frames by the hundred).
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "tests/pictures/hostile_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gif_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const struct {
        const char* name;
        QByteArray bytes;
    } seeds[] = {
        {"screen-15800.gif", kv::test::OnePixelFrames(15800, 15800, 1)},
        {"frame-11000.gif", kv::test::OneColourScreen(11000, 11000)},
        {"frame-300.gif", kv::test::OneColourScreen(300, 200)},
        {"frames-200.gif", kv::test::OnePixelFrames(40, 40, 200)},
    };
    for (const auto& seed : seeds) {
        QFile file(folder.filePath(QString::fromLatin1(seed.name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.bytes) != seed.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", seed.name);
            return 1;
        }
    }
    return 0;
}
