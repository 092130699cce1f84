#pragma once
// Viewer's program start: the splash first, then the main window, created while the splash is up;
// the splash stays at least its interval and goes before the main window is shown.
class QApplication;

namespace kv::viewer {

class TfmViewer;

// The main window while the program runs (null before and after).
extern TfmViewer* fmViewer;

int RunViewer(QApplication& app);

// The icon theme the program's toolbar and tabs take their pictures from.
void UseProgramIconTheme();

}  // namespace kv::viewer
