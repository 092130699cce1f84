#include "platform/shellverbs/file_verbs.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressDialog>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

#include "platform/shell/native_path.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/file_names.h"
#include "platform/shellverbs/mime_apps.h"
#include "platform/shellverbs/properties_dialog.h"
#include "platform/shellverbs/trash.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"

namespace kv::shellverbs {
namespace {
VerbOutcome failed(const QString& message, bool show = true) {
    if (show && !message.isEmpty()) MessageDlg(message, MsgDlgType::Error, mbOK);
    return {VerbStatus::Failed, message, {}};
}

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

ConflictAnswer askReplace(const QString& source, const QString& existing) {
    const QFileInfo info(existing);
    struct stat st{};
    const QString text =
        kv::shell::StatPath(existing, st, false) && S_ISDIR(st.st_mode)
            ? QStringLiteral("This folder already contains a folder named \"%1\".\r\rDo you want to move or copy the "
                             "items into the existing folder? You are asked about each file of the same name.")
                  .arg(info.fileName())
            : QStringLiteral("This folder already contains a file named \"%1\".\r\rDo you want to replace the "
                             "existing file with \"%2\"?")
                  .arg(info.fileName(), source);
    switch (MessageDlg(text, MsgDlgType::Confirmation, mbYes | mbNo | mbCancel)) {
    case mrYes: return ConflictAnswer::Replace;
    case mrNo: return ConflictAnswer::Skip;
    default: return ConflictAnswer::Cancel;
    }
}

// A progress dialog that appears only when the copy takes a while.
class CopyProgress {
public:
    explicit CopyProgress(QWidget* owner) : m_owner(owner) {}
    bool update(const TransferProgress& progress) {
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>(QStringLiteral("Copying..."), QStringLiteral("Cancel"), 0,
                                                         1000, m_owner);
            m_dialog->setObjectName(QStringLiteral("CopyProgressDialog"));
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(700);
        }
        const int permille =
            progress.bytesTotal > 0 ? int(qMin<qint64>(1000, progress.bytesDone * 1000 / progress.bytesTotal)) : 0;
        m_dialog->setLabelText(QStringLiteral("Copying \"%1\"").arg(QFileInfo(progress.currentFile).fileName()));
        m_dialog->setValue(permille);
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    }

private:
    QWidget* m_owner;
    std::unique_ptr<QProgressDialog> m_dialog;
};
}  // namespace

bool FileVerbs::isKnownVerb(const QString& verb) {
    static const QStringList verbs{QStringLiteral("open"),   QStringLiteral("cut"),       QStringLiteral("copy"),
                                   QStringLiteral("paste"),  QStringLiteral("delete"),    QStringLiteral("rename"),
                                   QStringLiteral("newfolder"), QStringLiteral("properties")};
    return verbs.contains(verb) || verb.startsWith(QLatin1String("openwith:"));
}

VerbOutcome FileVerbs::invoke(const QString& verb, const QStringList& paths, const VerbContext& context) {
    if (!isKnownVerb(verb)) return {VerbStatus::UnknownVerb, {}, {}};
    if (paths.isEmpty()) return failed({}, false);
    if (verb == QLatin1String("open")) return open(paths);
    if (verb.startsWith(QLatin1String("openwith:"))) return openWith(verb.mid(9), paths);
    if (verb == QLatin1String("cut") || verb == QLatin1String("copy"))
        return putOnClipboard(paths, verb == QLatin1String("cut"), context);
    if (verb == QLatin1String("paste")) return paste(paths.first(), context);
    if (verb == QLatin1String("delete")) return moveToTrash(paths);
    if (verb == QLatin1String("rename")) {
        if (context.newName.isNull()) return failed({}, false);  // the caller edits names in place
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
        const int code = ProgramStarter().start(request);
        if (code <= 32) {
            const QString message = startFailure(code, path);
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
    if (files.isEmpty()) return failed({}, false);
    if (!kv::shell::IsDirectoryPath(folder))
        return failed(QStringLiteral("Cannot paste into \"%1\": it is not a folder.").arg(folder));

    const bool cut = files.operation == ClipboardOperation::Cut;
    FileTransfer transfer(cut ? TransferMode::Move : TransferMode::Copy, folder);
    transfer.setConflictHandler(askReplace);
    CopyProgress dialog(context.owner);
    if (context.progress)
        transfer.setProgressHandler(context.progress);
    else
        transfer.setProgressHandler([&dialog](const TransferProgress& p) { return dialog.update(p); });
    const TransferReport report = transfer.run(files.paths);

    // Once every cut file is gone from where the clipboard says it is, the clipboard is stale.
    if (cut && std::none_of(files.paths.begin(), files.paths.end(), EntryExists)) clipboard->clear();
    VerbOutcome outcome;
    outcome.results = report.destinations;
    if (!report.errors.isEmpty()) {
        outcome.status = VerbStatus::Failed;
        outcome.message = report.errors.join(QLatin1Char('\r'));
        MessageDlg(outcome.message, MsgDlgType::Error, mbOK);
    } else if (report.cancelled) {
        outcome.status = VerbStatus::Cancelled;
    }
    return outcome;
}

VerbOutcome FileVerbs::moveToTrash(const QStringList& paths) {
    QString message;
    if (anyMissing(paths, message)) return failed(message);
    const QString question =
        paths.size() == 1
            ? QStringLiteral("Are you sure you want to move \"%1\" to the Trash?").arg(QFileInfo(paths.first()).fileName())
            : QStringLiteral("Are you sure you want to move these %1 items to the Trash?").arg(paths.size());
    if (MessageDlg(question, MsgDlgType::Confirmation, mbYes | mbNo) != mrYes) return {VerbStatus::Cancelled, {}, {}};

    VerbOutcome outcome;
    QStringList errors;
    for (const QString& path : paths) {
        const TrashResult trashed = Trash::moveToTrash(path);
        if (trashed.ok()) {
            outcome.results.append(trashed.trashedPath);
            continue;
        }
        if (!trashed.unavailable) {
            errors.append(trashed.message);
            continue;
        }
        const QString forGood = QStringLiteral("\"%1\" cannot be moved to the Trash.\r\rDo you want to delete it "
                                               "permanently? It cannot be restored.")
                                    .arg(path);
        if (MessageDlg(forGood, MsgDlgType::Confirmation, mbYes | mbNo) != mrYes) {
            outcome.status = VerbStatus::Cancelled;
            continue;
        }
        QString failedPath;
        if (const int error = RemoveRecursively(path, &failedPath))
            errors.append(QStringLiteral("Cannot delete \"%1\": %2.").arg(failedPath, ErrorText(error)));
    }
    if (!errors.isEmpty()) {
        outcome.status = VerbStatus::Failed;
        outcome.message = errors.join(QLatin1Char('\r'));
        MessageDlg(outcome.message, MsgDlgType::Error, mbOK);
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
    auto* dialog = new PropertiesDialog(paths, owner);  // deletes itself when closed
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return {};
}

}  // namespace kv::shellverbs
