#include "viewer/forms/frm_add_file_type.h"
#include "platform/desktop/screen_fit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace kv::viewer {

TfrmAddFileType* frmAddFileType = nullptr;

TfrmAddFileType::TfrmAddFileType(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      edFileType(new QLineEdit(this)), btnAdd(new QPushButton(QStringLiteral("&Add"), this)),
      btnCancel(new QPushButton(QStringLiteral("&Cancel"), this)) {
    setObjectName(QStringLiteral("TfrmAddFileType"));
    setWindowTitle(QStringLiteral("Add"));
    edFileType->setObjectName(QStringLiteral("edFileType"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter in the edit or anywhere in the dialog acts as "Add".
    btnAdd->setDefault(true);
    connect(btnAdd, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("File Type:"), this);
    label->setBuddy(edFileType);
    row->addWidget(label);
    row->addWidget(edFileType, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setFixedWidth(260);
    KeepOnScreen(this);
}

void TfrmAddFileType::showEvent(QShowEvent* event) {
    edFileType->clear();
    edFileType->setFocus();
    QDialog::showEvent(event);
}

std::optional<QString> AskNewFileType(QWidget* owner) {
    std::unique_ptr<TfrmAddFileType> own;
    TfrmAddFileType* dialog = frmAddFileType;
    if (!dialog) {
        own = std::make_unique<TfrmAddFileType>(owner);
        dialog = own.get();
    }
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    return dialog->edFileType->text();
}

}  // namespace kv::viewer
