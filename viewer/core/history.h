#pragma once
// The folders the user opened, newest first, and History.txt in the user's data folder that keeps
// them across runs (one full path a line, CR LF).
#include <QList>
#include <QString>
#include <QStringList>

namespace kv::viewer {

struct HistoryEntry {
    QString folder;    // the last path component ("/" for the root folder)
    QString location;  // the path in front of it, ending with "/"
    QString path() const { return location + folder; }
};

class THistory {
public:
    // Longest line taken from the file; longer ones are no path this program wrote.
    static constexpr int kMaxLineBytes = 4096;
    // Largest file read; a history never grows near it.
    static constexpr qint64 kMaxFileBytes = qint64(16) * 1024 * 1024;

    const QList<HistoryEntry>& Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }
    void Clear() { m_entries.clear(); }

    // Adds a folder at the top (or, appending, at the bottom) unless it is the newest already;
    // only the newest entry is compared, so a folder seen earlier comes back on top.
    void AddFolder(const QString& path, bool append = false);
    // The newest entry's path with a trailing "/"; empty without entries.
    QString GetLastFolder() const;

    static QString HistoryFileName(const QString& folder);
    // Writes every entry, newest first, as its path's bytes, through a temporary file and a
    // rename; an entry whose path holds a line break cannot be a line and is left out. False
    // with `error` set (and the old file kept) when that fails.
    bool SaveToFile(const QString& folder, QString* error = nullptr) const;
    // Replaces the entries by the file's lines (CR LF or LF), skipping lines that are no
    // plausible path (empty, too long, holding NUL). A missing file is created empty. False with
    // `error` set when the file cannot be read or created.
    bool LoadFromFile(const QString& folder, QString* error = nullptr);

    // The entry one step older (back) or newer (forward) than `start`; -1 when there is none.
    int Step(int start, bool back) const;
    // The captions and paths of the Back button's drop-down: at most 10 entries from `first`.
    struct MenuItem {
        QString caption;
        QString path;
    };
    QList<MenuItem> DropDown(int first) const;

private:
    QList<HistoryEntry> m_entries;
};

}  // namespace kv::viewer
