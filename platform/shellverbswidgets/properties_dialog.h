#pragma once
// The properties of one or more items: name, type, location, size, dates and permissions.
#include <QDialog>
#include <QStringList>

class QFormLayout;

namespace kv {
class WrappedTextView;
}

namespace kv::shellverbs {

class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertiesDialog(const QStringList& paths, QWidget* parent = nullptr);

private:
    WrappedTextView* addRow(const QString& caption, const QString& objectName, const QString& text);
    QFormLayout* m_form = nullptr;
};

}  // namespace kv::shellverbs
