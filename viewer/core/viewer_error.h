#pragma once
// A failure of a Viewer command, with the text the user is shown.
#include <QString>
#include <stdexcept>

namespace kv::viewer {

class ViewerError : public std::runtime_error {
public:
    explicit ViewerError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace kv::viewer
