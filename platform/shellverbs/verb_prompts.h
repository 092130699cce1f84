#pragma once
// What the verbs ask the user on their way. The verbs never show anything themselves: they ask
// through the prompts their caller hands them and answer failures as text, and the window that
// ran the verb decides what to show. Without prompts nothing is confirmed and nothing replaced.
#include <QString>
#include <QStringList>

#include "platform/shellverbs/file_transfer.h"

namespace kv::shellverbs {

class VerbPrompts {
public:
    virtual ~VerbPrompts() = default;
    // Moving the items to the trash.
    virtual bool confirmTrash(const QStringList& paths) = 0;
    // Deleting one item for good, since the trash cannot take it (`reason` says why).
    virtual bool confirmPermanentDelete(const QString& path, const QString& reason) = 0;
    // An item of the same name is in the way of a paste.
    virtual ConflictAnswer askReplace(const QString& source, const QString& existing) = 0;
};

// The shell's questions in message dialogs (through the replaceable message dialog service).
class MessageVerbPrompts : public VerbPrompts {
public:
    bool confirmTrash(const QStringList& paths) override;
    bool confirmPermanentDelete(const QString& path, const QString& reason) override;
    ConflictAnswer askReplace(const QString& source, const QString& existing) override;
};

}  // namespace kv::shellverbs
