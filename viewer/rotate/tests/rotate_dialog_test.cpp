#include <QApplication>
#include <QFile>
#include <QTest>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/tests/qstring_printer.h"
#include "platform/win/message_dialog.h"
#include "tests/pictures/oriented_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/shown_messages.h"
#include "tests/support/test_files.h"
#include "tests/support/unprivileged_access.h"
#include "tests/support/wait_until.h"
#include "viewer/rotate/frm_rotate.h"

namespace {

using namespace kv::viewer;

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 40 x 20 picture, red in its top-left corner, blue elsewhere.
QString WritePicture(const QString& path) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    image.save(path, "PNG");
    return path;
}

class RotateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kv::test::Sandbox::instance().makeTestFolder();
        picture = WritePicture(folder + QStringLiteral("/photo.png"));
        ASSERT_TRUE(dialog.LoadImage(picture));
    }
    QStringList texts() const { return kv::test::ShownTexts(messages); }

    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
    QString folder, picture;
    TfrmRotate dialog;
};

TEST_F(RotateDialogTest, AQuarterTurnIsWrittenClockwiseAndClosesWithOk) {
    EXPECT_EQ(dialog.grbImgRotate->title(), QStringLiteral("Image to Rotate: photo.png"));
    // Every preview, turned or not, fits its 210 x 140 box whole.
    for (QLabel* preview : dialog.images) {
        EXPECT_LE(preview->pixmap().width(), 210);
        EXPECT_LE(preview->pixmap().height(), 140);
    }
    dialog.show();
    EXPECT_EQ(dialog.Choice, kNoChoice);
    dialog.ChangePanelColor(kChoice90);
    EXPECT_EQ(dialog.SelectedAngle(), 9000);
    messages.answers = {kv::mrYes};
    dialog.btnSaveClick();
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts()[0], QStringLiteral("%1 Already exists.\rDo you want to replace it?").arg(picture));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QImage saved(picture, "PNG");
    ASSERT_EQ(saved.size(), QSize(20, 40));
    EXPECT_EQ(qRed(saved.pixel(19, 0)), 255);  // the top-left corner turned to the top-right
    EXPECT_EQ(qRed(saved.pixel(0, 0)), 0);
}

TEST_F(RotateDialogTest, NothingIsWrittenWithoutAChoiceOrWhenTheWriteIsRefused) {
    const QByteArray before = Bytes(picture);
    dialog.show();
    messages.answers = {kv::mrNo};
    dialog.ChangePanelColor(kChoice180);
    dialog.btnSaveClick();  // "No" to replacing: the dialog stays
    EXPECT_TRUE(dialog.isVisible());

    // A second name for the file: the whole-file write refuses to split it, and says so.
    const QString second = folder + QStringLiteral("/second-name.png");
    ASSERT_EQ(::link(QFile::encodeName(picture).constData(), QFile::encodeName(second).constData()), 0);
    messages.answers = {kv::mrYes, kv::mrOk};
    dialog.btnSaveClick();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(texts().back().startsWith(QStringLiteral("Could not save file %1!").arg(picture)));
    EXPECT_EQ(Bytes(picture), before);
    ::unlink(QFile::encodeName(second).constData());

    dialog.ChangePanelColor(kNoChoice);
    messages.answers = {kv::mrYes, kv::mrOk};
    dialog.btnSaveClick();
    EXPECT_EQ(texts().back(), QStringLiteral("Following exception occured :\r\nCould not save image %1").arg(picture));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Bytes(picture), before);
}

TEST_F(RotateDialogTest, AReadOnlyFileIsWrittenOnlyAfterAsking) {
    kv::test::UnprivilegedAccess asOwner;
    ASSERT_EQ(::chmod(QFile::encodeName(picture).constData(), 0444), 0);
    const QByteArray before = Bytes(picture);
    dialog.show();
    dialog.ChangePanelColor(kChoice270);
    messages.answers = {kv::mrYes, kv::mrNo};
    dialog.btnSaveClick();
    EXPECT_EQ(texts().back(), QStringLiteral("The file is read-only.  Save anyway?"));
    EXPECT_EQ(Bytes(picture), before);
    messages.answers = {kv::mrYes, kv::mrYes};
    dialog.btnSaveClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(QImage(picture).size(), QSize(20, 40));
}

// Without a mouse: Tab goes round the four previews and then Save and Cancel, the arrows move
// between the previews as they stand in the grid, Space or Return chooses the one in focus, and
// Return on Save writes it.
TEST_F(RotateDialogTest, ThePreviewsAreChosenAndSavedByKeys) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    QStringList chain;
    QWidget* const first = QApplication::focusWidget();
    for (QWidget* at = first; chain.size() < 8;) {
        chain << at->objectName();
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == first) break;
    }
    EXPECT_EQ(chain, (QStringList{"pan0", "pan90", "pan180", "pan270", "btnSave", "btnCancel"}));

    // 0 top left, 90 top right, 180 bottom right, 270 bottom left; the edges hold.
    const struct {
        Qt::Key key;
        const char* reached;
    } steps[] = {{Qt::Key_Right, "pan90"}, {Qt::Key_Right, "pan90"}, {Qt::Key_Down, "pan180"},
                 {Qt::Key_Left, "pan270"}, {Qt::Key_Up, "pan0"},     {Qt::Key_Up, "pan0"}};
    dialog.panels[0]->setFocus(Qt::TabFocusReason);
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), step.reached) << QTest::toString(step.key);
    }
    EXPECT_EQ(dialog.Choice, kNoChoice);  // moving chooses nothing
    if (const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR"); !out.isEmpty())
        dialog.grab().save(out + QStringLiteral("/rotate-focus.png"));

    dialog.panels[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(dialog.SelectedAngle(), 9000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.SelectedAngle(), 18000);
    EXPECT_TRUE(dialog.isVisible()) << "Return on a preview chooses it and saves nothing";
    if (const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR"); !out.isEmpty())
        dialog.grab().save(out + QStringLiteral("/rotate-chosen-by-keys.png"));

    messages.answers = {kv::mrYes};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dialog.btnSave);
    QTest::keyClick(dialog.btnSave, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QImage saved(picture, "PNG");
    ASSERT_EQ(saved.size(), QSize(40, 20));
    EXPECT_EQ(qRed(saved.pixel(39, 19)), 255);  // the top-left corner turned half round
}

// At a small and a large desktop font, on whatever screen the program runs on (ctest runs this
// program also on a low 2x screen), each preview keeps its caption, its picture and its whole
// 3 px focus frame inside its panel.
TEST(RotateDialogLook, EachPreviewSitsWholeInsideItsFocusFrame) {
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
    const QString folder = kv::test::Sandbox::instance().makeTestFolder();
    const QString picture = WritePicture(folder + QStringLiteral("/photo.png"));
    const QFont original = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(original); });
    const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
    for (const int points : {7, 9, 14}) {
        QFont font = original;
        font.setPointSize(points);
        QApplication::setFont(font);
        TfrmRotate dialog;
        ASSERT_TRUE(dialog.LoadImage(picture));
        dialog.show();
        dialog.activateWindow();
        for (int i = 0; i < 4; ++i) {
            QFrame* panel = dialog.panels[i];
            panel->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(kv::test::WaitUntil([&] { return panel->hasFocus(); }));
            const QRect inside = panel->rect().adjusted(3, 3, -3, -3);
            const QList<QLabel*> parts = panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_EQ(parts.size(), 2);  // the caption and the picture
            for (const QLabel* part : parts)
                EXPECT_TRUE(inside.contains(part->geometry()))
                    << points << " pt, " << panel->objectName().toStdString() << ": "
                    << (part == dialog.images[i] ? "picture" : "caption")
                    << " at " << part->x() << "," << part->y() << " " << part->width() << " x " << part->height()
                    << " in a panel of " << panel->width() << " x " << panel->height();
        }
        if (!out.isEmpty())
            dialog.grab().save(QStringLiteral("%1/rotate-%2pt-%3x.png").arg(out).arg(points).arg(dialog.devicePixelRatioF()));
    }
}

TEST(RotateOrientation, PhotosAreTurnedFromWhatTheUserSeesAndWrittenWithTag1) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("rotate-orientation"));
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
    for (int orientation = 0; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QString path = folder + QStringLiteral("/o%1.jpg").arg(orientation);
        kv::test::WriteFile(path, kv::test::OrientedJpeg(orientation));
        TfrmRotate dialog;
        ASSERT_TRUE(dialog.LoadImage(path));
        // The four previews: the photo as seen, then turned by one, two and three quarters.
        for (int turns = 0; turns < 4; ++turns)
            EXPECT_EQ(kv::test::Look(dialog.images[size_t(turns)]->pixmap().toImage()),
                      kv::test::ExpectedLook(orientation, turns)) << turns << " quarter turns";
        dialog.show();
        dialog.ChangePanelColor(kChoice90);
        messages.answers = {kv::mrYes};
        dialog.btnSaveClick();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        // An outside decoder sees what the user chose: the pixels turned and a tag that keeps them so.
        EXPECT_EQ(kv::test::StoredLook(path), kv::test::ExpectedLook(orientation, 1));
        EXPECT_EQ(kv::test::StoredOrientation(path), orientation == 0 ? 0 : 1);
    }
}

TEST(RotateCommand, OnlyPicturesAndSoundsOpenTheDialog) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("rotate-command"));
    kv::test::WriteFile(folder + QStringLiteral("/notes.txt"), "text");
    EXPECT_EQ(RunRotateCommand(nullptr, folder + QStringLiteral("/notes.txt")), -1);
    EXPECT_EQ(RunRotateCommand(nullptr, folder + QStringLiteral("/missing.png")), -1);
}

}  // namespace
