#pragma once
// Builds a tag tree level by level from one recordset of all tags, re-filtering it on
// "KeyParent = id" for each level. An id already on the path from the root is not descended
// into again, so tags whose parents run in a circle cannot recurse without end.
#include "orvanta/searchdlg/kv_select_tree_view.h"
#include "platform/ado/recordset_reader.h"

#include <functional>

namespace kv::orvanta {

class TagTreeLoader {
public:
    // Makes the node of one record below parent (the caller chooses its state).
    using NodeMaker = std::function<QTreeWidgetItem*(QTreeWidgetItem* parent, const QString& text, int32_t id)>;
    // Called when reading one record fails; answers whether to go on with the next.
    using RecordFailure = std::function<bool(const std::exception& failure)>;

    TagTreeLoader(ado::RecordsetReader& tags, NodeMaker makeNode, RecordFailure onRecordFailure = {})
        : m_tags(tags), m_makeNode(std::move(makeNode)), m_onRecordFailure(std::move(onRecordFailure)) {}

    // Adds the tags below parentId under parentNode, with their subtrees. With stopAtEof the
    // level ends at once when no record is left; otherwise when RecordCount is 0 or less.
    void addSubTags(int32_t parentId, QTreeWidgetItem* parentNode, bool stopAtEof = true);

private:
    void addLevel(int32_t parentId, QTreeWidgetItem* parentNode, bool stopAtEof);

    ado::RecordsetReader& m_tags;
    NodeMaker m_makeNode;
    RecordFailure m_onRecordFailure;
    std::vector<int32_t> m_path;
};

// Sorts every level of the tree by node text with the locale's string comparison.
void SortTreeByText(QTreeWidget* tree);

}  // namespace kv::orvanta
