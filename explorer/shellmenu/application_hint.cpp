/*
 * A single process-wide hint object that stores the text and emits hintChanged on every set, even
 * when the text is unchanged.
 */
#include "explorer/shellmenu/application_hint.h"

namespace kv::shellmenu {

ApplicationHint& ApplicationHint::instance() {
    static ApplicationHint hint;
    return hint;
}

void ApplicationHint::setHint(const QString& hint) {
    m_hint = hint;
    emit hintChanged(m_hint);
}

}  // namespace kv::shellmenu
