#include "platform/shellverbs/file_verbs.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QTextEdit>
#include <fcntl.h>
#include <unistd.h>

#include "platform/shell/native_path.h"
#include "platform/shellverbs/file_clipboard.h"
#include "platform/shellverbs/menu_runner.h"
#include "platform/shellverbs/shell_menu.h"
#include "platform/shellverbs/trash.h"
#include "platform/shellverbs/verb_prompts.h"
#include "platform/shellverbs/tests/verbs_fixture.h"
#include "platform/shellverbswidgets/popup_menu_runner.h"
#include "platform/shellverbswidgets/properties_dialog.h"
#include "platform/shellverbswidgets/widget_verb_windows.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"
#include "tests/support/fake_opener.h"
#include "tests/support/wait_until.h"

namespace kv::shellverbs {
namespace {
using test::Listing;
using test::ReadFile;
using test::WriteFile;

class Verbs : public test::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        WriteFile(path("pics/a.jpg"), "A");
        WriteFile(path("pics/b.jpg"), "B");
        folder(QStringLiteral("other"));
        context.progress = [](const TransferProgress&) { return true; };
        context.prompts = &prompts;
    }
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        SandboxTest::TearDown();
    }
    RecordingMessageDialogService messages;
    ScopedMessageDialogService scopedMessages{messages};
    MessageVerbPrompts prompts;
    VerbContext context;
};

// A program that installs the menus and verb windows shows them unless a scope says otherwise.
TEST(VerbWidgets, InstalledMenusAndWindowsAreTheDefault) {
    InstallPopupMenus();
    InstallVerbWindows();
    EXPECT_NE(dynamic_cast<WidgetVerbWindows*>(&VerbWindowsInUse()), nullptr);
    EXPECT_NE(dynamic_cast<PopupMenuRunner*>(&MenuRunners()), nullptr);
    ScriptedMenuRunner scripted;
    {
        ScopedMenuRunner scope(scripted);
        EXPECT_EQ(&MenuRunners(), &scripted);
    }
    EXPECT_NE(dynamic_cast<PopupMenuRunner*>(&MenuRunners()), nullptr);
}

TEST_F(Verbs, DeleteAsksThenMovesToTheTrash) {
    messages.answers = {mrNo};
    EXPECT_EQ(FileVerbs::invoke("delete", {path("pics/a.jpg")}, context).status, VerbStatus::Cancelled);
    EXPECT_TRUE(QFileInfo::exists(path("pics/a.jpg")));

    messages.answers = {mrYes};
    const VerbOutcome outcome = FileVerbs::invoke("delete", {path("pics/a.jpg"), path("pics/b.jpg")}, context);
    ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Are you sure you want to move \"a.jpg\" to the Trash?"));
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("Are you sure you want to move these 2 items to the Trash?"));
    EXPECT_EQ(messages.shown[1].type, MsgDlgType::Confirmation);
    EXPECT_EQ(Listing(trash()), (QStringList{"files", "files/a.jpg", "files/b.jpg", "info", "info/a.jpg.trashinfo",
                                             "info/b.jpg.trashinfo"}));
    EXPECT_TRUE(Listing(path("pics")).isEmpty());
}

TEST_F(Verbs, CutThenPasteMovesTheFileAndEmptiesTheClipboard) {
    ASSERT_TRUE(FileVerbs::invoke("cut", {path("pics/a.jpg")}, context).ok());
    EXPECT_EQ(ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).operation, ClipboardOperation::Cut);

    const VerbOutcome pasted = FileVerbs::invoke("paste", {path("other")}, context);
    ASSERT_TRUE(pasted.ok()) << pasted.message.toStdString();
    EXPECT_EQ(pasted.results, QStringList{path("other/a.jpg")});
    EXPECT_EQ(ReadFile(path("other/a.jpg")), "A");
    EXPECT_FALSE(QFileInfo::exists(path("pics/a.jpg")));
    EXPECT_TRUE(ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

// A crafted cut whose URI holds an escaped NUL names "a.jpg" only up to the NUL: taken as a path
// it would move a different file. The paste refuses it and says so; nothing moves.
TEST_F(Verbs, APasteOfRefusedUrisMovesNothingAndSaysWhy) {
    const QByteArray pics = kv::shell::PathToBytes(path("pics")).toPercentEncoding("/");
    for (const QByteArray& uri : {"file://" + pics + "/a.jpg%00.png", "file://otherhost" + pics + "/a.jpg",
                                  QByteArray("file:a.jpg")}) {
        auto data = std::make_unique<QMimeData>();
        data->setData(QString::fromLatin1(kCopiedFilesFormat), "cut\n" + uri);
        QGuiApplication::clipboard()->setMimeData(data.release());
        const VerbOutcome pasted = FileVerbs::invoke("paste", {path("other")}, context);
        EXPECT_EQ(pasted.status, VerbStatus::Failed) << uri.toStdString();
        EXPECT_TRUE(pasted.message.contains(QString::fromLatin1(uri))) << pasted.message.toStdString();
        EXPECT_EQ(ReadFile(path("pics/a.jpg")), "A");
        EXPECT_TRUE(Listing(path("other")).isEmpty());
    }
}

TEST_F(Verbs, PasteAsksBeforeReplacingAndKeepsBothFilesOnNo) {
    WriteFile(path("other/a.jpg"), "existing");
    ASSERT_TRUE(FileVerbs::invoke("cut", {path("pics/a.jpg")}, context).ok());

    messages.answers = {mrNo};
    FileVerbs::invoke("paste", {path("other")}, context);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("already contains a file named \"a.jpg\"")));
    EXPECT_EQ(messages.shown[0].buttons, unsigned(mbYes | mbNo | mbCancel));
    EXPECT_EQ(ReadFile(path("other/a.jpg")), "existing");
    EXPECT_EQ(ReadFile(path("pics/a.jpg")), "A");
    // The cut is still on the clipboard: nothing was moved.
    EXPECT_EQ(ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).paths, QStringList{path("pics/a.jpg")});

    messages.answers = {mrYes};
    ASSERT_TRUE(FileVerbs::invoke("paste", {path("other")}, context).ok());
    EXPECT_EQ(ReadFile(path("other/a.jpg")), "A");
}

// The verbs report failures naming the file and show nothing: the window that ran them decides.
TEST_F(Verbs, FailuresAreReportedNamingTheFileAndNotShown) {
    ASSERT_TRUE(FileVerbs::invoke("copy", {path("pics/a.jpg"), path("pics/b.jpg")}, context).ok());
    QFile::remove(path("pics/b.jpg"));  // vanishes after the copy
    const VerbOutcome pasted = FileVerbs::invoke("paste", {path("other")}, context);
    EXPECT_EQ(pasted.status, VerbStatus::Failed);
    EXPECT_EQ(ReadFile(path("other/a.jpg")), "A");
    EXPECT_TRUE(pasted.message.contains(path("pics/b.jpg")));

    context.newName = QStringLiteral("a.jpg");
    EXPECT_EQ(FileVerbs::invoke("rename", {path("other/a.jpg")}, context).status, VerbStatus::Done);  // unchanged name
    WriteFile(path("other/c.jpg"), "C");
    const VerbOutcome renamed = FileVerbs::invoke("rename", {path("other/c.jpg")}, context);
    EXPECT_EQ(renamed.status, VerbStatus::Failed);
    EXPECT_TRUE(renamed.message.contains(QStringLiteral("\"c.jpg\"")));
    EXPECT_EQ(ReadFile(path("other/a.jpg")), "A");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Verbs, UnknownVerbsAndEmptyClipboardsDoNothing) {
    EXPECT_EQ(FileVerbs::invoke("frobnicate", {path("pics/a.jpg")}).status, VerbStatus::UnknownVerb);
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(FileVerbs::invoke("paste", {path("other")}, context).status, VerbStatus::Failed);
    EXPECT_EQ(Listing(path("pics")), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Verbs, OpenStartsTheDefaultApplicationAndReportsItsFailure) {
    RecordingProgramStartService starts;
    ScopedProgramStartService scoped(starts);
    ASSERT_TRUE(FileVerbs::invoke("open", {path("pics/a.jpg")}).ok());
    ASSERT_EQ(starts.started.size(), 1u);
    EXPECT_TRUE(starts.started[0].openDocument);
    EXPECT_EQ(starts.started[0].file, path("pics/a.jpg"));

    starts.result = SE_ERR_NOASSOC;
    const VerbOutcome failed = FileVerbs::invoke("open", {path("pics/b.jpg")});
    EXPECT_EQ(failed.status, VerbStatus::Failed);
    EXPECT_TRUE(failed.message.contains(path("pics/b.jpg")));
}

// The opener's own failure comes after the verb has returned, and is still told.
TEST_F(Verbs, OpenTellsTheOpenersLateFailure) {
    ProcessProgramStartService processes;
    ScopedProgramStartService scoped(processes);
    kv::test::FakeOpener opener(3);
    ASSERT_TRUE(FileVerbs::invoke("open", {path("pics/a.jpg")}).ok());
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("No application is associated with \"%1\".").arg(path("pics/a.jpg")));
    EXPECT_EQ(opener.opened(), QStringList{path("pics/a.jpg")});
}

TEST_F(Verbs, NewFolderAndPropertiesOfAFolder) {
    const VerbOutcome made = FileVerbs::invoke("newfolder", {path("pics")});
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.results, QStringList{path("pics/New Folder")});

    ASSERT_TRUE(FileVerbs::invoke("properties", {path("pics")}).ok());
    PropertiesDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<PropertiesDialog*>(w)) dialog = d;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QTextEdit*>("lbName")->toPlainText(), QStringLiteral("pics"));
    EXPECT_EQ(dialog->findChild<QTextEdit*>("lbType")->toPlainText(), QStringLiteral("Folder"));
    EXPECT_EQ(dialog->findChild<QTextEdit*>("lbLocation")->toPlainText(), root);
    EXPECT_TRUE(dialog->findChild<QTextEdit*>("lbSize")->toPlainText().startsWith(QStringLiteral("2 bytes, 2 files, 1 folder")));
    EXPECT_TRUE(dialog->findChild<QTextEdit*>("lbPermissions")->toPlainText().startsWith(QStringLiteral("rwx")));
    delete dialog;
}

TEST_F(Verbs, MenuOffersRenameOnlyWhenAskedAndPasteOnAFolder) {
    MenuRequest request;
    request.paths = {path("pics/a.jpg")};
    auto verbs = [](const ShellMenu& menu) {
        QStringList out;
        for (const MenuItem* item : menu.commands())
            if (!item->verb.startsWith(QLatin1String("openwith:"))) out.append(item->verb);
        return out;
    };
    EXPECT_EQ(verbs(BuildShellMenu(request)), (QStringList{"open", "cut", "copy", "delete", "properties"}));
    request.canRename = true;
    const ShellMenu menu = BuildShellMenu(request);
    EXPECT_EQ(verbs(menu), (QStringList{"open", "cut", "copy", "delete", "rename", "properties"}));
    EXPECT_TRUE(menu.findByVerb("open")->isDefault);
    // Ids run from the first id without gaps.
    int expected = request.firstId;
    for (const MenuItem* item : menu.commands()) EXPECT_EQ(item->id, expected++);

    request.paths = {path("pics/a.jpg"), path("pics/b.jpg")};  // several items: no rename
    EXPECT_FALSE(BuildShellMenu(request).findByVerb("rename"));
    request.paths = {path("pics")};
    EXPECT_FALSE(BuildShellMenu(request).findByVerb("paste")->enabled);
    request.background = true;
    request.canPaste = true;
    const ShellMenu background = BuildShellMenu(request);
    EXPECT_EQ(verbs(background), (QStringList{"paste", "newfolder", "properties"}));
    EXPECT_TRUE(background.findByVerb("paste")->enabled);

    ScriptedMenuRunner runner;
    runner.choose = QStringLiteral("newfolder");
    EXPECT_EQ(runner.run(background, {}, nullptr, {}), background.findByVerb("newfolder")->id);
}

// A file whose name is not UTF-8 reaches every verb through its own bytes.
TEST_F(Verbs, ANameThatIsNotUtf8IsReachedByEveryVerb) {
    const QString raw = kv::shell::PathFromBytes(kv::shell::PathToBytes(path("pics")) + "/caf\xe9.jpg");
    auto writeRaw = [](const QString& file) {
        const int fd = ::open(kv::shell::PathToBytes(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "raw", 3), 3);
        ::close(fd);
    };
    writeRaw(raw);

    ASSERT_TRUE(FileVerbs::invoke("copy", {raw}, context).ok());
    EXPECT_EQ(ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()).paths, QStringList{raw});
    const VerbOutcome pasted = FileVerbs::invoke("paste", {path("other")}, context);
    ASSERT_TRUE(pasted.ok()) << pasted.message.toStdString();
    const QString copy = kv::shell::PathFromBytes(kv::shell::PathToBytes(path("other")) + "/caf\xe9.jpg");
    EXPECT_EQ(pasted.results, QStringList{copy});
    EXPECT_TRUE(kv::shell::PathExists(copy));

    const VerbOutcome renamed = FileVerbs::rename(copy, kv::shell::PathFromBytes("d\xe9j\xe0.jpg"));
    ASSERT_TRUE(renamed.ok()) << renamed.message.toStdString();
    EXPECT_EQ(kv::shell::PathToBytes(renamed.results.value(0)), kv::shell::PathToBytes(path("other")) + "/d\xe9j\xe0.jpg");

    messages.answers = {mrYes};
    const VerbOutcome trashed = FileVerbs::invoke("delete", {raw}, context);
    ASSERT_TRUE(trashed.ok()) << trashed.message.toStdString();
    EXPECT_TRUE(messages.shown.back().text.contains(QStringLiteral("\"caf\ufffd.jpg\""))) << messages.shown.back().text.toStdString();
    EXPECT_FALSE(kv::shell::PathExists(raw));
    const QStringList records = kv::shell::DirectoryEntries(trash() + QStringLiteral("/info"));
    ASSERT_EQ(records.size(), 1);
    const int fd = ::open(kv::shell::PathToBytes(trash() + QStringLiteral("/info/") + records[0]).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[512] = {};
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    EXPECT_TRUE(QByteArray(buffer, int(got)).contains("/pics/caf%E9.jpg\n")) << buffer;
    // Qt's own removal of the sandbox cannot reach such names.
    for (const QString& left : {trash(), path("other")}) EXPECT_EQ(RemoveRecursively(left), 0);
}

}  // namespace
}  // namespace kv::shellverbs
