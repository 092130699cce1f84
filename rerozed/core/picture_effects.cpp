#include "rerozed/core/picture_effects.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace kv::rerozed {
namespace {

int Clamp255(int value) { return std::clamp(value, 0, 255); }

QImage Prepared(const QImage& picture) {
    return picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

// Applies a per-channel lookup table to every pixel.
QImage MapChannels(const QImage& source, const std::array<int, 256>& table) {
    QImage image = Prepared(source);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], qAlpha(p));
        }
    }
    return image;
}

QImage Brightness(const QImage& source, int percent) {
    std::array<int, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = Clamp255(i + percent * 255 / 100);
    return MapChannels(source, table);
}

QImage Contrast(const QImage& source, int percent) {
    const double factor = percent >= 0 ? 1.0 + percent / 25.0 : (100.0 + percent) / 100.0;
    std::array<int, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = Clamp255(int(std::lround((i - 128) * factor + 128)));
    return MapChannels(source, table);
}

QImage HueOrSaturation(const QImage& source, int hueDegrees, int saturationPercent) {
    QImage image = Prepared(source);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QColor color = QColor::fromRgb(line[x]);
            int h, s, l, a;
            color.getHsl(&h, &s, &l, &a);
            if (h >= 0) h = ((h + hueDegrees) % 360 + 360) % 360;
            s = Clamp255(s + s * saturationPercent / 100);
            color.setHsl(h < 0 ? 0 : h, s, l, qAlpha(line[x]));
            line[x] = color.rgba();
        }
    }
    return image;
}

// A 3 x 3 convolution; `offset` is added after dividing by `divisor`.
QImage Convolve(const QImage& source, const std::array<int, 9>& kernel, int divisor, int offset) {
    const QImage in = Prepared(source);
    QImage out = in;
    const int w = in.width();
    const int h = in.height();
    for (int y = 0; y < h; ++y) {
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            for (int ky = -1; ky <= 1; ++ky) {
                const auto* row = reinterpret_cast<const QRgb*>(in.constScanLine(std::clamp(y + ky, 0, h - 1)));
                for (int kx = -1; kx <= 1; ++kx) {
                    const QRgb p = row[std::clamp(x + kx, 0, w - 1)];
                    const int k = kernel[(ky + 1) * 3 + kx + 1];
                    r += k * qRed(p);
                    g += k * qGreen(p);
                    b += k * qBlue(p);
                }
            }
            target[x] = qRgba(Clamp255(r / divisor + offset), Clamp255(g / divisor + offset), Clamp255(b / divisor + offset),
                              qAlpha(target[x]));
        }
    }
    return out;
}

QImage Sharpen(const QImage& source, int strength) {
    // Centre weight grows with the strength; the kernel's sum stays 1.
    const int edge = std::max(1, strength / 25 + 1);
    const int centre = 8 * edge + 4;
    return Convolve(source, {-edge, -edge, -edge, -edge, centre, -edge, -edge, -edge, -edge}, 4, 0);
}

// Separable box blur with running sums: linear in the pixels whatever the radius.
QImage Blur(const QImage& source, int radius) {
    QImage image = Prepared(source);
    const int w = image.width();
    const int h = image.height();
    std::vector<QRgb> buffer(std::max(w, h));
    auto pass = [&](int count, int length, auto pixelAt) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j) buffer[j] = *pixelAt(i, j);
            int r = 0, g = 0, b = 0;
            const int window = 2 * radius + 1;
            for (int k = -radius; k <= radius; ++k) {
                const QRgb p = buffer[std::clamp(k, 0, length - 1)];
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
            for (int j = 0; j < length; ++j) {
                QRgb* target = pixelAt(i, j);
                *target = qRgba(r / window, g / window, b / window, qAlpha(*target));
                const QRgb leaving = buffer[std::clamp(j - radius, 0, length - 1)];
                const QRgb entering = buffer[std::clamp(j + radius + 1, 0, length - 1)];
                r += qRed(entering) - qRed(leaving);
                g += qGreen(entering) - qGreen(leaving);
                b += qBlue(entering) - qBlue(leaving);
            }
        }
    };
    pass(h, w, [&](int y, int x) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
    pass(w, h, [&](int x, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
    return image;
}

QImage Emboss(const QImage& source, int depth) {
    const QImage grey = Grayscale8(source).convertToFormat(QImage::Format_RGB32);
    return Convolve(grey, {-depth, -depth, 0, -depth, 0, depth, 0, depth, depth}, 1, 128);
}

QImage Gradient(const QImage& source, int opacityPercent) {
    QImage image = Prepared(source);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(0, 0, 0, opacityPercent * 255 / 100));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(image.rect(), gradient);
    return image;
}

QImage Mosaic(const QImage& source, int block) {
    QImage image = Prepared(source);
    for (int top = 0; top < image.height(); top += block) {
        for (int left = 0; left < image.width(); left += block) {
            const int bottom = std::min(top + block, image.height());
            const int right = std::min(left + block, image.width());
            qint64 r = 0, g = 0, b = 0;
            for (int y = top; y < bottom; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = left; x < right; ++x) {
                    r += qRed(line[x]);
                    g += qGreen(line[x]);
                    b += qBlue(line[x]);
                }
            }
            const qint64 n = qint64(bottom - top) * (right - left);
            const QRgb average = qRgb(int(r / n), int(g / n), int(b / n));
            for (int y = top; y < bottom; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = left; x < right; ++x) line[x] = (line[x] & 0xFF000000u) | (average & 0x00FFFFFFu);
            }
        }
    }
    return image;
}

// Each pixel takes the mean colour of the most frequent brightness around it.
QImage Oilify(const QImage& source, int radius) {
    const QImage in = Prepared(source);
    QImage out = in;
    const int w = in.width();
    const int h = in.height();
    constexpr int kLevels = 32;
    for (int y = 0; y < h; ++y) {
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            std::array<int, kLevels> count{};
            std::array<int, kLevels> r{}, g{}, b{};
            for (int yy = std::max(0, y - radius); yy <= std::min(h - 1, y + radius); ++yy) {
                const auto* row = reinterpret_cast<const QRgb*>(in.constScanLine(yy));
                for (int xx = std::max(0, x - radius); xx <= std::min(w - 1, x + radius); ++xx) {
                    const QRgb p = row[xx];
                    const int level = qGray(p) * kLevels / 256;
                    ++count[level];
                    r[level] += qRed(p);
                    g[level] += qGreen(p);
                    b[level] += qBlue(p);
                }
            }
            const int best = int(std::max_element(count.begin(), count.end()) - count.begin());
            target[x] = qRgba(r[best] / count[best], g[best] / count[best], b[best] / count[best], qAlpha(target[x]));
        }
    }
    return out;
}

}  // namespace

EffectRange RangeOf(Effect effect) {
    switch (effect) {
    case Effect::Brightness: return {-100, 100, 20, QStringLiteral("Brightness"), QStringLiteral("Brightness (%)")};
    case Effect::Contrast: return {-100, 100, 20, QStringLiteral("Contrast"), QStringLiteral("Contrast (%)")};
    case Effect::Hue: return {-180, 180, 30, QStringLiteral("Hue"), QStringLiteral("Hue (degrees)")};
    case Effect::Saturation: return {-100, 100, 20, QStringLiteral("Saturation"), QStringLiteral("Saturation (%)")};
    case Effect::Sharpen: return {0, 100, 50, QStringLiteral("Sharpen"), QStringLiteral("Strength")};
    case Effect::Blur: return {1, 20, 2, QStringLiteral("Blur"), QStringLiteral("Radius (pixels)")};
    case Effect::Emboss: return {1, 10, 2, QStringLiteral("Emboss"), QStringLiteral("Depth")};
    case Effect::Gradient: return {0, 100, 60, QStringLiteral("Gradient"), QStringLiteral("Opacity at the top (%)")};
    case Effect::Mosaic: return {2, 64, 8, QStringLiteral("Mosaic"), QStringLiteral("Tile size (pixels)")};
    case Effect::Oilify: return {1, 5, 2, QStringLiteral("Oilify"), QStringLiteral("Brush radius (pixels)")};
    }
    return {0, 0, 0, QString(), QString()};
}

QImage ApplyEffect(const QImage& picture, Effect effect, int strength) {
    if (picture.isNull()) return picture;
    const EffectRange range = RangeOf(effect);
    const int s = std::clamp(strength, range.minimum, range.maximum);
    switch (effect) {
    case Effect::Brightness: return Brightness(picture, s);
    case Effect::Contrast: return Contrast(picture, s);
    case Effect::Hue: return HueOrSaturation(picture, s, 0);
    case Effect::Saturation: return HueOrSaturation(picture, 0, s);
    case Effect::Sharpen: return Sharpen(picture, s);
    case Effect::Blur: return Blur(picture, s);
    case Effect::Emboss: return Emboss(picture, s);
    case Effect::Gradient: return Gradient(picture, s);
    case Effect::Mosaic: return Mosaic(picture, s);
    case Effect::Oilify: return Oilify(picture, s);
    }
    return picture;
}

QImage Grayscale8(const QImage& picture) { return picture.convertToFormat(QImage::Format_Grayscale8); }

QImage Rotate90(const QImage& picture) { return picture.transformed(QTransform().rotate(90)); }

QImage Resized(const QImage& picture, int width, int height, bool smooth) {
    if (width < 1 || height < 1) return picture;
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
}

}  // namespace kv::rerozed
