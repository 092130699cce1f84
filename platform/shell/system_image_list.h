#pragma once
// The system image list: one process-wide list of icons, each known by its index, in a small
// (16 px) and a large (32 px) form. Icons come from the icon theme (by MIME type or a theme icon
// name) and fall back to drawn pictures when no theme is installed. Every call is thread-safe, so
// workers can draw shell icons; pictures are QImages for that reason.
#include <QHash>
#include <QImage>
#include <QMimeType>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::shell {

class SystemImageList {
public:
    enum FixedIndex {
        kDocument = 0,
        kFolder = 1,
        kFolderOpen = 2,
        kExecutable = 3,
        kComputer = 4,
        kDrive = 5,
        kTrash = 6,
        kDesktop = 7,
        kHome = 8,
    };
    static constexpr int kSmall = 16;
    static constexpr int kLarge = 32;

    static SystemImageList& instance();

    // The index of a theme icon (first name of the list found wins); the fallback index when the
    // theme has none of them.
    int indexForIconNames(const QStringList& names, int fallbackIndex);
    int indexForMimeType(const QMimeType& type);
    // By the name alone (its extension), without touching the disk.
    int indexForFileName(const QString& fileName);
    int folderIndex(bool open) const { return open ? kFolderOpen : kFolder; }

    // The picture of an index in the given edge length, for a screen of `devicePixelRatio` device
    // pixels per pixel: size x ratio pixels, with that ratio set, from the theme's file of that
    // size, else the nearest larger one, its scalable picture, or the nearest smaller one (so a
    // large icon on a 2x screen is drawn from the theme's 64-pixel file where it has one). An
    // unknown index gives the document icon.
    QImage image(int index, int size, qreal devicePixelRatio = 1.0);
    int count() const;

    // Where theme icons are looked up; tests point this at an empty folder to see the fallbacks.
    void setIconSearchPaths(const QStringList& basePaths);

private:
    SystemImageList();
    struct Entry {
        QString key;
        QStringList names;
        QString name;  // the first of names the theme has (at 16 or 32 pixels, or scalable); empty: drawn
        int fallback = kDocument;
        QHash<int, QImage> images;  // by edge length in device pixels
    };
    // A theme file of `name` in a folder of exactly `size` pixels, or its scalable picture.
    QString findIconFile(const QString& name, int size) const;
    // The theme file that draws `name` best at `pixels` (see image()); empty when there is none.
    QString bestIconFile(const QString& name, int pixels) const;
    QList<int> themeSizesLocked(const char* theme) const;
    void resolveLocked(Entry& entry) const;
    int addLocked(const QString& key, const QStringList& names, int fallbackIndex);
    QImage loadLocked(Entry& entry, int pixels);
    static QImage drawFallback(int fixedIndex, int size);

    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_byKey;
    QStringList m_basePaths;
    QHash<QString, int> m_byExtension;  // cache of indexForFileName by lower-case suffix
    mutable QHash<QString, QList<int>> m_themeSizes;  // a theme's fixed sizes, ascending, over all base paths
};

}  // namespace kv::shell
