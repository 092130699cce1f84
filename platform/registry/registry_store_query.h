#pragma once
// What the registry store's source files share: the SQLite failure on its way to a result code,
// and one use of a cached prepared statement.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/registry/registry_store.h"

namespace kv {

// An SQLite failure on its way to the one place that turns it into a result code.
struct SqlFailure {
    int code;
    QString message;
};

// One use of a cached prepared statement; resets it when the use ends.
class RegistryStore::Query {
public:
    Query(RegistryStore& store, const char* sql) : m_db(store.m_db), m_stmt(store.prepared(sql)) {}
    ~Query() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int index, int64_t value) {
        check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Query& bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        check(
            sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Query& bindBlob(int index, const QByteArray& data) {
        // A null pointer would bind SQL NULL; an empty value is a zero-length blob.
        check(sqlite3_bind_blob(m_stmt, index, data.isEmpty() ? "" : data.constData(),
                                int(data.size()), SQLITE_TRANSIENT));
        return *this;
    }
    bool next() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SqlFailure{rc, QString::fromUtf8(sqlite3_errmsg(m_db))};
    }
    void run() {
        while (next()) {
        }
    }
    int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    QString text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray blob(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(bytes, sqlite3_column_bytes(m_stmt, column));
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            throw SqlFailure{rc, QString::fromUtf8(sqlite3_errmsg(m_db))};
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

}  // namespace kv
