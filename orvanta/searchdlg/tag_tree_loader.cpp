#include "orvanta/searchdlg/tag_tree_loader.h"

#include <algorithm>

namespace kv::orvanta {

namespace {

QString LevelFilter(int32_t parentId) { return QStringLiteral("KeyParent = %1").arg(parentId); }

bool ByText(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return QString::localeAwareCompare(a->text(0), b->text(0)) < 0;
}

void SortChildren(QTreeWidgetItem* node) {
    QList<QTreeWidgetItem*> children = node->takeChildren();
    std::stable_sort(children.begin(), children.end(), ByText);
    node->addChildren(children);
    for (QTreeWidgetItem* child : children)
        SortChildren(child);
}

}  // namespace

void TagTreeLoader::addSubTags(int32_t parentId, QTreeWidgetItem* parentNode, bool stopAtEof) {
    m_path.assign(1, parentId);
    addLevel(parentId, parentNode, stopAtEof);
}

void TagTreeLoader::addLevel(int32_t parentId, QTreeWidgetItem* parentNode, bool stopAtEof) {
    m_tags.setFilter(LevelFilter(parentId));
    if (stopAtEof ? m_tags.eof() : m_tags.recordCount() <= 0)
        return;
    const int32_t count = m_tags.recordCount();
    for (int32_t k = 1; k <= count; ++k) {
        try {
            const int32_t id = m_tags.field(QStringLiteral("KeywordId")).toInt();
            const QString text = m_tags.field(QStringLiteral("Keyword")).toString();
            QTreeWidgetItem* node = m_makeNode(parentNode, text, id);
            if (std::find(m_path.begin(), m_path.end(), id) == m_path.end()) {
                const size_t depth = m_path.size();
                m_path.push_back(id);
                try {
                    addLevel(id, node, stopAtEof);
                } catch (...) {
                    m_path.resize(depth);
                    throw;
                }
                m_path.resize(depth);
            }
        } catch (const std::exception& failure) {
            if (!m_onRecordFailure || !m_onRecordFailure(failure))
                throw;
        }
        m_tags.setFilter(LevelFilter(parentId));
        m_tags.move(k);
    }
}

void SortTreeByText(QTreeWidget* tree) {
    QList<QTreeWidgetItem*> top;
    while (tree->topLevelItemCount() > 0)
        top << tree->takeTopLevelItem(0);
    std::stable_sort(top.begin(), top.end(), ByText);
    tree->addTopLevelItems(top);
    for (QTreeWidgetItem* node : top)
        SortChildren(node);
}

}  // namespace kv::orvanta
