#pragma once
// The comments embedded in a picture, one line per kind the imaging layer reads (artist,
// copyright, date and time, description, host computer, camera make and model, document and page
// name, software, the file's own comment text), for the Info tab.
#include <QString>
#include <QStringList>

namespace kv::viewer {

inline const QString kNoComments = QStringLiteral("No comments in file");

// Reads straight through, without pumping events, so the lines all belong to one file. The first
// failed read ends the list; with no line read the list is kNoComments alone.
QStringList ReadPictureComments(const QString& path);

}  // namespace kv::viewer
