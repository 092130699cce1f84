#pragma once
// The rows `make bench` prints: ours beside the strongest outside tool on the same work, in the
// same rounds (A B A B ...), as medians, with the goal and whether it holds. A missed goal makes
// the program exit non-zero.
#include <QString>

#include <functional>
#include <optional>

#include "bench/common/process_figures.h"

namespace kv::bench {

// Counted runs of each side: KV_BENCH_RUNS, or 5.
int Runs();

// The field-wise median of several runs.
ProcessFigures Median(QList<ProcessFigures> runs);

struct SideBySide {
    ProcessFigures ours;
    ProcessFigures anchor;
};

using Measure = std::function<std::optional<ProcessFigures>()>;

// The commands run at once into `folder`, emptied before each run so that no run finds the
// previous one's output.
Measure RunIntoEmptyFolder(const QString& folder, const QList<QStringList>& commands);

// One warm-up of each, then `runs` rounds of ours then the anchor; nothing when a run failed.
std::optional<SideBySide> Alternate(const Measure& ours, const Measure& anchor, int runs = Runs());

// "13.40 s wall, 71.5 s CPU, 712 MiB peak"
QString Describe(const ProcessFigures& figures);

class BenchReport {
public:
    explicit BenchReport(const QString& title);

    // A row whose ratio must stay at or below `goal`.
    void Row(const QString& measure, const QString& ours, const QString& anchor, const QString& ratioName,
             double ratio, double goal);
    // The common case: wall time against the anchor's wall time.
    void WallRow(const QString& measure, const SideBySide& figures, const QString& anchorName, double goal);
    void Note(const QString& text);
    // A run that could not be made counts as a miss.
    void Failed(const QString& measure, const QString& why);

    int ExitCode() const { return missed_ ? 1 : 0; }

private:
    bool missed_ = false;
};

}  // namespace kv::bench
