#include "platform/desktop/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kv {
namespace {

// Before the desktop has framed a window its frame is unknown: a title bar and thin borders are
// kept free, as most desktops draw them.
constexpr QMargins kTypicalFrame(4, 32, 4, 4);

QMargins Larger(const QMargins& a, const QMargins& b) {
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

}  // namespace

void FitOnScreen(QWidget* window) {
    const QRect area = AvailableScreenArea(window);
    if (area.isEmpty()) return;
    const QSize room = RoomForWindow(window);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    // The frame's own corner stays on the screen first: a window still too large keeps its title bar
    // and left edge in reach.
    const QMargins frame = WindowFrameAllowance(window);
    const QSize outer = window->size().grownBy(frame);
    const QPoint at = window->pos();  // a window's position is its frame's
    const int x = std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != at) window->move(x, y);
}

namespace {

class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window) { setObjectName(QString::fromLatin1(kName)); }
    static constexpr char kName[] = "kvScreenKeeper";
    // The window handles its show first (a form sizes itself there, a dialog takes its place over
    // its owner), then it is fitted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || watched != parent() || m_handling) return false;
        m_handling = true;
        watched->event(event);
        m_handling = false;
        FitOnScreen(static_cast<QWidget*>(watched));
        return true;
    }

private:
    bool m_handling = false;
};

}  // namespace

QRect AvailableScreenArea(const QWidget* widget) {
    const QScreen* screen = nullptr;
    if (widget) {
        const QWidget* window = widget->window();
        // A window not yet shown is on its parent's screen.
        if (window->parentWidget() && !window->isVisible()) screen = window->parentWidget()->screen();
        if (!screen) screen = window->screen();
    }
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins WindowFrameAllowance(const QWidget* window) {
    if (window->windowFlags() & Qt::FramelessWindowHint) return {};
    const QWindow* handle = window->windowHandle();
    return handle ? Larger(handle->frameMargins(), kTypicalFrame) : kTypicalFrame;
}

QSize RoomForWindow(const QWidget* window) {
    const QMargins frame = WindowFrameAllowance(window);
    return AvailableScreenArea(window).size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

void KeepOnScreen(QWidget* window) {
    if (window->findChild<QObject*>(QString::fromLatin1(ScreenKeeper::kName), Qt::FindDirectChildrenOnly)) return;
    window->installEventFilter(new ScreenKeeper(window));
}

}  // namespace kv
