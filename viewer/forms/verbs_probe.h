#pragma once
// A check of the program as built: with KESTROVA_VERBS_PROBE naming a report file, Viewer
// right-clicks the first picture of the folder it opened at start and notes the menu that comes
// up, then copies the first other file into the first subfolder and notes the progress window of
// that paste (cancelling it once it shows). It writes the report and quits. Tests set it, to try
// the windows and verbs of the program that users run; users never do.
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace kv::viewer {

class TfmViewer;

class VerbsProbe : public QObject {
public:
    static bool Requested();

    // Starts once the window has opened its start folder; a child of the window.
    explicit VerbsProbe(TfmViewer& window);

private:
    enum class Step { WaitForFolder, Busy, WaitForMenu, Paste, Done };

    void poll();
    void later(void (VerbsProbe::*step)());
    void rightClickPicture();
    void noteMenu();
    void paste();
    void notePasteWindow();
    void finish();
    int firstRow(bool wantPicture, bool wantFolder) const;

    TfmViewer& m_window;
    QTimer m_poll;
    QElapsedTimer m_stepClock;
    Step m_step = Step::WaitForFolder;
    QStringList m_report;
};

}  // namespace kv::viewer
