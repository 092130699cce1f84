#pragma once
// One memory budget for every picture decode in the process (JPEG and GIF classes, the imaging
// layer, and whatever calls them: thumbnails, the flyer writer). A decode works out what it will
// allocate from the picture's header before allocating any of it, and reserves that much here;
// a picture that needs more than the whole budget is refused, one that fits waits (stoppably)
// while other decodes hold the memory it needs.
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

    // The reason a stopped decode gives.
    static QString StoppedReason();
};

}  // namespace kv
