#include "platform/translation/dictionary.h"

#include "platform/translation/dictionary_error.h"

namespace kv {

namespace {

void checkTextLength(const QString& text, const char* what) {
    if (text.toUtf8().size() > Dictionary::kMaxTextBytes)
        throw DictionaryError(QStringLiteral("%1 is longer than %2 bytes")
                                  .arg(QString::fromLatin1(what))
                                  .arg(Dictionary::kMaxTextBytes));
}

}  // namespace

void Dictionary::setNativeLanguage(const DictionaryLanguage& language) {
    if (language.number < 1)
        throw DictionaryError(QStringLiteral("Language number %1 is below 1").arg(language.number));
    if (languageIndex(language.number) >= 0)
        throw DictionaryError(QStringLiteral("Language number %1 is used twice").arg(language.number));
    checkTextLength(language.name, "A language name");
    m_native = language;
}

void Dictionary::addLanguage(const DictionaryLanguage& language) {
    if (language.number < 1)
        throw DictionaryError(QStringLiteral("Language number %1 is below 1").arg(language.number));
    if (language.number == m_native.number || languageIndex(language.number) >= 0)
        throw DictionaryError(QStringLiteral("Language number %1 is used twice").arg(language.number));
    if (m_languages.size() >= kMaxLanguages)
        throw DictionaryError(QStringLiteral("More than %1 languages").arg(kMaxLanguages));
    checkTextLength(language.name, "A language name");
    m_languages.append(language);
    for (QStringList& row : m_translations)
        row.append(QString());
}

int Dictionary::languageIndex(int32_t number) const {
    for (qsizetype i = 0; i < m_languages.size(); ++i)
        if (m_languages[i].number == number)
            return int(i);
    return -1;
}

int Dictionary::addEntry(const QString& native) {
    if (native.isEmpty())
        throw DictionaryError(QStringLiteral("A native text is empty"));
    if (m_index.contains(native))
        throw DictionaryError(QStringLiteral("The native text \"%1\" is listed twice").arg(native));
    if (m_natives.size() >= kMaxEntries)
        throw DictionaryError(QStringLiteral("More than %1 entries").arg(kMaxEntries));
    checkTextLength(native, "A native text");
    const int index = int(m_natives.size());
    m_natives.append(native);
    QStringList row;
    row.resize(m_languages.size());
    m_translations.append(row);
    m_index.insert(native, index);
    return index;
}

void Dictionary::setTranslation(int entry, int32_t language, const QString& text) {
    if (entry < 0 || entry >= entryCount())
        throw DictionaryError(QStringLiteral("There is no entry %1").arg(entry));
    const int column = languageIndex(language);
    if (column < 0)
        throw DictionaryError(QStringLiteral("Language %1 is not declared").arg(language));
    checkTextLength(text, "A translation");
    m_translations[entry][column] = text;
}

QString Dictionary::translation(int entry, int32_t language) const {
    const int column = languageIndex(language);
    if (entry < 0 || entry >= entryCount() || column < 0)
        return {};
    return m_translations[entry][column];
}

QString Dictionary::translate(const QString& native, int32_t language) const {
    if (selectsNative(language))
        return native;
    const QString text = translation(entryIndex(native), language);
    return text.isEmpty() ? native : text;
}

bool Dictionary::operator==(const Dictionary& other) const {
    return m_native == other.m_native && m_languages == other.m_languages &&
           m_natives == other.m_natives && m_translations == other.m_translations;
}

}  // namespace kv
