#pragma once
// The tag tree of the grid search dialog: every tag of the server in a check tree under
// "My Tags". The caller lends it a name list and an id list before each show; it checks the tags
// whose ids are listed and, on OK, fills both lists with the checked tags (a checked tag's
// checked descendants are not listed apart from it).
#include "orvanta/search/int_list.h"
#include "orvanta/search/string_list.h"
#include "orvanta/searchdlg/kv_select_tree_view.h"
#include "platform/com/com_ptr.h"
#include "typelibs/tessaly.h"

#include <QDialog>

class QPushButton;

namespace kv::orvanta {

class TfrmMarkerTree : public QDialog {
    Q_OBJECT
public:
    TfrmMarkerTree(QWidget* owner, ComPtr<IMarker1> marker);

    ComPtr<IStringList> TagNames;
    ComPtr<IIntList> TagIds;

    int ShowModal();
    TKvSelectTreeView* tree() const { return trwMarkerTree; }

private:
    void FormShow();
    void LoadTags();
    void CheckChosenTags();
    void btnOKClick();
    void CollectCheckedTags(QTreeWidgetItem* node);

    ComPtr<IMarker1> Marker;
    TKvSelectTreeView* trwMarkerTree;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

}  // namespace kv::orvanta
