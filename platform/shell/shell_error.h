#pragma once
#include <QString>
#include <stdexcept>

namespace kv::shell {

// A failure the caller is told about with a message (the message is shown as it stands).
class ShellError : public std::runtime_error {
public:
    explicit ShellError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A text that does not convert to a number.
class ConvertError : public ShellError {
public:
    using ShellError::ShellError;
};

}  // namespace kv::shell
