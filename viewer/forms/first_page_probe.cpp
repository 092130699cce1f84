#include "viewer/forms/first_page_probe.h"

#include <QAbstractItemView>
#include <QEvent>

#include <cstdio>
#include <cstdlib>

#include "explorer/listview/explorer_list_view.h"
#include "viewer/forms/fm_viewer.h"

namespace kv::viewer {

using namespace kv::explorer;

bool FirstPageProbe::Requested() { return qEnvironmentVariableIsSet("KESTROVA_EXIT_AFTER_FIRST_PAINT"); }

FirstPageProbe::FirstPageProbe(TfmViewer& window) : QObject(&window), m_window(window) {
    // The measurement ends at the painted page: tearing the program down is no part of its start.
    OnFirstPage = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    // Either view may be the current one; both viewports are watched.
    for (QAbstractItemView* view : window.ExplorerListView->findChildren<QAbstractItemView*>())
        view->viewport()->installEventFilter(this);
}

bool FirstPageProbe::PageComplete() const {
    if (!m_window.StartFolderRestored()) return false;
    TGXExplorerListView& list = *m_window.ExplorerListView;
    if (list.ViewStyleEx() != gvsThumb) return true;
    int first = 0, last = -1;
    list.VisibleRange(first, last);
    for (int row = first; row <= last && row < list.ItemList().Count(); ++row)
        if (list.ItemList().Items(row)->ThumbIndex == 0) return false;
    return true;
}

bool FirstPageProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_done && !m_endQueued &&
        watched == m_window.ExplorerListView->CurrentView()->viewport() && PageComplete()) {
        // What is complete as the paint begins is what it draws; the end waits until it has.
        m_endQueued = true;
        QMetaObject::invokeMethod(this, [this] { EndAfterPaint(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FirstPageProbe::EndAfterPaint() {
    m_done = true;
    if (OnFirstPage) OnFirstPage();
}

}  // namespace kv::viewer
