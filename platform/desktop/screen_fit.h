#pragma once
// Windows fit the screen's available area (the screen less its panels) at any scale and font: a
// window is made no larger than that area, less room for the window frame the desktop draws, and
// is moved back inside it when it reaches past an edge. What does not fit then scrolls or wraps
// inside the window (VerticalScrollArea), so its buttons stay on the screen.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace kv {

// The available area of the screen `widget` is on (or its parent window's, or the primary one).
QRect AvailableScreenArea(const QWidget* widget);

// The frame the desktop draws around `window`, or a typical title bar and border while it has none yet.
QMargins WindowFrameAllowance(const QWidget* window);

// The largest size `window` may take inside the available area, its frame included.
QSize RoomForWindow(const QWidget* window);

// Makes `window` smaller where it is larger than that room (as far as its least size lets it) and
// moves it back inside the available area where it reaches past an edge.
void FitOnScreen(QWidget* window);

// Whenever `window` is shown it keeps within its screen's available area: made smaller where it is
// larger (as far as its least size lets it) and moved back in where it reaches past an edge.
void KeepOnScreen(QWidget* window);

}  // namespace kv
