#pragma once
// Test GIFs written with giflib itself, so that a test decides where each frame lies on the
// logical screen and how it is disposed of, beyond what TGIFImage writes (whole-screen frames).
#include <QByteArray>
#include <QRect>

#include <vector>

namespace kv::test {

// The fixtures' global palette: index 0 black, 1 red, 2 green, 3 blue.
enum GifFixtureColour { kGifBlack, kGifRed, kGifGreen, kGifBlue };

struct GifFixtureFrame {
    QRect rect;       // on the logical screen
    int colour = kGifRed;
    int disposal = 0;  // giflib's DISPOSE_* value
};

QByteArray GifWithFrames(QSize screen, const std::vector<GifFixtureFrame>& frames);

}  // namespace kv::test
