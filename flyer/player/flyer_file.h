#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include "flyer/writer/flyer_program.h"

namespace kv::flyer {

// A flyer as the player sees it: its own file (or another flyer file), read from the end.
class FlyerFile {
public:
    // Opens the file (a regular file only: never a FIFO or a device) and checks the trailer and
    // the index; on failure answers false and says why in *error, naming the file (as
    // `shownName` when given: the player opens its own file through /proc).
    bool Open(const QString& path, QString* error, const QString& shownName = QString());
    // After Open: whether the file ends in a flyer trailer at all. The player stub on its own
    // does not; a damaged flyer does.
    bool HasTrailer() const { return m_hasTrailer; }

    QString Path() const { return m_file.fileName(); }
    // After Open: the file's length, also when it is no flyer.
    qint64 Size() const { return m_size; }
    int Count() const { return int(m_contents.index.entries.size()); }
    FlyerIndexEntry Entry(int i) const { return m_contents.index.entries.at(size_t(i)); }
    QColor BackColor() const;  // from the trailer's 0x00BBGGRR
    // Decodes picture i (0-based) once it has passed the decode guard and reserved its memory
    // from the decode budget; a null image and a reason in *error when it cannot.
    QImage Picture(int i, QString* error);
    // What Picture does with the bytes of picture `number` (1-based, for the reason).
    static QImage DecodePicture(const QByteArray& bytes, int number, QString* error);

private:
    QFile m_file;
    FlyerContents m_contents;
    bool m_hasTrailer = false;
    qint64 m_size = 0;
};

}  // namespace kv::flyer
