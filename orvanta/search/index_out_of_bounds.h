#pragma once

#include <stdexcept>

namespace kv::orvanta {

// Raised by the own lists for an index (or capacity) they cannot take; the list is unchanged.
class EIndexOutOfBounds : public std::out_of_range {
public:
    EIndexOutOfBounds() : std::out_of_range("Index out of bounds.") {}
};

}  // namespace kv::orvanta
