/*
 * Accumulates a maximum width per column: each Add measures the row's texts through the injected
 * TextWidth and raises a column's width only when the new text needs more.
 */
#include "explorer/columns/column_width_fitter.h"

#include <algorithm>

namespace kv::explorer {

ColumnWidthFitter::ColumnWidthFitter(int columnCount, TextWidth textWidth)
    : m_textWidth(std::move(textWidth)), m_widths(std::max(columnCount, 0), 0) {}

void ColumnWidthFitter::Add(const QString& displayName, const QStringList& details) {
    if (m_widths.isEmpty()) return;
    m_widths[0] = std::max(m_widths[0], m_textWidth(displayName) + 24);
    // Detail texts beyond the last column are ignored, and a row with fewer texts leaves the
    // remaining columns untouched.
    const qsizetype n = std::min(details.size(), m_widths.size() - 1);
    for (qsizetype c = 0; c < n; ++c) m_widths[c + 1] = std::max(m_widths[c + 1], m_textWidth(details[c]) + 20);
}

}  // namespace kv::explorer
