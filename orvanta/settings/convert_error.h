#pragma once

#include <QString>
#include <stdexcept>

namespace kv::orvanta {

// The class library's conversion failure ("'%s' is not a valid integer value").
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace kv::orvanta
