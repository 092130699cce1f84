// Every stream through the GIF class, as the readers that show a picture ask for it (every frame
// at the screen's size, and the first frame for a 150 x 150 cell), under a budget of 256 MB.
// A stream the GIF guard refuses must never load; a load that asked for a shown size hands
// frames no larger than that; every reservation is given back.
#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "platform/graphics/decode_budget.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/gif_stream_guard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool limited = [] {
        kv::DecodeBudget::SetLimit(qint64(256) << 20);
        return true;
    }();
    (void)limited;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const kv::GifStreamGuard::Verdict verdict = kv::GifStreamGuard::Check(bytes);
    for (const QSize shown : {QSize(), QSize(150, 150)}) {
        kv::TGIFImage gif;
        if (!shown.isEmpty()) {
            gif.SetFrameLimit(1);
            gif.SetShownSize(shown);
        }
        QString error;
        const bool loaded = gif.LoadFromBytes(bytes, &error);
        if (loaded && verdict.refused) __builtin_trap();  // a refused stream went through
        if (!loaded) continue;
        const QSize frame = gif.Frame(0).size();
        const QSize expected = shown.isEmpty() || (gif.Width() <= 150 && gif.Height() <= 150)
                                   ? QSize(gif.Width(), gif.Height())
                                   : QSize(gif.Width(), gif.Height()).scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (frame != expected) __builtin_trap();  // handed frames of another size than asked for
        (void)gif.Bitmap();
    }
    if (kv::DecodeBudget::InUse() != 0) __builtin_trap();
    return 0;
}
