/*
 * Runs one prepared SQLite statement to the end and copies its result into a MemoryRecordset, so
 * the recordset outlives the finalised statement. Parameters are bound from QVariant by their
 * type, columns take the statement's column names, and each cell becomes a Variant according to
 * the type SQLite reports for it.
 */
#include "platform/ado/sqlite_recordset.h"

#include "platform/ado/memory_recordset.h"

#include <sqlite3.h>

#include <memory>

namespace kv::ado {

namespace {

struct StatementCloser {
    // Finalises the statement on every return path, including the bind and step failures.
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

bool Bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        // A Bool binds as 0 or 1.
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    default:
        if (value.isNull())
            return sqlite3_bind_null(statement, index) == SQLITE_OK;
        // All other types, text included, are bound in their string form. SQLITE_TRANSIENT makes
        // SQLite copy the bytes, since text is destroyed when Bind returns.
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
}

Variant ColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
        const int64_t value = sqlite3_column_int64(statement, column);
        return Variant(value);
    }
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return Variant::null();
    // Covers text and blobs. The text is fetched before the byte count, so the count is that of
    // the UTF-8 form.
    default:
        return Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                         sqlite3_column_bytes(statement, column)));
    }
}

}  // namespace

ComPtr<IKvRecordset> RecordsetFromQuery(sqlite3* db, const QString& sql, const QVariantList& values,
                                        QString* error) {
    auto failed = [&](const QString& what) {
        // error may be nullptr, in which case the reason is dropped.
        if (error)
            *error = QStringLiteral("%1: %2 (query: %3)").arg(what, QString::fromUtf8(sqlite3_errmsg(db)), sql);
        return ComPtr<IKvRecordset>();
    };
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        return failed(QStringLiteral("Cannot prepare the query"));
    std::unique_ptr<sqlite3_stmt, StatementCloser> statement(raw);
    for (int i = 0; i < values.size(); ++i)
        if (!Bind(raw, i + 1, values[i]))
            return failed(QStringLiteral("Cannot bind value %1").arg(i + 1));

    QStringList columns;
    // Column names are known once the statement is prepared, before any step.
    for (int c = 0; c < sqlite3_column_count(raw); ++c)
        columns << QString::fromUtf8(sqlite3_column_name(raw, c));
    std::vector<Row> rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < columns.size(); ++c)
            row.push_back(ColumnValue(raw, c));
        rows.push_back(std::move(row));
    }
    // Any result other than SQLITE_DONE, such as SQLITE_ERROR, discards the rows read so far.
    if (step != SQLITE_DONE)
        return failed(QStringLiteral("Cannot read the query's results"));
    // Every row has one value per column, as create requires.
    return MemoryRecordset::create(std::move(columns), std::move(rows));
}

}  // namespace kv::ado
