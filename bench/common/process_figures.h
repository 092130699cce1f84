#pragma once
// Whole processes as a user feels them: started, waited for, and measured by the kernel's own
// accounting of each finished child (CPU time and peak memory include what it waited for).
#include <QList>
#include <QStringList>

#include <optional>

namespace kv::bench {

struct ProcessFigures {
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system of every process, summed
    double peakMiB = 0;     // the largest single process
};

// The processors this process may run on: what our programs use, and what an anchor is split over.
int Cores();

// Starts every command at once and waits for all of them. Standard output goes to /dev/null.
// Prints which command failed and its last error lines, and returns nothing, when one cannot
// start or exits with a non-zero status. `environment` entries ("NAME=value") are added.
std::optional<ProcessFigures> RunProcesses(const QList<QStringList>& commands,
                                           const QStringList& environment = {});
std::optional<ProcessFigures> RunProcess(const QStringList& command, const QStringList& environment = {});

// `files` dealt over `processes` commands of the form prefix + share + suffix, the largest files
// first so the shares take about as long.
QList<QStringList> SplitOver(const QStringList& prefix, const QStringList& files, int processes,
                             const QStringList& suffix = {});

// One tool run once per file, the files split over `processes` shell loops: for tools such as
// djpeg that read one file per run. `perFile` holds "$f" where the file goes.
QList<QStringList> LoopOver(const QString& perFile, const QStringList& files, int processes);

}  // namespace kv::bench
