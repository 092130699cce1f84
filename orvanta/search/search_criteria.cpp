/*
 * Builds search criteria as two string lists, one for names and one for values, which stay the
 * same length because Add writes both. GetAsVariant copies them row by row into a two-column
 * string array.
 */
#include "orvanta/search/search_criteria.h"

#include <QLocale>

namespace kv::orvanta {

TSearchCriteria::TSearchCriteria() : m_names(NewStringList()), m_values(NewStringList()) {}

void TSearchCriteria::Add(const QString& name, const QString& value) {
    m_names->Add(name);
    m_values->Add(value);
}

void TSearchCriteria::AddWords(TSearchWordScanner& scanner, const QString& name) {
    QString word;
    // Words are added in the order the scanner yields them, until NextWord returns false.
    while (scanner.NextWord(word))
        Add(name, word);
}

Variant TSearchCriteria::GetAsVariant() const {
    const int32_t count = Count();
    Variant array = VarArrayCreate({0, count - 1, 0, 1}, VT_BSTR);
    for (int32_t i = 0; i < count; ++i) {
        array.setElement({i, 0}, Variant(m_names->Get(i)));
        array.setElement({i, 1}, Variant(m_values->Get(i)));
    }
    return array;
}

QString FloatToStr(double value) {
    QLocale locale;
    // Without this, 1234.5 could come out as "1,234.5" in a locale that groups digits.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

}  // namespace kv::orvanta
