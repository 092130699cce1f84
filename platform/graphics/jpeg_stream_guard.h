#pragma once
// The check every JPEG stream passes before any reader decodes it: the JPEG class, the imaging
// layer (whose decoder reads JPEG with a libjpeg of its own, out of our reach) and the flyer
// player (the toolkit's reader). It reads the markers and steps over the coded data between them
// without decoding it, one pass over the bytes (some 15 ms for a 25 MB photo). It refuses a
// stream too short for the blocks its frame claims ("cut off"), and scans past DecodeWork's scan
// cap or past the work the stream's size pays for. A refusal is final: no other reader may take
// the stream.
//
// Kept apart from the decoders (no libjpeg), so that a program passed on to other machines
// can carry a static copy of it.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace kv {

class JpegStreamGuard {
public:
    // Whether the bytes are a JPEG stream by their content (they start with the start-of-image
    // marker, as libjpeg asks), whatever the file is called.
    static bool IsJpegStream(QByteArrayView head);

    struct Verdict {
        bool jpeg = false;     // the bytes start as a JPEG stream
        bool refused = false;  // no reader may decode them
        QString reason;        // why, when refused ("the stream has more than 1000 scans")
        // From the frame header (zero when the stream has none before its end).
        int width = 0;
        int height = 0;
        qint64 blocks = 0;        // the 8 x 8 blocks of all components together
        bool wholeCoefficients = false;  // progressive, or components in scans of their own:
                                         // a decoder keeps every block's coefficients
        int scans = 0;            // scan headers counted
        qint64 scanBlocks = 0;    // the blocks those scans read
    };

    // Walks the stream's markers as libjpeg reads them (stray bytes and fill before a marker,
    // segments of every length it takes) up to its end, its end of image or the first marker
    // libjpeg stops at, and counts every scan as it would read it. Where libjpeg may either stop
    // or read on, depending on the coded data, the walk reads on. Bytes that are no JPEG stream,
    // or whose markers libjpeg stops at, are not refused here: whichever reader takes them says
    // what is wrong.
    static Verdict Check(QByteArrayView bytes);
};

}  // namespace kv
