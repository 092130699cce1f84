/*
 * Turns typed search text into tokens, quoted values, tag display text and a criteria array.
 * SplitFirstWord takes one token at a time off a string, and SplitRowWords runs it over a line
 * that has a ";" appended. AddRowWords turns those tokens into "name|token" lines, and
 * CriteriaArrayFromLines splits each line at its first bar into the two columns of a string array.
 * kDelimiters is shared by the splitter and TagsDisplayText, so changing it changes both the
 * tokenizing and how tag names are shown.
 */
#include "orvanta/search/grid_criteria.h"

namespace kv::orvanta {

namespace {

// The order matters to TagsDisplayText, which takes the first of these that a name contains.
const QString kDelimiters = QStringLiteral(";, |\"");

qsizetype FirstDelimiter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (kDelimiters.contains(text[i]))
            return i;
    return -1;
}

}  // namespace

QString SplitFirstWord(QString& text) {
    const qsizetype at = FirstDelimiter(text);
    if (at < 0) {
        // No delimiter: the rest is the last token.
        QString token = text;
        text.clear();
        return token;
    }
    // For "a,b" the delimiter is at 1, so the token is "a" and text becomes "b".
    if (text[at] != u'"') {
        QString token = text.left(at);
        text.remove(0, at + 1);
        return token;
    }
    const qsizetype closing = text.indexOf(u'"', at + 1);
    // At least one character must lie between the quotes; for "\"red car\";x" closing is 8, the
    // token is mid(1, 7) = "red car" and text becomes ";x".
    if (closing > at + 1) {
        // The phrase is read from the second character, so it must begin the token.
        QString token = text.mid(1, closing - 1);
        text.remove(0, closing + 1);
        return token;
    }
    // With no usable closing quote the first and last characters are dropped; for "\"abc;" this
    // gives "abc", so the ";" that SplitRowWords appended is lost rather than a typed character.
    QString token = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
    text.clear();
    return token;
}

QStringList SplitRowWords(const QString& text) {
    QString rest = text;
    const qsizetype cr = rest.indexOf(u'\r');
    if (cr >= 0)
        rest.truncate(cr);
    // The added ";" ends the last token; "a;" becomes "a;;" and gives "a" and then an empty token.
    rest += u';';
    QStringList tokens;
    while (!rest.isEmpty())
        tokens << SplitFirstWord(rest);
    return tokens;
}

void AddRowWords(QStringList& lines, const QString& name, const QString& value) {
    // The empty tokens made by adjacent delimiters are dropped here.
    for (const QString& token : SplitRowWords(value))
        if (!token.isEmpty())
            lines << name + u'|' + token;
}

QString Quote(const QString& text) {
    if (text.startsWith(u'"') || text.endsWith(u'"'))
        return text;
    return u'"' + text + u'"';
}

QString Unquote(const QString& text) {
    if (text.startsWith(u'"') && text.endsWith(u'"'))
        return text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
    return text;
}

QString TagsDisplayText(const QStringList& names) {
    QString display;
    for (const QString& name : names) {
        QChar first;
        for (QChar delimiter : kDelimiters)
            if (name.contains(delimiter)) {
                first = delimiter;
                break;
            }
        // For example, "New York" gives "\"New York\"" plus two blanks, "a;b" gives "a;b" plus two
        // blanks, and "beach" gives "beach; ".
        display += first == u' ' ? u'"' + name + u'"' : name;
        display += first.isNull() ? QStringLiteral("; ") : QStringLiteral("  ");
    }
    return display;
}

QString GridFieldName(const QString& caption) {
    static const std::pair<const char*, const char*> kFields[] = {
        {"Name", "PhotoName"}, {"Filename", "ImagePath"}, {"Artist", "PhotographerName"},
        {"Label", "Label"},     {"Location", "Location"},  {"Owner", "OwnerName"},
        {"Memo", "Description"}, {"All text fields", "9"}, {"Tags", "KeywordId"},
    };
    for (const auto& [shown, field] : kFields)
        if (caption == QLatin1String(shown))
            return QLatin1String(field);
    return QString();
}

Variant CriteriaArrayFromLines(const QStringList& lines) {
    const int32_t count = int32_t(lines.size());
    Variant array = VarArrayCreate({0, count - 1, 0, 1}, VT_BSTR);
    for (int32_t i = 0; i < count; ++i) {
        const qsizetype bar = lines[i].indexOf(u'|');
        // A line without a bar fills column 0 and leaves column 1 empty; "Name|a|b" gives "Name"
        // and "a|b".
        array.setElement({i, 0}, Variant(bar < 0 ? lines[i] : lines[i].left(bar)));
        array.setElement({i, 1}, Variant(bar < 0 ? QString() : lines[i].mid(bar + 1)));
    }
    return array;
}

}  // namespace kv::orvanta
