#pragma once
// A word-wrapped label of one width that asks its layout for the whole height its text takes at
// that width, so a larger font makes it taller instead of cutting off its last lines (a layout
// does not count a wrapped label's height for its window's least size). Its width is
// `minimumWidth` pixels or `characters` average characters of its font, whichever is more.
#include <QLabel>

namespace kv::viewer {

class WrappedLabel : public QLabel {
public:
    WrappedLabel(const QString& text, int minimumWidth, int characters, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Its width never changes with the layout, so the height it asks for holds.
    bool hasHeightForWidth() const override { return false; }

private:
    int m_minimumWidth, m_characters;
};

}  // namespace kv::viewer
