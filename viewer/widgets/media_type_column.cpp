#include "viewer/widgets/media_type_column.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>

#include "platform/win/message_dialog.h"

#include <algorithm>

namespace kv::viewer {

namespace {

// Rows a type list shows at the least, at any font.
constexpr int kShownRows = 6;

const char* const kKindNames[kMediaKindCount] = {"Images", "Videos", "Sounds", "Others"};
const char* const kColumnCaptions[kMediaKindCount] = {"Images", "Videos", "Music/Sound", "Other"};

}  // namespace

MediaTypeColumn::MediaTypeColumn(MediaKind kind, QAbstractItemView::SelectionMode selection, QGridLayout* grid,
                                 QWidget* page)
    : QObject(page) {
    const QString name = QString::fromLatin1(kKindNames[kind]);
    caption = new QLabel(QString::fromLatin1(kColumnCaptions[kind]), page);
    cbAll = new QCheckBox(QStringLiteral("All"), page);
    cbAll->setObjectName(QStringLiteral("cbAll") + name);
    cbAll->setChecked(true);
    clb = new QListWidget(page);
    clb->setObjectName(QStringLiteral("clb") + name);
    clb->setSortingEnabled(true);
    clb->setSelectionMode(selection);
    clb->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(clb);
    pmiAdd = menu->addAction(QStringLiteral("&Add"));
    pmiAdd->setObjectName(QStringLiteral("pmi") + name + QStringLiteral("Add"));
    pmiDelete = menu->addAction(QStringLiteral("&Delete"));
    pmiDelete->setObjectName(QStringLiteral("pmi") + name + QStringLiteral("Delete"));
    connect(pmiAdd, &QAction::triggered, this, &MediaTypeColumn::AddTypeClick);
    connect(pmiDelete, &QAction::triggered, this, &MediaTypeColumn::DeleteTypeClick);
    connect(clb, &QListWidget::customContextMenuRequested, menu,
            [menu, list = clb](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
    // Every toggled check mark counts, whether from the mouse or the keyboard.
    connect(clb, &QListWidget::itemChanged, this, [this] {
        SyncAllBox();
        emit changed();
    });
    connect(cbAll, &QCheckBox::toggled, this, &MediaTypeColumn::AllToggled);
    grid->addWidget(caption, 0, kind);
    grid->addWidget(cbAll, 1, kind);
    grid->addWidget(clb, 2, kind);
}

QStringList MediaTypeColumn::Types() const {
    QStringList types;
    for (int row = 0; row < clb->count(); ++row) types.append(clb->item(row)->text());
    return types;
}

QStringList MediaTypeColumn::CheckedTypes() const {
    QStringList types;
    for (int row = 0; row < clb->count(); ++row)
        if (clb->item(row)->checkState() == Qt::Checked) types.append(clb->item(row)->text());
    return types;
}

void MediaTypeColumn::AddEntry(const QString& type) {
    auto* item = new QListWidgetItem(type, clb);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

void MediaTypeColumn::FillTypeList(const QStringList& types) {
    const QSignalBlocker block(clb);
    clb->clear();
    for (const QString& type : types) AddEntry(type);
    FitListToTypes();
}

void MediaTypeColumn::FitListToTypes() {
    // As wide as its longest type beside the vertical scroll bar, so no type hides under a
    // sideways one, and high enough for several whole rows at the present font.
    const int frame = 2 * clb->frameWidth();
    const int row = clb->count() > 0 ? clb->sizeHintForRow(0) : clb->fontMetrics().height() + 4;
    clb->setMinimumSize(std::max(clb->sizeHintForColumn(0), 0) + frame + clb->verticalScrollBar()->sizeHint().width(),
                        kShownRows * row + frame);
}

void MediaTypeColumn::CheckTypeList(const QStringList& checked) {
    const QSignalBlocker block(clb);
    for (int row = 0; row < clb->count(); ++row) {
        QListWidgetItem* item = clb->item(row);
        if (checked.contains(item->text(), Qt::CaseInsensitive)) item->setCheckState(Qt::Checked);
    }
}

void MediaTypeColumn::SetAllChecked(bool checked) {
    const QSignalBlocker block(clb);
    for (int row = 0; row < clb->count(); ++row) clb->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void MediaTypeColumn::SyncAllBox() {
    m_allGuard = true;
    cbAll->setChecked(CheckedTypes().size() == clb->count());
    m_allGuard = false;
}

void MediaTypeColumn::ApplyAllBox() { SetAllChecked(cbAll->isChecked()); }

void MediaTypeColumn::AllToggled() {
    if (m_allGuard) return;
    ApplyAllBox();
    emit changed();
}

void MediaTypeColumn::SetEnabled(bool enabled) {
    cbAll->setEnabled(enabled);
    clb->setEnabled(enabled);
}

void MediaTypeColumn::AddTypeClick() {
    const std::optional<QString> typed = AskFileType ? AskFileType() : std::nullopt;
    if (!typed) return;
    emit typesEdited();
    QString why;
    const QString type = CleanTypedFileType(*typed, &why);
    if (type.isEmpty()) {
        MessageDlg(why, MsgDlgType::Information, mbOK);
        return;
    }
    if (!IsNewFileType(Types(), type)) {
        MessageDlg(QStringLiteral("The filetype (%1) is already available").arg(typed->trimmed()),
                   MsgDlgType::Information, mbOK);
        return;
    }
    {
        const QSignalBlocker block(clb);
        AddEntry(type);
    }
    FitListToTypes();
    SyncAllBox();
    emit changed();
}

void MediaTypeColumn::DeleteTypeClick() {
    bool deleted = false;
    // Last first, so the rows still to be asked about keep their numbers.
    for (int row = clb->count() - 1; row >= 0; --row) {
        if (!clb->item(row)->isSelected()) continue;
        if (MessageDlg(QStringLiteral("Are you sure you want delete the filetype from the list?"),
                       MsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
            continue;
        const QSignalBlocker block(clb);
        delete clb->takeItem(row);
        deleted = true;
    }
    SyncAllBox();
    if (deleted) emit changed();
    emit typesEdited();
}

}  // namespace kv::viewer
