#pragma once
// The check every GIF stream passes before a reader that composes each frame on the whole
// logical screen (the imaging layer's general decoder) takes it. It walks the records as the
// GIF class does (ReadGifLayout), decompressing nothing. It refuses a stream without a whole
// frame, and one whose logical screen is far larger than the part its frames paint: such a
// reader would make the whole screen for frames that the stream's few bytes pay for. A refusal
// is final: no other reader may take the stream at the screen's size.
#include <QByteArrayView>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace kv {

class GifStreamGuard {
public:
    // A screen of up to this many pixels is allowed whatever its frames paint (2048 x 2048).
    static constexpr qint64 kFreeScreenPixels = qint64(1) << 22;
    // Beyond that, the screen may be at most this many times the part its frames paint.
    static constexpr qint64 kScreenPerPaintedPixel = 4;

    // Whether the bytes are a GIF stream by their content ("GIF8"), whatever the file is called.
    static bool IsGifStream(QByteArrayView head);

    struct Verdict {
        bool gif = false;      // the bytes start as a GIF stream
        bool refused = false;  // no reader may decode them at the screen's size
        QString reason;        // why, when refused
        QSize screen;
        int frames = 0;        // whole frames
        qint64 paintedPixels = 0;  // of the screen's part that the frames paint
    };

    static Verdict Check(QByteArrayView bytes);
};

}  // namespace kv
