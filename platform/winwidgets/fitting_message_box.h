#pragma once
// A message box that keeps within its screen's available area. Qt's box is at most half the
// screen wide while its text wraps, so a long text at a large font makes it far higher than a low
// screen, and a word longer than that (a path) makes it as wide as the whole screen, its frame
// past the edges. Where Qt's size does not fit, the box is made as wide as it needs for its lines
// to fit the screen's height, and no wider than the screen. Where it fits, Qt's size stands. A word
// too long for any line (a path, a long file name) may break after each "/" and, where a part of
// it is still long, anywhere; text copied from the box comes without those break marks.
#include <QMessageBox>

namespace kv {

class FittingMessageBox : public QMessageBox {
    Q_OBJECT
public:
    explicit FittingMessageBox(QWidget* parent = nullptr);

    // Sets the box's text with break marks (zero-width spaces) in its overlong words.
    void setBreakableText(const QString& text);
    // `text` with those marks: after each "/" of a long word, and after each character of a part
    // of one still longer than a line of a few words.
    static QString WithBreaks(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void fitScreen();
    void unmarkCopiedText();

    QString m_text;  // as the program wrote it
};

}  // namespace kv
