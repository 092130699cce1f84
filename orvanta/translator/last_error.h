#pragma once

#include <QString>

namespace kv::orvanta {

// Codes that prefix the last-error text, one per translation routine.
constexpr int kErrorTranslateWithFile = 2500;
constexpr int kErrorStopTranslation = 2501;
constexpr int kErrorStartTranslation = 2502;
constexpr int kErrorTranslateString = 2503;

// The process-wide text of the last failure: empty until a routine fails, then replaced only by
// the next failure.
QString GetLastErrorText();
void SetLastErrorText(const QString& text);
// "(" + code + ") " + message.
QString FormatErrorText(int code, const QString& message);

}  // namespace kv::orvanta
