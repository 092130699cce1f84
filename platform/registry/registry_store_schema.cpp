// The registry database's schema: the marks that tell a file of ours from any other SQLite
// file, creating the tables and migrating a file of an older version.
#include <sqlite3.h>

#include <QString>

#include "platform/registry/registry_store.h"
#include "platform/registry/registry_store_query.h"

namespace kv {

namespace {

// Marks a database file as ours, so a foreign SQLite file is refused instead of altered.
constexpr int kApplicationId = 0x4B565247;  // "KVRG"
// 2: keys are found by their full path and never reuse the identity of a deleted key.
constexpr int kSchemaVersion = 2;

}  // namespace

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

void RegistryStore::readCheckedSchemaMarks(int* applicationId, int* version) {
    int tables = 0;
    readSchemaMarks(applicationId, version, &tables);
    checkSchemaMarks(*applicationId, *version, tables);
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

namespace {

// AUTOINCREMENT: a key created after another was deleted never takes its identity, so an
// open handle to the deleted key cannot reach the new one.
constexpr const char* kCreateKeysTable =
    "CREATE TABLE keys ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " access INTEGER NOT NULL DEFAULT 0,"
    " path TEXT NOT NULL)";

}  // namespace

void RegistryStore::createSchema() {
    exec(kCreateKeysTable);
    exec("CREATE UNIQUE INDEX keys_by_parent ON keys(parent, folded)");
    exec("CREATE UNIQUE INDEX keys_by_path ON keys(path)");
    exec(
        "CREATE TABLE key_values ("
        " key INTEGER NOT NULL,"
        " name TEXT NOT NULL,"
        " folded TEXT NOT NULL,"
        " type INTEGER NOT NULL,"
        " data BLOB NOT NULL)");
    exec("CREATE UNIQUE INDEX values_by_key ON key_values(key, folded)");
    // Serves the enumeration order (first written first) without sorting.
    exec("CREATE INDEX values_in_order ON key_values(key)");
    exec(
        "INSERT INTO keys(id, parent, name, folded, path) VALUES"
        " (1, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root', '1'),"
        " (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user', '2'),"
        " (3, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine', '3')");
    exec(QString("PRAGMA application_id=%1").arg(kApplicationId).toUtf8().constData());
    exec(QString("PRAGMA user_version=%1").arg(kSchemaVersion).toUtf8().constData());
}

bool RegistryStore::schemaIsCurrent(int applicationId, int version) {
    return applicationId == kApplicationId && version >= kSchemaVersion;
}

void RegistryStore::setUpSchema() {
    exec("BEGIN IMMEDIATE");
    try {
        // Another process may have set the file up meanwhile.
        int applicationId = 0;
        int version = 0;
        readCheckedSchemaMarks(&applicationId, &version);
        if (applicationId != kApplicationId)
            createSchema();
        else if (version < kSchemaVersion)
            migrateSchema(version);
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void RegistryStore::migrateSchema(int version) {
    if (version == 1) {
        // Version 1 found keys by walking from the root. Each key gets its full path; keys
        // deeper than the registry allows could not be reached by any call and are dropped.
        exec("ALTER TABLE keys RENAME TO keys_v1");
        exec("DROP INDEX keys_by_parent");
        exec(kCreateKeysTable);
        exec(QString("WITH RECURSIVE tree(id, path, depth) AS ("
                     " SELECT id, CAST(id AS TEXT), 0 FROM keys_v1 WHERE parent = 0"
                     " UNION ALL SELECT k.id, tree.path || '\\' || k.folded, tree.depth + 1"
                     " FROM keys_v1 k JOIN tree ON k.parent = tree.id WHERE tree.depth < %1)"
                     " INSERT INTO keys(id, parent, name, folded, access, path)"
                     " SELECT k.id, k.parent, k.name, k.folded, k.access, tree.path"
                     " FROM keys_v1 k JOIN tree USING(id)")
                 .arg(kMaxKeyDepth)
                 .toUtf8()
                 .constData());
        exec("DROP TABLE keys_v1");
        exec("DELETE FROM key_values WHERE key NOT IN (SELECT id FROM keys)");
        exec("CREATE UNIQUE INDEX keys_by_parent ON keys(parent, folded)");
        exec("CREATE UNIQUE INDEX keys_by_path ON keys(path)");
        exec("CREATE INDEX values_in_order ON key_values(key)");
    }
    exec(QString("PRAGMA user_version=%1").arg(kSchemaVersion).toUtf8().constData());
}

}  // namespace kv
