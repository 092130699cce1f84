// The registry on a full disk, through an SQLite file layer that behaves as a full disk does:
// files can be opened, but nothing can grow, the shared-memory index of the write-ahead log
// included, and the system error is ENOSPC.
#include "platform/registry/registry_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "platform/registry/tests/registry_test_fixture.h"
#include "platform/registry/winreg.h"

namespace {

using kv::RegistryKeyPath;
using kv::RegistryRoot;
using kv::RegistryStore;

// Sits at the start of the block of szOsFile bytes that SQLite reserves for each open file, so the
// sqlite3_file pointer every method receives can be cast to it. The real layer's file follows in
// the same block, and name keeps the database path so the -shm file beside it can be found.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // the real layer's file, right after this header
    char name[1024];
};

// These are globals because the io methods receive only the file pointer. g_real is the layer
// every call passes on to, and g_full switches the full-disk behaviour for all open files at once.
sqlite3_vfs* g_real = nullptr;
bool g_full = false;

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }

// Returns -1 when stat fails, for instance while the -shm file does not exist yet, so ShmMap
// treats a missing file as too small.
qint64 SizeOf(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? qint64(st.st_size) : -1;
}

// Only a write that would grow the file is refused. On an 8192-byte file, 4096 bytes at offset
// 4096 pass, while the same write at offset 8192 gets SQLITE_FULL.
int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_int64 size = 0;
    Real(file)->pMethods->xFileSize(Real(file), &size);
    if (g_full && offset + amount > size) return SQLITE_FULL;
    return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
}

// Shrinking, or keeping the same size, still passes.
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_int64 current = 0;
    Real(file)->pMethods->xFileSize(Real(file), &current);
    if (g_full && size > current) return SQLITE_FULL;
    return Real(file)->pMethods->xTruncate(Real(file), size);
}

// Region r of regionSize bytes needs (r+1)*regionSize bytes of the -shm file, so region 1 of 32768
// needs 65536. When SQLite asks to extend a shorter file, no mapping is handed back.
int ShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** memory) {
    const QByteArray shm = QByteArray(reinterpret_cast<ShimFile*>(file)->name) + "-shm";
    if (g_full && extend && SizeOf(shm.constData()) < qint64(region + 1) * regionSize) {
        *memory = nullptr;
        return SQLITE_IOERR_SHMSIZE;
    }
    return Real(file)->pMethods->xShmMap(Real(file), region, regionSize, extend, memory);
}

// Every other method passes through.
int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), d, n, o); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckLock(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int Control(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Device(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

// Version 3 makes SQLite route the shared-memory and fetch entries through the shim too. The
// entries must follow the field order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,       Close,      Read,      Write,    Truncate,   Sync,
                                     FileSize, Lock,      Unlock,    CheckLock, Control,   SectorSize,
                                     Device,   ShmMap,    ShmLock,   ShmBarrier, ShmUnmap, Fetch,
                                     Unfetch};

// pMethods is set only when the real open succeeded and produced methods, because SQLite calls
// xClose on any file whose pMethods is set, even after a failed open.
int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    std::snprintf(shim->name, sizeof shim->name, "%s", name ? name : "");
    const int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    file->pMethods = rc == SQLITE_OK && shim->real->pMethods ? &kMethods : nullptr;
    return rc;
}

// While the disk is full, the system error reported is ENOSPC, which lets the store's message say
// that the disk is full.
int LastError(sqlite3_vfs*, int, char*) { return g_full ? ENOSPC : errno; }

// Puts the full-disk layer in place as SQLite's default for the life of the object.
class FullDiskLayer {
public:
    // Copies the default layer, so deleting, access checks and other calls go straight to it; only
    // opening, the last error and the per-file size change. The 1 makes this layer the default for
    // new connections.
    FullDiskLayer() {
        g_real = sqlite3_vfs_find(nullptr);
        m_vfs = *g_real;
        m_vfs.zName = "kv-full-disk";
        m_vfs.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
        m_vfs.xOpen = Open;
        m_vfs.xGetLastError = LastError;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    // Clears g_full first so no later test finds a full disk, then makes the real layer the
    // default again.
    ~FullDiskLayer() {
        g_full = false;
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(g_real, 1);
    }

private:
    sqlite3_vfs m_vfs{};
};

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using RegistryFullDiskTest = kv::test::RegistryFixture;

TEST_F(RegistryFullDiskTest, ReadsGoOnAndAWriteSaysTheDiskIsFull) {
    FullDiskLayer layer;
    const QString path = databasePath();
    const RegistryKeyPath software{RegistryRoot::CurrentUser, {"Software"}};
    const RegistryKeyPath options{RegistryRoot::CurrentUser, {"Software", "Options"}};
    {
        RegistryStore store(path);
        bool created = false;
        ASSERT_EQ(store.createKey(RegistryKeyPath{RegistryRoot::CurrentUser, {}}, {"Software", "Options"},
                                  KEY_ALL_ACCESS, true, &created),
                  ERROR_SUCCESS);
        ASSERT_EQ(store.setValue(options, "Language", REG_SZ, "2"), ERROR_SUCCESS);
    }  // the last connection is gone: the file alone holds everything
    // Taken while no connection is open, so it is the whole stored state; it is compared at the
    // end to show the refused writes changed no byte.
    const QByteArray before = ReadFile(path);
    // Switched on only now, because creating the key and value had to grow the file.
    g_full = true;

    RegistryStore store(path);
    DWORD type = 0;
    QByteArray data;
    ASSERT_EQ(store.queryValue(options, "Language", &type, &data), ERROR_SUCCESS) << store.lastError().toStdString();
    EXPECT_EQ(data, "2");
    QStringList names;
    ASSERT_EQ(store.subKeyNames(software, &names), ERROR_SUCCESS);
    EXPECT_EQ(names, QStringList("Options"));
    DWORD index0 = 0;
    QString name;
    EXPECT_EQ(store.enumValue(options, index0, &name, &type), ERROR_SUCCESS);
    EXPECT_EQ(store.enumValue(options, 1, &name, &type), ERROR_NO_MORE_ITEMS);

    // The write would have to grow the database or its log, so it fails with ERROR_CANTWRITE.
    EXPECT_EQ(store.setValue(options, "Language", REG_SZ, "3"), ERROR_CANTWRITE);
    EXPECT_EQ(store.lastError(), QString("The registry database \"%1\" cannot be written: the disk is full").arg(path));
    {
        // Starting a transaction already fails on the full disk, before anything is changed.
        RegistryStore::Transaction dialog(store);
        EXPECT_NE(dialog.status(), ERROR_SUCCESS);
        EXPECT_TRUE(store.lastError().endsWith("the disk is full")) << store.lastError().toStdString();
    }
    EXPECT_EQ(ReadFile(path), before);

    // Room again: the store works as before.
    g_full = false;
    // The same store object accepts the write once there is room again, so the failures left
    // nothing behind in it.
    EXPECT_EQ(store.setValue(options, "Language", REG_SZ, "3"), ERROR_SUCCESS) << store.lastError().toStdString();
    ASSERT_EQ(store.queryValue(options, "Language", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, "3");
}

}  // namespace
