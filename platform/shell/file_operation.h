#pragma once
// The settings of a shell file operation, as the explorer views keep them. Nothing runs it: the
// views' own commands go through the shell verbs.
#include <QFlags>
#include <QString>
#include <QStringList>

namespace kv::shell {

class TGXFileOperation {
public:
    enum TGXOperation { foCopy, foDelete, foMove, foRename };
    enum TGXOpFlag {
        ofAllowUndo = 0x1, ofFilesOnly = 0x2, ofMultipleDests = 0x4, ofNoConfirmation = 0x8,
        ofNoConfirmNewDir = 0x10, ofRenameOnCollision = 0x20, ofSilent = 0x40, ofSimpleProgress = 0x80,
    };
    Q_DECLARE_FLAGS(TGXOpFlags, TGXOpFlag)

    QStringList SourceFiles;
    QStringList Destination;
    TGXOperation FileOperation = foCopy;
    TGXOpFlags OpFlags = ofAllowUndo;
    QString ProgressTitle;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TGXFileOperation::TGXOpFlags)

}  // namespace kv::shell
