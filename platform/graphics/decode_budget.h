#pragma once
// One memory budget for every picture decode in the process (JPEG and GIF classes, the imaging
// layer, and whatever calls them: thumbnails, the flyer writer). A decode works out what it will
// allocate from the picture's header before allocating any of it, and reserves that much here;
// a picture that needs more than the whole budget is refused, one that fits waits (stoppably)
// while other decodes hold the memory it needs.
//
// Time is bounded beside it (DecodeWork): a JPEG stream in several scans decodes its blocks again
// in every scan, so its work is counted scan by scan and paid for by the stream's size.
#include <QString>
#include <QtGlobal>

#include <stop_token>

namespace kv {

class DecodeBudget {
public:
    static constexpr qint64 kDefaultLimit = qint64(1) << 30;

    static qint64 Limit();
    // Changes the limit for the decodes that reserve from now on.
    static void SetLimit(qint64 bytes);
    static qint64 InUse();

    // The memory one decode holds; given back when destroyed.
    class Reservation {
    public:
        Reservation() = default;
        ~Reservation() { Release(); }
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

        qint64 Bytes() const { return m_bytes; }
        void Release();

    private:
        friend class DecodeBudget;
        qint64 m_bytes = 0;
    };

    // Reserves `bytes` for one decode, waiting while other decodes hold too much of the budget.
    // False with a reason ("the picture would need ...") when `bytes` exceed the whole budget, or
    // when `stop` is requested before the memory is free.
    static bool Reserve(qint64 bytes, Reservation* reservation, QString* reason, std::stop_token stop = {});

    // Why Reserve would refuse `bytes` whatever the other decodes hold (more than the limit),
    // or empty.
    static QString RefusalOf(qint64 bytes);

    // The reason a stopped decode gives.
    static QString StoppedReason();
};

// The work of one decode of a JPEG stream: its scans, and the 8 x 8 blocks they read (a block
// read by three scans counts three times). A scan may read every block of the picture from a
// few bytes, or from none (past the end of its data, decoders read zeros), so a small file of
// many scans, or one claiming a huge picture, would keep a core busy for minutes. Every stream
// may cost kFreeBlocks (16 million grey pixels read once; a few tens of MB of coefficients
// where libjpeg keeps them all), and each of its bytes buys kBlocksPerByte more, whatever the
// coding. Huffman-coded pictures stay far below that: even a flat one, in libjpeg's
// progression, reads a block about five times and takes a byte for every four blocks.
// Arithmetic coding can put thousands of blocks in a byte, so there a flat picture of more
// than some ten million pixels is refused: that is the price of a bound that holds for a file
// of a few hundred bytes whatever it claims.
class DecodeWork {
public:
    static constexpr int kMaxScans = 1000;
    static constexpr qint64 kFreeBlocks = qint64(1) << 18;
    static constexpr qint64 kBlocksPerByte = 256;

    // The blocks a stream of `streamBytes` may have read.
    static qint64 Limit(qint64 streamBytes);

    explicit DecodeWork(qint64 streamBytes) : m_streamBytes(streamBytes), m_limit(Limit(streamBytes)) {}

    // Counts one more scan, reading `blocks` blocks, before any of it is decoded. False, with
    // the reason, once the stream has more than kMaxScans scans or its scans read more than
    // Limit() blocks.
    bool AddScan(qint64 blocks, QString* reason);

    int Scans() const { return m_scans; }
    qint64 Blocks() const { return m_blocks; }

private:
    qint64 m_streamBytes;
    qint64 m_limit;
    int m_scans = 0;
    qint64 m_blocks = 0;
};

}  // namespace kv
