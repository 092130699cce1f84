#pragma once
// The grid of the grid search dialog: a two-column table whose in-place editor sits inside the
// cell by margins the dialog sets per field, and which tells the dialog when an editor closes
// (the editor lost the focus or was ended).
#include <QTableWidget>

#include <functional>

namespace kv::orvanta {

class KvStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit KvStringGrid(QWidget* parent = nullptr);

    // Margins (pixels) of the next editor inside its cell; 1 and 1 at first.
    void SetEditorMargins(int left, int right);
    int leftMargin() const { return m_leftMargin; }
    int rightMargin() const { return m_rightMargin; }
    // Called with the cell of an editor that has just closed.
    void SetEditorExitCallback(std::function<void(int row, int column)> callback) { m_exit = std::move(callback); }
    // The open editor, or nullptr.
    QWidget* editor() const;
    void openEditor();
    void closeEditorCommitting();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    int m_leftMargin = 1;
    int m_rightMargin = 1;
    std::function<void(int, int)> m_exit;
};

}  // namespace kv::orvanta
