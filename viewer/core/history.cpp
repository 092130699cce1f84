#include "viewer/core/history.h"

#include "platform/files/private_files.h"
#include "platform/files/regular_file_reader.h"
#include "platform/files/safe_file_writer.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {

namespace {

HistoryEntry EntryOf(const QString& path) {
    QString d = path;
    while (d.size() > 1 && d.endsWith(QLatin1Char('/'))) d.chop(1);
    if (d == QLatin1String("/")) return {d, QString()};
    const int slash = int(d.lastIndexOf(QLatin1Char('/')));
    return {d.mid(slash + 1), d.left(slash + 1)};
}

}  // namespace

void THistory::AddFolder(const QString& path, bool append) {
    const QString withSlash = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    if (!m_entries.isEmpty() && withSlash == GetLastFolder()) return;
    if (append) {
        m_entries.append(EntryOf(path));
    } else {
        m_entries.prepend(EntryOf(path));
    }
}

QString THistory::GetLastFolder() const {
    if (m_entries.isEmpty()) return {};
    const QString path = m_entries.first().path();
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString THistory::HistoryFileName(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder + QStringLiteral("History.txt")
                                             : folder + QStringLiteral("/History.txt");
}

bool THistory::SaveToFile(const QString& folder, QString* error) const {
    // Paths are written as their bytes, so a name that is not UTF-8 reads back as the same
    // folder; one holding a line break cannot be a line and is left out whole.
    QStringList paths;
    for (const HistoryEntry& entry : m_entries) paths.append(entry.path());
    const QByteArray bytes = shell::PathLines(paths);
    return files::WritePrivateFileSafely(HistoryFileName(folder), bytes, error);
}

bool THistory::LoadFromFile(const QString& folder, QString* error) {
    m_entries.clear();
    const QString name = HistoryFileName(folder);
    if (!shell::PathExists(name)) return files::WritePrivateFileSafely(name, QByteArray(), error);
    // Which folders the user visits is nobody else's business, also in a file an older version wrote.
    files::MakePrivate(name);
    QByteArray bytes;
    QString reason;
    // History.txt is a short list; a file far larger than any history is no history.
    if (!files::ReadRegularFile(name, kMaxFileBytes, &bytes, &reason)) {
        if (error) *error = QStringLiteral("Cannot read %1: %2").arg(shell::DisplayTextOfPath(name), reason);
        return false;
    }
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() || line.size() > kMaxLineBytes || line.contains('\0')) continue;
        AddFolder(shell::PathFromBytes(line), true);
    }
    return true;
}

int THistory::Step(int start, bool back) const {
    if (start < 0 || start >= Count()) return -1;
    const int next = back ? start + 1 : start - 1;
    return next >= 0 && next < Count() ? next : -1;
}

QList<THistory::MenuItem> THistory::DropDown(int first) const {
    QList<MenuItem> items;
    for (int i = qMax(0, first); i < Count() && items.size() < 10; ++i) {
        const HistoryEntry& entry = m_entries[i];
        // The folder's own name, shortened in front as a drive would be.
        const QString caption = entry.location.isEmpty() ? entry.folder : QStringLiteral("/.../") + entry.folder;
        items.append({caption, entry.path()});
    }
    return items;
}

}  // namespace kv::viewer
