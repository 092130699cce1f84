#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

namespace kv {

struct DictionaryLanguage {
    int32_t number = 1;
    QString name;
    bool operator==(const DictionaryLanguage&) const = default;
};

// An in-memory dictionary: the native language, the translation languages in file order, and
// one entry per native text with at most one translation per language. Language numbers below
// 1 and the native language's own number select the native texts.
//
// Every text is stored once, as UTF-8 in one pool, and referred to by position: an entry costs
// a few bytes beside its texts and a missing translation costs nothing, so a dictionary takes a
// small multiple of its file's size whatever its number of languages.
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

    int entryCount() const { return int(m_entries.size()); }
    QString nativeText(int entry) const;
    // Adds an entry without translations; throws DictionaryError for an empty or duplicate text,
    // a text beyond kMaxTextBytes or too many entries. Returns its index.
    int addEntry(const QString& native);
    // The same for a text already in UTF-8, which the caller has checked to be valid.
    int addEntryUtf8(QByteArrayView native);
    int entryIndex(const QString& native) const;
    // Throws DictionaryError for an unknown entry or language, or a text beyond kMaxTextBytes.
    // An empty text removes the translation.
    void setTranslation(int entry, int32_t language, const QString& text);
    // The same for a text already in UTF-8, which the caller has checked to be valid.
    void setTranslationUtf8(int entry, int32_t language, QByteArrayView text);
    // The stored translation of one entry, empty when there is none.
    QString translation(int entry, int32_t language) const;
    // The stored UTF-8 of a native text, and of a translation by the language's index in
    // languages() (empty when there is none); valid until the dictionary changes.
    QByteArrayView nativeUtf8(int entry) const;
    QByteArrayView translationUtf8(int entry, int languageIndex) const;

    // The translation of a native text; the native text itself when the language selects the
    // native texts, or the dictionary has no entry or no translation for it.
    QString translate(const QString& native, int32_t language) const;

    bool operator==(const Dictionary& other) const;

private:
    struct Text {
        uint32_t offset = 0;  // in m_pool
        uint32_t size = 0;
    };
    struct Entry {
        Text native;
        uint32_t firstTranslation = 0;  // the entry's translations are [first, next entry's first)
    };
    struct Translation {
        uint32_t offset;
        uint32_t size : 24;    // at most kMaxTextBytes
        uint32_t column : 8;   // index in m_languages
    };

    Text store(QByteArrayView utf8);
    QByteArrayView bytesOf(uint32_t offset, uint32_t size) const;
    uint32_t translationsEnd(int entry) const;
    // The slot of `utf8` in m_slots: the one holding its entry, or the empty one it would take.
    size_t slotOf(QByteArrayView utf8) const;
    void growSlots();
    int findEntry(QByteArrayView utf8) const;

    DictionaryLanguage m_native;
    QList<DictionaryLanguage> m_languages;
    QByteArray m_pool;
    std::vector<Entry> m_entries;
    std::vector<Translation> m_translations;  // grouped by entry, in entry order
    std::vector<uint32_t> m_slots;            // open-addressing index of native texts: entry + 1, 0 free
};

}  // namespace kv
