/*
 * Compiles the readable dictionary source into a Dictionary, one line at a time. A LineReader
 * walks a single line with a cursor, skipping blanks and tabs, and raises DictionaryError prefixed
 * with the source name and line number. SourceParser uses it to classify each line as a
 * translation (it starts with a digit or minus), a native or language declaration, or a text
 * entry. It carries state between lines: whether the native language is declared, the current
 * entry, and the languages that entry already has. ParseDictionarySource feeds it the lines of a
 * string and ReadDictionarySource the lines of a UTF-8 file; both end with finish().
 */
#include "platform/translation/dictionary_source.h"

#include <QByteArrayView>
#include <QStringTokenizer>

#include <utility>

#include "platform/translation/dictionary_error.h"
#include "platform/translation/dictionary_file.h"

namespace kv {

namespace {

// Each read method first skips blanks, then moves m_pos past what it consumed; a failure throws,
// so the caller never gets a partial value.
class LineReader {
public:
    LineReader(QStringView line, const QString& sourceName, int lineNumber)
        : m_line(line), m_sourceName(sourceName), m_lineNumber(lineNumber) {}

    // Every message has the form "<source>:<line>: <reason>", for example "src:2: unknown escape
    // \q".
    [[noreturn]] void fail(const QString& reason) const {
        throw DictionaryError(QStringLiteral("%1:%2: %3").arg(m_sourceName).arg(m_lineNumber).arg(reason));
    }

    void skipBlanks() {
        while (m_pos < m_line.size() && (m_line[m_pos] == u' ' || m_line[m_pos] == u'\t'))
            ++m_pos;
    }
    // Also true for a line of only blanks; '#' starts a comment only where a token is expected, so
    // a '#' inside quotes stays text.
    bool atEndOrComment() {
        skipBlanks();
        return m_pos >= m_line.size() || m_line[m_pos] == u'#';
    }
    // Only peeks: the cursor stays on the digit or minus so number() can read it.
    bool startsWithDigitOrMinus() {
        skipBlanks();
        return m_pos < m_line.size() && (m_line[m_pos].isDigit() || m_line[m_pos] == u'-');
    }

    // Consumes letters only, so a line opening with a quote or another sign gives an empty word,
    // which parseLine reports as "a keyword was expected".
    QString word() {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos].isLetter())
            ++m_pos;
        return m_line.sliced(start, m_pos - start).toString();
    }

    // Takes an optional minus and then digits; a lone "-" or no digits makes toInt fail, which is
    // reported. No range check is made here, so "language 0" passes this step.
    int32_t number() {
        skipBlanks();
        const qsizetype start = m_pos;
        if (m_pos < m_line.size() && m_line[m_pos] == u'-')
            ++m_pos;
        while (m_pos < m_line.size() && m_line[m_pos].isDigit())
            ++m_pos;
        bool ok = false;
        const int32_t value = m_line.sliced(start, m_pos - start).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("a language number was expected"));
        return value;
    }

    // Reads from the opening to the closing quote and decodes \\, \", \n, \r and \t; any other
    // backslash pair, or a line ending before the closing quote, fails.
    QString quoted() {
        skipBlanks();
        if (m_pos >= m_line.size() || m_line[m_pos] != u'"')
            fail(QStringLiteral("a quoted text was expected"));
        ++m_pos;
        QString text;
        while (true) {
            if (m_pos >= m_line.size())
                fail(QStringLiteral("the quoted text is not closed"));
            const QChar c = m_line[m_pos++];
            if (c == u'"')
                break;
            if (c != u'\\') {
                text.append(c);
                continue;
            }
            // A backslash as the last character of the line leaves the text unclosed.
            if (m_pos >= m_line.size())
                fail(QStringLiteral("the quoted text is not closed"));
            switch (m_line[m_pos++].unicode()) {
            case '\\': text.append(u'\\'); break;
            case '"': text.append(u'"'); break;
            case 'n': text.append(u'\n'); break;
            case 'r': text.append(u'\r'); break;
            case 't': text.append(u'\t'); break;
            default: fail(QStringLiteral("unknown escape \\%1").arg(m_line[m_pos - 1]));
            }
        }
        return text;
    }

    // Only blanks or a comment may follow the last token.
    void expectEnd() {
        if (!atEndOrComment())
            fail(QStringLiteral("unexpected text after the quoted text"));
    }

private:
    // Views into the caller's line and source name; a LineReader lives only for one parseLine
    // call, so both outlive it.
    QStringView m_line;
    const QString& m_sourceName;
    int m_lineNumber;
    qsizetype m_pos = 0;
};

// Compiles a source one line at a time, so a source is never held whole as text.
class SourceParser {
public:
    explicit SourceParser(const QString& sourceName) : m_sourceName(sourceName) {}

    // A translation line is read in full before it is tested against the parser state, so a
    // malformed line reports its syntax error first.
    void parseLine(QStringView line, int lineNumber) {
        // Drops the carriage return of a CRLF line end so it is not taken as trailing text.
        if (line.endsWith(u'\r'))
            line.chop(1);
        LineReader in(line, m_sourceName, lineNumber);
        if (in.atEndOrComment())
            return;

        if (in.startsWithDigitOrMinus()) {
            const int32_t language = in.number();
            const QString translation = in.quoted();
            in.expectEnd();
            // m_entry stays -1 until the first text line has been added.
            if (m_entry < 0)
                in.fail(QStringLiteral("a translation must follow a text line"));
            if (m_dictionary.languageIndex(language) < 0)
                in.fail(QStringLiteral("language %1 is not declared").arg(language));
            if (m_translatedInEntry.contains(language))
                in.fail(QStringLiteral("the text has a second translation into language %1").arg(language));
            m_translatedInEntry.append(language);
            ObeyRules(in, [&] { m_dictionary.setTranslation(m_entry, language, translation); });
            return;
        }

        const QString keyword = in.word();
        if (keyword == QLatin1String("native") || keyword == QLatin1String("language")) {
            DictionaryLanguage language;
            language.number = in.number();
            language.name = in.quoted();
            in.expectEnd();
            if (keyword == QLatin1String("native")) {
                if (m_haveNative)
                    in.fail(QStringLiteral("the native language is declared twice"));
                ObeyRules(in, [&] { m_dictionary.setNativeLanguage(language); });
                m_haveNative = true;
            } else {
                if (!m_haveNative)
                    in.fail(QStringLiteral("the native language must be declared first"));
                ObeyRules(in, [&] { m_dictionary.addLanguage(language); });
            }
        } else if (keyword == QLatin1String("text")) {
            const QString native = in.quoted();
            in.expectEnd();
            if (!m_haveNative)
                in.fail(QStringLiteral("the native language must be declared first"));
            // The tests expect errors from this call to carry the source and line too, as in
            // "src:3: The native text "A" is listed twice".
            ObeyRules(in, [&] { m_entry = m_dictionary.addEntry(native); });
            // A new entry starts with no translated languages.
            m_translatedInEntry.clear();
        } else {
            // An empty word means the line began with neither a letter, a digit nor a minus.
            in.fail(keyword.isEmpty() ? QStringLiteral("a keyword was expected")
                                      : QStringLiteral("unknown keyword \"%1\"").arg(keyword));
        }
    }

    // Call once, after the last line: the dictionary is moved out, leaving the parser with an
    // empty one.
    Dictionary finish() {
        if (!m_haveNative)
            throw DictionaryError(QStringLiteral("%1: the native language is not declared").arg(m_sourceName));
        return std::move(m_dictionary);
    }

private:
    QString m_sourceName;
    Dictionary m_dictionary;
    bool m_haveNative = false;
    // Index returned by addEntry for the latest text line.
    int m_entry = -1;
    // Languages the current entry already has a translation into; a second one for the same
    // language is an error.
    QList<int32_t> m_translatedInEntry;
};

}  // namespace

// Line numbers start at 1 and count blank and comment lines, so they match the line an editor
// shows.
Dictionary ParseDictionarySource(const QString& text, const QString& sourceName) {
    SourceParser parser(sourceName);
    int lineNumber = 0;
    for (QStringView line : QStringView(text).tokenize(u'\n'))
        parser.parseLine(line, ++lineNumber);
    return parser.finish();
}

Dictionary ReadDictionarySource(const QString& path) {
    // The whole file is read as bytes, bounded by kMaxDictionaryFileBytes, but only one line at a
    // time becomes a QString.
    const QByteArray bytes = ReadDictionaryBytes(path, QStringLiteral("dictionary source"));
    QByteArrayView rest(bytes);
    // Skips the UTF-8 byte order mark.
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    SourceParser parser(path);
    int lineNumber = 0;
    while (!rest.isEmpty()) {
        // Splits on '\n' only; a '\r' before it is dropped in parseLine. A last line without '\n'
        // is still parsed, and a final '\n' adds no empty line.
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        ++lineNumber;
        // Each line is checked on its own, so the error points at the line holding the bad bytes.
        if (!line.isValidUtf8())
            throw DictionaryError(QStringLiteral("%1:%2: the line is not valid UTF-8").arg(path).arg(lineNumber));
        parser.parseLine(QString::fromUtf8(line), lineNumber);
    }
    return parser.finish();
}

}  // namespace kv
