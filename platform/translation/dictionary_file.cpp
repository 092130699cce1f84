/*
 * Reads and writes the binary dictionary file. It holds a four-byte signature, a 16-bit version
 * and a second 16-bit field, then the native language, the translation languages and an entry
 * count. Next come, per entry, its native text and one text per language in order, empty where
 * untranslated, and last a CRC-32 of all earlier bytes. Numbers are little-endian, and each text
 * is a 32-bit byte count followed by its UTF-8. DecodeDictionary checks size, signature and
 * checksum before believing any count. EncodedDictionarySize predicts the exact encoded length,
 * which the writer uses to refuse an oversized file and to reserve memory.
 */
#include "platform/translation/dictionary_file.h"

#include <QFile>

#include "platform/files/regular_file_reader.h"
#include "platform/files/safe_file_writer.h"
#include "platform/translation/crc32.h"
#include "platform/translation/dictionary_error.h"

namespace kv {

namespace {

constexpr char kMagic[4] = {'K', 'M', 'L', 'D'};
constexpr uint16_t kVersion = 1;

// Reads little-endian fields, refusing to run past the end of the checked bytes.
class Cursor {
public:
    // The cursor keeps a reference to bytes, which must outlive it; end lets a cursor stop short
    // of the checksum.
    Cursor(const QByteArray& bytes, qsizetype end, const QString& fileName)
        : m_bytes(bytes), m_end(end), m_fileName(fileName) {}

    [[noreturn]] void fail(const QString& reason) const {
        throw DictionaryError(QStringLiteral("Dictionary '%1' is damaged: %2").arg(m_fileName, reason));
    }

    qsizetype remaining() const { return m_end - m_pos; }
    bool atEnd() const { return m_pos == m_end; }

    uint32_t u32(const char* what) {
        need(4, what);
        const auto* p = reinterpret_cast<const uint8_t*>(m_bytes.constData() + m_pos);
        m_pos += 4;
        // Little-endian: the bytes 01 02 00 00 give 0x201, that is 513.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint16_t u16(const char* what) {
        need(2, what);
        const auto* p = reinterpret_cast<const uint8_t*>(m_bytes.constData() + m_pos);
        m_pos += 2;
        return uint16_t(p[0] | p[1] << 8);
    }
    int32_t i32(const char* what) { return int32_t(u32(what)); }

    QByteArrayView raw(qsizetype size, const char* what) {
        need(size, what);
        QByteArrayView view(m_bytes.constData() + m_pos, size);
        m_pos += size;
        return view;
    }

    // A text's bytes, checked to be UTF-8 but not copied. `what` is only made on failure.
    template <typename What>
    QByteArrayView utf8(What what) {
        const uint32_t length = u32("a text length");
        // The length is checked before raw(), so an oversized claim is reported as too long rather
        // than as a file that ends early.
        if (length > uint32_t(Dictionary::kMaxTextBytes))
            fail(QStringLiteral("%1 is %2 bytes long, more than %3").arg(what()).arg(length).arg(Dictionary::kMaxTextBytes));
        const QByteArrayView bytes = raw(qsizetype(length), "a text");
        if (!bytes.isValidUtf8())
            fail(QStringLiteral("%1 is not valid UTF-8").arg(what()));
        return bytes;
    }
    QString text(const QString& what) {
        // Wraps the ready string in a lambda so it can share utf8(); the bytes are copied into a
        // QString only here.
        return QString::fromUtf8(utf8([&] { return what; }));
    }

private:
    void need(qsizetype size, const char* what) const {
        if (size > remaining())
            fail(QStringLiteral("the file ends inside %1").arg(QString::fromLatin1(what)));
    }

    const QByteArray& m_bytes;
    qsizetype m_end;
    qsizetype m_pos = 0;
    QString m_fileName;
};

void putU32(QByteArray& out, uint32_t v) {
    const char b[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
    out.append(b, 4);
}

void putText(QByteArray& out, QByteArrayView utf8) {
    putU32(out, uint32_t(utf8.size()));
    out.append(utf8.data(), utf8.size());
}

}  // namespace

Dictionary DecodeDictionary(const QByteArray& bytes, const QString& fileName) {
    // The checksum covers everything before it, so a damaged file is refused before any count
    // in it is believed; the counts are still bounded below.
    if (bytes.size() > kMaxDictionaryFileBytes)
        throw DictionaryError(QStringLiteral("Dictionary '%1' is larger than %2 bytes").arg(fileName).arg(kMaxDictionaryFileBytes));
    Cursor header(bytes, bytes.size(), fileName);
    // A wrong signature is reported as not a dictionary at all, while later checks report a
    // damaged one.
    if (bytes.size() < 4 || QByteArrayView(bytes.constData(), 4) != QByteArrayView(kMagic, 4))
        throw DictionaryError(QStringLiteral("'%1' is not a dictionary file").arg(fileName));
    // Twelve bytes hold the signature, the two 16-bit fields and the checksum, so anything shorter
    // cannot be a dictionary.
    if (bytes.size() < 12)
        header.fail(QStringLiteral("the file is too short"));
    const qsizetype bodyEnd = bytes.size() - 4;
    Cursor trailer(bytes, bytes.size(), fileName);
    // Skipping the body leaves this cursor on the last four bytes, the stored checksum.
    trailer.raw(bodyEnd, "the body");
    const uint32_t stored = trailer.u32("the checksum");
    if (stored != Crc32(QByteArrayView(bytes.constData(), bodyEnd)))
        header.fail(QStringLiteral("the checksum does not match"));

    // This cursor ends at bodyEnd, so reading the content can never consume the checksum bytes.
    Cursor in(bytes, bodyEnd, fileName);
    in.raw(4, "the signature");
    const uint16_t version = in.u16("the version");
    if (version != kVersion)
        throw DictionaryError(QStringLiteral("Dictionary '%1' has format version %2; this program reads version %3")
                                  .arg(fileName).arg(version).arg(kVersion));
    in.u16("the header");

    Dictionary dictionary;
    DictionaryLanguage native;
    native.number = in.i32("the native language");
    native.name = in.text(QStringLiteral("the native language name"));
    // ObeyRules turns the dictionary's own checks, such as a number below 1 or a duplicate number,
    // into damage errors that name the file.
    ObeyRules(in, [&] { dictionary.setNativeLanguage(native); });

    const uint32_t languageCount = in.u32("the language count");
    if (languageCount > uint32_t(Dictionary::kMaxLanguages))
        in.fail(QStringLiteral("it claims %1 languages, more than %2").arg(languageCount).arg(Dictionary::kMaxLanguages));
    for (uint32_t i = 0; i < languageCount; ++i) {
        DictionaryLanguage language;
        language.number = in.i32("a language");
        language.name = in.text(QStringLiteral("the name of language %1").arg(i + 1));
        ObeyRules(in, [&] { dictionary.addLanguage(language); });
    }

    const uint32_t entryCount = in.u32("the entry count");
    // Each entry needs at least one length field for its native text and one for every language.
    // With 3 languages that is 16 bytes, so 1,000 claimed entries need 16,000 bytes left, which
    // stops an inflated count before the loop starts.
    const qsizetype minEntryBytes = 4 * (1 + qsizetype(languageCount));
    if (entryCount > uint32_t(Dictionary::kMaxEntries) || qsizetype(entryCount) * minEntryBytes > in.remaining())
        in.fail(QStringLiteral("it claims %1 entries, more than the file holds").arg(entryCount));
    for (uint32_t i = 0; i < entryCount; ++i) {
        // The texts stay views into bytes until addEntryUtf8 and setTranslationUtf8 append them to
        // the dictionary's pool.
        const QByteArrayView nativeText = in.utf8([&] { return QStringLiteral("the native text of entry %1").arg(i + 1); });
        int entry = -1;
        // When adding fails, fail() throws and never returns, so entry is a valid index whenever
        // the translations below are set.
        ObeyRules(in, [&] { entry = dictionary.addEntryUtf8(nativeText); });
        for (const DictionaryLanguage& language : dictionary.languages()) {
            const QByteArrayView text = in.utf8([&] { return QStringLiteral("a translation of entry %1").arg(i + 1); });
            // Empty texts mark missing translations and are skipped. Because the languages come in
            // order, each entry's translations are appended in column order.
            if (!text.isEmpty())
                ObeyRules(in, [&] { dictionary.setTranslationUtf8(entry, language.number, text); });
        }
    }
    // Bytes left before the checksum mean the counts disagree with the file's length.
    if (!in.atEnd())
        in.fail(QStringLiteral("%1 bytes follow the last entry").arg(in.remaining()));
    return dictionary;
}

QByteArray ReadDictionaryBytes(const QString& path, const QString& kind) {
    files::RegularFileReader file;
    if (!file.open(path, kMaxDictionaryFileBytes)) {
        const QString reason = file.reason();
        // Only a file over the size limit gets its own message; other failures pass on the
        // reader's reason.
        if (file.failure() == files::RegularFileReader::Failure::TooLarge) {
            const QString capitalized = kind.left(1).toUpper() + kind.mid(1);
            throw DictionaryError(QStringLiteral("%1 '%2' is larger than %3 bytes").arg(capitalized, path).arg(kMaxDictionaryFileBytes));
        }
        throw DictionaryError(QStringLiteral("Cannot open %1 '%2': %3").arg(kind, path, reason));
    }
    QByteArray bytes;
    if (!file.readAll(&bytes))
        throw DictionaryError(QStringLiteral("Cannot read %1 '%2': %3").arg(kind, path, file.reason()));
    return bytes;
}

Dictionary ReadDictionary(const QString& path) {
    return DecodeDictionary(ReadDictionaryBytes(path, QStringLiteral("dictionary")), path);
}

qint64 EncodedDictionarySize(const Dictionary& dictionary) {
    const int languages = int(dictionary.languages().size());
    // Signature 4, version 2, second field 2, native number 4, name length 4 plus the name, then
    // language count 4. An empty dictionary with an unnamed native language gives 20, plus 4 for
    // the entry count and 4 for the checksum, making 28 bytes.
    qint64 size = 4 + 2 + 2 + 4 + 4 + dictionary.nativeLanguage().name.toUtf8().size() + 4;
    for (const DictionaryLanguage& language : dictionary.languages())
        size += 4 + 4 + language.name.toUtf8().size();
    size += 4;
    for (int entry = 0; entry < dictionary.entryCount(); ++entry) {
        // Every entry writes a length field for every language even when untranslated, so many
        // languages with few translations still make a large file.
        size += 4 + dictionary.nativeUtf8(entry).size() + 4 * qint64(languages);
        for (int column = 0; column < languages; ++column)
            size += dictionary.translationUtf8(entry, column).size();
    }
    return size + 4;
}

QByteArray EncodeDictionary(const Dictionary& dictionary) {
    QByteArray out;
    // Reserved at the exact size, so appending never reallocates.
    out.reserve(qsizetype(EncodedDictionarySize(dictionary)));
    out.append(kMagic, 4);
    out.append(char(kVersion & 0xFF)).append(char(kVersion >> 8));
    out.append(char(0)).append(char(0));
    putU32(out, uint32_t(dictionary.nativeLanguage().number));
    putText(out, dictionary.nativeLanguage().name.toUtf8());
    putU32(out, uint32_t(dictionary.languages().size()));
    for (const DictionaryLanguage& language : dictionary.languages()) {
        putU32(out, uint32_t(language.number));
        putText(out, language.name.toUtf8());
    }
    putU32(out, uint32_t(dictionary.entryCount()));
    const int languages = int(dictionary.languages().size());
    for (int entry = 0; entry < dictionary.entryCount(); ++entry) {
        putText(out, dictionary.nativeUtf8(entry));
        for (int column = 0; column < languages; ++column)
            putText(out, dictionary.translationUtf8(entry, column));
    }
    // The checksum covers every byte written so far, the same range the reader checks.
    putU32(out, Crc32(out));
    return out;
}

void WriteDictionary(const Dictionary& dictionary, const QString& path) {
    // Checked before encoding: a dictionary of many entries and languages, nearly all of them
    // untranslated, is small in memory and would still make a file of gigabytes.
    const qint64 size = EncodedDictionarySize(dictionary);
    if (size > kMaxDictionaryFileBytes)
        throw DictionaryError(QStringLiteral("Dictionary '%1' would be %2 bytes, larger than %3 bytes")
                                  .arg(path).arg(size).arg(kMaxDictionaryFileBytes));
    QString error;
    if (!files::WriteFileSafely(path, EncodeDictionary(dictionary), &error))
        throw DictionaryError(QStringLiteral("Cannot write dictionary '%1': %2").arg(path, error));
}

}  // namespace kv
