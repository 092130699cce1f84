#pragma once
// What ImageMagick lets this process hold in pixels, and one budget for the pictures worked on at
// once. ImageMagick keeps each picture's pixels in a cache of its own: in memory while its memory
// limit has room (and the picture is within its area limit), else in a file while its disk limit
// has room; when neither has, the call fails ("cache resources exhausted"), and making a picture
// from a bitmap aborts the process. The limits are per process and come from ImageMagick itself
// (its policy.xml, MAGICK_* variables), so the budget agrees with them wherever it is installed.
//
// A caller that works on several pictures at once (the conversion run) reserves each picture's
// caches before any of them is made: a picture waits while others hold the room it would need,
// and a picture that cannot fit even alone is refused at once. The imaging calls check each
// cache they make against the limits, so a single call never asks ImageMagick for more than it
// can have.
#include <QList>
#include <QString>
#include <QtGlobal>

#include <stop_token>

namespace kv {

class ImagingMemory {
public:
    // ImageMagick keeps four 16-bit samples a pixel, and a 16-bit index beside them for palette
    // and CMYK pictures (its PNG writer adds one to the copy it writes).
    static constexpr qint64 kBytesPerPixel = 10;

    struct Limits {
        qint64 memory = 0;  // bytes of caches held in memory
        qint64 disk = 0;    // bytes of caches held in files
        qint64 area = 0;    // pixels of one picture whose cache may be held in memory
        qint64 width = 0;   // the widest and highest picture
        qint64 height = 0;
    };

    // ImageMagick's limits as it enforces them now; a limit it leaves open counts as the decode
    // budget (memory) or as its double (disk), so every picture still has a bound.
    static Limits Current();
    // Lowers (or restores, up to the system's policy) ImageMagick's own limits, and so the budget's.
    static void SetLimits(const Limits& limits);

    static qint64 CacheBytes(qint64 width, qint64 height) { return width * height * kBytesPerPixel; }

    // Whether one picture of width x height pixels can be held by ImageMagick at all; else the
    // reason ("the picture of 16000 x 9000 pixels would need 1.3 GB ...").
    static bool Fits(qint64 width, qint64 height, QString* reason);
    // Whether these caches can all be held at once when nothing else is.
    static bool FitsAlone(const QList<qint64>& caches, QString* reason);

    // The caches one picture's work holds at its peak, reserved until destroyed.
    class Admission {
    public:
        Admission() = default;
        ~Admission() { Release(); }
        Admission(Admission&& other) noexcept;
        Admission& operator=(Admission&& other) noexcept;
        Admission(const Admission&) = delete;
        Admission& operator=(const Admission&) = delete;

        qint64 Bytes() const { return m_bytes; }
        void Release();

    private:
        friend class ImagingMemory;
        qint64 m_bytes = 0;
        qint64 m_largest = 0;
        bool m_alone = false;
    };

    // Reserves room for `caches` (bytes each), waiting while other pictures hold it. False with
    // a reason when they cannot fit even alone, or when `stop` is requested first.
    static bool Admit(const QList<qint64>& caches, Admission* admission, QString* reason,
                      std::stop_token stop = {});

    static qint64 InUse();
    static int Waiting();  // admissions waiting for room
};

}  // namespace kv
