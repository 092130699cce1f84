#pragma once
// Viewer's options as stored under HKEY_LOCAL_MACHINE\SOFTWARE\Kestrova\Player: per kind the
// known types and the checked ones (mask strings), the filter switch, the thumbnail processing
// method and the thumbnail size and spacing.
#include <QString>
#include <array>
#include <optional>

#include "viewer/core/filter_lists.h"

namespace kv::viewer {

inline constexpr char kPlayerKey[] = "\\SOFTWARE\\Kestrova\\Player";

enum ProcessingMethod { pmDisplayOnDemand = 1, pmContinuousDisplay = 2 };

// What a load found. A value that is missing or cannot be read stays empty, so the dialog keeps
// its own state for it; the list strings read as empty when missing.
struct StoredPlayerSettings {
    std::array<QString, kMediaKindCount> typeLists;       // ImageFilter, VideoFilter, ...
    std::array<QString, kMediaKindCount> selectionLists;  // ImageSel, VideoSel, ...
    std::optional<bool> disableFilters;
    std::optional<ProcessingMethod> processingMethod;  // any value but 2 reads as display on demand
    std::optional<int> thumbWidth, thumbHeight, thumbSpaceWidth, thumbSpaceHeight;
};

// What a save writes: the sizes as the edits hold them.
struct PlayerSettingsToSave {
    std::array<QString, kMediaKindCount> typeLists;
    std::array<QString, kMediaKindCount> selectionLists;
    bool disableFilters = false;
    ProcessingMethod processingMethod = pmDisplayOnDemand;
    QString thumbWidth, thumbHeight, thumbSpaceWidth, thumbSpaceHeight;
};

// Reads with read access only, so a user who cannot write the key still gets the stored options.
// False (and nothing read) when the key cannot be opened.
bool LoadPlayerSettings(StoredPlayerSettings& settings);
// Creates the key when missing. False, with what failed in *error, when it cannot be opened or
// a value cannot be written.
bool SavePlayerSettings(const PlayerSettingsToSave& settings, QString* error);

// The registry names of each kind's values.
QString TypeListValueName(MediaKind kind);
QString SelectionValueName(MediaKind kind);

}  // namespace kv::viewer
