#include "tests/pictures/oriented_pictures.h"

#include <QImageReader>
#include <QProcess>

#include "tests/pictures/jpeg_fixture.h"

namespace kv::test {
namespace {

constexpr int kStoredWidth = 64;
constexpr int kStoredHeight = 32;

// An EXIF payload in Motorola byte order: the TIFF header and IFD0 holding the Orientation
// tag alone (SHORT, one value, kept in the first half of the value field).
QByteArray ExifPayload(int orientation) {
    const unsigned char payload[] = {
        'E', 'x', 'i', 'f', 0, 0,                     // EXIF header
        'M', 'M', 0, 42, 0, 0, 0, 8,                  // big-endian TIFF, IFD0 at 8
        0, 1,                                         // one entry
        0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<unsigned char>(orientation), 0, 0,
        0, 0, 0, 0,                                   // no next IFD
    };
    return QByteArray(reinterpret_cast<const char*>(payload), sizeof payload);
}

bool IsMark(QRgb pixel) { return qRed(pixel) > 160 && qGreen(pixel) < 110 && qBlue(pixel) < 110; }
bool IsWhite(QRgb pixel) { return qRed(pixel) > 160 && qGreen(pixel) > 160 && qBlue(pixel) > 160; }

const char* const kCorners[] = {"top left", "top right", "bottom right", "bottom left"};

}  // namespace

QImage StoredMarkPicture() {
    QImage picture(kStoredWidth, kStoredHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < kStoredHeight / 2; ++y)
        for (int x = 0; x < kStoredWidth / 2; ++x) picture.setPixel(x, y, qRgb(230, 20, 20));
    return picture;
}

QByteArray OrientedJpeg(int orientation) {
    JpegFixtureSteps steps;
    if (orientation > 0) {
        steps.markers = [orientation](jpeg_compress_struct& cinfo) {
            const QByteArray exif = ExifPayload(orientation);
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                              static_cast<unsigned int>(exif.size()));
        };
    }
    return EncodeJpegFixture(StoredMarkPicture(), 95, steps);
}

std::string MarkCorner(const QImage& picture) {
    if (picture.isNull()) return "no picture";
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // The centre of each quadrant: well inside the mark or well outside it, at any scale.
    const QPoint centres[] = {{image.width() / 4, image.height() / 4},
                              {image.width() * 3 / 4, image.height() / 4},
                              {image.width() * 3 / 4, image.height() * 3 / 4},
                              {image.width() / 4, image.height() * 3 / 4}};
    int marks = 0, found = -1;
    for (int i = 0; i < 4; ++i) {
        const QRgb pixel = image.pixel(centres[i]);
        if (IsMark(pixel)) {
            ++marks;
            found = i;
        } else if (!IsWhite(pixel)) {
            return "neither mark nor white at the " + std::string(kCorners[i]);
        }
    }
    if (marks == 0) return "no mark";
    if (marks > 1) return "mark in " + std::to_string(marks) + " corners";
    return kCorners[found];
}

std::string Look(const QImage& picture) {
    if (picture.isNull()) return "no picture";
    if (picture.width() == picture.height()) return "square";
    return std::string(picture.width() > picture.height() ? "landscape" : "portrait") + ", mark at " +
           MarkCorner(picture);
}

std::string ExpectedCorner(int orientation, int clockwiseQuarterTurns) {
    // Where the stored top-left corner is seen (EXIF 2.3, the Orientation tag's eight cases),
    // as an index into kCorners, which runs clockwise.
    static const int kSeenAt[9] = {0, 0, 1, 2, 3, 0, 1, 2, 3};
    const int seen = kSeenAt[orientation >= 1 && orientation <= 8 ? orientation : 1];
    return kCorners[(seen + clockwiseQuarterTurns) % 4];
}

QSize ShownSize(int orientation) {
    return orientation >= 5 && orientation <= 8 ? QSize(kStoredHeight, kStoredWidth) : QSize(kStoredWidth, kStoredHeight);
}

std::string ExpectedLook(int orientation, int clockwiseQuarterTurns) {
    const bool portrait = (orientation >= 5 && orientation <= 8) != (clockwiseQuarterTurns % 2 == 1);
    return std::string(portrait ? "portrait" : "landscape") + ", mark at " +
           ExpectedCorner(orientation, clockwiseQuarterTurns);
}

std::string StoredLook(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QImage picture = reader.read();
    if (picture.isNull()) return "unreadable: " + reader.errorString().toStdString();
    return Look(picture);
}

int StoredOrientation(const QString& path) {
    static const char* const kNames[] = {"Undefined",  "TopLeft",  "TopRight",    "BottomRight", "BottomLeft",
                                         "LeftTop",    "RightTop", "RightBottom", "LeftBottom"};
    QProcess identify;
    identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[orientation]"), path});
    if (!identify.waitForFinished(60000) || identify.exitStatus() != QProcess::NormalExit || identify.exitCode() != 0)
        return -1;
    const QByteArray name = identify.readAllStandardOutput().trimmed();
    for (int i = 0; i < 9; ++i)
        if (name == kNames[i]) return i;
    return -1;
}

}  // namespace kv::test
