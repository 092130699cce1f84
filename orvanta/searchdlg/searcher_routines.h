#pragma once
// Routines the page search dialog and its tag picker share.
#include <QString>

#include "platform/win/wintypes.h"

namespace kv::orvanta {

// Posted (wParam 0, lParam 0) to a modeless search dialog's notify window.
constexpr UINT WM_SEARCHDONE = WM_USER + 20;    // 1044: a search succeeded
constexpr UINT WM_SEARCHCLOSED = WM_USER + 21;  // 1045: the dialog closed

// True when every character is a blank; also for the empty text.
bool IsAllBlanks(const QString& text);
// A message box without owner, captioned "Error", with the error icon and an OK button.
void ShowErrorBox(const QString& text);
// The Language setting as a number; a missing or non-numeric setting is the native language, 0.
int32_t GetLanguageNumber();
// languages/Searcher.mld beside the program that the Manager's Path names.
QString GetSearcherDictionary();
// True for the language numbers that mean the texts as designed.
inline bool IsNativeLanguage(int32_t language) { return language == 0 || language == 1; }

}  // namespace kv::orvanta
