#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "explorer/dragdrop/drag_image.h"
#include "explorer/dragdrop/drag_service.h"
#include "explorer/dragdrop/drop_source.h"
#include "explorer/dragdrop/drop_source_filter.h"
#include "platform/shelldrop/drop_menu.h"
#include "platform/shellverbs/menu_runner.h"

namespace kv::explorer {
namespace {
using namespace kv::shelldrop;

TEST(DropSource, AnswersFromEscapeAndTheButtonsThatAreDown) {
    struct Case {
        int button;  // 0 left, 1 right, 2 middle
        bool escape;
        DWORD keyState;
        HRESULT expected;
    };
    const Case cases[] = {
        {0, false, MK_LBUTTON, S_OK},
        {0, false, 0, DRAGDROP_S_DROP},
        {0, true, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {0, false, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
        {0, false, MK_LBUTTON | MK_MBUTTON, DRAGDROP_S_CANCEL},
        {0, false, MK_LBUTTON | 0x4 | 0x8, S_OK},  // Shift and Ctrl are no buttons
        {1, false, MK_RBUTTON, S_OK},
        {1, false, 0, DRAGDROP_S_DROP},
        {1, false, MK_RBUTTON | MK_LBUTTON, DRAGDROP_S_CANCEL},
        {1, false, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {1, true, MK_RBUTTON, DRAGDROP_S_CANCEL},
        {2, false, MK_MBUTTON, S_OK},
        {2, false, MK_MBUTTON | MK_LBUTTON, DRAGDROP_S_CANCEL},
        {2, false, 0, DRAGDROP_S_DROP},
    };
    for (const Case& c : cases) {
        const TGXDropSource source(c.button);
        EXPECT_EQ(source.QueryContinueDrag(c.escape, c.keyState), c.expected)
            << "button " << c.button << " escape " << c.escape << " keys " << c.keyState;
        EXPECT_EQ(source.GiveFeedback(DROPEFFECT_MOVE), DRAGDROP_S_USEDEFAULTCURSORS);
    }
}

// While a drag runs, Escape or a press of the other button cancels it once and is swallowed;
// the dragging button and other keys pass on to the drag.
TEST(DropSource, TheFilterCancelsARunningDragOnEscapeOrTheOtherButton) {
    struct Case {
        const char* name;
        int button;
        QEvent::Type type;
        Qt::MouseButtons buttons;  // for a press: the buttons down with it
        int key;
        bool cancels;
    };
    const Case cases[] = {
        {"escape", 0, QEvent::KeyPress, Qt::NoButton, Qt::Key_Escape, true},
        {"another key", 0, QEvent::KeyPress, Qt::NoButton, Qt::Key_Shift, false},
        {"right during left drag", 0, QEvent::MouseButtonPress, Qt::LeftButton | Qt::RightButton, 0, true},
        {"left during right drag", 1, QEvent::MouseButtonPress, Qt::LeftButton | Qt::RightButton, 0, true},
        {"middle during left drag", 0, QEvent::MouseButtonPress, Qt::LeftButton | Qt::MiddleButton, 0, true},
        {"the dragging button", 1, QEvent::MouseButtonPress, Qt::RightButton, 0, false},
        {"a move", 0, QEvent::MouseMove, Qt::LeftButton | Qt::RightButton, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int cancels = 0;
        DropSourceFilter filter(TGXDropSource(c.button), [&cancels] { ++cancels; });
        QObject target;
        bool swallowed = false;
        for (int i = 0; i < 2; ++i) {
            if (c.type == QEvent::KeyPress) {
                QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
                swallowed = filter.eventFilter(&target, &key);
            } else {
                const Qt::MouseButton button = c.type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton;
                QMouseEvent mouse(c.type, QPointF(5, 5), QPointF(5, 5), button, c.buttons, Qt::NoModifier);
                swallowed = filter.eventFilter(&target, &mouse);
            }
        }
        EXPECT_EQ(swallowed, c.cancels);
        EXPECT_EQ(filter.Cancelled(), c.cancels);
        EXPECT_EQ(cancels, c.cancels ? 1 : 0);
    }
}

// A right-button drag's drop shows its menu inside the drop: Escape and a click outside belong to
// the menu (which closes without a choice, so the drop does nothing), never to the drag source.
TEST(DropSource, TheDropMenuTakesEscapeAndClicksWhileItIsOpen) {
    int cancels = 0;
    DropSourceFilter filter(TGXDropSource(1), [&cancels] { ++cancels; });
    struct Dismissing : kv::shellverbs::MenuRunner {
        DropSourceFilter* filter = nullptr;
        QObject target;
        bool swallowed = false;
        int run(const kv::shellverbs::ShellMenu&, const QPoint&, QWidget*, const kv::shellverbs::MenuHighlight&) override {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            swallowed |= filter->eventFilter(&target, &escape);
            QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            swallowed |= filter->eventFilter(&target, &click);
            return 0;  // dismissed
        }
    } menu;
    menu.filter = &filter;
    kv::shellverbs::ScopedMenuRunner scoped(menu);
    EXPECT_EQ(kv::shelldrop::ChooseDropEffect(DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY, QPoint(), nullptr),
              DROPEFFECT_NONE);
    EXPECT_FALSE(menu.swallowed);
    EXPECT_EQ(cancels, 0);
    // Once the menu is gone, Escape cancels a drag again.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(filter.eventFilter(&menu.target, &escape));
    EXPECT_EQ(cancels, 1);
}

// Qt's drag takes the data and the picture and ends quietly where the platform cannot drag
// (offscreen), leaving nothing behind once its objects are deleted.
TEST(DropSource, QtsDragEndsQuietlyWhereThePlatformCannotDrag) {
    QWidget source;
    DragRequest request;
    request.source = &source;
    request.data = std::make_unique<QMimeData>();
    request.data->setText(QStringLiteral("x"));
    request.allowedEffects = DROPEFFECT_COPY | DROPEFFECT_LINK;
    request.image = QPixmap::fromImage(PaperStackIcon());
    EXPECT_EQ(QtDragService().run(request), DROPEFFECT_NONE);
    EXPECT_FALSE(request.data);  // handed to the drag, which owns it now
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    DragRequest withoutSource;
    withoutSource.data = std::make_unique<QMimeData>();
    EXPECT_EQ(QtDragService().run(withoutSource), DROPEFFECT_NONE);
}

TEST(DragImage, SeveralItemsShowThePaperStackAndTheirCount) {
    EXPECT_EQ(DragCaption(3), QStringLiteral("3 objects"));
    QFont font;
    for (const int pixels : {11, 30}) {
        font.setPixelSize(pixels);
        const QImage image = MultiItemDragImage(3, font, Qt::black);
        const QFontMetrics metrics(font);
        EXPECT_EQ(image.width(), metrics.horizontalAdvance(QStringLiteral("3 objects")) + 20);
        EXPECT_EQ(image.height(), qMax(16, metrics.height()));
        // The stack at the top left, clear ground between it and the caption, the caption beyond.
        EXPECT_EQ(image.copy(0, 0, 16, 16), PaperStackIcon());
        bool gapClear = true, captionInk = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 16; x < 18; ++x) gapClear = gapClear && qAlpha(image.pixel(x, y)) == 0;
            for (int x = 18; x < image.width(); ++x) captionInk = captionInk || qAlpha(image.pixel(x, y)) != 0;
        }
        EXPECT_TRUE(gapClear);
        EXPECT_TRUE(captionInk);
    }
    // The stack itself: white sheets outlined in black on a clear ground.
    const QImage icon = PaperStackIcon();
    EXPECT_EQ(qAlpha(icon.pixel(0, 15)), 0);
    EXPECT_EQ(icon.pixel(5, 4), qRgb(0, 0, 0));
    EXPECT_EQ(icon.pixel(6, 6), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace kv::explorer
