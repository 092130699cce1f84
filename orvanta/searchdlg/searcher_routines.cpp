/*
 * Implements the shared search-dialog helpers. They cover a blank test, an owner-less error box,
 * and a strict decimal conversion that throws. They also supply the condition captions, and the
 * language number and dictionary path read from the settings.
 */
#include "orvanta/searchdlg/searcher_routines.h"

#include "orvanta/settings/ureg.h"
#include "platform/win/message_dialog.h"

#include <QFileInfo>

#include <stdexcept>

namespace kv::orvanta {

// Only the space character counts as a blank, so a tab returns false; an empty text returns true
// because the loop never runs.
bool IsAllBlanks(const QString& text) {
    for (QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

void ShowErrorBox(const QString& text) {
    kv::MessageRequest request;
    request.text = text;
    request.caption = QStringLiteral("Error");
    request.type = kv::MsgDlgType::Error;
    request.buttons = kv::mbOK;
    request.plainBox = true;
    kv::Messages().show(request);
}

int32_t StrToInt(const QString& text) {
    bool ok = false;
    // Trimming first lets " 42 " convert to 42; "abc" or "2147483648" leave ok false and throw,
    // quoting the untrimmed text.
    const int32_t value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

QStringList ConditionCaptions() {
    return {QStringLiteral("less than"), QStringLiteral("greater than"), QStringLiteral("equal to"),
            QStringLiteral("between")};
}

int32_t GetLanguageNumber() { return RegGetLanguageNumber(); }

QString GetSearcherDictionary() {
    const QString program = RegGetLocation(appManager);
    const QString file = QStringLiteral("languages/Searcher.mld");
    // Without a Manager path the name stays relative, as the path's empty folder leaves it.
    return program.isEmpty() ? file : QFileInfo(program).path() + QLatin1Char('/') + file;
}

}  // namespace kv::orvanta
