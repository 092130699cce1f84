/*
 * Tests the effect arithmetic. It checks how a key state picks one of copy, move or link within
 * the source's allowed set, and how Qt buttons, modifiers and actions map onto the shell's bits.
 * It also checks which effects a payload allows: plain file URLs allow all three, while shell
 * item-ID lists allow what their folder permits.
 */
#include "platform/shelldrop/drop_effects.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shellverbs/id_list_array.h"
#include "platform/shellverbs/tests/verbs_fixture.h"

namespace kv::shelldrop {
namespace {
using shellverbs::test::WriteFile;

// The table shows that with no modifier the pick is move on the same volume and copy across
// volumes, falling back to another allowed effect when that one is missing. Ctrl asks for copy,
// Shift for move and Ctrl+Shift for link, and an asked-for effect that is not allowed gives 0
// instead of a fallback; e.g. Ctrl+Shift with C|M yields 0.
TEST(PreferredDropEffect, KeysPickTheirEffectAndNothingTheSourceDoesNotAllow) {
    constexpr DWORD C = DROPEFFECT_COPY, M = DROPEFFECT_MOVE, L = DROPEFFECT_LINK, All = kAllDropEffects;
    struct Case {
        DWORD keys;
        DWORD allowed;
        bool sameVolume;
        DWORD expected;
    } cases[] = {
        {MK_LBUTTON, All, true, M},                          // same volume: move
        {MK_LBUTTON, All, false, C},                         // across volumes: copy
        {MK_LBUTTON | MK_CONTROL, All, true, C},
        {MK_LBUTTON | MK_SHIFT, All, false, M},
        {MK_LBUTTON | MK_CONTROL | MK_SHIFT, All, true, L},
        {MK_LBUTTON, C | L, true, C},                        // no move allowed: the next one
        {MK_LBUTTON, M, false, M},
        {MK_LBUTTON, L, true, L},
        {MK_LBUTTON | MK_SHIFT, C | L, true, 0},             // a key never widens the source's set
        {MK_LBUTTON | MK_CONTROL, M, true, 0},
        {MK_LBUTTON | MK_CONTROL | MK_SHIFT, C | M, true, 0},
        {MK_LBUTTON, 0, true, 0},
        {MK_RBUTTON, All | DROPEFFECT_SCROLL, true, M},      // only the three effects count
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreferredDropEffect(c.keys, c.allowed, c.sameVolume), c.expected)
            << "keys " << c.keys << " allowed " << c.allowed << " same volume " << c.sameVolume;
}

TEST(KeyStateOf, ButtonsAndModifiersBecomeTheShellsBits) {
    // Each button and modifier maps bit by bit, so combined flags give the OR of their shell bits.
    EXPECT_EQ(KeyStateOf(Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier), MK_LBUTTON | MK_CONTROL | MK_SHIFT);
    EXPECT_EQ(KeyStateOf(Qt::RightButton | Qt::MiddleButton, Qt::NoModifier), MK_RBUTTON | MK_MBUTTON);
    EXPECT_EQ(EffectsOf(Qt::CopyAction | Qt::LinkAction), DROPEFFECT_COPY | DROPEFFECT_LINK);
}

class DataObjectEffectsTest : public shellverbs::test::SandboxTest {
protected:
    // The volume case overrides the mount points; restoring them after each test keeps the
    // override from reaching later tests.
    void TearDown() override { shell::SetMountPointsOverride({}); }

    // Builds a Shell IDList Array payload from a parent folder's ID list and the children's IDs,
    // the form a shell data object carries.
    static QByteArray ArrayOf(const shell::ItemIdList& parent, const QList<shell::ItemIdList>& children) {
        shellverbs::IdListArray array;
        array.parent = parent.bytes();
        for (const shell::ItemIdList& child : children) array.children.append(child.bytes());
        return shellverbs::EncodeIdListArray(array);
    }
};

TEST_F(DataObjectEffectsTest, ForeignDataAllowsAllThreeAndShellItemsWhatTheirFolderSays) {
    WriteFile(path("src/a.jpg"), "a");
    QMimeData foreign;
    foreign.setUrls({QUrl::fromLocalFile(path("src/a.jpg"))});
    DWORD effects = 0;
    ASSERT_EQ(DataObjectEffects(&foreign, effects), S_OK);
    EXPECT_EQ(effects, kAllDropEffects);

    // Files of a writable folder can go anywhere.
    shell::ItemIdList srcPidl, filePidl;
    ASSERT_TRUE(shell::GetPIDLFromPath(0, path("src"), srcPidl));
    ASSERT_TRUE(shell::GetPIDLFromPath(0, path("src/a.jpg"), filePidl));
    QMimeData files;
    // Only the file's last ID goes in, because the children are held relative to the src parent.
    files.setData(QString::fromLatin1(shellverbs::kShellIdListArrayFormat), ArrayOf(srcPidl, {filePidl.last()}));
    ASSERT_EQ(DataObjectEffects(&files, effects), S_OK);
    EXPECT_EQ(effects, kAllDropEffects);

    // A mount point can be copied from and linked to, never moved.
    shell::SetMountPointsOverride({QStringLiteral("/"), folder("volume")});
    shell::ItemIdList computer;
    // The volume is given as a child of the drives folder, which makes it a mount root rather than
    // a plain folder.
    ASSERT_EQ(shell::SHGetSpecialFolderLocation(0, shell::CSIDL_DRIVES, computer), S_OK);
    QMimeData volume;
    volume.setData(QString::fromLatin1(shellverbs::kShellIdListArrayFormat),
                   ArrayOf(computer, {shell::ItemIdList::fromItem(shell::kKindVolume, path("volume"))}));
    ASSERT_EQ(DataObjectEffects(&volume, effects), S_OK);
    EXPECT_EQ(effects, DROPEFFECT_COPY | DROPEFFECT_LINK);

    QMimeData damaged;
    // A damaged array payload must fail instead of falling back to some set of effects.
    damaged.setData(QString::fromLatin1(shellverbs::kShellIdListArrayFormat), QByteArray("\x05\0\0\0", 4));
    EXPECT_TRUE(FAILED(DataObjectEffects(&damaged, effects)));
}

}  // namespace
}  // namespace kv::shelldrop
