#include "flyer/maker/maker_rules.h"

#include <QFileInfo>

#include "platform/registry/tregistry.h"

namespace kv::flyer {

void CleanFileName(QString& name) {
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const char16_t c = name.at(i).unicode();
        const bool kept = c == u' ' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'z');
        if (!kept) name.remove(i, 1);
    }
}

QString WithExeExtension(const QString& name) {
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > slash ? name.mid(dot).toLower() : QString();
    return extension == QLatin1String(".exe") ? name : name + QStringLiteral(".exe");
}

std::pair<int, int> SizeBoundsOf(int choice) {
    switch (choice) {
    case 0: return {1024, 768};
    case 1: return {800, 600};
    case 2: return {640, 480};
    default: return {0, 0};
    }
}

int QualityOf(int choice) {
    switch (choice) {
    case 0: return 50;
    case 1: return 70;
    case 2: return 90;
    default: return 0;
    }
}

bool IsUnsupportedImage(const QString& name) {
    static const char* const kAccepted[] = {".bmp", ".jpg", ".jpeg", ".pcx", ".png", ".tif",
                                            ".pcd", ".tga", ".psd", ".pct", ".eps", ".gif"};
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash) return true;
    const QString extension = name.mid(dot).toLower();
    for (const char* accepted : kAccepted)
        if (extension == QLatin1String(accepted)) return false;
    return true;
}

QString ShortenedPath(const QString& path, int pixelWidth, int averageCharWidth) {
    const int keep = pixelWidth / (averageCharWidth > 0 ? averageCharWidth : 7);
    if (path.size() <= keep) return path;
    return QStringLiteral("...") + path.right(keep);
}

bool ReadFlyersLocation(QString* folder) {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Kestrova\\Common\\"))) return false;
    try {
        *folder = registry.ValueExists(QStringLiteral("Flyers")) ? registry.ReadString(QStringLiteral("Flyers")) : QString();
    } catch (const std::exception&) {
        folder->clear();  // a value of another type names no folder
    }
    return true;
}

}  // namespace kv::flyer
