#pragma once
// The verbs of file-system items: what the desktop's context-menu handlers would do, done here.
// A verb shows nothing itself: it asks its questions through the caller's prompts and answers an
// outcome whose message names the file that failed; the caller decides what to show.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/shellverbs/file_transfer.h"
#include "platform/shellverbs/verb_prompts.h"

class QClipboard;
class QWidget;

namespace kv::shellverbs {

enum class VerbStatus { Done, Failed, Cancelled, UnknownVerb };

struct VerbOutcome {
    VerbStatus status = VerbStatus::Done;
    QString message;      // what went wrong, as shown
    QStringList results;  // new paths: the renamed item, the new folder, pasted items
    bool ok() const { return status == VerbStatus::Done; }
};

struct VerbContext {
    QWidget* owner = nullptr;          // parent of dialogs
    QClipboard* clipboard = nullptr;   // nullptr: the application's clipboard
    QByteArray idListArray;            // "Shell IDList Array" bytes for cut and copy
    QString newName;                   // for "rename"
    QString newFolderName = QStringLiteral("New Folder");
    // Confirmations and questions about items in the way; none: nothing is confirmed or replaced.
    VerbPrompts* prompts = nullptr;
    // Progress of a paste; answers false to cancel. Unset: a progress dialog for long copies.
    FileTransfer::ProgressHandler progress;
};

class FileVerbs {
public:
    // "open", "openwith:<desktop id>", "cut", "copy", "paste", "delete", "rename", "newfolder",
    // "properties". paths are the items; "paste" and "newfolder" take the one target folder.
    // A paste runs as a PasteJob; this call serves the window's events until it is done.
    static bool isKnownVerb(const QString& verb);
    static VerbOutcome invoke(const QString& verb, const QStringList& paths, const VerbContext& context = {});

    static VerbOutcome open(const QStringList& paths);
    static VerbOutcome openWith(const QString& desktopId, const QStringList& paths);
    static VerbOutcome putOnClipboard(const QStringList& paths, bool cut, const VerbContext& context);
    static VerbOutcome paste(const QString& folder, const VerbContext& context);
    // Copies or moves the sources into the folder as a paste does (questions, progress, change
    // reports); the paste and a drop onto a folder share it.
    static VerbOutcome transfer(const QStringList& sources, TransferMode mode, const QString& folder,
                                const VerbContext& context);
    static VerbOutcome moveToTrash(const QStringList& paths, VerbPrompts* prompts);
    static VerbOutcome rename(const QString& path, const QString& newName);
    static VerbOutcome newFolder(const QString& folder, const QString& baseName);
    static VerbOutcome showProperties(const QStringList& paths, QWidget* owner);
};

}  // namespace kv::shellverbs
