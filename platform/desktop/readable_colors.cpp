#include "platform/desktop/readable_colors.h"

#include <QPalette>
#include <QWidget>

#include <cmath>

namespace kv {
namespace {

// A fixed text colour stays while it has the contrast the usual accessibility rule asks of large
// text; one that has less is moved until it has what that rule asks of normal text.
constexpr double kKept = 3.0;
constexpr double kReadable = 4.5;

double Luminance(const QColor& color) {
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ContrastingTextColor(const QColor& background) {
    return ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background) ? QColor(Qt::black)
                                                                                         : QColor(Qt::white);
}

QColor ReadableTextColor(const QColor& wanted, const QColor& background) {
    if (ContrastRatio(wanted, background) >= kKept) return wanted;
    // Move the lightness away from the ground's, keeping hue and saturation.
    const bool lighter = ContrastingTextColor(background) == QColor(Qt::white);
    const QColor hsl = wanted.toHsl();
    for (int step = 1; step <= 20; ++step) {
        const double lightness = lighter ? hsl.lightnessF() + (1.0 - hsl.lightnessF()) * step / 20.0
                                         : hsl.lightnessF() * (20 - step) / 20.0;
        const QColor candidate = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb();
        if (ContrastRatio(candidate, background) >= kReadable) return candidate;
    }
    return ContrastingTextColor(background);
}

void PairTextWithBackground(QWidget* widget, const QColor& background) {
    QPalette palette = widget->palette();
    const QColor text = ContrastingTextColor(background);
    // Buttons on the ground (flat ones above all) take it too, so their text reads as well.
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, text);
        palette.setColor(QPalette::Inactive, role, text);
        // Disabled text stays visible but recedes.
        palette.setColor(QPalette::Disabled, role, text == QColor(Qt::black) ? QColor(0x6E, 0x6E, 0x6E)
                                                                               : QColor(0xB0, 0xB0, 0xB0));
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void SetReadableTextColor(QWidget* widget, const QColor& wanted) {
    QPalette palette = widget->palette();
    const QColor ground = palette.color(widget->backgroundRole());
    palette.setColor(QPalette::Active, QPalette::WindowText, ReadableTextColor(wanted, ground));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, ReadableTextColor(wanted, ground));
    widget->setPalette(palette);
}

}  // namespace kv
