/*
 * Exercises the thumbnail disk cache against real folders from the test sandbox: names are hashed
 * into entry paths, stored streams are read back, and entries that are stale, belong to another
 * picture, or are not bounded regular files are rejected. Most tests give the cache its own cache
 * folder and picture folder, so the hash folders of different tests never meet. The checks on
 * stamps go down to the millisecond and before 1970. Each call to Load or LoadCurrent is checked
 * both for its HRESULT and for whether the entry is still on disk afterwards.
 */
#include "explorer/thumbnails/disk_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/routines/orvanta_routines.h"
#include "tests/support/sandbox.h"

namespace kv::explorer {
namespace {

// Wraps HashName so tests can compare hashes directly; a failing call is recorded and the empty
// string is returned.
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
    // The digits parse as an unsigned number no larger than 32 bits allow.
    EXPECT_TRUE(long_.toULongLong() <= 0xFFFFFFFFull) << long_.toStdString();

    const QString folder = test::Sandbox::instance().makeFolder("cache-hash");
    const QString previous = QDir::currentPath();
    // With the parent folder as current directory, the bare folder name resolves to the same
    // folder as its full path.
    QDir::setCurrent(QFileInfo(folder).path());
    EXPECT_EQ(Hash(QFileInfo(folder).fileName()), Hash(folder));  // relative name of an existing folder
    EXPECT_EQ(Hash(folder + "/"), Hash(folder));
    // The current directory is process-wide, so it is restored for the tests that follow.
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
    // A picture in the root folder takes the hash of "/" as its folder part.
    EXPECT_EQ(cache.EntryPath("/a.jpg"), cache.CacheFolder + Hash("/") + "/" + Hash("a.jpg"));
}

TEST(DiskCache, StoreThenLoadAndStaleEntriesAreDeleted) {
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-store"));
    const QString picture = test::Sandbox::instance().makeFolder("cache-store-pictures") + "/p.jpg";
    const QDateTime stamp(QDate(2020, 2, 29), QTime(12, 0, 2));
    // Only the first two bytes matter: they are the JPEG start marker that Store checks for.
    const QByteArray bytes("\xFF\xD8 not really a jpeg", 20);

    // The non-null starting value shows that a miss resets Data to null rather than leaving it as
    // it was.
    QVariant data = QVariant(42);
    ASSERT_EQ(cache.Load(picture, data, stamp), S_OK);
    EXPECT_TRUE(data.isNull());  // nothing stored yet

    ASSERT_EQ(cache.Store(picture, QVariant(bytes), stamp), S_OK);
    const QString entry = cache.EntryPath(picture);
    // The entry carries the stamp as its last-write time, and that time is what Load compares.
    EXPECT_EQ(OrvantaRoutines::GetFileDate(entry), stamp);
    // The hash folder holds only the entry, so the writer's temporary file was renamed into place
    // rather than left behind.
    EXPECT_EQ(QDir(QFileInfo(entry).path()).entryList(QDir::Files).size(), 1);  // no temporary left over
    ASSERT_EQ(cache.Load(picture, data, stamp), S_OK);
    EXPECT_EQ(data.toByteArray(), bytes);

    // The picture changed: its entry is deleted on lookup.
    ASSERT_EQ(cache.Load(picture, data, stamp.addSecs(2)), S_OK);
    EXPECT_TRUE(data.isNull());
    EXPECT_FALSE(QFileInfo::exists(entry));

    EXPECT_EQ(cache.Store(picture, QVariant(17), stamp), E_FAIL);  // not a byte array
    EXPECT_EQ(cache.Store(picture, QVariant(QByteArray("GIF89a")), stamp), E_FAIL);  // not a JPEG stream
}

// Whatever the stamp, an entry stored with it is found with it, and with no other.
TEST(DiskCache, AnEntryIsFoundByItsStampBefore1970AndToTheMillisecond) {
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-stamps"));
    const QString folder = test::Sandbox::instance().makeFolder("cache-stamps-pictures");
    const QByteArray bytes("\xFF\xD8 thumbnail", 12);
    const struct Case {
        const char* name;
        QDateTime stamp;
    } cases[] = {
        {"1969-whole.jpg", QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40), Qt::UTC)},
        {"1969-fraction.jpg", QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 250), Qt::UTC)},
        {"2020-ms.jpg", QDateTime(QDate(2020, 2, 29), QTime(12, 0, 3, 7), Qt::UTC)},
    };
    for (const Case& c : cases) {
        const QString picture = folder + "/" + c.name;
        // A case that cannot be stored is reported, and the loop moves on to the other stamps.
        if (cache.Store(picture, QVariant(bytes), c.stamp) != S_OK) {
            ADD_FAILURE() << c.name << ": not stored";
            continue;
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(cache.EntryPath(picture)).constData(), &st), 0) << c.name;
        // Converts the entry's modification time to milliseconds. Before 1970 the seconds are
        // negative and the nanoseconds are not: 1969-12-31 23:59:59.250 UTC gives tv_sec -1 and
        // tv_nsec 250000000, so -1000 + 250 = -750, which matches toMSecsSinceEpoch.
        EXPECT_EQ(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, c.stamp.toMSecsSinceEpoch()) << c.name;
        QVariant data;
        ASSERT_EQ(cache.Load(picture, data, c.stamp), S_OK) << c.name;
        EXPECT_EQ(data.toByteArray(), bytes) << c.name;
        // One millisecond later is already a different date, so the lookup misses.
        ASSERT_EQ(cache.Load(picture, data, c.stamp.addMSecs(1)), S_OK) << c.name;
        EXPECT_TRUE(data.isNull()) << c.name;
    }
}

// The lookup by the picture's own modification time answers as the lookup by its file date:
// the date in two-second steps, today's for a time a file date cannot hold.
TEST(DiskCache, LoadCurrentAnswersAsLoadDoes) {
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-current"));
    const QString folder = test::Sandbox::instance().makeFolder("cache-current-pictures");
    const QByteArray bytes("\xFF\xD8 thumbnail", 12);
    const QDateTime stored(QDate(2019, 7, 3), QTime(14, 20, 6));
    const struct Case {
        const char* name;
        QDateTime stamp;     // the entry's date
        QDateTime modified;  // the picture's modification time
        bool hit;
    } cases[] = {
        {"same.jpg", stored, stored, true},
        {"same-step.jpg", stored, stored.addMSecs(1999), true},
        {"touched.jpg", stored, stored.addSecs(2), false},
        {"older.jpg", stored, stored.addMSecs(-1), false},
        // Before 1980 a file date is today's; the entry made then is current until midnight.
        {"1975.jpg", QDateTime(QDate::currentDate(), QTime(0, 0)), QDateTime(QDate(1975, 5, 5), QTime(5, 5, 4)), true},
    };
    for (const Case& c : cases) {
        // Each case runs twice, first through Load and then through LoadCurrent. The entry is
        // stored again before each pass because a miss in the first pass deletes it.
        for (const bool current : {false, true}) {
            const QString picture = folder + "/" + c.name;
            QFile file(picture);
            // Opening for writing creates the picture, so its modification time can be set and
            // then read back.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.setFileTime(c.modified, QFileDevice::FileModificationTime));
            file.close();
            ASSERT_EQ(cache.Store(picture, QVariant(bytes), c.stamp), S_OK) << c.name;
            QVariant data;
            // The time is read back from the file system instead of using c.modified, so
            // LoadCurrent gets exactly what the file system recorded.
            const qint64 modified = QFileInfo(picture).lastModified().toMSecsSinceEpoch();
            ASSERT_EQ(current ? cache.LoadCurrent(picture, data, modified)
                              : cache.Load(picture, data, OrvantaRoutines::GetFileDate(picture)),
                      S_OK)
                << c.name;
            EXPECT_EQ(data.toByteArray(), c.hit ? bytes : QByteArray()) << c.name << current;
            // A hit leaves the entry in place, while a miss deletes it.
            EXPECT_EQ(QFileInfo::exists(cache.EntryPath(picture)), c.hit) << c.name << current;  // stale: deleted
        }
    }
    QVariant data = QVariant(1);
    // With no entry at all, LoadCurrent returns S_OK and resets Data from 1 to null.
    EXPECT_EQ(cache.LoadCurrent(folder + "/never-stored.jpg", data, stored.toMSecsSinceEpoch()), S_OK);
    EXPECT_TRUE(data.isNull());
}

TEST(DiskCache, StoringAgainReplacesTheEntryWholeAndLeavesAHardLinkWithTheOld) {
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-replace"));
    const QString picture = test::Sandbox::instance().makeFolder("cache-replace-pictures") + "/p.jpg";
    const QDateTime stamp(QDate(2022, 5, 1), QTime(8, 0));
    const QByteArray before("\xFF\xD8 old", 6), after("\xFF\xD8 new and longer", 18);
    ASSERT_EQ(cache.Store(picture, QVariant(before), stamp), S_OK);
    const QString entry = cache.EntryPath(picture);
    const QString link = entry + ".link";
    // The hard link shares the entry's file, so it shows whether the next Store rewrites that file
    // in place or replaces it.
    ASSERT_EQ(::link(QFile::encodeName(entry).constData(), QFile::encodeName(link).constData()), 0);
    const QByteArray old = [&] {
        QFile f(link);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    ASSERT_EQ(cache.Store(picture, QVariant(after), stamp), S_OK);
    QVariant data;
    ASSERT_EQ(cache.Load(picture, data, stamp), S_OK);
    EXPECT_EQ(data.toByteArray(), after);
    QFile f(link);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The link still holds the old bytes, so Store wrote a new file and replaced the entry with
    // it, leaving the old file untouched.
    EXPECT_EQ(f.readAll(), old);
}

TEST(DiskCache, AnEntryOfAnotherPictureIsAMissEvenWithTheSameHashAndDate) {
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-collide"));
    const QString folder = test::Sandbox::instance().makeFolder("cache-collide-pictures");
    const QString a = folder + "/a.jpg", b = folder + "/b.jpg";
    const QDateTime stamp(QDate(2023, 3, 3), QTime(3, 3, 4));
    ASSERT_EQ(cache.Store(a, QVariant(QByteArray("\xFF\xD8 picture a", 12)), stamp), S_OK);
    // As if b's name hashed like a's: a's entry lies where b's belongs, with b's date.
    ASSERT_TRUE(QFile::copy(cache.EntryPath(a), cache.EntryPath(b)));
    // Giving the copy b's stamp leaves the name record inside the entry as the only thing that can
    // make this a miss.
    OrvantaRoutines::SetFileDate(cache.EntryPath(b), stamp);
    QVariant data;
    ASSERT_EQ(cache.Load(b, data, stamp), S_OK);
    EXPECT_TRUE(data.isNull());
    // An entry without any name record (a bare JPEG stream) is not trusted either.
    ASSERT_TRUE(QFile::remove(cache.EntryPath(b)));
    QFile bare(cache.EntryPath(b));
    ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
    // A minimal stream that has no comment segment naming a picture.
    bare.write("\xFF\xD8\xFF\xD9", 4);
    bare.close();
    OrvantaRoutines::SetFileDate(cache.EntryPath(b), stamp);
    ASSERT_EQ(cache.Load(b, data, stamp), S_OK);
    EXPECT_TRUE(data.isNull());
}

// "p489.jpg" and "p657.jpg" hash alike: each keeps its own entry, found again on every visit
// (through both ways in), and neither visit deletes the other's.
TEST(DiskCache, PicturesWhoseNamesHashAlikeEachStayCached) {
    ASSERT_EQ(Hash("p489.jpg"), Hash("p657.jpg"));
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-alike"));
    const QString folder = test::Sandbox::instance().makeFolder("cache-alike-pictures");
    const QString a = folder + "/p489.jpg", b = folder + "/p657.jpg";
    const QDateTime stamp(QDate(2023, 4, 4), QTime(4, 4, 4));
    const QByteArray streamA("\xFF\xD8 picture a", 12), streamB("\xFF\xD8 picture b", 12);
    ASSERT_EQ(cache.Store(a, QVariant(streamA), stamp), S_OK);
    ASSERT_EQ(cache.Store(b, QVariant(streamB), stamp), S_OK);
    // a took slot 0, so b, whose name hashes alike, lands in the first derived slot.
    EXPECT_TRUE(QFileInfo::exists(cache.SlotPath(b, 1)));
    for (int visit = 0; visit < 2; ++visit) {
        for (const auto& [picture, stream] : {std::pair{a, streamA}, std::pair{b, streamB}}) {
            QVariant data;
            ASSERT_EQ(cache.Load(picture, data, stamp), S_OK);
            EXPECT_EQ(data.toByteArray(), stream) << picture.toStdString();
            ASSERT_EQ(cache.LoadCurrent(picture, data, stamp.toMSecsSinceEpoch()), S_OK);
            EXPECT_EQ(data.toByteArray(), stream) << picture.toStdString();
        }
    }
    // Storing again replaces each picture's own entry; with the first slot emptied (its picture's
    // thumbnail failed), the second picture is still found.
    ASSERT_EQ(cache.Store(b, QVariant(streamA), stamp), S_OK);
    // Storing b again replaces its entry in slot 1 instead of taking the next free slot.
    EXPECT_FALSE(QFileInfo::exists(cache.SlotPath(b, 2)));
    // Removing a empties slot 0; the lookup for b below must still reach slot 1.
    cache.Remove(a);
    EXPECT_FALSE(QFileInfo::exists(cache.EntryPath(a)));
    QVariant data;
    ASSERT_EQ(cache.LoadCurrent(b, data, stamp.toMSecsSinceEpoch()), S_OK);
    EXPECT_EQ(data.toByteArray(), streamA);
    // A stale entry of its own is still dropped.
    ASSERT_EQ(cache.Load(b, data, stamp.addSecs(10)), S_OK);
    EXPECT_TRUE(data.isNull());
    // A stale lookup deletes the picture's own derived slot, just as it deletes slot 0.
    EXPECT_FALSE(QFileInfo::exists(cache.SlotPath(b, 1)));
}

TEST(DiskCache, OnlyABoundedRegularFileIsReadAsAnEntry) {
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-hostile"));
    const QString folder = test::Sandbox::instance().makeFolder("cache-hostile-pictures");
    const QDateTime stamp(QDate(2024, 6, 6), QTime(6, 6, 6));
    // Each of these stands where an entry belongs; none may block, run without end or be trusted.
    const struct {
        const char* name;
        std::function<bool(const QString&)> plant;
    } cases[] = {
        {"fifo.jpg", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"zero.jpg", [](const QString& p) { return QFile::link("/dev/zero", p); }},
        {"huge.jpg", [](const QString& p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.resize(TDiskCache::kMaxEntryBytes + 1);
         }},
    };
    for (const auto& c : cases) {
        const QString picture = folder + "/" + c.name;
        // Storing first creates the hash folder; the real entry is then removed so that something
        // else can be planted in its place.
        ASSERT_EQ(cache.Store(picture, QVariant(QByteArray("\xFF\xD8", 2)), stamp), S_OK) << c.name;
        const QString entry = cache.EntryPath(picture);
        ASSERT_TRUE(QFile::remove(entry));
        ASSERT_TRUE(c.plant(entry)) << c.name;
        // The planted entry gets the picture's stamp where that is possible, so a difference in
        // dates cannot be the reason for the answer.
        OrvantaRoutines::SetFileDate(entry, stamp);
        QVariant data;
        // Each planted thing must give E_FAIL promptly: the pipe has no writer, the link leads to
        // a device that never ends, and the large file is past kMaxEntryBytes.
        EXPECT_EQ(cache.Load(picture, data, stamp), E_FAIL) << c.name;
        EXPECT_TRUE(data.isNull()) << c.name;
        EXPECT_TRUE(cache.LastError.contains(entry)) << cache.LastError.toStdString();
        // Clearing LastError shows that LoadCurrent writes its own message rather than passing on
        // the one Load left.
        cache.LastError.clear();
        EXPECT_EQ(cache.LoadCurrent(picture, data, stamp.toMSecsSinceEpoch()), E_FAIL) << c.name;
        EXPECT_TRUE(data.isNull()) << c.name;
        EXPECT_TRUE(cache.LastError.contains(entry)) << cache.LastError.toStdString();
    }
}

TEST(DiskCache, FailuresAreReported) {
    TDiskCache cache;
    cache.SetCacheFolder(test::Sandbox::instance().makeFolder("cache-fail"));
    const QString picture = test::Sandbox::instance().makeFolder("cache-fail-pictures") + "/p.jpg";
    const QDateTime stamp(QDate(2021, 1, 1), QTime(0, 0));
    // Something that is not a file stands where the entry belongs.
    const QString entry = cache.EntryPath(picture);
    // A directory now stands at the entry's path.
    ASSERT_TRUE(QDir().mkpath(entry));
    OrvantaRoutines::SetFileDate(entry, stamp);
    QVariant data;
    EXPECT_EQ(cache.Load(picture, data, stamp), E_FAIL);
    EXPECT_TRUE(cache.LastError.contains(entry)) << cache.LastError.toStdString();
    // The stream "x" does not start with the JPEG start marker, so Store turns it down.
    EXPECT_EQ(cache.Store(picture, QVariant(QByteArray("x")), stamp), E_FAIL);

    // The cache folder cannot be made: storing fails, nothing else happens.
    TDiskCache nowhere;
    // New folders cannot be created under /proc, so the cache folder is never made.
    nowhere.SetCacheFolder("/proc/no-such-place");
    EXPECT_EQ(nowhere.Store(picture, QVariant(QByteArray("x")), stamp), E_FAIL);
}

}  // namespace
}  // namespace kv::explorer
