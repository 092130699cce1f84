#include "viewer/tests/verbs_probe.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressDialog>

#include "explorer/listview/explorer_list_view.h"
#include "platform/routines/orvanta_routines.h"
#include "viewer/forms/fm_viewer.h"
#include "viewer/forms/viewer_program.h"

namespace kv::viewer {

using namespace kv::explorer;

namespace {
// How long a step may take before the probe notes that nothing came.
constexpr qint64 kStepDeadlineMs = 15000;

QString ReportFile() { return qEnvironmentVariable("KESTROVA_VERBS_PROBE"); }

// Viewer's main runs unchanged; the probe joins its window once the window exists.
void StartProbe() {
    if (ReportFile().isEmpty()) return;
    auto* wait = new QTimer(QCoreApplication::instance());
    wait->setInterval(20);
    QObject::connect(wait, &QTimer::timeout, wait, [wait] {
        if (!fmViewer) return;
        new VerbsProbe(*fmViewer);
        wait->stop();
        wait->deleteLater();
    });
    wait->start();
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)

VerbsProbe::VerbsProbe(TfmViewer& window) : QObject(&window), m_window(window) {
    m_poll.setInterval(20);
    connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
    m_poll.start();
    m_stepClock.start();
}

int VerbsProbe::firstRow(bool wantPicture, bool wantFolder) const {
    TGXExplorerListView& list = *m_window.ExplorerListView;
    for (int row = 0; row < list.ItemList().Count(); ++row) {
        if (list.IsFolderItem(row) != wantFolder) continue;
        if (wantFolder) return row;
        if (OrvantaRoutines::IsImageFile(list.GetItemPath(row)) == wantPicture) return row;
    }
    return -1;
}

// The click and the paste run their own event loops; started from the poll's own tick they would
// hold the poll still (a timer does not fire inside its own slot), so they start afresh.
void VerbsProbe::later(void (VerbsProbe::*step)()) {
    m_step = Step::Busy;
    QMetaObject::invokeMethod(this, [this, step] { (this->*step)(); }, Qt::QueuedConnection);
}

void VerbsProbe::poll() {
    const bool late = m_stepClock.elapsed() > kStepDeadlineMs;
    switch (m_step) {
    case Step::WaitForFolder:
        if (m_window.StartFolderRestored() && firstRow(true, false) >= 0) {
            later(&VerbsProbe::rightClickPicture);
        } else if (late) {
            m_report << QStringLiteral("folder: not listed");
            finish();
        }
        break;
    case Step::WaitForMenu:
        if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            noteMenu();
        } else if (late) {
            m_report << QStringLiteral("menu: none");
            later(&VerbsProbe::paste);
        }
        break;
    case Step::Paste:
        notePasteWindow();
        break;
    case Step::Busy:
    case Step::Done:
        break;
    }
}

void VerbsProbe::rightClickPicture() {
    TGXExplorerListView& list = *m_window.ExplorerListView;
    const int row = firstRow(true, false);
    list.SetSelectedRows({row});
    QAbstractItemView* view = list.CurrentView();
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    const QPoint global = view->viewport()->mapToGlobal(at);
    m_step = Step::WaitForMenu;
    m_stepClock.restart();
    // A person's right click: the menu opens as the button is released.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &release);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, global);
    QCoreApplication::sendEvent(view->viewport(), &menu);
}

void VerbsProbe::noteMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList items;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) items << action->text().remove(QLatin1Char('&'));
    m_report << QStringLiteral("menu: ") + items.join(QLatin1Char('|'));
    // The entry runs its verb: Copy, chosen as a person chooses it, puts the file on the clipboard.
    QApplication::clipboard()->clear();
    QAction* copy = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Copy")) copy = action;
    if (!copy) {
        m_report << QStringLiteral("chosen: no Copy entry");
        menu->close();
        later(&VerbsProbe::paste);
        return;
    }
    menu->setActiveAction(copy);
    QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &choose);
    // The menu's loop ends and the verb runs once this tick is over.
    QTimer::singleShot(0, this, [this] {
        QStringList copied;
        if (const QMimeData* data = QApplication::clipboard()->mimeData())
            for (const QUrl& url : data->urls()) copied << url.toLocalFile();
        m_report << QStringLiteral("chosen: Copy -> ") + copied.join(QLatin1Char('|'));
        later(&VerbsProbe::paste);
    });
    m_step = Step::Busy;
}

void VerbsProbe::paste() {
    TGXExplorerListView& list = *m_window.ExplorerListView;
    const int file = firstRow(false, false), folder = firstRow(false, true);
    if (file < 0 || folder < 0) {
        m_report << QStringLiteral("paste: no file and folder to paste with");
        finish();
        return;
    }
    list.SetSelectedRows({file});
    if (!list.CopySelected()) m_report << QStringLiteral("copy: refused");
    list.SetSelectedRows({folder});
    m_step = Step::Paste;
    m_stepClock.restart();
    // Returns when the paste has ended: the poll goes on meanwhile and looks for its window.
    list.InvokeSelectedVerb(QStringLiteral("paste"));
    if (m_step == Step::Paste) m_report << QStringLiteral("progress: none");
    finish();
}

void VerbsProbe::notePasteWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        if (!progress || !progress->isVisible()) continue;
        m_report << QStringLiteral("progress: ") + progress->windowTitle();
        m_step = Step::Done;
        progress->cancel();
        return;
    }
}

void VerbsProbe::finish() {
    m_step = Step::Done;
    m_poll.stop();
    QFile report(ReportFile());
    if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
        report.write((m_report.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    QCoreApplication::exit(0);
}

}  // namespace kv::viewer
