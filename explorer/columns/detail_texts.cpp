/*
 * Builds the detail texts of a report row and the helpers behind them. ReadFileDetails takes its
 * stat from the listing's find data when it is given, else from statx on the path, else from the
 * listing folder's find data. It then appends size, type, date and attribute texts in that order.
 * Type names pass through two caches: TypeCommentOfFileName keys MIME comments by suffix under a
 * mutex, and FileTypeText puts a per-thread table of 16 slots in front of a locked map keyed by
 * suffix. Each locked map is cleared once it holds more than 4096 entries.
 */
#include "explorer/columns/detail_texts.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/shell/mime_type_names.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_new.h"
#include "platform/shell/native_path.h"

namespace kv::explorer {

namespace {

// A format string with every unquoted run of `letter` removed and its blanks tidied.
QString WithoutField(const QString& format, QChar letter) {
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        // A quote toggles quoting and is kept itself, so a letter inside quoted literal text
        // survives.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == letter) continue;
        out += c;
    }
    // simplified() collapses the blanks a removed field leaves behind, e.g. "h:mm:ss t" becomes
    // "h:mm:ss".
    return out.simplified();
}

struct FileStat {
    qint64 size = 0;
    qint64 modifiedMs = 0;
    bool compressed = false;
    bool readOnly = false;  // the owner may not write
    bool hidden = false;
};

// statx tells the compressed attribute where the file system reports it.
bool StatFile(const QString& path, FileStat& result) {
    const QByteArray encoded = kv::shell::PathToBytes(path);
    struct statx stx {};
    // Links are followed first; the link itself is stat'd only when that fails, so the item counts
    // as found while the link exists.
    if (statx(AT_FDCWD, encoded.constData(), 0, STATX_BASIC_STATS, &stx) != 0 &&
        statx(AT_FDCWD, encoded.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &stx) != 0)  // a dangling link
        return false;
    // Folders get size 0.
    result.size = S_ISDIR(stx.stx_mode) ? 0 : qint64(stx.stx_size);
    // Seconds and nanoseconds fold into milliseconds, e.g. 1700000000 s and 250000000 ns give
    // 1700000000250.
    result.modifiedMs = qint64(stx.stx_mtime.tv_sec) * 1000 + stx.stx_mtime.tv_nsec / 1000000;
    // The bit counts only when the mask says the file system reports it; otherwise compressed
    // stays false.
    result.compressed = (stx.stx_attributes_mask & STATX_ATTR_COMPRESSED) && (stx.stx_attributes & STATX_ATTR_COMPRESSED);
    // Only the owner's write bit decides; group and other bits are not looked at.
    result.readOnly = !(stx.stx_mode & S_IWUSR);
    // hidden stays false here; ReadFileDetails derives it from a leading dot in the name.
    return true;
}

// What the listing folder reports of an item that is no file here.
bool StatThroughFolder(const FileDetailRequest& request, FileStat& result) {
    shell::FindData data;
    // Fails when there is no folder or relative PIDL, when the folder cannot give find data, or
    // when the attributes it reports are invalid.
    if (!request.folder || request.relativePidl.isNull() || FAILED(request.folder->GetFindData(request.relativePidl, data)) ||
        data.dwFileAttributes == shell::INVALID_FILE_ATTRIBUTES)
        return false;
    result.size = (data.dwFileAttributes & shell::FILE_ATTRIBUTE_DIRECTORY) ? 0 : data.nFileSize;
    result.modifiedMs = data.ftLastWriteTime;
    result.readOnly = data.dwFileAttributes & shell::FILE_ATTRIBUTE_READONLY;
    result.hidden = data.dwFileAttributes & shell::FILE_ATTRIBUTE_HIDDEN;
    result.compressed = data.dwFileAttributes & shell::FILE_ATTRIBUTE_COMPRESSED;
    return true;
}

// The same mapping as StatThroughFolder, taken from find data the listing already read, so nothing
// is queried.
FileStat StatOfListed(const shell::FindData& data) {
    FileStat result;
    result.size = (data.dwFileAttributes & shell::FILE_ATTRIBUTE_DIRECTORY) ? 0 : data.nFileSize;
    result.modifiedMs = data.ftLastWriteTime;
    result.readOnly = data.dwFileAttributes & shell::FILE_ATTRIBUTE_READONLY;
    result.hidden = data.dwFileAttributes & shell::FILE_ATTRIBUTE_HIDDEN;
    result.compressed = data.dwFileAttributes & shell::FILE_ATTRIBUTE_COMPRESSED;
    return result;
}

// The MIME database matches names by their suffixes; names that share the last two suffixes
// (or the only one) share a type name, so a folder of many files asks it a handful of times.
QString TypeCommentOfFileName(const QString& name) {
    const qsizetype last = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with only a leading one as in ".profile", is asked by its whole
    // name and bypasses the cache.
    if (last <= 0) return shell::MimeTypeComment(name);
    // For "a.tar.gz" the key is ".tar.gz"; for "notes.txt" there is no earlier dot and the key is
    // ".txt".
    const qsizetype previous = name.lastIndexOf(QLatin1Char('.'), last - 1);
    const QString key = name.mid(previous > 0 ? previous : last);  // globs like *.C and *.c differ
    static QMutex lock;
    static QHash<QString, QString> comments;
    QMutexLocker locker(&lock);
    auto it = comments.constFind(key);
    if (it != comments.constEnd()) return *it;
    // The database is asked with "x" in front of the key, so every name that shares the suffix
    // gets the same answer.
    const QString comment = shell::MimeTypeComment(QStringLiteral("x") + key);
    if (comments.size() > 4096) comments.clear();  // bounded: odd names must not grow it forever
    comments.insert(key, comment);
    return comment;
}

}  // namespace

qint64 AbbreviatedSizeKB(qint64 bytes) {
    qint64 kb = bytes / 1024;
    const qint64 rest = bytes % 1024;
    // Halves go to the even neighbour: 1536 bytes gives 1 KB with 512 left over and an odd 1, so
    // it becomes 2; 2560 bytes stays at 2.
    if (rest > 512 || (rest == 512 && (kb & 1))) ++kb;
    // Anything below half a KB, including 0 bytes, shows as 1.
    return kb == 0 ? 1 : kb;
}

QString SizeText(qint64 value, TGXSizeStyle style, const QLocale& locale) {
    QString text;
    // Digits are grouped with the locale's separator, and the KB suffix follows without a blank,
    // e.g. 1536 with "," gives "1,536" or "1,536KB".
    shell::InsertThousandSeparators(QString::number(value), text, locale.groupSeparator());
    return style == ssAbbreviated ? text + QStringLiteral("KB") : text;
}

QString DateTimeText(const QDateTime& local, const QLocale& locale) {
    if (!local.isValid()) return {};
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year pattern is widened, e.g. "M/d/yy" becomes "M/d/yyyy"; a pattern that
    // already holds yyyy is left alone.
    if (!dateFormat.contains(QStringLiteral("yyyy"))) dateFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    const QString date = locale.toString(local.date(), dateFormat);
    const QTime time = local.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) return date;
    // WithoutField drops only unquoted 't' runs, so any quoted literal text in the format
    // survives.
    const QString timeFormat = WithoutField(locale.timeFormat(QLocale::LongFormat), QLatin1Char('t'));
    return date + QLatin1Char(' ') + locale.toString(time, timeFormat);
}

QString ItemTypeName(const shell::ItemIdList& absolutePidl) {
    if (absolutePidl.isNull()) return {};
    // Only an item whose last entry is a file goes through the suffix cache; any other item, an
    // empty list included, asks FileTypeName.
    if (!absolutePidl.isEmpty() && absolutePidl.kindAt(absolutePidl.count() - 1) == shell::kKindFile)
        return TypeCommentOfFileName(absolutePidl.nameAt(absolutePidl.count() - 1));
    QString name;
    shell::FileTypeName(absolutePidl, name);
    return name;
}

QString TypeText(const QString& typeName, const QString& path) {
    if (!typeName.isEmpty()) return typeName;
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For "/tmp/report.pdf" with no type name this gives "pdf File"; ".bashrc" gives "bashrc
    // File"; a name without a dot, or one that ends in a dot, gives empty.
    if (dot < 0 || dot == name.size() - 1) return {};
    return name.mid(dot + 1) + QStringLiteral(" File");
}

QString FileTypeText(QByteArrayView fileName, const shell::ItemIdList& absolutePidl) {
    // worked is the uncached answer that both caches store.
    auto worked = [&] { return TypeText(ItemTypeName(absolutePidl), shell::PathFromPIDL(absolutePidl)); };
    const qsizetype last = fileName.lastIndexOf('.');
    // Names without an extension, or with only a leading dot, are worked out on every call.
    if (last <= 0) return worked();
    const qsizetype previous = fileName.lastIndexOf('.', last - 1);
    // As in TypeCommentOfFileName, the suffix covers at most the last two dotted parts.
    const QByteArrayView suffix = fileName.sliced(previous > 0 ? previous : last);
    // The key as ItemTypeName keys its comments; other scripts' suffixes are worked out each time,
    // so their text cannot depend on how a name around them decodes.
    if (std::any_of(suffix.begin(), suffix.end(), [](char c) { return uchar(c) >= 0x80; })) return worked();
    // A few suffixes met last on this thread answer without the lock: a sort asks for every row.
    struct Recent {
        std::string key;
        QString text;
    };
    // The per-thread slots need no lock; each slot holds one suffix and is overwritten by any
    // other suffix that hashes to it.
    thread_local std::array<Recent, 16> recent;
    const std::string_view view(suffix.data(), size_t(suffix.size()));
    size_t slot = 0;
    // A multiplicative hash picks the slot, e.g. ".c" gives 46 * 31 + 99 = 1525, and 1525 % 16 is
    // slot 5.
    for (const char c : view) slot = slot * 31 + uchar(c);
    Recent& mine = recent[slot % recent.size()];
    // An empty key marks an unused slot; a match returns without touching the shared map.
    if (!mine.key.empty() && mine.key == view) return mine.text;
    static QMutex lock;
    static std::unordered_map<std::string, QString> texts;
    const std::string key(view);
    QString text;
    bool known = false;
    {
        // The lock is held only for the lookup, and worked() runs unlocked, so two threads may
        // both work out a new suffix; emplace then keeps the text that was stored first.
        QMutexLocker locker(&lock);
        const auto it = texts.find(key);
        if (it != texts.end()) {
            text = it->second;
            known = true;
        }
    }
    if (!known) {
        text = worked();
        QMutexLocker locker(&lock);
        if (texts.size() > 4096) texts.clear();  // bounded: odd names must not grow it forever
        texts.emplace(key, text);
    }
    // The slot is refilled whichever map answered.
    mine = {key, text};
    return text;
}

QString AttributeLetters(bool readOnly, bool hidden, bool compressed) {
    // Shared texts: a sort by attributes asks for every row's.
    static const QString letters[8] = {QString(),          QStringLiteral("C"),  QStringLiteral("H"),
                                       QStringLiteral("HC"), QStringLiteral("R"),  QStringLiteral("RC"),
                                       QStringLiteral("RH"), QStringLiteral("RHC")};
    // The flags form the index: read-only 4, hidden 2, compressed 1, e.g. read-only and compressed
    // give 5, "RC".
    return letters[(readOnly ? 4 : 0) | (hidden ? 2 : 0) | (compressed ? 1 : 0)];
}

FileDetails ReadFileDetails(const FileDetailRequest& request, const QLocale& locale) {
    FileDetails details;
    FileStat st;
    // Find data from the listing wins and counts as found without reading the file.
    if (request.listed) {
        st = StatOfListed(*request.listed);
        details.found = true;
    } else {
        // The path is stat'd first; the listing folder answers only when that fails or there is no
        // path.
        details.found = (!request.path.isEmpty() && StatFile(request.path, st)) || StatThroughFolder(request, st);
    }

    QString size;
    if (details.found) {
        // The numeric size is in the same unit as its text: KB for the abbreviated style, bytes
        // otherwise.
        details.size = request.sizeStyle == ssAbbreviated ? AbbreviatedSizeKB(st.size) : st.size;
        // Without showSize the size text stays empty, while the number is still set.
        if (request.showSize) size = SizeText(details.size, request.sizeStyle, locale);
    }
    // The type text is added even for an item that was not found, since it needs only the name.
    details.texts << size << TypeText(request.typeName, request.path);

    if (!details.found) {
        // Empty date and attribute texts keep the list at four texts.
        details.texts << QString() << QString();
        return details;
    }
    if (request.dateText) {
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(st.modifiedMs).toLocalTime();
        const QString date = DateTimeText(modified, locale);
        // modified is zeroed when the date text is empty, which keeps it in step with what is
        // shown.
        details.modified = date.isEmpty() ? 0 : st.modifiedMs;
        details.texts << date;
    } else {
        // Without a date text, the time is still handed back.
        details.modified = st.modifiedMs;
        details.texts << QString();
    }

    // Hidden also when the path's last part or the relative PIDL's name starts with a dot.
    details.hidden = st.hidden || request.path.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.')) ||
                     request.relativePidl.name().startsWith(QLatin1Char('.'));
    // Compressed when either the file or the namespace reports it.
    details.texts << AttributeLetters(st.readOnly, details.hidden, st.compressed || request.compressed);
    return details;
}

}  // namespace kv::explorer
