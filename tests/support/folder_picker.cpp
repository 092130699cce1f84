#include "tests/support/folder_picker.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "tests/support/wait_until.h"

namespace kv::test {

QLineEdit* OpenEditor(const QAbstractItemView& view) {
    for (QLineEdit* editor : view.viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible()) return editor;
    return nullptr;
}

PickerEdits ProbePickerEdits(QFileDialog& dialog, const QString& entry) {
    PickerEdits edits;
    dialog.setDirectory(QFileInfo(entry).absolutePath());
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return edits;
    const QModelIndex index = model->index(entry);
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->model() != model || !view->isVisible()) continue;  // the side bar and the combo's list
        // The entry is read in the background: an edit can start only once it is listed.
        WaitUntil([&] { return model->index(entry).isValid() && !model->data(index).toString().isEmpty(); });
        view->setFocus();
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_F2);
        if (!OpenEditor(*view)) view->edit(index);
        if (QLineEdit* editor = OpenEditor(*view)) {
            edits.renameStarts = true;
            QTest::keyClick(editor, Qt::Key_Escape);
        }
    }
    // The commands of the views' context menu, as the dialog enables them when the menu opens
    // (it runs the menu modally: it is read and closed from inside).
    if (auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"))) {
        const QRect rect = view->visualRect(index);
        if (rect.isValid()) {
            QTimer poll;
            int tries = 0;
            QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
                QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu && ++tries < 500) return;
                poll.stop();
                if (!menu) return;
                for (QAction* action : menu->actions()) {
                    const QString text = action->text().remove(QLatin1Char('&'));
                    if (text == QLatin1String("Rename")) edits.renameOffered = action->isEnabled();
                    if (text == QLatin1String("Delete")) edits.deleteOffered = action->isEnabled();
                }
                menu->close();
            });
            poll.start(10);
            QMetaObject::invokeMethod(view, "customContextMenuRequested", Q_ARG(QPoint, rect.center()));
        }
    }
    return edits;
}

}  // namespace kv::test
