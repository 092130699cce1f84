// The print preview on the screens users have: built once per screen (KV_SCREEN_WIDTH,
// KV_SCREEN_HEIGHT, KV_SCALE and the offscreen platform's description of that screen in
// KV_SCREEN_CONFIG), since the screen and its scale are fixed when the application starts.
#include <QApplication>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/jpeg_image.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "tests/support/when_modal.h"
#include "viewer/print/print_command.h"

namespace {

// Before the application starts.
const bool kScreen = qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KV_SCREEN_CONFIG) &&
                     qputenv("QT_SCALE_FACTOR", KV_SCALE);

// What of the preview's toolbar cannot be seen: a command not shown or cut off, the overflow
// button, a row reaching past the window.
QStringList ToolbarFaults(QPrintPreviewDialog& preview) {
    QStringList faults;
    const QList<QToolBar*> rows = preview.findChildren<QToolBar*>();
    if (rows.isEmpty()) faults << QStringLiteral("no toolbar");
    for (QToolBar* bar : rows) {
        if (!bar->isVisible()) continue;
        if (const QWidget* overflow = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
            overflow && overflow->isVisible())
            faults << QStringLiteral("the overflow button shows");
        const QRect row(bar->mapTo(&preview, QPoint()), bar->size());
        if (!preview.rect().contains(row)) faults << QStringLiteral("a toolbar row reaches past the window");
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            const QWidget* item = bar->widgetForAction(action);
            const QString name = qobject_cast<QWidgetAction*>(action) && item
                                     ? QString::fromLatin1(item->metaObject()->className())
                                     : action->text();
            if (!item || !item->isVisible()) faults << name + QStringLiteral(" is not shown");
            else if (!bar->rect().contains(item->geometry())) faults << name + QStringLiteral(" is cut off");
        }
    }
    return faults;
}

// The toolbar commands that Tab does not reach from the first one, on every row: a row the
// preview split off on a narrow screen is as much in the chain as the first.
QStringList CommandsTabMisses(QPrintPreviewDialog& preview) {
    QList<QToolButton*> buttons;
    for (QToolBar* bar : preview.findChildren<QToolBar*>()) {
        if (!bar->isVisible()) continue;
        for (QAction* action : bar->actions())
            // A command that is off (the page buttons of a one-page job) takes no focus.
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                button && button->isVisible() && button->isEnabled())
                buttons << button;
    }
    if (buttons.isEmpty()) return {QStringLiteral("no toolbar command")};
    preview.activateWindow();
    if (!kv::test::WaitUntil([&] { return QApplication::activeWindow() == &preview; }))
        return {QStringLiteral("every command (the preview never became the active window)")};
    QWidget* at = buttons.front();
    at->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    for (int i = 0; i < 100 && QApplication::focusWidget(); ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == at) break;
    }
    QStringList missed;
    for (QToolButton* button : buttons)
        if (!reached.contains(button))
            missed << (button->defaultAction() ? button->defaultAction()->text() : button->objectName());
    return missed;
}

TEST(PrintPreviewOnTheScreen, ItOpensWithinTheScreenShowingItsWholeToolbarAtSmallAndLargeFonts) {
    ASSERT_TRUE(kScreen);
    const double scale = QByteArray(KV_SCALE).toDouble();  // whatever the locale says of the point
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_NEAR(screen.width(), KV_SCREEN_WIDTH / scale, 1);
    ASSERT_NEAR(screen.height(), KV_SCREEN_HEIGHT / scale, 1);
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("preview-screen"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picture = folder + QStringLiteral("/picture.jpg");
    kv::test::WriteFile(picture, kv::TJPEGImage::Encode(image, 85));
    const QFont original = QApplication::font();
    const QString grabs = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
    for (const int points : {7, 9, 14}) {
        SCOPED_TRACE(std::to_string(points) + " pt");
        QFont font = original;
        font.setPointSize(points);
        QApplication::setFont(font);
        QRect opened;
        QStringList faults;
        kv::test::WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            QCoreApplication::processEvents();
            opened = preview->frameGeometry();
            faults = ToolbarFaults(*preview);
            if (const QStringList missed = CommandsTabMisses(*preview); !missed.isEmpty())
                faults << QStringLiteral("Tab does not reach ") + missed.join(QStringLiteral(", "));
            if (!grabs.isEmpty())
                preview->grab().save(grabs + QStringLiteral("/print-preview-%1x%2-%3x-%4pt.png")
                                                 .arg(KV_SCREEN_WIDTH)
                                                 .arg(KV_SCREEN_HEIGHT)
                                                 .arg(QStringLiteral(KV_SCALE))
                                                 .arg(points));
            preview->reject();
        });
        kv::viewer::RunPrintCommand(nullptr, kv::viewer::PrintKind::Singles, {picture}, folder);
        QApplication::setFont(original);
        EXPECT_TRUE(screen.contains(opened)) << "opened at " << opened.x() << ", " << opened.y() << " size "
                                             << opened.width() << " x " << opened.height();
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
    }
}

}  // namespace
