/*
 * Wraps a Dictionary read from a named file together with one chosen language. setLanguage checks
 * the number only while a dictionary is open, and open() checks it against each newly read one.
 */
#include "platform/translation/binary_dictionary.h"

#include "platform/translation/dictionary_error.h"
#include "platform/translation/dictionary_file.h"

namespace kv {

void BinaryDictionary::requireLanguage(const Dictionary& dictionary, int32_t language) const {
    if (!dictionary.hasLanguage(language))
        throw DictionaryError(QStringLiteral("Language %1 is not in dictionary '%2'").arg(language).arg(m_fileName));
}

void BinaryDictionary::setLanguage(int32_t language) {
    if (m_dictionary)
        requireLanguage(*m_dictionary, language);
    m_language = language;
}

void BinaryDictionary::open() {
    // The old dictionary is closed first, and the new one is installed only after reading and the
    // language check pass, so any throw below leaves m_dictionary empty.
    close();
    if (m_fileName.isEmpty())
        throw DictionaryError(QStringLiteral("No dictionary file is named"));
    auto dictionary = std::make_unique<const Dictionary>(ReadDictionary(m_fileName));
    requireLanguage(*dictionary, m_language);
    m_dictionary = std::move(dictionary);
}

QString BinaryDictionary::translate(const QString& text) const {
    return m_dictionary ? m_dictionary->translate(text, m_language) : text;
}

}  // namespace kv
