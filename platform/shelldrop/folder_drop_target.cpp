/*
 * Makes a folder a drop target. It rules out drops into a dragged folder or its subfolders, and
 * moves into the items' own folder. It prefers move when every item is on the folder's device. On
 * a drop, it hands copies and moves to the file verbs' transfer, or creates symbolic links named
 * after the items, and shows the failures in one message.
 */
#include "platform/shelldrop/folder_drop_target.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/native_path.h"
#include "platform/shell/shell_change_notify.h"
#include "platform/shelldrop/drop_effects.h"
#include "platform/shellverbs/file_names.h"
#include "platform/shellverbs/file_verbs.h"
#include "platform/shellverbs/message_lines.h"

namespace kv::shelldrop {
namespace {
QString RealPath(const QString& path) {
    const QString real = shell::CanonicalPath(path);
    return real.isEmpty() ? QDir::cleanPath(path) : real;
}

// "<name> - Link", "<name> - Link (2)", ... for a name taken in the folder.
QString LinkName(const QString& name, int attempt) {
    // Attempt 0 tries the plain name, so a link takes its item's name when that name is free.
    if (attempt == 0) return name;
    const QString suffix = attempt == 1 ? QStringLiteral(" - Link") : QStringLiteral(" - Link (%1)").arg(attempt);
    return name + suffix;
}
}  // namespace

FolderDropTarget::FolderDropTarget(QString folder, QWidget* owner)
    : PathDropTarget(owner), m_folder(QDir::cleanPath(std::move(folder))) {}

const QString& FolderDropTarget::RealFolder() const {
    // Resolved once per target. The comparisons use the real path, so a link to the folder still
    // counts as the folder.
    if (m_realFolder.isEmpty()) m_realFolder = RealPath(m_folder);
    return m_realFolder;
}

DWORD FolderDropTarget::PossibleEffects(const DraggedItems& items, DWORD allowed) const {
    const QString& target = RealFolder();
    // Dropping into a dragged folder, or anywhere below it, allows no effect at all, not even a
    // link.
    if (items.IsDraggedFolderOrInside(target)) return DROPEFFECT_NONE;
    DWORD possible = allowed & kAllDropEffects;
    if (items.AllIn(target)) possible &= ~DROPEFFECT_MOVE;
    return possible;
}

bool FolderDropTarget::SameVolume(const DraggedItems& items) const {
    struct stat target{};
    // A folder that cannot be stat'ed counts as another volume, so with no key the effect tries
    // copy first.
    return shell::StatPath(m_folder, target) && items.AllOnDevice(target.st_dev);
}

bool FolderDropTarget::Perform(const QStringList& paths, DWORD effect) {
    if (effect == DROPEFFECT_LINK) return MakeLinks(paths);
    shellverbs::VerbContext context;
    context.owner = Owner();
    context.prompts = &m_prompts;
    const auto mode = effect == DROPEFFECT_MOVE ? shellverbs::TransferMode::Move : shellverbs::TransferMode::Copy;
    const shellverbs::VerbOutcome outcome = shellverbs::FileVerbs::transfer(paths, mode, m_folder, context);
    if (outcome.status == shellverbs::VerbStatus::Failed) ShowFailure(outcome.message);
    return outcome.ok();
}

bool FolderDropTarget::MakeLinks(const QStringList& paths) {
    QStringList errors;
    for (const QString& path : paths) {
        const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
        // The link stores the absolute path, so it resolves the same from the target folder. The
        // name comes from the cleaned path, so a trailing slash does not leave it empty.
        const QByteArray target = shell::PathToBytes(QFileInfo(path).absoluteFilePath());
        // symlink() never replaces an entry: a taken name moves on to the next one.
        int error = EEXIST;
        QString link;
        // The loop stops at the first success, at any error other than EEXIST, or after 1000 taken
        // names; in the last case it reports EEXIST.
        for (int attempt = 0; error == EEXIST && attempt < 1000; ++attempt) {
            link = m_folder + QLatin1Char('/') + LinkName(name, attempt);
            error = ::symlink(target.constData(), shell::PathToBytes(link).constData()) == 0 ? 0 : errno;
        }
        if (error) {
            errors.append(QStringLiteral("Cannot create a link to \"%1\" in \"%2\": %3.")
                              .arg(path, m_folder, shellverbs::ErrorText(error)));
            continue;
        }
        // Each new link is reported as created, so the views showing the folder can pick it up.
        shell::SHChangeNotifyPath(shell::SHCNE_CREATE, link);
    }
    if (errors.isEmpty()) return true;
    ShowFailure(shellverbs::MessageLines(errors));
    return false;
}

}  // namespace kv::shelldrop
