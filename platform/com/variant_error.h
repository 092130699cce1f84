#pragma once
// The exception the variant conversions and operations raise, with the class library's texts.
#include <stdexcept>

namespace kv {

inline constexpr const char* kInvalidVariantOperation = "Invalid variant operation";
inline constexpr const char* kInvalidVariantTypeConversion = "Invalid variant type conversion";
inline constexpr const char* kVariantIndexOutOfBounds = "Variant or safe array index out of bounds";

class EVariantError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kv
