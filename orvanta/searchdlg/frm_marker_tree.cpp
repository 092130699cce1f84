/*
 * Shows the marker server's keywords as a check tree under a "My Tags" root, ticks those whose ids
 * are in TagIds, and on OK rewrites TagIds and TagNames from the ticked nodes. ShowModal runs
 * FormShow before exec, so each showing rebuilds the tree from the server (LoadTags) and then
 * re-applies the ticks (CheckChosenTags). Both lists are optional: every step that touches one
 * first checks it for null.
 */
#include "orvanta/searchdlg/frm_marker_tree.h"

#include "orvanta/searchdlg/tag_tree_loader.h"
#include "platform/com/error_info.h"
#include "platform/win/message_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::orvanta {

namespace {

void ShowMessage(const QString& text) { kv::ShowMessageBox(text, QString()); }

// The iterator walks the whole tree parents-first, so the result holds nodes at every depth, not
// only top-level ones.
std::vector<QTreeWidgetItem*> InIndexOrder(QTreeWidget* tree) {
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        nodes.push_back(*it);
    return nodes;
}

}  // namespace

TfrmMarkerTree::TfrmMarkerTree(QWidget* owner, ComPtr<IMarker1> marker) : QDialog(owner), Marker(std::move(marker)) {
    setObjectName(QStringLiteral("TfrmMarkerTree"));
    setWindowTitle(QStringLiteral("Tags"));
    resize(319, 345);
    setMinimumSize(300, 263);

    trwMarkerTree = new TKvSelectTreeView(this);
    trwMarkerTree->setObjectName(QStringLiteral("trwMarkerTree"));
    trwMarkerTree->setStateIgnore(0);
    trwMarkerTree->setStateRecursion(true);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(41);
    btnOK = new QPushButton(QStringLiteral("OK"), panel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmMarkerTree::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addSpacing(20);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(trwMarkerTree, 1);
    layout->addWidget(panel);
}

int TfrmMarkerTree::ShowModal() {
    // The tree is rebuilt and re-ticked before exec, so a second showing reflects the current
    // server data and the lists as they stand now.
    FormShow();
    return exec();
}

void TfrmMarkerTree::FormShow() {
    LoadTags();
    try {
        CheckChosenTags();
        if (trwMarkerTree->topLevelItemCount() > 0)
            trwMarkerTree->topLevelItem(0)->setExpanded(true);
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("Error : ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMarkerTree::LoadTags() {
    try {
        ComPtr<IKvRecordset> recordset;
        // Any exception from here on lands in the catch at the end, which shows its text; the code
        // after the catch still runs on a partly built tree.
        OleCheck(Marker->GetKeywords(-1, recordset.put()), Marker.get(), IID_IMarker1);
        ado::RecordsetReader tags(recordset);
        tags.moveFirst();
        // Closes the reader whenever the try block is left, normally or by an exception, and
        // swallows any error from close so it cannot escape the destructor or hide the first
        // error.
        struct Closer {
            ado::RecordsetReader& tags;
            ~Closer() {
                try {
                    tags.close();
                } catch (...) {
                }
            }
        } closer{tags};
        trwMarkerTree->clear();
        // The root carries id -1, which CheckChosenTags skips, so the root itself is never
        // pre-ticked.
        QTreeWidgetItem* root = trwMarkerTree->addNode(nullptr, QStringLiteral("My Tags"), -1, 0);
        // Only records whose KeyParent is -1 pass the filter; loading starts from them, below the
        // root.
        tags.setFilter(QStringLiteral("KeyParent = -1"));
        if (tags.recordCount() > 0) {
            TagTreeLoader loader(
                tags,
                [this](QTreeWidgetItem* parent, const QString& text, int32_t id) {
                    return trwMarkerTree->addNode(parent, text, id, 1);
                },
                [](const std::exception& failure) {
                    // A failure reported by the loader is shown as "Error 2003: <message>." and
                    // the callback returns true to the loader.
                    kv::ShowMessageBox(QStringLiteral("Error %1: %2.").arg(QStringLiteral("2003"),
                                                                           QString::fromUtf8(failure.what())),
                                       QString());
                    return true;
                });
            loader.addSubTags(-1, root, false);
        }
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
    }
    // Runs even after a failed load, so whatever part of the tree exists still gets a current item
    // and is sorted.
    if (trwMarkerTree->topLevelItemCount() > 0)
        trwMarkerTree->setCurrentItem(trwMarkerTree->topLevelItem(0));
    SortTreeByText(trwMarkerTree);
}

void TfrmMarkerTree::CheckChosenTags() {
    // With no id list lent, nothing is pre-ticked.
    if (!TagIds)
        return;
    for (QTreeWidgetItem* node : InIndexOrder(trwMarkerTree)) {
        int32_t index = -1;
        // The root (data -1) is skipped; state 2 is the same state CollectCheckedTags reads as
        // chosen.
        if (TKvSelectTreeView::nodeData(node) != -1 && TagIds->IndexOf(TKvSelectTreeView::nodeData(node), index))
            trwMarkerTree->setStateIndex(node, 2);
    }
}

void TfrmMarkerTree::btnOKClick() {
    // Clearing first makes the result replace the earlier choice. Cancel goes to reject instead,
    // so it leaves both lists as they were.
    if (TagNames)
        TagNames->Clear();
    if (TagIds)
        TagIds->Clear();
    if (trwMarkerTree->topLevelItemCount() > 0)
        CollectCheckedTags(trwMarkerTree->topLevelItem(0));
    accept();
}

void TfrmMarkerTree::CollectCheckedTags(QTreeWidgetItem* node) {
    // A node in state 2 is taken and its subtree is skipped; otherwise its children are searched.
    // For example, a ticked "Travel" with a ticked child "Rome" yields only "Travel".
    if (TKvSelectTreeView::stateIndex(node) == 2) {
        if (TagIds)
            TagIds->Add(TKvSelectTreeView::nodeData(node));
        if (TagNames)
            TagNames->Add(node->text(0));
        return;
    }
    for (int i = 0; i < node->childCount(); ++i)
        CollectCheckedTags(node->child(i));
}

}  // namespace kv::orvanta
