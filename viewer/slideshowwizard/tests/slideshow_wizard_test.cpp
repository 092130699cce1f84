#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/win/message_dialog.h"
#include "tests/support/sandbox.h"
#include "tests/support/shown_messages.h"
#include "viewer/slideshowwizard/fm_slideshow_wizard.h"

namespace {

using namespace kv::viewer;

class SlideshowWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kv::test::Sandbox::instance().makeTestFolder();
        root = folder + "/root";
        ASSERT_TRUE(QDir().mkpath(root));
        for (int i = 0; i < 3; ++i) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::darkRed);
            const QString path = folder + QStringLiteral("/p%1.png").arg(i);
            ASSERT_TRUE(image.save(path, "PNG"));
            wizard.Files << path;
        }
        wizard.SlideshowRoot = root;
    }
    QStringList texts() const { return kv::test::ShownTexts(messages); }

    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scope{messages};
    QString folder, root;
    TfmSlideshowWizard wizard;
};

TEST_F(SlideshowWizardTest, ControlsFollowTheChoices) {
    wizard.show();
    EXPECT_EQ(wizard.gbStep1->title(), "Slideshow Properties - (3 files selected)");
    EXPECT_FALSE(wizard.btGo->isEnabled());
    wizard.edName->setText("Show");
    EXPECT_TRUE(wizard.btGo->isEnabled());
    EXPECT_EQ(wizard.lbSlideshowName->text(), "Show");
    wizard.cbExistingSlideshow->setChecked(true);  // no slideshow picked yet
    EXPECT_TRUE(wizard.btSelectSlideshow->isEnabled());
    EXPECT_FALSE(wizard.btGo->isEnabled());
    wizard.btGoClick();
    EXPECT_TRUE(wizard.isVisible());
    wizard.cbNewSlideshow->setChecked(true);
    EXPECT_TRUE(wizard.btGo->isEnabled());

    EXPECT_FALSE(wizard.tbImgSize->isEnabled());
    wizard.rbDownscale->setChecked(true);
    EXPECT_TRUE(wizard.tbResolution->isEnabled());
    EXPECT_FALSE(wizard.edCustomWidth->isEnabled());
    wizard.tbImgSize->setValue(3);
    EXPECT_TRUE(wizard.edCustomWidth->isEnabled());
    wizard.edCustomWidth->setText("24");
    wizard.btGoClick();  // refused: stays open and idle
    EXPECT_EQ(texts(), QStringList{"Values must be greater than 25"});
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(wizard.gbStep1->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(root + "/Show"));
}

TEST_F(SlideshowWizardTest, CleanRunClosesWithOkAndShowsNothing) {
    wizard.show();
    wizard.edName->setText("Show");
    wizard.btGoClick();
    EXPECT_EQ(wizard.result(), TfmSlideshowWizard::ResultOK);
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(wizard.SlideshowRoot, root + "/Show");
    EXPECT_EQ(QDir(root + "/Show").entryList(QDir::Files).size(), 3);
    EXPECT_EQ(wizard.lbProcess->text(), "Successful");
}

TEST_F(SlideshowWizardTest, FailuresAreReportedAndCloseWithTheirOwnResult) {
    wizard.Files.insert(1, folder + "/gone.png");
    wizard.show();
    wizard.edName->setText("Show");
    wizard.btGoClick();
    EXPECT_EQ(wizard.result(), TfmSlideshowWizard::ResultFailed);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Error);
    EXPECT_EQ(messages.shown[0].text, "The following messages were encountered during the process.\r\r"
                                      "Could not copy file:  " + folder + "/gone.png\r");
}

TEST_F(SlideshowWizardTest, CancelDuringARunAndANestedGo) {
    for (const int answer : {kv::mrNo, kv::mrYes}) {
        SCOPED_TRACE(answer);
        TfmSlideshowWizard run;
        run.Files = wizard.Files;
        run.SlideshowRoot = root;
        run.show();
        run.edName->setText(answer == kv::mrYes ? "Stopped" : "Goes on");
        messages.shown.clear();
        messages.answers = {answer};
        bool sawRunning = false;
        // Fires while the first file is being handled: Go again is refused, Cancel asks before the next file.
        QTimer::singleShot(0, &run, [&] {
            sawRunning = run.IsRunning() && !run.btGo->isEnabled() && !run.gbStep1->isEnabled();
            run.btGoClick();
            run.close();  // closing counts as Cancel
        });
        run.btGoClick();
        EXPECT_TRUE(sawRunning);
        EXPECT_EQ(texts(), QStringList{"Are you sure you want to cancel the process?"});
        const int copied = QDir(run.SlideshowRoot).entryList(QDir::Files).size();
        if (answer == kv::mrYes) {
            EXPECT_EQ(run.result(), TfmSlideshowWizard::ResultCancel);
            EXPECT_EQ(copied, 1);
        } else {
            EXPECT_EQ(run.result(), TfmSlideshowWizard::ResultOK);
            EXPECT_EQ(copied, 3);
        }
    }
}

}  // namespace
