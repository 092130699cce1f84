#pragma once
// The typed key/value tree behind the Win32-shaped registry calls, kept in one SQLite file.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/win/wintypes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

// The access right stored with a key: Read keys can be opened only for reading, None keys
// cannot be opened at all.
enum class KeyAccess { Full = 0, Read = 1, None = 2 };

enum class RegistryRoot { ClassesRoot = 0, CurrentUser = 1, LocalMachine = 2 };

// A key named by its root and its path components (original spelling). An open handle also
// carries the key's identity, so a key deleted and created again under the same path is told
// from the one the handle opened; 0 means whichever key has the path now.
struct RegistryKeyPath {
    RegistryRoot root = RegistryRoot::CurrentUser;
    QStringList components;
    int64_t id = 0;

    RegistryKeyPath child(const QStringList& more) const { return {root, components + more, 0}; }
};

// The registry's own limits: a key name of at most 255 characters, a tree at most 512 levels
// deep, a value name of at most 16,383 characters.
constexpr int kMaxKeyNameLength = 255;
constexpr int kMaxKeyDepth = 512;
constexpr int kMaxValueNameLength = 16383;

struct RegistryValue {
    QString name;
    DWORD type = 0;
    QByteArray data;
};

// Whether a key stored with `access` may be opened or used with the rights in `sam`.
bool AccessGrants(KeyAccess access, uint32_t sam);

// Splits a sub-key path into its components. One leading and one trailing backslash are
// tolerated; an empty or over-long component, or more components than the deepest key may
// have, is an error.
bool SplitRegistryPath(const QString& subKey, QStringList* components);

class RegistryStore {
public:
    // Without a path the store follows the environment variable KESTROVA_REGISTRY (read again
    // on every call), else the default file under the user's config folder.
    explicit RegistryStore(const QString& fixedPath = QString());
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The process-wide store used by the Win32-shaped calls.
    static RegistryStore& global();
    // The file the environment names, or the default location.
    static QString configuredPath();

    QString path() const;
    // Whether the database file exists; reads never create it, only writes do.
    bool exists() const;
    // The text of this thread's last failure on this store, naming the database file.
    QString lastError() const;
    // How long a call waits for another process's write lock. On the thread of a graphical
    // application a call waits at most a frame for the lock (of the file or of this store),
    // then fails with a clear error instead of freezing the window.
    void setBusyTimeout(int milliseconds);
    static constexpr int kGuiThreadWaitMilliseconds = 16;

    // Every call answers a Win32 result code. Write calls are one transaction each.
    // Opens an existing key: checks that it exists and that its stored access grants `sam`.
    // A base with an identity must still be that key (ERROR_KEY_DELETED otherwise). `id`
    // receives the opened key's identity.
    LONG openKey(const RegistryKeyPath& key, uint32_t sam);
    LONG openKey(const RegistryKeyPath& base, const QStringList& sub, uint32_t sam, int64_t* id);
    // Opens or creates `sub` below the existing key `base`. Missing keys are created when
    // `mayCreate` allows it and their parent's stored access is Full; names with control
    // characters and keys past the deepest level are refused (ERROR_INVALID_PARAMETER).
    LONG createKey(const RegistryKeyPath& base, const QStringList& sub, uint32_t sam,
                   bool mayCreate, bool* created, int64_t* id = nullptr);
    LONG queryValue(const RegistryKeyPath& key, const QString& name, DWORD* type, QByteArray* data);
    LONG setValue(const RegistryKeyPath& key, const QString& name, DWORD type,
                  const QByteArray& data);
    LONG deleteValue(const RegistryKeyPath& key, const QString& name);
    // Deletes the key with all its subkeys and values; every key of the tree must be Full.
    LONG deleteKey(const RegistryKeyPath& key);
    // Enumeration by index; a loop over the indexes in order costs one step per item.
    LONG enumKey(const RegistryKeyPath& key, DWORD index, QString* name);
    LONG enumValue(const RegistryKeyPath& key, DWORD index, QString* name, DWORD* type);
    // The whole key in one read: subkey names in enumeration order, values with their data.
    LONG subKeyNames(const RegistryKeyPath& key, QStringList* names);
    LONG values(const RegistryKeyPath& key, QList<RegistryValue>* values);
    LONG valueNames(const RegistryKeyPath& key, QStringList* names);
    // Administrative: sets the stored access, creating the key when missing.
    LONG setKeyAccess(const RegistryKeyPath& key, KeyAccess access);
    LONG keyAccess(const RegistryKeyPath& key, KeyAccess* access);

    // Groups several writes into one transaction (RAII). Writes on this thread inside it join
    // it; it rolls back unless commit() succeeds. Holds the store's lock and the file's write
    // lock for its lifetime, so other threads and processes wait: keep batches short.
    class Transaction {
    public:
        explicit Transaction(RegistryStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        LONG status() const { return m_status; }
        LONG commit();

    private:
        RegistryStore& m_store;
        LONG m_status = 0;
        bool m_locked = false;
        bool m_open = false;
    };

private:
    class Query;
    class Lock;
    struct Key {
        int64_t id = 0;
        KeyAccess access = KeyAccess::Full;
    };
    // Where the last enumeration step stopped, valid while the database is unchanged.
    struct Cursor {
        QString path;  // the key's path text
        int64_t key = 0;
        DWORD index = 0;
        int64_t rowid = 0;
        QString folded;
        uint32_t dataVersion = 0;
        int64_t changes = -1;
    };

    LONG ensureOpen(bool create);
    LONG openDatabase(const QString& path, bool create);
    LONG openPlaceholder(const QString& path);
    void closeDatabase();
    void migrateSchema(int version);
    int effectiveBusyTimeout() const;
    void applyBusyTimeout();
    LONG lockFailure();
    void clearLastFailure();
    void setLastError(const QString& text);
    Cursor& threadCursor(QHash<Qt::HANDLE, Cursor>& cursors);
    bool unchangedSince(const Cursor& cursor);
    void keepCursor(Cursor* cursor, const QString& path, int64_t key, DWORD index);
    template <typename F>
    LONG readInOneStatement(F&& body);
    void enableWal();
    void readSchemaMarks(int* applicationId, int* version, int* tables);
    void readSchemaMarksInTransaction(int* applicationId, int* version, int* tables);
    static void checkSchemaMarks(int applicationId, int version, int tables);
    // The file's marks, read and checked to be this store's (or a fresh file's); throws otherwise.
    void readCheckedSchemaMarks(int* applicationId, int* version);
    void createSchema();
    // Whether the file's marks are this store's at the current schema version.
    static bool schemaIsCurrent(int applicationId, int version);
    // Creates or migrates the schema in one write transaction.
    void setUpSchema();
    LONG fail(int sqliteCode, const QString& what, bool writing);
    template <typename F>
    LONG read(F&& body);
    // Whether the read that just failed can be served from the database file alone.
    bool mayReadFileAlone() const;
    // Whether a read is to be served from the file alone before trying the usual way.
    bool diskFullBeforeOpening();
    template <typename F>
    LONG readFileAlone(F&& body);
    template <typename F>
    LONG write(F&& body);

    sqlite3_stmt* prepared(const char* sql);
    void exec(const char* sql);
    // Looks the key up by its full path; with an identity, only that very key is found.
    bool findKey(const RegistryKeyPath& key, Key* found);
    // Finds an existing key for a value or enumeration call: ERROR_KEY_DELETED when it is
    // missing, ERROR_ACCESS_DENIED when its stored access does not grant `sam`.
    LONG findKeyFor(const RegistryKeyPath& key, uint32_t sam, Key* found);
    bool findPath(const QString& pathText, Key* found);
    Key insertChild(int64_t parent, const QString& name, const QString& pathText);
    // Whether missing keys on the way are made: never, only below keys with Full access (as
    // the calls do), or always (the administrative setKeyAccess).
    enum class CreateRule { Never, UnderFullKeys, Always };
    LONG walkAndCreate(const RegistryKeyPath& base, const QStringList& sub, CreateRule rule,
                       bool* madeNew, Key* reached);

    QString m_fixedPath;
    uint64_t m_serial;
    QString m_path;
    bool m_placeholder = false;  // an empty store in memory standing in for a missing file
    int m_busyTimeout = 5000;
    int m_appliedBusyTimeout = -1;
    int m_transactionDepth = 0;
    int m_lastFailure = 0;  // SQLite's code of the last failure
    bool m_openingToWrite = false;  // the file is being opened for a write
    sqlite3* m_db = nullptr;
    QHash<const char*, sqlite3_stmt*> m_statements;
    QHash<Qt::HANDLE, Cursor> m_valueCursors;  // per thread
    QHash<Qt::HANDLE, Cursor> m_keyCursors;
    mutable QRecursiveMutex m_mutex;
};

}  // namespace kv
