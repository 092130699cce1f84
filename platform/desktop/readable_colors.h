#pragma once
// Colours a form fixes (a white panel, a silver banner, navy text) kept readable on whatever
// palette the desktop uses: a fixed background gets a text colour that contrasts with it, and a
// fixed text colour keeps its hue but is lightened or darkened until it reads on its ground.
#include <QColor>

class QWidget;

namespace kv {

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);
// Black or white, whichever reads better on `background`.
QColor ContrastingTextColor(const QColor& background);
// `wanted` when it reads on `background` (a contrast of 3 or more); otherwise the same hue made
// lighter or darker until it reads well (4.5).
QColor ReadableTextColor(const QColor& wanted, const QColor& background);

// Gives `widget` (and its children, their buttons included) the fixed background and a text
// colour that contrasts.
void PairTextWithBackground(QWidget* widget, const QColor& background);
// Gives `widget` the text colour `wanted`, adjusted to read on the widget's own background.
void SetReadableTextColor(QWidget* widget, const QColor& wanted);

}  // namespace kv
