/*
 * Tests of the list model: rows appended from another thread in value batches, rows removed with
 * notice given while their entries still stand, and thumbnail cells made again when the cell size
 * changes. Each test binds a fake folder to a view, lists it, then drives the model directly or
 * through the view. Thumbnails come from a source that fills each cell with one colour, so only
 * cell sizes and image slots are checked.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "explorer/listview/explorer_list_model.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "explorer/listview/thumbnail_source.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/wait_until.h"

using namespace kv::explorer;
using namespace kv::explorer::test;
using namespace kv::shell;
using kv::test::WaitUntil;

namespace {

// Hands batches of value items to whoever listens, from its own thread.
class BatchSender : public QObject {
    Q_OBJECT
signals:
    // Emitted on the sender's own thread, so a connection to an object living on the main thread
    // is queued and each batch reaches the receiver as a copy.
    void found(const kv::explorer::ListedItems& items);
};

// Cells of the size asked for, in one colour.
class PlainSource : public ThumbnailSource {
public:
    // The image has exactly the requested cell size, which lets the tests compare cell sizes with
    // the thumbnail size last set.
    QImage renderCell(const ItemIdList&, const QString&, QSize cell, std::stop_token) override {
        QImage image(cell, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
};

}  // namespace

TEST(ListModel, RowsArriveAsValueBatchesByQueuedSignalFromAnotherThread) {
    TGXExplorerListView view;
    auto fake = BindFakeAtFolder(view, "model-batches");
    fake->add({.name = QStringLiteral("a.jpg"), .fileSystem = true, .size = 2048});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    ASSERT_EQ(view.ItemList().Count(), 1);
    // The fake now also holds the three names the batches will carry, while the view still lists
    // only a.jpg.
    for (const char* name : {"b.jpg", "c.jpg", "d.jpg"}) fake->add({.name = QString::fromLatin1(name), .fileSystem = true});
    const qint64 totalBefore = view.TotalSize();
    int insertions = 0;
    // Counts insertion notices; two batches should give exactly two.
    QObject::connect(view.Model(), &QAbstractItemModel::rowsInserted, [&insertions] { ++insertions; });

    BatchSender sender;
    QThread thread;
    sender.moveToThread(&thread);
    QObject::connect(&sender, &BatchSender::found, view.Model(), &ExplorerListModel::AppendItems);
    const ShellFolderPtr parent = view.Folder();
    const ItemIdList folderPidl = view.FolderPIDL();
    // The lambda's context object is the sender, so it runs on the worker thread; the folder and
    // its PIDL are captured by value because that thread reads them.
    QObject::connect(&thread, &QThread::started, &sender, [&sender, parent, folderPidl] {
        for (const QStringList& names : {QStringList{"b.jpg", "c.jpg"}, QStringList{"d.jpg"}}) {
            ListedItems batch;
            for (const QString& name : names) {
                ListedItem item;
                item.parentFolder = parent;
                item.relativePidl = ItemIdList::fromItem(kKindFile, name);
                item.absolutePidl = folderPidl + item.relativePidl;
                // Every appended item counts 3 KB, so three items raise the total size by 9.
                item.sizeKB = 3;
                batch.append(item);
            }
            emit sender.found(batch);
        }
    });
    thread.start();
    EXPECT_TRUE(WaitUntil([&] { return view.Model()->rowCount() == 4; }));
    thread.quit();
    thread.wait();

    EXPECT_EQ(insertions, 2);  // one insertion per batch
    EXPECT_EQ(view.ItemList().Count(), 4);
    EXPECT_EQ(RowNames(view), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(view.TotalSize(), totalBefore + 9);
    // After both appends, each entry's index must match its row.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(view.ItemList().IndexOf(view.ItemList().Items(row)), row);
}

TEST(ListModel, RemovedRowsAreAnnouncedWhileTheirEntriesStillStand) {
    TGXExplorerListView view;
    auto fake = BindFakeAtFolder(view, "model-removal");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        fake->add({.name = QString::fromLatin1(name), .fileSystem = true});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    RowNames(view);
    QStringList announced;
    // Runs before the rows go: the list and the model must still agree on the count, and each
    // announced row must still yield its name.
    QObject::connect(view.Model(), &QAbstractItemModel::rowsAboutToBeRemoved, [&](const QModelIndex&, int first, int last) {
        // The views still read the rows they are told about.
        EXPECT_EQ(view.ItemList().Count(), view.Model()->rowCount());
        for (int row = first; row <= last; ++row)
            announced << view.Model()->data(view.Model()->index(row, 0), Qt::DisplayRole).toString();
    });

    // The item leaves the fake before the row is removed from the view.
    fake->remove(QStringLiteral("a.jpg"));
    view.RemoveItem(0);
    EXPECT_EQ(announced, QStringList{"a.jpg"});

    // A refresh drops the rows whose items went, in runs.
    announced.clear();
    fake->remove(QStringLiteral("c.jpg"));
    fake->remove(QStringLiteral("d.jpg"));
    // Listing the fake again drops c.jpg and d.jpg; their notices are sorted before comparing,
    // because the order of removal runs is not fixed.
    view.RefreshView();
    announced.sort();
    EXPECT_EQ(announced, (QStringList{"c.jpg", "d.jpg"}));
    EXPECT_EQ(RowNames(view), (QStringList{"b.jpg", "e.jpg"}));
    // e.jpg moves up to row 1, and its index must follow.
    EXPECT_EQ(view.ItemList().IndexOf(view.ItemList().Items(1)), 1);
}

TEST(ListModel, AnotherThumbnailSizeRendersEveryCellAgainAtThatSize) {
    TGXExplorerListView view;
    view.SetThumbnailSource(std::make_shared<PlainSource>());
    view.SetViewStyleEx(gvsThumb);
    auto fake = BindFakeAtFolder(view, "model-thumb-size");
    for (const char* name : {"a.jpg", "b.jpg"}) fake->add({.name = QString::fromLatin1(name), .fileSystem = true});
    view.SetFolderandPIDL(fake, fake->absolutePidl());
    // Queues rows 0 and 1, starts the worker and waits for it, then waits for both rows to hold a
    // slot above 0, slot 0 being the blank frame.
    auto renderAll = [&] {
        view.FetchRange(0, 1);
        view.ItemList().StartThumbnailThread();
        view.ItemList().WaitForThumbnails();
        return WaitUntil([&] { return view.ItemList().Items(1)->ThumbIndex > 0 && view.ItemList().Items(0)->ThumbIndex > 0; });
    };
    auto cellSizes = [&] {
        QList<QSize> sizes{view.ThumbImage(0).size()};  // the blank frame
        for (int row = 0; row < 2; ++row) sizes << view.ThumbImage(view.ItemList().Items(row)->ThumbIndex).size();
        return sizes;
    };
    ASSERT_TRUE(renderAll());
    EXPECT_EQ(cellSizes(), QList<QSize>(3, QSize(60, 80)));

    // A row rendered again keeps its image slot.
    const int images = view.ThumbImageCount();
    const int slot = view.ItemList().Items(0)->ThumbIndex;
    // Marking row 0 pending again queues it once more; its new cell must reuse the old slot and
    // add no image.
    view.ItemList().Items(0)->Pending |= TGXItemData::kPendingThumbnail;
    view.FetchRange(0, 0);
    view.ItemList().StartThumbnailThread();
    view.ItemList().WaitForThumbnails();
    ASSERT_TRUE(WaitUntil([&] { return !(view.ItemList().Items(0)->Pending & TGXItemData::kPendingThumbnail); }));
    EXPECT_EQ(view.ItemList().Items(0)->ThumbIndex, slot);
    EXPECT_EQ(view.ThumbImageCount(), images);

    // Spacing alone keeps the cells.
    const int second = view.ItemList().Items(1)->ThumbIndex;
    ASSERT_GT(second, 0);
    // The same 60x80 cell with only other spacing must leave row 1's slot untouched.
    view.SetThumbSize(60, 80, 20, 20);
    EXPECT_EQ(view.ItemList().Items(1)->ThumbIndex, second);

    // In the thumbnail view, and changed while another view shows.
    for (const bool away : {false, true}) {
        const QSize cell = away ? QSize(90, 70) : QSize(120, 100);
        if (away) view.SetViewStyleEx(gvsReport);
        view.SetThumbSize(cell.width(), cell.height(), 10, 10);
        if (away) view.SetViewStyleEx(gvsThumb);
        ASSERT_TRUE(renderAll());
        EXPECT_EQ(cellSizes(), QList<QSize>(3, cell));
    }
}

#include "list_model_test.moc"
