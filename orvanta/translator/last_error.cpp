/*
 * Holds the process-wide last-error text in a function-local static that the getter and setter
 * share, and formats code-prefixed messages.
 */
#include "orvanta/translator/last_error.h"

namespace kv::orvanta {

namespace {

QString& lastErrorText() {
    static QString text;
    return text;
}

}  // namespace

QString GetLastErrorText() { return lastErrorText(); }

void SetLastErrorText(const QString& text) { lastErrorText() = text; }

QString FormatErrorText(int code, const QString& message) {
    return QStringLiteral("(%1) %2").arg(code).arg(message);
}

}  // namespace kv::orvanta
