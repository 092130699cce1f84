/*
 * Writes a one-screen JSON description of the chosen size for Qt's offscreen platform and returns
 * the platform string that names it. For example, 1920 x 1080 gives
 * offscreen:configfile=<folder>/offscreen-screen.json.
 */
#include "bench/common/offscreen_screen.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace kv::bench {

std::optional<QString> OffscreenScreen(const QString& folder, int width, int height) {
    const QString path = QDir(folder).filePath(QStringLiteral("offscreen-screen.json"));
    QFile file(path);
    const QByteArray json = QStringLiteral(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": %1, )"
                                           R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                .arg(width)
                                .arg(height)
                                .toUtf8();
    // A failed open, a short write or a failed flush each return nothing.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.flush()) {
        std::fprintf(stderr, "bench: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return std::nullopt;
    }
    return QStringLiteral("offscreen:configfile=") + path;
}

}  // namespace kv::bench
