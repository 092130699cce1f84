#pragma once
// Start-up measurement: with KESTROVA_EXIT_AFTER_FIRST_PAINT set, Rerozed quits once the picture it
// was started on has been painted. Benchmarks and tests set it; users never do.
#include <QObject>
#include <functional>

namespace kv::rerozed {

class TfrmViewer;

class FirstFrameProbe : public QObject {
public:
    static bool Requested();

    // Watches the window's picture areas from now on, when the picture is already set; a child of
    // the window.
    explicit FirstFrameProbe(TfrmViewer& window);

    // What happens after the first painted picture: the process ends there unless a test says
    // otherwise.
    std::function<void()> OnFirstFrame;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_endQueued = false;
};

}  // namespace kv::rerozed
