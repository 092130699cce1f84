#pragma once

#include <QString>
#include <cstdint>

#include "platform/win/wintypes.h"

namespace kv::orvanta {

// The process-wide translation dictionary that every Orvanta object and dialog shares.
// Results: 0 (S_OK), 1 (S_FALSE) or E_FAIL; a failure leaves its reason in the last-error text
// (last_error.h) and the translated text empty. All calls come from the one apartment thread.

// Opens fileName for the language, replacing a dictionary opened before.
HRESULT StartTranslation(const QString& fileName, int32_t language);
// 0 when an open dictionary was closed, 1 when none was open.
HRESULT StopTranslation();
// 0 with the translation (a text the dictionary lacks comes back unchanged); 1 with the text
// itself when no dictionary is open.
HRESULT TranslateString(const QString& text, QString& translated);
// Translates one text through a dictionary of its own; the shared dictionary is left alone.
HRESULT TranslateWithFile(const QString& fileName, int32_t language, const QString& text, QString& translated);

// Module end: closes a dictionary that is still open and clears the last-error text.
void FinalizeTranslator();

}  // namespace kv::orvanta
