#pragma once
// Builds a tag tree from one recordset of all tags. The records are read once, in one pass, and
// the tree is built from them without recursion: each tag id is placed once (a repeated id is
// one tag, shown where the walk first meets it), ids whose parents run in a circle end the
// walk, and levels deeper than kMaxTagDepth are left out with a message.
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

    // Levels of tags below the node the loader starts from that are shown.
    static constexpr int kMaxTagDepth = 100;

    TagTreeLoader(ado::RecordsetReader& tags, NodeMaker makeNode, RecordFailure onRecordFailure = {})
        : m_tags(tags), m_makeNode(std::move(makeNode)), m_onRecordFailure(std::move(onRecordFailure)) {}

    // Adds the tags below parentId under parentNode, with their subtrees. The recordset's filter
    // is left cleared. (stopAtEof is kept for the callers; every record is read either way.)
    void addSubTags(int32_t parentId, QTreeWidgetItem* parentNode, bool stopAtEof = true);

private:
    ado::RecordsetReader& m_tags;
    NodeMaker m_makeNode;
    RecordFailure m_onRecordFailure;
};

// Sorts every level of the tree by node text with the locale's string comparison.
void SortTreeByText(QTreeWidget* tree);

}  // namespace kv::orvanta
