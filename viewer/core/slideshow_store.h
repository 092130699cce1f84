#pragma once
// The slideshow workspace ("My Slideshows" in the user's data folder) and the quick viewer's list
// file. The slideshow tree over the workspace belongs to the window; this class only keeps the
// folders and the files.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv::viewer {

class TSlideshow {
public:
    static constexpr const char* kWorkspaceName = "My Slideshows";
    // The prefix the quick viewer checks before it deletes a list file on close.
    static constexpr const char* kListFilePrefix = "Temp";

    // Makes the workspace below the given folder when it is missing (one level), private to the
    // user (0700, tightened when found wider), and answers its path, ending with "/". Throws
    // ViewerError "Unable to create working space for slideshows (%s)" when it cannot.
    QString SetWorkspace(const QString& programFolder);
    const QString& Workspace() const { return m_workspace; }

    // A new folder, 0700; false when it cannot be made or is there already.
    static bool CreateSlideshowFolder(const QString& path);

    // Copies a picture into the folder: a picture larger than MaxWidth x MaxHeight becomes a
    // JPEG of quality Quality, scaled to fit and named like the source with ".jpg"; any other
    // file is copied as it is. The copies are the user's alone (0600). Never throws; false (error() names the file) on failure, leaving
    // no partial file.
    bool CopyImage(const QString& source, const QString& folder);
    bool CopyFile(const QString& source, const QString& folder);
    const QString& error() const { return m_error; }

    // Asked before a plain copy replaces a file of the same name; no handler keeps the old file.
    std::function<bool(const QString& existing)> ConfirmReplace;

    int Quality = 75;
    int MaxWidth = 640;
    int MaxHeight = 480;

    void BeginPlaylist(const QString& location, int seconds, bool loop);
    void AddToPlaylist(const QString& path);
    int PlaylistCount() const { return m_playlistFiles; }
    // Writes the list to a new file in the temporary folder, owner-only, CR LF line ends, and
    // drops the list. False with error() set (and no file left) when it cannot.
    bool WritePlaylist(QString& fileName);
    // The lines of the list being built (none between WritePlaylist and BeginPlaylist).
    QStringList PlaylistLines() const { return m_playlist.value_or(QStringList()); }

private:
    QString m_workspace;
    QString m_error;
    int m_playlistFiles = 0;
    std::optional<QStringList> m_playlist;
};

// A new, empty file "Temp..." in the temporary folder, created exclusively with mode 0600; false
// with `error` set when it cannot be made.
bool MakeTempFileName(QString& fileName, QString* error);

// The scaled size of a downscaled copy: width and height times min(maxWidth / width,
// maxHeight / height), rounded to nearest with halves to even, at least 1 pixel.
struct ScaledSize {
    int width;
    int height;
};
ScaledSize FitWithin(int width, int height, int maxWidth, int maxHeight);

}  // namespace kv::viewer
