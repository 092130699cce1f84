/*
 * Holds a translation dictionary in flat arrays. Every text's UTF-8 is appended to one pool and
 * referred to by offset and size. Each entry holds its native text and the start of its
 * translations, which sit grouped by entry and are tagged with their language's index. An
 * open-addressing table of entry numbers finds a native text's entry and is kept at most half
 * full. Setting or removing a translation shifts the start of every later entry.
 */
#include "platform/translation/dictionary.h"

#include <QHashFunctions>

#include <algorithm>
#include <limits>

#include "platform/translation/dictionary_error.h"

namespace kv {

namespace {

// The limit counts UTF-8 bytes, not characters: 30,000 characters of three bytes each make 90,000
// bytes and are refused.
QByteArray checkedUtf8(const QString& text, const char* what) {
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() > Dictionary::kMaxTextBytes)
        throw DictionaryError(QStringLiteral("%1 is longer than %2 bytes")
                                  .arg(QString::fromLatin1(what))
                                  .arg(Dictionary::kMaxTextBytes));
    return utf8;
}

void checkLength(QByteArrayView utf8, const char* what) {
    if (utf8.size() > Dictionary::kMaxTextBytes)
        throw DictionaryError(QStringLiteral("%1 is longer than %2 bytes")
                                  .arg(QString::fromLatin1(what))
                                  .arg(Dictionary::kMaxTextBytes));
}

}  // namespace

void Dictionary::setNativeLanguage(const DictionaryLanguage& language) {
    if (language.number < 1)
        throw DictionaryError(QStringLiteral("Language number %1 is below 1").arg(language.number));
    // Only m_languages is searched, so setting the native language again with its own number is
    // allowed, while a number a translation language holds is refused.
    if (languageIndex(language.number) >= 0)
        throw DictionaryError(QStringLiteral("Language number %1 is used twice").arg(language.number));
    checkedUtf8(language.name, "A language name");
    m_native = language;
}

void Dictionary::addLanguage(const DictionaryLanguage& language) {
    if (language.number < 1)
        throw DictionaryError(QStringLiteral("Language number %1 is below 1").arg(language.number));
    if (language.number == m_native.number || languageIndex(language.number) >= 0)
        throw DictionaryError(QStringLiteral("Language number %1 is used twice").arg(language.number));
    if (m_languages.size() >= kMaxLanguages)
        throw DictionaryError(QStringLiteral("More than %1 languages").arg(kMaxLanguages));
    checkedUtf8(language.name, "A language name");
    m_languages.append(language);
}

int Dictionary::languageIndex(int32_t number) const {
    for (qsizetype i = 0; i < m_languages.size(); ++i)
        if (m_languages[i].number == number)
            return int(i);
    return -1;
}

Dictionary::Text Dictionary::store(QByteArrayView utf8) {
    // The pool is addressed with 32-bit offsets, so the sum is taken in 64 bits and refused before
    // it could wrap.
    if (quint64(m_pool.size()) + quint64(utf8.size()) > std::numeric_limits<uint32_t>::max())
        throw DictionaryError(QStringLiteral("The texts take more than 4 GB"));
    const Text text{uint32_t(m_pool.size()), uint32_t(utf8.size())};
    m_pool.append(utf8.data(), utf8.size());
    return text;
}

QByteArrayView Dictionary::bytesOf(uint32_t offset, uint32_t size) const {
    return QByteArrayView(m_pool.constData() + offset, qsizetype(size));
}

uint32_t Dictionary::translationsEnd(int entry) const {
    // The last entry's translations run to the end of m_translations; any other entry's run to
    // where the next entry's begin.
    return size_t(entry) + 1 < m_entries.size() ? m_entries[size_t(entry) + 1].firstTranslation
                                                : uint32_t(m_translations.size());
}

size_t Dictionary::slotOf(QByteArrayView utf8) const {
    // The table size is 16 doubled any number of times, so masking the hash picks a slot. Linear
    // probing always meets either the match or a free slot, because at least half the slots are
    // free.
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = qHash(utf8) & mask;; slot = (slot + 1) & mask) {
        const uint32_t held = m_slots[slot];
        if (held == 0) return slot;
        const Text& native = m_entries[held - 1].native;
        if (bytesOf(native.offset, native.size) == utf8) return slot;
    }
}

void Dictionary::growSlots() {
    // Every entry is rehashed into a table twice the size, and at least 16, because old slot
    // numbers mean nothing once the mask changes.
    std::vector<uint32_t> larger(std::max<size_t>(16, m_slots.size() * 2), 0);
    m_slots.swap(larger);
    for (size_t entry = 0; entry < m_entries.size(); ++entry) {
        const Text& native = m_entries[entry].native;
        m_slots[slotOf(bytesOf(native.offset, native.size))] = uint32_t(entry + 1);
    }
}

int Dictionary::findEntry(QByteArrayView utf8) const {
    // With no slots the mask would wrap to all ones, so an empty dictionary answers -1 before
    // probing.
    if (m_slots.empty()) return -1;
    return int(m_slots[slotOf(utf8)]) - 1;
}

QString Dictionary::nativeText(int entry) const { return QString::fromUtf8(nativeUtf8(entry)); }

int Dictionary::addEntry(const QString& native) {
    return addEntryUtf8(checkedUtf8(native, "A native text"));
}

int Dictionary::addEntryUtf8(QByteArrayView native) {
    if (native.isEmpty())
        throw DictionaryError(QStringLiteral("A native text is empty"));
    checkLength(native, "A native text");
    if (findEntry(native) >= 0)
        throw DictionaryError(QStringLiteral("The native text \"%1\" is listed twice").arg(QString::fromUtf8(native)));
    if (m_entries.size() >= size_t(kMaxEntries))
        throw DictionaryError(QStringLiteral("More than %1 entries").arg(kMaxEntries));
    // Kept at most half full, so a look-up probes a few slots.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        growSlots();
    // The slot is found only after any growth, since growing moves every entry: with 16 slots, the
    // 9th entry needs 18 > 16, and the table grows to 32 first.
    const size_t slot = slotOf(native);
    const int index = int(m_entries.size());
    m_entries.push_back({store(native), uint32_t(m_translations.size())});
    // Stored as index + 1 because 0 marks a free slot.
    m_slots[slot] = uint32_t(index + 1);
    return index;
}

int Dictionary::entryIndex(const QString& native) const { return findEntry(native.toUtf8()); }

void Dictionary::setTranslation(int entry, int32_t language, const QString& text) {
    setTranslationUtf8(entry, language, checkedUtf8(text, "A translation"));
}

void Dictionary::setTranslationUtf8(int entry, int32_t language, QByteArrayView text) {
    if (entry < 0 || entry >= entryCount())
        throw DictionaryError(QStringLiteral("There is no entry %1").arg(entry));
    const int column = languageIndex(language);
    if (column < 0)
        throw DictionaryError(QStringLiteral("Language %1 is not declared").arg(language));
    checkLength(text, "A translation");

    // An entry's translations are kept in column order, so find_if stops at the language's place:
    // either its own translation or the one it must come before.
    const auto first = m_translations.begin() + m_entries[size_t(entry)].firstTranslation;
    const auto last = m_translations.begin() + translationsEnd(entry);
    const auto at = std::find_if(first, last, [&](const Translation& t) { return int(t.column) >= column; });
    const bool present = at != last && int(at->column) == column;
    if (text.isEmpty()) {
        if (!present) return;
        // Removing one shortens this entry's range, so every later entry starts one place earlier;
        // inserting below shifts them one place on.
        m_translations.erase(at);
        for (size_t later = size_t(entry) + 1; later < m_entries.size(); ++later)
            --m_entries[later].firstTranslation;
        return;
    }
    const Text stored = store(text);
    // The column fits the 8-bit field because kMaxLanguages is 255, and the size fits the 24-bit
    // field because it is at most kMaxTextBytes.
    const Translation translation{stored.offset, stored.size, uint32_t(column)};
    if (present) {
        *at = translation;
        return;
    }
    // Readers add the translations entry by entry, so this is an append but for edits.
    m_translations.insert(at, translation);
    for (size_t later = size_t(entry) + 1; later < m_entries.size(); ++later)
        ++m_entries[later].firstTranslation;
}

QString Dictionary::translation(int entry, int32_t language) const {
    if (entry < 0 || entry >= entryCount())
        return {};
    // An undeclared language gives index -1, for which translationUtf8 returns an empty view.
    return QString::fromUtf8(translationUtf8(entry, languageIndex(language)));
}

QByteArrayView Dictionary::nativeUtf8(int entry) const {
    // at() throws std::out_of_range for a bad entry, whereas translationUtf8 returns an empty
    // view.
    const Text& native = m_entries.at(size_t(entry)).native;
    return bytesOf(native.offset, native.size);
}

QByteArrayView Dictionary::translationUtf8(int entry, int languageIndex) const {
    if (entry < 0 || entry >= entryCount() || languageIndex < 0)
        return {};
    const uint32_t end = translationsEnd(entry);
    for (uint32_t i = m_entries[size_t(entry)].firstTranslation; i < end; ++i) {
        const Translation& t = m_translations[i];
        if (int(t.column) == languageIndex)
            return bytesOf(t.offset, t.size);
    }
    return {};
}

QString Dictionary::translate(const QString& native, int32_t language) const {
    if (selectsNative(language))
        return native;
    // entryIndex gives -1 for a text that is not listed, and translation() turns that into an
    // empty string, so a missing entry and a missing translation both fall back to the native
    // text.
    const QString text = translation(entryIndex(native), language);
    return text.isEmpty() ? native : text;
}

bool Dictionary::operator==(const Dictionary& other) const {
    // Compares content, not pool layout: two dictionaries that stored the same texts in a
    // different pool order still compare equal, but languages must match in order.
    if (!(m_native == other.m_native && m_languages == other.m_languages &&
          m_entries.size() == other.m_entries.size() && m_translations.size() == other.m_translations.size()))
        return false;
    for (size_t entry = 0; entry < m_entries.size(); ++entry) {
        const Entry& mine = m_entries[entry];
        const Entry& theirs = other.m_entries[entry];
        if (bytesOf(mine.native.offset, mine.native.size) != other.bytesOf(theirs.native.offset, theirs.native.size) ||
            mine.firstTranslation != theirs.firstTranslation)
            return false;
    }
    for (size_t i = 0; i < m_translations.size(); ++i) {
        const Translation& mine = m_translations[i];
        const Translation& theirs = other.m_translations[i];
        if (mine.column != theirs.column ||
            bytesOf(mine.offset, mine.size) != other.bytesOf(theirs.offset, theirs.size))
            return false;
    }
    return true;
}

}  // namespace kv
