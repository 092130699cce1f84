#include "orvanta/searchdlg/tag_tree_loader.h"

#include "platform/win/message_dialog.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace kv::orvanta {

namespace {

bool ByText(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return QString::localeAwareCompare(a->text(0), b->text(0)) < 0;
}

struct Tag {
    int32_t id;
    QString text;
};

// One walk step: the children of `parentId` still to place under `node`.
struct Level {
    QTreeWidgetItem* node;
    const QList<Tag>* children;
    qsizetype next;
    int depth;
};

}  // namespace

void TagTreeLoader::addSubTags(int32_t parentId, QTreeWidgetItem* parentNode, bool) {
    // One pass over all records: a filter per level would read the whole set once per tag.
    QHash<int32_t, QList<Tag>> childrenOf;
    m_tags.setFilter(QString());
    if (!m_tags.eof())
        m_tags.moveFirst();
    while (!m_tags.eof()) {
        try {
            const int32_t id = m_tags.field(QStringLiteral("KeywordId")).toInt();
            const QString text = m_tags.field(QStringLiteral("Keyword")).toString();
            const int32_t parent = m_tags.field(QStringLiteral("KeyParent")).toInt();
            childrenOf[parent].append(Tag{id, text});
        } catch (const std::exception& failure) {
            if (!m_onRecordFailure || !m_onRecordFailure(failure))
                throw;
        }
        m_tags.moveNext();
    }

    // Depth first, in record order, with an explicit stack: a chain of any length cannot
    // exhaust the call stack.
    QSet<int32_t> placed;
    QSet<int32_t> descended{parentId};
    bool tooDeep = false;
    std::vector<Level> stack;
    static const QList<Tag> kNone;
    const auto top = childrenOf.constFind(parentId);
    stack.push_back(Level{parentNode, top == childrenOf.cend() ? &kNone : &*top, 0, 1});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children->size()) {
            stack.pop_back();
            continue;
        }
        const Tag& tag = (*level.children)[level.next++];
        if (placed.contains(tag.id))
            continue;  // the same tag again, under this parent or another
        placed.insert(tag.id);
        QTreeWidgetItem* node = m_makeNode(level.node, tag.text, tag.id);
        const auto children = childrenOf.constFind(tag.id);
        if (children == childrenOf.cend() || descended.contains(tag.id))
            continue;
        if (level.depth >= kMaxTagDepth) {
            tooDeep = true;
            continue;
        }
        descended.insert(tag.id);
        const int depth = level.depth + 1;  // `level` is not used after the push
        stack.push_back(Level{node, &*children, 0, depth});
    }
    if (tooDeep)
        kv::ShowMessageBox(QStringLiteral("Some tags are nested more than %1 levels deep. The deeper levels are not "
                                          "shown.")
                               .arg(kMaxTagDepth),
                           QString());
}

void SortTreeByText(QTreeWidget* tree) {
    // Level by level with a work list, as deep trees must not exhaust the call stack.
    QList<QTreeWidgetItem*> top;
    while (tree->topLevelItemCount() > 0)
        top << tree->takeTopLevelItem(0);
    std::stable_sort(top.begin(), top.end(), ByText);
    tree->addTopLevelItems(top);
    std::vector<QTreeWidgetItem*> pending(top.begin(), top.end());
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        QList<QTreeWidgetItem*> children = node->takeChildren();
        std::stable_sort(children.begin(), children.end(), ByText);
        node->addChildren(children);
        pending.insert(pending.end(), children.begin(), children.end());
    }
}

}  // namespace kv::orvanta
