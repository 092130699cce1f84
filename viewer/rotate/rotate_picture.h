#pragma once
// The picture the rotate dialog turns: loaded once at full size with the format and depth it
// has on disk, turned by a quarter turn at a time, and written back over its file.
#include <QImage>
#include <QString>

#include <memory>

namespace kv {
class TImagingImage;
}

namespace kv::viewer {

// The dialog's choices and their angles in hundredths of a degree (clockwise on screen).
enum RotateChoice : int { kNoChoice = -1, kChoice0 = 10, kChoice90 = 20, kChoice180 = 30, kChoice270 = 40 };
int AngleOf(int choice);  // 0, 9000, 18000, 27000; -1 for no choice

class RotatePicture {
public:
    RotatePicture();
    ~RotatePicture();

    // Reads the picture; a GIF the imaging layer cannot read goes through the GIF class.
    bool load(const QString& path, QString* error);
    const QString& path() const { return m_path; }
    int format() const;
    int bitsPerPixel() const;
    bool isGrayscale() const;
    // The picture turned by `angle` hundredths of a degree, as a bitmap for the previews.
    QImage preview(int angle, QSize bound) const;

    // Writes the picture turned by `angle` over `path`, whole or not at all: in the format and
    // depth it was loaded with, or as JFIF at `jfifBits` when that is above 0.
    bool save(const QString& path, int angle, int jfifBits, QString* error) const;

private:
    QString m_path;
    std::unique_ptr<TImagingImage> m_image;
};

// A file named .jpg whose content the imaging layer could not name (format 1 or less) may have
// been saved wrongly: the dialog offers to write it as proper JFIF.
bool OffersJfifRepair(const QString& path, int format);

}  // namespace kv::viewer
