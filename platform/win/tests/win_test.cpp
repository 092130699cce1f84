#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/shell/native_path.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"
#include "platform/win/window_handles.h"
#include "tests/support/wait_until.h"

namespace {

class MessageSink : public QWidget {
public:
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> received;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kv::WindowMessageEvent::eventType()) {
            auto* m = static_cast<kv::WindowMessageEvent*>(e);
            received.emplace_back(m->msg, m->wParam, m->lParam);
            m->result = LRESULT(m->msg) + 1;
            return true;
        }
        return QWidget::event(e);
    }
};

TEST(WindowHandles, HandleLivesAsLongAsItsWidget) {
    HWND handle = 0;
    {
        MessageSink sink;
        handle = kv::HandleOf(&sink);
        EXPECT_NE(handle, 0u);
        EXPECT_EQ(kv::HandleOf(&sink), handle);
        EXPECT_EQ(kv::WidgetFromHandle(handle), &sink);
    }
    EXPECT_FALSE(kv::IsWindow(handle));
    EXPECT_EQ(PostMessage(handle, WM_USER, 0, 0), FALSE);
    EXPECT_EQ(kv::HandleOf(nullptr), 0u);
}

TEST(WindowHandles, PostIsQueuedAndSendIsImmediate) {
    MessageSink sink;
    const HWND handle = kv::HandleOf(&sink);
    EXPECT_EQ(PostMessage(handle, WM_USER + 1, 7, -3), TRUE);
    EXPECT_TRUE(sink.received.empty());
    EXPECT_EQ(SendMessage(handle, WM_USER + 2, 1, 2), LRESULT(WM_USER + 3));
    ASSERT_EQ(sink.received.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.received.size(), 2u);
    EXPECT_EQ(sink.received[1], std::make_tuple(UINT(WM_USER + 1), WPARAM(7), LPARAM(-3)));
}

TEST(Services, RecordingMessagesAnswerInOrderAndRestore) {
    kv::RecordingMessageDialogService recorder;
    recorder.answers = {kv::mrNo};
    {
        kv::ScopedMessageDialogService scope(recorder);
        EXPECT_EQ(kv::MessageDlg("Sure?", kv::MsgDlgType::Confirmation, kv::mbYes | kv::mbNo),
                  kv::mrNo);
        EXPECT_EQ(kv::MessageDlg("Again?", kv::MsgDlgType::Confirmation, kv::mbYes | kv::mbNo),
                  kv::mrYes);
    }
    ASSERT_EQ(recorder.shown.size(), 2u);
    EXPECT_EQ(recorder.shown[0].text, "Sure?");
    EXPECT_EQ(&kv::Messages() == &recorder, false);
    EXPECT_EQ(kv::DisplayText("a\rb\r\nc"), "a\nb\nc");
}

TEST(Services, NestedReplacementsRestoreInTurn) {
    kv::ProgramStartService& builtIn = kv::ProgramStarter();
    kv::RecordingProgramStartService outer, inner;
    {
        kv::ScopedProgramStartService outerScope(outer);
        {
            kv::ScopedProgramStartService innerScope(inner);
            EXPECT_EQ(&kv::ProgramStarter(), &inner);
        }
        EXPECT_EQ(&kv::ProgramStarter(), &outer);
    }
    EXPECT_EQ(&kv::ProgramStarter(), &builtIn);
}

TEST(Services, ProgramStartReportsWhatFailed) {
    QTemporaryDir dir;
    kv::ProcessProgramStartService starter;
    EXPECT_EQ(starter.start({dir.path() + "/missing", {}, {}, false}), kv::SE_ERR_FNF);
    EXPECT_EQ(starter.start({dir.path() + "/nofolder/missing", {}, {}, false}), kv::SE_ERR_PNF);
    QFile plain(dir.path() + "/plain.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(starter.start({plain.fileName(), {}, {}, false}), kv::SE_ERR_ACCESSDENIED);
}

// An argument that is a name whose bytes are not UTF-8 reaches the program as those bytes.
TEST(Services, ProgramArgumentsKeepTheirBytes) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/out";
    const QString raw = kv::shell::PathFromBytes(kv::shell::PathToBytes(dir.path()) + "/caf\xE9 \n.jpg");
    kv::ProcessProgramStartService starter;
    EXPECT_EQ(starter.start({"/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", raw, out}, dir.path(), false}),
              kv::kShellExecuteOk);
    QFile written(out);
    ASSERT_TRUE(kv::test::WaitUntil([&] { return written.size() == kv::shell::PathToBytes(raw).size(); }, 10000));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), kv::shell::PathToBytes(raw));
}

}  // namespace
