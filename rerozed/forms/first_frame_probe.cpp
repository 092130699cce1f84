#include "rerozed/forms/first_frame_probe.h"

#include <QEvent>

#include <cstdio>
#include <cstdlib>

#include "rerozed/forms/picture_view.h"
#include "rerozed/forms/frm_viewer.h"

namespace kv::rerozed {

bool FirstFrameProbe::Requested() { return qEnvironmentVariableIsSet("KESTROVA_EXIT_AFTER_FIRST_PAINT"); }

FirstFrameProbe::FirstFrameProbe(TfrmViewer& window) : QObject(&window) {
    // The measurement ends at the painted picture: tearing the program down is no part of its start.
    OnFirstFrame = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    for (PictureView* view : {window.ltPreview, window.imgAnimatedPreview})
        if (view->widget()) view->widget()->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_endQueued) {
        // The end waits until the picture area has finished painting.
        m_endQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { if (OnFirstFrame) OnFirstFrame(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kv::rerozed
