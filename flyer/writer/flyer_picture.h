#pragma once
// One picture of a flyer, made ready to be written: read, turned to JPEG, downscaled to the
// flyer's bound, re-encoded at its quality and captioned. It depends on nothing but the picture
// and the settings, so the flyer prepares several pictures at once and writes them in order.
#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>

namespace kv::flyer {

struct FlyerPictureSettings {
    int32_t heightLimit = 0;  // 0: no bound
    int32_t widthLimit = 0;
    int32_t quality = 0;      // 0: the stream stays as it is where it can
    bool showFilenames = false;
};

struct PreparedFlyerPicture {
    // Refused: read, but the flyer's player would refuse the stream made of it.
    enum class Outcome { Ready, Unreadable, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    QByteArray jpeg;  // when Ready
    QString error;    // why not: the reader's or the player's reason when Unreadable or Refused, the
                      // whole message when Failed
};

// Whether a picture of this size exceeds the bound, and the size it is scaled to when it does.
bool NeedsResize(const FlyerPictureSettings& settings, int width, int height);
QRect FitRect(const FlyerPictureSettings& settings, int width, int height);

// `position` is the picture's place in the flyer (from 0), shown in its caption.
PreparedFlyerPicture PrepareFlyerPicture(const QString& path, int position, const FlyerPictureSettings& settings);

}  // namespace kv::flyer
