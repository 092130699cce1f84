/*
 * Supplies the report view's fixed five columns and fills an entry's detail texts from the find
 * data that its parent folder reports for it. Details receives four texts in the order size, type,
 * modified and attributes; the name column is not among them.
 */
#include "explorer/listview/report_columns.h"

#include <QDateTime>

#include "explorer/listview/item_data.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"

namespace kv::explorer {

using namespace kv::shell;

QList<ReportColumn> ReportColumns::OwnColumns() {
    return {{QStringLiteral("Name"), 220, false},
            {QStringLiteral("Size"), 90, true},
            {QStringLiteral("Type"), 140, false},
            {QStringLiteral("Modified"), 140, false},
            {QStringLiteral("Attributes"), 70, false}};
}

QString ReportColumns::SizeText(qint64 bytes, bool inBytes) {
    QString digits;
    if (inBytes) {
        InsertThousandSeparators(QString::number(bytes), digits);
        return digits;
    }
    // Rounds up to whole kilobytes: 0 bytes gives 0, 1 gives 1, 1024 gives 1 and 1025 gives 2.
    qint64 kb = (bytes + 1023) / 1024;
    InsertThousandSeparators(QString::number(kb), digits);
    return digits + QStringLiteral(" KB");
}

void ReportColumns::FetchOwnDetails(TGXItemData& entry, bool sizeInBytes) {
    entry.Details.clear();
    entry.DetailDate = 0;
    FindData data;
    // Without a parent folder, or when the lookup fails, only the type text is filled. The other
    // three texts stay empty and DetailDate stays 0.
    const bool found = entry.ParentFolder && SUCCEEDED(SHGetDataFromIDList(entry.ParentFolder, entry.RelativePIDL, data));
    QString type;
    FileTypeName(entry.AbsolutePIDL, type);
    if (!found) {
        entry.Details << QString() << type << QString() << QString();
        return;
    }
    const bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    entry.DetailDate = data.ftLastWriteTime;
    QString attrs;
    // The letters always come in the order R, H, S, A, C, so a read-only archived file shows RA.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) attrs += QLatin1Char('R');
    if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) attrs += QLatin1Char('H');
    if (data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) attrs += QLatin1Char('S');
    if (data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) attrs += QLatin1Char('A');
    if (data.dwFileAttributes & FILE_ATTRIBUTE_COMPRESSED) attrs += QLatin1Char('C');
    // Folders get an empty size text. The modified column reads ftLastWriteTime as milliseconds
    // since the epoch.
    entry.Details << (folder ? QString() : SizeText(data.nFileSize, sizeInBytes)) << type
                  << QDateTime::fromMSecsSinceEpoch(data.ftLastWriteTime).toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                  << attrs;
}

}  // namespace kv::explorer
