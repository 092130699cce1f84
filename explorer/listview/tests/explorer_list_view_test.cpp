/*
 * Tests the explorer list view against real sandbox folders and fake shell folders. Filters and
 * folder types decide which children become rows, and binding and refreshing keep the rows, the
 * selection and the total size in step. Type-ahead search finds rows by name prefix. Rows fetch
 * their names, attributes and icons only when they are asked for, and the background is tiled
 * under an empty report.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <unistd.h>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "platform/shell/shell_error.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/scoped_environment.h"

using namespace kv::explorer;
using namespace kv::explorer::test;
using namespace kv::shell;

TEST(ListFilters, IncludeAndExcludeMasksInAFileSystemFolder) {
    const QString dir = MakeFolder("filters", {"a.jpg", "B.JPG", "thumb1.jpg", "notes.txt"}, {"sub"});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    // Masks match regardless of case, so both a.jpg and B.JPG pass *.JPG, and a leading minus
    // turns a mask into an exclusion. The folder sub survives because folders are not filtered
    // until foFilterFolders is set.
    view.SetFilters({"*.JPG", "-*THUMB*"});
    EXPECT_EQ(Sorted(RowNames(view)), (QStringList{"a.jpg", "B.JPG", "sub"}));
    view.SetFilterOptions(foFilterFolders);
    EXPECT_EQ(Sorted(RowNames(view)), (QStringList{"a.jpg", "B.JPG"}));
    view.SetFilterOptions({});

    // With only an exclude mask, every name that is not excluded is kept. x.tmp is dropped even
    // though it is written with a lower-case extension.
    view.SetFilters({"-*.TMP"});
    WriteFile(dir + "/x.tmp");
    view.RefreshList();
    EXPECT_EQ(Sorted(RowNames(view)), (QStringList{"a.jpg", "B.JPG", "notes.txt", "sub", "thumb1.jpg"}));

    WriteFile(dir + "/README");
    // *.* also keeps README, a name with no dot.
    view.SetFilters({"*.*"});
    EXPECT_TRUE(RowNames(view).contains("README"));
}

TEST(ListFilters, MasksAreIgnoredOutsideFileSystemFoldersUnlessScanCriteriaAreSet) {
    TGXExplorerListView view;
    auto fake = std::make_shared<FakeShellFolder>(ItemIdList::fromItem(kKindVirtualItem, QStringLiteral("Control Panel")));
    fake->add({.name = QStringLiteral("Mouse")});
    fake->add({.name = QStringLiteral("Sound")});
    // The masks are already set when the folder is bound, yet both virtual children are kept.
    view.SetFilters({"*.JPG"});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    EXPECT_FALSE(view.FileSystemFolder());
    EXPECT_EQ(view.ItemList().Count(), 2);
    view.SetWizardFilters({"WizardFilename=o"});
    view.RefreshList();
    EXPECT_EQ(view.ItemList().Count(), 0);  // no path: every include mask fails
}

TEST(ListFilters, FolderTypesDecideWhichChildrenAreKept) {
    TGXExplorerListView view;
    auto fake = BindFakeAtFolder(view, "keep-rules");
    fake->add({.name = QStringLiteral("Printer"), .folder = true});  // virtual: no file-system path
    fake->add({.name = QStringLiteral("photo.jpg"), .fileSystem = true});
    fake->add({.name = QStringLiteral(".hidden.jpg"), .fileSystem = true});
    view.SetFolderandPIDL(fake, fake->absolutePidl());  // default types include system items
    // The default types keep the virtual Printer folder and drop the dot-prefixed name as hidden.
    EXPECT_EQ(Sorted(RowNames(view)), (QStringList{"photo.jpg", "Printer"}));
    // Leaving out the system items drops Printer, which has no file-system path. Adding
    // ftIncludeHidden afterwards brings in .hidden.jpg.
    view.SetFolderTypes(ftFolders | ftNonFolders);
    view.RefreshList();
    EXPECT_EQ(RowNames(view), (QStringList{"photo.jpg"}));
    view.SetFolderTypes(ftFolders | ftNonFolders | ftIncludeHidden);
    view.RefreshList();
    EXPECT_EQ(Sorted(RowNames(view)), (QStringList{".hidden.jpg", "photo.jpg"}));
}

// Folders without a path of their own hold children that have one: those stay without system items.
TEST(ListFilters, ChildrenWithAPathAreKeptInVirtualFolders) {
    kv::test::ScopedEnvironment environment;
    // The trash location follows XDG_DATA_HOME, so pointing that variable into the sandbox gives
    // the Recycle Bin one known file.
    environment.set("XDG_DATA_HOME", kv::test::Sandbox::instance().makeFolder("virtual-data"));
    QDir().mkpath(TrashFilesDirectory());
    WriteFile(TrashFilesDirectory() + "/thrown away.jpg");
    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);
    TGXExplorerListView view;
    view.SetFolderTypes(ftFolders | ftNonFolders);
    // Each virtual folder must keep a child that has a real path, even with system items off: the
    // root for My Computer and the thrown-away file for the Recycle Bin.
    for (const char* id : {kMyComputerId, kRecycleBinId}) {
        const ItemIdList pidl = ItemIdList::fromItemUtf8(kKindVirtualFolder, id);
        ShellFolderPtr folder;
        ASSERT_EQ(desktop->BindToObject(pidl, folder), S_OK) << id;
        view.SetFolderandPIDL(folder, pidl);
        QStringList paths;
        for (int i = 0; i < view.ItemList().Count(); ++i) paths << view.ItemList().Items(i)->EntryPath();
        EXPECT_TRUE(paths.contains(QString(id) == kMyComputerId ? "/" : TrashFilesDirectory() + "/thrown away.jpg"))
            << id << paths.join(", ").toStdString();
    }
}

// Listings are counted through totalSizeChange. Each Add relists once, and so does a Clear that
// empties the list. SetFilters relists once for the whole list, and a BeginUpdate/EndUpdate pair
// folds an Add and a Delete into one relist. Setting wizard criteria with no listing running is
// expected to relist nothing.
TEST(ListFilters, EveryChangeOfFiltersRelistsTheFolder) {
    const QString dir = MakeFolder("relist", {"a.jpg"});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    int listings = 0;
    QObject::connect(&view, &TGXExplorerListView::totalSizeChange, [&] { ++listings; });
    view.Filters().Add("*.JPG");
    view.Filters().Add("*.PNG");
    view.Filters().Add("*.GIF");
    EXPECT_EQ(listings, 3);
    view.Filters().Clear();
    EXPECT_EQ(listings, 4);
    view.Filters().Clear();  // already empty: nothing changes
    EXPECT_EQ(listings, 4);
    view.SetFilters({"*.A", "*.B"});
    EXPECT_EQ(listings, 5);
    view.Filters().BeginUpdate();
    view.Filters().Add("*.C");
    view.Filters().Delete(0);
    view.Filters().EndUpdate();
    EXPECT_EQ(listings, 6);
    view.SetWizardFilters({"WizardFilename=a"});
    EXPECT_EQ(listings, 6);
}

// A missing directory throws ShellError and leaves the old binding, the item list and the model
// rows as they were. An empty path throws nothing and changes nothing.
TEST(ListBinding, MissingDirectoryKeepsTheOldFolderAndRows) {
    const QString dir = MakeFolder("binding", {"one.txt", "two.txt"});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    ASSERT_EQ(view.ItemList().Count(), 2);
    try {
        view.SetDirectory(dir + "/nowhere");
        FAIL() << "no error";
    } catch (const ShellError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Directory does not exist"));
    }
    EXPECT_EQ(view.Directory(), dir);
    EXPECT_EQ(view.ItemList().Count(), 2);
    EXPECT_EQ(view.Model()->rowCount(), 2);
    view.SetDirectory(QString());
    EXPECT_EQ(view.Directory(), dir);
}

// Sizes are counted per file in rounded-up kilobytes, so 3000 bytes gives 3, 10 bytes gives 1, and
// the total is 4. Reading the total inside the slot shows that it is stored before totalSizeChange
// is emitted.
TEST(ListBinding, TotalSizeIsSetBeforeItsEventFires) {
    const QString dir = kv::test::Sandbox::instance().makeFolder("total");
    WriteFile(dir + "/a.bin", 3000);  // 3 KB
    WriteFile(dir + "/b.bin", 10);    // 1 KB
    TGXExplorerListView view;
    qint64 seen = -1;
    QObject::connect(&view, &TGXExplorerListView::totalSizeChange, [&] { seen = view.TotalSize(); });
    view.SetDirectory(dir);
    EXPECT_EQ(seen, 4);
}

TEST(ListBinding, VanishedOrUnreadableFolderGivesAnEmptyListAndRowCountFollows) {
    const QString dir = MakeFolder("vanishing", {"a.txt", "b.txt"});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    ASSERT_EQ(view.ItemList().Count(), 2);
    ASSERT_TRUE(QDir(dir).removeRecursively());
    view.RefreshView();  // enumeration fails: unchanged
    EXPECT_EQ(view.ItemList().Count(), 2);
    view.RefreshList();  // enumeration fails: empty, and the control agrees
    EXPECT_EQ(view.ItemList().Count(), 0);
    EXPECT_EQ(view.Model()->rowCount(), 0);

    // A fake folder whose enumeration fails yields no rows when it is newly bound, even though it
    // holds a child.
    auto fake = std::make_shared<FakeShellFolder>(ItemIdList::fromItem(kKindVirtualItem, QStringLiteral("X")));
    fake->add({.name = QStringLiteral("a")});
    fake->failEnumObjects = true;
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    EXPECT_EQ(view.Model()->rowCount(), 0);

    // Root can read a folder that has no permissions, so this check runs only for other users. The
    // owner's permissions are restored afterwards.
    if (geteuid() != 0) {
        const QString locked = MakeFolder("unreadable", {"x.txt"});
        QFile::setPermissions(locked, QFileDevice::Permissions());
        view.SetDirectory(locked);
        EXPECT_EQ(view.ItemList().Count(), 0);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// RefreshView reconciles the rows rather than relisting them. Kept rows keep their order, c.txt is
// dropped and a.txt is appended at the end without sorting. The selection follows its entry, so
// row 2 becomes row 1, and the total is recounted over the rows now listed. A second refresh with
// nothing changed emits no totalSizeChange.
TEST(ListRefresh, NewFilesAreAppendedAndVanishedOnesDropped) {
    const QString dir = MakeFolder("refresh", {"b.txt", "c.txt", "d.txt"});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    ASSERT_EQ(RowNames(view), (QStringList{"b.txt", "c.txt", "d.txt"}));
    view.SetSelectedRows({2});
    WriteFile(dir + "/a.txt");
    QFile::remove(dir + "/c.txt");
    int changes = 0;
    QObject::connect(&view, &TGXExplorerListView::totalSizeChange, [&] { ++changes; });
    view.RefreshView();
    EXPECT_EQ(RowNames(view), (QStringList{"b.txt", "d.txt", "a.txt"}));
    EXPECT_EQ(view.Model()->rowCount(), 3);
    EXPECT_EQ(view.SelectedRows(), (QList<int>{1}));  // d.txt moved up with its selection
    EXPECT_EQ(view.TotalSize(), 3);
    EXPECT_EQ(changes, 1);
    view.RefreshView();  // nothing changed: no event
    EXPECT_EQ(changes, 1);
}

TEST(ListRefresh, SystemItemsAreDroppedUnlessSystemItemsAreListed) {
    TGXExplorerListView view;
    auto fake = BindFakeAtFolder(view, "refresh-system");
    fake->add({.name = QStringLiteral("pagefile.sys"), .fileSystem = true});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    ASSERT_EQ(view.ItemList().Count(), 1);
    // The same name is added again, this time carrying FILE_ATTRIBUTE_SYSTEM. After the refresh
    // the list still holds one row for it.
    fake->add({.name = QStringLiteral("pagefile.sys"), .fileSystem = true, .fileAttributes = FILE_ATTRIBUTE_SYSTEM});
    view.RefreshView();
    EXPECT_EQ(view.ItemList().Count(), 1);  // system items are listed by default
    view.SetFolderTypes(ftFolders | ftNonFolders);  // runs RefreshView
    EXPECT_EQ(view.ItemList().Count(), 0);
}

// The arguments are the text, the row to start at and whether to wrap past the end. The match is a
// prefix that ignores case, and the start row itself is searched, so Z from row 3 finds row 3.
// Without wrapping, a from row 2 finds nothing below.
TEST(ListFind, TypeAheadWrapsAndFetchesMissingNames) {
    const QString dir = MakeFolder("find", {"apple.txt", "banana.txt", "cherry.txt", "zebra.txt"});
    TGXExplorerListView view;
    view.SetDirectory(dir);
    EXPECT_EQ(view.OwnerDataFind("z", 0, false), 3);
    EXPECT_EQ(view.OwnerDataFind("Z", 3, true), 3);
    EXPECT_EQ(view.OwnerDataFind("a", 2, true), 0);   // found after the wrap
    EXPECT_EQ(view.OwnerDataFind("a", 2, false), -1);
    EXPECT_EQ(view.OwnerDataFind("q", 0, true), -1);
    EXPECT_EQ(view.OwnerDataFind("BAN", 0, true), 1);
}

// Keys typed one after the other search for the whole text; one key typed again moves on to the
// next name with that letter.
TEST(ListFind, TypedKeysMakeOneSearchText) {
    const QString dir = MakeFolder("find-typed", {"apple.txt", "banana.txt", "blue.txt", "garden.txt", "grape.txt"});
    const struct {
        const char* keys;
        const char* found;
    } cases[] = {{"gr", "grape.txt"}, {"gar", "garden.txt"}, {"bb", "blue.txt"}, {"bbb", "banana.txt"}, {"q", ""}};
    for (const auto& c : cases) {
        // Each case uses a fresh view, so no typed text carries over from one case to the next.
        TGXExplorerListView view;
        view.SetDirectory(dir);
        view.show();
        for (const char* key = c.keys; *key; ++key) {
            // Qt's letter key codes are consecutive from Key_A, so the key is Key_A plus the
            // letter's offset from a.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (*key - 'a'), Qt::NoModifier, QString(QChar(*key)));
            QCoreApplication::sendEvent(view.CurrentView(), &press);
        }
        const QModelIndex current = view.CurrentView()->currentIndex();
        const QString found = current.isValid() ? RowNames(view).value(current.row()) : QString();
        EXPECT_EQ(found, QString(c.found)) << c.keys;
    }
}

TEST(ListRows, OnlyShownRowsAreFetched) {
    TGXExplorerListView view;
    auto fake = BindFakeAtFolder(view, "lazy");
    // Names are zero-padded to four digits, from f0000.txt to f1999.txt.
    for (int i = 0; i < 2000; ++i) fake->add({.name = QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0')), .fileSystem = true});
    view.SetViewStyleEx(gvsReport);
    view.resize(300, 200);
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    // Binding 2000 rows fetches no display names.
    EXPECT_EQ(fake->displayNameCalls, 0);
    view.show();
    // After painting a 300 by 200 report, only some of the rows have their names: fewer than 50,
    // row 0 among them. There is exactly one displayName call per fetched row.
    view.grab();
    int fetched = 0;
    for (int i = 0; i < view.ItemList().Count(); ++i)
        if (!(view.ItemList().Items(i)->Pending & TGXItemData::kPendingName)) ++fetched;
    EXPECT_GT(fetched, 0);
    EXPECT_LT(fetched, 50);
    EXPECT_FALSE(view.ItemList().Items(0)->Pending & TGXItemData::kPendingName);
    EXPECT_EQ(fake->displayNameCalls, fetched);
}

TEST(ListRows, EachRowIsFetchedThroughItsOwnFolder) {
    TGXExplorerListView view;
    auto first = std::make_shared<FakeShellFolder>(ItemIdList::fromItem(kKindVirtualItem, QStringLiteral("one")));
    auto second = std::make_shared<FakeShellFolder>(ItemIdList::fromItem(kKindVirtualItem, QStringLiteral("two")));
    first->add({.name = QStringLiteral("x"), .displayName = QStringLiteral("x in one")});
    second->add({.name = QStringLiteral("x"), .displayName = QStringLiteral("x in two")});
    // Between BeginMultiFolderListing and EndMultiFolderListing, the second binding adds its rows
    // instead of replacing the first folder's rows. Both folders have a child named x, so only the
    // folder kept with each row can give the right display name.
    view.BeginMultiFolderListing();
    view.SetFolderandPIDL(first, first->absolutePidl());
    view.SetFolderandPIDL(second, second->absolutePidl());
    view.EndMultiFolderListing();
    ASSERT_EQ(view.ItemList().Count(), 2);
    view.FetchRange(0, 1);
    EXPECT_EQ(view.ItemList().Items(0)->DisplayName, QStringLiteral("x in one"));
    EXPECT_EQ(view.ItemList().Items(1)->DisplayName, QStringLiteral("x in two"));
}

TEST(ListRows, DisplayAttributesAndTheirFailures) {
    TGXExplorerListView view;
    auto fake = BindFakeAtFolder(view, "attributes");
    fake->add({.name = QStringLiteral("packed.zip"), .fileSystem = true, .attributes = SFGAO_COMPRESSED | SFGAO_SHARE});
    fake->add({.name = QStringLiteral("link"), .fileSystem = true, .attributes = SFGAO_LINK | SFGAO_GHOSTED});
    fake->add({.name = QStringLiteral("virtual"), .attributes = SFGAO_COMPRESSED});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    view.FetchRange(0, 2);
    // Each call looks up the entry anew by its absolute id, the folder's id plus the child's, so
    // after RefreshList the rebuilt entries are the ones read.
    auto entry = [&](const char* name) { return view.ItemList().FindByAbsolutePIDL(fake->absolutePidl() + fake->idOf(QString::fromLatin1(name))); };
    // The shared, compressed file gets overlay 0. A ghosted link gets overlay 1 and shows as Cut.
    EXPECT_TRUE(entry("packed.zip")->Compressed);
    EXPECT_EQ(entry("packed.zip")->OverlayIndex, 0);
    EXPECT_EQ(entry("link")->OverlayIndex, 1);
    EXPECT_TRUE(entry("link")->Cut);
    EXPECT_FALSE(entry("virtual")->Compressed);  // compressed needs a file-system path

    // When the attribute query fails, the flags stay off and the overlay is -1.
    fake->failAttributes = true;
    view.RefreshList();
    view.FetchRange(0, 2);
    EXPECT_FALSE(entry("packed.zip")->Compressed);  // a failed query claims nothing
    EXPECT_EQ(entry("link")->OverlayIndex, -1);
}

// While images are hidden, FetchRange leaves the icon pending. The icon is fetched once images are
// shown again.
TEST(ListRows, IconsWaitWhileImagesAreHidden) {
    const QString dir = MakeFolder("icons", {"a.jpg"});
    TGXExplorerListView view;
    view.SetShowImages(false);
    view.SetDirectory(dir);
    view.FetchRange(0, 0);
    EXPECT_TRUE(view.ItemList().Items(0)->Pending & TGXItemData::kPendingIcon);
    view.SetShowImages(true);
    view.FetchRange(0, 0);
    EXPECT_FALSE(view.ItemList().Items(0)->Pending & TGXItemData::kPendingIcon);
}

TEST(ListRows, DraggingTheScrollThumbGivesFilesAPlaceholderAndQueuesNoThumbnail) {
    const QString dir = MakeFolder("fastscroll", {"a.jpg", "setup.EXE"}, {"inner"});
    TGXExplorerListView view;
    view.SetViewStyleEx(gvsThumb);
    view.SetDirectory(dir);  // rows: inner, a.jpg, setup.EXE
    // While the thumb is dragged, files stay icon-pending with a generic icon chosen by extension.
    // a.jpg gets the icon of the placeholder name ABC.TTT, while setup.EXE gets the icon for its
    // .EXE extension. Folders get their real icon, and only they are queued.
    view.SetScrollDragging(true);
    view.FetchRange(0, 2);
    EXPECT_FALSE(view.ItemList().Items(0)->Pending & TGXItemData::kPendingIcon);  // folders get their icon
    EXPECT_TRUE(view.ItemList().Items(1)->Pending & TGXItemData::kPendingIcon);
    EXPECT_EQ(view.ItemList().Items(1)->IconIndex, GenericIconIndex("ABC.TTT", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(view.ItemList().Items(2)->IconIndex, GenericIconIndex("ABC.EXE", FILE_ATTRIBUTE_NORMAL));
    ASSERT_EQ(view.ItemList().QueueCount(), 1);  // only the folder, whose icon was fetched
    EXPECT_EQ(view.ItemList().QueuedItem(0), view.ItemList().Items(0));
    // After dragging stops, the real icons arrive and all three rows are queued.
    view.SetScrollDragging(false);  // the real icons and thumbnails follow
    view.FetchRange(0, 2);
    EXPECT_FALSE(view.ItemList().Items(1)->Pending & TGXItemData::kPendingIcon);
    EXPECT_EQ(view.ItemList().QueueCount(), 3);
}

TEST(ListLook, BackgroundIsTiledFromTheFirstRowAlsoUnderAnEmptyReport) {
    TGXExplorerListView view;
    // An 8 by 8 red tile with a blue pixel at its origin shows where each copy starts. Blue
    // appears at 0,0 and at 16,24, both multiples of 8, and red appears just past them, so tiling
    // starts at the viewport's top-left.
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::red);
    tile.setPixelColor(0, 0, Qt::blue);  // marks where each tile starts
    view.SetBackground(tile);
    view.SetViewStyleEx(gvsReport);
    view.resize(200, 150);
    view.show();
    const QImage empty = view.ReportView()->viewport()->grab().toImage();
    EXPECT_EQ(empty.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(empty.pixelColor(16, 24), QColor(Qt::blue));
    EXPECT_EQ(empty.pixelColor(17, 25), QColor(Qt::red));
    // lastX and lastY round the last pixel down to a multiple of 8. For example, a width of 198
    // gives 197 / 8 * 8 = 192.
    const int lastX = (empty.width() - 1) / 8 * 8, lastY = (empty.height() - 1) / 8 * 8;
    EXPECT_EQ(empty.pixelColor(lastX, lastY), QColor(Qt::blue));  // tiles reach the far corner
}
