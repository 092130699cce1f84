#pragma once
// The picture being edited: a full-size working copy, decoded only when the first edit needs it,
// while the screen keeps showing the picture fitted to it.
#include <QImage>
#include <QString>

#include <functional>

namespace kv::rerozed {

class PictureEditor {
public:
    // Decodes `path` at full size unless that picture is already the working copy.
    bool ensureLoaded(const QString& path, QString* error);
    bool isLoaded() const { return !m_picture.isNull(); }
    const QImage& picture() const { return m_picture; }
    int bitsPerPixel() const { return m_bitsPerPixel; }
    void setPicture(const QImage& picture);
    // Forgets the working copy (a new picture is shown, or the edits were undone).
    void reset();

    // Writes the working copy in the format with that number (3 TIF, 75 PNG, 73 JPEG, 69 BMP) at
    // quality factor 2, whole or not at all. Answers 1, or -1 with `error` set.
    // `written` hears the bytes written so far after each block.
    int save(const QString& path, int format, QString* error,
             const std::function<void(qint64 written)>& written = {}) const;

private:
    QString m_path;
    QImage m_picture;
    int m_bitsPerPixel = 24;
};

}  // namespace kv::rerozed
