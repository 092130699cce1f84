/*
 * Checks the window-handle table, message posting and sending, the message-dialog and
 * program-start services and the fitting message box, all from the GUI thread. Messages arrive as
 * WindowMessageEvent, and each sink answers with a value the test can check. Service tests swap in
 * a replacement through a scoped object and check that the previous service is back once the scope
 * ends. Program starts finish later, so those tests poll with WaitUntil. The last test runs a
 * separate probe process that brings the window layer in on a worker thread.
 */
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/shell/native_path.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"
#include "platform/winwidgets/fitting_message_box.h"
#include "platform/winwidgets/widget_handles.h"
#include "platform/winwidgets/widget_message_dialog_service.h"
#include "tests/support/fake_opener.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

namespace {

// Keeps every window message it is handed and answers msg + 1, so a send's result shows which
// message was handled; other events go on to QWidget.
class MessageSink : public QWidget {
public:
    // Kept in delivery order, so index 1 is the second message handled, not the second one issued.
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> received;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kv::WindowMessageEvent::eventType()) {
            auto* m = static_cast<kv::WindowMessageEvent*>(e);
            received.emplace_back(m->msg, m->wParam, m->lParam);
            // For example, a send of WM_USER + 2 answers WM_USER + 3.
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
    // The widget's destroyed signal has taken the handle out of the table, so IsWindow is false
    // and PostMessage refuses with FALSE before anything is queued.
    EXPECT_FALSE(kv::IsWindow(handle));
    EXPECT_EQ(PostMessage(handle, WM_USER, 0, 0), FALSE);
    EXPECT_EQ(kv::HandleOf(nullptr), 0u);
}

TEST(WindowHandles, PostIsQueuedAndSendIsImmediate) {
    MessageSink sink;
    const HWND handle = kv::HandleOf(&sink);
    EXPECT_EQ(PostMessage(handle, WM_USER + 1, 7, -3), TRUE);
    // A post only queues the message; nothing arrives until the event loop runs.
    EXPECT_TRUE(sink.received.empty());
    // On the GUI thread a send is delivered at once, so it is recorded first even though the post
    // was issued earlier; processEvents then delivers the post as the second entry.
    EXPECT_EQ(SendMessage(handle, WM_USER + 2, 1, 2), LRESULT(WM_USER + 3));
    ASSERT_EQ(sink.received.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.received.size(), 2u);
    EXPECT_EQ(sink.received[1], std::make_tuple(UINT(WM_USER + 1), WPARAM(7), LPARAM(-3)));
}

// The table needs no widgets: any object that takes window messages can have a handle, and only
// widgets come back out as widgets.
TEST(WindowHandles, AnObjectThatIsNoWidgetTakesMessagesButIsNoWidget) {
    class ObjectSink : public QObject {
    protected:
        bool event(QEvent* e) override {
            if (e->type() != kv::WindowMessageEvent::eventType()) return QObject::event(e);
            static_cast<kv::WindowMessageEvent*>(e)->result = 9;
            return true;
        }
    } sink;
    // HandleOfWindow takes any QObject, so this plain object gets a handle and answers sends,
    // while WidgetFromHandle gives nullptr for it.
    const HWND handle = kv::HandleOfWindow(&sink);
    EXPECT_EQ(kv::WindowFromHandle(handle), &sink);
    EXPECT_EQ(kv::WidgetFromHandle(handle), nullptr);
    EXPECT_EQ(SendMessage(handle, WM_USER, 0, 0), 9);
}

// A program that installs the message boxes shows them unless a scope says otherwise.
TEST(Services, InstalledMessageBoxesAreTheDefault) {
    // The installed widget service is what Messages() gives outside any scope; a
    // ScopedMessageDialogService overrides it only while the scope lives.
    kv::InstallMessageBoxes();
    EXPECT_NE(dynamic_cast<kv::WidgetMessageDialogService*>(&kv::Messages()), nullptr);
    kv::RecordingMessageDialogService recorder;
    {
        kv::ScopedMessageDialogService scope(recorder);
        EXPECT_EQ(&kv::Messages(), &recorder);
    }
    EXPECT_NE(dynamic_cast<kv::WidgetMessageDialogService*>(&kv::Messages()), nullptr);
}

TEST(Services, RecordingMessagesAnswerInOrderAndRestore) {
    kv::RecordingMessageDialogService recorder;
    // The one queued answer goes to the first message; the test expects mrYes for the second, once
    // the answers have run out.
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
    // Both "\r" and "\r\n" become "\n": "a\rb\r\nc" shows as "a\nb\nc".
    EXPECT_EQ(kv::DisplayText("a\rb\r\nc"), "a\nb\nc");
}

// A word too long for a line may break after its slashes, and a part of it still longer than a
// few words anywhere past its start; shorter words are left as they are.
TEST(Services, AMessageBoxMarksWhereAnOverlongWordMayBreak) {
    const QChar mark(0x200B);
    const QString longPart = QString(30, QLatin1Char('a'));
    // The 30-letter word keeps its first 24 letters whole and gets the mark after each of its last
    // 6; the path gets the mark after each slash; short words and the double space are left alone.
    const struct {
        QString text, shown;
    } cases[] = {
        {"Reason: Permission denied", "Reason: Permission denied"},
        {"/home/user/photos/IMG_1.jpg", QStringList{"/", "home/", "user/", "photos/", "IMG_1.jpg"}.join(mark)},
        {"x " + longPart + " y", "x " + QString(24, QLatin1Char('a')) + QString("a%1").arg(mark).repeated(6) + " y"},
        {"a\nb  c", "a\nb  c"},
    };
    // Streaming the input names the failing case in the report.
    for (const auto& c : cases) EXPECT_EQ(kv::FittingMessageBox::WithBreaks(c.text), c.shown) << c.text.toStdString();
}

// Text selected in the box and copied is the text as the program wrote it, without the marks.
TEST(Services, AMessageBoxCopiesAnOverlongPathWhole) {
    // The path holds a 108-letter name with no slash inside it, so the box inserts marks into the
    // label text.
    const QString path = "/home/user/" + QString("HolidaysAndFamilyGatherings").repeated(4) + ".jpg";
    const QString text = "Error opening file: " + path + ".";
    kv::FittingMessageBox box;
    box.setBreakableText(text);
    box.show();
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_TRUE(label);
    ASSERT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    QGuiApplication::clipboard()->clear();
    // Selects the label's whole text, marks included, so the copy shows whether the marks are
    // taken out.
    label->setSelection(0, int(label->text().size()));
    ASSERT_TRUE(label->hasSelectedText());
    label->setFocus();
    // Copies through the key sequence so that the label's own copy handling runs, as a user's copy
    // would.
    QTest::keySequence(label, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text.toStdString());
}

TEST(Services, NestedReplacementsRestoreInTurn) {
    // Taken before any scope, so after both nested scopes unwind the test can check that the very
    // same service is back.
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
    // A missing file gives SE_ERR_FNF and a missing folder SE_ERR_PNF; the plain file created
    // below exists but has no execute rights, which gives SE_ERR_ACCESSDENIED.
    EXPECT_EQ(starter.start({dir.path() + "/missing", {}, {}, false}), kv::SE_ERR_FNF);
    EXPECT_EQ(starter.start({dir.path() + "/nofolder/missing", {}, {}, false}), kv::SE_ERR_PNF);
    QFile plain(dir.path() + "/plain.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(starter.start({plain.fileName(), {}, {}, false}), kv::SE_ERR_ACCESSDENIED);
}

// A program started from its descriptor runs in the working folder with its arguments; what
// keeps it from starting is told with the same codes as a start by name.
TEST(Services, AProgramStartedFromItsDescriptorRunsOrSaysWhatFailed) {
    QTemporaryDir dir;
    kv::ProcessProgramStartService starter;
    const kv::OpenedProgram shell(::open("/bin/sh", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(shell.isOpen());
    // The shell writes out.part and then renames it, so "out" only appears once complete and the
    // wait below never reads half a line.
    EXPECT_EQ(starter.startOpened(shell, {"sh", {"-c", "pwd > out.part && mv out.part out"}, dir.path(), false}),
              kv::kShellExecuteOk);
    QFile written(dir.path() + "/out");
    ASSERT_TRUE(kv::test::WaitUntil([&] { return written.exists(); }, 10000));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // trimmed drops the newline pwd prints; the rest must be the working folder given in the
    // descriptor.
    EXPECT_EQ(written.readAll().trimmed(), QFile::encodeName(dir.path()));

    const QString plainPath = dir.path() + "/plain.txt";
    kv::test::WriteFile(plainPath, "not a program");
    const struct {
        const char* what;
        kv::OpenedProgram program;
        QString folder;
        int result;
    } cases[] = {
        {"nothing open", kv::OpenedProgram(), dir.path(), kv::SE_ERR_FNF},
        {"a missing working folder", shell, dir.path() + "/gone", kv::SE_ERR_PNF},
        {"a file without execute rights",
         kv::OpenedProgram(::open(QFile::encodeName(plainPath).constData(), O_RDONLY | O_CLOEXEC)), dir.path(),
         kv::SE_ERR_ACCESSDENIED},
    };
    // The program name "x" does not matter: each case fails on its descriptor or folder before
    // anything runs.
    for (const auto& c : cases) EXPECT_EQ(starter.startOpened(c.program, {"x", {}, c.folder, false}), c.result) << c.what;
}

// A web address goes to the opener as it is; only a path is looked for on disk.
TEST(Services, AWebAddressGoesToTheOpenerUnchecked) {
    kv::test::FakeOpener opener(0);
    kv::ProcessProgramStartService starter;
    const QString address = QStringLiteral("https://www.example.invalid/start?a=1");
    // The address is not looked up on disk; the opener gets the exact string.
    EXPECT_EQ(starter.start({address, {}, {}, true}), kv::kShellExecuteOk);
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !opener.opened().isEmpty(); }));
    EXPECT_EQ(opener.opened(), QStringList{address});

    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("file-urls"));
    EXPECT_EQ(starter.start({QStringLiteral("file://") + folder + QStringLiteral("/missing.txt"), {}, {}, true}),
              kv::SE_ERR_FNF);
    // A mailto address is not a path, so it is passed on without a check.
    EXPECT_EQ(starter.start({QStringLiteral("mailto:someone@example.invalid"), {}, {}, true}), kv::kShellExecuteOk);
}

// The opener's exit status is the start's result, reported later on the caller's thread.
TEST(Services, TheOpenersExitStatusIsTheReportedResult) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("opener-status"));
    const QString document = folder + QStringLiteral("/notes.unknownkind");
    kv::test::WriteFile(document, "text");
    QObject context;
    kv::ProcessProgramStartService starter;
    const struct {
        int exitStatus;
        int result;
    } cases[] = {{0, kv::kShellExecuteOk}, {2, kv::SE_ERR_FNF}, {3, kv::SE_ERR_NOASSOC}, {4, kv::SE_ERR_NOASSOC}};
    for (const auto& c : cases) {
        // A new opener each round, so opened() holds only this round's document.
        kv::test::FakeOpener opener(c.exitStatus);
        int reported = -1;
        starter.startAndReport({document, {}, {}, true}, &context, [&](int result) { reported = result; });
        ASSERT_TRUE(kv::test::WaitUntil([&] { return reported != -1; })) << c.exitStatus;
        EXPECT_EQ(reported, c.result) << c.exitStatus;
        EXPECT_EQ(opener.opened(), QStringList{document});
    }

    // A missing document is known at once; a caller gone before the opener ends hears nothing.
    int reported = -1;
    starter.startAndReport({folder + QStringLiteral("/gone.txt"), {}, {}, true}, &context,
                           [&](int result) { reported = result; });
    // No wait is needed: the missing document is reported before startAndReport returns.
    EXPECT_EQ(reported, kv::SE_ERR_FNF);
    kv::test::FakeOpener failing(3);
    reported = -1;
    {
        QObject shortLived;
        // shortLived is destroyed at the end of this scope, before the opener ends; once the
        // opener has run, processEvents lets any queued report through, and reported must still be
        // -1.
        starter.startAndReport({document, {}, {}, true}, &shortLived, [&](int result) { reported = result; });
    }
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !failing.opened().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reported, -1);
}

// An argument that is a name whose bytes are not UTF-8 reaches the program as those bytes.
TEST(Services, ProgramArgumentsKeepTheirBytes) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/out";
    // The name holds a byte that is not valid UTF-8 and a newline, both of which must reach the
    // program unchanged.
    const QString raw = kv::shell::PathFromBytes(kv::shell::PathToBytes(dir.path()) + "/caf\xE9 \n.jpg");
    kv::ProcessProgramStartService starter;
    // In the script $0 is "sh", $1 the raw name and $2 the output file; printf %s adds no newline,
    // so the file's size equals the name's byte count.
    EXPECT_EQ(starter.start({"/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", raw, out}, dir.path(), false}),
              kv::kShellExecuteOk);
    QFile written(out);
    // Waiting on the full size rather than on the file existing keeps the read from catching it
    // half written.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return written.size() == kv::shell::PathToBytes(raw).size(); }, 10000));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), kv::shell::PathToBytes(raw));
}

// A document whose name is not UTF-8 is found and handed to the opener, started either way.
TEST(Services, ADocumentWhoseNameIsNotUtf8ReachesTheOpener) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("raw-document"));
    const QString document = kv::shell::PathFromBytes(kv::shell::PathToBytes(folder) + "/caf\xE9.txt");
    const QString missing = kv::shell::PathFromBytes(kv::shell::PathToBytes(folder) + "/gon\xE9.txt");
    // Created from the raw bytes with O_EXCL, so the file really exists under the non-UTF-8 name.
    const int fd = ::open(kv::shell::PathToBytes(document).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    kv::test::FakeOpener opener(0);
    kv::ProcessProgramStartService starter;
    EXPECT_EQ(starter.start({document, {}, {}, true}), kv::kShellExecuteOk);
    EXPECT_EQ(starter.start({missing, {}, {}, true}), kv::SE_ERR_FNF);
    QObject context;
    int reported = -1;
    starter.startAndReport({document, {}, {}, true}, &context, [&](int result) { reported = result; });
    ASSERT_TRUE(kv::test::WaitUntil([&] { return reported != -1; }));
    EXPECT_EQ(reported, kv::kShellExecuteOk);
    // Two opens are expected, from start and from startAndReport; the missing name was answered
    // with SE_ERR_FNF and never reached the opener.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return opener.opened().size() == 2; }));
    ::unlink(kv::shell::PathToBytes(document).constData());
}

}  // namespace

// A server that brings the window layer into a process on a worker thread leaves the layer's
// router on the GUI thread: no warning, and calls handed over still run there.
TEST(Services, WindowLayerLoadedOnAWorkerThreadServesTheGuiThread) {
    QProcess probe;
    // The probe runs as its own process, so the window layer only comes in through the library its
    // worker thread loads.
    probe.start(QStringLiteral(KV_LATE_WINDOW_PROBE), {QStringLiteral(KV_LATE_WINDOW_LIBRARY)});
    // Sixty seconds is more than the probe's own 20-second quit timer, so a stuck probe ends by
    // itself first.
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    // Exact equality also checks that no warning line was printed before the result.
    EXPECT_EQ(output, QStringLiteral("ran on the GUI thread\n"));
    EXPECT_EQ(probe.exitCode(), 0);
}
