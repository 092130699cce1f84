#pragma once
// A check of the program as built, linked only into viewer_verbs_probe: Viewer's own main and
// libraries with this added, never into Viewer itself. With KESTROVA_VERBS_PROBE naming a report
// file, it right-clicks the first picture of the folder the window opened at start, notes the
// menu that comes up, chooses its Copy and notes what reached the clipboard, then copies the first other file into the first subfolder and notes the
// progress window of that paste (cancelling it once it shows). It writes the report and quits.
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace kv::viewer {

class TfmViewer;

class VerbsProbe : public QObject {
public:
    // Starts once the window has opened its start folder; a child of the window. The program
    // makes one by itself as soon as its main window exists.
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
