/*
 * A process-wide icon list guarded by one mutex. Entries are keyed by their icon names, or by a
 * "#" key for the fixed pictures. Each entry is resolved to the first name found in the theme
 * folders under the base paths, and its pictures are made lazily and cached per device-pixel edge
 * length. The constructor adds the nine fixed entries in FixedIndex order, so their indexes equal
 * those values. File names map to an index through suffix, then MIME type, then icon names, with a
 * suffix cache. Changing the search paths resolves every entry again in place.
 */
#include "platform/shell/system_image_list.h"
#include "platform/shell/mime_type_names.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeType>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QtMath>

#include <algorithm>

namespace kv::shell {

namespace {

// Themes are tried in this order, so a name present in both is taken from the first. Within a
// theme, the contexts are tried in the order listed.
const char* const kThemes[] = {"Adwaita", "hicolor"};
const char* const kContexts[] = {"mimetypes", "places", "devices", "apps", "legacy", "actions", "status"};

// Icon folders in lookup order: ~/.icons, then the data home's icons (~/.local/share when
// XDG_DATA_HOME is unset), then the icons folder of each XDG_DATA_DIRS entry (/usr/local/share and
// /usr/share when it is unset). Empty entries are skipped.
QStringList DefaultBasePaths() {
    QStringList paths;
    paths << QDir::homePath() + QStringLiteral("/.icons");
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    paths << dataHome + QStringLiteral("/icons");
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) paths << dir + QStringLiteral("/icons");
    return paths;
}

}  // namespace

SystemImageList& SystemImageList::instance() {
    // A function-local static is built once, on first use; C++ makes that first construction
    // thread-safe.
    static SystemImageList list;
    return list;
}

SystemImageList::SystemImageList() : m_basePaths(DefaultBasePaths()) {
    // addLocked expects the mutex to be held, even here, where no other thread can see the object
    // yet.
    QMutexLocker lock(&m_mutex);
    addLocked(QStringLiteral("#document"), {QStringLiteral("text-x-generic"), QStringLiteral("unknown")}, kDocument);
    addLocked(QStringLiteral("#folder"), {QStringLiteral("folder")}, kFolder);
    addLocked(QStringLiteral("#folder-open"), {QStringLiteral("folder-open"), QStringLiteral("folder")}, kFolderOpen);
    addLocked(QStringLiteral("#executable"), {QStringLiteral("application-x-executable")}, kExecutable);
    addLocked(QStringLiteral("#computer"), {QStringLiteral("computer")}, kComputer);
    addLocked(QStringLiteral("#drive"), {QStringLiteral("drive-harddisk")}, kDrive);
    addLocked(QStringLiteral("#trash"), {QStringLiteral("user-trash")}, kTrash);
    addLocked(QStringLiteral("#desktop"), {QStringLiteral("user-desktop")}, kDesktop);
    addLocked(QStringLiteral("#home"), {QStringLiteral("user-home")}, kHome);
}

void SystemImageList::setIconSearchPaths(const QStringList& basePaths) {
    QMutexLocker lock(&m_mutex);
    m_basePaths = basePaths;
    // Cached theme sizes belong to the old base paths, so they are read again on demand.
    m_themeSizes.clear();
    // Indexes stay; only where their pictures come from is looked up again.
    for (Entry& entry : m_entries) {
        entry.images.clear();
        resolveLocked(entry);
    }
    // A cached suffix may point to a fallback index that a real icon could now replace.
    m_byExtension.clear();
    for (auto it = m_byKey.begin(); it != m_byKey.end();) {
        // Keys whose index is not their own entry were answered by a fallback; they are dropped so
        // the next lookup adds them again. Example: "a|b" stored as 0, where entry 0's key is
        // "#document", is erased.
        if (it.value() < 0 || it.value() >= int(m_entries.size()) || m_entries[size_t(it.value())].key != it.key())
            it = m_byKey.erase(it);  // a name answered by a fallback may be found now
        else
            ++it;
    }
}

void SystemImageList::resolveLocked(Entry& entry) const {
    // The name is cleared first, so an entry whose icons vanished from the new paths falls back to
    // drawing.
    entry.name.clear();
    for (const QString& name : entry.names) {
        // findIconFile also accepts a scalable picture, so an SVG-only icon resolves as well.
        if (!findIconFile(name, kSmall).isEmpty() || !findIconFile(name, kLarge).isEmpty()) {
            entry.name = name;
            return;
        }
    }
}

// Search order: each theme, then each base path, then every context at the fixed size as PNG, then
// every context's scalable SVG. A theme folder missing under a base path is skipped. Example file:
// base/Adwaita/16x16/mimetypes/text-x-generic.png.
QString SystemImageList::findIconFile(const QString& name, int size) const {
    if (name.isEmpty()) return {};
    const QString sizeDir = QStringLiteral("%1x%1").arg(size);
    for (const char* theme : kThemes) {
        for (const QString& base : m_basePaths) {
            const QString themeDir = base + QLatin1Char('/') + QLatin1String(theme);
            if (!QFileInfo(themeDir).isDir()) continue;
            for (const char* context : kContexts) {
                const QString file = themeDir + QLatin1Char('/') + sizeDir + QLatin1Char('/') + QLatin1String(context) +
                                     QLatin1Char('/') + name + QStringLiteral(".png");
                if (QFileInfo::exists(file)) return file;
            }
            for (const char* context : kContexts) {
                const QString file = themeDir + QStringLiteral("/scalable/") + QLatin1String(context) + QLatin1Char('/') +
                                     name + QStringLiteral(".svg");
                if (QFileInfo::exists(file)) return file;
            }
        }
    }
    return {};
}

QList<int> SystemImageList::themeSizesLocked(const char* theme) const {
    const QString key = QLatin1String(theme);
    // Sizes are read from disk once per theme and kept until setIconSearchPaths clears them;
    // callers hold the mutex.
    if (auto it = m_themeSizes.constFind(key); it != m_themeSizes.constEnd()) return *it;
    QList<int> sizes;
    for (const QString& base : m_basePaths) {
        for (const QString& folder : QDir(base + QLatin1Char('/') + key).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // Folders named "NxN"; others ("scalable", "NxN@2") hold no fixed size.
            const QStringList sides = folder.split(QLatin1Char('x'));
            bool ok = false;
            // Example: "48x48" splits into two equal parts and gives 48. "32x32@2" splits into
            // "32" and "32@2", which differ and give 0. "scalable" has a single part. Only
            // positive sizes are kept, and each size once.
            const int size = sides.size() == 2 && sides[0] == sides[1] ? sides[0].toInt(&ok) : 0;
            if (ok && size > 0 && !sizes.contains(size)) sizes << size;
        }
    }
    // Ascending order lets bestIconFile take the nearest larger size first and the nearest smaller
    // size last.
    std::sort(sizes.begin(), sizes.end());
    m_themeSizes.insert(key, sizes);
    return sizes;
}

QString SystemImageList::bestIconFile(const QString& name, int pixels) const {
    auto fixed = [&](const char* theme, int size) -> QString {
        const QString sizeDir = QStringLiteral("%1x%1").arg(size);
        for (const QString& base : m_basePaths)
            for (const char* context : kContexts) {
                const QString file = base + QLatin1Char('/') + QLatin1String(theme) + QLatin1Char('/') + sizeDir +
                                     QLatin1Char('/') + QLatin1String(context) + QLatin1Char('/') + name +
                                     QStringLiteral(".png");
                if (QFileInfo::exists(file)) return file;
            }
        return {};
    };
    auto scalable = [&](const char* theme) -> QString {
        for (const QString& base : m_basePaths)
            for (const char* context : kContexts) {
                const QString file = base + QLatin1Char('/') + QLatin1String(theme) + QStringLiteral("/scalable/") +
                                     QLatin1String(context) + QLatin1Char('/') + name + QStringLiteral(".svg");
                if (QFileInfo::exists(file)) return file;
            }
        return {};
    };
    // Within the first theme that has the name: its own size, a larger one shrunk, its scalable
    // picture, and only then a smaller one enlarged (soft).
    for (const char* theme : kThemes) {
        // Example: with sizes {16, 24, 48} and 32 pixels, the order is 48, then the scalable
        // picture, then 24, then 16. A theme that yields no file hands over to the next theme.
        const QList<int> sizes = themeSizesLocked(theme);
        for (const int size : sizes)
            if (size >= pixels)
                if (QString file = fixed(theme, size); !file.isEmpty()) return file;
        if (QString file = scalable(theme); !file.isEmpty()) return file;
        for (auto size = sizes.rbegin(); size != sizes.rend(); ++size)
            if (*size < pixels)
                if (QString file = fixed(theme, *size); !file.isEmpty()) return file;
    }
    return {};
}

int SystemImageList::addLocked(const QString& key, const QStringList& names, int fallbackIndex) {
    // A known key always returns its first answer, so repeated lookups never add entries.
    if (auto it = m_byKey.constFind(key); it != m_byKey.constEnd()) return *it;
    Entry entry;
    entry.key = key;
    entry.fallback = fallbackIndex;
    entry.names = names;
    resolveLocked(entry);
    const bool fixed = key.startsWith(QLatin1Char('#'));
    // A non-fixed key whose names the theme lacks gets no entry of its own. It maps to the
    // fallback, so the list grows only with drawable theme icons. Fixed "#" keys always get an
    // entry, which keeps indexes 0 to 8 stable.
    if (!fixed && entry.name.isEmpty()) {
        m_byKey.insert(key, fallbackIndex);
        return fallbackIndex;
    }
    m_entries.push_back(entry);
    const int index = int(m_entries.size()) - 1;
    m_byKey.insert(key, index);
    return index;
}

int SystemImageList::indexForIconNames(const QStringList& names, int fallbackIndex) {
    QMutexLocker lock(&m_mutex);
    // The key is the names joined by "|", so {"a", "b"} and {"b", "a"} are different keys.
    return addLocked(names.join(QLatin1Char('|')), names, fallbackIndex);
}

int SystemImageList::indexForMimeType(const QMimeType& type) {
    // An invalid type and the default type (application/octet-stream) both give the document icon
    // without any theme lookup.
    if (!type.isValid() || type.isDefault()) return kDocument;
    if (type.inherits(QStringLiteral("application/x-executable")) || type.name() == QLatin1String("application/x-sharedlib"))
        return indexForIconNames({type.iconName(), QStringLiteral("application-x-executable")}, kExecutable);
    if (type.name() == QLatin1String("inode/directory")) return kFolder;
    return indexForIconNames({type.iconName(), type.genericIconName()}, kDocument);
}

int SystemImageList::indexForFileName(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not start a suffix, so ".bashrc" gives the document icon.
    // "Photo.JPG" gives "jpg".
    const QString suffix = dot > 0 ? fileName.mid(dot + 1).toLower() : QString();
    if (suffix.isEmpty()) return kDocument;
    {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_byExtension.constFind(suffix); it != m_byExtension.constEnd()) return *it;
    }
    // Every later name with this suffix receives this index, whatever the rest of its name is.
    const int index = indexForMimeType(MimeTypeOfName(fileName));
    QMutexLocker lock(&m_mutex);
    m_byExtension.insert(suffix, index);
    return index;
}

int SystemImageList::count() const {
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

QImage SystemImageList::loadLocked(Entry& entry, int pixels) {
    auto cached = entry.images.constFind(pixels);
    if (cached != entry.images.constEnd()) return *cached;
    QImage image;
    if (!entry.name.isEmpty()) {
        QImageReader reader(bestIconFile(entry.name, pixels));
        // A scalable picture is drawn at the size itself; a fixed one is read whole and resized.
        if (reader.fileName().endsWith(QLatin1String(".svg"))) reader.setScaledSize(QSize(pixels, pixels));
        image = reader.read();
    }
    if (!image.isNull() && (image.width() != pixels || image.height() != pixels))
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) image = drawFallback(entry.fallback, pixels);
    // Every cached picture has one pixel format, whichever source it came from.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    entry.images.insert(pixels, image);
    return image;
}

QImage SystemImageList::image(int index, int size, qreal devicePixelRatio) {
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= int(m_entries.size())) index = kDocument;
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The edge in device pixels is the requested size times the ratio, rounded up and at least 1.
    // Example: 16 at 1.25 gives 20, and 32 at 2 gives 64. An out-of-range index and a non-positive
    // ratio fall back to the document icon and a ratio of 1.
    QImage image = loadLocked(m_entries[size_t(index)], std::max(1, qCeil(size * ratio)));
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage SystemImageList::drawFallback(int fixedIndex, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are drawn on a 16-unit grid scaled to the edge. A pen width of 1/s units is always
    // one device pixel. Example: 32 pixels gives s = 2 and a pen of 0.5 units.
    const qreal s = size / 16.0;
    p.scale(s, s);
    p.setPen(QPen(QColor(60, 60, 60), 1.0 / s * 1.0));
    switch (fixedIndex) {
    case kFolder:
    case kFolderOpen: {
        p.setBrush(QColor(232, 190, 80));
        QPainterPath path;
        path.moveTo(1, 3); path.lineTo(6, 3); path.lineTo(7, 5); path.lineTo(15, 5);
        path.lineTo(15, 14); path.lineTo(1, 14); path.closeSubpath();
        p.drawPath(path);
        if (fixedIndex == kFolderOpen) {
            p.setBrush(QColor(250, 215, 120));
            QPainterPath flap;
            flap.moveTo(3, 8); flap.lineTo(16, 8); flap.lineTo(14, 14); flap.lineTo(1, 14); flap.closeSubpath();
            p.drawPath(flap);
        }
        break;
    }
    case kExecutable:
        p.setBrush(QColor(200, 210, 230));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        break;
    case kComputer:
    case kDrive:
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(QRectF(1.5, fixedIndex == kDrive ? 5.5 : 2.5, 13, fixedIndex == kDrive ? 6 : 9));
        if (fixedIndex == kComputer) p.drawRect(QRectF(5.5, 12.5, 5, 2));
        break;
    case kTrash:
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(3.5, 4.5, 9, 10));
        p.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
        break;
    case kDesktop:
    case kHome:
        p.setBrush(QColor(120, 160, 220));
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        break;
    // Any other index, kDocument among them, draws a page with a folded corner.
    default: {
        p.setBrush(Qt::white);
        QPainterPath page;
        page.moveTo(3, 1); page.lineTo(10, 1); page.lineTo(13, 4); page.lineTo(13, 15); page.lineTo(3, 15);
        page.closeSubpath();
        p.drawPath(page);
        p.drawLine(QPointF(10, 1), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(13, 4));
        break;
    }
    }
    return image;
}

}  // namespace kv::shell
