#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "flyer/maker/frm_creation_progress.h"
#include "flyer/maker/tests/flyer_test_support.h"
#include "flyer/maker/frm_maker.h"
#include "flyer/maker/maker_language.h"
#include "flyer/writer/flyer_messages.h"
#include "platform/com/com_runtime.h"
#include "platform/com/hresult.h"
#include "platform/translation/dictionary_file.h"
#include "platform/translation/dictionary_source.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "platform/win/program_start.h"
#include "platform/win/window_handles.h"
#include "tests/support/fake_opener.h"
#include "tests/support/folder_picker.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "tests/support/when_modal.h"
#include "tests/support/server_registration.h"

namespace {

using namespace kv::flyer;

// Clicks the progress dialog's Cancel when the first picture begins, so the build is cancelled
// while it runs.
class CancelAtFirstPicture : public QObject {
public:
    TfrmMaker* maker = nullptr;
    bool done = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done && event->type() == kv::WindowMessageEvent::eventType() && maker->Progress &&
            watched == maker->Progress && static_cast<kv::WindowMessageEvent*>(event)->msg == WM_STEPIT) {
            done = true;
            maker->Progress->m_btnCancel->click();
        }
        return false;
    }
};

class MakerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = kv::test::Sandbox::instance().makeTestFolder();
        test::PutStub();
        maker.Nullizer();
        for (int i = 0; i < 3; ++i)
            maker.Rivuz->AddFile(test::WritePicture(folder + QStringLiteral("/p%1.jpg").arg(i), i));
        maker.m_edtLocation->setText(folder);
    }
    void TearDown() override { test::RemoveStub(); }
    size_t languageMessages() const {
        size_t count = 0;
        for (const auto& m : messages.shown) count += m.text.startsWith(QStringLiteral("Translation error")) ? 1 : 0;
        return count;
    }

    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scopeMessages{messages};
    kv::RecordingProgramStartService starts;
    kv::ScopedProgramStartService scopeStarts{starts};
    QString folder;
    TfrmMaker maker;
};

TEST_F(MakerDialogTest, AnInvalidLocationIsRefusedBeforeAnythingIsWritten) {
    maker.m_edtLocation->setText(folder + QStringLiteral("/no-such-folder"));
    maker.btSendClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Select valid location for the flyer."));
    EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Information);
    EXPECT_TRUE(maker.btSend->isEnabled());
    EXPECT_TRUE(starts.started.empty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/My Rivuz.exe")));
}

TEST_F(MakerDialogTest, ACancelledBuildLeavesTheDialogReadyAndARetryWritesTheFlyer) {
    CancelAtFirstPicture canceller;
    canceller.maker = &maker;
    qApp->installEventFilter(&canceller);
    maker.btSendClick();
    qApp->removeEventFilter(&canceller);
    ASSERT_TRUE(canceller.done);
    EXPECT_TRUE(maker.btSend->isEnabled());
    EXPECT_FALSE(maker.Rivuz->Cancelled);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/My Rivuz.exe")));
    ASSERT_EQ(starts.started.size(), 1u);  // the folder opens whatever the outcome
    EXPECT_EQ(starts.started[0].file, folder + QLatin1Char('/'));
    EXPECT_TRUE(starts.started[0].openDocument);

    maker.edName->setText(QStringLiteral("Trip"));
    maker.btSendClick();
    EXPECT_EQ(maker.result(), QDialog::Accepted);
    EXPECT_EQ(maker.LastOutputFile, folder + QStringLiteral("/Trip.exe"));
    EXPECT_EQ(test::ListFlyer(maker.LastOutputFile).value(0), QStringLiteral("count 3"));
}

TEST_F(MakerDialogTest, TheLanguageMessageComesOncePerActivationWithoutOrvanta) {
    maker.FormActivate();
    maker.FormActivate();  // the echo of our own box closing
    ASSERT_EQ(languageMessages(), 1u);
    EXPECT_TRUE(messages.shown.back().text.startsWith(
        QStringLiteral("Translation error in file  or file not found.\rNative language will be used.\rError: ")));
}

TEST_F(MakerDialogTest, TheSettingsServerGivesTheLanguageAndTheDialogIsTranslated) {
    // A registry of this test's own, with Orvanta registered and the language set.
    kv::test::ScopedEnvironment environment;
    environment.set("KESTROVA_REGISTRY", folder + QStringLiteral("/registry.db"));
    ASSERT_TRUE(kv::test::RegisterServerWithLanguage(KV_ORVANTA_SERVER, QStringLiteral("7")));
    const QString dictionary = kv::ExecutableFolder() + RivuzDictionaryName();
    QDir().mkpath(QFileInfo(dictionary).path());
    kv::WriteDictionary(kv::ParseDictionarySource(R"(native 1 "English"
language 7 "Deutsch"
text "Create Rivuz"
  7 "Rivuz erstellen"
text "&Backgr. Color"
  7 "&Hintergrund"
)", QStringLiteral("rivuz")),
                        dictionary);

    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));  // as the host program does at its start
    maker.FormActivate();
    CoUninitialize();
    QFile::remove(dictionary);
    EXPECT_EQ(languageMessages(), 0u) << (messages.shown.empty() ? std::string() : messages.shown.back().text.toStdString());
    EXPECT_EQ(maker.windowTitle(), QStringLiteral("Rivuz erstellen"));
    EXPECT_EQ(maker.findChild<QPushButton*>(QStringLiteral("btColor"))->text(), QStringLiteral("&Hintergrund"));
}

// The progress window goes as soon as the work is over: the build's closing message (ready,
// failed, or a picture it cannot read) is never read over a progress window still at work.
TEST_F(MakerDialogTest, TheProgressWindowIsGoneBeforeTheClosingMessage) {
    struct ProgressAtMessage : kv::MessageDialogService {
        int show(const kv::MessageRequest& request) override {
            shown.append({request.text, maker->Progress && maker->Progress->isVisible()});
            return kv::mrOk;
        }
        TfrmMaker* maker = nullptr;
        QList<QPair<QString, bool>> shown;
    } watch;
    watch.maker = &maker;
    kv::ScopedMessageDialogService scoped(watch);
    const struct {
        const char* what;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"written", [] {}, "Your flyer (My Rivuz) is now ready"},
        {"player missing", [] { test::RemoveStub(); }, "Error : Cannot open the player"},
        {"picture unreadable", [&] { maker.Rivuz->AddFile(folder + "/bad.jpg"); }, "Invalid graphic file format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::PutStub();
        maker.Nullizer();
        maker.Rivuz->AddFile(test::WritePicture(folder + "/p0.jpg", 0));
        kv::test::WriteFile(folder + "/bad.jpg", "not a picture");
        c.prepare();
        watch.shown.clear();
        maker.btSendClick();
        ASSERT_EQ(watch.shown.size(), 1);
        EXPECT_TRUE(watch.shown[0].first.startsWith(QString::fromLatin1(c.message))) << watch.shown[0].first.toStdString();
        EXPECT_FALSE(watch.shown[0].second);
        EXPECT_EQ(maker.Progress, nullptr);
    }
}

// "Open the folder when done" goes through the shell's open verb: when no program can show the
// folder, a box says so, whether that is known at once or only when the desktop's opener ends.
TEST_F(MakerDialogTest, AFolderThatCannotBeOpenedIsToldInABox) {
    kv::ProcessProgramStartService processes;
    kv::ScopedProgramStartService useProcesses(processes);
    const QString expected = QStringLiteral("No application is associated with \"%1/\".").arg(folder);
    for (const bool openerRuns : {true, false}) {
        SCOPED_TRACE(openerRuns ? "the opener finds no program" : "there is no opener");
        std::optional<kv::test::FakeOpener> opener;
        kv::test::ScopedEnvironment environment;
        if (openerRuns) opener.emplace(3);  // as xdg-open says "no method available"
        else environment.set("PATH", kv::test::Sandbox::instance().makeFolder("no-opener"));
        messages.shown.clear();
        maker.Nullizer();
        maker.Rivuz->AddFile(test::WritePicture(folder + "/p0.jpg", 0));
        maker.btSendClick();
        ASSERT_TRUE(kv::test::WaitUntil([&] { return messages.shown.size() == 2; }));
        EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Your flyer")));
        EXPECT_EQ(messages.shown[1].text, expected);
        EXPECT_EQ(messages.shown[1].type, kv::MsgDlgType::Error);
        if (opener) {
            EXPECT_EQ(opener->opened(), QStringList{folder + "/"});
        }
    }
}

// The location's folder picker chooses a folder and changes none.
TEST_F(MakerDialogTest, TheLocationPickerRenamesNothing) {
    QDir(folder).mkpath("flyers");
    kv::test::PickerEdits edits;
    kv::test::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        edits = kv::test::ProbePickerEdits(dialog, folder + "/flyers");
        kv::test::Grab(&dialog, QStringLiteral("flyer-location-picker"));
        dialog.selectFile(folder + "/flyers");
        static_cast<QDialog&>(dialog).accept();  // QFileDialog keeps its accept() protected
    });
    maker.m_btnBrowse->click();
    EXPECT_FALSE(edits.renameStarts);
    EXPECT_FALSE(edits.renameOffered);
    EXPECT_FALSE(edits.deleteOffered);
    EXPECT_EQ(maker.m_edtLocation->text(), folder + "/flyers");
    EXPECT_TRUE(QDir(folder + "/flyers").exists());
}

}  // namespace
