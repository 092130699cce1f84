/*
 * Holds the full-size working copy of the picture being edited. ensureLoaded loads it on demand
 * and reuses it for the same path. setPicture takes the pixels after an edit and adjusts the
 * recorded bit depth. save encodes in memory, then writes in blocks through a writer that commits
 * at the end.
 */
#include "rerozed/core/picture_editor.h"

#include "platform/files/safe_file_writer.h"
#include "platform/graphics/gif_image.h"
#include "platform/imaging/imaging_image.h"
#include "rerozed/core/display_picture.h"

namespace kv::rerozed {

bool PictureEditor::ensureLoaded(const QString& path, QString* error) {
    // Reused only while a picture is held for the same path; otherwise the old copy is forgotten,
    // even if the new load then fails.
    if (!m_picture.isNull() && m_path == path) return true;
    reset();
    if (TakesGifPath(path)) {
        // A GIF is edited as its first frame, the still the editing commands work on.
        TGIFImage gif;
        gif.SetFrameLimit(1);
        if (!gif.LoadFromFile(path, error) || gif.FrameCount() == 0) return false;
        m_picture = gif.Frame(0).convertToFormat(QImage::Format_ARGB32);
        m_bitsPerPixel = gif.BitsPerPixel();
    } else {
        DisplayPicture full;
        // An empty shownSize function asks for the full size, so nothing is shrunk.
        if (!LoadDisplayPicture(path, {}, &full, error)) return false;
        m_picture = full.image;
        m_bitsPerPixel = full.bitsPerPixel;
    }
    m_path = path;
    return !m_picture.isNull();
}

void PictureEditor::setPicture(const QImage& picture) {
    m_picture = picture;
    // Grayscale records 8 bits; any other format raises a depth below 24 to 24.
    if (picture.format() == QImage::Format_Grayscale8) m_bitsPerPixel = 8;
    else if (m_bitsPerPixel < 24) m_bitsPerPixel = 24;
}

void PictureEditor::reset() {
    m_picture = QImage();
    m_path.clear();
    m_bitsPerPixel = 24;
}

int PictureEditor::save(const QString& path, int format, QString* error,
                        const std::function<void(qint64 written)>& written) const {
    TImagingImage image;
    QString reason;
    if (!image.SetImage(m_picture, m_picture.format() == QImage::Format_Grayscale8 ? 8 : 0, &reason)) {
        if (error) *error = QStringLiteral("Cannot save \"%1\": %2").arg(path, reason);
        return -1;
    }
    QByteArray bytes;
    if (!image.Encode(format, 0, 2, &bytes, error, path)) return -1;
    files::SafeFileWriter writer(path);
    constexpr qsizetype kBlock = 256 * 1024;
    bool ok = writer.open();
    // The loop stops at the first failed write. A 600 KiB encoding reports 262144, 524288 and then
    // 614400 bytes.
    for (qsizetype done = 0; ok && done < bytes.size(); done += kBlock) {
        ok = writer.write(QByteArrayView(bytes.constData() + done, std::min(kBlock, bytes.size() - done)));
        if (ok && written) written(std::min(done + kBlock, bytes.size()));
    }
    if (ok) ok = writer.commit();
    // On any failure, the writer's own error is what the caller sees.
    if (!ok && error) *error = writer.error();
    return ok ? 1 : -1;
}

}  // namespace kv::rerozed
