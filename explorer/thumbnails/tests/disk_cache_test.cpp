#include "explorer/thumbnails/disk_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "explorer/routines/orvanta_routines.h"
#include "tests/support/sandbox.h"

namespace kv::explorer {
namespace {

QString Hash(const QString& name) {
    QString hash;
    EXPECT_EQ(TDiskCache::HashName(name, hash), S_OK);
    return hash;
}

TEST(DiskCache, HashNameKeepsCaseAndHashesFoldersByTheirFullPath) {
    EXPECT_EQ(Hash("abc"), "110586");
    EXPECT_EQ(Hash(""), "0");
    EXPECT_NE(Hash("photo.jpg"), Hash("Photo.jpg"));
    // 32-bit unsigned: long names wrap and stay non-negative decimal digits.
    const QString long_ = Hash(QString(500, QLatin1Char('z')));
    EXPECT_TRUE(long_.toULongLong() <= 0xFFFFFFFFull) << long_.toStdString();

    const QString folder = test::Sandbox::instance().makeFolder("cache-hash");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QFileInfo(folder).path());
    EXPECT_EQ(Hash(QFileInfo(folder).fileName()), Hash(folder));  // relative name of an existing folder
    EXPECT_EQ(Hash(folder + "/"), Hash(folder));
    QDir::setCurrent(previous);
}

TEST(DiskCache, EntryPathIsFolderHashThenNameHash) {
    TDiskCache cache;
    const QString base = test::Sandbox::instance().makeFolder("cache-base");
    cache.SetCacheFolder(base);
    EXPECT_EQ(cache.CacheFolder, base + "/Thumbnails/");
    EXPECT_TRUE(QFileInfo(cache.CacheFolder).isDir());
    const QString pictures = test::Sandbox::instance().makeFolder("cache-pictures");
    EXPECT_EQ(cache.EntryPath(pictures + "/a.jpg"), cache.CacheFolder + Hash(pictures) + "/" + Hash("a.jpg"));
    EXPECT_EQ(cache.EntryPath("/a.jpg"), cache.CacheFolder + Hash("/") + "/" + Hash("a.jpg"));
}

TEST(DiskCache, StoreThenLoadAndStaleEntriesAreDeleted) {
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-store"));
    const QString picture = test::Sandbox::instance().makeFolder("cache-store-pictures") + "/p.jpg";
    const QDateTime stamp(QDate(2020, 2, 29), QTime(12, 0, 2));
    const QByteArray bytes("\xFF\xD8 not really a jpeg", 20);

    QVariant data = QVariant(42);
    ASSERT_EQ(cache.Load(picture, data, stamp), S_OK);
    EXPECT_TRUE(data.isNull());  // nothing stored yet

    ASSERT_EQ(cache.Store(picture, QVariant(bytes), stamp), S_OK);
    const QString entry = cache.EntryPath(picture);
    EXPECT_EQ(OrvantaRoutines::GetFileDate(entry), stamp);
    EXPECT_EQ(QDir(QFileInfo(entry).path()).entryList(QDir::Files).size(), 1);  // no temporary left over
    ASSERT_EQ(cache.Load(picture, data, stamp), S_OK);
    EXPECT_EQ(data.toByteArray(), bytes);

    // The picture changed: its entry is deleted on lookup.
    ASSERT_EQ(cache.Load(picture, data, stamp.addSecs(2)), S_OK);
    EXPECT_TRUE(data.isNull());
    EXPECT_FALSE(QFileInfo::exists(entry));

    EXPECT_EQ(cache.Store(picture, QVariant(17), stamp), E_FAIL);  // not a byte array
}

TEST(DiskCache, FailuresAreReported) {
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-fail"));
    const QString picture = test::Sandbox::instance().makeFolder("cache-fail-pictures") + "/p.jpg";
    const QDateTime stamp(QDate(2021, 1, 1), QTime(0, 0));
    // Something that is not a file stands where the entry belongs.
    const QString entry = cache.EntryPath(picture);
    ASSERT_TRUE(QDir().mkpath(entry));
    OrvantaRoutines::SetFileDate(entry, stamp);
    QVariant data;
    EXPECT_EQ(cache.Load(picture, data, stamp), E_FAIL);
    EXPECT_TRUE(cache.LastError.contains(entry)) << cache.LastError.toStdString();
    EXPECT_EQ(cache.Store(picture, QVariant(QByteArray("x")), stamp), E_FAIL);

    // The cache folder cannot be made: storing fails, nothing else happens.
    TDiskCache nowhere;
    nowhere.SetCacheFolder("/proc/no-such-place");
    EXPECT_EQ(nowhere.Store(picture, QVariant(QByteArray("x")), stamp), E_FAIL);
}

}  // namespace
}  // namespace kv::explorer
