// The main window's flyer command: the selected files handed to the flyer server.
#include <QEventLoop>
#include <QTimer>

#include "explorer/listview/explorer_list_view.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_handles.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/widgets/focus_return.h"

namespace kv::viewer {

void TfmViewer::pmiFlyerClick() {
    const QList<int> rows = ExplorerListView->SelectedRows();  // in list order
    if (rows.isEmpty()) {
        MessageDlg(QStringLiteral("Select files before you execute this command"), MsgDlgType::Information, mbOK);
        return;
    }
    QStringList paths;
    for (int row : rows) paths.append(ExplorerListView->GetItemPath(row));
    const FocusReturn focusReturn;
    Rivuz.MakeFlyer(paths, HandleOf(this), [this] {
        if (FlyerPauseMs <= 0) return;
        QEventLoop pause;
        QTimer::singleShot(FlyerPauseMs, &pause, &QEventLoop::quit);
        pause.exec();
    });
}

}  // namespace kv::viewer
