#pragma once
// The print preview window: the pages of a job under the preview's toolbar. Every command on the
// toolbar is reached by the keyboard (Tab to a button, Return or Space presses it; Ctrl+P prints,
// as the button's tip says), and the window opens at a size that shows the whole toolbar within
// the screen, in more rows where one would be wider than the screen.
#include <QPrintPreviewDialog>

class QAction;
class QToolBar;
class QToolButton;

namespace kv::viewer {

class PrintPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    PrintPreview(QPrinter* printer, QWidget* parent = nullptr);

    QAction* PrintAction() const { return m_print; }
    QAction* PageSetupAction() const { return m_pageSetup; }
    // The button of an action on the toolbar (in whichever row it stands).
    QToolButton* ButtonOf(QAction* action) const;
    // The toolbar's rows: one, or more on a screen too narrow for one.
    QList<QToolBar*> ToolbarRows() const;

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the window for its toolbar and its screen's free area, splitting the toolbar first
    // when that area is narrower than it.
    void FitToScreen();
    void SplitToolbar(int room);
    void MakeButtonsReachable(QToolBar* bar);

    QAction* m_print = nullptr;
    QAction* m_pageSetup = nullptr;
    bool m_fitted = false;
};

}  // namespace kv::viewer
