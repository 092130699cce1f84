#include "platform/shellverbswidgets/properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "platform/shellverbs/file_properties.h"

namespace kv::shellverbs {
namespace {
QString counted(int count, const char* noun) {
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(noun)).arg(count == 1 ? "" : "s");
}

QString dateText(const QDateTime& when) {
    return when.isValid() ? QLocale().toString(when, QLocale::LongFormat) : QStringLiteral("Unknown");
}
}  // namespace

PropertiesDialog::PropertiesDialog(const QStringList& paths, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PropertiesDialog"));
    const FileProperties props = GatherFileProperties(paths);
    setWindowTitle(QStringLiteral("%1 Properties").arg(props.name));

    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    addRow(QStringLiteral("Name:"), QStringLiteral("lbName"), props.name);
    addRow(QStringLiteral("Type:"), QStringLiteral("lbType"), props.type);
    addRow(QStringLiteral("Location:"), QStringLiteral("lbLocation"), props.location);
    QString size = SizeText(props.size);
    if (props.folderCount > 0 || paths.size() > 1)
        size += QStringLiteral(", %1, %2").arg(counted(props.fileCount, "file"), counted(props.folderCount, "folder"));
    addRow(QStringLiteral("Size:"), QStringLiteral("lbSize"), size);
    if (paths.size() == 1) {
        addRow(QStringLiteral("Created:"), QStringLiteral("lbCreated"), dateText(props.created));
        addRow(QStringLiteral("Modified:"), QStringLiteral("lbModified"), dateText(props.modified));
        addRow(QStringLiteral("Accessed:"), QStringLiteral("lbAccessed"), dateText(props.accessed));
        addRow(QStringLiteral("Permissions:"), QStringLiteral("lbPermissions"), props.permissions);
    }
    if (!props.error.isEmpty()) addRow(QString(), QStringLiteral("lbError"), props.error);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QLabel* PropertiesDialog::addRow(const QString& caption, const QString& objectName, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    m_form->addRow(caption, label);
    return label;
}

}  // namespace kv::shellverbs
