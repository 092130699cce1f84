#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QThreadPool>
#include <QHeaderView>
#include <QPainter>
#include <condition_variable>
#include <fcntl.h>
#include <unistd.h>
#include <mutex>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "platform/shell/tests/qstring_printer.h"

using namespace kv::explorer;
using namespace kv::explorer::test;
using namespace kv::shell;

namespace {

constexpr qint64 kDay = 24LL * 3600 * 1000;

// A file-system folder whose items are made in memory: sizes and dates as the test wants them.
struct SortFixture {
    TGXExplorerListView view;
    std::shared_ptr<FakeShellFolder> fake;

    explicit SortFixture(const char* name) {
        fake = BindFakeAtFolder(view, name);
        fake->add({.name = QStringLiteral("zdir"), .folder = true, .fileSystem = true, .lastWrite = 5 * kDay});
        fake->add({.name = QStringLiteral("adir"), .folder = true, .fileSystem = true, .lastWrite = 1 * kDay});
        fake->add({.name = QStringLiteral("big.txt"), .fileSystem = true, .size = 10 * 1024, .lastWrite = 2 * kDay});
        fake->add({.name = QStringLiteral("b.bmp"), .fileSystem = true, .size = 2048, .lastWrite = 4 * kDay});
        fake->add({.name = QStringLiteral("a.tar"), .fileSystem = true, .size = 2048, .lastWrite = 3 * kDay});
        view.SetFolderandPIDL(fake, fake->absolutePidl());
    }
    QStringList names() { return RowNames(view); }
};

// File-system children in an order no name key gives: longest names first, then by name.
class LongestFirstFolder : public FakeShellFolder {
public:
    using FakeShellFolder::FakeShellFolder;
    HRESULT CompareIDs(LPARAM column, const ItemIdList& a, const ItemIdList& b) override {
        const qsizetype la = a.name().size(), lb = b.name().size();
        if (la != lb) return CompareResult(la > lb ? -1 : 1);
        return FakeShellFolder::CompareIDs(column, a, b);
    }
};

}  // namespace

TEST(ListSort, NameOrderPutsFoldersFirstAndIgnoresCase) {
    SortFixture f("sort-name");
    EXPECT_TRUE(f.view.FileSystemFolder());
    EXPECT_EQ(f.names(), (QStringList{"adir", "zdir", "a.tar", "b.bmp", "big.txt"}));
    f.view.SetSortColumn(0);  // the same column again: descending, folders last
    EXPECT_EQ(f.names(), (QStringList{"big.txt", "b.bmp", "a.tar", "zdir", "adir"}));
}

TEST(ListSort, NamesFollowTheFolderOwnComparisonWhateverItsRule) {
    // Names whose order differs by rule: numbers, case, punctuation, spaces, non-ASCII, folders.
    const QStringList names{"p10.jpg", "p2.jpg", "P1.jpg", "p02.jpg", "_x.jpg", "a b.jpg", "ab.jpg", "\u00e9t\u00e9.jpg",
                            "Ete.jpg", "zz.JPG", "Z.jpg", "10.txt", "9.txt", "Dir10", "dir9"};
    TGXExplorerListView real;
    real.SetDirectory(MakeFolder("sort-names-rule", names.mid(0, 13), names.mid(13)));
    TGXExplorerListView virtualItems;  // a folder whose children have no file-system names
    auto fake = std::make_shared<FakeShellFolder>(ItemIdList::fromItem(kKindVirtualItem, QStringLiteral("Things")));
    for (const QString& name : names) fake->add({.name = name, .folder = name.startsWith("Dir", Qt::CaseInsensitive)});
    virtualItems.SetFolderandPIDL(fake, fake->absolutePidl());
    TGXExplorerListView ownRule;
    auto longest = std::make_shared<LongestFirstFolder>(ItemIdList::fromItem(kKindVirtualItem, QStringLiteral("Own")));
    for (const QString& name : names) longest->add({.name = name, .fileSystem = true});
    ownRule.SetFolderandPIDL(longest, longest->absolutePidl());
    for (TGXExplorerListView* view : {&real, &virtualItems, &ownRule}) {
        ASSERT_EQ(view->ItemList().Count(), names.size());
        for (const int column : {0, 0, 2, 2}) {  // Name both ways, then Type (all ties broken by name)
            view->SetSortColumn(column);
            const int direction = view->SortDirection() == sdAsc ? 1 : -1;
            for (int row = 1; row < view->ItemList().Count(); ++row) {
                TGXItemData& a = *view->ItemList().Items(row - 1);
                TGXItemData& b = *view->ItemList().Items(row);
                // By type, names decide between rows of one kind and one type only.
                if (column == 2 && (a.Kind != b.Kind || view->SortText(a, 2) != view->SortText(b, 2))) continue;
                const int order = CompareOrder(view->Folder()->CompareIDs(0, a.RelativePIDL, b.RelativePIDL));
                EXPECT_LE(order * direction, 0) << RowNames(*view).join(", ").toStdString();
            }
        }
    }
}

TEST(ListSort, SizeHeaderClickedTwice) {
    SortFixture f("sort-size");
    f.view.SetSortColumn(1);
    EXPECT_EQ(f.view.SortDirection(), sdAsc);
    EXPECT_EQ(f.names(), (QStringList{"adir", "zdir", "a.tar", "b.bmp", "big.txt"}));  // equal sizes by name
    f.view.SetSortColumn(1);
    EXPECT_EQ(f.view.SortDirection(), sdDesc);
    EXPECT_EQ(f.names(), (QStringList{"big.txt", "b.bmp", "a.tar", "zdir", "adir"}));
    EXPECT_EQ(f.view.ReportView()->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(f.view.ReportView()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST(ListSort, ModifiedAscendingPutsTheNewestFirst) {
    SortFixture f("sort-date");
    f.view.SetSortColumn(3);
    EXPECT_EQ(f.names(), (QStringList{"zdir", "adir", "b.bmp", "a.tar", "big.txt"}));
}

TEST(ListSort, TextColumnsClickedTwiceReverseTheWholeOrder) {
    // Type, with and without SortByExtension, and Attributes: folders first, ties by name; the
    // second click reverses everything, folders last and names backwards within a tie.
    for (const bool byExtension : {false, true}) {
        for (const int column : {2, 4}) {
            SortFixture f("sort-twice");
            f.fake->add({.name = QStringLiteral("c.bmp"), .fileSystem = true, .size = 10});
            f.fake->add({.name = QStringLiteral("B2.bmp"), .fileSystem = true, .size = 10});
            f.view.RefreshList();
            f.view.SetSortByExtension(byExtension);
            f.view.SetSortColumn(column);
            const QStringList ascending = f.names();
            EXPECT_EQ(ascending.mid(0, 2), (QStringList{"adir", "zdir"}));
            const qsizetype b2 = ascending.indexOf("B2.bmp"), b = ascending.indexOf("b.bmp");
            if (column == 2) EXPECT_EQ(ascending.indexOf("c.bmp"), b2 + 1);  // one type: by name
            EXPECT_LT(b, b2);
            f.view.SetSortColumn(column);
            QStringList reversed = ascending;
            std::reverse(reversed.begin(), reversed.end());
            EXPECT_EQ(f.names(), reversed) << "column " << column << (byExtension ? " by extension" : "");
        }
    }
}

TEST(ListSort, TypeComparesExtensionsOnlyWithSortByExtension) {
    SortFixture f("sort-type");
    f.fake->remove(QStringLiteral("big.txt"));
    f.view.RefreshList();
    f.view.SetSortColumn(2);
    // "Tar archive" comes before "Windows BMP image" as text; ".bmp" before ".tar" as extension.
    EXPECT_EQ(f.names().mid(2), (QStringList{"a.tar", "b.bmp"}));
    f.view.SetSortByExtension(true);
    EXPECT_EQ(f.names().mid(2), (QStringList{"b.bmp", "a.tar"}));
}

TEST(ListSort, TypeAndAttributeSortTextsAreTheTextsTheRowShows) {
    // Suffixes looked up once and shared (including two-suffix names and case), names without
    // one, a hidden file, a read-only one, one both, a folder, names not in UTF-8.
    const QStringList files{"a.jpg",    "b.JPG", "c.tar.gz", "d.gz",  "e.xyz",       "README", ".hidden.jpg",
                            "ro.txt",   "x.C",   "y.c",      "f.\u00e9", "g.h\u00e9.jpg", "Makefile", ".ro"};
    const QString dir = MakeFolder("sort-texts", files, {"sub.d"});
    QFile::setPermissions(dir + "/ro.txt", QFile::ReadOwner);
    QFile::setPermissions(dir + "/.ro", QFile::ReadOwner);
    // The letters each row should show: read-only (R), hidden (H), in that order; none for the rest.
    const QHash<QString, QString> letters{{".hidden.jpg", "H"}, {"ro.txt", "R"}, {".ro", "RH"}};
    const QByteArray raw = QFile::encodeName(dir) + "/raw\xff.jpg";
    ::close(::open(raw.constData(), O_WRONLY | O_CREAT, 0644));
    for (int round = 0; round < 2; ++round) {  // the second round answers from what the first looked up
        TGXExplorerListView view;
        view.SetFolderTypes(ftFolders | ftNonFolders | ftIncludeHidden);
        view.SetDirectory(dir);
        ASSERT_EQ(view.ItemList().Count(), files.size() + 2);
        for (int row = 0; row < view.ItemList().Count(); ++row) {
            TGXItemData& entry = *view.ItemList().Items(row);
            ASSERT_TRUE(entry.Pending & TGXItemData::kPendingDetails);
            const QString type = view.SortText(entry, 2), attributes = view.SortText(entry, 4);
            TGXItemData shown;
            shown.RelativePIDL = entry.RelativePIDL;
            shown.AbsolutePIDL = entry.AbsolutePIDL;
            shown.ParentFolder = entry.ParentFolder;
            shown.Kind = entry.Kind;
            view.FetchDetails(shown);  // as the row shows it, the file read again
            ASSERT_EQ(shown.Details.size(), 4);
            EXPECT_EQ(type, shown.Details[1]) << entry.RelativePIDL.name().toStdString();
            EXPECT_EQ(attributes, shown.Details[3]) << entry.RelativePIDL.name().toStdString();
            EXPECT_EQ(attributes, letters.value(entry.RelativePIDL.name())) << entry.RelativePIDL.name().toStdString();
        }
    }
    ::unlink(raw.constData());  // a name the sandbox's own clean-up cannot decode
}

TEST(ListSort, ShellColumnsCompareTheColumnText) {
    TGXExplorerListView view;
    auto fake = std::make_shared<FakeShellFolder>(ItemIdList::fromItem(kKindVirtualItem, QStringLiteral("Printers")));
    fake->add({.name = QStringLiteral("b"), .size = 1});
    fake->add({.name = QStringLiteral("a")});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    ASSERT_TRUE(view.ShellColumns());
    for (int i = 0; i < view.ItemList().Count(); ++i) {
        TGXItemData* entry = view.ItemList().Items(i);
        view.ItemList().FetchName(*entry);
        entry->Details = QStringList{QString(), entry->DisplayName == QLatin1String("a") ? "zzz" : "aaa"};
        entry->Pending &= ~TGXItemData::kPendingDetails;
    }
    view.SetSortColumn(2);
    EXPECT_EQ(RowNames(view), (QStringList{"b", "a"}));
    // A row without that detail reads it as empty text, first.
    view.ItemList().Items(1)->Details.clear();
    view.ItemList().Sort();
    EXPECT_EQ(RowNames(view), (QStringList{"a", "b"}));
}

TEST(ListSort, SelectionFollowsTheEntriesAndFocusIsLost) {
    SortFixture f("sort-selection");
    // Rows: adir zdir a.tar b.bmp big.txt; select a.tar and big.txt.
    f.view.SetSelectedRows({2, 4});
    f.view.SetSelectionMark(4);
    f.view.IconView()->selectionModel()->setCurrentIndex(f.view.Model()->index(2, 0), QItemSelectionModel::NoUpdate);
    f.view.SetSortColumn(1);
    f.view.SetSortColumn(1);  // descending: big.txt b.bmp a.tar zdir adir
    EXPECT_EQ(f.view.SelectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(f.view.SelectionMark(), 0);
    EXPECT_FALSE(f.view.IconView()->selectionModel()->currentIndex().isValid());
}

TEST(ListSort, RunningMultiFolderListingIsNotReordered) {
    SortFixture f("sort-iterating");
    const QStringList before = f.names();
    f.view.BeginMultiFolderListing();
    f.view.SetSortColumn(1);
    EXPECT_EQ(f.view.ReportView()->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(f.names(), before);
    f.view.EndMultiFolderListing();
}

TEST(ListItems, SizeInKilobytesRoundsHalfToEvenAndIsAtLeastOne) {
    TGXExplorerListView view;
    auto fake = BindFakeAtFolder(view, "sizes");
    const std::pair<qint64, qint64> cases[] = {
        {0, 1}, {512, 1}, {1536, 2}, {2560, 2}, {1535, 1}, {1537, 2}, {5000000000LL, 4882812}, {6000000512LL, 5859376},
    };
    for (const auto& [bytes, kb] : cases)
        fake->add({.name = QStringLiteral("f%1").arg(bytes), .fileSystem = true, .size = bytes});
    fake->add({.name = QStringLiteral("folder"), .folder = true, .fileSystem = true, .size = 4096});
    fake->add({.name = QStringLiteral("virtual"), .size = 4096});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    qint64 total = 0;
    for (const auto& [bytes, kb] : cases) {
        const TGXItemData* entry = view.ItemList().FindByAbsolutePIDL(fake->absolutePidl() + fake->idOf(QStringLiteral("f%1").arg(bytes)));
        ASSERT_TRUE(entry) << bytes;
        EXPECT_EQ(entry->SizeKB, kb) << bytes;
        total += kb;
    }
    EXPECT_EQ(view.ItemList().FindByAbsolutePIDL(fake->absolutePidl() + fake->idOf(QStringLiteral("folder")))->SizeKB, 0);
    EXPECT_EQ(view.TotalSize(), total);  // 64-bit: beyond what 32 bits hold
}

namespace {

// Draws each cell in a colour named after the item, and can hold the worker until released.
class GatedSource : public ThumbnailSource {
public:
    QImage renderCell(const ItemIdList& absolutePidl, const QString&, QSize cell, std::stop_token stop) override {
        {
            std::unique_lock lock(m_mutex);
            while (!m_open && !stop.stop_requested()) m_wait.wait_for(lock, std::chrono::milliseconds(5));
        }
        QImage image(cell, QImage::Format_RGB32);
        image.fill(ColourOf(absolutePidl.nameAt(absolutePidl.count() - 1)));
        ++rendered;
        return image;
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_wait.notify_all();
    }
    static QColor ColourOf(const QString& name) { return QColor::fromRgb(qHash(name) & 0xFFFFFF); }
    std::atomic_int rendered{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_wait;
    bool m_open = false;
};

}  // namespace

TEST(ListThumbnails, QueuedEntriesGetTheirOwnCellsAcrossDeleteAndSort) {
    TGXExplorerListView view;
    auto source = std::make_shared<GatedSource>();
    view.SetThumbnailSource(source);
    view.SetViewStyleEx(gvsThumb);
    auto fake = BindFakeAtFolder(view, "thumbs");
    for (int i = 0; i < 6; ++i)
        fake->add({.name = QStringLiteral("p%1.jpg").arg(i), .fileSystem = true, .size = 1024 * (6 - i)});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    view.FetchRange(0, 5);
    ASSERT_EQ(view.ItemList().QueueCount(), 6);
    view.ItemList().StartThumbnailThread();
    // While the worker waits, a queued row goes away and the rest are re-sorted.
    const int p3 = RowNames(view).indexOf(QStringLiteral("p3.jpg"));
    view.RemoveItem(p3);
    view.SetSortColumn(1);
    source->open();
    ASSERT_TRUE(view.ItemList().WaitForThumbnails());
    QCoreApplication::processEvents();
    for (int row = 0; row < view.ItemList().Count(); ++row) {
        const TGXItemData* entry = view.ItemList().Items(row);
        EXPECT_FALSE(entry->Pending & TGXItemData::kPendingThumbnail) << entry->DisplayName.toStdString();
        EXPECT_EQ(view.ThumbImage(entry->ThumbIndex).pixelColor(0, 0), GatedSource::ColourOf(entry->DisplayName))
            << entry->DisplayName.toStdString();
    }
    EXPECT_LE(view.ThumbImageCount(), 1 + 6);
}

TEST(ListThumbnails, ClearingTheListLetsGoOfTheWorkerAndDropsItsLateCell) {
    TGXExplorerListView view;
    auto source = std::make_shared<GatedSource>();  // never opened: the worker blocks until cancelled
    view.SetThumbnailSource(source);
    view.SetViewStyleEx(gvsThumb);
    auto fake = BindFakeAtFolder(view, "thumbs-clear");
    fake->add({.name = QStringLiteral("one.jpg"), .fileSystem = true});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    view.FetchRange(0, 0);
    view.ItemList().StartThumbnailThread();
    view.ReleaseFolder(true);
    EXPECT_FALSE(view.ItemList().ThumbnailWorkerRunning());
    EXPECT_EQ(view.ItemList().QueueCount(), 0);
    // The old render ends on its own once stopped; its cell never reaches the new list.
    EXPECT_TRUE(TGXThumbThread::DecodePool().waitForDone(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.ThumbImageCount(), 1);
}
