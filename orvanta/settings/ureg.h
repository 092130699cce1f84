#pragma once

#include <QString>
#include <cstdint>

#include "platform/com/ole_variant.h"

// The settings store of the program family (the `uReg` module): one routine per IRegistry1
// method and the two routines behind IRegistry2's GetKeyValue and SetKeyValue. Every routine
// opens its key afresh and closes it again; nothing is cached.
//
// Failures the routines do not catch raise a std::exception whose what() is the message the
// COM object reports: "Failed to set data for '%s'", "'%s' is not a valid integer value",
// "Invalid data type for '%s'".
namespace kv::orvanta {

// Halvern (window placement of the explorer program)
void RegSetXPos_Halvern(int32_t x);
int32_t RegGetXPos_Halvern();
void RegSetYPos_Halvern(int32_t y);
int32_t RegGetYPos_Halvern();
void RegSetWidth_Halvern(int32_t width);
int32_t RegGetWidth_Halvern();
void RegSetHeight_Halvern(int32_t height);
int32_t RegGetHeight_Halvern();
void RegSetExpanded(int32_t expanded);
bool RegGetExpanded();

// Moskel (the viewer program)
void RegSetXPos_Moskel(int32_t x);
int32_t RegGetXPos_Moskel();
void RegSetYPos_Moskel(int32_t y);
int32_t RegGetYPos_Moskel();
void RegSetWidth_Moskel(int32_t width);
int32_t RegGetWidth_Moskel();
void RegSetHeight_Moskel(int32_t height);
int32_t RegGetHeight_Moskel();
void RegSetOrderMode(const QString& orderMode);
QString RegGetOrderMode();
void RegSetBackClolor(int32_t color);
int32_t RegGetBackColor();
void RegSetBackTexture(const QString& fileName);
QString RegGetBackTexture();
void RegSetThumbTexts(const QString& code);
QString RegGetThumbTexts();

// Quenby (the grabber program)
void RegSetXPos_Quenby(int32_t x);
int32_t RegGetXPos_Quenby();
void RegSetYPos_Quenby(int32_t y);
int32_t RegGetYPos_Quenby();
void RegSetWidth_Quenby(int32_t width);
int32_t RegGetWidth_Quenby();
void RegSetHeight_Quenby(int32_t height);
int32_t RegGetHeight_Quenby();
void RegSetAutoMinimize(int32_t seconds);
int32_t RegGetAutoMinimize();

// Common
void RegSetImageDir(const QString& path);
QString RegGetImageDir();  // always ends in "/"
// 0 for an empty path without reading anything; otherwise the byte length of ImageDir as stored.
int32_t RegGetImageDir2(const QString& path);
void RegSetDefExt(const QString& ext);
QString RegGetDefExt();
void RegSetLanguage(const QString& language);
QString RegGetLanguage();
// The Language setting as a number; a missing or non-numeric value is the native language, 0.
int32_t RegGetLanguageNumber();
void RegSetDefaultFolder(int32_t folderId);
int32_t RegGetDefaultFolder();
void RegSetWinViewer(int32_t winViewer);
bool RegGetWinViewer();
void RegSetWinPlayer(int32_t winPlayer);
bool RegGetWinPlayer();
void RegSetTextureDir(const QString& path);
QString RegGetTextureDir();
void RegSetSamplesDir(const QString& path);
QString RegGetSamplesDir();
void RegSetGlue(int32_t glue);
bool RegGetGlue();

// Tessaly: both pairs read and write AliasDir; only RegSetAliasDir appends the separator.
void RegSetAliasDir(const QString& path);
QString RegGetAliasDir();
QString RegGetNetFile();
void RegSetNetFile(const QString& fileName);

// Drovik
QString RegGetScannerSource();
void RegSetScannerSource(const QString& source);
QString RegGetCameraSource();
void RegSetCameraSource(const QString& source);

// Program ids of RegGetLocation.
enum AppId : int32_t {
    appManager = 1, appDrovik = 3, appMarker = 4, appFixer = 5, appSearcher = 6, appPlayer = 7,
};
// The Path value of the program's key; empty for an unknown id, a key that does not open or a
// missing value.
QString RegGetLocation(int32_t appId);
// The browser's cache folder; empty when it cannot be read (never fails).
QString RegGetTempIntFilesFolder();

// The first of the Jet OLE DB provider keys present in HKEY_CLASSES_ROOT, newest first.
// 1 with the key name in provider, or 0 with it empty.
int32_t RegCheckForMSJetEngine1(QString& provider);
// 2 for 5.0, 1 for 4.0, 0 for 3.51, 3 for none.
int32_t RegCheckForMSJetEngine2();

// IRegistry2 sub-key and value ids.
constexpr int32_t kSubKeyTessaly = 1000020;
constexpr int32_t kValueThumsInsertCount = 1000001;
constexpr int32_t kValueDBSize = 1000002;
constexpr int32_t kValueAutoCompactDlg = 1000003;
constexpr int32_t kValueAliasUpdated = 1000004;
constexpr int32_t kSubKeyManager = 1000021;
constexpr int32_t kValueSmallIconSize = 1000100;
constexpr int32_t kValueLargeIconSize = 1000101;
constexpr int32_t kSubKeyRun = 1000022;
constexpr int32_t kValueDrovikAutostart = 1000200;

// Reads a known pair into value (an integer; for the autostart entry a Boolean, or the integer
// 1 when the Run key does not open) and answers true; false for an unknown pair. A stored
// counter of another type than REG_DWORD raises "Invalid data type for '%s'".
bool RegGetKeyValue(int32_t subKeyId, int32_t valueId, Variant& value);
// Writes a known pair and answers true; false, with nothing written, for an unknown pair, a
// value that does not convert, a key that does not open, a failed write, or an autostart entry
// for a capture program whose Path is not set. Switching the autostart entry off answers
// whether an entry was there to delete.
bool RegSetKeyValue(int32_t subKeyId, int32_t valueId, Variant value);

}  // namespace kv::orvanta
