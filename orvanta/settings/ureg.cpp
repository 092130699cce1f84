/*
 * Stores the program family's settings as text values under per-program keys of
 * HKEY_LOCAL_MACHINE, and answers a few questions about other registry keys. Each public Reg
 * routine names a key constant and a value name, then goes through the small helpers here. Those
 * helpers open a fresh TRegistry, do one read or write and close it, so no state is shared between
 * calls. Integers, flags and folders are all stored as string values and converted on the way in
 * and out. The two generic entry points at the end dispatch on numeric ids, either to counter
 * tables read and written as integers or to the autostart entry in the Run key.
 */
#include "orvanta/settings/ureg.h"

#include <optional>
#include <vector>

#include "orvanta/settings/convert_error.h"
#include "platform/registry/tregistry.h"

namespace kv::orvanta {

namespace {

// Keys of the family under HKEY_LOCAL_MACHINE.
const QString kHalvern = QStringLiteral("\\software\\Kestrova\\Halvern");
const QString kMoskel = QStringLiteral("\\software\\Kestrova\\Moskel");
const QString kQuenby = QStringLiteral("\\software\\Kestrova\\Quenby");
const QString kCommon = QStringLiteral("\\software\\Kestrova\\Common");
const QString kTessaly = QStringLiteral("\\software\\Kestrova\\Tessaly");
const QString kDrovik = QStringLiteral("\\software\\Kestrova\\Drovik");

// Unlike the family keys this path has no leading backslash; the autostart entry is the value
// named kAutostartValue inside it.
const QString kRunKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kAutostartValue = QStringLiteral("Kestrova Drovik");
const QString kCachePathsKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache\\Paths");

// Folders end in this separator; an empty folder is stored as the separator alone.
constexpr QChar kSeparator = u'/';

// Accepts base-10 text only: "42" gives 42, while "", "4x" or "0x10" raise EConvertError with the
// text quoted, which is the message the integer getters pass on.
int32_t StrToInt(const QString& text) {
    bool ok = false;
    const int32_t value = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// One setting per call: open (creating), write as REG_SZ, close. A key that did not open makes
// the write fail with "Failed to set data for '%s'".
void writeText(const QString& key, const QString& name, const QString& text) {
    TRegistry registry(KEY_WRITE);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.OpenKey(key, true);
    registry.WriteString(name, text);
    // The open result is never checked here, so a key that did not open surfaces only as the
    // WriteString failure.
    registry.CloseKey();
}

// The stored text ("" when missing), or nothing when the key does not open.
std::optional<QString> readText(const QString& key, const QString& name) {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // Unlike writeText, the open result decides the answer: a failed open yields nullopt, so each
    // typed reader can choose its own fallback.
    if (!registry.OpenKey(key, true))
        return std::nullopt;
    QString text = registry.ReadString(name);
    registry.CloseKey();
    return text;
}

void writeInteger(const QString& key, const QString& name, int32_t value) {
    writeText(key, name, QString::number(value));
}
// The two fallbacks differ. A key that does not open gives -1. An open key with no such value
// yields "" from ReadString, which StrToInt rejects with "'' is not a valid integer value".
int32_t readInteger(const QString& key, const QString& name) {
    const auto text = readText(key, name);
    return text ? StrToInt(*text) : -1;
}

// Any nonzero input counts as set: 2 and -1 both store "1".
void writeFlagAny(const QString& key, const QString& name, int32_t value) {
    writeText(key, name, value != 0 ? QStringLiteral("1") : QStringLiteral("0"));
}
// Only exactly 1 stores "1"; 2 or -1 store "0".
void writeFlagExact(const QString& key, const QString& name, int32_t value) {
    writeText(key, name, value == 1 ? QStringLiteral("1") : QStringLiteral("0"));
}
// Only the text "0" reads as false. A missing value reads as "" and therefore as true, and "yes"
// or "2" also read as true. whenUnopenable is used only when the key itself does not open.
bool readFlag(const QString& key, const QString& name, bool whenUnopenable) {
    const auto text = readText(key, name);
    return text ? *text != QLatin1String("0") : whenUnopenable;
}

// Adds the separator only when it is absent: "C:/img" becomes "C:/img/", "C:/img/" stays as it is,
// and "" becomes "/".
QString withSeparator(const QString& path) {
    return path.endsWith(kSeparator) ? path : path + kSeparator;
}
void writeFolder(const QString& key, const QString& name, const QString& path) {
    writeText(key, name, withSeparator(path));
}
// Collapses both fallbacks of readText into an empty string, so callers cannot tell a missing
// value from a key that did not open.
QString readString(const QString& key, const QString& name) { return readText(key, name).value_or(QString()); }

// ----- IRegistry2 -----

struct Counter {
    int32_t id;
    const char* name;
    int32_t defaultValue;
};

// root and path locate the key. readAccess is the access readCounter opens with, and it must allow
// writing because reading creates missing counters; writeCounter opens with KEY_WRITE instead.
struct CounterKey {
    HKEY root;
    const char* path;  // below \Software
    REGSAM readAccess;
    std::vector<Counter> counters;  // created in this order when missing
};

// Tessaly lives under HKEY_CURRENT_USER and Manager under HKEY_LOCAL_MACHINE; AliasUpdated is the
// only counter whose default is 1.
const CounterKey kTessalyCounters{HKEY_CURRENT_USER, "Kestrova\\Tessaly\\", KEY_ALL_ACCESS,
                                  {{kValueThumsInsertCount, "ThumsInsertCount", 0},
                                   {kValueDBSize, "DBSize", 0},
                                   {kValueAutoCompactDlg, "AutoCompactDlg", 0},
                                   {kValueAliasUpdated, "AliasUpdated", 1}}};
const CounterKey kManagerCounters{HKEY_LOCAL_MACHINE, "Kestrova\\Manager", KEY_READ | KEY_WRITE,
                                  {{kValueSmallIconSize, "SmallIconSize", 0},
                                   {kValueLargeIconSize, "LargeIconSize", 0}}};

// kSubKeyRun is not listed because both public routines send it to the autostart helpers before
// calling this, so here it returns nullptr like any unknown id.
const CounterKey* counterKey(int32_t subKeyId) {
    switch (subKeyId) {
    case kSubKeyTessaly: return &kTessalyCounters;
    case kSubKeyManager: return &kManagerCounters;
    default: return nullptr;
    }
}

// Linear scan that returns the first entry with the id, or nullptr, which both callers turn into a
// false answer.
const Counter* findCounter(const CounterKey& key, int32_t valueId) {
    for (const Counter& counter : key.counters)
        if (counter.id == valueId)
            return &counter;
    return nullptr;
}

// Opens \Software under the root, then the table's path below it, creating either when missing.
// The && stops at the first failed open, so the path is never tried when \Software did not open.
bool openCounterKey(TRegistry& registry, const CounterKey& key) {
    registry.SetRootKey(key.root);
    return registry.OpenKey(QStringLiteral("\\Software"), true) &&
           registry.OpenKey(QString::fromLatin1(key.path), true);
}

bool readCounter(const CounterKey& key, int32_t valueId, Variant& value) {
    TRegistry registry(key.readAccess);
    if (!openCounterKey(registry, key))
        return false;
    // Every missing counter of the table is created with its default before the lookup, so even a
    // request for an unknown value id fills in the table and then answers false.
    for (const Counter& counter : key.counters)
        if (!registry.ValueExists(QString::fromLatin1(counter.name)))
            registry.WriteInteger(QString::fromLatin1(counter.name), counter.defaultValue);
    const Counter* counter = findCounter(key, valueId);
    if (!counter)
        return false;
    // ReadInteger is called outside any try block, unlike the write path, so its exceptions leave
    // RegGetKeyValue.
    value = Variant(registry.ReadInteger(QString::fromLatin1(counter->name)));
    return true;
}

bool writeCounter(const CounterKey& key, int32_t valueId, const Variant& value) {
    // An unknown value is refused before anything is opened or created.
    const Counter* counter = findCounter(key, valueId);
    if (!counter)
        return false;
    try {
        // Converted before the key is opened, so a value that does not convert is caught below and
        // leaves the registry untouched.
        const int32_t number = value.toInt();
        // Opened with KEY_WRITE whatever readAccess says. Only the one counter is written; missing
        // siblings are not created as readCounter would create them.
        TRegistry registry(KEY_WRITE);
        if (!openCounterKey(registry, key))
            return false;
        registry.WriteInteger(QString::fromLatin1(counter->name), number);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool readAutostart(int32_t valueId, Variant& value) {
    // Preset before any check, so callers see 1 on every path that does not reach ValueExists,
    // including the false answer for an unknown value id.
    value = Variant(int32_t(1));
    if (valueId != kValueDrovikAutostart)
        return false;
    try {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // When the Run key does not open, the answer is true with the preset 1 rather than false.
        if (!registry.OpenKeyReadOnly(kRunKey))
            return true;
        // Otherwise value becomes a Boolean: whether the entry exists, whatever program it points
        // to.
        value = Variant(registry.ValueExists(kAutostartValue));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool writeAutostart(int32_t valueId, const Variant& value) {
    if (valueId != kValueDrovikAutostart)
        return false;
    try {
        TRegistry registry(KEY_WRITE);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // Nothing was written, so the caller hears false.
        if (!registry.OpenKey(kRunKey, false))
            return false;
        if (!value.toBool())
            return registry.DeleteValue(kAutostartValue);
        // An entry without a program to start would be worse than none.
        const QString path = RegGetLocation(appDrovik);
        if (path.isEmpty())
            return false;
        // Stores the Path that RegGetLocation reads for appDrovik at this moment, so later changes
        // to that Path do not follow into the entry.
        registry.WriteString(kAutostartValue, path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Halvern
void RegSetXPos_Halvern(int32_t x) { writeInteger(kHalvern, QStringLiteral("XPos"), x); }
// Like every integer getter here, this throws when the value is missing or not numeric, and gives
// -1 only when the key does not open.
int32_t RegGetXPos_Halvern() { return readInteger(kHalvern, QStringLiteral("XPos")); }
void RegSetYPos_Halvern(int32_t y) { writeInteger(kHalvern, QStringLiteral("YPos"), y); }
int32_t RegGetYPos_Halvern() { return readInteger(kHalvern, QStringLiteral("YPos")); }
void RegSetWidth_Halvern(int32_t width) { writeInteger(kHalvern, QStringLiteral("Width"), width); }
int32_t RegGetWidth_Halvern() { return readInteger(kHalvern, QStringLiteral("Width")); }
void RegSetHeight_Halvern(int32_t height) { writeInteger(kHalvern, QStringLiteral("Height"), height); }
int32_t RegGetHeight_Halvern() { return readInteger(kHalvern, QStringLiteral("Height")); }
// Expanded treats any nonzero value as set, and reads as true both when the value is missing and
// when the key does not open.
void RegSetExpanded(int32_t expanded) { writeFlagAny(kHalvern, QStringLiteral("Expanded"), expanded); }
bool RegGetExpanded() { return readFlag(kHalvern, QStringLiteral("Expanded"), true); }

// Moskel
void RegSetXPos_Moskel(int32_t x) { writeInteger(kMoskel, QStringLiteral("XPos"), x); }
int32_t RegGetXPos_Moskel() { return readInteger(kMoskel, QStringLiteral("XPos")); }
void RegSetYPos_Moskel(int32_t y) { writeInteger(kMoskel, QStringLiteral("YPos"), y); }
int32_t RegGetYPos_Moskel() { return readInteger(kMoskel, QStringLiteral("YPos")); }
void RegSetWidth_Moskel(int32_t width) { writeInteger(kMoskel, QStringLiteral("Width"), width); }
int32_t RegGetWidth_Moskel() { return readInteger(kMoskel, QStringLiteral("Width")); }
void RegSetHeight_Moskel(int32_t height) { writeInteger(kMoskel, QStringLiteral("Height"), height); }
int32_t RegGetHeight_Moskel() { return readInteger(kMoskel, QStringLiteral("Height")); }
void RegSetOrderMode(const QString& orderMode) { writeText(kMoskel, QStringLiteral("OrderMode"), orderMode); }
QString RegGetOrderMode() { return readString(kMoskel, QStringLiteral("OrderMode")); }
// Written under the value name BackColor, which is the same one RegGetBackColor reads.
void RegSetBackClolor(int32_t color) { writeInteger(kMoskel, QStringLiteral("BackColor"), color); }
int32_t RegGetBackColor() { return readInteger(kMoskel, QStringLiteral("BackColor")); }
void RegSetBackTexture(const QString& fileName) { writeText(kMoskel, QStringLiteral("BackTexture"), fileName); }
QString RegGetBackTexture() { return readString(kMoskel, QStringLiteral("BackTexture")); }
void RegSetThumbTexts(const QString& code) { writeText(kMoskel, QStringLiteral("ThumbTexts"), code); }
QString RegGetThumbTexts() { return readString(kMoskel, QStringLiteral("ThumbTexts")); }

// Quenby
void RegSetXPos_Quenby(int32_t x) { writeInteger(kQuenby, QStringLiteral("XPos"), x); }
int32_t RegGetXPos_Quenby() { return readInteger(kQuenby, QStringLiteral("XPos")); }
void RegSetYPos_Quenby(int32_t y) { writeInteger(kQuenby, QStringLiteral("YPos"), y); }
int32_t RegGetYPos_Quenby() { return readInteger(kQuenby, QStringLiteral("YPos")); }
void RegSetWidth_Quenby(int32_t width) { writeInteger(kQuenby, QStringLiteral("Width"), width); }
int32_t RegGetWidth_Quenby() { return readInteger(kQuenby, QStringLiteral("Width")); }
void RegSetHeight_Quenby(int32_t height) { writeInteger(kQuenby, QStringLiteral("Height"), height); }
int32_t RegGetHeight_Quenby() { return readInteger(kQuenby, QStringLiteral("Height")); }
void RegSetAutoMinimize(int32_t seconds) { writeInteger(kQuenby, QStringLiteral("AutoMinimize"), seconds); }
int32_t RegGetAutoMinimize() { return readInteger(kQuenby, QStringLiteral("AutoMinimize")); }

// Common
void RegSetImageDir(const QString& path) { writeFolder(kCommon, QStringLiteral("ImageDir"), path); }
// The separator is added on read as well, so an unset ImageDir comes back as "/". The other folder
// getters return the stored text unchanged.
QString RegGetImageDir() { return withSeparator(readString(kCommon, QStringLiteral("ImageDir"))); }
int32_t RegGetImageDir2(const QString& path) {
    // The path argument is no buffer to copy into; the length of the setting is the answer.
    if (path.isEmpty())
        return 0;
    // Counts bytes of the UTF-8 form, not characters: "C:/img/" gives 7, and "C:/é/" gives 6
    // because é takes two bytes.
    return int32_t(readString(kCommon, QStringLiteral("ImageDir")).toUtf8().size());
}
void RegSetDefExt(const QString& ext) { writeText(kCommon, QStringLiteral("DefaultExt"), ext); }
QString RegGetDefExt() { return readString(kCommon, QStringLiteral("DefaultExt")); }
void RegSetLanguage(const QString& language) { writeText(kCommon, QStringLiteral("Language"), language); }
QString RegGetLanguage() { return readString(kCommon, QStringLiteral("Language")); }
// Parses Language in base 10: "2" gives 2, while "" or "de" give 0 instead of throwing as StrToInt
// would.
int32_t RegGetLanguageNumber() {
    bool ok = false;
    const int32_t number = RegGetLanguage().toInt(&ok, 10);
    return ok ? number : 0;
}
void RegSetDefaultFolder(int32_t folderId) { writeInteger(kCommon, QStringLiteral("DefaultFolder"), folderId); }
int32_t RegGetDefaultFolder() { return readInteger(kCommon, QStringLiteral("DefaultFolder")); }
// WinViewer, WinPlayer and Glue store "1" only for an exact 1. Of the three, only Glue reads false
// when its key does not open.
void RegSetWinViewer(int32_t winViewer) { writeFlagExact(kCommon, QStringLiteral("WinViewer"), winViewer); }
bool RegGetWinViewer() { return readFlag(kCommon, QStringLiteral("WinViewer"), true); }
void RegSetWinPlayer(int32_t winPlayer) { writeFlagExact(kCommon, QStringLiteral("WinPlayer"), winPlayer); }
bool RegGetWinPlayer() { return readFlag(kCommon, QStringLiteral("WinPlayer"), true); }
void RegSetTextureDir(const QString& path) { writeFolder(kCommon, QStringLiteral("TexturesDir"), path); }
QString RegGetTextureDir() { return readString(kCommon, QStringLiteral("TexturesDir")); }
void RegSetSamplesDir(const QString& path) { writeFolder(kCommon, QStringLiteral("SamplesDir"), path); }
QString RegGetSamplesDir() { return readString(kCommon, QStringLiteral("SamplesDir")); }
void RegSetGlue(int32_t glue) { writeFlagExact(kCommon, QStringLiteral("Glue"), glue); }
bool RegGetGlue() { return readFlag(kCommon, QStringLiteral("Glue"), false); }

// Tessaly
void RegSetAliasDir(const QString& path) { writeFolder(kTessaly, QStringLiteral("AliasDir"), path); }
QString RegGetAliasDir() { return readString(kTessaly, QStringLiteral("AliasDir")); }
QString RegGetNetFile() { return readString(kTessaly, QStringLiteral("AliasDir")); }
void RegSetNetFile(const QString& fileName) { writeText(kTessaly, QStringLiteral("AliasDir"), fileName); }

// Drovik
QString RegGetScannerSource() { return readString(kDrovik, QStringLiteral("ScannerTwain")); }
void RegSetScannerSource(const QString& source) { writeText(kDrovik, QStringLiteral("ScannerTwain"), source); }
QString RegGetCameraSource() { return readString(kDrovik, QStringLiteral("CameraTwain")); }
void RegSetCameraSource(const QString& source) { writeText(kDrovik, QStringLiteral("CameraTwain"), source); }

// Unknown ids, 2 among them, return empty before any registry access. A known id reads Path from
// the family key named after the program, e.g. appPlayer (7) reads the key ending in \Player.
QString RegGetLocation(int32_t appId) {
    const char* program = nullptr;
    switch (appId) {
    case appManager: program = "Manager"; break;
    case appDrovik: program = "Drovik"; break;
    case appMarker: program = "Marker"; break;
    case appFixer: program = "Fixer"; break;
    case appSearcher: program = "Searcher"; break;
    case appPlayer: program = "Player"; break;
    default: return QString();
    }
    return readString(QStringLiteral("\\SOFTWARE\\Kestrova\\") + QLatin1String(program), QStringLiteral("Path"));
}

// The key is opened without creating it, and any exception from opening or reading is swallowed
// into an empty string.
QString RegGetTempIntFilesFolder() {
    try {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!registry.OpenKey(kCachePathsKey, false))
            return QString();
        return registry.ReadString(QStringLiteral("Directory"));
    } catch (const std::exception&) {
        return QString();
    }
}

namespace {

struct JetProvider {
    const char* key;
    int32_t engine;  // the answer of RegCheckForMSJetEngine2
};

// Newest first.
constexpr JetProvider kJetProviders[] = {
    {"Microsoft.Jet.OLEDB.5.0", 2},
    {"Microsoft.Jet.OLEDB.4.0", 1},
    {"Microsoft.Jet.OLEDB.3.51", 0},
};

// The newest provider whose key is present in HKEY_CLASSES_ROOT, or none.
const JetProvider* installedJetProvider() {
    // The first hit in array order wins, so with both 5.0 and 4.0 present the 5.0 entry (engine 2)
    // is returned.
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    for (const JetProvider& jet : kJetProviders)
        if (registry.KeyExists(QString::fromLatin1(jet.key)))
            return &jet;
    return nullptr;
}

}  // namespace

// Assigns provider on both paths, so a value the caller passed in is cleared when nothing is
// found.
int32_t RegCheckForMSJetEngine1(QString& provider) {
    const JetProvider* jet = installedJetProvider();
    provider = jet ? QString::fromLatin1(jet->key) : QString();
    return jet ? 1 : 0;
}

// 3 stands apart from the table's engine values 0 to 2, so it cannot be confused with a found
// provider.
int32_t RegCheckForMSJetEngine2() {
    const JetProvider* jet = installedJetProvider();
    return jet ? jet->engine : 3;
}

// The Run sub-key goes to the autostart helpers. For other ids, an unknown sub-key answers false
// without touching value or opening anything.
bool RegGetKeyValue(int32_t subKeyId, int32_t valueId, Variant& value) {
    if (subKeyId == kSubKeyRun)
        return readAutostart(valueId, value);
    const CounterKey* key = counterKey(subKeyId);
    return key && readCounter(*key, valueId, value);
}

// Routes exactly as RegGetKeyValue does; the Variant arrives by value and is only read.
bool RegSetKeyValue(int32_t subKeyId, int32_t valueId, Variant value) {
    if (subKeyId == kSubKeyRun)
        return writeAutostart(valueId, value);
    const CounterKey* key = counterKey(subKeyId);
    return key && writeCounter(*key, valueId, value);
}

}  // namespace kv::orvanta
