#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

#include "explorer/listview/explorer_list_view.h"
#include "explorer/listview/tests/list_view_fixture.h"
#include "explorer/pathcombo/path_combo_box.h"
#include "platform/shell/fake_shell_folder.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/tests/qstring_printer.h"

using namespace kv::explorer;
using namespace kv::shell;

namespace {

QString ShownPath(const TGXPathComboBox& combo) { return PathFromPIDL(combo.CurrentPIDL()); }

}  // namespace

TEST(ListViewPathCombo, TheBoxFollowsTheListAndPickingBindsTheList) {
    const QString dir = test::MakeFolder("combo-link", {"a.jpg"}, {"inner"});
    TGXExplorerListView view;
    view.SetDirectory(dir + "/inner");
    TGXPathComboBox combo;

    // Linking hands the folder already bound to the box.
    view.SetPathComboBox(&combo);
    EXPECT_EQ(view.PathComboBox(), &combo);
    EXPECT_EQ(ShownPath(combo), dir + "/inner");
    EXPECT_EQ(combo.currentText(), dir + "/inner");

    view.SetDirectory(dir);
    EXPECT_EQ(ShownPath(combo), dir);

    // Picking an entry of the unfolded path binds the list to it.
    view.SetDirectory(dir + "/inner");
    const int parentEntry = combo.findText(dir);
    ASSERT_GE(parentEntry, 0);
    emit combo.activated(parentEntry);
    EXPECT_EQ(view.Directory(), dir);
    EXPECT_EQ(test::Sorted(test::RowNames(view)), QStringList({"a.jpg", "inner"}));

    // The desktop entry binds the desktop folder itself.
    emit combo.activated(0);
    EXPECT_TRUE(view.FolderPIDL().isEmpty());
    EXPECT_FALSE(view.FolderPIDL().isNull());
    EXPECT_NE(view.Folder(), nullptr);

    // Typing a path in the address style binds it too.
    combo.SetStyle(psAddress);
    combo.lineEdit()->setText(dir + "/inner");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo.lineEdit(), &enter);
    EXPECT_EQ(view.Directory(), dir + "/inner");
}

TEST(ListViewPathCombo, AFolderTheBoxCannotShowStillBindsTheList) {
    const QString dir = test::MakeFolder("combo-no-place", {"a.jpg"});
    TGXExplorerListView view;
    TGXPathComboBox combo;
    view.SetPathComboBox(&combo);
    view.SetDirectory(dir);

    // A virtual folder below the desktop that the box never listed.
    const ItemIdList nowhere = ItemIdList::fromItem(kKindVirtualItem, QStringLiteral("Nowhere"));
    auto fake = std::make_shared<FakeShellFolder>(nowhere);
    EXPECT_NO_THROW(view.SetFolderandPIDL(fake, nowhere));
    EXPECT_EQ(view.FolderPIDL(), nowhere);
    EXPECT_EQ(ShownPath(combo), dir);
}

TEST(ListViewPathCombo, UnlinkingAndDestructionLeaveNoDanglingLink) {
    const QString dir = test::MakeFolder("combo-lifetime", {}, {"inner"});
    auto combo = std::make_unique<TGXPathComboBox>();
    TGXPathComboBox other;
    {
        TGXExplorerListView view;
        view.SetDirectory(dir);
        view.SetPathComboBox(combo.get());

        // The box left behind no longer moves the list.
        view.SetPathComboBox(&other);
        emit combo->activated(0);
        EXPECT_EQ(view.Directory(), dir);
        EXPECT_EQ(ShownPath(other), dir);

        // A box destroyed first unlinks itself.
        {
            TGXPathComboBox shortLived;
            view.SetPathComboBox(&shortLived);
        }
        EXPECT_EQ(view.PathComboBox(), nullptr);
        view.SetDirectory(dir + "/inner");
        view.SetPathComboBox(&other);
    }
    // The list is gone: picking in its box calls nothing.
    emit other.activated(0);
    EXPECT_TRUE(other.CurrentPIDL().isEmpty());
}
