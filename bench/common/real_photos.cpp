/*
 * Finds large JPEG photographs under two system wallpaper folders and stages them under the
 * temporary folder. Sources scans, sizes and de-duplicates the candidates in a fixed order.
 * RealPhotos links or copies them into a numbered set and summarises the distinct ones, using
 * IsProgressive for the progressive count. LargePhoto resizes the file with the most bytes once
 * with ImageMagick's convert and returns the stored result on later calls.
 */
#include "bench/common/real_photos.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace kv::bench {

namespace {

// The longer side must reach this length, so 2560 x 1440 qualifies and 1920 x 1080 does not.
constexpr int kMinimumSide = 2560;

bool IsProgressive(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A frame header beyond the first 256 KiB is not found, so such a file counts as not
    // progressive.
    const QByteArray head = file.read(256 * 1024);
    // Walk the markers up to the first frame header: SOF2 is progressive.
    qsizetype at = 2;
    // The walk starts after the two-byte start marker. Each segment is 0xFF, a marker byte and a
    // big-endian length that includes its own two bytes. For example, an APP0 at offset 2 with
    // length 16 puts the next marker at 20.
    while (at + 4 <= head.size()) {
        if (uchar(head[at]) != 0xFF) return false;
        const uchar marker = uchar(head[at + 1]);
        if (marker == 0xC2) return true;
        // Within C0..CF, the markers C4, C8 and CC are not frame headers and are stepped over. Any
        // other frame type means the file is not progressive.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return false;
        at += 2 + ((uchar(head[at + 2]) << 8) | uchar(head[at + 3]));
    }
    return false;
}

struct Source {
    QString path;
    QSize size;
};

QList<Source> Sources() {
    QList<Source> sources;
    for (const QString& root : {QStringLiteral("/usr/share/wallpapers"), QStringLiteral("/usr/share/backgrounds")}) {
        QDirIterator it(root, {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.JPG")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Packages link one picture under several names: each counts once.
            const QString path = QFileInfo(it.next()).canonicalFilePath();
            const QSize size = QImageReader(path).size();
            if (std::max(size.width(), size.height()) >= kMinimumSide) sources << Source{path, size};
        }
    }
    // Sorting by path lets unique remove repeated canonical paths and fixes the order, so the same
    // photographs fill the same numbered names every time.
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    sources.erase(std::unique(sources.begin(), sources.end(),
                              [](const Source& a, const Source& b) { return a.path == b.path; }),
                  sources.end());
    return sources;
}

bool LinkOrCopy(const QString& from, const QString& to) {
    // An existing target is kept as it is, so a set folder made earlier is reused. A hard link
    // avoids copying bytes, and copying is the fallback where linking fails.
    if (QFileInfo::exists(to)) return true;
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    return QFile::copy(from, to);
}

QString Root() { return QDir::tempPath() + QStringLiteral("/kv-bench-photos"); }

}  // namespace

std::optional<PhotoSet> RealPhotos(int count) {
    const QList<Source> sources = Sources();
    if (sources.isEmpty()) {
        std::fprintf(stderr,
                     "bench: no photographs of %d pixels or more under /usr/share/wallpapers or "
                     "/usr/share/backgrounds (scripts/install-deps.sh --bench installs them)\n",
                     kMinimumSide);
        return std::nullopt;
    }
    const QString folder = Root() + QStringLiteral("/set-%1").arg(count);
    QDir().mkpath(folder);
    PhotoSet set;
    for (int i = 0; i < count; ++i) {
        const QString to = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        // Sources repeat in order: with 100 photos from 30 sources, photo0030 is the same picture
        // as photo0000.
        if (!LinkOrCopy(sources[i % sources.size()].path, to)) {
            std::fprintf(stderr, "bench: cannot place %s\n", qPrintable(to));
            return std::nullopt;
        }
        set.paths << to;
    }
    // The figures cover only the sources in use, the first min(count, sources) of them. Averages
    // divide by that number, and MB means 10^6 bytes.
    const int distinct = int(std::min<qsizetype>(count, sources.size()));
    int progressive = 0;
    qint64 pixels = 0, bytes = 0;
    const auto area = [](QSize s) { return qint64(s.width()) * s.height(); };
    QSize smallest = sources[0].size, largest = sources[0].size;
    for (int i = 0; i < distinct; ++i) {
        const Source& s = sources[i];
        if (IsProgressive(s.path)) ++progressive;
        pixels += area(s.size);
        bytes += QFileInfo(s.path).size();
        if (area(s.size) < area(smallest)) smallest = s.size;
        if (area(s.size) > area(largest)) largest = s.size;
    }
    set.description = QStringLiteral("%1 photographs (%2 distinct, %3x%4 to %5x%6, %7 MP and %8 MB on average, "
                                     "%9 progressive) in %10")
                          .arg(count)
                          .arg(distinct)
                          .arg(smallest.width())
                          .arg(smallest.height())
                          .arg(largest.width())
                          .arg(largest.height())
                          .arg(pixels / 1e6 / distinct, 0, 'f', 1)
                          .arg(bytes / 1e6 / distinct, 0, 'f', 1)
                          .arg(progressive)
                          .arg(folder);
    return set;
}

std::optional<QString> LargePhoto(const QString& suffix, int width, int height) {
    const QString path = Root() + QStringLiteral("/large-%1x%2.%3").arg(width).arg(height).arg(suffix);
    // The result is kept by size and suffix, so a file already at the path is returned without
    // running convert.
    if (QFileInfo::exists(path)) return path;
    QList<Source> sources = Sources();
    if (sources.isEmpty()) {
        std::fprintf(stderr, "bench: no photographs installed (scripts/install-deps.sh --bench installs them)\n");
        return std::nullopt;
    }
    // The photograph with the most detail (the most bytes): smooth artwork compresses to little
    // and decodes faster than a camera's picture.
    const auto richest = std::max_element(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
        return QFileInfo(a.path).size() < QFileInfo(b.path).size();
    });
    QDir().mkpath(Root());
    // convert writes to a name that keeps the suffix, so it still picks the format from the
    // suffix. Only a finished file is renamed to the path that the check above accepts.
    const QString partial = path + QStringLiteral(".part.") + suffix;
    // The trailing ! resizes to exactly width x height, ignoring the aspect ratio.
    QStringList args{richest->path, QStringLiteral("-resize"), QStringLiteral("%1x%2!").arg(width).arg(height)};
    if (suffix == QLatin1String("jpg")) args << QStringLiteral("-quality") << QStringLiteral("92");
    args << partial;
    QProcess convert;
    convert.start(QStringLiteral("convert"), args);
    // The wait is 300000 ms, five minutes. A convert that cannot start, times out or exits
    // non-zero has its partial file removed.
    if (!convert.waitForFinished(300000) || convert.exitCode() != 0) {
        std::fprintf(stderr, "bench: convert could not make %s: %s\n", qPrintable(path),
                     convert.readAllStandardError().constData());
        QFile::remove(partial);
        return std::nullopt;
    }
    if (!QFile::rename(partial, path)) return std::nullopt;
    return path;
}

}  // namespace kv::bench
