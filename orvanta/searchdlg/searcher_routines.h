#pragma once
// Routines the search dialogs and the page dialog's tag picker share.
#include <QFont>
#include <QString>
#include <QStringList>

#include <exception>

#include "platform/win/message_dialog.h"
#include "platform/win/wintypes.h"

namespace kv::orvanta {

// Posted (wParam 0, lParam 0) to a modeless search dialog's notify window.
constexpr UINT WM_SEARCHDONE = WM_USER + 20;    // 1044: a search succeeded
constexpr UINT WM_SEARCHCLOSED = WM_USER + 21;  // 1045: the dialog closed

// The font the page search dialog and its tag picker are designed in.
inline QFont SearchDialogFont() { return QFont(QStringLiteral("Verdana"), 8); }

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

// The class library's StrToInt: decimal text, else its conversion error (std::runtime_error).
int32_t StrToInt(const QString& text);
// The choices of the size and date condition lists, in their item order; the last is "between".
QStringList ConditionCaptions();
constexpr int kBetween = 3;

// Runs a user action from an event handler; a failure shows its message in an error box, as the
// class library's default handler does, because nothing may leave a handler into the event loop.
template <class Action>
void RunGuarded(Action&& action) {
    try {
        action();
    } catch (const std::exception& failure) {
        kv::MessageDlg(QString::fromUtf8(failure.what()), kv::MsgDlgType::Error, kv::mbOK);
    } catch (...) {
        kv::MessageDlg(QStringLiteral("The search dialog met an unknown failure."), kv::MsgDlgType::Error, kv::mbOK);
    }
}

// Gives a control of a form its object name and hands it back.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace kv::orvanta
