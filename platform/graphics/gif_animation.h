#pragma once
// An animated GIF played frame by frame. Each frame is decoded when it comes up, so an
// animation of any length holds its file, the canvas (the part of the screen its frames paint),
// the copy that some frames restore and the frame on show, and it reserves that much from the
// decode budget for as long as it lives.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

#include "platform/graphics/decode_budget.h"
#include "platform/graphics/gif_layout.h"

namespace kv {

class GifFrameDecoder;

class GifAnimation {
public:
    GifAnimation();
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    // Reads the file and decodes its first frame. False with `error` naming the file when it
    // cannot be shown. `shown`: the box the frames are painted in, when smaller than the logical
    // screen (they come fitted into it, composed on a canvas no larger than that needs).
    bool open(const QString& path, QString* error, QSize shown = {});
    // The frames the stream holds (counted without decoding them).
    int frameCount() const { return m_frameCount; }
    // The frame on show (Format_ARGB32, the logical screen's size or fitted into the box) and
    // its delay in ms.
    const QImage& frame() const { return m_frame; }
    int delay() const { return m_delay; }
    // Moves to the next frame; after the last one, or at damage, to the first again.
    void advance();

private:
    bool restart(QString* reason);

    QByteArray m_bytes;
    GifLayout m_layout;
    QSize m_frameSize;
    std::unique_ptr<GifFrameDecoder> m_decoder;
    DecodeBudget::Reservation m_memory;
    QImage m_frame;
    int m_delay = 0;
    int m_frameCount = 0;
};

}  // namespace kv
