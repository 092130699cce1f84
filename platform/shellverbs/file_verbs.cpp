#include "platform/shell/shell_change_notify.h"
#include "platform/shellverbs/file_verbs.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QEventLoop>
#include <cerrno>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

#include "platform/shell/native_path.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/file_names.h"
#include "platform/shellverbs/message_lines.h"
#include "platform/shellverbs/mime_apps.h"
#include "platform/shellverbs/paste_job.h"
#include "platform/shellverbs/trash.h"
#include "platform/shellverbs/verb_windows.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"

namespace kv::shellverbs {
namespace {
// Messages are for showing: a name that is not UTF-8 shows replacement characters.
VerbOutcome failed(const QString& message) { return {VerbStatus::Failed, kv::shell::DisplayTextOfPath(message), {}}; }

QString startFailure(int code, const QString& file) {
    switch (code) {
    case SE_ERR_FNF: return QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(file);
    case SE_ERR_PNF: return QStringLiteral("Cannot find the folder of \"%1\".").arg(file);
    case SE_ERR_ACCESSDENIED: return QStringLiteral("Access to \"%1\" is denied.").arg(file);
    case SE_ERR_NOASSOC:
    case ERROR_NO_ASSOCIATION: return QStringLiteral("No application is associated with \"%1\".").arg(file);
    case ERROR_CANCELLED: return {};
    default: return QStringLiteral("Cannot open \"%1\" (error %2).").arg(file).arg(code);
    }
}

bool anyMissing(const QStringList& paths, QString& message) {
    for (const QString& path : paths)
        if (!EntryExists(path)) {
            message = QStringLiteral("Cannot find \"%1\". It may have been moved or deleted.").arg(path);
            return true;
        }
    return false;
}

// Waits for a paste while serving the window's events: progress, questions and repaints. User
// input reaches the window only once the (window-modal) progress dialog is up, so no other
// command can start in the middle of this one.
// Tells the views what a paste placed and, for a move, which sources left (their kinds were
// taken before the move).
void NotifyTransfer(const QStringList& sources, const QList<bool>& sourceIsFolder, const QStringList& destinations,
                    bool moved) {
    for (const QString& destination : destinations)
        kv::shell::SHChangeNotifyPath(
            kv::shell::IsDirectoryPath(destination) ? kv::shell::SHCNE_MKDIR : kv::shell::SHCNE_CREATE, destination);
    if (!moved) return;
    for (qsizetype i = 0; i < sources.size(); ++i)
        if (!EntryExists(sources[i]))
            kv::shell::SHChangeNotifyPath(sourceIsFolder[i] ? kv::shell::SHCNE_RMDIR : kv::shell::SHCNE_DELETE, sources[i]);
}

void WaitFor(const PasteJob& job, const TransferProgressWindow& window) {
    QEventLoop loop;
    QObject::connect(&job, &PasteJob::finished, &loop, &QEventLoop::quit);
    while (!job.isFinished()) {
        const QEventLoop::ProcessEventsFlags input =
            window.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        loop.processEvents(QEventLoop::WaitForMoreEvents | input);
    }
}
}  // namespace

bool FileVerbs::isKnownVerb(const QString& verb) {
    static const QStringList verbs{QStringLiteral("open"),   QStringLiteral("cut"),       QStringLiteral("copy"),
                                   QStringLiteral("paste"),  QStringLiteral("delete"),    QStringLiteral("rename"),
                                   QStringLiteral("newfolder"), QStringLiteral("properties")};
    return verbs.contains(verb) || verb.startsWith(QLatin1String("openwith:"));
}

VerbOutcome FileVerbs::invoke(const QString& verb, const QStringList& paths, const VerbContext& context) {
    if (!isKnownVerb(verb)) return {VerbStatus::UnknownVerb, {}, {}};
    if (paths.isEmpty()) return failed({});
    if (verb == QLatin1String("open")) return open(paths);
    if (verb.startsWith(QLatin1String("openwith:"))) return openWith(verb.mid(9), paths);
    if (verb == QLatin1String("cut") || verb == QLatin1String("copy"))
        return putOnClipboard(paths, verb == QLatin1String("cut"), context);
    if (verb == QLatin1String("paste")) return paste(paths.first(), context);
    if (verb == QLatin1String("delete")) return moveToTrash(paths, context.prompts);
    if (verb == QLatin1String("rename")) {
        if (context.newName.isNull()) return failed({});  // the caller edits names in place
        return rename(paths.first(), context.newName);
    }
    if (verb == QLatin1String("newfolder")) return newFolder(paths.first(), context.newFolderName);
    return showProperties(paths, context.owner);
}

VerbOutcome FileVerbs::open(const QStringList& paths) {
    VerbOutcome outcome;
    for (const QString& path : paths) {
        ProgramStartRequest request;
        request.file = path;
        request.openDocument = true;
        request.workingFolder = QFileInfo(path).absolutePath();
        // What fails at once is this verb's outcome; whether a program took the file is known
        // only when the opener ends, and a failure then is told on its own.
        struct Answer {
            bool returned = false;
            int code = kShellExecuteOk;
        };
        const auto answer = std::make_shared<Answer>();
        ProgramStarter().startAndReport(request, QCoreApplication::instance(), [answer, path](int code) {
            if (!answer->returned) {
                answer->code = code;
                return;
            }
            const QString message = code <= 32 ? startFailure(code, path) : QString();
            if (!message.isEmpty()) MessageDlg(message, MsgDlgType::Error, mbOK);
        });
        answer->returned = true;
        if (answer->code <= 32) {
            const QString message = startFailure(answer->code, path);
            return message.isEmpty() ? VerbOutcome{VerbStatus::Cancelled, {}, {}} : failed(message);
        }
    }
    return outcome;
}

VerbOutcome FileVerbs::openWith(const QString& desktopId, const QStringList& paths) {
    const auto app = MimeApps().find(desktopId);
    if (!app) return failed(QStringLiteral("The application \"%1\" cannot be found.").arg(desktopId));
    const QList<QStringList> lines = MimeApps::commandLines(*app, paths);
    if (lines.isEmpty())
        return failed(QStringLiteral("The application \"%1\" has no usable command line (%2).").arg(app->name, app->file));
    for (const QStringList& line : lines) {
        ProgramStartRequest request;
        request.file = line.first();
        request.arguments = line.mid(1);
        const int code = ProgramStarter().start(request);
        if (code <= 32) {
            const QString message = startFailure(code, request.file);
            return message.isEmpty() ? VerbOutcome{VerbStatus::Cancelled, {}, {}} : failed(message);
        }
    }
    return {};
}

VerbOutcome FileVerbs::putOnClipboard(const QStringList& paths, bool cut, const VerbContext& context) {
    QString message;
    if (anyMissing(paths, message)) return failed(message);
    QClipboard* clipboard = context.clipboard ? context.clipboard : QGuiApplication::clipboard();
    auto data = MakeFileClipboardData(paths, cut ? ClipboardOperation::Cut : ClipboardOperation::Copy,
                                      context.idListArray);
    clipboard->setMimeData(data.release());  // the clipboard takes ownership
    return {};
}

VerbOutcome FileVerbs::paste(const QString& folder, const VerbContext& context) {
    QClipboard* clipboard = context.clipboard ? context.clipboard : QGuiApplication::clipboard();
    const ClipboardFiles files = ReadClipboardFiles(clipboard->mimeData());
    if (files.isEmpty()) return failed(RefusedFilesMessage(files));
    if (!kv::shell::IsDirectoryPath(folder))
        return failed(QStringLiteral("Cannot paste into \"%1\": it is not a folder.").arg(folder));

    const bool cut = files.operation == ClipboardOperation::Cut;
    VerbOutcome outcome = transfer(files.paths, cut ? TransferMode::Move : TransferMode::Copy, folder, context);
    // Once every cut file is gone from where the clipboard says it is, the clipboard is stale.
    if (cut && std::none_of(files.paths.begin(), files.paths.end(), EntryExists)) clipboard->clear();
    if (const QString refused = RefusedFilesMessage(files); !refused.isEmpty()) {
        outcome.status = VerbStatus::Failed;
        outcome.message = kv::shell::DisplayTextOfPath(
            outcome.message.isEmpty() ? refused : refused + QStringLiteral("\r\r") + outcome.message);
    }
    return outcome;
}

VerbOutcome FileVerbs::transfer(const QStringList& sources, TransferMode mode, const QString& folder,
                                const VerbContext& context) {
    if (!kv::shell::IsDirectoryPath(folder))
        return failed(QStringLiteral("Cannot paste into \"%1\": it is not a folder.").arg(folder));
    const bool moving = mode == TransferMode::Move;
    QList<bool> sourceIsFolder;
    for (const QString& source : sources) sourceIsFolder.append(kv::shell::IsDirectoryPath(source));
    PasteJob job(sources, mode, folder);
    job.setPrompts(context.prompts);
    const std::unique_ptr<TransferProgressWindow> window = VerbWindowsInUse().transferProgress(context.owner);
    window->setCancelHandler([&job] { job.cancel(); });
    if (context.progress)
        job.setProgressHandler(context.progress);
    else
        job.setProgressHandler([&window](const TransferProgress& p) { return window->update(p); });
    job.start();
    WaitFor(job, *window);
    const TransferReport& report = job.report();
    NotifyTransfer(sources, sourceIsFolder, report.destinations, moving);

    VerbOutcome outcome;
    outcome.results = report.destinations;
    if (!report.errors.isEmpty()) {
        outcome.status = VerbStatus::Failed;
        outcome.message = kv::shell::DisplayTextOfPath(MessageLines(report.errors));
    } else if (report.cancelled) {
        outcome.status = VerbStatus::Cancelled;
    }
    return outcome;
}

VerbOutcome FileVerbs::moveToTrash(const QStringList& paths, VerbPrompts* prompts) {
    QString message;
    if (anyMissing(paths, message)) return failed(message);
    if (!prompts || !prompts->confirmTrash(paths)) return {VerbStatus::Cancelled, {}, {}};

    VerbOutcome outcome;
    QStringList errors;
    // Their kinds are taken before they leave, for the views' removal events.
    QList<ULONG> removals;
    for (const QString& path : paths)
        removals.append(kv::shell::IsDirectoryPath(path) ? kv::shell::SHCNE_RMDIR : kv::shell::SHCNE_DELETE);
    const std::vector<TrashResult> results = Trash::moveToTrash(paths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        const TrashResult& trashed = results[size_t(i)];
        const ULONG removal = removals.at(i);
        if (trashed.ok()) {
            outcome.results.append(trashed.trashedPath);
            kv::shell::SHChangeNotifyPath(removal, path);
            continue;
        }
        if (!trashed.unavailable) {
            errors.append(trashed.message);
            continue;
        }
        const QString reason = trashed.error == EXDEV ? QStringLiteral("There is no trash on its file system.")
                                                      : QStringLiteral("%1.").arg(ErrorText(trashed.error));
        if (!prompts->confirmPermanentDelete(path, reason)) {
            outcome.status = VerbStatus::Cancelled;
            continue;
        }
        QString failedPath;
        if (const int error = RemoveRecursively(path, &failedPath))
            errors.append(QStringLiteral("Cannot delete \"%1\": %2.").arg(failedPath, ErrorText(error)));
        else
            kv::shell::SHChangeNotifyPath(removal, path);
    }
    if (!errors.isEmpty()) {
        outcome.status = VerbStatus::Failed;
        outcome.message = kv::shell::DisplayTextOfPath(MessageLines(errors));
    }
    return outcome;
}

VerbOutcome FileVerbs::rename(const QString& path, const QString& newName) {
    const FileResult result = RenameFile(path, newName);
    if (!result.ok()) return failed(result.message);
    return {VerbStatus::Done, {}, {result.path}};
}

VerbOutcome FileVerbs::newFolder(const QString& folder, const QString& baseName) {
    const FileResult result = MakeNewFolder(folder, baseName);
    if (!result.ok()) return failed(result.message);
    return {VerbStatus::Done, {}, {result.path}};
}

VerbOutcome FileVerbs::showProperties(const QStringList& paths, QWidget* owner) {
    QString message;
    if (anyMissing(paths, message)) return failed(message);
    if (!VerbWindowsInUse().showProperties(paths, owner))
        return failed(QStringLiteral("There is no window to show the properties in."));
    return {};
}

}  // namespace kv::shellverbs
