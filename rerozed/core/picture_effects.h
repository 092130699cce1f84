#pragma once
// The quick viewer's picture adjustments, each a pure function of a picture and one strength.
// Pictures come in as Format_RGB32 or Format_ARGB32 (grayscale answers Format_Grayscale8).
#include <QImage>
#include <QString>

namespace kv::rerozed {

enum class Effect {
    Brightness,  // -100..100: percent of full brightness added
    Contrast,    // -100..100: percent of contrast around middle grey
    Hue,         // -180..180: degrees the hue turns
    Saturation,  // -100..100: percent of saturation
    Sharpen,     // 0..100: strength of a 3 x 3 sharpening
    Blur,        // 1..20: box radius in pixels
    Emboss,      // 1..10: depth of the relief
    Gradient,    // 0..100: opacity of a black linear gradient from the top edge down to none at the bottom
    Mosaic,      // 2..64: block size in pixels
    Oilify,      // 1..5: neighbourhood radius
};

struct EffectRange {
    int minimum;
    int maximum;
    int initial;
    QString caption;  // the dialog's title
    QString label;    // the slider's label
};
EffectRange RangeOf(Effect effect);

// The picture with the effect applied at `strength` (clamped to the effect's range).
QImage ApplyEffect(const QImage& picture, Effect effect, int strength);

// 8 bits of grey.
QImage Grayscale8(const QImage& picture);
// A quarter turn clockwise as seen on screen; the picture area grows to hold it.
QImage Rotate90(const QImage& picture);
// New size: `smooth` resamples, otherwise the nearest pixel is kept.
QImage Resized(const QImage& picture, int width, int height, bool smooth);

}  // namespace kv::rerozed
