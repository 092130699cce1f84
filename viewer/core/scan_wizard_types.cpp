#include "viewer/core/scan_wizard_types.h"

#include "platform/registry/registry_store.h"
#include "platform/registry/tregistry.h"
#include "viewer/core/player_settings.h"

namespace kv::viewer {

WizardTypeLists LoadWizardTypeLists() {
    StoredPlayerSettings stored;
    LoadPlayerSettings(stored);  // an unreadable key leaves every list empty: the defaults then
    WizardTypeLists lists;
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        WizardTypeList& list = lists[kind];
        if (!stored.typeLists[kind].isEmpty()) {
            list.types = FillTypeList(stored.typeLists[kind]);
            list.checked = CheckTypeList(list.types, stored.selectionLists[kind]);
        } else {
            list.types = FillTypeList(DefaultMaskString(MediaKind(kind)));
            list.checked = list.types;
        }
    }
    return lists;
}

bool SaveWizardTypeLists(const WizardTypeLists& lists, QString* error) {
    const QString keyText = QStringLiteral("HKEY_LOCAL_MACHINE") + QString::fromLatin1(kPlayerKey);
    // All the lists or none: a program killed halfway leaves the earlier lists whole.
    RegistryStore::Transaction transaction(RegistryStore::global());
    if (transaction.status() != ERROR_SUCCESS) {
        if (error) *error = QStringLiteral("The file types could not be saved: %1").arg(RegistryStore::global().lastError());
        return false;
    }
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(QString::fromLatin1(kPlayerKey), true)) {
        if (error) *error = QStringLiteral("The file types could not be saved: %1 cannot be opened for writing.").arg(keyText);
        return false;
    }
    try {
        for (int kind = 0; kind < kMediaKindCount; ++kind)
            reg.WriteString(TypeListValueName(MediaKind(kind)), MaskStringOfTypes(lists[kind].types));
        for (int kind = 0; kind < kMediaKindCount; ++kind)
            reg.WriteString(SelectionValueName(MediaKind(kind)), MaskStringOfTypes(lists[kind].checked));
    } catch (const ERegistryException& e) {
        if (error) *error = QStringLiteral("The file types could not be saved to %1: %2").arg(keyText, e.message());
        return false;
    }
    reg.CloseKey();
    if (transaction.commit() != ERROR_SUCCESS) {
        if (error) *error = QStringLiteral("The file types could not be saved: %1").arg(RegistryStore::global().lastError());
        return false;
    }
    return true;
}

}  // namespace kv::viewer
