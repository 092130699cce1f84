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

    // The picture of an index in the given edge length (16 and 32 are kept; others are scaled
    // from the nearest). An unknown index gives the document icon.
    QImage image(int index, int size);
    int count() const;

    // Where theme icons are looked up; tests point this at an empty folder to see the fallbacks.
    void setIconSearchPaths(const QStringList& basePaths);

private:
    SystemImageList();
    struct Entry {
        QString key;
        QStringList names;
        QString file16, file32;  // theme files; empty means the drawn fallback
        int fallback = kDocument;
        QImage small, large;
    };
    QString findIconFile(const QString& name, int size) const;
    void resolveLocked(Entry& entry) const;
    int addLocked(const QString& key, const QStringList& names, int fallbackIndex);
    QImage loadLocked(Entry& entry, int size);
    static QImage drawFallback(int fixedIndex, int size);

    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_byKey;
    QStringList m_basePaths;
    QHash<QString, int> m_byExtension;  // cache of indexForFileName by lower-case suffix
};

}  // namespace kv::shell
