#include "orvanta/searchdlg/searcher_routines.h"

#include "orvanta/settings/ureg.h"
#include "platform/win/message_dialog.h"

#include <QFileInfo>

namespace kv::orvanta {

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

int32_t GetLanguageNumber() { return RegGetLanguageNumber(); }

QString GetSearcherDictionary() {
    const QString program = RegGetLocation(appManager);
    const QString file = QStringLiteral("languages/Searcher.mld");
    // Without a Manager path the name stays relative, as the path's empty folder leaves it.
    return program.isEmpty() ? file : QFileInfo(program).path() + QLatin1Char('/') + file;
}

}  // namespace kv::orvanta
