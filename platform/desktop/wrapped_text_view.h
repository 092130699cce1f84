#pragma once
// Read-only text that looks like a label and wraps at the width its layout gives it: between
// words where it can, and inside a word (a long file name or path without spaces) where it must,
// so no text makes its window wider than the screen. It asks for the height its lines take at
// that width. The text can be selected and copied as it is, with no break marks in it.
#include <QTextEdit>

namespace kv {

class WrappedTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit WrappedTextView(const QString& text, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }

    QSize sizeHint() const override;         // the text's longest line whole
    QSize minimumSizeHint() const override;  // a few characters wide, one line high
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_heightAsked = -1;
};

}  // namespace kv
