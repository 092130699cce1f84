#include "platform/registry/registry_store.h"
#include "platform/registry/registry_store_query.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <atomic>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/files/private_files.h"
#include "platform/registry/winreg.h"

namespace kv {

namespace {

int64_t RootId(RegistryRoot root) {
    return static_cast<int64_t>(root) + 1;
}

QString Folded(const QString& name) {
    return name.toCaseFolded();
}

// The indexed form of a key's full path: the root's id, then each folded name after a
// backslash (names never hold one).
QString PathText(const RegistryKeyPath& key) {
    QString text = QString::number(RootId(key.root));
    for (const QString& component : key.components)
        text += '\\' + Folded(component);
    return text;
}

// Key names hold printable text only: no control characters, and no half of a surrogate
// pair, which UTF-8 cannot carry.
bool IsUnfitKeyName(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.category() == QChar::Other_Control)
            return true;
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return true;
    }
    return false;
}

// Each thread keeps its own last failure per store, so one thread's error text never
// replaces the one another thread is about to show.
// Keyed by a serial number, not the address, so a store made where another one was does not
// inherit its text.
thread_local QHash<uint64_t, QString> lastErrors;
std::atomic<uint64_t> nextStoreSerial{1};

bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QGuiApplication") && QThread::currentThread() == app->thread();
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
    if (path.count('\\') >= kMaxKeyDepth)
        return false;
    const QStringList parts = path.split('\\');
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > kMaxKeyNameLength)
            return false;
    }
    *components = parts;
    return true;
}

// Takes the store's lock; on the window thread it waits at most a frame for it.
class RegistryStore::Lock {
public:
    explicit Lock(QRecursiveMutex& mutex) : m_mutex(mutex) {
        if (OnGuiThread()) {
            m_owned = m_mutex.tryLock(kGuiThreadWaitMilliseconds);
        } else {
            m_mutex.lock();
            m_owned = true;
        }
    }
    ~Lock() {
        if (m_owned)
            m_mutex.unlock();
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool owned() const { return m_owned; }
    // Hands the lock over to an object that unlocks it itself.
    void release() { m_owned = false; }

private:
    QRecursiveMutex& m_mutex;
    bool m_owned = false;
};

RegistryStore::RegistryStore(const QString& fixedPath)
    : m_fixedPath(fixedPath), m_serial(nextStoreSerial++) {}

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
    if (!m_fixedPath.isEmpty())
        return m_fixedPath;
    return configuredPath();
}

bool RegistryStore::exists() const {
    return QFileInfo(path()).isFile();
}

QString RegistryStore::lastError() const {
    return lastErrors.value(m_serial);
}

void RegistryStore::setLastError(const QString& text) {
    lastErrors.insert(m_serial, text);
}

void RegistryStore::setBusyTimeout(int milliseconds) {
    QMutexLocker lock(&m_mutex);
    m_busyTimeout = milliseconds;
    applyBusyTimeout();
}

int RegistryStore::effectiveBusyTimeout() const {
    return OnGuiThread() ? std::min(m_busyTimeout, kGuiThreadWaitMilliseconds) : m_busyTimeout;
}

void RegistryStore::applyBusyTimeout() {
    const int wanted = effectiveBusyTimeout();
    if (m_db && wanted != m_appliedBusyTimeout) {
        sqlite3_busy_timeout(m_db, wanted);
        m_appliedBusyTimeout = wanted;
    }
}

// Its own function so that scripts/tsan.sh can name this one write (tests/tsan.supp): the first
// a thread makes after taking the lock, which the sanitizer cannot see.
void RegistryStore::clearLastFailure() { m_lastFailure = SQLITE_OK; }

LONG RegistryStore::lockFailure() {
    setLastError(QString("The registry database \"%1\" is busy: another thread of this program "
                         "is writing to it. Try again in a moment.")
                     .arg(path()));
    return ERROR_CANTOPEN;
}

LONG RegistryStore::ensureOpen(bool create) {
    const QString wanted = path();
    if (m_db && m_transactionDepth > 0)
        return ERROR_SUCCESS;
    if (m_db && wanted == m_path) {
        // A stand-in for a missing file gives way once the file is there or is to be made.
        if (!m_placeholder || (!create && !QFileInfo(wanted).isFile())) {
            applyBusyTimeout();
            return ERROR_SUCCESS;
        }
    }
    closeDatabase();
    if (!create && !QFileInfo(wanted).isFile())
        return openPlaceholder(wanted);
    const LONG result = openDatabase(wanted, create);
    applyBusyTimeout();
    return result;
}

LONG RegistryStore::openPlaceholder(const QString& path) {
    // Reads of a store that does not exist see an empty one, and leave no file behind.
    m_path = path;
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        closeDatabase();
        setLastError(
            QString("The registry database \"%1\" cannot be read: out of memory").arg(path));
        return ERROR_CANTOPEN;
    }
    try {
        createSchema();
    } catch (const SqlFailure& failure) {
        closeDatabase();
        setLastError(
            QString("The registry database \"%1\" cannot be read: %2").arg(path, failure.message));
        return ERROR_CANTOPEN;
    }
    m_placeholder = true;
    return ERROR_SUCCESS;
}

LONG RegistryStore::openDatabase(const QString& path, bool create) {
    m_path = path;
    const QFileInfo info(path);
    if (create && !info.exists()) {
        // Only the default location is set up on first use; a folder the user named is used
        // as it is, so a mistyped name does not leave new folders behind.
        const bool isDefault =
            m_fixedPath.isEmpty() && qEnvironmentVariableIsEmpty("KESTROVA_REGISTRY");
        const QString folder = info.absolutePath();
        if (isDefault && !files::MakePrivateFolder(folder)) {
            setLastError(QString("The registry database \"%1\" cannot be created: cannot create "
                                 "the folder \"%2\"")
                             .arg(path, folder));
            return ERROR_CANTOPEN;
        }
        if (!QFileInfo(folder).isDir()) {
            setLastError(QString("The registry database \"%1\" cannot be created: the folder "
                                 "\"%2\" does not exist")
                             .arg(path, folder));
            return ERROR_CANTOPEN;
        }
    }
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const LONG result = fail(rc, message, false);
        closeDatabase();
        return result;
    }
    // Settings name the user's folders and files: the database is the user's alone, and so are
    // the log files SQLite makes beside it, which take the database's rights.
    if (m_fixedPath.isEmpty() && qEnvironmentVariableIsEmpty("KESTROVA_REGISTRY"))
        files::MakePrivateFolder(info.absolutePath());
    for (const char* suffix : {"", "-wal", "-shm"})
        files::MakePrivate(path + QLatin1String(suffix));
    sqlite3_busy_timeout(m_db, effectiveBusyTimeout());
    m_appliedBusyTimeout = effectiveBusyTimeout();
    try {
        // Look before changing anything: a file that is not ours is left exactly as it is.
        int applicationId = 0;
        int version = 0;
        readCheckedSchemaMarks(&applicationId, &version);
        enableWal();
        exec("PRAGMA synchronous=NORMAL");
        // A large import leaves a large write-ahead log; once it is checkpointed, give the
        // space back instead of keeping the file at its largest.
        exec("PRAGMA journal_size_limit=4194304");
        if (!schemaIsCurrent(applicationId, version))
            setUpSchema();
    } catch (const SqlFailure& failure) {
        m_openingToWrite = create;
        const LONG result = fail(failure.code, failure.message, false);
        m_openingToWrite = false;
        closeDatabase();
        return result;
    }
    return ERROR_SUCCESS;
}

void RegistryStore::enableWal() {
    // Switching a new file to WAL takes a lock that SQLite does not wait for, so a process
    // opening the file while another one sets it up or writes to it retries, as long as any
    // other lock would be waited for.
    const QDeadlineTimer deadline(effectiveBusyTimeout());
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

void RegistryStore::closeDatabase() {
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_placeholder = false;
    m_appliedBusyTimeout = -1;
    m_valueCursors.clear();
    m_keyCursors.clear();
}

LONG RegistryStore::fail(int sqliteCode, const QString& what, bool writing) {
    m_lastFailure = sqliteCode;
    LONG result;
    QString text;
    // SQLite tells a full disk apart only when the file itself cannot grow; the shared-memory
    // index that cannot grow is an I/O error whose system error says why.
    const int systemError = m_db ? sqlite3_system_errno(m_db) : 0;
    const bool diskFull = (sqliteCode & 0xff) == SQLITE_FULL ||
                          ((sqliteCode & 0xff) == SQLITE_IOERR && (systemError == ENOSPC || systemError == EDQUOT));
    switch (diskFull ? SQLITE_FULL : sqliteCode & 0xff) {
    case SQLITE_FULL:
        result = writing || m_openingToWrite ? ERROR_CANTWRITE : ERROR_CANTOPEN;
        text = writing || m_openingToWrite ? "The registry database \"%1\" cannot be written: the disk is full"
                       : "The registry database \"%1\" cannot be read: the disk is full";
        break;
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
    setLastError(diskFull ? text.arg(m_path) : text.arg(m_path, what));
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

bool RegistryStore::diskFullBeforeOpening() {
    // With no connection yet, reading as usual would first make the write-ahead log's files: on
    // a full disk the file is read alone from the start, and nothing is made beside it.
    if ((m_db && !m_placeholder) || m_transactionDepth > 0 || !QFileInfo(path()).isFile())
        return false;
    struct statvfs room {};
    if (::statvfs(QFile::encodeName(QFileInfo(path()).absolutePath()).constData(), &room) != 0 || room.f_bavail > 0)
        return false;
    m_lastFailure = SQLITE_FULL;
    return mayReadFileAlone();
}

bool RegistryStore::mayReadFileAlone() const {
    switch (m_lastFailure & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
        break;
    default:
        return false;
    }
    if (m_transactionDepth > 0 || !QFileInfo(path()).isFile())
        return false;
    // Everything committed is in the file itself only while the write-ahead log is empty.
    struct stat wal {};
    return ::stat(QFile::encodeName(path() + "-wal").constData(), &wal) != 0 || wal.st_size == 0;
}

template <typename F>
LONG RegistryStore::readFileAlone(F&& body) {
    // The write-ahead log's shared index must be made or grown to read as usual, which a full
    // disk or a read-only folder refuses. With the log empty the file holds everything, and it
    // is read as it stands, with no file made beside it. Such a connection sees no later change,
    // so it serves this one read only.
    closeDatabase();
    m_path = path();
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QFile::encodeName(m_path), "/") + "?immutable=1";
    LONG result;
    const int rc = sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        result = fail(rc, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc)), false);
    } else {
        try {
            int applicationId = 0;
            int version = 0;
            readCheckedSchemaMarks(&applicationId, &version);
            if (!schemaIsCurrent(applicationId, version))
                throw SqlFailure{SQLITE_CANTOPEN, "the file is not set up yet and cannot be set up now"};
            exec("BEGIN");
            result = body();
            exec("COMMIT");
        } catch (const SqlFailure& failure) {
            result = fail(failure.code, failure.message, false);
        }
    }
    closeDatabase();
    m_lastFailure = SQLITE_OK;
    return result;
}

template <typename F>
LONG RegistryStore::read(F&& body) {
    Lock lock(m_mutex);
    if (!lock.owned())
        return lockFailure();
    clearLastFailure();
    if (diskFullBeforeOpening())
        return readFileAlone(body);
    if (const LONG opened = ensureOpen(false); opened != ERROR_SUCCESS)
        return mayReadFileAlone() ? readFileAlone(body) : opened;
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
        const LONG result = fail(failure.code, failure.message, false);
        return own && mayReadFileAlone() ? readFileAlone(body) : result;
    }
}

template <typename F>
LONG RegistryStore::write(F&& body) {
    Lock lock(m_mutex);
    if (!lock.owned())
        return lockFailure();
    if (const LONG opened = ensureOpen(true); opened != ERROR_SUCCESS)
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

bool RegistryStore::findPath(const QString& pathText, Key* found) {
    Query query(*this, "SELECT id, access FROM keys WHERE path = ?1");
    query.bind(1, pathText);
    if (!query.next())
        return false;
    found->id = query.integer(0);
    found->access = static_cast<KeyAccess>(query.integer(1));
    return true;
}

bool RegistryStore::findKey(const RegistryKeyPath& key, Key* found) {
    Key match;
    if (!findPath(PathText(key), &match)) {
        if (key.components.isEmpty())
            throw SqlFailure{SQLITE_CORRUPT, "a root key is missing"};
        return false;
    }
    if (key.id != 0 && match.id != key.id)
        return false;  // deleted, and another key made under the same path since
    *found = match;
    return true;
}

LONG RegistryStore::findKeyFor(const RegistryKeyPath& key, uint32_t sam, Key* found) {
    if (!findKey(key, found))
        return ERROR_KEY_DELETED;  // it went away since the handle was opened
    return AccessGrants(found->access, sam) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

RegistryStore::Key RegistryStore::insertChild(int64_t parent, const QString& name,
                                              const QString& pathText) {
    Query insert(*this,
                 "INSERT INTO keys(parent, name, folded, access, path) VALUES (?1, ?2, ?3, 0, ?4)");
    insert.bind(1, parent).bind(2, name).bind(3, Folded(name)).bind(4, pathText).run();
    return Key{sqlite3_last_insert_rowid(m_db), KeyAccess::Full};
}

LONG RegistryStore::openKey(const RegistryKeyPath& key, uint32_t sam) {
    return openKey(key, {}, sam, nullptr);
}

LONG RegistryStore::openKey(const RegistryKeyPath& base, const QStringList& sub, uint32_t sam,
                            int64_t* id) {
    return read([&]() -> LONG {
        Key found;
        if (base.id != 0 && !findKey(base, &found))
            return ERROR_KEY_DELETED;
        if (!sub.isEmpty() || base.id == 0) {
            if (!findKey(base.child(sub), &found))
                return ERROR_FILE_NOT_FOUND;
        }
        if (!AccessGrants(found.access, sam))
            return ERROR_ACCESS_DENIED;
        if (id)
            *id = found.id;
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::walkAndCreate(const RegistryKeyPath& base, const QStringList& sub,
                                  CreateRule rule, bool* madeNew, Key* reached) {
    *madeNew = false;
    Key current;
    if (!findKey(base, &current))
        return ERROR_KEY_DELETED;
    // The path text of each level below the base, built once.
    QString path = PathText(base);
    QList<qsizetype> ends;
    ends.reserve(sub.size());
    for (const QString& component : sub) {
        path += '\\' + Folded(component);
        ends << path.size();
    }
    // The deepest level that exists already, looked for from the bottom: creating a key below
    // an existing one costs one look-up, not one per level.
    qsizetype existing = sub.size();
    for (; existing > 0; --existing) {
        Key found;
        if (findPath(path.left(ends.at(existing - 1)), &found)) {
            current = found;
            break;
        }
    }
    for (qsizetype level = existing; level < sub.size(); ++level) {
        if (rule == CreateRule::Never ||
            (rule == CreateRule::UnderFullKeys && current.access != KeyAccess::Full))
            return ERROR_ACCESS_DENIED;
        current = insertChild(current.id, sub.at(level), path.left(ends.at(level)));
        *madeNew = true;
    }
    *reached = current;
    return ERROR_SUCCESS;
}

LONG RegistryStore::createKey(const RegistryKeyPath& base, const QStringList& sub, uint32_t sam,
                              bool mayCreate, bool* created, int64_t* id) {
    if (created)
        *created = false;
    if (base.components.size() + sub.size() > kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;
    // Most calls find the key in place; only a missing key takes the write lock.
    const LONG existing = openKey(base, sub, sam, id);
    if (existing != ERROR_FILE_NOT_FOUND)
        return existing;
    for (const QString& component : sub) {
        if (component.isEmpty() || component.size() > kMaxKeyNameLength ||
            IsUnfitKeyName(component))
            return ERROR_INVALID_PARAMETER;
    }
    bool madeNew = false;
    const LONG result = write([&]() -> LONG {
        Key reached;
        if (const LONG rc =
                walkAndCreate(base, sub, mayCreate ? CreateRule::UnderFullKeys : CreateRule::Never,
                              &madeNew, &reached);
            rc != ERROR_SUCCESS)
            return rc;
        if (!AccessGrants(reached.access, sam))
            return ERROR_ACCESS_DENIED;
        if (id)
            *id = reached.id;
        return ERROR_SUCCESS;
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
    if (name.size() > kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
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
            return key.id != 0 ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
        // The tree is the key and every path below it: "path\..." sorts between "path\" and
        // "path]", so the path index serves it.
        const QString path = PathText(key);
        const QString below = path + '\\';
        const QString after = path + ']';
        {
            Query guarded(*this,
                          "SELECT COUNT(*) FROM keys WHERE (path = ?1 OR (path > ?2 AND path < ?3))"
                          " AND access != 0");
            guarded.bind(1, path).bind(2, below).bind(3, after);
            if (guarded.next() && guarded.integer(0) > 0)
                return ERROR_ACCESS_DENIED;
        }
        Query values(*this,
                     "DELETE FROM key_values WHERE key IN (SELECT id FROM keys WHERE path = ?1"
                     " OR (path > ?2 AND path < ?3))");
        values.bind(1, path).bind(2, below).bind(3, after).run();
        Query keys(*this, "DELETE FROM keys WHERE path = ?1 OR (path > ?2 AND path < ?3)");
        keys.bind(1, path).bind(2, below).bind(3, after).run();
        return ERROR_SUCCESS;
    });
}

namespace {

// Answered by a step that the enumeration cursor cannot serve; the caller counts afresh.
constexpr LONG kNotServed = -1;

}  // namespace

// Each thread's loop keeps its own place, so loops on two threads do not undo each other's.
RegistryStore::Cursor& RegistryStore::threadCursor(QHash<Qt::HANDLE, Cursor>& cursors) {
    const Qt::HANDLE thread = QThread::currentThreadId();
    if (cursors.size() >= 64 && !cursors.contains(thread))
        cursors.clear();  // threads come and go; their places need not outlive them
    return cursors[thread];
}

// Must run while a statement of the current read holds its snapshot.
bool RegistryStore::unchangedSince(const Cursor& cursor) {
    unsigned int version = 0;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return cursor.dataVersion == version && cursor.changes == sqlite3_total_changes64(m_db);
}

void RegistryStore::keepCursor(Cursor* cursor, const QString& path, int64_t key, DWORD index) {
    unsigned int version = 0;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    cursor->path = path;
    cursor->key = key;
    cursor->index = index;
    cursor->dataVersion = version;
    cursor->changes = sqlite3_total_changes64(m_db);
}

// A read of one statement needs no transaction of its own: the statement's snapshot is one.
template <typename F>
LONG RegistryStore::readInOneStatement(F&& body) {
    Lock lock(m_mutex);
    if (!lock.owned())
        return lockFailure();
    clearLastFailure();
    if (diskFullBeforeOpening())
        return kNotServed;
    if (const LONG opened = ensureOpen(false); opened != ERROR_SUCCESS)
        return mayReadFileAlone() ? kNotServed : opened;  // the whole read finds another way
    try {
        return body();
    } catch (const SqlFailure& failure) {
        const LONG result = fail(failure.code, failure.message, false);
        return mayReadFileAlone() ? kNotServed : result;
    }
}

// A loop over the indexes goes on from where the previous step stopped, in one statement that
// finds the key and the next item, as long as nothing changed meanwhile; any other index, or a
// changed database, is counted from the start.
LONG RegistryStore::enumKey(const RegistryKeyPath& key, DWORD index, QString* name) {
    const QString path = PathText(key);
    if (index > 0) {
        const LONG served = readInOneStatement([&]() -> LONG {
            Cursor& keyCursor = threadCursor(m_keyCursors);
            if (keyCursor.path != path || keyCursor.index + 1 != index)
                return kNotServed;
            Query query(*this,
                        "SELECT k.id, k.access, c.name, c.folded FROM keys k LEFT JOIN keys c"
                        " ON c.parent = k.id AND c.folded > ?2 WHERE k.path = ?1"
                        " ORDER BY c.folded LIMIT 1");
            query.bind(1, path).bind(2, keyCursor.folded);
            if (!query.next() || !unchangedSince(keyCursor) || query.integer(0) != keyCursor.key)
                return kNotServed;
            if (key.id != 0 && query.integer(0) != key.id)
                return ERROR_KEY_DELETED;
            if (!AccessGrants(static_cast<KeyAccess>(query.integer(1)), KEY_ENUMERATE_SUB_KEYS))
                return ERROR_ACCESS_DENIED;
            if (query.isNull(2)) {
                keyCursor = Cursor{};
                return ERROR_NO_MORE_ITEMS;
            }
            if (name)
                *name = query.text(2);
            keyCursor.folded = query.text(3);
            keyCursor.index = index;
            return ERROR_SUCCESS;
        });
        if (served != kNotServed)
            return served;
    }
    return read([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_ENUMERATE_SUB_KEYS, &found); rc != ERROR_SUCCESS)
            return rc;
        Cursor& keyCursor = threadCursor(m_keyCursors);
        Query query(*this,
                    "SELECT name, folded FROM keys WHERE parent = ?1"
                    " ORDER BY folded LIMIT 1 OFFSET ?2");
        query.bind(1, found.id).bind(2, int64_t(index));
        if (!query.next()) {
            keyCursor = Cursor{};
            return ERROR_NO_MORE_ITEMS;
        }
        if (name)
            *name = query.text(0);
        keyCursor.folded = query.text(1);
        keepCursor(&keyCursor, path, found.id, index);
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::enumValue(const RegistryKeyPath& key, DWORD index, QString* name, DWORD* type) {
    const QString path = PathText(key);
    if (index > 0) {
        const LONG served = readInOneStatement([&]() -> LONG {
            Cursor& valueCursor = threadCursor(m_valueCursors);
            if (valueCursor.path != path || valueCursor.index + 1 != index)
                return kNotServed;
            Query query(*this,
                        "SELECT k.id, k.access, v.name, v.type, v.rowid FROM keys k"
                        " LEFT JOIN key_values v ON v.key = k.id AND v.rowid > ?2"
                        " WHERE k.path = ?1 ORDER BY v.rowid LIMIT 1");
            query.bind(1, path).bind(2, valueCursor.rowid);
            if (!query.next() || !unchangedSince(valueCursor) ||
                query.integer(0) != valueCursor.key)
                return kNotServed;
            if (key.id != 0 && query.integer(0) != key.id)
                return ERROR_KEY_DELETED;
            if (!AccessGrants(static_cast<KeyAccess>(query.integer(1)), KEY_QUERY_VALUE))
                return ERROR_ACCESS_DENIED;
            if (query.isNull(2)) {
                valueCursor = Cursor{};
                return ERROR_NO_MORE_ITEMS;
            }
            if (name)
                *name = query.text(2);
            if (type)
                *type = DWORD(query.integer(3));
            valueCursor.rowid = query.integer(4);
            valueCursor.index = index;
            return ERROR_SUCCESS;
        });
        if (served != kNotServed)
            return served;
    }
    return read([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_QUERY_VALUE, &found); rc != ERROR_SUCCESS)
            return rc;
        Cursor& valueCursor = threadCursor(m_valueCursors);
        Query query(*this,
                    "SELECT name, type, rowid FROM key_values WHERE key = ?1 ORDER BY rowid"
                    " LIMIT 1 OFFSET ?2");
        query.bind(1, found.id).bind(2, int64_t(index));
        if (!query.next()) {
            valueCursor = Cursor{};
            return ERROR_NO_MORE_ITEMS;
        }
        if (name)
            *name = query.text(0);
        if (type)
            *type = DWORD(query.integer(1));
        valueCursor.rowid = query.integer(2);
        keepCursor(&valueCursor, path, found.id, index);
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::subKeyNames(const RegistryKeyPath& key, QStringList* names) {
    names->clear();
    return read([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_ENUMERATE_SUB_KEYS, &found); rc != ERROR_SUCCESS)
            return rc;
        Query query(*this, "SELECT name FROM keys WHERE parent = ?1 ORDER BY folded");
        query.bind(1, found.id);
        while (query.next())
            *names << query.text(0);
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::values(const RegistryKeyPath& key, QList<RegistryValue>* values) {
    values->clear();
    return read([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_QUERY_VALUE, &found); rc != ERROR_SUCCESS)
            return rc;
        Query query(*this, "SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY rowid");
        query.bind(1, found.id);
        while (query.next())
            values->append(RegistryValue{query.text(0), DWORD(query.integer(1)), query.blob(2)});
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::valueNames(const RegistryKeyPath& key, QStringList* names) {
    names->clear();
    return read([&]() -> LONG {
        Key found;
        if (const LONG rc = findKeyFor(key, KEY_QUERY_VALUE, &found); rc != ERROR_SUCCESS)
            return rc;
        Query query(*this, "SELECT name FROM key_values WHERE key = ?1 ORDER BY rowid");
        query.bind(1, found.id);
        while (query.next())
            *names << query.text(0);
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::setKeyAccess(const RegistryKeyPath& key, KeyAccess access) {
    if (key.components.isEmpty())
        return ERROR_ACCESS_DENIED;  // the roots stay open
    if (key.components.size() > kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;
    for (const QString& component : key.components) {
        if (IsUnfitKeyName(component))
            return ERROR_INVALID_PARAMETER;
    }
    return write([&]() -> LONG {
        bool madeNew = false;
        Key reached;
        if (const LONG rc = walkAndCreate(RegistryKeyPath{key.root, {}, 0}, key.components,
                                          CreateRule::Always, &madeNew, &reached);
            rc != ERROR_SUCCESS)
            return rc;
        Query update(*this, "UPDATE keys SET access = ?2 WHERE id = ?1");
        update.bind(1, reached.id).bind(2, int64_t(access)).run();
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
    Lock lock(m_store.m_mutex);
    if (!lock.owned()) {
        m_status = m_store.lockFailure();
        return;
    }
    lock.release();
    m_locked = true;
    m_status = m_store.ensureOpen(true);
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
    if (m_locked)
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
