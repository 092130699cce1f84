#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv {

struct DictionaryLanguage {
    int32_t number = 1;
    QString name;
    bool operator==(const DictionaryLanguage&) const = default;
};

// An in-memory dictionary: the native language, the translation languages in file order, and
// one entry per native text with at most one translation per language. Language numbers below
// 1 and the native language's own number select the native texts.
class Dictionary {
public:
    // Limits the reader enforces and the writer and the source compiler respect.
    static constexpr int kMaxLanguages = 255;
    static constexpr int kMaxEntries = 1'000'000;
    static constexpr int kMaxTextBytes = 65'536;  // UTF-8 bytes of one text or name

    const DictionaryLanguage& nativeLanguage() const { return m_native; }
    // Throws DictionaryError for a number below 1 or one a translation language already uses.
    void setNativeLanguage(const DictionaryLanguage& language);

    const QList<DictionaryLanguage>& languages() const { return m_languages; }
    // Throws DictionaryError for a number below 1, a number in use, too many languages or a
    // name beyond kMaxTextBytes.
    void addLanguage(const DictionaryLanguage& language);
    // Index in languages(), or -1.
    int languageIndex(int32_t number) const;
    bool selectsNative(int32_t number) const { return number < 1 || number == m_native.number; }
    bool hasLanguage(int32_t number) const { return selectsNative(number) || languageIndex(number) >= 0; }

    int entryCount() const { return int(m_natives.size()); }
    const QString& nativeText(int entry) const { return m_natives.at(entry); }
    // Adds an entry without translations; throws DictionaryError for an empty or duplicate text,
    // a text beyond kMaxTextBytes or too many entries. Returns its index.
    int addEntry(const QString& native);
    int entryIndex(const QString& native) const { return m_index.value(native, -1); }
    // Throws DictionaryError for an unknown entry or language, or a text beyond kMaxTextBytes.
    // An empty text removes the translation.
    void setTranslation(int entry, int32_t language, const QString& text);
    // The stored translation of one entry, empty when there is none.
    QString translation(int entry, int32_t language) const;

    // The translation of a native text; the native text itself when the language selects the
    // native texts, or the dictionary has no entry or no translation for it.
    QString translate(const QString& native, int32_t language) const;

    bool operator==(const Dictionary& other) const;

private:
    DictionaryLanguage m_native;
    QList<DictionaryLanguage> m_languages;
    QStringList m_natives;
    QList<QStringList> m_translations;  // [entry][language index]
    QHash<QString, int> m_index;
};

}  // namespace kv
