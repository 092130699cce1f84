#pragma once
// The tag picker of the page search dialog: every tag of the server in a three-state check tree
// under "My Tags". It starts with the caller's selected tags checked and hands the checked tags
// back by copying each, with its whole subtree, into the caller's tree.
#include "orvanta/searchdlg/kv_select_tree_view.h"
#include "platform/com/com_ptr.h"
#include "typelibs/tessaly.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace kv::orvanta {

class TSelectMarkersDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectMarkersDlg(QWidget* owner);

    ComPtr<IMarker2> Marker2;  // used when set
    ComPtr<IMarker1> Marker1;  // used when Marker2 is not set
    // The caller's tree; its top-level nodes are checked at show time. Null for none.
    QTreeWidget* SelectedTags = nullptr;

    void TranslateTexts(const QString& dictionary, int32_t language);
    // Loads the tags, checks the selected ones and runs the dialog. A failure while loading
    // other than the server's own reported one leaves by an exception.
    int ShowModal();
    // True once the tags were loaded (the tree has its root).
    bool tagsLoaded() const { return m_loaded; }
    // Each checked tag whose ancestors are not checked becomes a top-level node of target, with
    // its subtree.
    void CopyCheckedTags(TKvSelectTreeView* target) const;

    TKvSelectTreeView* tree() const { return m_trvTags; }
    QString rootText() const { return m_rootText; }
    QString expandText() const { return m_expandText; }
    QString collapseText() const { return m_collapseText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void LoadTags();
    void CheckSelectedTags();
    void showTreePopup(const QPoint& point);

    TKvSelectTreeView* m_trvTags;
    QLabel* lbHelpString;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
    QString m_rootText = QStringLiteral("My Tags");
    QString m_expandText = QStringLiteral("Expand");
    QString m_collapseText = QStringLiteral("Collapse");
    QTreeWidgetItem* m_popupNode = nullptr;
    bool m_loaded = false;
};

}  // namespace kv::orvanta
