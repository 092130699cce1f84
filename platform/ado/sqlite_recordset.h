#pragma once
// Fills a recordset from the result of one SQLite query.
#include "platform/ado/recordset.h"
#include "platform/com/com_ptr.h"

#include <QString>
#include <QVariantList>

struct sqlite3;

namespace kv::ado {

// Runs sql with the values bound to its ? parameters in order and hands back every result row.
// On failure the answer is empty and error says what failed.
ComPtr<IKvRecordset> RecordsetFromQuery(sqlite3* db, const QString& sql, const QVariantList& values,
                                        QString* error);

}  // namespace kv::ado
