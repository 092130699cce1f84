#pragma once
// A tree of tags with three-state check boxes. Each node has a state index (1 unchecked,
// 2 checked, 3 partly checked, -1 undecided, 0 no box) and carries its tag id as data. While
// StateRecursion is on, a node set to 1 or 2 pushes its state into its subtree and its
// ancestors are recomputed; a node in the StateIgnore state is left alone and stops both.
#include <QIcon>
#include <QTreeWidget>

#include <map>
#include <utility>

namespace kv::orvanta {

class TKvSelectTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TKvSelectTreeView(QWidget* parent = nullptr);

    static constexpr int kDataRole = Qt::UserRole;
    static constexpr int kStateRole = Qt::UserRole + 1;
    static constexpr int kImageRole = Qt::UserRole + 2;

    // A new node with its text, data, image 0 and state, at the top level when parent is null.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int32_t data, int state);

    static int32_t nodeData(const QTreeWidgetItem* node);
    static int stateIndex(const QTreeWidgetItem* node);
    // Sets the state; with the rules on, states 1 and 2 propagate as described above.
    void setStateIndex(QTreeWidgetItem* node, int state);
    static void setImageIndex(QTreeWidgetItem* node, int image);

    bool stateRecursion() const { return m_stateRecursion; }
    // Switching the rules on applies them to the whole tree.
    void setStateRecursion(bool on);
    int stateIgnore() const { return m_stateIgnore; }
    void setStateIgnore(int state) { m_stateIgnore = state; }

    // A tree that only lists tags (no boxes at all) gives its icons no room for a box.
    void setShowsStateBoxes(bool shows);

    // The box of the node under a left-button press: where clicks toggle it.
    bool isOnStateBox(QTreeWidgetItem* node, const QPoint& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setRawState(QTreeWidgetItem* node, int state);
    void doStateChange(QTreeWidgetItem* node);
    void pushStateDown(QTreeWidgetItem* node);
    void updateParentState(QTreeWidgetItem* node);
    void applyStates(QTreeWidgetItem* first);

    QIcon iconFor(int state, int image) const;

    bool m_showsStateBoxes = true;
    // Icons by (state, image): a tree of many tags shares a handful of them.
    mutable std::map<std::pair<int, int>, QIcon> m_icons;
    bool m_stateRecursion = false;
    bool m_rulesSuspended = false;
    int m_stateIgnore = 0;
};

}  // namespace kv::orvanta
