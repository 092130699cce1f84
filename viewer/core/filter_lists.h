#pragma once
// File-type masks as the options keep them: a type is an extension in upper case without "*"
// and "." (JPG); a mask is "*." + type (*.JPG); a mask string is masks each followed by ";".
#include <QString>
#include <QStringList>

namespace kv::viewer {

// The four kinds of file the options know, in the order the lists are stored and applied.
enum MediaKind { mkImages = 0, mkVideos = 1, mkSounds = 2, mkOthers = 3 };
inline constexpr int kMediaKindCount = 4;

// The masks of one kind, one mask such as "*.JPG" per entry.
using TFileMaskList = QStringList;

// The built-in mask string of a kind (the defaults of a first start and of "Restore").
QString DefaultMaskString(MediaKind kind);

// Every entry followed by ";"; empty for an empty list.
QString JoinFilterList(const TFileMaskList& masks);
// The text in front of each ";", in order; text after the last ";" is ignored.
TFileMaskList SplitFilterString(const QString& maskString);
// The types a mask string names: "*" and "." are dropped anywhere, ";" ends a type (an empty
// one included); text after the last ";" is a last type when it is not empty.
QStringList TypesOfMaskString(const QString& maskString);
// The entries of a type list stored as a mask string: its types without the empty names, which
// would be list entries naming nothing.
QStringList FillTypeList(const QString& maskString);
// The entries of `types` that the mask string names, compared without case, in list order.
// Names missing from `types` are ignored, so a damaged store cannot stop a start.
QStringList CheckTypeList(const QStringList& types, const QString& maskString);
// "*." + type + ";" for each type, in order.
QString MaskStringOfTypes(const QStringList& types);
// True when no entry equals the type, compared in upper case.
bool IsNewFileType(const QStringList& entries, const QString& type);

// A type the user typed into the Add dialog: trimmed, "*" and "." removed, upper-cased. Empty,
// with the reason in *error, when nothing is left or the text holds a ";" (it would split the
// stored list).
QString CleanTypedFileType(const QString& typed, QString* error);

}  // namespace kv::viewer
