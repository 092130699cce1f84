#pragma once
// What the look tests share: a dark palette and a large desktop font set for a scope, a folder
// of pictures, and grabs of every program's main windows and dialogs.
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kv::look {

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
// lines), one that reaches past its parent's edge, and two of them that overlap. Each fault
// names the controls; none is looked for inside item views.
QStringList LayoutFaults(QWidget& window);

// At a 7 and a 14 pt desktop font, at the scale the program runs at: the slideshow wizard and the
// main window (1024 x 768) showing a picture's Info tab have no layout faults, and the Info tab
// shows the picture's whole date.
void ExpectWizardAndInfoTabFit();

// A sandbox folder `name` with a dozen photographs (1600 x 1200 and 1200 x 1600) and a subfolder.
QString PictureFolder(const QString& name);

// Grabs the main window (at 1024 x 768, a picture selected; and its Info tab), Options, the scan
// and conversion wizards, the rotate dialog, Rerozed (for a 1024 x 768 screen) and the flyer
// dialog into `folder`, each file named `prefix`-window.png; lists their sizes in
// `prefix`-sizes.txt.
void GrabWindows(const QString& folder, const QString& prefix);

}  // namespace kv::look
