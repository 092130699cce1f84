/*
 * A combo box widget over PathComboModel, which holds the entries and the current folder.
 * RebuildStrings copies the entries into the combo's items, with an icon, a level role for the
 * delegate and a tooltip. Picking an item, pressing Enter in the address field, or a drive coming
 * or going goes through the model; the items are then rebuilt, OnChange is emitted and the change
 * callback runs. In address style, an event filter on the line edit handles Enter, Escape and
 * focus loss, and paintEvent draws the matching entry's open icon beside the field.
 */
#include "explorer/pathcombo/path_combo_box.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QStylePainter>

#include "explorer/pathcombo/mount_watcher.h"
#include "explorer/pathcombo/path_combo_item_delegate.h"
#include "explorer/pathcombo/shell_path_combo_namespace.h"
#include "platform/shell/system_image_list.h"

namespace kv::explorer {

namespace {

QIcon IconOf(int index) {
    // Any index outside the image list, including -1 for an entry without an icon, gives a null
    // icon.
    if (index < 0 || index >= kv::shell::SystemImageList::instance().count()) return {};
    return QIcon(QPixmap::fromImage(kv::shell::SystemImageList::instance().image(index, kv::shell::SystemImageList::kSmall)));
}

std::shared_ptr<PathComboNamespace> OrShell(const std::shared_ptr<PathComboNamespace>& shell) {
    // Only a null namespace is replaced; the constructor still tests the original argument to
    // decide whether to watch volumes.
    return shell ? shell : std::make_shared<ShellPathComboNamespace>();
}

}  // namespace

TGXPathComboBox::TGXPathComboBox(QWidget* parent, std::shared_ptr<PathComboNamespace> shell)
    : QComboBox(parent), m_shell(OrShell(shell)), m_model(*m_shell) {
    setObjectName(QStringLiteral("TGXPathComboBox"));
    setItemDelegate(new PathComboItemDelegate(this));
    setIconSize(QSize(kv::shell::SystemImageList::kSmall, kv::shell::SystemImageList::kSmall));
    setMaxVisibleItems(20);
    resize(230, sizeHint().height());
    // BuildCore throws ShellError when the desktop or My Computer cannot be reached, and the
    // constructor does not catch it.
    m_model.BuildCore();
    RebuildStrings();
    connect(this, &QComboBox::activated, this, &TGXPathComboBox::OnActivated);
    // Over the system's own namespace, drives come and go with the mount table.
    if (!shell) WatchVolumes();
}

TGXPathComboBox::~TGXPathComboBox() = default;

void TGXPathComboBox::SetStyle(TGXPathComboBoxStyle style) {
    if (style == m_style) return;
    m_style = style;
    setEditable(style == psAddress);
    if (QLineEdit* edit = lineEdit()) {
        // NoInsert keeps typed text from becoming a new item; typed addresses go through
        // DecodeAddress instead.
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this] {
            m_typing = true;
            UpdateEditIcon();
        });
    }
    RebuildStrings();
}

void TGXPathComboBox::SetPIDL(const ItemIdList& pidl) {
    // False for a nil or already current folder: nothing is rebuilt or emitted. A folder outside
    // the box's places throws ShellError out of here.
    if (!m_model.SetPIDL(pidl)) return;
    RebuildStrings();
    emit OnChange();
    update();
}

void TGXPathComboBox::RebuildStrings() {
    // Blocks the combo's own signals while it is cleared and refilled, so listeners do not see the
    // intermediate indexes.
    const QSignalBlocker blocker(this);
    clear();
    for (const PathComboEntry& entry : m_model.Entries()) {
        addItem(IconOf(entry.IconIndex), entry.Text);
        setItemData(count() - 1, entry.Level, PathComboItemDelegate::kLevelRole);
        setItemData(count() - 1, entry.DisplayName, Qt::ToolTipRole);
    }
    setCurrentIndex(m_model.CurrentIndex());
    // The field shows the model's restored text, not the item's text.
    if (isEditable()) RestoreEditText(false);
}

void TGXPathComboBox::OnActivated(int index) {
    if (index < 0 || index >= m_model.Entries().size()) return;
    m_typing = false;
    // Copied: showing it rebuilds the entries.
    const ItemIdList picked = m_model.Entries()[index].AbsolutePIDL;
    SetPIDL(picked);
    if (isEditable()) RestoreEditText(false);
    // Runs even when SetPIDL did nothing because the picked folder was already current.
    CallChange();
}

void TGXPathComboBox::CallChange() {
    if (m_changeCallback) m_changeCallback();
}

void TGXPathComboBox::RestoreEditText(bool select) {
    QLineEdit* edit = lineEdit();
    if (!edit) return;
    edit->setText(m_model.RestoredText());
    if (select) edit->selectAll();
    m_typing = false;
    UpdateEditIcon();
}

void TGXPathComboBox::UpdateEditIcon() {
    if (!lineEdit()) return;
    QIcon icon;
    // While the user types, the icon stays empty. Otherwise the first entry whose display name or
    // text equals the field gives the open icon.
    if (!m_typing) {
        const QString text = lineEdit()->text();
        for (const PathComboEntry& entry : m_model.Entries())
            if (entry.DisplayName == text || entry.Text == text) {
                icon = IconOf(entry.OpenIconIndex);
                break;
            }
    }
    m_editIcon = icon;
    update();
}

void TGXPathComboBox::DecodeAddress() {
    const QString text = lineEdit() ? lineEdit()->text() : QString();
    // Rejected beeps and skips the callback. Unchanged puts back the current text, selected.
    // Changed rebuilds the items.
    switch (m_model.DecodeAddress(text)) {
    case PathComboModel::AddressResult::Rejected:
        QApplication::beep();
        return;
    case PathComboModel::AddressResult::Unchanged:
        RestoreEditText(true);
        break;
    case PathComboModel::AddressResult::Changed:
        RebuildStrings();
        emit OnChange();
        break;
    }
    CallChange();
}

bool TGXPathComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The typed text stays when the list closes.
                if (view()->isVisible()) {
                    const QString typed = lineEdit()->text();
                    hidePopup();
                    lineEdit()->setText(typed);
                }
                DecodeAddress();
                // Returning true consumes the key, so the combo does not handle it as well.
                return true;
            }
            // Escape with the list open is left to the combo, which closes the list.
            if (key->key() == Qt::Key_Escape && !view()->isVisible()) {
                RestoreEditText(true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the field discards what was typed; the event still passes on.
            RestoreEditText(false);
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TGXPathComboBox::paintEvent(QPaintEvent* event) {
    if (!isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    // The box left of the address field shows the open icon of the entry the field names, and
    // nothing while the user types.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The stored icon replaces the current item's icon in the style option.
    option.currentIcon = m_editIcon;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TGXPathComboBox::FileChange(ChangeEvent event, const ItemIdList& item, const ItemIdList& parent) {
    // A copy is taken before the model changes, so it can be compared afterwards.
    const ItemIdList shown = m_model.CurrentPIDL();
    bool changed = false;
    switch (event) {
    case ChangeEvent::DriveAdd: changed = m_model.DriveAdded(parent, item); break;
    case ChangeEvent::DriveRemoved: changed = m_model.DriveRemoved(item); break;
    case ChangeEvent::MediaInserted:
    case ChangeEvent::MediaRemoved: changed = m_model.MediaChanged(item); break;
    }
    if (!changed) return;
    RebuildStrings();
    // The callbacks run only when the current folder changed. For example, removing the drive that
    // held it makes the desktop current.
    if (m_model.CurrentPIDL() != shown) {
        // The shown folder went with its drive: the desktop is shown now.
        emit OnChange();
        CallChange();
    }
}

void TGXPathComboBox::WatchVolumes() {
    // A second call does nothing, so only one watcher exists.
    if (m_mountWatcher) return;
    m_mountWatcher = new MountWatcher(this);
    connect(m_mountWatcher, &MountWatcher::volumeAdded, this, [this](const QString& mount) {
        // Volumes are children of My Computer, so its PIDL is the parent the model looks up.
        FileChange(ChangeEvent::DriveAdd, m_shell->VolumePIDL(mount), m_shell->DrivesPIDL());
    });
    connect(m_mountWatcher, &MountWatcher::volumeRemoved, this, [this](const QString& mount) {
        FileChange(ChangeEvent::DriveRemoved, m_shell->VolumePIDL(mount), m_shell->DrivesPIDL());
    });
}

}  // namespace kv::explorer
