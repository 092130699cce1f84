#pragma once
// The five own report columns of a file-system folder.
#include <QString>
#include <Qt>
#include <array>

namespace kv::explorer {

struct OwnColumn {
    const char* caption;
    int width;
    Qt::Alignment alignment;
};

// Name, then the detail texts 0 to 3 (size, type, modified, attributes).
inline constexpr std::array<OwnColumn, 5> kOwnColumns = {{
    {"Name", 200, Qt::AlignLeft},
    {"Size", 50, Qt::AlignRight},
    {"Type", 120, Qt::AlignLeft},
    {"Modified", 120, Qt::AlignLeft},
    {"Attributes", 100, Qt::AlignLeft},
}};

}  // namespace kv::explorer
