#pragma once
// The clipboard formats that carry files between this system and the desktop's file managers.
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <memory>

class QClipboard;
class QImage;
class QMimeData;

namespace kv::shellverbs {

enum class ClipboardOperation { Copy, Cut };

// The file managers' copied-files format: "copy" or "cut", then one file URI per line.
inline constexpr char kCopiedFilesFormat[] = "x-special/gnome-copied-files";
inline constexpr char kUriListFormat[] = "text/uri-list";
// The other file managers' mark of a cut beside text/uri-list: "1" for cut.
inline constexpr char kCutSelectionFormat[] = "application/x-kde-cutselection";

// A payload holding the paths as the copied-files format, text/uri-list and plain text, plus the
// "Shell IDList Array" bytes when given.
std::unique_ptr<QMimeData> MakeFileClipboardData(const QStringList& paths, ClipboardOperation operation,
                                                 const QByteArray& idListArray = {});

struct ClipboardFiles {
    QStringList paths;
    ClipboardOperation operation = ClipboardOperation::Copy;
    // The file URIs refused, each as "<uri>: <why>", for a message.
    QStringList refused;
    bool isEmpty() const { return paths.isEmpty(); }
};

// What one URI of a payload names.
enum class FileUriKind { LocalFile, NotAFile, Refused };
// A "file:" URI gives the path of a file on this computer, its percent-escapes decoded to the
// name's bytes. Refused, with `reason` set: a relative file URI (there is no folder to resolve it
// against), one naming another computer (any host but none, "localhost" or this machine's
// name: taking its path here would act on a different, local file), and one whose path holds
// a NUL byte (the file system would see a shorter, different name). Other schemes are no file.
FileUriKind LocalPathOfUri(QByteArrayView uri, QString* path, QString* reason);

// The local files the payload names: the copied-files format first (it knows cut from copy),
// else text/uri-list, a cut when the cut mark says so. URIs that are not files are left out;
// refused file URIs are listed in `refused`.
ClipboardFiles ReadClipboardFiles(const QMimeData* data);
// "These items cannot be taken:" and the refused URIs, at most a screenful; empty when none.
QString RefusedFilesMessage(const ClipboardFiles& files);

// Puts a picture on the clipboard and keeps the file formats that are already there, so that a
// picture copied after a file copy adds to it rather than replacing it.
void PutImageBesideFiles(QClipboard& clipboard, const QImage& image);

}  // namespace kv::shellverbs
