// Path parsing through the namespace (the mount table is read once, a path's volume found by its
// own device) and sorting 100,000 names with the folder's CompareIDs (case-insensitive, numbers by
// value).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/shell/file_system_folder.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/volume_table.h"

using namespace kv::shell;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The temporary folder and the nested path made in it are removed when `dir` is destroyed at
    // the end of main.
    QTemporaryDir dir;
    const QString deep = dir.path() + QStringLiteral("/a/b/c/d/e");
    QDir().mkpath(deep);

    ShellFolderPtr desktop;
    SHGetDesktopFolder(desktop);
    constexpr int kParses = 10000;
    // Reading the load count before and after means the printed difference counts only the mount
    // table reads made by these 10,000 parses.
    const int loadsBefore = VolumeTable::instance().loads();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kParses; ++i) {
        ItemIdList pidl;
        // Any failing parse ends the benchmark with status 1. Each parse fills a fresh ID list
        // that is dropped at the end of its iteration.
        if (FAILED(desktop->ParseDisplayName(0, deep, nullptr, pidl, nullptr))) return 1;
    }
    // The total nanoseconds are divided by the parse count and by 1000. For example, 50,000,000 ns
    // over 10,000 parses prints 5.0 us.
    const double parseUs = double(timer.nsecsElapsed()) / kParses / 1000.0;
    std::printf("parse of a 7-level path: %.1f us each; mount table reads during %d parses: %d\n", parseUs, kParses,
                VolumeTable::instance().loads() - loadsBefore);

    constexpr int kNames = 100000;
    std::vector<ItemIdList> names;
    names.reserve(kNames);
    // The fixed seed yields the same 100,000 names in every run, so sort timings stay comparable.
    std::mt19937 random(7);
    for (int i = 0; i < kNames; ++i)
        names.push_back(ItemIdList::fromItem(kKindFile, QStringLiteral("%1photo %2.jpg")
                                                             .arg(QChar(u'A' + int(random() % 26)))
                                                             .arg(random() % 100000)));
    FileSystemShellFolder folder(dir.path(), ItemIdList::desktop());
    timer.restart();
    // CompareIDs is called for every comparison, so the time includes its parsing of both names
    // each time.
    std::sort(names.begin(), names.end(), [&](const ItemIdList& a, const ItemIdList& b) {
        return CompareOrder(folder.CompareIDs(0, a, b)) < 0;
    });
    std::printf("sort of %d names through CompareIDs: %.0f ms\n", kNames, timer.nsecsElapsed() / 1e6);

    // Shuffling with the same generator gives the key sort unsorted input, not the already-sorted
    // output of the first sort.
    std::shuffle(names.begin(), names.end(), random);
    timer.restart();
    std::vector<std::pair<NameSortKey, int>> keys;
    keys.reserve(names.size());
    // Each key is built once and paired with its name's index. The printed total covers key
    // building and the sort, and keyMs is the key building alone.
    for (int i = 0; i < kNames; ++i) keys.emplace_back(FileSystemShellFolder::SortKeyOf(names[size_t(i)]), i);
    const double keyMs = timer.nsecsElapsed() / 1e6;
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return NameSortKey::Compare(a.first, b.first) < 0; });
    std::printf("the same sort by keys made once per name: %.0f ms (keys %.0f ms)\n", timer.nsecsElapsed() / 1e6, keyMs);
    return 0;
}
