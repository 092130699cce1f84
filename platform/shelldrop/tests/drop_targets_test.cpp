/*
 * Drives the drop targets end to end in a sandbox folder. Each test gets a target for a path
 * through the shell namespace, plays DragEnter, DragOver and Drop with a payload, and then checks
 * the effects reported and the files on disk. Message dialogs, the drop menu and program starts
 * are replaced by recording or scripted services, so prompts can be answered and their texts
 * inspected. The cases cover folders, the trash, a mount root and a program, along with refused
 * URIs, non-UTF-8 names, overwrites and drops onto the source's own folder.
 */
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shelldrop/drop_effects.h"
#include "platform/shelldrop/drop_menu.h"
#include "platform/shelldrop/drop_target_provider.h"
#include "platform/shellverbs/menu_runner.h"
#include "platform/shellverbs/tests/verbs_fixture.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_start.h"

namespace kv::shelldrop {
namespace {
using shellverbs::test::Listing;
using shellverbs::test::ReadFile;
using shellverbs::test::WriteFile;
constexpr DWORD C = DROPEFFECT_COPY, M = DROPEFFECT_MOVE, L = DROPEFFECT_LINK, All = kAllDropEffects;

// Builds a payload that holds only the file URLs, with no shell item IDs.
std::unique_ptr<QMimeData> FilesOf(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

class DropTargetTest : public shellverbs::test::SandboxTest {
protected:
    // Every test starts with src/a.jpg holding "new a" and an empty dst folder; that content lets
    // later checks tell a moved or copied file from an old one.
    void SetUp() override {
        SandboxTest::SetUp();
        WriteFile(path("src/a.jpg"), "new a");
        folder("dst");
    }

    // The call's status is not checked here; callers test the returned pointer, which stays empty
    // for an item that takes no drops, as the text-file case shows.
    DropTargetPtr TargetOf(const QString& itemPath) {
        shell::ItemIdList pidl;
        EXPECT_TRUE(shell::GetPIDLFromPath(0, itemPath, pidl)) << itemPath.toStdString();
        DropTargetPtr target;
        UIObjectOfPIDL(pidl, 0, target);
        return target;
    }

    // A whole drag over the target and a drop; what the drag showed and what the drop made.
    struct Result {
        DWORD entered, over, dropped;
    };
    static Result Drag(IDropTarget& target, const QStringList& paths, DWORD keys, DWORD allowed) {
        const auto data = FilesOf(paths);
        // Each effect starts as the source's allowed set because each call narrows its argument in
        // place; entered, over and dropped keep what each call left.
        Result result{allowed, allowed, allowed};
        // DragEnter must come first, because the target keeps the drag's items from it and
        // DragOver works from those.
        target.DragEnter(data.get(), keys, {}, result.entered);
        target.DragOver(keys, {}, result.over);
        // Drop is handed the payload again and is expected to return S_OK even when it refuses; a
        // refusal shows only in the effect.
        EXPECT_EQ(target.Drop(data.get(), keys, {}, result.dropped), S_OK);
        return result;
    }

    // Records each message shown and answers prompts from its answers list. It is declared before
    // the scope that installs it, so it exists for that scope's whole life.
    RecordingMessageDialogService messages;
    ScopedMessageDialogService scopedMessages{messages};
};

TEST_F(DropTargetTest, AFolderCopiesOrMovesAsTheKeysSayWithinWhatTheSourceAllows) {
    DropTargetPtr dst = TargetOf(path("dst"));
    ASSERT_TRUE(dst);
    // Same volume, no keys: a move.
    Result moved = Drag(*dst, {path("src/a.jpg")}, MK_LBUTTON, All);
    EXPECT_EQ(moved.over, M);
    EXPECT_EQ(moved.dropped, M);
    EXPECT_EQ(Listing(path("src")), QStringList{});
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "new a");

    // A source that allows copy only gets a copy, and the original stays.
    WriteFile(path("src/b.jpg"), "b");
    Result copied = Drag(*dst, {path("src/b.jpg")}, MK_LBUTTON, C);
    EXPECT_EQ(copied.dropped, C);
    EXPECT_EQ(ReadFile(path("src/b.jpg")), "b");
    EXPECT_EQ(ReadFile(path("dst/b.jpg")), "b");

    // Ctrl asks for a copy the source does not allow: no drop, nothing changes.
    WriteFile(path("src/c.jpg"), "c");
    Result refused = Drag(*dst, {path("src/c.jpg")}, MK_LBUTTON | MK_CONTROL, M | L);
    EXPECT_EQ(refused.over, 0u);
    EXPECT_EQ(refused.dropped, 0u);
    // b.jpg still being in src confirms that the earlier copy kept its original.
    EXPECT_EQ(Listing(path("src")), (QStringList{"b.jpg", "c.jpg"}));
    EXPECT_EQ(Listing(path("dst")), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DropTargetTest, ANameThatIsNotUtf8ArrivesWithItsOwnBytes) {
    // The name holds a byte that is not valid UTF-8; the file and the URL are both made from
    // bytes, so no text conversion can replace that byte.
    const QByteArray src = QFile::encodeName(path("src")), dst = QFile::encodeName(path("dst"));
    const QByteArray name("caf\xe9.jpg");
    ASSERT_EQ(::close(::open((src + '/' + name).constData(), O_CREAT | O_WRONLY, 0644)), 0);
    QMimeData data;
    // Percent-encoding leaves '/' alone, so the separators survive while the odd byte becomes an
    // escape.
    data.setUrls({QUrl::fromEncoded("file://" + (src + '/' + name).toPercentEncoding("/"))});
    DWORD effect = C;
    ASSERT_EQ(TargetOf(path("dst"))->Drop(&data, MK_LBUTTON, {}, effect), S_OK);
    EXPECT_EQ(effect, C);
    // Both names exist, so the copy arrived under the very same bytes and the source is untouched.
    EXPECT_EQ(::access((dst + '/' + name).constData(), F_OK), 0);
    EXPECT_EQ(::access((src + '/' + name).constData(), F_OK), 0);
}

// A URI naming another computer, one with an escaped NUL and a relative one: dropped, none of
// them moves the local file they would otherwise be taken for; the drop says why.
TEST_F(DropTargetTest, RefusedUrisMoveNothingAndTheDropSaysWhy) {
    // The path is encoded once here, so each URI below differs from a valid local one only in its
    // host, an escaped NUL or a missing slash.
    const QByteArray src = QFile::encodeName(path("src")).toPercentEncoding("/");
    for (const QByteArray& uri : {"file://otherhost" + src + "/a.jpg", "file://" + src + "/a.jpg%00.png",
                                  QByteArray("file:a.jpg")}) {
        messages.shown.clear();
        QMimeData data;
        // The URI is set as raw bytes rather than through setUrls, so the host and the escaped NUL
        // reach the reader unchanged.
        data.setData(QStringLiteral("text/uri-list"), uri + "\r\n");
        DWORD effect = M;
        ASSERT_EQ(TargetOf(path("dst"))->Drop(&data, MK_LBUTTON, {}, effect), S_OK);
        // With its only URI refused the drop has nothing to act on, so the effect falls to none
        // even though Drop still succeeds.
        EXPECT_EQ(effect, DROPEFFECT_NONE) << uri.toStdString();
        EXPECT_EQ(ReadFile(path("src/a.jpg")), "new a");
        EXPECT_EQ(Listing(path("dst")), QStringList{});
        ASSERT_EQ(messages.shown.size(), 1u) << uri.toStdString();
        // The message quotes each refused URI as it was given, as part of its "<uri>: <why>"
        // entry.
        EXPECT_TRUE(messages.shown[0].text.contains(QString::fromLatin1(uri))) << messages.shown[0].text.toStdString();
    }
}

// A drop of many missing files: one message naming a screenful of them and how many more.
TEST_F(DropTargetTest, ADropOfManyMissingFilesShowsAScreenfulOfNames) {
    QStringList missing;
    // Five hundred missing names, far more than a screenful, and each one fails.
    for (int i = 0; i < 500; ++i) missing.append(path(QStringLiteral("src/gone-%1.jpg").arg(i)));
    DWORD effect = C;
    ASSERT_EQ(TargetOf(path("dst"))->Drop(FilesOf(missing).get(), MK_LBUTTON, {}, effect), S_OK);
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString& text = messages.shown[0].text;
    // Counting '\r' bounds the number of lines in the message whatever the length of the names.
    EXPECT_LE(text.count(QLatin1Char('\r')), 21) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("more."))) << text.toStdString();
}

TEST_F(DropTargetTest, AFileDroppedOnItsOwnFolderIsNeitherLostNorDuplicatedUnlessCopied) {
    DropTargetPtr src = TargetOf(path("src"));
    ASSERT_TRUE(src);
    Result plain = Drag(*src, {path("src/a.jpg")}, MK_LBUTTON, All);
    EXPECT_EQ(plain.over, 0u);  // nothing to move: already there
    EXPECT_EQ(plain.dropped, 0u);
    EXPECT_EQ(Listing(path("src")), QStringList{"a.jpg"});

    // Ctrl copies into the same folder, and the copy takes a free name beside the original.
    Result copied = Drag(*src, {path("src/a.jpg")}, MK_LBUTTON | MK_CONTROL, All);
    EXPECT_EQ(copied.dropped, C);
    EXPECT_EQ(Listing(path("src")), (QStringList{"a - Copy.jpg", "a.jpg"}));
    EXPECT_EQ(ReadFile(path("src/a.jpg")), "new a");
    EXPECT_EQ(ReadFile(path("src/a - Copy.jpg")), "new a");

    // A folder never goes into itself or below itself.
    folder("src/sub");
    EXPECT_EQ(Drag(*src, {path("src")}, MK_LBUTTON | MK_CONTROL, All).dropped, 0u);
    EXPECT_EQ(Drag(*TargetOf(path("src/sub")), {path("src")}, MK_LBUTTON, All).dropped, 0u);
    EXPECT_EQ(Listing(path("src/sub")), QStringList{});
}

TEST_F(DropTargetTest, ADropThatWouldOverwriteAsksFirstAndNoLeavesTheTargetAsItWas) {
    WriteFile(path("dst/a.jpg"), "old a");
    // A second hard link, old-a, shows whether the existing file was rewritten in place or left
    // alone.
    ASSERT_EQ(::link(QFile::encodeName(path("dst/a.jpg")).constData(), QFile::encodeName(path("old-a")).constData()), 0);
    DropTargetPtr dst = TargetOf(path("dst"));

    // The single scripted answer declines the overwrite prompt.
    messages.answers = {mrNo};
    Drag(*dst, {path("src/a.jpg")}, MK_LBUTTON | MK_CONTROL, All);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("already contains a file named \"a.jpg\"")));
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "old a");
    EXPECT_EQ(ReadFile(path("old-a")), "old a");
    EXPECT_EQ(Listing(path("dst")), QStringList{"a.jpg"});  // no temporary left behind

    // Yes replaces it (the engine refuses to split a hard link, so the second name goes first).
    ASSERT_TRUE(QFile::remove(path("old-a")));
    messages.answers = {mrYes};
    Drag(*dst, {path("src/a.jpg")}, MK_LBUTTON | MK_CONTROL, All);
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "new a");
    EXPECT_EQ(ReadFile(path("src/a.jpg")), "new a");
    // Only one a.jpg remains, so the file was replaced and not saved under a second name.
    EXPECT_EQ(Listing(path("dst")), QStringList{"a.jpg"});
}

TEST_F(DropTargetTest, ARightButtonDropAsksTheMenuWithOnlyThePossibleEffectsEnabled) {
    // The scripted runner picks the verb set in choose and remembers the last menu, so each case
    // can check which entries were enabled.
    shellverbs::ScriptedMenuRunner menu;
    shellverbs::ScopedMenuRunner scopedMenu(menu);
    DropTargetPtr dst = TargetOf(path("dst"));

    struct Case {
        const char* choice;
        DWORD allowed;
        DWORD dropped;
        QStringList dstAfter;
    } cases[] = {
        {kCancelDropVerb, All, 0, {}},
        {kMoveHereVerb, C | L, 0, {}},  // not enabled: no drop
        {kCopyHereVerb, All, C, {"a.jpg"}},
        {kLinkHereVerb, C | L, L, {"a.jpg", "a.jpg - Link"}},
    };
    // The cases share one folder and run in order: the copy case leaves a.jpg, so the link case
    // must take a free name beside it.
    for (const Case& c : cases) {
        menu.choose = QString::fromLatin1(c.choice);
        const Result result = Drag(*dst, {path("src/a.jpg")}, MK_RBUTTON, c.allowed);
        EXPECT_EQ(result.dropped, c.dropped) << c.choice;
        EXPECT_EQ(Listing(path("dst")), c.dstAfter) << c.choice;
        const auto* move = menu.lastMenu.findByVerb(QString::fromLatin1(kMoveHereVerb));
        ASSERT_TRUE(move);
        // Move is enabled exactly when the source allows it, whatever entry was chosen.
        EXPECT_EQ(move->enabled, bool(c.allowed & M)) << c.choice;
    }
    // Each right-button drop showed one menu, including the case whose chosen move was disabled.
    EXPECT_EQ(menu.runs, 4);
    // The link points at the dragged file and took a free name beside the copy.
    EXPECT_EQ(QFileInfo(path("dst/a.jpg - Link")).symLinkTarget(), path("src/a.jpg"));
    EXPECT_FALSE(QFileInfo(path("dst/a.jpg")).isSymLink());
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "new a");
    EXPECT_EQ(ReadFile(path("src/a.jpg")), "new a");

    // The default entry is the one the keys pick.
    const auto built = BuildDropMenu(C | M, M);
    ASSERT_EQ(built.items.size(), 5u);
    EXPECT_TRUE(built.findByVerb(QString::fromLatin1(kMoveHereVerb))->isDefault);
    EXPECT_FALSE(built.findByVerb(QString::fromLatin1(kLinkHereVerb))->enabled);
    EXPECT_EQ(built.items.back().text, QStringLiteral("Cancel"));
}

TEST_F(DropTargetTest, AMountRootOfMyComputerTakesFilesAsAFolderDoes) {
    // Mounts the dst folder as a volume beside the root, so it is listed under My Computer.
    shell::SetMountPointsOverride({QStringLiteral("/"), path("dst")});
    shell::ItemIdList computer;
    ASSERT_EQ(shell::SHGetSpecialFolderLocation(0, shell::CSIDL_DRIVES, computer), S_OK);
    DropTargetPtr volume;
    // The volume item is appended to My Computer's ID list, the place where a mount root lives.
    ASSERT_EQ(UIObjectOfPIDL(computer + shell::ItemIdList::fromItem(shell::kKindVolume, path("dst")), 0, volume), S_OK);
    EXPECT_EQ(Drag(*volume, {path("src/a.jpg")}, MK_LBUTTON | MK_CONTROL, All).dropped, C);
    EXPECT_EQ(ReadFile(path("dst/a.jpg")), "new a");
    // My Computer itself has no file-system folder to take them.
    DropTargetPtr none;
    EXPECT_TRUE(FAILED(UIObjectOfPIDL(computer, 0, none)));
    EXPECT_FALSE(none);
    // Reset here so that later tests see the default mount points.
    shell::SetMountPointsOverride({});
}

TEST_F(DropTargetTest, TheTrashTakesAMoveAsMoveToTrash) {
    shell::ItemIdList bin;
    ASSERT_EQ(shell::SHGetSpecialFolderLocation(0, shell::CSIDL_BITBUCKET, bin), S_OK);
    DropTargetPtr binTarget;
    ASSERT_EQ(UIObjectOfPIDL(bin, 0, binTarget), S_OK);
    IDropTarget& trashTarget = *binTarget;

    // Without move allowed the trash offers nothing, and no confirmation is asked.
    EXPECT_EQ(Drag(trashTarget, {path("src/a.jpg")}, MK_LBUTTON, C | L).over, 0u);
    EXPECT_TRUE(messages.shown.empty());

    // Yes answers the move-to-trash confirmation.
    messages.answers = {mrYes};
    const Result result = Drag(trashTarget, {path("src/a.jpg")}, MK_LBUTTON, All);
    EXPECT_EQ(result.dropped, M);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("move \"a.jpg\" to the Trash")));
    EXPECT_EQ(Listing(path("src")), QStringList{});
    // The file lands in the trash's files folder under its own name.
    EXPECT_EQ(ReadFile(trash() + QStringLiteral("/files/a.jpg")), "new a");
}

TEST_F(DropTargetTest, AProgramTakesThePathsAsArgumentsAndOtherFilesAreNoTarget) {
    // A script with the owner's execute bit set counts as a program, and the text file beside it
    // does not.
    WriteFile(path("tools/viewer"), "#!/bin/sh\n");
    QFile::setPermissions(path("tools/viewer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteFile(path("src/notes.txt"), "text");
    // Records the starts instead of launching anything, so the file and its arguments can be
    // checked.
    RecordingProgramStartService starts;
    ScopedProgramStartService scopedStarts(starts);

    DropTargetPtr program = TargetOf(path("tools/viewer"));
    ASSERT_TRUE(program);
    const Result result = Drag(*program, {path("src/a.jpg"), path("src/notes.txt")}, MK_LBUTTON, All);
    EXPECT_EQ(result.over, C);  // the files stay where they are
    EXPECT_EQ(result.dropped, C);
    ASSERT_EQ(starts.started.size(), 1u);
    EXPECT_EQ(starts.started[0].file, path("tools/viewer"));
    EXPECT_EQ(starts.started[0].arguments, (QStringList{path("src/a.jpg"), path("src/notes.txt")}));
    // A source that allows only move gets nothing, because a program never moves the files.
    EXPECT_EQ(Drag(*program, {path("src/a.jpg")}, MK_LBUTTON, M).dropped, 0u);

    // A plain text file has no drop target at all, and none of the drags changed src.
    EXPECT_FALSE(TargetOf(path("src/notes.txt")));
    EXPECT_EQ(Listing(path("src")), (QStringList{"a.jpg", "notes.txt"}));
}

}  // namespace
}  // namespace kv::shelldrop
