#pragma once
// The grid search dialog's own way of turning what the user typed into criteria: its token
// splitter, the quoting of exact-match values and tag names, and criteria lines ("code|value")
// that become the criteria array the album server's Search takes.
#include "platform/com/ole_variant.h"

#include <QString>
#include <QStringList>

namespace kv::orvanta {

// Takes the first token off text. Delimiters are ";", ",", blank, "|" and the double quote; a
// double quote at the delimiter reads a phrase from the text's second character up to the next
// quote. Two delimiters in a row give an empty token. A text without any delimiter is one
// token, and the text is left empty (so a loop over it always ends).
QString SplitFirstWord(QString& text);

// Every token of text, empty ones included: the text is cut at its first carriage return and
// ends with ";" before it is split.
QStringList SplitRowWords(const QString& text);

// One "name|token" line for every non-empty token of value.
void AddRowWords(QStringList& lines, const QString& name, const QString& value);

// Wraps text in double quotes unless it begins or ends with one.
QString Quote(const QString& text);
// Drops the first and last character when text both begins and ends with a double quote.
QString Unquote(const QString& text);

// The Tags row's text for these tag names: a name whose first delimiter (looked for in the order
// ";", ",", blank, "|", double quote) is a blank is quoted; a name with any delimiter is followed
// by two blanks, any other by "; ".
QString TagsDisplayText(const QStringList& names);

// The album server's field name of a grid caption (untranslated); empty for any other caption.
QString GridFieldName(const QString& caption);

// The criteria array [0..n-1, 0..1] of strings: each line's text before its first "|" and the
// text after it.
Variant CriteriaArrayFromLines(const QStringList& lines);

}  // namespace kv::orvanta
