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

}  // namespace kv
