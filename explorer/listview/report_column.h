#pragma once
// One column of the report view as the list view keeps it; the columns themselves are built by
// the column machinery (explorer/columns).
#include <QString>

namespace kv::explorer {

struct ReportColumn {
    QString caption;
    int width = 100;
    bool rightAligned = false;
};

}  // namespace kv::explorer
