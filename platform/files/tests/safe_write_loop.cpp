// Test helper: writes a target again and again through the safe writer, telling its parent on
// stdout after every block, so that the parent can kill it at a chosen moment of a write.
//   safe_write_loop TARGET unnamed|named loop|once|pause
// "pause" stops in the middle of its first write until its stdin closes.
// "named" makes the writer fall back to a named temporary file, as on a file system without
// unnamed files.
#include "platform/files/file_system_calls.h"
#include "platform/files/safe_file_writer.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

class WithoutUnnamedFiles : public kv::files::FileSystemCalls {
public:
    int openUnnamed(int, mode_t) override {
        errno = EOPNOTSUPP;
        return -1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const QString target = QString::fromLocal8Bit(argv[1]);
    const bool named = std::strcmp(argv[2], "named") == 0;
    const bool loop = std::strcmp(argv[3], "loop") == 0;
    const bool pause = std::strcmp(argv[3], "pause") == 0;
    WithoutUnnamedFiles withoutUnnamed;
    constexpr int kBlocks = 16;
    const QByteArray block(64 * 1024, 'x');
    for (int generation = 0;; ++generation) {
        kv::files::SafeFileWriter writer(target, kv::files::HardLinks::Break);
        if (named) writer.setSystemCalls(&withoutUnnamed);
        if (!writer.open()) return 3;
        QByteArray filled = block;
        filled.fill(char('a' + generation % 26));
        for (int i = 0; i < kBlocks; ++i) {
            if (!writer.write(filled)) return 4;
            std::printf("block\n");
            std::fflush(stdout);
            if (pause && i == kBlocks / 2) {
                while (std::getchar() != EOF) {
                }
            }
        }
        if (!writer.commit()) return 5;
        std::printf("committed\n");
        std::fflush(stdout);
        if (!loop) return 0;
    }
}
