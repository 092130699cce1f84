#pragma once
// The properties of one or more items: name, type, location, size, dates and permissions.
#include <QDialog>
#include <QStringList>

class QFormLayout;
class QLabel;

namespace kv::shellverbs {

class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertiesDialog(const QStringList& paths, QWidget* parent = nullptr);

private:
    QLabel* addRow(const QString& caption, const QString& objectName, const QString& text);
    QFormLayout* m_form = nullptr;
};

}  // namespace kv::shellverbs
