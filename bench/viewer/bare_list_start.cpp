// The anchor of Viewer's start: a bare Qt program that opens a maximised window with a list of
// 10,000 rows and quits once the list has painted. Nothing of ours is linked, so it starts as
// fast as a Qt widget program can.
#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QStringListModel>

#include <cstdio>
#include <cstdlib>

namespace {

class QuitAfterPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            // Ends as Viewer's start measurement does: right after the paint, without a teardown.
            QMetaObject::invokeMethod(
                qApp, [] {
                    std::fflush(nullptr);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_queued = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList rows;
    rows.reserve(10000);
    for (int i = 0; i < 10000; ++i) rows << QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
    QStringListModel model(rows);
    QListView list;
    list.setUniformItemSizes(true);
    list.setModel(&model);
    QuitAfterPaint quit;
    list.viewport()->installEventFilter(&quit);
    list.showMaximized();
    return QApplication::exec();
}
