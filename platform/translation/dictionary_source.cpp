#include "platform/translation/dictionary_source.h"

#include <QStringDecoder>
#include <optional>

#include "platform/translation/dictionary_error.h"
#include "platform/translation/dictionary_file.h"

namespace kv {

namespace {

class LineReader {
public:
    LineReader(QStringView line, const QString& sourceName, int lineNumber)
        : m_line(line), m_sourceName(sourceName), m_lineNumber(lineNumber) {}

    [[noreturn]] void fail(const QString& reason) const {
        throw DictionaryError(QStringLiteral("%1:%2: %3").arg(m_sourceName).arg(m_lineNumber).arg(reason));
    }

    void skipBlanks() {
        while (m_pos < m_line.size() && (m_line[m_pos] == u' ' || m_line[m_pos] == u'\t'))
            ++m_pos;
    }
    bool atEndOrComment() {
        skipBlanks();
        return m_pos >= m_line.size() || m_line[m_pos] == u'#';
    }
    bool startsWithDigitOrMinus() {
        skipBlanks();
        return m_pos < m_line.size() && (m_line[m_pos].isDigit() || m_line[m_pos] == u'-');
    }

    QString word() {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_line.size() && m_line[m_pos].isLetter())
            ++m_pos;
        return m_line.sliced(start, m_pos - start).toString();
    }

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

    void expectEnd() {
        if (!atEndOrComment())
            fail(QStringLiteral("unexpected text after the quoted text"));
    }

private:
    QStringView m_line;
    const QString& m_sourceName;
    int m_lineNumber;
    qsizetype m_pos = 0;
};

}  // namespace

Dictionary ParseDictionarySource(const QString& text, const QString& sourceName) {
    Dictionary dictionary;
    bool haveNative = false;
    int entry = -1;
    QList<int32_t> translatedInEntry;

    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        LineReader in(line, sourceName, int(i + 1));
        if (in.atEndOrComment())
            continue;

        if (in.startsWithDigitOrMinus()) {
            const int32_t language = in.number();
            const QString translation = in.quoted();
            in.expectEnd();
            if (entry < 0)
                in.fail(QStringLiteral("a translation must follow a text line"));
            if (dictionary.languageIndex(language) < 0)
                in.fail(QStringLiteral("language %1 is not declared").arg(language));
            if (translatedInEntry.contains(language))
                in.fail(QStringLiteral("the text has a second translation into language %1").arg(language));
            translatedInEntry.append(language);
            ObeyRules(in, [&] { dictionary.setTranslation(entry, language, translation); });
            continue;
        }

        const QString keyword = in.word();
        if (keyword == QLatin1String("native") || keyword == QLatin1String("language")) {
            DictionaryLanguage language;
            language.number = in.number();
            language.name = in.quoted();
            in.expectEnd();
            if (keyword == QLatin1String("native")) {
                if (haveNative)
                    in.fail(QStringLiteral("the native language is declared twice"));
                ObeyRules(in, [&] { dictionary.setNativeLanguage(language); });
                haveNative = true;
            } else {
                if (!haveNative)
                    in.fail(QStringLiteral("the native language must be declared first"));
                ObeyRules(in, [&] { dictionary.addLanguage(language); });
            }
        } else if (keyword == QLatin1String("text")) {
            const QString native = in.quoted();
            in.expectEnd();
            if (!haveNative)
                in.fail(QStringLiteral("the native language must be declared first"));
            ObeyRules(in, [&] { entry = dictionary.addEntry(native); });
            translatedInEntry.clear();
        } else {
            in.fail(keyword.isEmpty() ? QStringLiteral("a keyword was expected")
                                      : QStringLiteral("unknown keyword \"%1\"").arg(keyword));
        }
    }
    if (!haveNative)
        throw DictionaryError(QStringLiteral("%1: the native language is not declared").arg(sourceName));
    return dictionary;
}

Dictionary ReadDictionarySource(const QString& path) {
    QByteArray bytes = ReadDictionaryBytes(path, QStringLiteral("dictionary source"));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw DictionaryError(QStringLiteral("Dictionary source '%1' is not valid UTF-8").arg(path));
    return ParseDictionarySource(text, path);
}

}  // namespace kv
