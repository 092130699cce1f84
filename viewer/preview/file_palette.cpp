#include "viewer/preview/file_palette.h"

#include <QDate>

#include "platform/routines/orvanta_routines.h"
#include "platform/routines/short_date.h"

namespace kv::viewer {

void TFilePalette::ReadFile(const QString& fileName) {
    HasTag = m_reader.ReadTag(fileName);
    Title = m_reader.GetTitle();
    Artist = m_reader.GetArtist();
    Album = m_reader.GetAlbum();
    Year = m_reader.GetYear();
    Comment = m_reader.GetComment();
    Genre = m_reader.GetGenre();
    DateText = ShortDateText(OrvantaRoutines::GetFileDate(fileName).date());
    const qint64 size = OrvantaRoutines::FileSizeOf(fileName);
    SizeText = QString::number(size > 0 ? size / 1024 : 0);
}

QString TFilePalette::FormatCommentDate(const QString& text) {
    bool yearOk = false, monthOk = false, dayOk = false;
    const int year = text.mid(0, 4).toInt(&yearOk);
    const int month = text.mid(5, 2).toInt(&monthOk);
    const int day = text.mid(8, 2).toInt(&dayOk);
    const QDate date(year, month, day);
    if (!yearOk || !monthOk || !dayOk || !date.isValid()) return text;
    return ShortDateText(date);
}

}  // namespace kv::viewer
