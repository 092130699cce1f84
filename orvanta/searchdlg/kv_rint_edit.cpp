#include "orvanta/searchdlg/kv_rint_edit.h"

#include <QKeyEvent>

namespace kv::orvanta {

void KvRIntEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Keys that type nothing (arrows, Delete, shortcuts such as paste) pass as they are.
    const bool typesText = !text.isEmpty() && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier);
    if (typesText && !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9')) {
        event->accept();
        return;
    }
    KvREdit::keyPressEvent(event);
}

}  // namespace kv::orvanta
