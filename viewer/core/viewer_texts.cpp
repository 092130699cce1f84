#include "viewer/core/viewer_texts.h"

#include "platform/routines/orvanta_routines.h"
#include "platform/com/hresult.h"
#include "platform/win/program_start.h"

namespace kv::viewer {

bool IsPictureName(const QString& path) { return OrvantaRoutines::IsImageFile(path); }

QString OpenFailureMessage(int shellResult) {
    switch (shellResult) {
    case SE_ERR_FNF: return QStringLiteral("file not found");
    case SE_ERR_PNF: return QStringLiteral("path not found");
    case SE_ERR_ACCESSDENIED:
    case SE_ERR_OOM:
    case SE_ERR_NOASSOC:
    case SE_ERR_DLLNOTFOUND:
    case ERROR_NO_ASSOCIATION:
    case ERROR_CANCELLED:
        return QStringLiteral("No accociated program found ") + QString::number(shellResult);
    default:
        break;
    }
    if (shellResult > 32) return {};
    return QStringLiteral("The file could not be opened (error %1).").arg(shellResult);
}

QString FilesCountText(int count) { return QStringLiteral("Files: %1").arg(count); }
QString FolderTitleText(const QString& path) { return QStringLiteral("Folder: %1").arg(path); }

QString LongHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString ShortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString ComErrorText(HRESULT code) {
    switch (code) {
    case REGDB_E_CLASSNOTREG: return QStringLiteral("Class not registered");
    case CO_E_NOTINITIALIZED: return QStringLiteral("CoInitialize has not been called");
    case CO_E_DLLNOTFOUND: return QStringLiteral("DLL for class not found");
    case CO_E_ERRORINDLL: return QStringLiteral("Error in the DLL");
    case E_NOINTERFACE: return QStringLiteral("No such interface supported");
    case E_OUTOFMEMORY: return QStringLiteral("Not enough storage is available to complete this operation");
    case E_INVALIDARG: return QStringLiteral("The parameter is incorrect");
    case E_NOTIMPL: return QStringLiteral("Not implemented");
    case E_POINTER: return QStringLiteral("Invalid pointer");
    case CLASS_E_CLASSNOTAVAILABLE: return QStringLiteral("ClassFactory cannot supply requested class");
    case E_UNEXPECTED: return QStringLiteral("Catastrophic failure");
    case E_FAIL: return QStringLiteral("Unspecified error");
    default:
        return QStringLiteral("OLE error %1").arg(QString::number(quint32(code), 16).toUpper().rightJustified(8, QLatin1Char('0')));
    }
}

}  // namespace kv::viewer
