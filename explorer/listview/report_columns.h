#pragma once
// The report view's own columns and the detail texts of an entry. Kept in one place so the
// column machinery can replace it whole.
#include <QList>
#include <QString>

namespace kv::explorer {

class TGXItemData;

struct ReportColumn {
    QString caption;
    int width = 100;
    bool rightAligned = false;
};

class ReportColumns {
public:
    // Name, Size, Type, Modified, Attributes.
    static QList<ReportColumn> OwnColumns();
    // Size (KB or bytes), type, modified (with DetailDate), attributes, read through the
    // entry's own folder; an item without find data gets empty size, date and attributes.
    static void FetchOwnDetails(TGXItemData& entry, bool sizeInBytes);
    static QString SizeText(qint64 bytes, bool inBytes);
};

}  // namespace kv::explorer
