#include "platform/registry/registry_store.h"

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include "platform/registry/winreg.h"

namespace kv {

namespace {

// Marks a database file as ours, so a foreign SQLite file is refused instead of altered.
constexpr int kApplicationId = 0x4B565247;  // "KVRG"
constexpr int kSchemaVersion = 1;
constexpr int kMaxKeyNameLength = 255;

// An SQLite failure on its way to the one place that turns it into a result code.
struct SqlFailure {
    int code;
    QString message;
};

int64_t RootId(RegistryRoot root) {
    return static_cast<int64_t>(root) + 1;
}

QString Folded(const QString& name) {
    return name.toCaseFolded();
}

}  // namespace

bool AccessGrants(KeyAccess access, uint32_t sam) {
    switch (access) {
    case KeyAccess::Full:
        return true;
    case KeyAccess::Read:
        return (sam & ~(uint32_t(KEY_READ) | KEY_WOW64_64KEY | KEY_WOW64_32KEY)) == 0;
    case KeyAccess::None:
        return false;
    }
    return false;
}

bool SplitRegistryPath(const QString& subKey, QStringList* components) {
    QString path = subKey;
    if (path.startsWith('\\'))
        path.remove(0, 1);
    if (path.endsWith('\\'))
        path.chop(1);
    components->clear();
    if (path.isEmpty())
        return true;
    const QStringList parts = path.split('\\');
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > kMaxKeyNameLength)
            return false;
    }
    *components = parts;
    return true;
}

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

RegistryStore::RegistryStore(const QString& fixedPath) : m_fixedPath(fixedPath) {}

RegistryStore::~RegistryStore() {
    closeDatabase();
}

RegistryStore& RegistryStore::global() {
    static RegistryStore store;
    return store;
}

QString RegistryStore::configuredPath() {
    const QString fromEnvironment = qEnvironmentVariable("KESTROVA_REGISTRY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/kestrova/registry.db";
}

QString RegistryStore::path() const {
    QMutexLocker lock(&m_mutex);
    return m_path.isEmpty() ? (m_fixedPath.isEmpty() ? configuredPath() : m_fixedPath) : m_path;
}

QString RegistryStore::lastError() const {
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}

void RegistryStore::setBusyTimeout(int milliseconds) {
    QMutexLocker lock(&m_mutex);
    m_busyTimeout = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

LONG RegistryStore::ensureOpen() {
    const QString wanted = m_fixedPath.isEmpty() ? configuredPath() : m_fixedPath;
    if (m_db && (wanted == m_path || m_transactionDepth > 0))
        return ERROR_SUCCESS;
    closeDatabase();
    return openDatabase(wanted);
}

LONG RegistryStore::openDatabase(const QString& path) {
    m_path = path;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        m_lastError = QString(
                          "The registry database \"%1\" cannot be opened: cannot create "
                          "the folder \"%2\"")
                          .arg(path, info.absolutePath());
        return ERROR_CANTOPEN;
    }
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const LONG result = fail(rc, message, false);
        closeDatabase();
        return result;
    }
    sqlite3_busy_timeout(m_db, m_busyTimeout);
    try {
        // Look before changing anything: a file that is not ours is left exactly as it is.
        int applicationId = 0;
        int version = 0;
        int tables = 0;
        readSchemaMarks(&applicationId, &version, &tables);
        checkSchemaMarks(applicationId, version, tables);
        enableWal();
        exec("PRAGMA synchronous=NORMAL");
        if (applicationId != kApplicationId) {
            exec("BEGIN IMMEDIATE");
            try {
                // Another process may have set the file up meanwhile.
                readSchemaMarks(&applicationId, &version, &tables);
                checkSchemaMarks(applicationId, version, tables);
                if (applicationId != kApplicationId)
                    createSchema();
                exec("COMMIT");
            } catch (...) {
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
    } catch (const SqlFailure& failure) {
        const LONG result = fail(failure.code, failure.message, false);
        closeDatabase();
        return result;
    }
    return ERROR_SUCCESS;
}

void RegistryStore::enableWal() {
    // Switching a new file to WAL takes a lock that SQLite does not wait for, so a process
    // opening the file while another one sets it up or writes to it retries, as long as any
    // other lock would be waited for.
    const QDeadlineTimer deadline(m_busyTimeout);
    for (;;) {
        try {
            exec("PRAGMA journal_mode=WAL");
            return;
        } catch (const SqlFailure& failure) {
            if ((failure.code & 0xff) != SQLITE_BUSY || deadline.hasExpired())
                throw;
        }
        QThread::msleep(5);
    }
}

void RegistryStore::readSchemaMarks(int* applicationId, int* version, int* tables) {
    // One snapshot, so a process setting the file up meanwhile is seen before or after, whole.
    const bool own = sqlite3_get_autocommit(m_db) != 0;
    if (own)
        exec("BEGIN");
    try {
        readSchemaMarksInTransaction(applicationId, version, tables);
    } catch (...) {
        if (own)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (own)
        exec("COMMIT");
}

void RegistryStore::readSchemaMarksInTransaction(int* applicationId, int* version, int* tables) {
    {
        Query query(*this, "PRAGMA application_id");
        *applicationId = query.next() ? int(query.integer(0)) : 0;
    }
    {
        Query query(*this, "PRAGMA user_version");
        *version = query.next() ? int(query.integer(0)) : 0;
    }
    Query query(*this, "SELECT COUNT(*) FROM sqlite_schema");
    *tables = query.next() ? int(query.integer(0)) : 0;
}

void RegistryStore::checkSchemaMarks(int applicationId, int version, int tables) {
    if (applicationId == kApplicationId) {
        if (version > kSchemaVersion) {
            throw SqlFailure{SQLITE_NOTADB,
                             "the file was written by a newer version of the registry"};
        }
        return;
    }
    if (applicationId != 0 || tables != 0) {
        throw SqlFailure{SQLITE_NOTADB,
                         "the file is an SQLite database of another program, not a registry "
                         "database"};
    }
}

void RegistryStore::createSchema() {
    exec(
        "CREATE TABLE keys ("
        " id INTEGER PRIMARY KEY,"
        " parent INTEGER NOT NULL,"
        " name TEXT NOT NULL,"
        " folded TEXT NOT NULL,"
        " access INTEGER NOT NULL DEFAULT 0)");
    exec("CREATE UNIQUE INDEX keys_by_parent ON keys(parent, folded)");
    exec(
        "CREATE TABLE key_values ("
        " key INTEGER NOT NULL,"
        " name TEXT NOT NULL,"
        " folded TEXT NOT NULL,"
        " type INTEGER NOT NULL,"
        " data BLOB NOT NULL)");
    exec("CREATE UNIQUE INDEX values_by_key ON key_values(key, folded)");
    exec(
        "INSERT INTO keys(id, parent, name, folded) VALUES"
        " (1, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),"
        " (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user'),"
        " (3, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine')");
    exec(QString("PRAGMA application_id=%1").arg(kApplicationId).toUtf8().constData());
    exec(QString("PRAGMA user_version=%1").arg(kSchemaVersion).toUtf8().constData());
}

void RegistryStore::closeDatabase() {
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

LONG RegistryStore::fail(int sqliteCode, const QString& what, bool writing) {
    LONG result;
    QString text;
    switch (sqliteCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        result = ERROR_BADDB;
        text = "The registry database \"%1\" is damaged: %2";
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        result = ERROR_CANTOPEN;
        text = "The registry database \"%1\" is locked by another process: %2";
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        result = ERROR_CANTOPEN;
        text = "The registry database \"%1\" cannot be opened: %2";
        break;
    default:
        result = writing ? ERROR_CANTWRITE : ERROR_CANTOPEN;
        text = writing ? "The registry database \"%1\" cannot be written: %2"
                       : "The registry database \"%1\" cannot be read: %2";
        break;
    }
    m_lastError = text.arg(m_path, what);
    // A damaged or unreachable file is opened afresh on the next call, so a repaired or
    // unlocked file is picked up; inside a transaction the connection must stay.
    if (result != ERROR_CANTWRITE && m_transactionDepth == 0)
        closeDatabase();
    return result;
}

sqlite3_stmt* RegistryStore::prepared(const char* sql) {
    if (sqlite3_stmt* cached = m_statements.value(sql))
        return cached;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw SqlFailure{rc, QString::fromUtf8(sqlite3_errmsg(m_db))};
    }
    m_statements.insert(sql, stmt);
    return stmt;
}

void RegistryStore::exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text =
            message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        throw SqlFailure{rc, text};
    }
}

template <typename F>
LONG RegistryStore::read(F&& body) {
    QMutexLocker lock(&m_mutex);
    if (const LONG opened = ensureOpen(); opened != ERROR_SUCCESS)
        return opened;
    const bool own = m_transactionDepth == 0;
    try {
        if (own)
            exec("BEGIN");
        const LONG result = body();
        if (own)
            exec("COMMIT");
        return result;
    } catch (const SqlFailure& failure) {
        if (own && m_db && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(failure.code, failure.message, false);
    }
}

template <typename F>
LONG RegistryStore::write(F&& body) {
    QMutexLocker lock(&m_mutex);
    if (const LONG opened = ensureOpen(); opened != ERROR_SUCCESS)
        return opened;
    const bool own = m_transactionDepth == 0;
    auto undo = [&] {
        if (!m_db || sqlite3_get_autocommit(m_db))
            return;
        if (own) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(m_db, "ROLLBACK TO kv_write; RELEASE kv_write", nullptr, nullptr, nullptr);
        }
    };
    try {
        exec(own ? "BEGIN IMMEDIATE" : "SAVEPOINT kv_write");
        const LONG result = body();
        if (result != ERROR_SUCCESS) {
            undo();
            return result;
        }
        exec(own ? "COMMIT" : "RELEASE kv_write");
        return ERROR_SUCCESS;
    } catch (const SqlFailure& failure) {
        undo();
        return fail(failure.code, failure.message, true);
    }
}

bool RegistryStore::findChild(int64_t parent, const QString& name, Key* found) {
    Query query(*this, "SELECT id, access FROM keys WHERE parent = ?1 AND folded = ?2");
    query.bind(1, parent).bind(2, Folded(name));
    if (!query.next())
        return false;
    found->id = query.integer(0);
    found->access = static_cast<KeyAccess>(query.integer(1));
    return true;
}

bool RegistryStore::findKey(const RegistryKeyPath& key, Key* found) {
    Key current;
    {
        Query query(*this, "SELECT id, access FROM keys WHERE id = ?1");
        query.bind(1, RootId(key.root));
        if (!query.next())
            throw SqlFailure{SQLITE_CORRUPT, "a root key is missing"};
        current.id = query.integer(0);
        current.access = static_cast<KeyAccess>(query.integer(1));
    }
    for (const QString& component : key.components) {
        if (!findChild(current.id, component, &current))
            return false;
    }
    *found = current;
    return true;
}

LONG RegistryStore::findKeyFor(const RegistryKeyPath& key, uint32_t sam, Key* found) {
    if (!findKey(key, found))
        return ERROR_KEY_DELETED;  // it went away since the handle was opened
    return AccessGrants(found->access, sam) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

RegistryStore::Key RegistryStore::insertChild(int64_t parent, const QString& name) {
    Query insert(*this, "INSERT INTO keys(parent, name, folded, access) VALUES (?1, ?2, ?3, 0)");
    insert.bind(1, parent).bind(2, name).bind(3, Folded(name)).run();
    return Key{sqlite3_last_insert_rowid(m_db), KeyAccess::Full};
}

LONG RegistryStore::openKey(const RegistryKeyPath& key, uint32_t sam) {
    return read([&]() -> LONG {
        Key found;
        if (!findKey(key, &found))
            return ERROR_FILE_NOT_FOUND;
        return AccessGrants(found.access, sam) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    });
}

LONG RegistryStore::createKey(const RegistryKeyPath& base, const QStringList& sub, uint32_t sam,
                              bool mayCreate, bool* created) {
    bool madeNew = false;
    // Most calls find the key in place; only a missing key takes the write lock.
    const LONG existing = openKey(base.child(sub), sam);
    if (existing != ERROR_FILE_NOT_FOUND) {
        if (created)
            *created = false;
        return existing;
    }
    const LONG result = write([&]() -> LONG {
        madeNew = false;
        Key current;
        if (!findKey(base, &current))
            return ERROR_KEY_DELETED;
        for (const QString& component : sub) {
            Key child;
            if (findChild(current.id, component, &child)) {
                current = child;
                continue;
            }
            if (!mayCreate || current.access != KeyAccess::Full)
                return ERROR_ACCESS_DENIED;
            current = insertChild(current.id, component);
            madeNew = true;
        }
        return AccessGrants(current.access, sam) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    });
    if (created)
        *created = result == ERROR_SUCCESS && madeNew;
    return result;
}

LONG RegistryStore::queryValue(const RegistryKeyPath& key, const QString& name, DWORD* type,
                               QByteArray* data) {
    return read([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_QUERY_VALUE, &found); rc != ERROR_SUCCESS)
            return rc;
        Query query(*this, "SELECT type, data FROM key_values WHERE key = ?1 AND folded = ?2");
        query.bind(1, found.id).bind(2, Folded(name));
        if (!query.next())
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = DWORD(query.integer(0));
        if (data)
            *data = query.blob(1);
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::setValue(const RegistryKeyPath& key, const QString& name, DWORD type,
                             const QByteArray& data) {
    return write([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_SET_VALUE, &found); rc != ERROR_SUCCESS)
            return rc;
        // The first spelling of a name is kept, as enumeration shows it.
        Query upsert(*this,
                     "INSERT INTO key_values(key, name, folded, type, data)"
                     " VALUES (?1, ?2, ?3, ?4, ?5)"
                     " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type,"
                     " data = excluded.data");
        upsert.bind(1, found.id).bind(2, name).bind(3, Folded(name)).bind(4, int64_t(type));
        upsert.bindBlob(5, data).run();
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::deleteValue(const RegistryKeyPath& key, const QString& name) {
    return write([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_SET_VALUE, &found); rc != ERROR_SUCCESS)
            return rc;
        Query remove(*this, "DELETE FROM key_values WHERE key = ?1 AND folded = ?2");
        remove.bind(1, found.id).bind(2, Folded(name)).run();
        return sqlite3_changes(m_db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegistryStore::deleteKey(const RegistryKeyPath& key) {
    if (key.components.isEmpty())
        return ERROR_ACCESS_DENIED;  // the roots stay
    return write([&]() -> LONG {
        Key found;
        if (!findKey(key, &found))
            return ERROR_FILE_NOT_FOUND;
        {
            Query guarded(*this,
                          "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                          " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                          " SELECT COUNT(*) FROM keys JOIN tree USING(id) WHERE keys.access != 0");
            guarded.bind(1, found.id);
            if (guarded.next() && guarded.integer(0) > 0)
                return ERROR_ACCESS_DENIED;
        }
        Query values(*this,
                     "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                     " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                     " DELETE FROM key_values WHERE key IN tree");
        values.bind(1, found.id).run();
        Query keys(*this,
                   "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                   " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                   " DELETE FROM keys WHERE id IN tree");
        keys.bind(1, found.id).run();
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::enumKey(const RegistryKeyPath& key, DWORD index, QString* name) {
    return read([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_ENUMERATE_SUB_KEYS, &found); rc != ERROR_SUCCESS)
            return rc;
        Query query(*this,
                    "SELECT name FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
        query.bind(1, found.id).bind(2, int64_t(index));
        if (!query.next())
            return ERROR_NO_MORE_ITEMS;
        if (name)
            *name = query.text(0);
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::enumValue(const RegistryKeyPath& key, DWORD index, QString* name, DWORD* type) {
    return read([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_QUERY_VALUE, &found); rc != ERROR_SUCCESS)
            return rc;
        Query query(*this,
                    "SELECT name, type FROM key_values WHERE key = ?1 ORDER BY rowid"
                    " LIMIT 1 OFFSET ?2");
        query.bind(1, found.id).bind(2, int64_t(index));
        if (!query.next())
            return ERROR_NO_MORE_ITEMS;
        if (name)
            *name = query.text(0);
        if (type)
            *type = DWORD(query.integer(1));
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::setKeyAccess(const RegistryKeyPath& key, KeyAccess access) {
    if (key.components.isEmpty())
        return ERROR_ACCESS_DENIED;  // the roots stay open
    return write([&]() -> LONG {
        Key current;
        findKey(RegistryKeyPath{key.root, {}}, &current);
        for (const QString& component : key.components) {
            Key child;
            if (findChild(current.id, component, &child)) {
                current = child;
                continue;
            }
            current = insertChild(current.id, component);
        }
        Query update(*this, "UPDATE keys SET access = ?2 WHERE id = ?1");
        update.bind(1, current.id).bind(2, int64_t(access)).run();
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::keyAccess(const RegistryKeyPath& key, KeyAccess* access) {
    return read([&]() -> LONG {
        Key found;
        if (!findKey(key, &found))
            return ERROR_FILE_NOT_FOUND;
        *access = found.access;
        return ERROR_SUCCESS;
    });
}

RegistryStore::Transaction::Transaction(RegistryStore& store) : m_store(store) {
    m_store.m_mutex.lock();
    m_status = m_store.ensureOpen();
    if (m_status != ERROR_SUCCESS)
        return;
    try {
        m_store.exec(m_store.m_transactionDepth == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT kv_batch");
        m_open = true;
        ++m_store.m_transactionDepth;
    } catch (const SqlFailure& failure) {
        m_status = m_store.fail(failure.code, failure.message, true);
    }
}

RegistryStore::Transaction::~Transaction() {
    if (m_open) {
        --m_store.m_transactionDepth;
        if (m_store.m_db && !sqlite3_get_autocommit(m_store.m_db)) {
            const char* undo = m_store.m_transactionDepth == 0
                                   ? "ROLLBACK"
                                   : "ROLLBACK TO kv_batch; RELEASE kv_batch";
            sqlite3_exec(m_store.m_db, undo, nullptr, nullptr, nullptr);
        }
    }
    m_store.m_mutex.unlock();
}

LONG RegistryStore::Transaction::commit() {
    if (!m_open)
        return m_status;
    --m_store.m_transactionDepth;
    m_open = false;
    try {
        m_store.exec(m_store.m_transactionDepth == 0 ? "COMMIT" : "RELEASE kv_batch");
        m_status = ERROR_SUCCESS;
    } catch (const SqlFailure& failure) {
        if (m_store.m_transactionDepth == 0 && !sqlite3_get_autocommit(m_store.m_db))
            sqlite3_exec(m_store.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_status = m_store.fail(failure.code, failure.message, true);
    }
    return m_status;
}

}  // namespace kv
