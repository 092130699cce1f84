#pragma once
// Collects the (field or condition code, value) pairs of a search and turns them into the
// criteria array the album server's Search takes: strings [0..n-1, 0..1].
#include "orvanta/search/search_word_scanner.h"
#include "orvanta/search/string_list.h"
#include "platform/com/ole_variant.h"

namespace kv::orvanta {

class TSearchCriteria {
public:
    TSearchCriteria();

    void Add(const QString& name, const QString& value);
    // One pair (name, word) for every word the scanner yields.
    void AddWords(TSearchWordScanner& scanner, const QString& name);
    int32_t Count() const { return m_names->Count(); }
    Variant GetAsVariant() const;

private:
    ComPtr<IStringList> m_names;
    ComPtr<IStringList> m_values;
};

// The class library's FloatToStr: up to 15 significant digits with the user's decimal
// separator and no digit grouping; how dates go to the server.
QString FloatToStr(double value);

}  // namespace kv::orvanta
