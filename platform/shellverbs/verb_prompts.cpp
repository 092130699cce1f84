/*
 * MessageVerbPrompts puts each question from the verbs into a confirmation message dialog and maps
 * the pressed button to the verb's answer. Line breaks in the texts are '\r', and every text
 * passes through DisplayTextOfPath before it is shown.
 */
#include "platform/shellverbs/verb_prompts.h"

#include <QFileInfo>
#include <sys/stat.h>

#include "platform/shell/native_path.h"
#include "platform/win/message_dialog.h"

namespace kv::shellverbs {

bool MessageVerbPrompts::confirmTrash(const QStringList& paths) {
    // A single path is named by its file name alone, and several are counted instead. For example,
    // three paths give "these 3 items".
    const QString question =
        paths.size() == 1
            ? QStringLiteral("Are you sure you want to move \"%1\" to the Trash?").arg(QFileInfo(paths.first()).fileName())
            : QStringLiteral("Are you sure you want to move these %1 items to the Trash?").arg(paths.size());
    return MessageDlg(kv::shell::DisplayTextOfPath(question), MsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
}

bool MessageVerbPrompts::confirmPermanentDelete(const QString& path, const QString& reason) {
    QString question = QStringLiteral("\"%1\" cannot be moved to the Trash.").arg(path);
    // An empty reason adds no line. The "\r\r" that follows leaves a blank line before the
    // question.
    if (!reason.isEmpty()) question += QLatin1Char('\r') + reason;
    question += QStringLiteral("\r\rDo you want to delete it permanently? It cannot be restored.");
    return MessageDlg(kv::shell::DisplayTextOfPath(question), MsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
}

ConflictAnswer MessageVerbPrompts::askReplace(const QString& source, const QString& existing) {
    const QString name = QFileInfo(existing).fileName();
    struct stat st{};
    // An existing folder gets the merge question. Anything else, including a path StatPath cannot
    // read, gets the replace question naming the source.
    const QString text =
        kv::shell::StatPath(existing, st, false) && S_ISDIR(st.st_mode)
            ? QStringLiteral("This folder already contains a folder named \"%1\".\r\rDo you want to move or copy the "
                             "items into the existing folder? You are asked about each file of the same name.")
                  .arg(name)
            : QStringLiteral("This folder already contains a file named \"%1\".\r\rDo you want to replace the "
                             "existing file with \"%2\"?")
                  .arg(name, source);
    switch (MessageDlg(kv::shell::DisplayTextOfPath(text), MsgDlgType::Confirmation, mbYes | mbNo | mbCancel)) {
    case mrYes: return ConflictAnswer::Replace;
    case mrNo: return ConflictAnswer::Skip;
    // Cancel, closing the dialog, or any other result stops the whole paste rather than skipping
    // one item.
    default: return ConflictAnswer::Cancel;
    }
}

}  // namespace kv::shellverbs
