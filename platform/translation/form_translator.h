#pragma once

#include <QFlags>

#include "platform/translation/binary_dictionary.h"

class QWidget;

namespace kv {

enum class FormText {
    Captions = 0x1,  // window titles, labels, buttons, group boxes, menus and actions
    Hints = 0x2,     // tool tips of widgets and actions
    Items = 0x4,     // items of combo boxes and list widgets
};
Q_DECLARE_FLAGS(FormTexts, FormText)
Q_DECLARE_OPERATORS_FOR_FLAGS(FormTexts)

// Translates the texts of a window and everything it owns through an open dictionary (a closed
// one gives the native texts). Each text remembers the native text it was translated from, so
// a window can be translated again into another language, or back into the native one; a
// text the program has changed since is taken as the new native text.
void TranslateForm(QWidget* form, const BinaryDictionary& dictionary,
                   FormTexts texts = FormTexts(FormText::Captions) | FormText::Hints | FormText::Items);

}  // namespace kv
