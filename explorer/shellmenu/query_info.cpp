/*
 * Builds info tips for file-system items. GetQueryInfoOf resolves one child to its path through
 * PathsOfItems and wraps the path in a FileQueryInfo. Its GetInfoTip formats the text anew with
 * InfoTipOfPath on each request and copies it into the shell allocator.
 */
#include "explorer/shellmenu/query_info.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <span>

#include "explorer/shellmenu/file_context_menu.h"
#include "platform/shell/shell_malloc.h"

namespace kv::shellmenu {
namespace {
class FileQueryInfo : public IQueryInfo {
public:
    explicit FileQueryInfo(QString path) : m_path(std::move(path)) {}
    // tip is nulled before any failure, so a caller never sees a stale pointer. An item that no
    // longer exists yields empty text and E_FAIL.
    HRESULT GetInfoTip(DWORD, char16_t** tip) override {
        if (!tip) return E_INVALIDARG;
        *tip = nullptr;
        const QString text = InfoTipOfPath(m_path);
        if (text.isEmpty()) return E_FAIL;
        *tip = kv::shell::ShellStrDup(text);
        return *tip ? S_OK : E_OUTOFMEMORY;
    }

private:
    QString m_path;
};
}  // namespace

QString InfoTipOfPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    const QLocale locale;
    QStringList lines;
    lines << QStringLiteral("Type: %1").arg(info.isDir() ? QStringLiteral("Folder")
                                                          : QMimeDatabase().mimeTypeForFile(info).comment());
    // The date and size use the default locale. The size has one decimal in 1024-based units, so
    // 1536 bytes reads "1.5 KB".
    lines << QStringLiteral("Date Modified: %1").arg(locale.toString(info.lastModified(), QLocale::ShortFormat));
    if (!info.isDir())
        lines << QStringLiteral("Size: %1").arg(locale.formattedDataSize(info.size(), 1,
                                                                         QLocale::DataSizeTraditionalFormat));
    return lines.join(QLatin1Char('\n'));
}

HRESULT GetQueryInfoOf(const kv::shell::ShellFolderPtr& folder, HWND, const kv::shell::ItemIdList& child,
                       QueryInfoPtr& info) {
    info.reset();
    QStringList paths;
    // A one-element span over child, so the shared path lookup handles a single item.
    if (!PathsOfItems(folder, std::span<const kv::shell::ItemIdList>(&child, 1), paths)) return E_FAIL;
    info = std::make_shared<FileQueryInfo>(paths.first());
    return S_OK;
}

}  // namespace kv::shellmenu
