#include "explorer/dragdrop/drag_data.h"

#include <QUrl>

#include "explorer/shellmenu/shell_id_list_array.h"
#include "platform/shell/native_path.h"
#include "platform/shell/shell_common.h"
#include "platform/shellverbs/id_list_array.h"

namespace kv::explorer {

QStringList DragPaths(const QList<shell::ItemIdList>& absolutes) {
    QStringList paths;
    for (const shell::ItemIdList& item : absolutes)
        if (const QString path = shell::PathFromPIDL(item); !path.isEmpty()) paths.append(path);
    return paths;
}

std::unique_ptr<TGXDataObject> BuildDragData(const QList<shell::ItemIdList>& absolutes) {
    if (absolutes.isEmpty()) return nullptr;
    auto data = std::make_unique<TGXDataObject>();
    // The array is built from the lists' bytes now, so the payload never refers to a row's lists.
    const QByteArray array = shellmenu::BuildShellIdListArray(absolutes);
    if (!array.isEmpty()) data->setData(QString::fromLatin1(shellverbs::kShellIdListArrayFormat), array);
    const QStringList paths = DragPaths(absolutes);
    QList<QUrl> urls;
    QString text;
    for (const QString& path : paths) {
        // Percent-encoded from the name's own bytes (UTF-8 as a rule), so every name survives.
        urls.append(QUrl::fromEncoded("file://" + shell::PathToBytes(path).toPercentEncoding("/")));
        text += path + QStringLiteral("\r\n");
    }
    if (!urls.isEmpty()) data->setUrls(urls);
    if (!text.isEmpty()) data->setText(text);
    return data;
}

}  // namespace kv::explorer
