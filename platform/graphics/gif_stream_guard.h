#pragma once
// The check every GIF stream passes before the imaging layer's general decoder takes it. It
// walks the records as the GIF class does (ReadGifLayout), decompressing nothing, and refuses a
// stream without a whole frame: none at all, or a first frame whose data is too short for the
// rectangle it claims, whose whole rectangle the imaging layer would otherwise reserve before
// its decoder found the data short. A refusal is final: no other reader may take the stream.
//
// The general decoder hands each frame over at the frame's own size, never the logical
// screen's, so a huge screen with small frames costs no more than its frames; the GIF class,
// which composes on the screen, bounds that itself (gif_image.h).
#include <QByteArrayView>
#include <QSize>
#include <QString>

namespace kv {

class GifStreamGuard {
public:
    // Whether the bytes are a GIF stream by their content ("GIF8"), whatever the file is called.
    static bool IsGifStream(QByteArrayView head);

    struct Verdict {
        bool gif = false;      // the bytes start as a GIF stream
        bool refused = false;  // no reader may decode them
        QString reason;        // why, when refused
        QSize screen;
        int frames = 0;        // whole frames before the trailer or the first damage
    };

    static Verdict Check(QByteArrayView bytes);
};

}  // namespace kv
