#pragma once
// Keeps the keys with a modal dialog from the moment it opens. A window manager may hand the
// activation to the window the dialog blocks (a message box or a menu closed just before the
// dialog mapped), and every key sent there is dropped until the user clicks into the dialog.
#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace kv::rerozed {

class ModalFocus : public QObject {
public:
    // Lives as long as `dialog`; `start`, when given, has the focus when the dialog opens.
    ModalFocus(QDialog* dialog, QWidget* start);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Activates the dialog again, or the box it has open in turn.
    void takeBack();

    QDialog* m_dialog;
    QPointer<QWidget> m_start;
    QPointer<QWidget> m_owner;
};

}  // namespace kv::rerozed
