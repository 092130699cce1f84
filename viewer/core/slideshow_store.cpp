#include "viewer/core/slideshow_store.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/routines/orvanta_routines.h"
#include "platform/files/private_files.h"
#include "platform/files/safe_file_writer.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/imaging/imaging_image.h"
#include "platform/shellverbs/file_transfer.h"
#include "viewer/core/viewer_error.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {

namespace {

// Closes a descriptor on every path out.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool HasLineBreak(const QString& text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

}  // namespace

QString TSlideshow::SetWorkspace(const QString& programFolder) {
    QString workspace = programFolder;
    if (!workspace.endsWith(QLatin1Char('/'))) workspace += QLatin1Char('/');
    workspace += QLatin1String(kWorkspaceName) + QLatin1Char('/');
    // The user's slideshows are theirs alone: made 0700, and an older workspace made with wider
    // rights is tightened (its slideshows are then out of others' reach with it).
    const bool made = kv::shell::IsDirectoryPath(workspace) || ::mkdir(kv::shell::PathToBytes(workspace).constData(), S_IRWXU) == 0;
    if (!made || !files::MakePrivate(workspace))
        throw ViewerError(QStringLiteral("Unable to create working space for slideshows (%1)").arg(workspace));
    m_workspace = workspace;
    return workspace;
}

bool TSlideshow::CreateSlideshowFolder(const QString& path) {
    return ::mkdir(kv::shell::PathToBytes(path).constData(), S_IRWXU) == 0;
}

ScaledSize FitWithin(int width, int height, int maxWidth, int maxHeight) {
    if (width <= 0 || height <= 0) return {qMax(1, width), qMax(1, height)};
    const double scale = std::min(double(maxWidth) / width, double(maxHeight) / height);
    // nearbyint in the default rounding mode sends halves to the even neighbour.
    const auto round = [scale](int side) { return std::max(1, int(std::nearbyint(side * scale))); };
    return {round(width), round(height)};
}

bool TSlideshow::CopyImage(const QString& source, const QString& folder) {
    m_error.clear();
    try {
        // A file the imaging layer cannot read has no size and is copied unchanged; one whose
        // stream the decode guard refuses is not passed on.
        TImagingFileInfo info;
        QString infoError;
        if (!TImagingImage::GetFileInfo(source, &info, 0, &infoError) && info.Refused) {
            m_error = infoError;
            return false;
        }
        if (info.Width <= MaxWidth && info.Height <= MaxHeight) return CopyFile(source, folder);

        TImagingImage picture;
        QString error;
        if (!picture.Load(source, info.BitsPerPixel, 0, 1, &error)) {
            m_error = error;
            return false;
        }
        // The loaded picture is taken out at once and resampled here: the imaging layer's resize
        // of a loaded picture reports progress to a decode that has already ended.
        const QImage bitmap = picture.ToImage().convertToFormat(QImage::Format_RGB32);
        picture.Free();
        const ScaledSize size = FitWithin(bitmap.width(), bitmap.height(), MaxWidth, MaxHeight);
        const QImage scaled = bitmap.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QByteArray jpeg = TJPEGImage::Encode(scaled, std::clamp(Quality, 1, 100), &error);
        if (jpeg.isEmpty()) {
            m_error = QStringLiteral("%1: %2").arg(source, error);
            return false;
        }
        const QString target = QDir(folder).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".jpg"));
        // Whole or nothing: a failed write leaves no partial copy and any old copy as it was.
        if (!files::WritePrivateFileSafely(target, jpeg, &error)) {
            m_error = error;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        m_error = QStringLiteral("%1: %2").arg(source, QString::fromUtf8(e.what()));
        return false;
    }
}

bool TSlideshow::CopyFile(const QString& source, const QString& folder) {
    m_error.clear();
    try {
        // The copy needs to write into the folder; its other permissions stay.
        struct stat st{};
        const QByteArray folderName = kv::shell::PathToBytes(folder);
        if (::stat(folderName.constData(), &st) == 0 && S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR))
            ::chmod(folderName.constData(), (st.st_mode & 07777) | S_IWUSR);

        shellverbs::FileTransfer transfer(shellverbs::TransferMode::Copy, folder);
        transfer.setConflictHandler([this](const QString&, const QString& existing) {
            return ConfirmReplace && ConfirmReplace(existing) ? shellverbs::ConflictAnswer::Replace
                                                              : shellverbs::ConflictAnswer::Cancel;
        });
        const shellverbs::TransferReport report = transfer.run({source});
        if (report.ok()) {
            // A copy keeps its source's rights; the user's copy is private.
            QString error;
            if (files::MakePrivate(QDir(folder).filePath(QFileInfo(source).fileName()), &error)) return true;
            m_error = error;
            return false;
        }
        m_error = report.cancelled ? QStringLiteral("%1: not copied to %2").arg(source, folder)
                                   : report.errors.join(QLatin1Char('\n'));
        return false;
    } catch (const std::exception& e) {
        m_error = QStringLiteral("%1: %2").arg(source, QString::fromUtf8(e.what()));
        return false;
    }
}

void TSlideshow::BeginPlaylist(const QString& location, int seconds, bool loop) {
    m_playlist.emplace();
    m_playlistFiles = 0;
    // A location holding a line break cannot be one line; the list goes without it.
    if (!location.isEmpty() && !HasLineBreak(location)) m_playlist->append(QLatin1Char('>') + location);
    if (seconds > 0) m_playlist->append(QLatin1Char('+') + QString::number(seconds));
    if (loop) m_playlist->append(QStringLiteral("#"));
}

void TSlideshow::AddToPlaylist(const QString& path) {
    if (!m_playlist) m_playlist.emplace();
    // The list is one path a line: a name with a line break would reach Rerozed as two halves.
    if (HasLineBreak(path)) return;
    m_playlist->append(path);
    ++m_playlistFiles;
}

bool MakeTempFileName(QString& fileName, QString* error) {
    QString folder;
    OrvantaRoutines::GetTempDirectory(folder);
    // mkstemp creates the file exclusively (O_EXCL) with mode 0600.
    QByteArray pattern = kv::shell::PathToBytes(folder + QLatin1String(TSlideshow::kListFilePrefix)) + "XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        if (error) *error = QStringLiteral("Cannot create a list file in %1: %2").arg(folder, SystemError(errno));
        return false;
    }
    ::close(fd);
    fileName = kv::shell::PathFromBytes(pattern);
    return true;
}

bool TSlideshow::WritePlaylist(QString& fileName) {
    m_error.clear();
    // Each line is a path's bytes, so a name that is not UTF-8 reaches Rerozed as it is on disk.
    QByteArray bytes = shell::PathLines(m_playlist.value_or(QStringList()));
    m_playlist.reset();
    m_playlistFiles = 0;

    QString path;
    if (!MakeTempFileName(path, &m_error)) return false;
    // The file is new and ours alone; it is reopened without following a link someone swapped in.
    const QByteArray name = kv::shell::PathToBytes(path);
    FileDescriptor file{::open(name.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC)};
    const auto writeAll = [&file, &bytes] {
        if (file.fd < 0) return false;
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(file.fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) {
                errno = EIO;
                return false;
            }
            written += n;
        }
        return ::fsync(file.fd) == 0;
    };
    if (!writeAll()) {
        m_error = QStringLiteral("Cannot write the list file %1: %2").arg(path, SystemError(errno));
        ::unlink(name.constData());
        return false;
    }
    fileName = path;
    return true;
}

}  // namespace kv::viewer
