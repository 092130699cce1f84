#include "platform/routines/orvanta_routines.h"
#include "platform/shell/native_path.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <sys/stat.h>
#include <fcntl.h>

#include "platform/registry/tregistry.h"
#include "platform/routines/folder_dialog.h"
#include "platform/shell/shell_common.h"
#include "platform/win/window_handles.h"

namespace kv::OrvantaRoutines {
namespace {

// True when one of the list's masks ("*.EXT", separated by ";" or run together) names exactly
// this extension (dot included), without regard to case. A part of a listed extension is not
// one: "x.pg" is no JPG and "x.jp" no JPEG.
bool ListHoldsExtension(const char* list, const QString& ext) {
    if (ext.size() < 2) return false;  // no extension, or a name ending in a dot
    const QLatin1String masks(list);
    qsizetype start = 0;
    while (start < masks.size()) {
        qsizetype end = start;
        while (end < masks.size() && masks[end] != QLatin1Char(';') && masks[end] != QLatin1Char('*')) ++end;
        if (ext.compare(masks.sliced(start, end - start), Qt::CaseInsensitive) == 0) return true;
        start = end + 1;
    }
    return false;
}

// File dates are kept as DOS date-times: local time in two-second steps, 1980 to 2107.
bool toDosStep(const QDateTime& when, QDateTime* step) {
    if (!when.isValid()) return false;
    const QDateTime local = when.toLocalTime();
    const int year = local.date().year();
    if (year < 1980 || year > 2107) return false;
    const QTime time = local.time();
    *step = QDateTime(local.date(), QTime(time.hour(), time.minute(), time.second() / 2 * 2));
    return true;
}

}  // namespace

QString ExtractFileExt(const QString& fileName) {
    const int slash = int(fileName.lastIndexOf(QLatin1Char('/')));
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    return dot > slash ? fileName.mid(dot) : QString();
}

bool IsSoundFile(const QString& FileName) { return ListHoldsExtension(kSoundMasks, ExtractFileExt(FileName)); }
bool IsVideoFile(const QString& FileName) { return ListHoldsExtension(kVideoMasks, ExtractFileExt(FileName)); }
bool IsImageFile(const QString& FileName) { return ListHoldsExtension(kImageMasks, ExtractFileExt(FileName)); }

bool IsMediaFile(const QString& FileName, bool IncludeVideo) {
    const QString ext = ExtractFileExt(FileName);
    if (ListHoldsExtension(kImageAndSoundMasks, ext)) return true;
    return IncludeVideo && ListHoldsExtension(kVideoMasks, ext);
}

bool VariantToStream(const QVariant& Data, QBuffer& Stream) {
    if (Data.typeId() != QMetaType::QByteArray) return false;
    if (Stream.isOpen()) Stream.close();
    Stream.setData(Data.toByteArray());
    Stream.open(QIODevice::ReadWrite);
    Stream.seek(0);
    return true;
}

void StreamToVariant(QBuffer& Stream, QVariant& Data) {
    Data = QVariant(Stream.data());
    if (Stream.isOpen()) Stream.seek(Stream.size());
}

void BrowseForFolder(const QString& Title, unsigned Flags, const QString& RootFolder, HWND OwnerWnd,
                     QString& Folder) {
    Folder.clear();
    QString start;
    if (!RootFolder.isEmpty() && QFileInfo(RootFolder).isDir()) {
        shell::ItemIdList root;
        if (shell::GetPIDLFromPath(OwnerWnd, RootFolder, root)) start = shell::PathFromPIDL(root);
    }
    // The folder chooser here only offers file-system folders, whatever Flags ask for.
    Q_UNUSED(Flags);
    // A picker: its folders cannot be renamed or deleted from it.
    const std::unique_ptr<QFileDialog> dialog = NewFolderDialog(QApplication::activeWindow(), Title, start);
    if (dialog->exec() != QDialog::Accepted) return;
    const QString chosen = dialog->selectedFiles().value(0);
    if (!chosen.isEmpty()) Folder = QDir::cleanPath(chosen);
}

QDateTime FileDateOf(qint64 MSecs) {
    QDateTime step;
    if (toDosStep(QDateTime::fromMSecsSinceEpoch(MSecs), &step)) return step;
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

QDateTime GetFileDate(const QString& FileName) {
    // The date is read from the directory entry; the file is not opened, so a file that another
    // program holds open still gives its own date.
    struct stat st{};
    if (!FileName.isEmpty() && shell::StatPath(FileName, st))
        return FileDateOf(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

void SetFileDate(const QString& FileName, const QDateTime& Date) {
    QDateTime step;
    if (!toDosStep(Date, &step)) return;
    const qint64 msecs = step.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // access time stays
    times[1].tv_sec = time_t(msecs / 1000);
    times[1].tv_nsec = long(msecs % 1000) * 1000000L;
    ::utimensat(AT_FDCWD, kv::shell::PathToBytes(FileName).constData(), times, 0);
}

void FitLabelText(const QLabel* Lbl, int Width, QString& Text) {
    const QString caption = Lbl->text();
    const int tw = Lbl->fontMetrics().horizontalAdvance(caption);
    if (Width >= tw + Lbl->x() + 30 || caption.isEmpty()) {
        Text = caption;
        return;
    }
    // Characters narrower than a pixel on average still count one pixel each, so the division
    // always has a divisor.
    const int avg = std::max(1, tw / int(caption.size()));
    const int n = (Width - (Lbl->x() + 30)) / avg;
    Text = (n > 0 ? caption.left(n) : QString()) + QStringLiteral("...");
}

void GetFileTypeName(const QString& Extension, QString& Name) {
    Name.clear();
    // A name from a file must not reach other keys through the key separator.
    if (Extension.isEmpty() || Extension.contains(QLatin1Char('\\'))) return;
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_CLASSES_ROOT);
        // Only read: a class key the user may not write still names its type.
        if (registry.OpenKeyReadOnly(Extension)) Name = registry.ReadString(QString());
    } catch (const ERegistryException&) {
        Name.clear();  // a default value that is not text names no class
    }
}

void GetTempDirectory(QString& Path) {
    Path = QDir::tempPath();
    // Qt answers an empty path when TMPDIR names a missing folder; that must not become "/".
    if (Path.isEmpty()) Path = QDir::cleanPath(QDir::current().absoluteFilePath(qEnvironmentVariable("TMPDIR")));
    if (!Path.endsWith(QLatin1Char('/'))) Path += QLatin1Char('/');
}

qint64 FileSizeOf(const QString& FileName) {
    // An empty name would resolve to the current folder itself; it names no file.
    if (FileName.isEmpty()) return -1;
    struct stat st{};
    if (!shell::StatPath(QDir::current().absoluteFilePath(FileName), st)) return -1;
    return S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
}

}  // namespace kv::OrvantaRoutines
