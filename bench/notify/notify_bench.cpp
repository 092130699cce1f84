// How fast the explorer list follows its folder: 10,000 files created at once by another process
// in the bound folder, timed until the list shows all of them, with the GUI thread's CPU time
// meanwhile; and the delay from one new file to its row.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

#include "explorer/listview/explorer_list_view.h"

using namespace kv::explorer;

namespace {

constexpr int kFiles = 10000;

double ThreadCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
           usage.ru_stime.tv_usec / 1e3;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TGXExplorerListView view;
    view.SetDirectory(dir.path());

    // A burst by another process: one shell writing every file.
    QProcess writer;
    const QString script = QStringLiteral("cd '%1' && i=0; while [ $i -lt %2 ]; do : > f$i.jpg; i=$((i+1)); done")
                               .arg(dir.path())
                               .arg(kFiles);
    const double cpuBefore = ThreadCpuMs();
    QElapsedTimer timer;
    timer.start();
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    const bool all = WaitFor([&] { return view.ItemList().Count() == kFiles; }, 120000);
    const qint64 shown = timer.elapsed();
    const double cpu = ThreadCpuMs() - cpuBefore;
    writer.waitForFinished();
    std::printf("%d files created at once: all listed after %lld ms%s; GUI thread CPU %.0f ms; %d re-listings\n",
                kFiles, static_cast<long long>(shown), all ? "" : " (NOT ALL)", cpu, view.ChangeRefreshCount());

    // One new file: the delay from its creation to its row (the quiet time is 200 ms).
    double worst = 0, sum = 0;
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        const QString name = QStringLiteral("single%1.jpg").arg(round);
        QElapsedTimer one;
        one.start();
        QProcess::execute(QStringLiteral("touch"), {dir.path() + QLatin1Char('/') + name});
        WaitFor([&] { return view.ItemList().Count() == kFiles + round + 1; }, 10000);
        const double ms = one.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        sum += ms;
    }
    std::printf("one new file listed after %.0f ms on average, %.0f ms at worst (%d rounds)\n", sum / kRounds, worst,
                kRounds);
    return all ? 0 : 1;
}
