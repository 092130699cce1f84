#pragma once

#include <QString>
#include <stdexcept>

namespace kv {

// Raised for a dictionary file that cannot be read, a damaged one, a bad source text or a
// language the dictionary does not hold. The message names the file.
class DictionaryError : public std::runtime_error {
public:
    explicit DictionaryError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

// Runs a step that keeps a rule of the dictionary (no duplicate text, a valid language number...)
// while reading a file or a source; a broken rule is reported through the reader, which names
// the file and the place, as damage of the input.
template <typename Reader, typename Step>
void ObeyRules(const Reader& in, Step&& step) {
    try {
        step();
    } catch (const DictionaryError& e) {
        in.fail(e.message());
    }
}

}  // namespace kv
