#pragma once
// Helper routines that the thumbnail machinery, Viewer and Rerozed share: extension tests
// against the default media lists, file size and date, the type name registered for an
// extension, a folder browser, the temporary folder, shortening a label's text, and moving a
// byte array between a value and a memory stream. None keeps state.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/win/wintypes.h"

class QBuffer;
class QLabel;

namespace kv::OrvantaRoutines {

// The default mask lists. The tests below look for the file's extension among their masks.
inline constexpr char kImageMasks[] =
    "*.ICO;*.BMP;*.CMS;*.JPG;*.JPEG;*.GIF;*.PCX;*.PNG;*.SCM;*.TIF;*.PCD;*.EMF;*.WMF;*.PCT;*.EPS;*.PSD;*.TGA;*.CMP";
inline constexpr char kVideoMasks[] = "*.AVI;*.MPG;*.MPEG;*.MOV;*.QT;*.ASF;*.RM;";
inline constexpr char kSoundMasks[] = "*.WAV;*.MID;*.RMI;*.MP3;";
inline constexpr char kOtherMasks[] = "*.DOC;*.XLS;*.PPT;*.PPS;*.HTM;*.HTML;*.TXT;";
// The image and sound lists run together (no ";" between "*.CMP" and "*.WAV").
inline constexpr char kImageAndSoundMasks[] =
    "*.ICO;*.BMP;*.CMS;*.JPG;*.JPEG;*.GIF;*.PCX;*.PNG;*.SCM;*.TIF;*.PCD;*.EMF;*.WMF;*.PCT;*.EPS;*.PSD;*.TGA;*.CMP"
    "*.WAV;*.MID;*.RMI;*.MP3;";

// The extension of a name as the tests see it: from the last "." after the last "/", dot
// included; empty when there is none.
QString ExtractFileExt(const QString& fileName);

// True when the list has a mask for exactly the name's extension, without regard to case: a
// part of a listed extension does not count ("x.pg" is no image, "clip.rm" no sound). A name
// without extension never does.
bool IsSoundFile(const QString& FileName);
bool IsVideoFile(const QString& FileName);
bool IsImageFile(const QString& FileName);
bool IsMediaFile(const QString& FileName, bool IncludeVideo);

// Data must hold a byte array (QByteArray); the stream then holds exactly those bytes, at
// position 0. False, and the stream untouched, for any other value.
bool VariantToStream(const QVariant& Data, QBuffer& Stream);
// Data becomes a byte array of the whole stream; the stream is left at its end.
void StreamToVariant(QBuffer& Stream, QVariant& Data);

// Flags of BrowseForFolder.
constexpr unsigned BIF_RETURNONLYFSDIRS = 0x1;
// A modal folder chooser starting at RootFolder (when it exists). Folder is empty on Cancel.
void BrowseForFolder(const QString& Title, unsigned Flags, const QString& RootFolder, HWND OwnerWnd,
                     QString& Folder);

// The file's last-write time in local time, in two-second steps; today at midnight when the
// date cannot be read or falls outside the years 1980 to 2107.
QDateTime GetFileDate(const QString& FileName);
// The file date of a last-write time in ms since the epoch, as GetFileDate gives it.
QDateTime FileDateOf(qint64 MSecs);
// Sets the file's last-write time to Date (two-second steps); any failure is ignored.
void SetFileDate(const QString& FileName, const QDateTime& Date);

// Lbl's caption, shortened with "..." to fit Width less the label's left edge and 30 pixels.
void FitLabelText(const QLabel* Lbl, int Width, QString& Text);

// The class name registered for an extension (".jpg") as the default value of its key under
// HKEY_CLASSES_ROOT; empty when it has none, the key cannot be opened with full access, or the
// text is no single key name.
void GetFileTypeName(const QString& Extension, QString& Name);

// The temporary folder, ending with "/".
void GetTempDirectory(QString& Path);

// The size of a file in bytes, 0 for a folder, -1 when nothing of that name exists.
qint64 FileSizeOf(const QString& FileName);

}  // namespace kv::OrvantaRoutines
