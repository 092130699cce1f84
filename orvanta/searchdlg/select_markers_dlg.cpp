/*
 * Implements the tag picker. On show it asks the server for every tag, through Marker2 if set and
 * else Marker1, then builds the tree under one root node with TagTreeLoader and sorts it. It then
 * checks the nodes whose data matches the caller's top-level tag ids, and m_loaded guards that
 * step, so nothing is checked after a load the server refused. After the dialog closes, the caller
 * reads the result with CopyCheckedTags, which only reads this tree. A right click on the tree
 * opens an Expand/Collapse menu with the translated texts.
 */
#include "orvanta/searchdlg/select_markers_dlg.h"

#include "orvanta/searchdlg/searcher_routines.h"
#include "orvanta/searchdlg/tag_tree_loader.h"
#include "orvanta/translator/translator.h"
#include "platform/com/error_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::orvanta {

namespace {

// Falls back to the designed text when the translation comes back empty, so a missing entry never
// blanks a caption.
QString Translated(const QString& text) {
    QString translated;
    TranslateString(text, translated);
    return translated.isEmpty() ? text : translated;
}

// Copies every descendant of from below to, keeping each node's text, node data and image index.
void CopyDescendants(const QTreeWidgetItem* from, TKvSelectTreeView* target, QTreeWidgetItem* to) {
    for (int i = 0; i < from->childCount(); ++i) {
        const QTreeWidgetItem* child = from->child(i);
        QTreeWidgetItem* copy = target->addNode(to, child->text(0), TKvSelectTreeView::nodeData(child), 0);
        TKvSelectTreeView::setImageIndex(copy, child->data(0, TKvSelectTreeView::kImageRole).toInt());
        CopyDescendants(child, target, copy);
    }
}

// Walks depth first over node's children. A child at state index 2 becomes a top-level node of
// target with its whole subtree, and the walk does not go below it; any other child is searched
// further. Example: with only Ben checked under Family, target gets Ben > Ben junior.
void CopyChecked(const QTreeWidgetItem* node, TKvSelectTreeView* target) {
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        if (TKvSelectTreeView::stateIndex(child) == 2) {
            QTreeWidgetItem* top = target->addNode(nullptr, child->text(0), TKvSelectTreeView::nodeData(child), 0);
            CopyDescendants(child, target, top);
        } else {
            CopyChecked(child, target);
        }
    }
}

// Pre-order search returning the first node, node itself included, whose data equals data; null
// when none does.
QTreeWidgetItem* FindByData(QTreeWidgetItem* node, int32_t data) {
    if (TKvSelectTreeView::nodeData(node) == data)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (QTreeWidgetItem* found = FindByData(node->child(i), data))
            return found;
    return nullptr;
}

// Collapses the children before the parent, so every level below is closed, not only the node
// shown.
void CollapseWithDescendants(QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i)
        CollapseWithDescendants(node->child(i));
    node->setExpanded(false);
}

// Closes the recordset however loading ends; a failure to close must not hide the first one.
class ClosingReader {
public:
    explicit ClosingReader(ado::RecordsetReader& reader) : m_reader(reader) {}
    ~ClosingReader() {
        try {
            m_reader.close();
        } catch (...) {
        }
    }

private:
    ado::RecordsetReader& m_reader;
};

}  // namespace

TSelectMarkersDlg::TSelectMarkersDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TSelectMarkersDlg"));
    setWindowTitle(QStringLiteral("Tags"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(SearchDialogFont());
    resize(318, 374);

    m_trvTags = new TKvSelectTreeView(this);
    m_trvTags->setObjectName(QStringLiteral("m_trvTags"));
    m_trvTags->setMinimumSize(161, 30);
    m_trvTags->setStateIgnore(0);
    // Filtering the viewport's presses lets a right click open the popup instead of reaching the
    // tree.
    m_trvTags->viewport()->installEventFilter(this);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("m_panBottom"));
    bottom->setFixedHeight(34);
    lbHelpString = new QLabel(QStringLiteral("Click on the tags you would like to search for."), bottom);
    lbHelpString->setObjectName(QStringLiteral("lbHelpString"));
    lbHelpString->setWordWrap(true);
    lbHelpString->setStyleSheet(QStringLiteral("color: navy"));
    m_btnOk = new QPushButton(QStringLiteral("OK"), bottom);
    m_btnOk->setObjectName(QStringLiteral("m_btnOk"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), bottom);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(4, 2, 3, 2);
    buttons->addWidget(lbHelpString, 1);
    buttons->addWidget(m_btnOk);
    buttons->addSpacing(5);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_trvTags, 1);
    layout->addWidget(bottom);
}

void TSelectMarkersDlg::TranslateTexts(const QString& dictionary, int32_t language) {
    // Native languages keep the designed texts and open no dictionary; only the texts held in
    // members are reset.
    if (IsNativeLanguage(language)) {
        m_rootText = QStringLiteral("My Tags");
        m_expandText = QStringLiteral("Expand");
        m_collapseText = QStringLiteral("Collapse");
        return;
    }
    StartTranslation(dictionary, language);
    setWindowTitle(Translated(QStringLiteral("Tags")));
    m_rootText = Translated(QStringLiteral("My Tags"));
    m_btnOk->setText(Translated(QStringLiteral("OK")));
    m_btnCancel->setText(Translated(QStringLiteral("Cancel")));
    lbHelpString->setText(Translated(QStringLiteral("Click on the tags you would like to search for.")));
    m_expandText = Translated(QStringLiteral("Expand"));
    m_collapseText = Translated(QStringLiteral("Collapse"));
    StopTranslation();
}

// Loading and checking run before exec, so an exception from loading leaves before the dialog is
// shown.
int TSelectMarkersDlg::ShowModal() {
    FormShow();
    return exec();
}

void TSelectMarkersDlg::FormShow() {
    // LoadTags clears the tree, which deletes its nodes, so an old popup pointer would dangle.
    m_popupNode = nullptr;
    LoadTags();
    CheckSelectedTags();
}

void TSelectMarkersDlg::LoadTags() {
    // m_loaded stays false until the tree is complete, so an early return or an exception keeps
    // CheckSelectedTags off a partial tree.
    m_loaded = false;
    m_trvTags->setStateRecursion(false);
    m_trvTags->clear();
    ComPtr<IKvRecordset> recordset;
    if (Marker2) {
        int32_t result = 0;
        OleCheck(Marker2->GetKeywords(recordset.put(), &result), Marker2.get(), IID_IMarker2);
        // A negative result is the server's own failure: its text is shown, and loading ends
        // before the root node exists, leaving m_loaded false.
        if (result < 0) {
            Bstr text;
            OleCheck(Marker2->GetLastError(text.out()), Marker2.get(), IID_IMarker2);
            ShowErrorBox(text.toQString());
            return;
        }
    } else if (Marker1) {
        OleCheck(Marker1->GetKeywords(-1, recordset.put()), Marker1.get(), IID_IMarker1);
    } else {
        throw EOleError(QStringLiteral("Interface not supported"), E_NOINTERFACE);
    }
    ado::RecordsetReader tags(recordset);
    {
        ClosingReader closing(tags);
        // The root carries data -1, the parent id the loader starts from, so tags whose parent is
        // -1 land directly under it.
        QTreeWidgetItem* root = m_trvTags->addNode(nullptr, m_rootText, -1, -1);
        if (tags.recordCount() > 0) {
            TagTreeLoader loader(tags, [this](QTreeWidgetItem* parent, const QString& text, int32_t id) {
                return m_trvTags->addNode(parent, text, id, -1);
            });
            loader.addSubTags(-1, root);
        }
    }
    m_trvTags->setStateRecursion(true);
    SortTreeByText(m_trvTags);
    // With a single top-level node, sorting leaves the root at index 0.
    QTreeWidgetItem* root = m_trvTags->topLevelItem(0);
    root->setExpanded(true);
    m_trvTags->setStateIndex(root, 0);
    m_trvTags->setCurrentItem(root);
    m_loaded = true;
}

void TSelectMarkersDlg::CheckSelectedTags() {
    if (!SelectedTags || !m_loaded)
        return;
    // Ids are collected first; each one found anywhere under the root is set to state 2, and an id
    // absent from the loaded tags is skipped.
    std::vector<int32_t> ids;
    for (int i = 0; i < SelectedTags->topLevelItemCount(); ++i)
        ids.push_back(TKvSelectTreeView::nodeData(SelectedTags->topLevelItem(i)));
    QTreeWidgetItem* root = m_trvTags->topLevelItem(0);
    for (int32_t id : ids)
        if (QTreeWidgetItem* node = FindByData(root, id))
            m_trvTags->setStateIndex(node, 2);
}

void TSelectMarkersDlg::CopyCheckedTags(TKvSelectTreeView* target) const {
    // Starting at the root's children keeps the root itself out of target.
    if (m_trvTags->topLevelItemCount() > 0)
        CopyChecked(m_trvTags->topLevelItem(0), target);
}

bool TSelectMarkersDlg::eventFilter(QObject* watched, QEvent* event) {
    // Right presses are consumed and never reach the tree; every other event goes on as usual.
    if (watched == m_trvTags->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            showTreePopup(mouse->position().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSelectMarkersDlg::showTreePopup(const QPoint& point) {
    QTreeWidgetItem* node = m_trvTags->itemAt(point);
    // The clicked node is current only while the menu is open; the previous current node comes
    // back after menu.exec returns.
    QTreeWidgetItem* previous = m_trvTags->currentItem();
    if (node)
        m_trvTags->setCurrentItem(node);
    // Held in a member for the action handlers; null when the click hit no node, which disables
    // both actions.
    m_popupNode = node;
    QMenu menu(this);
    QAction* expand = menu.addAction(m_expandText);
    QAction* collapse = menu.addAction(m_collapseText);
    expand->setData(130);  // the commands' numbers, as the popup's owner knows them
    collapse->setData(131);
    expand->setEnabled(node && !node->isExpanded());
    collapse->setEnabled(node && node->isExpanded());
    connect(expand, &QAction::triggered, this, [this] {
        if (m_popupNode)
            m_trvTags->expandRecursively(m_trvTags->indexFromItem(m_popupNode));
    });
    connect(collapse, &QAction::triggered, this, [this] {
        if (m_popupNode)
            CollapseWithDescendants(m_popupNode);
    });
    // exec blocks until the menu closes, and a chosen action runs before it returns, while
    // m_popupNode still names the clicked node.
    menu.exec(m_trvTags->viewport()->mapToGlobal(point));
    if (previous)
        m_trvTags->setCurrentItem(previous);
}

}  // namespace kv::orvanta
