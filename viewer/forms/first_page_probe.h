#pragma once
// Start-up measurement: with KESTROVA_EXIT_AFTER_FIRST_PAINT set, Viewer starts without its splash
// and quits once the file list has painted its first page of the folder it opened at start, every
// picture on that page with its thumbnail. Benchmarks and tests set it; users never do.
#include <QObject>
#include <functional>

namespace kv::viewer {

class TfmViewer;

class FirstPageProbe : public QObject {
public:
    static bool Requested();

    // Watches the window's list from now on; a child of the window.
    explicit FirstPageProbe(TfmViewer& window);

    // What happens at the first complete page: the process ends there unless a test says otherwise.
    std::function<void()> OnFirstPage;

    // The start folder is bound and the rows on screen show what they will show.
    bool PageComplete() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndAfterPaint();

    TfmViewer& m_window;
    bool m_endQueued = false;
    bool m_done = false;
};

}  // namespace kv::viewer
