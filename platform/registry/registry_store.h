#pragma once
// The typed key/value tree behind the Win32-shaped registry calls, kept in one SQLite file.
#include <QByteArray>
#include <QHash>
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

// A key named by its root and its path components (original spelling).
struct RegistryKeyPath {
    RegistryRoot root = RegistryRoot::CurrentUser;
    QStringList components;

    RegistryKeyPath child(const QStringList& more) const { return {root, components + more}; }
};

struct RegistryValue {
    QString name;
    DWORD type = 0;
    QByteArray data;
};

// Whether a key stored with `access` may be opened or used with the rights in `sam`.
bool AccessGrants(KeyAccess access, uint32_t sam);

// Splits a sub-key path into its components. One leading and one trailing backslash are
// tolerated; an empty or over-long component is an error.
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
    // The text of the last failure on this store, naming the database file.
    QString lastError() const;
    void setBusyTimeout(int milliseconds);

    // Every call answers a Win32 result code. Write calls are one transaction each.
    // Opens an existing key: checks that it exists and that its stored access grants `sam`.
    LONG openKey(const RegistryKeyPath& key, uint32_t sam);
    // Opens or creates `sub` below the existing key `base`. Missing keys are created when
    // `mayCreate` allows it and their parent's stored access is Full.
    LONG createKey(const RegistryKeyPath& base, const QStringList& sub, uint32_t sam,
                   bool mayCreate, bool* created);
    LONG queryValue(const RegistryKeyPath& key, const QString& name, DWORD* type, QByteArray* data);
    LONG setValue(const RegistryKeyPath& key, const QString& name, DWORD type,
                  const QByteArray& data);
    LONG deleteValue(const RegistryKeyPath& key, const QString& name);
    // Deletes the key with all its subkeys and values; every key of the tree must be Full.
    LONG deleteKey(const RegistryKeyPath& key);
    LONG enumKey(const RegistryKeyPath& key, DWORD index, QString* name);
    LONG enumValue(const RegistryKeyPath& key, DWORD index, QString* name, DWORD* type);
    // Administrative: sets the stored access, creating the key when missing.
    LONG setKeyAccess(const RegistryKeyPath& key, KeyAccess access);
    LONG keyAccess(const RegistryKeyPath& key, KeyAccess* access);

    // Groups several writes into one transaction (RAII). Writes on this thread inside it join
    // it; it rolls back unless commit() succeeds. Holds the store's lock for its lifetime.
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
        bool m_open = false;
    };

private:
    class Query;
    struct Key {
        int64_t id = 0;
        KeyAccess access = KeyAccess::Full;
    };

    LONG ensureOpen();
    LONG openDatabase(const QString& path);
    void closeDatabase();
    void enableWal();
    void readSchemaMarks(int* applicationId, int* version, int* tables);
    void readSchemaMarksInTransaction(int* applicationId, int* version, int* tables);
    static void checkSchemaMarks(int applicationId, int version, int tables);
    void createSchema();
    LONG fail(int sqliteCode, const QString& what, bool writing);
    template <typename F>
    LONG read(F&& body);
    template <typename F>
    LONG write(F&& body);

    sqlite3_stmt* prepared(const char* sql);
    void exec(const char* sql);
    bool findKey(const RegistryKeyPath& key, Key* found);
    bool findChild(int64_t parent, const QString& name, Key* found);
    // Finds an existing key for a value or enumeration call: ERROR_KEY_DELETED when it is
    // missing, ERROR_ACCESS_DENIED when its stored access does not grant `sam`.
    LONG findKeyFor(const RegistryKeyPath& key, uint32_t sam, Key* found);
    Key insertChild(int64_t parent, const QString& name);

    QString m_fixedPath;
    QString m_path;
    QString m_lastError;
    int m_busyTimeout = 5000;
    int m_transactionDepth = 0;
    sqlite3* m_db = nullptr;
    QHash<const char*, sqlite3_stmt*> m_statements;
    mutable QRecursiveMutex m_mutex;
};

}  // namespace kv
