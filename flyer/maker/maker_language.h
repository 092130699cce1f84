#pragma once
// The flyer dialogs' language: the family's settings server names it, the dictionary
// "languages/Rivuz.mld" beside the server holds the texts.
#include <QString>

class QWidget;

namespace kv {
class BinaryDictionary;
}

namespace kv::flyer {

// The dictionary's name relative to the server's folder, as the message shows it.
QString RivuzDictionaryName();

// At creation: when the dictionary exists, its language is read silently; any failure sets the
// language to -1.
void ReadLanguageSilently(BinaryDictionary& dictionary);

// On activation: asks the settings server, translates `window` when the dictionary exists, and
// answers the message to show when that failed (empty when it did not).
QString TranslateOnActivation(QWidget* window, BinaryDictionary& dictionary);

}  // namespace kv::flyer
