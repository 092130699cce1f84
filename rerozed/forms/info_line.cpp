#include "rerozed/forms/info_line.h"

#include <QPainter>

#include <algorithm>

namespace kv::rerozed {
namespace {

// The rim: the logo's own navy, which white reads on.
constexpr QRgb kRim = qRgb(0x1F, 0x3A, 0x5F);

}  // namespace

InfoLine::InfoLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // The window's width is the picture's: the line takes what is left beside the buttons.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

void InfoLine::setInfo(const QString& name, const QString& details) {
    m_name = name;
    m_details = details;
    setText(name + details);
}

QString InfoLine::shownText() const {
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width();
    // A text set by other means (the scan's progress, a translation) is shortened at its end.
    if (text() != m_name + m_details || m_details.isEmpty()) return metrics.elidedText(text(), Qt::ElideRight, room);
    const int forName = std::max(0, room - metrics.horizontalAdvance(m_details));
    return metrics.elidedText(m_name, Qt::ElideMiddle, forName) + m_details;
}

QSize InfoLine::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void InfoLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = shownText();
    const int flags = int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine;
    painter.setPen(QColor(kRim));
    for (const QPoint offset : {QPoint(-1, -1), QPoint(0, -1), QPoint(1, -1), QPoint(-1, 0), QPoint(1, 0),
                                QPoint(-1, 1), QPoint(0, 1), QPoint(1, 1)})
        painter.drawText(area.translated(offset), flags, shown);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, flags, shown);
}

}  // namespace kv::rerozed
