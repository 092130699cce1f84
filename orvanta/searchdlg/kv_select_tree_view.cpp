/*
 * Each node keeps its tag id, state and image in three user roles of column 0, and its icon is
 * rebuilt from state and image whenever the state is written. With the rules on, setStateIndex
 * first writes the state, then doStateChange pushes it down the subtree and recomputes the
 * ancestors, with the rules suspended meanwhile. A left click on a box cycles the state. Switching
 * the rules on runs applyStates over the whole tree once.
 */
#include "orvanta/searchdlg/kv_select_tree_view.h"

#include "orvanta/searchdlg/marker_images.h"

#include <QMouseEvent>

#include <memory>

namespace kv::orvanta {

namespace {

// The siblings that follow a node, itself first.
std::vector<QTreeWidgetItem*> SiblingsFrom(QTreeWidgetItem* node) {
    std::vector<QTreeWidgetItem*> nodes;
    // A null node gives an empty list.
    if (!node)
        return nodes;
    QTreeWidgetItem* parent = node->parent();
    QTreeWidget* tree = node->treeWidget();
    // The node's own index among its siblings makes the list start with the node itself.
    const int first = parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node);
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = first; i < count; ++i)
        nodes.push_back(parent ? parent->child(i) : tree->topLevelItem(i));
    return nodes;
}

// Switches the rules off for a scope and on again however the scope ends.
class RulesOff {
public:
    // The previous value is restored rather than false, so an enclosing suspension is not lifted
    // early.
    explicit RulesOff(bool& suspended) : m_suspended(suspended), m_previous(suspended) { suspended = true; }
    ~RulesOff() { m_suspended = m_previous; }

private:
    bool& m_suspended;
    bool m_previous;
};

}  // namespace

TKvSelectTreeView::TKvSelectTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    // The 34-pixel width is a 16-pixel box, a 2-pixel gap and a 16-pixel image, matching
    // MarkerIcon's pixmap with the image at x 18.
    setIconSize(QSize(34, 16));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QTreeWidgetItem* TKvSelectTreeView::addNode(QTreeWidgetItem* parent, const QString& text, int32_t data, int state) {
    // Filled in before it joins the tree: each change of an item in the tree is announced to
    // the view, which for a node among many siblings costs a search for its row.
    auto node = std::make_unique<QTreeWidgetItem>();
    node->setText(0, text);
    node->setData(0, kDataRole, data);
    // The image is set before the state because setRawState reads the image role to build the
    // icon.
    node->setData(0, kImageRole, 0);
    setRawState(node.get(), state);
    QTreeWidgetItem* added = node.release();  // owned by the tree from here on
    if (parent)
        parent->addChild(added);
    else
        addTopLevelItem(added);
    return added;
}

int32_t TKvSelectTreeView::nodeData(const QTreeWidgetItem* node) { return node->data(0, kDataRole).toInt(); }

int TKvSelectTreeView::stateIndex(const QTreeWidgetItem* node) {
    const QVariant state = node->data(0, kStateRole);
    // A node whose state was never set reads as -1, which updateParentState counts as unchecked.
    return state.isValid() ? state.toInt() : -1;
}

void TKvSelectTreeView::setImageIndex(QTreeWidgetItem* node, int image) {
    node->setData(0, kImageRole, image);
    // A node outside a TKvSelectTreeView gets an uncached MarkerIcon, so its box is drawn even
    // when boxes are hidden.
    auto* tree = qobject_cast<TKvSelectTreeView*>(node->treeWidget());
    node->setIcon(0, tree ? tree->iconFor(stateIndex(node), image) : MarkerIcon(stateIndex(node), image));
}

void TKvSelectTreeView::setShowsStateBoxes(bool shows) {
    m_showsStateBoxes = shows;
    // Without boxes, iconFor returns only the 16-pixel image, so the extra 18 pixels would be
    // empty space.
    setIconSize(shows ? QSize(34, 16) : QSize(16, 16));
}

QIcon TKvSelectTreeView::iconFor(int state, int image) const {
    // Here a negative image gives an empty icon, and nothing is cached.
    if (!m_showsStateBoxes)
        return image >= 0 ? QIcon(MarkerImage(image)) : QIcon();
    // try_emplace inserts an empty icon only on the first request for a pair; only then is it
    // painted.
    auto [at, made] = m_icons.try_emplace({state, image});
    if (made)
        at->second = MarkerIcon(state, image);
    return at->second;
}

void TKvSelectTreeView::setRawState(QTreeWidgetItem* node, int state) {
    node->setData(0, kStateRole, state);
    const QVariant image = node->data(0, kImageRole);
    // A node with no image role yet is drawn with image 0.
    node->setIcon(0, iconFor(state, image.isValid() ? image.toInt() : 0));
}

void TKvSelectTreeView::setStateIndex(QTreeWidgetItem* node, int state) {
    setRawState(node, state);
    // States 3, -1 and 0 are only written. A call made while a propagation is running, with the
    // rules suspended, also only writes.
    if (m_stateRecursion && !m_rulesSuspended && (state == 1 || state == 2))
        doStateChange(node);
}

void TKvSelectTreeView::doStateChange(QTreeWidgetItem* node) {
    // Suspends the rules so any setStateIndex reached during the propagation does not start a
    // nested one.
    RulesOff off(m_rulesSuspended);
    pushStateDown(node);
    if (node->parent())
        updateParentState(node->parent());
}

void TKvSelectTreeView::pushStateDown(QTreeWidgetItem* node) {
    const int state = stateIndex(node);
    // An ignored node passes nothing to its children.
    if (state == m_stateIgnore)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        const int childState = stateIndex(child);
        // A child that already has the parent's state is skipped along with its subtree. For
        // example, an already checked child keeps an unchecked grandchild unchecked.
        if (childState == state || childState == m_stateIgnore)
            continue;
        setRawState(child, state);
        pushStateDown(child);
    }
}

void TKvSelectTreeView::updateParentState(QTreeWidgetItem* node) {
    for (; node; node = node->parent()) {
        // An ignored ancestor stops the walk, so it and every node above it keep their states.
        if (stateIndex(node) == m_stateIgnore)
            return;
        int unchecked = 0, checked = 0, partly = 0;
        const int children = node->childCount();
        for (int i = 0; i < children; ++i) {
            switch (stateIndex(node->child(i))) {
            // Undecided children count as unchecked. State 0 and other values count toward
            // nothing, though they remain in the children total.
            case -1:
            case 1: ++unchecked; break;
            case 2: ++checked; break;
            case 3: ++partly; break;
            default: break;
            }
        }
        // Examples: children {1,1} give 1; {2,2} give 2; {2,1} give 3. A lone checked child fails
        // the children > 1 test and gives 3, and so do children that all have state 0.
        int state = 3;
        if (unchecked > 0 && checked == 0 && partly == 0)
            state = 1;
        else if (checked == children && children > 1)
            state = 2;
        // The parent is written raw, so its new state is not pushed back down; the loop then moves
        // one level up.
        setRawState(node, state);
    }
}

// A checked node propagates through doStateChange, which also covers its subtree, so the walk does
// not descend into it. An undecided node becomes unchecked, and any other node that is not ignored
// has its children walked.
void TKvSelectTreeView::applyStates(QTreeWidgetItem* first) {
    for (QTreeWidgetItem* node : SiblingsFrom(first)) {
        const int state = stateIndex(node);
        if (state == m_stateIgnore)
            continue;
        if (state == 2) {
            doStateChange(node);
            continue;
        }
        if (state == -1)
            setRawState(node, 1);
        if (node->childCount() > 0)
            applyStates(node->child(0));
    }
}

void TKvSelectTreeView::setStateRecursion(bool on) {
    // Setting the same value again does not rerun applyStates.
    if (on == m_stateRecursion)
        return;
    m_stateRecursion = on;
    if (on && topLevelItemCount() > 0)
        applyStates(topLevelItem(0));
}

bool TKvSelectTreeView::isOnStateBox(QTreeWidgetItem* node, const QPoint& point) const {
    if (!node)
        return false;
    const QRect row = visualItemRect(node);
    // The box is the first 16 pixels of the node's icon, which starts at the row's left edge
    // plus the item's margin.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The hit zone runs from the row's left edge to left + margin + 18. With a metric of 1, for
    // example, the margin is 2 and clicks with x < left + 20 count.
    return row.contains(point) && point.x() >= row.left() && point.x() < row.left() + margin + 16 + 2;
}

void TKvSelectTreeView::mousePressEvent(QMouseEvent* event) {
    // The base handles the press first, so selection and the current item change as usual.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_stateRecursion)
        return;
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    if (!node || !isOnStateBox(node, event->position().toPoint()))
        return;
    const int state = stateIndex(node);
    if (state == m_stateIgnore)
        return;
    // Cycles 1→2, 2→1 and 3→1; -1 goes to 0, and 0 goes to 1 unless 0 is the ignored state, which
    // it is by default.
    setStateIndex(node, state + 1 > 2 ? 1 : state + 1);
}

}  // namespace kv::orvanta
