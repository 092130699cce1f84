#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/translation/dictionary.h"

namespace kv {

// A dictionary file opened for one language, as the programs' translators use it: set the file
// name and the language (in either order), open, translate, close. A text without translation
// comes back unchanged.
class BinaryDictionary {
public:
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& fileName() const { return m_fileName; }

    // Numbers below 1 and the dictionary's native language select the native texts. While the
    // dictionary is open, a number it does not hold raises DictionaryError and changes nothing.
    void setLanguage(int32_t language);
    int32_t language() const { return m_language; }

    // Reads fileName(); raises DictionaryError when the file cannot be read, is damaged, or
    // lacks the chosen language. A failed open leaves the dictionary closed.
    void open();
    void close() { m_dictionary.reset(); }
    bool isOpen() const { return m_dictionary != nullptr; }

    // The translation into the chosen language; the text itself while closed.
    QString translate(const QString& text) const;

    const Dictionary* dictionary() const { return m_dictionary.get(); }

private:
    void requireLanguage(const Dictionary& dictionary, int32_t language) const;

    QString m_fileName;
    int32_t m_language = 0;
    std::unique_ptr<const Dictionary> m_dictionary;
};

}  // namespace kv
