#pragma once
// The quick viewer's interface language: the family's settings server tells the language
// number, and the dictionary beside the program translates the window.
#include <QString>

class QWidget;

namespace kv {
class BinaryDictionary;
}

namespace kv::rerozed {

// "languages/<program file>.mld" beside the program.
QString DictionaryPathFor(const QString& programPath, const QString& programFolder);

// Initialises COM, asks the settings server for the language and, when the dictionary exists,
// translates `window` through it; COM is uninitialised again on every path. Answers the message
// to show when that failed (the window keeps its native texts), or an empty text.
QString SetUpLanguage(QWidget* window, BinaryDictionary& dictionary, const QString& dictionaryPath);

}  // namespace kv::rerozed
