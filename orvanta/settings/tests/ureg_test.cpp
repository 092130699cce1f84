/*
 * Tests the registry-backed setting getters and setters against a registry fixture. The helpers
 * stored, put and putDword read and write raw values directly. lock removes access to a key so its
 * reads and writes fail, and failure captures an exception's text. The tests pin how each kind of
 * setting is stored, such as integers and flags as text and folders with a trailing slash. They
 * also pin what getters return for missing, malformed, wrongly typed or locked values, and cover
 * application locations, provider probing and counters that create their defaults on first read.
 */
#include <QString>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

#include "orvanta/settings/ureg.h"
#include "platform/registry/tests/registry_test_fixture.h"
#include "platform/registry/winreg.h"

namespace {

using namespace kv::orvanta;
using UReg = kv::test::RegistryFixture;

// A value that can't be read keeps type REG_NONE and empty text; the defaulted == compares both
// fields.
struct Stored {
    DWORD type = REG_NONE;
    QString text;
    bool operator==(const Stored&) const = default;
};

// What the registry holds, read past the routines under test.
Stored stored(HKEY root, const QString& key, const QString& name) {
    Stored result;
    HKEY handle = 0;
    // A missing or locked key gives the empty Stored{}, which tests compare against to prove
    // nothing was written.
    if (RegOpenKeyEx(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return result;
    QByteArray data;
    // DWORD data is read as a little-endian signed 32-bit number, so a stored -16 prints as "-16";
    // every other type is decoded as string data.
    if (RegQueryValueEx(handle, name, &result.type, &data) == ERROR_SUCCESS)
        result.text = result.type == REG_DWORD ? QString::number(qFromLittleEndian<qint32>(data.constData()))
                                               : RegStringFromData(data);
    RegCloseKey(handle);
    return result;
}

// The key is created if it is missing. A failed ASSERT here ends only this helper, not the calling
// test.
void put(HKEY root, const QString& key, const QString& name, const QString& text) {
    HKEY handle = 0;
    ASSERT_EQ(RegCreateKeyEx(root, key, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(handle, name, text), ERROR_SUCCESS);
    RegCloseKey(handle);
}

void putDword(HKEY root, const QString& key, const QString& name, DWORD value) {
    HKEY handle = 0;
    ASSERT_EQ(RegCreateKeyEx(root, key, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
    ASSERT_EQ(RegSetDword(handle, name, value), ERROR_SUCCESS);
    RegCloseKey(handle);
}

// With no access left on the key, both opening it to read and writing to it fail from then on.
void lock(HKEY root, const QString& key) { ASSERT_EQ(RegSetKeyAccess(root, key, KeyAccess::None), ERROR_SUCCESS); }

// Returns the text of any std::exception, such as EConvertError. It returns "no failure" when
// nothing is thrown, so a missing throw shows up as a readable mismatch.
QString failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("no failure");
}

const QString kCommon = "SOFTWARE\\Kestrova\\Common";
const QString kHalvern = "SOFTWARE\\Kestrova\\Halvern";

// Every setter stores REG_SZ text. Expanded turns any nonzero value into "1", while Glue and
// WinViewer store "1" only for exactly 1. Folders gain a trailing "/" unless they already end in
// one, so "" becomes "/".
TEST_F(UReg, SettersStoreTextByKind) {
    const struct {
        const char* what;
        std::function<void()> set;
        QString key;
        QString name;
        QString text;
    } cases[] = {
        {"integer", [] { RegSetXPos_Halvern(-5); }, kHalvern, "XPos", "-5"},
        {"integer max", [] { RegSetBackClolor(2147483647); }, "SOFTWARE\\Kestrova\\Moskel", "BackColor", "2147483647"},
        {"flag any 2", [] { RegSetExpanded(2); }, kHalvern, "Expanded", "1"},
        {"flag any -1", [] { RegSetExpanded(-1); }, kHalvern, "Expanded", "1"},
        {"flag any 0", [] { RegSetExpanded(0); }, kHalvern, "Expanded", "0"},
        {"flag exact 1", [] { RegSetGlue(1); }, kCommon, "Glue", "1"},
        {"flag exact 2", [] { RegSetGlue(2); }, kCommon, "Glue", "0"},
        {"flag exact -1", [] { RegSetWinViewer(-1); }, kCommon, "WinViewer", "0"},
        {"folder", [] { RegSetImageDir("/home/u/Pics"); }, kCommon, "ImageDir", "/home/u/Pics/"},
        {"folder ending in /", [] { RegSetTextureDir("/home/u/Tex/"); }, kCommon, "TexturesDir", "/home/u/Tex/"},
        {"empty folder", [] { RegSetSamplesDir(""); }, kCommon, "SamplesDir", "/"},
        {"alias folder", [] { RegSetAliasDir("/srv/alias"); }, "SOFTWARE\\Kestrova\\Tessaly", "AliasDir", "/srv/alias/"},
        {"net file is text", [] { RegSetNetFile("/srv/alias"); }, "SOFTWARE\\Kestrova\\Tessaly", "AliasDir", "/srv/alias"},
        {"text", [] { RegSetLanguage("7"); }, kCommon, "Language", "7"},
        {"text kept as is", [] { RegSetCameraSource(" Cam 1 "); }, "SOFTWARE\\Kestrova\\Drovik", "CameraTwain", " Cam 1 "},
    };
    // The cases run in order: the net file case writes the same AliasDir value after the alias
    // folder case. This is why both getters below read "/srv/alias" with no trailing slash.
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, c.key, c.name), (Stored{REG_SZ, c.text})) << c.what;
    }
    EXPECT_EQ(RegGetXPos_Halvern(), -5);
    EXPECT_EQ(RegGetAliasDir(), "/srv/alias");
    EXPECT_EQ(RegGetNetFile(), "/srv/alias");
    EXPECT_EQ(RegGetCameraSource(), " Cam 1 ");
}

// A missing flag reads as true. Once written, only "0" is false; any other text, including "", is
// true.
TEST_F(UReg, FlagGetters) {
    const struct {
        const char* what;
        std::function<bool()> get;
        const char* name;
        QString key;
    } flags[] = {
        {"Expanded", RegGetExpanded, "Expanded", kHalvern},
        {"WinViewer", RegGetWinViewer, "WinViewer", kCommon},
        {"WinPlayer", RegGetWinPlayer, "WinPlayer", kCommon},
        {"Glue", RegGetGlue, "Glue", kCommon},
    };
    for (const auto& f : flags) {
        EXPECT_TRUE(f.get()) << f.what << " missing";
        // Each pass overwrites the same value, so every check sees only the text just written.
        for (const auto& [text, expected] : {std::pair{"0", false}, {"1", true}, {"yes", true}, {"", true}}) {
            put(HKEY_LOCAL_MACHINE, f.key, f.name, text);
            EXPECT_EQ(f.get(), expected) << f.what << " \"" << text << "\"";
        }
    }
    // With the keys locked, the first three flags read as true, as when missing, but Glue reads as
    // false.
    lock(HKEY_LOCAL_MACHINE, kHalvern);
    lock(HKEY_LOCAL_MACHINE, kCommon);
    EXPECT_TRUE(RegGetExpanded());
    EXPECT_TRUE(RegGetWinViewer());
    EXPECT_TRUE(RegGetWinPlayer());
    EXPECT_FALSE(RegGetGlue());
}

TEST_F(UReg, IntegerGetterFailures) {
    // A missing integer is treated as empty text, which fails conversion in the same way as "12a".
    EXPECT_EQ(failure([] { RegGetWidth_Moskel(); }), "'' is not a valid integer value");
    put(HKEY_LOCAL_MACHINE, kCommon, "DefaultFolder", "12a");
    EXPECT_EQ(failure([] { RegGetDefaultFolder(); }), "'12a' is not a valid integer value");
    putDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrova\\Quenby", "AutoMinimize", 30);
    // A DWORD where text is expected throws a type error that names the value.
    EXPECT_EQ(failure([] { RegGetAutoMinimize(); }), "Invalid data type for 'AutoMinimize'");
    putDword(HKEY_LOCAL_MACHINE, kCommon, "Language", 2);
    EXPECT_EQ(failure([] { RegGetLanguage(); }), "Invalid data type for 'Language'");

    lock(HKEY_LOCAL_MACHINE, kHalvern);
    // A locked key makes this integer getter return -1 and not throw, while the setters below do
    // throw.
    EXPECT_EQ(RegGetHeight_Halvern(), -1);
    EXPECT_EQ(failure([] { RegSetHeight_Halvern(5); }), "Failed to set data for 'Height'");
    EXPECT_EQ(failure([] { RegSetExpanded(1); }), "Failed to set data for 'Expanded'");
}

TEST_F(UReg, TextAndFolderGetters) {
    // A missing ImageDir reads as "/" (empty text plus the slash), but a missing TextureDir reads
    // as "".
    EXPECT_EQ(RegGetImageDir(), "/");
    EXPECT_EQ(RegGetTextureDir(), "");
    EXPECT_EQ(RegGetOrderMode(), "");
    // Text written without a trailing slash gains one when read.
    put(HKEY_LOCAL_MACHINE, kCommon, "ImageDir", "/data/pics");  // written by another program
    EXPECT_EQ(RegGetImageDir(), "/data/pics/");
    EXPECT_EQ(RegGetImageDir2(""), 0);
    EXPECT_EQ(RegGetImageDir2("x"), 10);

    // A missing or non-numeric language is the native one.
    EXPECT_EQ(RegGetLanguageNumber(), 0);
    RegSetLanguage("abc");
    EXPECT_EQ(RegGetLanguageNumber(), 0);
    RegSetLanguage("3");
    EXPECT_EQ(RegGetLanguage(), "3");
    EXPECT_EQ(RegGetLanguageNumber(), 3);

    lock(HKEY_LOCAL_MACHINE, kCommon);
    EXPECT_EQ(RegGetImageDir(), "/");
    EXPECT_EQ(RegGetLanguage(), "");
    // With the key locked, every getter falls back to its missing-value result and none of them
    // throws.
    EXPECT_EQ(RegGetImageDir2("x"), 0);
}

TEST_F(UReg, LocationsAndOutsideConfiguration) {
    const char* keys[] = {"Manager", "Drovik", "Marker", "Fixer", "Searcher", "Player"};
    for (const char* key : keys)
        put(HKEY_LOCAL_MACHINE, QString("SOFTWARE\\Kestrova\\") + key, "Path", QString("/opt/") + key);
    put(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrova\\Viewer", "Path", "/opt/Viewer");
    // Only ids 1 and 3 to 7 map to keys. Ids 0, 2, 8 and 9 give "", and so does the Viewer Path,
    // which none of the ten ids reaches.
    const QString expected[] = {"", "/opt/Manager", "", "/opt/Drovik", "/opt/Marker", "/opt/Fixer",
                                "/opt/Searcher", "/opt/Player", "", ""};
    for (int id = 0; id < 10; ++id)
        EXPECT_EQ(RegGetLocation(id), expected[id]) << id;
    EXPECT_EQ(RegGetLocation(-1), "");
    lock(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrova\\Player");
    // A locked key gives "" and not an exception.
    EXPECT_EQ(RegGetLocation(appPlayer), "");

    const QString cache = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache\\Paths";
    EXPECT_EQ(RegGetTempIntFilesFolder(), "");
    put(HKEY_LOCAL_MACHINE, cache, "Directory", "/var/cache/web");
    EXPECT_EQ(RegGetTempIntFilesFolder(), "/var/cache/web");
    putDword(HKEY_LOCAL_MACHINE, cache, "Directory", 1);
    // A DWORD where text is expected gives "" here, unlike the integer getters, which throw.
    EXPECT_EQ(RegGetTempIntFilesFolder(), "");  // never fails
}

TEST_F(UReg, JetProbesNewestFirst) {
    QString provider = "unset";
    // With none of the provider keys present, this call returns 0 and clears the provider text.
    EXPECT_EQ(RegCheckForMSJetEngine1(provider), 0);
    EXPECT_EQ(provider, "");
    EXPECT_EQ(RegCheckForMSJetEngine2(), 3);

    const struct {
        const char* key;
        int32_t engine2;
    } steps[] = {{"Microsoft.Jet.OLEDB.3.51", 0}, {"Microsoft.Jet.OLEDB.4.0", 1}, {"Microsoft.Jet.OLEDB.5.0", 2}};
    // The keys are added from oldest to newest. Each time, the probe reports the newest key
    // present, and the second probe returns 0, 1 and then 2.
    for (const auto& step : steps) {
        put(HKEY_CLASSES_ROOT, step.key, "", "");
        EXPECT_EQ(RegCheckForMSJetEngine1(provider), 1);
        EXPECT_EQ(provider, step.key);
        EXPECT_EQ(RegCheckForMSJetEngine2(), step.engine2);
    }
}

TEST_F(UReg, CountersCreateTheirDefaultsInOrder) {
    kv::Variant value;
    // The first read creates the counters key under HKEY_CURRENT_USER with all four defaults,
    // AliasUpdated being 1.
    ASSERT_TRUE(RegGetKeyValue(kSubKeyTessaly, kValueAliasUpdated, value));
    EXPECT_EQ(value.type(), VT_I4);
    EXPECT_EQ(value.toInt(), 1);

    HKEY handle = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kestrova\\Tessaly", 0, KEY_READ, &handle), ERROR_SUCCESS);
    QStringList names;
    QString name;
    for (DWORD i = 0; RegEnumValue(handle, i, &name) == ERROR_SUCCESS; ++i)
        names << name;
    RegCloseKey(handle);
    // The values are created in this order, and DBSize starts as the DWORD 0.
    EXPECT_EQ(names, (QStringList{"ThumsInsertCount", "DBSize", "AutoCompactDlg", "AliasUpdated"}));
    EXPECT_EQ(stored(HKEY_CURRENT_USER, "Software\\Kestrova\\Tessaly", "DBSize"), (Stored{REG_DWORD, "0"}));

    // The text "4096" is converted and stored as an integer.
    EXPECT_TRUE(RegSetKeyValue(kSubKeyTessaly, kValueDBSize, kv::Variant("4096")));
    ASSERT_TRUE(RegGetKeyValue(kSubKeyTessaly, kValueDBSize, value));
    EXPECT_EQ(value.toInt(), 4096);

    // Icon sizes live under HKEY_LOCAL_MACHINE and default to 0; a negative size is stored as a
    // signed DWORD.
    ASSERT_TRUE(RegGetKeyValue(kSubKeyManager, kValueLargeIconSize, value));
    EXPECT_EQ(value.toInt(), 0);
    EXPECT_TRUE(RegSetKeyValue(kSubKeyManager, kValueSmallIconSize, kv::Variant(int32_t(-16))));
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "Software\\Kestrova\\Manager", "SmallIconSize"), (Stored{REG_DWORD, "-16"}));

    // Unknown pairs answer false and write nothing.
    EXPECT_FALSE(RegGetKeyValue(kSubKeyTessaly, 999, value));
    EXPECT_FALSE(RegSetKeyValue(kSubKeyTessaly, 999, kv::Variant(int32_t(5))));
    EXPECT_EQ(stored(HKEY_CURRENT_USER, "Software\\Kestrova\\Tessaly", "999"), Stored{});
    EXPECT_FALSE(RegGetKeyValue(1000023, kValueDBSize, value));
    EXPECT_FALSE(RegSetKeyValue(1000023, kValueDBSize, kv::Variant(int32_t(5))));
    EXPECT_FALSE(RegSetKeyValue(kSubKeyTessaly, kValueDBSize, kv::Variant("many")));
    EXPECT_EQ(stored(HKEY_CURRENT_USER, "Software\\Kestrova\\Tessaly", "DBSize"), (Stored{REG_DWORD, "4096"}));

    // A counter of the wrong type is a failure, not a value.
    put(HKEY_CURRENT_USER, "Software\\Kestrova\\Tessaly", "DBSize", "12");
    // Text stored in a DWORD counter throws instead of reading as a number.
    EXPECT_EQ(failure([&] { RegGetKeyValue(kSubKeyTessaly, kValueDBSize, value); }), "Invalid data type for 'DBSize'");

    lock(HKEY_CURRENT_USER, "Software\\Kestrova\\Tessaly");
    // On a locked key both calls give false and not an exception.
    EXPECT_FALSE(RegGetKeyValue(kSubKeyTessaly, kValueDBSize, value));
    EXPECT_FALSE(RegSetKeyValue(kSubKeyTessaly, kValueDBSize, kv::Variant(int32_t(1))));
}

TEST_F(UReg, AutostartEntry) {
    const QString run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    kv::Variant value;

    // Without a Run key: the reader answers the integer 1, the writer refuses.
    ASSERT_TRUE(RegGetKeyValue(kSubKeyRun, kValueDrovikAutostart, value));
    EXPECT_EQ(value.type(), VT_I4);
    EXPECT_EQ(value.toInt(), 1);
    EXPECT_FALSE(RegSetKeyValue(kSubKeyRun, kValueDrovikAutostart, kv::Variant(true)));
    EXPECT_FALSE(RegGetKeyValue(kSubKeyRun, 1, value));
    EXPECT_FALSE(RegSetKeyValue(kSubKeyRun, 1, kv::Variant(true)));

    // Once the Run key exists, a missing entry reads as the boolean false.
    put(HKEY_LOCAL_MACHINE, run, "Other", "/usr/bin/other");
    ASSERT_TRUE(RegGetKeyValue(kSubKeyRun, kValueDrovikAutostart, value));
    EXPECT_EQ(value.type(), VT_BOOL);
    EXPECT_FALSE(value.toBool());

    // No capture program path: nothing to start, nothing written.
    EXPECT_FALSE(RegSetKeyValue(kSubKeyRun, kValueDrovikAutostart, kv::Variant(true)));
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, run, "Kestrova Drovik"), Stored{});

    put(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrova\\Drovik", "Path", "/opt/kestrova/Drovik");
    // The entry's text is the program's Path as stored.
    EXPECT_TRUE(RegSetKeyValue(kSubKeyRun, kValueDrovikAutostart, kv::Variant(true)));
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, run, "Kestrova Drovik"), (Stored{REG_SZ, "/opt/kestrova/Drovik"}));
    ASSERT_TRUE(RegGetKeyValue(kSubKeyRun, kValueDrovikAutostart, value));
    EXPECT_TRUE(value.toBool());

    // Disabling removes the entry. A second removal gives false, and the Run key's other entries
    // are left alone.
    EXPECT_TRUE(RegSetKeyValue(kSubKeyRun, kValueDrovikAutostart, kv::Variant(false)));
    EXPECT_FALSE(RegSetKeyValue(kSubKeyRun, kValueDrovikAutostart, kv::Variant(int32_t(0))));  // already gone
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, run, "Other"), (Stored{REG_SZ, "/usr/bin/other"}));

    // A locked Run key reads like a missing one (integer 1), and writes to it give false.
    lock(HKEY_LOCAL_MACHINE, run);
    ASSERT_TRUE(RegGetKeyValue(kSubKeyRun, kValueDrovikAutostart, value));
    EXPECT_EQ(value.type(), VT_I4);
    EXPECT_FALSE(RegSetKeyValue(kSubKeyRun, kValueDrovikAutostart, kv::Variant(true)));
}

}  // namespace
