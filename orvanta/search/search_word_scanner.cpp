#include "orvanta/search/search_word_scanner.h"

namespace kv::orvanta {

namespace {

bool IsDelimiter(QChar c) { return c == u';' || c == u',' || c == u' '; }

// Cuts an overlong word; the cut never leaves half of a surrogate pair behind.
void Limit(QString& word) {
    if (word.size() <= TSearchWordScanner::kMaxWordLength)
        return;
    word.truncate(TSearchWordScanner::kMaxWordLength);
    if (word.back().isHighSurrogate())
        word.chop(1);
}

}  // namespace

void TSearchWordScanner::SetText(const QString& text) {
    m_text = text;
    m_position = 0;
}

bool TSearchWordScanner::NextWord(QString& word) {
    word.clear();
    const int length = int(m_text.size());
    while (word.isEmpty()) {
        while (m_position < length && IsDelimiter(m_text[m_position]))
            ++m_position;
        if (m_position >= length)
            return false;
        const bool phrase = m_text[m_position] == u'"';
        if (phrase)
            ++m_position;
        const int start = m_position;
        if (phrase) {
            while (m_position < length && m_text[m_position] != u'"')
                ++m_position;
            word = m_text.mid(start, m_position - start);
            ++m_position;  // past the closing quote, or past the end of an unterminated phrase
        } else {
            while (m_position < length && !IsDelimiter(m_text[m_position]) && m_text[m_position] != u'"')
                ++m_position;
            word = m_text.mid(start, m_position - start);
        }
        Limit(word);
    }
    return true;
}

}  // namespace kv::orvanta
