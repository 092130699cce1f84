#include "flyer/player/flyer_file.h"

#include <QBuffer>
#include <QImageReader>

#include <unistd.h>

#include <limits>

#include "platform/files/regular_file_reader.h"
#include "platform/graphics/decode_budget.h"
#include "flyer/writer/flyer_picture_check.h"

namespace kv::flyer {
bool FlyerFile::Open(const QString& path, QString* error, const QString& shownName) {
    const QString& name = shownName.isEmpty() ? path : shownName;
    m_file.close();
    m_hasTrailer = false;
    m_size = 0;
    m_file.setFileName(path);
    files::RegularFileReader reader;
    // Offsets in a flyer are 32-bit, so no flyer is larger than this.
    if (!reader.open(path, qint64(std::numeric_limits<int32_t>::max()) + FlyerTrailer::kSize)) {
        *error = QStringLiteral("Cannot open %1: %2").arg(name, reader.reason());
        return false;
    }
    const int fd = reader.release();
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("Cannot open %1: %2").arg(name, m_file.errorString());
        return false;
    }
    m_size = m_file.size();
    m_hasTrailer = HasFlyerTrailer(m_file);
    QString reason;
    if (!ReadFlyerContents(m_file, &m_contents, &reason)) {
        *error = QStringLiteral("%1 is not a complete flyer: %2.").arg(name, reason);
        m_file.close();
        return false;
    }
    return true;
}

QColor FlyerFile::BackColor() const {
    const auto c = uint32_t(m_contents.trailer.backColor);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QImage FlyerFile::Picture(int i, QString* error) {
    const FlyerIndexEntry entry = Entry(i);
    if (!m_file.seek(entry.offset)) {
        *error = QStringLiteral("cannot seek to picture %1: %2").arg(i + 1).arg(m_file.errorString());
        return {};
    }
    const QByteArray bytes = m_file.read(entry.size);
    if (bytes.size() != entry.size) {
        *error = QStringLiteral("cannot read picture %1: %2").arg(i + 1).arg(m_file.errorString());
        return {};
    }
    return DecodePicture(bytes, i + 1, error);
}

QImage FlyerFile::DecodePicture(const QByteArray& bytes, int number, QString* error) {
    // The toolkit's reader counts nothing: the picture passes the guard every reader of JPEG
    // passes, and reserves what the decode takes from the decode budget, before it is decoded.
    // The maker judges every picture the same way before it packs it.
    const FlyerPictureVerdict verdict = JudgeFlyerPicture(bytes);
    if (!verdict.showable) {
        *error = QStringLiteral("picture %1 %2").arg(number).arg(verdict.problem);
        return {};
    }
    DecodeBudget::Reservation memory;
    QString reason;
    if (!DecodeBudget::Reserve(verdict.memory, &memory, &reason)) {
        *error = QStringLiteral("picture %1 cannot be shown: %2").arg(number).arg(reason);
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) *error = QStringLiteral("picture %1 is not a readable JPEG stream").arg(number);
    return image;
}

}  // namespace kv::flyer
