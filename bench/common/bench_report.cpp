/*
 * Turns timed runs into printed report rows and an exit code. A Measure runs one side once;
 * Alternate calls two Measures in turns, Median reduces each side, Describe formats the figures
 * and WallRow passes them to Row. Row and Failed set a flag that stays set and that ExitCode turns
 * into 1. Every print is flushed at once so rows appear as they are made.
 */
#include "bench/common/bench_report.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

namespace kv::bench {

// An unset, non-numeric, zero or negative KV_BENCH_RUNS gives 5, while "3" gives 3.
int Runs() {
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("KV_BENCH_RUNS", &ok);
    return ok && runs > 0 ? runs : 5;
}

namespace {
// The list is taken by value, so the sort leaves the caller's list alone. {3,1,2} sorts to 1,2,3
// and gives 2; {4,1,3,2} gives (2+3)/2 = 2.5.
double MedianOf(QList<double> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}
}  // namespace

// Each field is reduced on its own, so the result can combine figures from different runs.
ProcessFigures Median(QList<ProcessFigures> runs) {
    QList<double> wall, cpu, peak;
    for (const ProcessFigures& run : runs) {
        wall << run.wallSeconds;
        cpu << run.cpuSeconds;
        peak << run.peakMiB;
    }
    return {MedianOf(wall), MedianOf(cpu), MedianOf(peak)};
}

Measure RunIntoEmptyFolder(const QString& folder, const QList<QStringList>& commands) {
    // If the folder cannot be removed or made again, that call counts as a failed run.
    return [folder, commands]() -> std::optional<ProcessFigures> {
        if (!QDir(folder).removeRecursively() || !QDir().mkpath(folder)) {
            std::fprintf(stderr, "bench: cannot empty %s\n", qPrintable(folder));
            return std::nullopt;
        }
        return RunProcesses(commands);
    };
}

std::optional<SideBySide> Alternate(const Measure& ours, const Measure& anchor, int runs) {
    // The warm-up results are only checked for failure, and their figures are dropped. A failure
    // in any run, warm-up or counted, drops the whole comparison.
    if (!ours() || !anchor()) return std::nullopt;
    QList<ProcessFigures> oursRuns, anchorRuns;
    for (int i = 0; i < runs; ++i) {
        const auto a = ours();
        const auto b = anchor();
        if (!a || !b) return std::nullopt;
        oursRuns << *a;
        anchorRuns << *b;
    }
    return SideBySide{Median(oursRuns), Median(anchorRuns)};
}

QString Describe(const ProcessFigures& figures) {
    // A wall time under one second keeps three decimals (0.4567 gives 0.457), otherwise two (13.4
    // gives 13.40).
    return QStringLiteral("%1 s wall, %2 s CPU, %3 MiB peak")
        .arg(figures.wallSeconds, 0, 'f', figures.wallSeconds < 1 ? 3 : 2)
        .arg(figures.cpuSeconds, 0, 'f', 2)
        .arg(figures.peakMiB, 0, 'f', 0);
}

BenchReport::BenchReport(const QString& title) {
    std::printf("%s (medians of %d runs, %d cores)\n", qPrintable(title), Runs(), Cores());
    std::fflush(stdout);
}

void BenchReport::Row(const QString& measure, const QString& ours, const QString& anchor, const QString& ratioName,
                      double ratio, double goal) {
    // A ratio equal to the goal counts as met, so 1.00 against 1.0 holds.
    const bool met = ratio <= goal;
    missed_ = missed_ || !met;
    std::printf("| %s\n|   ours:   %s\n|   anchor: %s\n|   %s %.2f (goal <= %.2f): %s\n", qPrintable(measure),
                qPrintable(ours), qPrintable(anchor), qPrintable(ratioName), ratio, goal, met ? "met" : "MISSED");
    std::fflush(stdout);
}

void BenchReport::WallRow(const QString& measure, const SideBySide& figures, const QString& anchorName,
                          double goal) {
    // The ratio is ours over the anchor: 12 s against 10 s gives 1.20, which misses a goal of 1.0.
    Row(measure, Describe(figures.ours), anchorName + QStringLiteral(": ") + Describe(figures.anchor),
        QStringLiteral("wall ratio"), figures.ours.wallSeconds / figures.anchor.wallSeconds, goal);
}

void BenchReport::Note(const QString& text) {
    std::printf("  %s\n", qPrintable(text));
    std::fflush(stdout);
}

void BenchReport::Failed(const QString& measure, const QString& why) {
    missed_ = true;
    std::printf("| %s\n|   could not be measured: %s\n", qPrintable(measure), qPrintable(why));
    std::fflush(stdout);
}

}  // namespace kv::bench
