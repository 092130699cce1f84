#pragma once
// A tree control with a picture tiled behind its nodes and a switch for its scroll bars.
#include <QPixmap>
#include <QTreeView>

namespace kv::explorer {

class TGXCustomTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TGXCustomTreeView(QWidget* parent = nullptr);

    const QPixmap& Background() const { return m_background; }
    void SetBackground(const QPixmap& picture);
    bool ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(bool on);

    // The point the tiles start from: the top left of the first node's line, each coordinate at
    // most 0, so the tiling scrolls with the nodes.
    QPoint TileOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    bool m_scrollBars = true;
};

}  // namespace kv::explorer
