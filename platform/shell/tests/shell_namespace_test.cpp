/*
 * Tests the shell namespace over the real file system. Paths parse into ID lists that start at My
 * Computer and turn back into the same paths. FileSystemShellFolder enumerates children, reports
 * attributes, display names and sort order, and the desktop, special folders and mount points are
 * reached through it. Each test makes its files in a Sandbox folder and binds a folder from the
 * desktop through BindPath, then reads children through Names or the raw IEnumIDList. Overrides
 * for the desktop directory and the mount points are reset at the end of the test that sets them.
 * FakeShellFolder covers failures the real file system cannot easily produce.
 */
#include <gtest/gtest.h>

#include "platform/shell/tests/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/fake_shell_folder.h"
#include "platform/shell/file_system_folder.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

using namespace kv::shell;

namespace {

// Fills the file with size copies of 'x', so the size reported later is exactly size bytes.
void WriteFile(const QString& path, qint64 size) { kv::test::WriteFile(path, QByteArray(size, 'x')); }

// Parses the path into an ID list, then binds that list from the desktop folder. Either failure
// returns null, and pidlOut is written only when both steps succeed.
ShellFolderPtr BindPath(const QString& path, ItemIdList* pidlOut = nullptr) {
    ItemIdList pidl;
    if (!GetPIDLFromPath(0, path, pidl)) return nullptr;
    ShellFolderPtr desktop, folder;
    SHGetDesktopFolder(desktop);
    if (FAILED(desktop->BindToObject(pidl, folder))) return nullptr;
    if (pidlOut) *pidlOut = pidl;
    return folder;
}

// Names are sorted so results do not depend on directory order. data keeps the enumeration order,
// which the sort does not touch. A failed enumeration gives the single entry "<failed>", so the
// mismatch shows up in the comparison.
QStringList Names(const ShellFolderPtr& folder, DWORD flags, QList<FindData>* data = nullptr) {
    std::unique_ptr<IEnumIDList> children;
    if (FAILED(folder->EnumObjects(0, flags, children))) return {QStringLiteral("<failed>")};
    QStringList names;
    ItemIdList child;
    FindData fd;
    while (children->Next(child, &fd) == S_OK) {
        names << child.name();
        if (data) data->append(fd);
    }
    names.sort();
    return names;
}

}  // namespace

TEST(ShellNamespace, PathsGoToIdListsThroughMyComputerAndBack) {
    const QString dir = kv::test::Sandbox::instance().makeFolder("parse");
    QDir().mkpath(dir + QStringLiteral("/sub dir"));
    WriteFile(dir + QStringLiteral("/sub dir/Bild ä.jpg"), 10);

    ItemIdList pidl;
    ASSERT_TRUE(GetPIDLFromPath(0, dir + QStringLiteral("/sub dir/Bild ä.jpg"), pidl));
    ItemIdList computer;
    SHGetSpecialFolderLocation(0, CSIDL_DRIVES, computer);
    // The list runs My Computer, then a volume item, then folder items, and ends with the file
    // item.
    EXPECT_EQ(pidl.first(), computer);
    EXPECT_EQ(pidl.kindAt(1), kKindVolume);
    EXPECT_EQ(pidl.kindAt(pidl.count() - 2), kKindFolder);
    EXPECT_EQ(pidl.kindAt(pidl.count() - 1), kKindFile);
    EXPECT_EQ(PathFromPIDL(pidl), dir + QStringLiteral("/sub dir/Bild ä.jpg"));
    EXPECT_TRUE(isValidPIDL(pidl));

    // A failed parse leaves the output null instead of keeping the earlier list.
    EXPECT_FALSE(GetPIDLFromPath(0, dir + QStringLiteral("/nothing here"), pidl));
    EXPECT_TRUE(pidl.isNull());
    // Virtual places have no path; a name that would climb out of its folder has none either.
    EXPECT_EQ(PathFromPIDL(computer), QString());
    EXPECT_EQ(PathFromPIDL(computer + ItemIdList::fromItem(kKindVolume, QStringLiteral("/")) +
                           ItemIdList::fromItem(kKindFolder, QStringLiteral(".."))),
              QString());
}

TEST(ShellNamespace, EnumerationHonoursFolderFileAndHiddenFlags) {
    const QString dir = kv::test::Sandbox::instance().makeFolder("enum");
    QDir().mkpath(dir + QStringLiteral("/folder"));
    QDir().mkpath(dir + QStringLiteral("/.hiddenfolder"));
    WriteFile(dir + QStringLiteral("/file.txt"), 1500);
    WriteFile(dir + QStringLiteral("/.hidden"), 1);
    // link.txt is a symlink to file.txt and must count as a non-folder.
    ASSERT_EQ(symlink("file.txt", QFile::encodeName(dir + QStringLiteral("/link.txt")).constData()), 0);

    const ShellFolderPtr folder = BindPath(dir);
    ASSERT_TRUE(folder);
    // Entries whose names start with "." are left out unless SHCONTF_INCLUDEHIDDEN is given.
    EXPECT_EQ(Names(folder, SHCONTF_FOLDERS), QStringList{QStringLiteral("folder")});
    EXPECT_EQ(Names(folder, SHCONTF_NONFOLDERS), (QStringList{QStringLiteral("file.txt"), QStringLiteral("link.txt")}));
    // The 5 are folder, .hiddenfolder, file.txt, .hidden and link.txt.
    EXPECT_EQ(Names(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN).size(), 5);

    QList<FindData> data;
    Names(folder, SHCONTF_NONFOLDERS, &data);
    ASSERT_EQ(data.size(), 2);
    // Either entry may come first, since data keeps the enumeration order. The link reports its
    // target's size, as the large-folder test also expects, so both entries give 1500.
    EXPECT_EQ(data[0].nFileSize, 1500);

    // Children are named through hand-built one-item lists, so attributes come from the name and
    // kind alone, with no enumeration before.
    const ItemIdList link = ItemIdList::fromItem(kKindFile, QStringLiteral("link.txt"));
    const ItemIdList hidden = ItemIdList::fromItem(kKindFile, QStringLiteral(".hidden"));
    const ItemIdList sub = ItemIdList::fromItem(kKindFolder, QStringLiteral("folder"));
    EXPECT_TRUE(HasAttributes(SFGAO_LINK, folder, link));
    EXPECT_FALSE(HasAttributes(SFGAO_LINK | SFGAO_FOLDER, folder, hidden));
    // A hidden file is reported as ghosted, not as a link or folder.
    EXPECT_TRUE(HasAttributes(SFGAO_GHOSTED, folder, hidden));
    EXPECT_TRUE(HasAttributes(SFGAO_FOLDER, folder, sub));
    EXPECT_TRUE(HasAttributes(SFGAO_FILESYSTEM, folder, sub));
    EXPECT_FALSE(HasAttributes(SFGAO_COMPRESSED | SFGAO_SHARE, folder, sub));
    // A name with no file behind it has none of the asked bits.
    EXPECT_FALSE(HasAttributes(SFGAO_FOLDER, folder, ItemIdList::fromItem(kKindFile, QStringLiteral("gone"))));

    QString name;
    GetDisplayName(folder, link, name);
    EXPECT_EQ(name, QStringLiteral("link.txt"));
    STRRET str;
    // SHGDN_FORPARSING gives the full path, while GetDisplayName above gives only the file name.
    ASSERT_EQ(folder->GetDisplayNameOf(link, SHGDN_FORPARSING, str), S_OK);
    StrRetToString(link, str, true, name);
    EXPECT_EQ(name, dir + QStringLiteral("/link.txt"));
}

TEST(ShellNamespace, CompareIdsSortsFoldersFirstThenNamesAsFileManagersDo) {
    // A folder built directly on "/" with the desktop list; CompareIDs on hand-built items needs
    // no file on disk.
    FileSystemShellFolder folder(QStringLiteral("/"), ItemIdList::desktop());
    // CompareOrder reduces each CompareIDs result to its sign, so the checks below compare against
    // -1, 0 and 1.
    auto order = [&](BYTE ka, const QByteArray& a, BYTE kb, const QByteArray& b) {
        return CompareOrder(folder.CompareIDs(0, ItemIdList::fromItemUtf8(ka, a), ItemIdList::fromItemUtf8(kb, b)));
    };
    // Folders sort before files whatever their names.
    EXPECT_EQ(order(kKindFolder, "zeta", kKindFile, "alpha"), -1);
    EXPECT_EQ(order(kKindFile, "alpha", kKindFolder, "zeta"), 1);

    // Without regard to case, numbers by value; names that differ only in case keep a fixed order.
    const QList<QByteArray> sorted = {"Apple",        "apple", "banana", "p1", "P2", "p10", "p10b", "photo 9.jpg",
                                      "photo 10.jpg", "\xff\xfe raw"};
    QList<QByteArray> names = sorted;
    std::reverse(names.begin(), names.end());
    // Sorting the reversed list must give sorted back, which holds only if the comparator agrees
    // on every pair. For example, "p1" < "P2" < "p10" < "p10b" by number value without regard to
    // case, and "photo 9.jpg" comes before "photo 10.jpg".
    std::stable_sort(names.begin(), names.end(), [&](const QByteArray& a, const QByteArray& b) {
        return order(kKindFile, a, kKindFile, b) < 0;
    });
    EXPECT_EQ(names, sorted);

    // Keys worked out once per item give the same order, folders first.
    QList<QByteArray> byKey = sorted;
    // kindOf makes "zz folder" a folder, so it must come first despite its name.
    byKey.append("zz folder");
    std::reverse(byKey.begin(), byKey.end());
    auto kindOf = [](const QByteArray& name) { return name.endsWith("folder") ? kKindFolder : kKindFile; };
    std::stable_sort(byKey.begin(), byKey.end(), [&](const QByteArray& a, const QByteArray& b) {
        // SortKeyOf works out one key per item, and NameSortKey::Compare on two keys must give the
        // same order as CompareIDs.
        return NameSortKey::Compare(FileSystemShellFolder::SortKeyOf(ItemIdList::fromItemUtf8(kindOf(a), a)),
                                    FileSystemShellFolder::SortKeyOf(ItemIdList::fromItemUtf8(kindOf(b), b))) < 0;
    });
    EXPECT_EQ(byKey, QList<QByteArray>{"zz folder"} + sorted);
    // Names differing only in case compare nonzero and in opposite signs each way; identical names
    // compare as 0.
    EXPECT_EQ(order(kKindFile, "apple", kKindFile, "APPLE"), -order(kKindFile, "APPLE", kKindFile, "apple"));
    EXPECT_NE(order(kKindFile, "apple", kKindFile, "APPLE"), 0);
    EXPECT_EQ(order(kKindFile, "apple", kKindFile, "apple"), 0);
}

TEST(ShellNamespace, CompareIdsOfNamesThatDifferInADigitRunAgreeWithTheCollator) {
    // Pairs compared without the collator (one digit run of one length) and pairs that look alike
    // but must go to it: each answer must be the collator's own.
    const QList<std::pair<QByteArray, QByteArray>> pairs = {
        {"IMG_0123.jpg", "IMG_0124.jpg"},   {"IMG_0129.mp4", "IMG_0130.jpg"}, {"x09", "x10"},
        {"x007b", "x010a"},                 {"a9", "a10"},                     {"a9z", "a10a"},
        {"IMG_0123.JPG", "img_0124.jpg"},   {"p10", "p1b"},                    {"12", "13"},
        {"x12\xd9\xa3", "x13"},             {"\xd9\xa3" "12", "\xd9\xa3" "13"}, {"v2.10", "v2.9"},
        {QByteArray(40, '1') + "2", QByteArray(40, '1') + "1"}};
    // Each pair is checked in both directions against the key comparison, so CompareIDs must match
    // the collator's sign either way round. The last pair is two 41-digit runs that differ only in
    // the final digit.
    FileSystemShellFolder folder(QStringLiteral("/"), ItemIdList::desktop());
    for (const auto& [a, b] : pairs) {
        const ItemIdList ia = ItemIdList::fromItemUtf8(kKindFile, a), ib = ItemIdList::fromItemUtf8(kKindFile, b);
        const int collator = NameSortKey::Compare(FileSystemShellFolder::SortKeyOf(ia), FileSystemShellFolder::SortKeyOf(ib));
        EXPECT_EQ(CompareOrder(folder.CompareIDs(0, ia, ib)), collator) << a.constData() << " / " << b.constData();
        EXPECT_EQ(CompareOrder(folder.CompareIDs(0, ib, ia)), -collator) << b.constData() << " / " << a.constData();
    }
}

TEST(ShellNamespace, AttributesAskedBitByBitAreTheBitsOfTheWholeAnswer) {
    // Checks that cost more than the stat run only for the bits asked: each bit asked alone must
    // still come out as it does in the whole answer.
    const QString dir = kv::test::Sandbox::instance().makeFolder("attribute-bits");
    QDir().mkpath(dir + QStringLiteral("/folder"));
    WriteFile(dir + QStringLiteral("/file.txt"), 1);
    WriteFile(dir + QStringLiteral("/.hidden"), 1);
    WriteFile(dir + QStringLiteral("/locked"), 1);
    // locked becomes read-only for its owner, so its answer may differ from file.txt's.
    QFile::setPermissions(dir + QStringLiteral("/locked"), QFile::ReadOwner);
    // link is a symlink to folder and is named below as a folder item.
    ASSERT_EQ(symlink("folder", QFile::encodeName(dir + QStringLiteral("/link")).constData()), 0);
    const ShellFolderPtr folder = BindPath(dir);
    ASSERT_TRUE(folder);
    const QList<std::pair<BYTE, QString>> children = {{kKindFolder, "folder"}, {kKindFile, "file.txt"},
                                                      {kKindFile, ".hidden"},  {kKindFile, "locked"},
                                                      {kKindFolder, "link"}};
    for (const auto& [kind, name] : children) {
        const ItemIdList child = ItemIdList::fromItem(kind, name);
        // ~0u asks every bit at once; the answer is the reference for the single-bit queries.
        ULONG whole = ~0u;
        ASSERT_EQ(folder->GetAttributesOf(std::span<const ItemIdList>(&child, 1), whole), S_OK) << name.toStdString();
        for (int bit = 0; bit < 32; ++bit) {
            ULONG one = 1u << bit;
            // SFGAO_VALIDATE is skipped, so only the other 31 bits are asked one at a time.
            if (one == SFGAO_VALIDATE) continue;
            ASSERT_EQ(folder->GetAttributesOf(std::span<const ItemIdList>(&child, 1), one), S_OK);
            // The single-bit answer must be exactly that bit of the whole answer: set where it was
            // set there, clear otherwise.
            EXPECT_EQ(one, whole & (1u << bit)) << name.toStdString() << " bit " << bit;
        }
    }
}

TEST(ShellNamespace, LargeFolderIsEnumeratedWholeInTheDirectoryOrder) {
    // Large enough for its entries to be read in many chunks at once: every child comes once, in
    // the directory's own order, with its own find data, and the flags still choose.
    const QString dir = kv::test::Sandbox::instance().makeFolder("large-enum");
    const QByteArray encoded = QFile::encodeName(dir);
    // Makes 4500 files, IMG_00000.jpg to IMG_04499.jpg, each i % 97 bytes long. Every i divisible
    // by 50 gets a leading dot, 90 hidden files in all. Each i divisible by 700 (0, 700, ...,
    // 4200) also adds a folder sub<i>, 7 folders in all.
    for (int i = 0; i < 4500; ++i) {
        const QString name = QStringLiteral("%1IMG_%2.jpg").arg(i % 50 == 0 ? "." : "").arg(i, 5, 10, QLatin1Char('0'));
        if (i % 700 == 0) QDir().mkpath(dir + QStringLiteral("/sub%1").arg(i));
        WriteFile(dir + QLatin1Char('/') + name, i % 97);
    }
    // Three links: one to a folder, one to a file, and one to nothing.
    ASSERT_EQ(symlink("sub0", (encoded + "/link-to-folder").constData()), 0);
    ASSERT_EQ(symlink("IMG_00001.jpg", (encoded + "/link-to-file").constData()), 0);
    ASSERT_EQ(symlink("nowhere", (encoded + "/dangling").constData()), 0);
    // What the directory holds, in its order, read here one entry at a time.
    struct Expected {
        QString name;
        bool folder;
        qint64 size;
    };
    QList<Expected> all;
    // The expected list is read here in the directory's own order, without the enumerator under
    // test.
    DIR* d = opendir(encoded.constData());
    ASSERT_TRUE(d);
    while (dirent* e = readdir(d)) {
        const QByteArray name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        ASSERT_EQ(lstat((encoded + '/' + name).constData(), &st), 0);
        // A link is followed, so a link to a folder counts as a folder. A dangling link fails
        // stat, and its lstat data makes it a non-folder.
        if (S_ISLNK(st.st_mode)) stat((encoded + '/' + name).constData(), &st);  // a dangling link keeps its own
        // Folders are expected to report size 0.
        all.append({QString::fromUtf8(name), S_ISDIR(st.st_mode), S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size)});
    }
    closedir(d);
    const ShellFolderPtr folder = BindPath(dir);
    ASSERT_TRUE(folder);
    // All kinds with hidden ones, files only without hidden ones, and folders with hidden ones.
    for (const DWORD flags : {DWORD(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN),
                              DWORD(SHCONTF_NONFOLDERS), DWORD(SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN)}) {
        QStringList wanted;
        QList<qint64> wantedSizes;
        for (const Expected& e : all) {
            // The same choice the folder must make: names starting with "." need
            // SHCONTF_INCLUDEHIDDEN, and each entry needs the flag for its kind.
            if (e.name.startsWith('.') && !(flags & SHCONTF_INCLUDEHIDDEN)) continue;
            if (!(flags & (e.folder ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS))) continue;
            wanted << e.name;
            wantedSizes << e.size;
        }
        std::unique_ptr<IEnumIDList> children;
        ASSERT_EQ(folder->EnumObjects(0, flags, children), S_OK);
        QStringList names;
        QList<qint64> sizes;
        ItemIdList child;
        FindData found;
        while (children->Next(child, &found) == S_OK) {
            names << child.name();
            sizes << found.nFileSize;
        }
        // The lists are compared unsorted, so the enumeration must give each child once, in
        // exactly the directory's order.
        ASSERT_EQ(names, wanted) << "flags " << flags;
        ASSERT_EQ(sizes, wantedSizes) << "flags " << flags;
    }
}

TEST(ShellNamespace, VanishedOrUnreadableFolderFailsEnumeration) {
    const QString dir = kv::test::Sandbox::instance().makeFolder("vanish");
    const ShellFolderPtr folder = BindPath(dir);
    ASSERT_TRUE(folder);
    // The folder is removed after binding, so enumeration must fail and leave children empty.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    std::unique_ptr<IEnumIDList> children;
    EXPECT_TRUE(FAILED(folder->EnumObjects(0, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, children)));
    EXPECT_FALSE(children);

    if (geteuid() != 0) {  // root reads every folder
        const QString locked = kv::test::Sandbox::instance().makeFolder("locked");
        const ShellFolderPtr lockedFolder = BindPath(locked);
        ASSERT_TRUE(lockedFolder);
        // With no permissions, enumeration must return E_ACCESSDENIED. The owner's rights are
        // restored afterwards so the sandbox can still be removed.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        EXPECT_EQ(lockedFolder->EnumObjects(0, SHCONTF_NONFOLDERS, children), E_ACCESSDENIED);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(ShellNamespace, DesktopListsItsPlacesAndItsFolder) {
    const QString desktopDir = kv::test::Sandbox::instance().makeFolder("desktop");
    // Points the desktop at the sandbox folder for this test only.
    SetDesktopDirectoryOverride(desktopDir);
    WriteFile(desktopDir + QStringLiteral("/Notes.TXT"), 3);
    QDir().mkpath(desktopDir + QStringLiteral("/New Folder"));

    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);
    std::unique_ptr<IEnumIDList> children;
    ASSERT_EQ(desktop->EnumObjects(0, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, children), S_OK);
    QStringList names;
    ItemIdList child;
    while (children->Next(child) == S_OK) {
        QString name;
        GetDisplayName(desktop, child, name);
        names << name;
    }
    // The two virtual places come first, ahead of the directory's entries.
    EXPECT_EQ(names.mid(0, 2), (QStringList{QStringLiteral("My Computer"), QStringLiteral("Recycle Bin")}));
    EXPECT_TRUE(names.contains(QStringLiteral("Notes.TXT")));

    // The lookup ignores case, so "new folder" finds "New Folder". The result is one item long, a
    // direct child of the desktop.
    const ItemIdList found = GetFilePIDLOnDesktop(QStringLiteral("new folder"));
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(PathFromPIDL(found), desktopDir + QStringLiteral("/New Folder"));
    EXPECT_TRUE(GetFilePIDLOnDesktop(QStringLiteral("missing")).isNull());

    ShellFolderPtr holder;
    ItemIdList last;
    // Gives the folder that holds the desktop directory and the directory's own last item, which
    // must be a folder.
    ASSERT_TRUE(GetTrueDesktopFolderandPIDL(holder, last));
    EXPECT_EQ(last.name(), QFileInfo(desktopDir).fileName());
    EXPECT_TRUE(HasAttributes(SFGAO_FOLDER, holder, last));

    // The empty desktop list maps to the overridden directory.
    EXPECT_EQ(PathFromPIDL(ItemIdList::desktop()), desktopDir);
    SetDesktopDirectoryOverride(QString());
}

TEST(ShellNamespace, SpecialFoldersAndDriveRoots) {
    ItemIdList pidl;
    // The desktop's location is the empty list.
    EXPECT_EQ(SHGetSpecialFolderLocation(0, RootFolderCSIDL(rDesktop), pidl), S_OK);
    EXPECT_TRUE(pidl.isEmpty());
    EXPECT_EQ(RootFolderCSIDL(rBitBucket), 10);
    EXPECT_EQ(RootFolderCSIDL(rHistory), 34);
    // rCustom has no special folder number and gives -1.
    EXPECT_EQ(RootFolderCSIDL(rCustom), -1);
    SHGetSpecialFolderLocation(0, CSIDL_BITBUCKET, pidl);
    EXPECT_TRUE(isRecycleBin(pidl));
    EXPECT_FALSE(isRecycleBin(ItemIdList::desktop()));

    QString path = QStringLiteral("unchanged");
    // When the special folder has no path, path keeps its earlier value.
    GetSpecialFolderPath(0, CSIDL_CONTROLS, path);  // virtual here: no folder
    EXPECT_EQ(path, QStringLiteral("unchanged"));

    const QString mounted = kv::test::Sandbox::instance().makeFolder("volume");
    // Only "/" and the sandbox folder are treated as mount points until the override is cleared at
    // the end.
    SetMountPointsOverride({QStringLiteral("/"), mounted});
    ItemIdList root, volume, inside;
    ASSERT_TRUE(GetPIDLFromPath(0, QStringLiteral("/"), root));
    ASSERT_TRUE(GetPIDLFromPath(0, mounted, volume));
    ASSERT_TRUE(GetPIDLFromPath(0, QDir::tempPath(), inside));
    EXPECT_TRUE(IsDriveRoot(root));
    EXPECT_TRUE(IsDriveRoot(volume));
    // A mount point's list is My Computer plus one volume item, so it counts as a drive root.
    EXPECT_EQ(volume.count(), 2);  // My Computer, the volume
    EXPECT_FALSE(IsDriveRoot(inside));

    ShellFolderPtr desktop, computer;
    SHGetDesktopFolder(desktop);
    SHGetSpecialFolderLocation(0, CSIDL_DRIVES, pidl);
    ASSERT_EQ(desktop->BindToObject(pidl, computer), S_OK);
    std::unique_ptr<IEnumIDList> volumes;
    ASSERT_EQ(computer->EnumObjects(0, SHCONTF_FOLDERS, volumes), S_OK);
    int count = 0;
    ItemIdList child;
    while (volumes->Next(child) == S_OK) ++count;
    // My Computer lists exactly the two overridden mount points as volumes.
    EXPECT_EQ(count, 2);
    SetMountPointsOverride({});
}

// HasAttributes reports false when the query fails, when the folder is null, and when the item
// list is null.
TEST(FakeShellFolder, AttributeQueryThatFailsClaimsNothing) {
    auto fake = std::make_shared<FakeShellFolder>();
    const ItemIdList id = fake->add({.name = QStringLiteral("zip"), .attributes = SFGAO_COMPRESSED});
    EXPECT_TRUE(HasAttributes(SFGAO_COMPRESSED, fake, id));
    fake->failAttributes = true;
    EXPECT_FALSE(HasAttributes(SFGAO_COMPRESSED, fake, id));
    EXPECT_FALSE(HasAttributes(SFGAO_COMPRESSED, ShellFolderPtr(), id));
    EXPECT_FALSE(HasAttributes(SFGAO_COMPRESSED, fake, ItemIdList()));
}

// A drive added as not ready must refuse binding with E_NOT_READY and fail an SFGAO_VALIDATE
// attribute query.
TEST(FakeShellFolder, DriveThatIsNotReadyFailsBindAndValidation) {
    auto fake = std::make_shared<FakeShellFolder>();
    const ItemIdList drive = fake->add({.name = QStringLiteral("A:"), .folder = true, .notReady = true});
    ShellFolderPtr bound;
    EXPECT_EQ(fake->BindToObject(drive, bound), E_NOT_READY);
    ULONG attrs = SFGAO_VALIDATE;
    EXPECT_TRUE(FAILED(fake->GetAttributesOf(std::span<const ItemIdList>(&drive, 1), attrs)));
}
