#include "explorer/thumbnails/disk_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/routines/orvanta_routines.h"
#include "platform/files/private_files.h"
#include "platform/files/safe_file_writer.h"
#include "platform/shell/native_path.h"

namespace kv::explorer {
namespace {

// The folder part of a picture's path, without a trailing "/" except for the root.
QString FolderOf(const QString& fileName) {
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    const int slash = int(absolute.lastIndexOf(QLatin1Char('/')));
    return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}

QString NameOf(const QString& fileName) {
    return QFileInfo(fileName).fileName();
}

QByteArray FullName(const QString& fileName) { return kv::shell::PathToBytes(QFileInfo(fileName).absoluteFilePath()); }

// The picture's name rides in a JPEG comment segment right after the start marker, so an entry
// stays a plain JPEG stream that any decoder reads.
constexpr char kNameTag[] = "kv-thumbnail-of:";
constexpr qsizetype kNameTagSize = sizeof(kNameTag) - 1;

bool WithNameRecord(const QByteArray& jpeg, const QByteArray& name, QByteArray* out) {
    if (!jpeg.startsWith(QByteArray("\xFF\xD8", 2))) return false;
    const qsizetype length = 2 + kNameTagSize + name.size();
    if (length > 0xFFFF) return false;
    out->clear();
    out->reserve(jpeg.size() + length + 2);
    out->append("\xFF\xD8\xFF\xFE", 4);
    out->append(char(length >> 8)).append(char(length & 0xFF));
    out->append(kNameTag, kNameTagSize).append(name);
    out->append(jpeg.constData() + 2, jpeg.size() - 2);
    return true;
}

// The name an entry's record gives, or nothing when the entry has no record (a bare stream, an
// older layout, something that is not an entry).
std::optional<QByteArray> RecordedName(const QByteArray& entry, qsizetype* recordLength = nullptr) {
    if (entry.size() < 6 || !entry.startsWith(QByteArray("\xFF\xD8\xFF\xFE", 4))) return std::nullopt;
    const qsizetype length = (qsizetype(quint8(entry[4])) << 8) | quint8(entry[5]);
    if (length < 2 + kNameTagSize || 4 + length > entry.size()) return std::nullopt;
    const QByteArray record = entry.mid(6, length - 2);
    if (!record.startsWith(kNameTag)) return std::nullopt;
    if (recordLength) *recordLength = length;
    return record.mid(kNameTagSize);
}

// The stream without the name record, when the record is there and names `name`.
bool TakeNameRecord(const QByteArray& entry, const QByteArray& name, QByteArray* jpeg) {
    qsizetype length = 0;
    if (RecordedName(entry, &length) != name) return false;
    *jpeg = QByteArray("\xFF\xD8", 2) + entry.mid(4 + length);
    return true;
}

class Descriptor {
public:
    explicit Descriptor(const QString& path)
        : m_fd(::open(kv::shell::PathToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// tv_nsec is never negative, also before 1970, so this rounds towards the past.
qint64 MSecsOf(const struct timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; }

// The inverse, with the milliseconds kept non-negative as the kernel wants them.
timespec TimespecOf(qint64 msecs) {
    const qint64 seconds = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0);
    return {time_t(seconds), long(msecs - seconds * 1000) * 1000000L};
}

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Reads an entry opened without following a link or waiting on a pipe, as what it should be: a
// regular file of bounded size, read no further than the size it reported.
bool ReadOpenEntry(int fd, const struct stat& st, QByteArray* bytes, QString* error) {
    if (!S_ISREG(st.st_mode)) {
        *error = QStringLiteral("it is not a regular file");
        return false;
    }
    if (st.st_size > TDiskCache::kMaxEntryBytes) {
        *error = QStringLiteral("%1 bytes is too large for a thumbnail").arg(st.st_size);
        return false;
    }
    bytes->resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = ErrnoText();
            return false;
        }
        if (n == 0) break;  // shrank meanwhile: what is there is checked like any entry
        done += n;
    }
    bytes->resize(done);
    return true;
}

// Reads an entry; `modified` (when given) gets its last-write time in ms since the epoch.
bool ReadEntry(const QString& path, QByteArray* bytes, QString* error, qint64* modified = nullptr) {
    const Descriptor entry(path);
    struct stat st {};
    if (entry.get() < 0 || ::fstat(entry.get(), &st) != 0) {
        *error = ErrnoText();
        return false;
    }
    if (modified) *modified = MSecsOf(st.st_mtim);
    return ReadOpenEntry(entry.get(), st, bytes, error);
}

// Whether two last-write times fall on the same two-second step of the file date, when that can
// be told without the time zone: local offsets have been whole minutes since long before 1980, so
// the step is the same in UTC, and a day's margin keeps both inside the years a file date can
// hold (1980 to 2107 in local time). Anything else is left to the exact comparison.
std::optional<bool> SameFileDate(qint64 aMSecs, qint64 bMSecs) {
    constexpr qint64 kFirst = 315619200000;   // 1980-01-02 00:00 UTC
    constexpr qint64 kLast = 4354732800000;   // 2107-12-31 00:00 UTC
    if (aMSecs < kFirst || aMSecs >= kLast || bMSecs < kFirst || bMSecs >= kLast) return std::nullopt;
    return aMSecs / 2000 == bMSecs / 2000;
}


}  // namespace

QString TDiskCache::CacheFolderOf(const QString& Base) {
    QString folder = Base;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QStringLiteral("Thumbnails/");
}

void TDiskCache::SetCacheFolder(const QString& Base) {
    CacheFolder = CacheFolderOf(Base);
    // Small copies of the user's pictures are the user's alone (a failure shows at the store).
    files::MakePrivateFolder(CacheFolder);
}

HRESULT TDiskCache::HashName(const QString& Name, QString& Hash) {
    QString text = Name;
    const QFileInfo info(Name);
    if (!Name.isEmpty() && info.isDir()) text = QDir::cleanPath(info.absoluteFilePath());
    quint32 h = 0;
    for (const QChar c : text) h ^= (h << 5) + (h >> 2) + c.unicode();
    Hash = QString::number(h);
    return S_OK;
}

QString TDiskCache::EntryPath(const QString& FileName) const { return SlotPath(FileName, 0); }

QString TDiskCache::SlotPath(const QString& FileName, int Slot) const {
    QString folderHash, nameHash;
    HashName(FolderOf(FileName), folderHash);
    HashName(NameOf(FileName), nameHash);
    QString path = CacheFolder + folderHash + QLatin1Char('/') + nameHash;
    if (Slot > 0) path += QLatin1Char('-') + QString::number(Slot);
    return path;
}

TDiskCache::SlotOwner TDiskCache::OwnerOfSlot(const QString& FileName, int Slot) const {
    QByteArray bytes;
    QString error;
    const QString path = SlotPath(FileName, Slot);
    if (!ReadEntry(path, &bytes, &error)) return QFileInfo(path).isSymLink() ? SlotOwner::Nobody : SlotOwner::Empty;
    const std::optional<QByteArray> name = RecordedName(bytes);
    if (!name) return SlotOwner::Nobody;
    return *name == FullName(FileName) ? SlotOwner::ThisPicture : SlotOwner::AnotherPicture;
}

HRESULT TDiskCache::Load(const QString& FileName, QVariant& Data, const QDateTime& Stamp) {
    Data = QVariant();
    const QByteArray name = FullName(FileName);
    // Pictures whose names hash alike each keep their own entry in one of the slots; every slot
    // is looked at, since a slot before this picture's may have been emptied since.
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString entry = SlotPath(FileName, slot);
        if (!QFileInfo::exists(entry) && !QFileInfo(entry).isSymLink()) continue;
        QByteArray bytes;
        QString error;
        qint64 modified = 0;
        if (!ReadEntry(entry, &bytes, &error, &modified)) {
            LastError = QStringLiteral("Cannot read the thumbnail \"%1\": %2").arg(entry, error);
            return E_FAIL;
        }
        const std::optional<QByteArray> owner = RecordedName(bytes);
        if (!owner) {
            QFile::remove(entry);  // of an older layout: made anew
            continue;
        }
        if (*owner != name) continue;  // another picture's, which stays cached
        QByteArray jpeg;
        // To the millisecond, as Store dated the entry: any stamp finds its entry, before 1970 too.
        if (modified != Stamp.toMSecsSinceEpoch() || !TakeNameRecord(bytes, name, &jpeg)) {
            QFile::remove(entry);
            return S_OK;
        }
        Data = QVariant(jpeg);
        return S_OK;
    }
    return S_OK;
}

HRESULT TDiskCache::LoadCurrent(const QString& FileName, QVariant& Data, qint64 PictureMSecs) {
    Data = QVariant();
    const QString entryPath = EntryPath(FileName);
    const Descriptor entry(entryPath);
    if (entry.get() < 0 && errno == ENOENT) {
        // A picture whose name hashes like another's may keep its entry in a later slot.
        for (int slot = 1; slot < kSlots; ++slot)
            if (::access(kv::shell::PathToBytes(SlotPath(FileName, slot)).constData(), F_OK) == 0)
                return Load(FileName, Data, OrvantaRoutines::FileDateOf(PictureMSecs));
        return S_OK;
    }
    struct stat st {};
    const bool plain = entry.get() >= 0 && ::fstat(entry.get(), &st) == 0 && S_ISREG(st.st_mode);
    // A stale entry, a link or anything odd takes the long way, which knows what to do with it.
    if (!plain || SameFileDate(MSecsOf(st.st_mtim), PictureMSecs) != true)
        return Load(FileName, Data, OrvantaRoutines::FileDateOf(PictureMSecs));
    QByteArray bytes;
    QString error;
    if (!ReadOpenEntry(entry.get(), st, &bytes, &error)) {
        LastError = QStringLiteral("Cannot read the thumbnail \"%1\": %2").arg(entryPath, error);
        return E_FAIL;
    }
    QByteArray jpeg;
    // Another picture's entry (the names hashed alike): this one's may lie in a later slot.
    if (!TakeNameRecord(bytes, FullName(FileName), &jpeg))
        return Load(FileName, Data, OrvantaRoutines::FileDateOf(PictureMSecs));
    Data = QVariant(jpeg);
    return S_OK;
}

HRESULT TDiskCache::Store(const QString& FileName, const QVariant& Data, const QDateTime& Stamp) {
    if (Data.typeId() != QMetaType::QByteArray) return E_FAIL;
    QByteArray bytes;
    if (!WithNameRecord(Data.toByteArray(), FullName(FileName), &bytes)) return E_FAIL;

    QString folderHash;
    HashName(FolderOf(FileName), folderHash);
    const QString folder = CacheFolder + folderHash;
    if (!files::MakePrivateFolder(folder)) return E_FAIL;

    // The entry is ours alone: a hard link to it is simply broken. The temporary file is dated
    // before the rename, so the entry never appears with a wrong date.
    files::SafeFileWriter writer(SlotPath(FileName, SlotForStore(FileName)), files::HardLinks::Break);
    // An entry can always be made again: it does not wait for the disk (two syncs an entry cost
    // more than a decode). One cut short by a power loss is refused when read (see the renderer).
    writer.setDurable(false);
    if (!writer.open() || !files::MakeOpenFilePrivate(writer.handle(), FileName) || !writer.write(bytes)) return E_FAIL;
    const timespec stamp = TimespecOf(Stamp.toMSecsSinceEpoch());
    const timespec times[2] = {stamp, stamp};
    if (::futimens(writer.handle(), times) != 0)
        return E_FAIL;
    return writer.commit() ? S_OK : E_FAIL;
}

int TDiskCache::SlotForStore(const QString& FileName) const {
    // This picture's own slot, else the first that no other picture holds; when every slot is
    // taken, the last one is given up.
    int free = -1;
    for (int slot = 0; slot < kSlots; ++slot) {
        const SlotOwner owner = OwnerOfSlot(FileName, slot);
        if (owner == SlotOwner::ThisPicture) return slot;
        if (owner != SlotOwner::AnotherPicture && free < 0) free = slot;
    }
    return free >= 0 ? free : kSlots - 1;
}

void TDiskCache::Remove(const QString& FileName) {
    for (int slot = 0; slot < kSlots; ++slot)
        if (OwnerOfSlot(FileName, slot) == SlotOwner::ThisPicture) QFile::remove(SlotPath(FileName, slot));
}

}  // namespace kv::explorer
