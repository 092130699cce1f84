#include "platform/shellverbswidgets/properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/desktop/screen_fit.h"
#include "platform/desktop/vertical_scroll_area.h"
#include "platform/desktop/wrapped_text_view.h"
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

    // The rows scroll up and down on a screen too low for them, above an OK that stays in sight.
    const ScrollingBody body = MakeScrollingBody(this);
    m_form = new QFormLayout;
    body.layout->addLayout(m_form);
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
    body.scroll->setWidget(body.content);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* buttonRow = new QVBoxLayout;
    const QMargins margins = body.layout->contentsMargins();
    buttonRow->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    buttonRow->addWidget(buttons);
    body.outer->addLayout(buttonRow);

    // Each line whole where the screen has room; else as wide as the screen, the lines wrapped,
    // and as high as they are then, or the screen.
    const QSize room = RoomForWindow(this);
    const int width = std::min(sizeHint().width(), room.width());
    const int scrollChrome = body.scroll->sizeHint().width() - body.content->sizeHint().width();  // its bar's room
    const int rows = body.content->heightForWidth(width - scrollChrome);
    const int height = std::max(rows, body.content->minimumSizeHint().height()) + buttonRow->sizeHint().height() +
                       body.outer->spacing();
    resize(width, std::min(height, room.height()));
    KeepOnScreen(this);
}

// Values wrap at the width they get: a date between its words, a name or folder, which need have
// no space, anywhere. None makes the window wider than a narrow screen.
WrappedTextView* PropertiesDialog::addRow(const QString& caption, const QString& objectName, const QString& text) {
    auto* view = new WrappedTextView(text, this);
    view->setObjectName(objectName);
    m_form->addRow(caption, view);
    return view;
}

}  // namespace kv::shellverbs
