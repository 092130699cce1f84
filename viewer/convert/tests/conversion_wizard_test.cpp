/*
 * Tests that drive TfmConversionWizard through its public click handlers and widgets. For each
 * test's lifetime, a recording message-dialog service is installed. It captures every message the
 * wizard shows and answers each one from a queue, so no dialog blocks. The fixture writes three
 * 64x48 PNG pictures into a sandbox folder and adds them to the wizard before each test. A run
 * ends by hiding the wizard, so tests that press Go poll until it is no longer visible, then check
 * the result code, the captured texts and the files written.
 */
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "platform/win/message_dialog.h"
#include "tests/support/sandbox.h"
#include "tests/support/shown_messages.h"
#include "tests/support/wait_until.h"
#include "viewer/convert/fm_conversion_wizard.h"

namespace {

using namespace kv::viewer;

class ConversionWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pictures are written into this folder. Runs that keep the destination folder write
        // their converted files beside them here.
        folder = kv::test::Sandbox::instance().makeTestFolder();
        for (int i = 0; i < 3; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            const QString path = folder + QStringLiteral("/w%1.png").arg(i);
            image.save(path, "PNG");
            // Files are added in order, so Files[1] is w1.png, which the partial-failure test
            // deletes.
            wizard.AddFile(path);
        }
    }
    QStringList texts() const { return kv::test::ShownTexts(messages); }
    // A finished or cancelled run ends with the wizard hidden, so this is the condition every wait
    // polls for.
    bool closed() const { return !wizard.isVisible(); }

    // Members are destroyed in reverse order. The wizard therefore goes first while the scope
    // still routes its messages here, and the scope is undone before the recorder it refers to.
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
    QString folder;
    TfmConversionWizard wizard;
};

TEST_F(ConversionWizardTest, OpensWithItsDesignedChoices) {
    wizard.show();
    struct Choice {
        QAbstractButton* button;
        bool checked;
    };
    const Choice choices[] = {
        {wizard.rbDownscale, false},     {wizard.rbDontChangeSize, true}, {wizard.rbDontRotate, true},
        {wizard.rbRotate90, false},      {wizard.rbRotate180, false},     {wizard.rbRotate270, false},
        {wizard.rbDontChangeType, true}, {wizard.rbJPG, false},           {wizard.rbGIF, false},
        {wizard.rbTIF, false},           {wizard.rbBMP, false},           {wizard.rbPNG, false},
        {wizard.rbChangeFolder, false},  {wizard.rbDontChangeDestFolder, true},
        {wizard.cbPromptOverwrite, true},
    };
    // The object name in the failure output tells which of the fifteen buttons had the wrong
    // state.
    for (const Choice& c : choices) EXPECT_EQ(c.button->isChecked(), c.checked) << c.button->objectName().toStdString();
    EXPECT_EQ(wizard.cbPromptOverwrite->text(), "Prompt me before overwriting files");
    // The size track bar starts at 2 but disabled, because "don't change size" is the default
    // choice.
    EXPECT_EQ(wizard.tbImgSize->value(), 2);
    EXPECT_FALSE(wizard.tbImgSize->isEnabled());
    EXPECT_EQ(wizard.edCustomWidth->text(), "640");
    EXPECT_EQ(wizard.edCustomHeight->text(), "400");
    EXPECT_FALSE(wizard.edCustomWidth->isEnabled());
    EXPECT_TRUE(wizard.edLocation->text().isEmpty());
    EXPECT_TRUE(wizard.Options().promptOverwrite);
}

TEST_F(ConversionWizardTest, RejectedGoLeavesTheWizardIdle) {
    wizard.show();
    EXPECT_EQ(wizard.lbFileCount->text(), "3");
    EXPECT_FALSE(wizard.ProgressTotalBar->isVisible());
    // Three refusals in turn. With no option changed, the "at least one option" message appears.
    // Changing the folder with an empty location, and then with a path that does not exist, each
    // shows the missing-directory message.
    wizard.btGoClick();
    wizard.rbChangeFolder->setChecked(true);  // a folder chosen and then emptied, as a cancelled browse leaves it
    wizard.btGoClick();
    wizard.edLocation->setText(folder + "/nowhere");
    wizard.btGoClick();
    const QString missing = "Directory does not exists, please select an existing directory";
    EXPECT_EQ(texts(), (QStringList{"At least one option must be selected", missing, missing}));
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(wizard.btGo->isEnabled());
}

// This test runs without show(), so the control logic does not depend on visibility.
TEST_F(ConversionWizardTest, ControlsFollowTheirPanelsAndTrackBar) {
    EXPECT_FALSE(wizard.tbImgSize->isEnabled());
    // Choosing downscale by 1024 checks rbDownscale, enables the track bar and moves it to 1. Only
    // position 3 enables the custom width and height edits, whose default 640 then becomes
    // boxWidth.
    wizard.pnScaleClick(1024);
    EXPECT_TRUE(wizard.rbDownscale->isChecked());
    EXPECT_TRUE(wizard.tbImgSize->isEnabled());
    EXPECT_EQ(wizard.tbImgSize->value(), 1);
    EXPECT_FALSE(wizard.edCustomWidth->isEnabled());
    wizard.tbImgSize->setValue(3);
    EXPECT_TRUE(wizard.edCustomWidth->isEnabled());
    wizard.pnRotateClick(270);
    // Type index 3 yields kTypeTif. Elsewhere, index 1 writes .jpg files and index 4 writes .bmp
    // files.
    wizard.imgTypeClick(3);
    const ConversionOptions options = wizard.Options();
    EXPECT_EQ(options.boxWidth, "640");
    EXPECT_EQ(options.rotation, 270);
    EXPECT_EQ(options.type, kTypeTif);
}

TEST_F(ConversionWizardTest, SuccessfulRunIntoFolderOffersToOpenIt) {
    const QString out = folder + "/out";
    QDir().mkpath(out);
    wizard.show();
    wizard.imgTypeClick(1);
    wizard.rbChangeFolder->setChecked(true);
    wizard.edLocation->setText(out);
    // The one queued Yes answers the closing question about opening the destination folder.
    messages.answers = {kv::mrYes};
    wizard.btGoClick();
    // A run in progress refuses a second Go and keeps its options fixed.
    if (wizard.IsRunning()) {
        EXPECT_FALSE(wizard.btGo->isEnabled());
        EXPECT_FALSE(wizard.grbType->isEnabled());
        wizard.btGoClick();
    }
    // This is an ASSERT, so the remaining checks never run against an unfinished run.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return closed(); }));
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts()[0], QStringLiteral("Convert process complete!\r\rThe files are available in the folder:\r\"%1\"."
                                         "\r\rWould you like to open the folder?").arg(out));
    EXPECT_EQ(wizard.DestinationFolder, out);
    // The size is unchanged, 64x48, because the size option was left at its default.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QImage(out + QStringLiteral("/w%1.jpg").arg(i)).size(), QSize(64, 48));
}

TEST_F(ConversionWizardTest, PartialFailureEndsWithTheCollectedMessages) {
    // The file is removed after it was added, so the wizard only finds it missing during the run.
    QFile::remove(wizard.Files[1]);
    wizard.show();
    wizard.imgTypeClick(4);
    wizard.btGoClick();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return closed(); }));
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Error);
    // A failure does not stop the run. The collected messages appear once, as an Error, and the
    // dialog still closes as Accepted.
    EXPECT_EQ(texts()[0], QStringLiteral("The following messages were encountered during the process.\r\r"
                                         "File not found: \"%1\"\r").arg(wizard.Files[1]));
    // With the destination unchanged, the BMP outputs land beside their sources in the sandbox
    // folder.
    EXPECT_TRUE(QFile::exists(folder + "/w0.bmp"));
    EXPECT_TRUE(QFile::exists(folder + "/w2.bmp"));
}

TEST_F(ConversionWizardTest, ClosingWhileRunningAsksToCancel) {
    wizard.show();
    wizard.imgTypeClick(5);
    wizard.pnRotateClick(90);
    wizard.cbPromptOverwrite->setChecked(false);
    // The queued answers are used in order: Yes confirms the cancel question, then Ok closes the
    // completion message.
    messages.answers = {kv::mrYes, kv::mrOk};
    wizard.btGoClick();
    ASSERT_TRUE(wizard.IsRunning());  // the first picture is still on its job
    wizard.close();
    // A close request while running does not hide the wizard. It asks first, and the wizard hides
    // only once the run ends.
    EXPECT_TRUE(wizard.isVisible());
    ASSERT_TRUE(kv::test::WaitUntil([&] { return closed(); }));
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts()[0], "Are you sure you want to cancel the process?");
    EXPECT_EQ(texts()[1], "Convert process complete!");
}

TEST_F(ConversionWizardTest, CancelWhileIdleClosesWithCancel) {
    wizard.show();
    // When idle, Cancel closes at once with Rejected and shows nothing.
    wizard.btCancelClick();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace

namespace {

// The wizard as a person sees it, idle and running, written when KV_VIEWER_GRAB_DIR names a folder.
TEST_F(ConversionWizardTest, GrabbedIdleAndRunning) {
    const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
    // Without the variable the test is skipped, so ordinary runs write no pictures.
    if (out.isEmpty()) GTEST_SKIP() << "set KV_VIEWER_GRAB_DIR to write the pictures";
    QDir().mkpath(out);
    wizard.show();
    wizard.grab().save(out + "/conversion-wizard.png");
    wizard.pnScaleClick(1024);
    wizard.imgTypeClick(1);
    wizard.btGoClick();
    wizard.grab().save(out + "/conversion-wizard-running.png");
    messages.answers = {kv::mrYes};
    ASSERT_TRUE(kv::test::WaitUntil([&] { return closed(); }));
}

}  // namespace

namespace {

// This test uses no fixture, so the wizard holds no files and Go has nothing to convert.
TEST(ConversionWizardEmptyTest, NoPicturesCompleteAtOnce) {
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
    TfmConversionWizard wizard;
    wizard.show();
    EXPECT_EQ(wizard.lbFileCount->text(), "0");
    wizard.imgTypeClick(2);
    wizard.btGoClick();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !wizard.isVisible(); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Convert process complete!");
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

}  // namespace
