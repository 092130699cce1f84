#include "platform/winwidgets/fitting_message_box.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>

namespace kv {
namespace {

// Until the desktop has framed the box its frame is unknown: a title bar and thin borders are kept free.
constexpr QMargins kTypicalFrame(4, 32, 4, 4);

constexpr QChar kBreak(0x200B);  // zero-width space: a place a line may end, shown as nothing
constexpr int kLongWord = 24;    // characters; shorter words and parts keep to their own lines

QMargins Larger(const QMargins& a, const QMargins& b) {
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

}  // namespace

QString FittingMessageBox::WithBreaks(const QString& text) {
    QString out;
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QStringView word = QStringView(text).sliced(start, end - start);
        if (word.size() <= kLongWord) {
            out += word;
        } else {
            qsizetype part = 0;  // characters since the last "/"
            for (const QChar c : word) {
                out += c;
                ++part;
                if (c == QLatin1Char('/')) part = 0;
                if (c == QLatin1Char('/') || part > kLongWord) out += kBreak;
            }
        }
        while (end < text.size() && text[end].isSpace()) out += text[end++];
        start = end;
    }
    return out;
}

FittingMessageBox::FittingMessageBox(QWidget* parent) : QMessageBox(parent) {
    // The text can be selected and copied as it is shown; the clipboard gets it without the marks.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &FittingMessageBox::unmarkCopiedText);
}

void FittingMessageBox::setBreakableText(const QString& text) {
    m_text = text;
    // Marks inside markup would break its tags and links; such a text is left to Qt's wrapping.
    setText(Qt::mightBeRichText(text) ? text : WithBreaks(text));
}

void FittingMessageBox::unmarkCopiedText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString copied = clipboard->text();
    if (!copied.contains(kBreak)) return;
    const QString unmarked = QString(copied).remove(kBreak);
    if (m_text.contains(unmarked)) clipboard->setText(unmarked);  // only what came from this box
}

bool FittingMessageBox::event(QEvent* event) {
    // Qt sizes the box when it is shown and when its layout changes; the fit follows each time.
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) fitScreen();
    return handled;
}

void FittingMessageBox::fitScreen() {
    if (!isVisible() || !screen() || !layout()) return;
    const QMargins frame = windowHandle() ? Larger(windowHandle()->frameMargins(), kTypicalFrame) : kTypicalFrame;
    const QSize room = screen()->availableGeometry().size().shrunkBy(frame);
    if (width() <= room.width() && height() <= room.height()) return;
    layout()->activate();
    const auto heightAt = [this](int width) {
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalMinimumSize().height();
    };
    // The narrowest width from Qt's own up to the screen's at which the lines fit its height.
    const int widest = std::max(1, room.width());
    int width = std::min(this->width(), widest);
    constexpr int kStep = 8;
    while (width < widest && heightAt(width) > room.height()) width = std::min(widest, width + kStep);
    setFixedSize(width, std::min(heightAt(width), std::max(1, room.height())));
    // And back inside the area where it now reaches past an edge (a window's position is its frame's).
    const QRect area = screen()->availableGeometry();
    const QSize outer = size().grownBy(frame);
    const QPoint at = pos();
    const int x = std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != at) move(x, y);
    // The new size asks for no further layout pass, which would size the box again.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

}  // namespace kv
