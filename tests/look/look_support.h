#pragma once
// What the look tests share: a dark palette and a large desktop font set for a scope, a folder
// of pictures, and grabs of every program's main windows and dialogs.
#include <QFont>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kv::look {

// Before the application starts: the offscreen screen the program runs on, `device` pixels at
// `scale` device pixels to each of the windows' pixels (a 1024 x 768 screen at 1.5 holds windows
// of 683 x 512 in all). KV_LOOK_SCREEN ("1024x768") names another size. Answers true, for a
// namespace-scope constant.
bool UseScreen(QSize device, double scale);

// A dark palette of the kind desktops offer.
QPalette DarkPalette();

// The application's palette and font for a scope (each when given), restored afterwards.
class ScopedLook {
public:
    ScopedLook(std::optional<QPalette> palette, std::optional<QFont> font);
    ~ScopedLook();
    ScopedLook(const ScopedLook&) = delete;
    ScopedLook& operator=(const ScopedLook&) = delete;

private:
    QPalette m_palette;
    QFont m_font;
};

// What looks broken in `window` as laid out now: a label, button, box or group smaller than its
// text needs (a non-wrapping label narrower than its text, a word-wrapped one lower than its
// lines), one that reaches past its parent's edge, and two of them (or one and a list) that
// overlap. Each fault names the controls; none is looked for inside item views.
QStringList LayoutFaults(QWidget& window);

// At a 7 and a 14 pt desktop font, at the scale the program runs at: the slideshow wizard and the
// main window (1024 x 768) showing a picture's Info tab have no layout faults, and the Info tab
// shows the picture's whole date.
void ExpectWizardAndInfoTabFit();

// What keeps `window`, as shown now, from fitting its screen: its frame reaching past the
// screen's available area, a button not whole inside the window (or, in a scrolling part,
// across that part's width), a part that scrolls sideways, and the layout faults above.
QStringList ScreenFitFaults(QWidget& window);

// Where the screen has room for `window` to show a scrolling page of controls whole: the page
// scrolling, and each control outside its visible part. Anywhere: such a page taking a Tab stop.
QStringList ScrollFaults(QWidget& window);

// Every window and dialog of Viewer, Rerozed and Rivuz, shown as a user sees it at the present
// font on the screen the program runs on, has no screen fit faults and no scroll faults; the scan wizard's type lists
// show whole rows of their types. Each is grabbed into KV_LOOK_GRAB_DIR, when set, as
// `prefix`-window.png. With `only` given, just the windows it names (as in the grabs' names) are
// looked at.
void ExpectEveryWindowFitsTheScreen(const QString& prefix, const QStringList& only = {});

// A sandbox folder `name` with a dozen photographs (1600 x 1200 and 1200 x 1600) and a subfolder.
QString PictureFolder(const QString& name);

// Grabs the main window (at 1024 x 768, a picture selected; and its Info tab), Options, the scan
// and conversion wizards, the rotate dialog, Rerozed (for a 1024 x 768 screen) and the flyer
// dialog into `folder`, each file named `prefix`-window.png; lists their sizes in
// `prefix`-sizes.txt.
void GrabWindows(const QString& folder, const QString& prefix);

}  // namespace kv::look
