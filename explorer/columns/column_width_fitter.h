#pragma once
// Fits report columns to their contents: the name column to its widest name plus 24 pixels
// (room for the icon), every detail column to its widest text plus 20. One width per column,
// however many columns there are.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv::explorer {

class ColumnWidthFitter {
public:
    using TextWidth = std::function<int(const QString&)>;
    ColumnWidthFitter(int columnCount, TextWidth textWidth);

    void Add(const QString& displayName, const QStringList& details);
    // 0 for a column no row has a text for.
    const QList<int>& Widths() const { return m_widths; }

private:
    TextWidth m_textWidth;
    QList<int> m_widths;
};

}  // namespace kv::explorer
