// Times the tag tree built from the album server's tag records: a chain of 100,000 tags (each the
// parent of the next), 100,000 tags in one level, and records that repeat every id. The load
// must stay linear in the records; the goal for the chain is under a second.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

#include "orvanta/searchdlg/kv_select_tree_view.h"
#include "orvanta/searchdlg/tag_tree_loader.h"
#include "platform/ado/memory_recordset.h"
#include "platform/ado/recordset_reader.h"
#include "platform/win/message_dialog.h"

namespace {

using kv::ado::Row;

double Load(std::vector<Row> rows, int* nodes, double* sortSeconds) {
    kv::ado::RecordsetReader tags(
        kv::ado::MemoryRecordset::create({QStringLiteral("KeywordId"), QStringLiteral("Keyword"), QStringLiteral("KeyParent")},
                                         std::move(rows)));
    kv::orvanta::TKvSelectTreeView tree;
    QElapsedTimer timer;
    timer.start();
    QTreeWidgetItem* root = tree.addNode(nullptr, QStringLiteral("My Tags"), -1, -1);
    kv::orvanta::TagTreeLoader loader(tags, [&](QTreeWidgetItem* parent, const QString& text, int32_t id) {
        return tree.addNode(parent, text, id, -1);
    });
    loader.addSubTags(-1, root);
    const double loaded = timer.nsecsElapsed() / 1e9;
    kv::orvanta::SortTreeByText(&tree);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *sortSeconds = seconds - loaded;
    *nodes = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) ++*nodes;
    return seconds;
}

// Returns the seconds the load and sort took.
double Report(const char* what, std::vector<Row> rows) {
    const size_t records = rows.size();
    int nodes = 0;
    double sortSeconds = 0;
    const double seconds = Load(std::move(rows), &nodes, &sortSeconds);
    std::printf("%-40s %8zu records %8d nodes %8.3f s (of which sorting %.3f s)\n", what, records, nodes, seconds,
                sortSeconds);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::RecordingMessageDialogService messages;  // the depth cap's message is not shown
    kv::ScopedMessageDialogService scope(messages);
    constexpr int32_t kCount = 100000;

    std::vector<Row> chain;
    for (int32_t i = 0; i < kCount; ++i)
        chain.push_back({i + 1, QStringLiteral("Tag %1").arg(i + 1), i == 0 ? -1 : i});
    const double chainSeconds = Report("chain of 100,000 (goal < 1 s)", std::move(chain));

    std::vector<Row> flat;
    for (int32_t i = 0; i < kCount; ++i) flat.push_back({i + 1, QStringLiteral("Tag %1").arg(i + 1), -1});
    Report("100,000 in one level", std::move(flat));

    // 36 records, every id twice, each under both tags of the level above.
    std::vector<Row> twins;
    for (int32_t level = 0; level < 9; ++level)
        for (int32_t twin = 0; twin < 2; ++twin)
            for (int32_t parent = 0; parent < 2; ++parent)
                twins.push_back({100 + level * 2 + twin, QStringLiteral("Twin %1.%2").arg(level).arg(twin),
                                 level == 0 ? -1 : 100 + (level - 1) * 2 + parent});
    Report("36 records repeating every id", std::move(twins));
    const bool met = chainSeconds < 1.0;
    std::printf("chain goal (< 1 s): %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
