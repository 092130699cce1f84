/*
 * Tests the check-box tree view and the two tag pickers built on it. The RuleTree fixture builds a
 * small tree with state rules switched on; tests set states and compare the flattened "name=state"
 * list from States, where 0 is no box, 1 unchecked, 2 checked and 3 partly checked. TagPicker
 * tests run TSelectMarkersDlg against the fixture's fake server and use WhenModal to act while the
 * dialog is shown. They then check the loaded tree, its states, the server calls and any messages.
 * WhenPopup answers context menus from a polling timer, and the MarkerTree test checks the names
 * and ids a TfrmMarkerTree form hands back.
 */
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "orvanta/search/int_list.h"
#include "orvanta/search/string_list.h"
#include "orvanta/searchdlg/frm_marker_tree.h"
#include "orvanta/searchdlg/select_markers_dlg.h"
#include "orvanta/searchdlg/tag_tree_loader.h"
#include "orvanta/searchdlg/tests/dialog_test_support.h"

namespace {

using namespace kv::orvanta;
using kv::ComPtr;
using kv::test::NodeNamed;
using kv::test::States;
using kv::test::Texts;
using kv::test::WhenModal;

// Sends a press and then a release straight to the widget, without the event queue. The press
// lists the button as held; the release lists no held buttons, as after a real click.
void Click(QWidget* widget, Qt::MouseButton button, QPoint point) {
    QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), button, button, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, widget->mapToGlobal(point), button, {}, {});
    QApplication::sendEvent(widget, &release);
}

// A check tree with rules on: root (no box) > A > (B, C > D); root > E > F (E's only child).
struct RuleTree {
    // Each RuleTree owns its own view, so every case and test starts from the same seven nodes.
    TKvSelectTreeView tree;
    // Every node gets -1 as its last argument. The first case shows that once the rules are on,
    // all of these read as unchecked (1).
    RuleTree() {
        auto* root = tree.addNode(nullptr, "root", -1, -1);
        auto* a = tree.addNode(root, "A", 1, -1);
        tree.addNode(a, "B", 2, -1);
        auto* c = tree.addNode(a, "C", 3, -1);
        tree.addNode(c, "D", 4, -1);
        auto* e = tree.addNode(root, "E", 5, -1);
        tree.addNode(e, "F", 6, -1);
        // The root is given state 0 after the rules are on, and every case expects it to stay 0:
        // it has no box and never joins the parent recomputation.
        tree.setStateRecursion(true);
        tree.setStateIndex(root, 0);
    }
    // Finds the node by its text; each text in this tree is unique.
    void set(const char* text, int state) { tree.setStateIndex(NodeNamed(&tree, text), state); }
};

// Each case applies its steps in order to a fresh tree. For example, {"D",2} checks D, C's only
// child, so C becomes 3. A then holds B=1 and C=3, so A becomes 3 too.
TEST(TKvSelectTreeView, StateRulesPushDownAndRecomputeParents) {
    struct Step {
        const char* node;
        int state;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        QStringList states;
    };
    const Case cases[] = {
        {"switching the rules on makes every undecided node unchecked", {},
         {"root=0", "A=1", "B=1", "C=1", "D=1", "E=1", "F=1"}},
        {"checking a parent checks its subtree", {{"A", 2}},
         {"root=0", "A=2", "B=2", "C=2", "D=2", "E=1", "F=1"}},
        {"unchecking one child leaves the parent partly checked", {{"A", 2}, {"C", 1}},
         {"root=0", "A=3", "B=2", "C=1", "D=1", "E=1", "F=1"}},
        {"checking it again checks the parent", {{"A", 2}, {"C", 1}, {"C", 2}},
         {"root=0", "A=2", "B=2", "C=2", "D=2", "E=1", "F=1"}},
        {"an only child checked leaves its parent partly checked", {{"F", 2}},
         {"root=0", "A=1", "B=1", "C=1", "D=1", "E=3", "F=2"}},
        {"partly checked climbs every ancestor", {{"D", 2}},
         {"root=0", "A=3", "B=1", "C=3", "D=2", "E=1", "F=1"}},
        {"unchecking a partly checked node unchecks its subtree", {{"D", 2}, {"B", 2}, {"A", 1}},
         {"root=0", "A=1", "B=1", "C=1", "D=1", "E=1", "F=1"}},
    };
    // A new RuleTree for each case keeps one case's steps from reaching the next.
    for (const Case& c : cases) {
        RuleTree t;
        for (const Step& step : c.steps)
            t.set(step.node, step.state);
        EXPECT_EQ(States(&t.tree), c.states) << c.what;
    }
}

// The node is clicked at the same x offset as its state box. isOnStateBox is asserted first, so a
// layout change fails here and not in the state checks.
TEST(TKvSelectTreeView, LeftClickOnTheBoxCyclesTheNodeUnderTheMouse) {
    RuleTree t;
    t.tree.resize(300, 300);
    t.tree.expandAll();
    t.tree.show();
    // D checked makes C partly checked (3), which gives the click cycle a known start: 3, then 1,
    // then 2.
    t.set("D", 2);  // C partly checked
    QTreeWidgetItem* c = NodeNamed(&t.tree, "C");
    const QRect row = t.tree.visualItemRect(c);
    const QPoint box(row.left() + 8, row.center().y());
    ASSERT_TRUE(t.tree.isOnStateBox(c, box));

    // A right click is dispatched like a left click but must leave the state unchanged.
    Click(t.tree.viewport(), Qt::RightButton, box);
    EXPECT_EQ(TKvSelectTreeView::stateIndex(c), 3) << "only the left button toggles";
    // A left click on a partly checked node unchecks it and pushes 1 down to D, so the whole tree
    // is back to all unchecked.
    Click(t.tree.viewport(), Qt::LeftButton, box);
    EXPECT_EQ(States(&t.tree), QStringList({"root=0", "A=1", "B=1", "C=1", "D=1", "E=1", "F=1"}));
    Click(t.tree.viewport(), Qt::LeftButton, box);
    EXPECT_EQ(TKvSelectTreeView::stateIndex(c), 2);
    EXPECT_EQ(TKvSelectTreeView::stateIndex(NodeNamed(&t.tree, "D")), 2);

    // Two pixels inside the row's right edge falls on the text, away from the box.
    Click(t.tree.viewport(), Qt::LeftButton, QPoint(row.right() - 2, row.center().y()));
    EXPECT_EQ(TKvSelectTreeView::stateIndex(c), 2) << "a click on the text selects without toggling";
    const QRect rootRow = t.tree.visualItemRect(t.tree.topLevelItem(0));
    // The root's row is clicked at the same box offset, yet its state stays 0.
    Click(t.tree.viewport(), Qt::LeftButton, QPoint(rootRow.left() + 8, rootRow.center().y()));
    EXPECT_EQ(TKvSelectTreeView::stateIndex(t.tree.topLevelItem(0)), 0) << "the root has no box";
}

// Runs TSelectMarkersDlg against the DialogTest fake server. selection stands for the tags the
// caller already picked.
class TagPicker : public kv::test::DialogTest {
protected:
    // The caller's selection tree holding the given tag ids as top-level nodes.
    TKvSelectTreeView selection;
    // Each id becomes a top-level node with the id as both its text and its data, the form the
    // picker reads its selection from.
    void select(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids)
            selection.addNode(nullptr, QString::number(id), id, 0);
    }
    // Asks the fake server's IUnknown for IMarker2, the newer of the two interfaces the picker can
    // load from.
    ComPtr<IMarker2> marker2() {
        ComPtr<IMarker2> marker;
        kv::ComPtr<IUnknown>(unknown(server.get())).queryInterface(IID_IMarker2, &marker);
        return marker;
    }
};

// The ids 7 and 4 are picked; the expected states show they are Alps and Ben. Their parents Travel
// and Family then come out partly checked (3), and the other tags come out unchecked.
TEST_F(TagPicker, LoadsTheSortedTreeAndChecksTheSelection) {
    TSelectMarkersDlg picker(nullptr);
    picker.Marker2 = marker2();
    select({7, 4});
    picker.SelectedTags = &selection;
    // A missing translation file with language 0 leaves the designed texts, such as the root "My
    // Tags".
    picker.TranslateTexts("/nowhere/Searcher.mld", 0);
    // The callback runs while the dialog is modal: it grabs an image of it and accepts, so
    // ShowModal returns Accepted.
    WhenModal<TSelectMarkersDlg>([](TSelectMarkersDlg* shown) {
        kv::test::Grab(shown, "select_markers_dlg");
        shown->accept();
    });
    ASSERT_EQ(picker.ShowModal(), QDialog::Accepted);

    EXPECT_EQ(Texts(picker.tree()), QStringList({"My Tags", "  Family", "    Anna", "    Ben", "      Ben junior",
                                                 "    Cleo", "  Travel", "    Alps", "  Zoo"}));
    EXPECT_EQ(States(picker.tree()),
              QStringList({"My Tags=0", "Family=3", "Anna=1", "Ben=2", "Ben junior=2", "Cleo=1", "Travel=3",
                           "Alps=2", "Zoo=1"}));
    // The whole tree comes from a single GetKeywords call on IMarker2.
    EXPECT_EQ(server->calls, QStringList({"IMarker2.GetKeywords"}));

    // A checked parent comes back as one top-level node with its whole subtree.
    picker.tree()->setStateIndex(NodeNamed(picker.tree(), "Family"), 2);
    TKvSelectTreeView target;
    // Family is now checked, so it is copied as one node carrying its subtree. Travel is only
    // partly checked, so just its checked child Alps is copied, still holding its data 7.
    picker.CopyCheckedTags(&target);
    EXPECT_EQ(Texts(&target), QStringList({"Family", "  Anna", "  Ben", "    Ben junior", "  Cleo", "Alps"}));
    EXPECT_EQ(TKvSelectTreeView::nodeData(target.topLevelItem(1)), 7);
}

// The server is rebuilt without IMarker2, and only Marker1 is set, so the picker must fall back to
// it.
TEST_F(TagPicker, UsesTheOlderInterfaceWhenTheNewerIsMissing) {
    server = makeServer({.marker2 = false});
    TSelectMarkersDlg picker(nullptr);
    kv::ComPtr<IUnknown>(unknown(server.get())).queryInterface(IID_IMarker1, &picker.Marker1);
    // The tree is loaded even though the dialog is rejected.
    WhenModal<TSelectMarkersDlg>([](TSelectMarkersDlg* shown) { shown->reject(); });
    picker.ShowModal();
    // The older interface is called with -1, the same value that RepeatedIdsAreOneTagAndCirclesEnd
    // names as the root's id.
    EXPECT_EQ(server->calls, QStringList({"IMarker1.GetKeywords(-1)"}));
    EXPECT_EQ(picker.tree()->topLevelItem(0)->childCount(), 3);
}

// A failing result makes the picker show the server's last error text under the caption "Error",
// and it leaves the tree empty.
TEST_F(TagPicker, AReportedFailureShowsTheServersTextAndLoadsNothing) {
    server->keywordsResult = int32_t(0x80004005);
    server->lastErrorText = "Tag table is locked.";
    TSelectMarkersDlg picker(nullptr);
    picker.Marker2 = marker2();
    WhenModal<TSelectMarkersDlg>([](TSelectMarkersDlg* shown) { shown->accept(); });
    picker.ShowModal();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Tag table is locked.");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_FALSE(picker.tagsLoaded());
    EXPECT_EQ(picker.tree()->topLevelItemCount(), 0);
}

TEST_F(TagPicker, RepeatedIdsAreOneTagAndCirclesEnd) {
    // Ids repeat, so Loop(20) > Again(21) > Loop(20) would run in a circle, and a tag whose id
    // is the root's -1 would be its own child. A repeated id is one tag, placed where it is met
    // first.
    server->addTag({20, "Loop", -1});
    // Again sits under Loop. The SQL row then adds a second Loop record under Again, which closes
    // the circle 20 > 21 > 20.
    server->addTag({21, "Again", 20});
    // Odd's id equals its own parent id of -1.
    server->addTag({-1, "Odd", -1});
    server->runSql("INSERT INTO Keywords VALUES (20, 'Loop', 21)");
    // Two records for each of 24 ids, each under both tags of the level above: read as a tree
    // of every path, that is 2^13 nodes.
    for (int32_t level = 0; level < 12; ++level)
        for (int32_t twin = 0; twin < 2; ++twin)
            for (int32_t parent = 0; parent < 2; ++parent)
                server->addTag({100 + level * 2 + twin, QStringLiteral("Twin %1.%2").arg(level).arg(twin),
                                level == 0 ? 4 : 100 + (level - 1) * 2 + parent});
    // Level 0 twins hang under tag 4 (Ben). For example, level 3 twin 1 has id 107 and one record
    // under each of 104 and 105.
    TSelectMarkersDlg picker(nullptr);
    picker.Marker2 = marker2();
    WhenModal<TSelectMarkersDlg>([](TSelectMarkersDlg* shown) { shown->accept(); });
    picker.ShowModal();
    QTreeWidgetItem* loop = NodeNamed(picker.tree(), "Loop");
    ASSERT_TRUE(loop);
    ASSERT_EQ(loop->childCount(), 1);
    EXPECT_EQ(loop->child(0)->text(0), "Again");
    // The second Loop record is skipped because id 20 is already placed, so the circle stops after
    // one turn.
    EXPECT_EQ(loop->child(0)->childCount(), 0) << "Loop is already in the tree";
    EXPECT_EQ(NodeNamed(picker.tree(), "Odd")->childCount(), 0);
    const QStringList texts = Texts(picker.tree());
    // Each of the 24 twin ids appears once, however many paths reach it.
    EXPECT_EQ(texts.filter("Twin").size(), 24);
    EXPECT_EQ(texts.filter("Loop").size(), 1);
    // Cycles and repeated ids end quietly, and the twin chain is too shallow to hit the depth cap,
    // so no message is shown.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TagPicker, AChainDeeperThanTheCapIsCutWithAMessage) {
    // Level 1 (id 1000) hangs under the root's -1, and each later level hangs under the one
    // before. This makes one chain 50 levels past the cap.
    constexpr int32_t kLength = TagTreeLoader::kMaxTagDepth + 50;
    for (int32_t i = 0; i < kLength; ++i)
        server->addTag({1000 + i, QStringLiteral("Level %1").arg(i + 1), i == 0 ? -1 : 1000 + i - 1});
    TSelectMarkersDlg picker(nullptr);
    picker.Marker2 = marker2();
    WhenModal<TSelectMarkersDlg>([](TSelectMarkersDlg* shown) { shown->accept(); });
    picker.ShowModal();
    // Level kMaxTagDepth is the deepest node kept; the next level and everything below it are
    // dropped.
    EXPECT_TRUE(NodeNamed(picker.tree(), QStringLiteral("Level %1").arg(TagTreeLoader::kMaxTagDepth)));
    EXPECT_FALSE(NodeNamed(picker.tree(), QStringLiteral("Level %1").arg(TagTreeLoader::kMaxTagDepth + 1)));
    // The cut is reported once, not once for every dropped level.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Some tags are nested more than 100 levels deep. The deeper levels are not shown.");
}

TEST_F(TagPicker, NativeLanguagesKeepTheDesignedTexts) {
    // Both languages 0 and 1 keep the designed texts even when the translation file is missing.
    for (int32_t language : {0, 1}) {
        TSelectMarkersDlg picker(nullptr);
        picker.TranslateTexts("/nowhere/Searcher.mld", language);
        EXPECT_EQ(picker.rootText(), "My Tags");
        EXPECT_EQ(picker.expandText(), "Expand");
        EXPECT_EQ(picker.windowTitle(), "Tags");
    }
}

// Answers the next popup menu: records which commands are enabled, then triggers the one named
// (or none).
void WhenPopup(QStringList* enabled, QString choose) {
    // Parented to qApp so it outlives the calling scope; it deletes itself once a menu is handled.
    // It polls every 10 ms because the menu runs its own event loop inside the right click, so the
    // caller gets control back only after the menu closes.
    auto* timer = new QTimer(qApp);  // ends itself
    QObject::connect(timer, &QTimer::timeout, timer, [timer, enabled, choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No popup yet: the timer keeps running and tries again on its next tick.
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        enabled->clear();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isEnabled())
                *enabled << action->text();
            if (action->text() == choose)
                chosen = action;
        }
        // An empty choose matches no action, so nothing is triggered and the menu just closes.
        if (chosen)
            chosen->trigger();
        // Closing ends the menu's loop, which lets the pending Click return to the test.
        menu->close();
    });
    timer->start(10);
}

TEST_F(TagPicker, RightClickOffersExpandOrCollapseForTheNodeUnderTheMouse) {
    TSelectMarkersDlg picker(nullptr);
    picker.Marker2 = marker2();
    WhenModal<TSelectMarkersDlg>([](TSelectMarkersDlg* shown) {
        TKvSelectTreeView* tree = shown->tree();
        QWidget* viewport = tree->viewport();
        QTreeWidgetItem* travel = NodeNamed(tree, "Travel");
        // Zoo is made current so the test can check that a right click on Travel doesn't leave the
        // selection moved.
        tree->setCurrentItem(NodeNamed(tree, "Zoo"));
        QStringList enabled;

        WhenPopup(&enabled, {});
        // Five pixels above the viewport's bottom-left corner lies below the last row, so no node
        // is under the mouse.
        Click(viewport, Qt::RightButton, QPoint(5, viewport->height() - 5));
        EXPECT_TRUE(enabled.isEmpty()) << "empty space: both greyed";

        WhenPopup(&enabled, "Expand");
        // Travel starts collapsed, so only Expand is offered.
        Click(viewport, Qt::RightButton, tree->visualItemRect(travel).center());
        EXPECT_EQ(enabled, QStringList({"Expand"}));
        EXPECT_TRUE(travel->isExpanded());
        EXPECT_EQ(tree->currentItem()->text(0), "Zoo") << "the selection comes back after the menu";

        WhenPopup(&enabled, "Collapse");
        Click(viewport, Qt::RightButton, tree->visualItemRect(travel).center());
        EXPECT_EQ(enabled, QStringList({"Collapse"}));
        EXPECT_FALSE(travel->isExpanded());
        shown->reject();
    });
    picker.ShowModal();
}

// Uses the DialogTest fake server with TfrmMarkerTree.
class MarkerTree : public kv::test::DialogTest {};

// Id 4 is Ben, so Ben and Ben junior start checked. Checking Travel then makes the form hand back
// Ben, Travel and Zoo in tree order; Travel's children are not listed because their parent is
// checked.
TEST_F(MarkerTree, ChecksTheChosenTagsAndHandsBackCheckedParentsOnly) {
    ComPtr<IMarker1> marker;
    kv::ComPtr<IUnknown>(unknown(server.get())).queryInterface(IID_IMarker1, &marker);
    TfrmMarkerTree form(nullptr, marker);
    auto names = NewStringList();
    auto ids = NewIntList();
    ids->Add(4);
    ids->Add(8);
    form.TagNames = names;
    form.TagIds = ids;
    WhenModal<TfrmMarkerTree>([](TfrmMarkerTree* shown) {
        EXPECT_EQ(TKvSelectTreeView::stateIndex(NodeNamed(shown->tree(), "Ben junior")), 2)
            << "a chosen tag's subtree is checked with it";
        kv::test::Grab(shown, "marker_tree_form");
        shown->tree()->setStateIndex(NodeNamed(shown->tree(), "Travel"), 2);
        // Pressing the OK button, not calling accept, runs the form's own code that writes back
        // TagNames and TagIds.
        shown->findChild<QPushButton*>("btnOK")->click();
    });
    ASSERT_EQ(form.ShowModal(), QDialog::Accepted);
    EXPECT_EQ(names->GetText(), "Ben\r\nTravel\r\nZoo");
    // The ids come back as space-separated text in the same order as the names, so Travel is 2 and
    // Zoo is 8.
    EXPECT_EQ(ids->GetText(), " 4 2 8");
    EXPECT_EQ(server->calls, QStringList({"IMarker1.GetKeywords(-1)"}));
}

}  // namespace
