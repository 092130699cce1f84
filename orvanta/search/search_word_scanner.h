#pragma once
// Splits what the user typed into words and quoted phrases. Semicolons, commas and blanks
// separate words; a double quote opens and closes a phrase, which keeps its delimiters.
#include <QString>

namespace kv::orvanta {

class TSearchWordScanner {
public:
    // Longer words and phrases are cut to this many characters.
    static constexpr int kMaxWordLength = 199;

    void SetText(const QString& text);
    // The next word or phrase, or false (and an empty word) once the text is used up.
    bool NextWord(QString& word);

private:
    QString m_text;
    int m_position = 0;  // 0-based index of the next character to look at
};

}  // namespace kv::orvanta
