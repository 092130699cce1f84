/*
 * Reads and writes the viewer's options as values of one registry key: per media kind a type list
 * and a selection string, plus the filter switch, processing method and thumbnail sizes. Loading
 * opens the key read-only and reads each value on its own, so a bad value leaves only its own
 * field unset. Saving starts a registry transaction, writes every value and commits only after the
 * key is closed; any failure answers false with a message.
 */
#include "viewer/core/player_settings.h"

#include "platform/registry/registry_store.h"
#include "platform/registry/tregistry.h"

namespace kv::viewer {

namespace {

// Indexed by MediaKind, so the order must follow the enum: kind 1 gives VideoFilter and VideoSel.
const char* const kKindNames[kMediaKindCount] = {"Image", "Video", "Sound", "Other"};

// kPlayerKey starts with a backslash, so the two join into one full key path for messages.
QString KeyText() { return QStringLiteral("HKEY_LOCAL_MACHINE") + QString::fromLatin1(kPlayerKey); }

// A stored size: a decimal integer, else nothing.
std::optional<int> ReadSize(TRegistry& reg, const QString& name) {
    try {
        if (!reg.ValueExists(name)) return std::nullopt;
        bool ok = false;
        // Sizes are kept as text; surrounding spaces are ignored, so " 120 " gives 120 while
        // "12px" leaves the size unset.
        const int value = reg.ReadString(name).trimmed().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    } catch (const ERegistryException&) {
        return std::nullopt;
    }
}

std::optional<int32_t> ReadDword(TRegistry& reg, const QString& name) {
    try {
        if (!reg.ValueExists(name)) return std::nullopt;
        // A registry error counts the same as a missing value.
        return reg.ReadInteger(name);
    } catch (const ERegistryException&) {
        return std::nullopt;
    }
}

QString ReadList(TRegistry& reg, const QString& name) {
    try {
        return reg.ReadString(name);  // a missing value reads as ""
    } catch (const ERegistryException&) {
        return {};
    }
}

}  // namespace

QString TypeListValueName(MediaKind kind) { return QString::fromLatin1(kKindNames[kind]) + QStringLiteral("Filter"); }
QString SelectionValueName(MediaKind kind) { return QString::fromLatin1(kKindNames[kind]) + QStringLiteral("Sel"); }

bool LoadPlayerSettings(StoredPlayerSettings& settings) {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // When the key cannot be opened, nothing in settings is changed, so the caller's current
    // values stay.
    if (!reg.OpenKeyReadOnly(QString::fromLatin1(kPlayerKey))) return false;
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        settings.typeLists[kind] = ReadList(reg, TypeListValueName(MediaKind(kind)));
        settings.selectionLists[kind] = ReadList(reg, SelectionValueName(MediaKind(kind)));
    }
    // Only values that exist overwrite a field; a stored 5 for DisableFilters reads as true.
    if (const auto disable = ReadDword(reg, QStringLiteral("DisableFilters"))) settings.disableFilters = *disable != 0;
    // Any number but pmContinuousDisplay, such as 7, reads as display on demand.
    if (const auto method = ReadDword(reg, QStringLiteral("ProcessingMethod")))
        settings.processingMethod = *method == pmContinuousDisplay ? pmContinuousDisplay : pmDisplayOnDemand;
    settings.thumbWidth = ReadSize(reg, QStringLiteral("ThumbWidth"));
    settings.thumbHeight = ReadSize(reg, QStringLiteral("ThumbHeight"));
    settings.thumbSpaceWidth = ReadSize(reg, QStringLiteral("ThumbSpaceWidth"));
    settings.thumbSpaceHeight = ReadSize(reg, QStringLiteral("ThumbSpaceHeight"));
    reg.CloseKey();
    return true;
}

bool SavePlayerSettings(const PlayerSettingsToSave& settings, QString* error) {
    // All the values or none: a program killed halfway leaves the earlier options whole.
    RegistryStore::Transaction transaction(RegistryStore::global());
    // When the transaction cannot begin, the save stops before any value is written.
    if (transaction.status() != ERROR_SUCCESS) {
        if (error) *error = QStringLiteral("The options could not be saved: %1").arg(RegistryStore::global().lastError());
        return false;
    }
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The second argument creates the key when it is missing, so a first save needs no existing
    // key.
    if (!reg.OpenKey(QString::fromLatin1(kPlayerKey), true)) {
        if (error) *error = QStringLiteral("The options could not be saved: %1 cannot be opened for writing.").arg(KeyText());
        return false;
    }
    try {
        // The first failed write ends the save; returning here skips the commit below.
        for (int kind = 0; kind < kMediaKindCount; ++kind)
            reg.WriteString(TypeListValueName(MediaKind(kind)), settings.typeLists[kind]);
        for (int kind = 0; kind < kMediaKindCount; ++kind)
            reg.WriteString(SelectionValueName(MediaKind(kind)), settings.selectionLists[kind]);
        // Sizes go back as the edit texts, not as numbers; a text that is no integer loads back as
        // unset.
        reg.WriteString(QStringLiteral("ThumbWidth"), settings.thumbWidth);
        reg.WriteString(QStringLiteral("ThumbHeight"), settings.thumbHeight);
        reg.WriteString(QStringLiteral("ThumbSpaceWidth"), settings.thumbSpaceWidth);
        reg.WriteString(QStringLiteral("ThumbSpaceHeight"), settings.thumbSpaceHeight);
        reg.WriteInteger(QStringLiteral("DisableFilters"), settings.disableFilters ? 1 : 0);
        reg.WriteInteger(QStringLiteral("ProcessingMethod"), settings.processingMethod);
    } catch (const ERegistryException& e) {
        if (error) *error = QStringLiteral("The options could not be saved to %1: %2").arg(KeyText(), e.message());
        return false;
    }
    reg.CloseKey();
    // A failed commit also answers false, with the store's last error text.
    if (transaction.commit() != ERROR_SUCCESS) {
        if (error) *error = QStringLiteral("The options could not be saved: %1").arg(RegistryStore::global().lastError());
        return false;
    }
    return true;
}

}  // namespace kv::viewer
