#pragma once
// The details of one file for the Info tab: its MP3 tag, its date and its size in KB.
#include <QString>

#include "viewer/preview/mp3_reader.h"

namespace kv::viewer {

class TFilePalette {
public:
    QString Title, Artist, Album, Year, Comment, Genre;
    QString DateText;  // the file's date in the short date form
    QString SizeText;  // the file's size in KB, truncated; "0" for a missing file
    bool HasTag = false;

    void ReadFile(const QString& fileName);

    // "YYYY:MM:DD ..." as a short date; any other text comes back unchanged.
    static QString FormatCommentDate(const QString& text);

private:
    TMP3Reader m_reader;
};

}  // namespace kv::viewer
