#pragma once
// The application's hint: the help text of the highlighted menu command, which the main window
// shows in its status bar.
#include <QObject>
#include <QString>

namespace kv::shellmenu {

class ApplicationHint : public QObject {
    Q_OBJECT
public:
    static ApplicationHint& instance();
    QString hint() const { return m_hint; }
    // Also when empty or unchanged: every menu selection reports its text.
    void setHint(const QString& hint);

signals:
    void hintChanged(const QString& hint);

private:
    QString m_hint;
};

}  // namespace kv::shellmenu
