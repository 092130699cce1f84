/*
 * Tests SavePlayerSettings and LoadPlayerSettings against the player key: saved values keep their
 * registry types, odd stored values are read one at a time, a save that fails midway leaves every
 * stored value as it was, and a key with reduced access is read or refused with a message. The
 * registry is backed by an SQLite database at RegistryStore::configuredPath(), so RefuseWritesOf
 * can add triggers on its key_values table that make writes of one value name fail. Each test
 * begins with ResetPlayerKey and builds its values from Sample.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/registry/registry_store.h"

#include "platform/shell/tests/qstring_printer.h"
#include "viewer/core/player_settings.h"
#include "viewer/tests/player_key.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

// List entries are indexed by media kind: index 0 reads back as mkImages and index 1 of
// selectionLists as mkVideos.
PlayerSettingsToSave Sample() {
    PlayerSettingsToSave settings;
    settings.typeLists = {"*.GIF;*.JPG;", "*.AVI;", "*.MP3;", "*.TXT;"};
    settings.selectionLists = {"*.JPG;", "", "*.MP3;", ""};
    settings.disableFilters = true;
    // Stored as the DWORD 2.
    settings.processingMethod = pmContinuousDisplay;
    // Sizes are given as text here; LoadPlayerSettings hands them back as numbers.
    settings.thumbWidth = "100";
    settings.thumbHeight = "90";
    settings.thumbSpaceWidth = "15";
    settings.thumbSpaceHeight = "50";
    return settings;
}

// Makes the store refuse to write the value `name`, as a failure in the middle of a save would.
void RefuseWritesOf(const char* name, bool refuse) {
    sqlite3* db = nullptr;
    // Opens the same database file the registry store writes to.
    ASSERT_EQ(sqlite3_open(kv::RegistryStore::configuredPath().toUtf8().constData(), &db), SQLITE_OK);
    // One trigger aborts inserts and one aborts updates of that name, covering a value written for
    // the first time and one overwritten; the other branch drops both.
    const QByteArray sql =
        refuse ? QByteArray("CREATE TRIGGER refuse_insert BEFORE INSERT ON key_values WHEN NEW.name = '") + name +
                     "' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                     "CREATE TRIGGER refuse_update BEFORE UPDATE ON key_values WHEN NEW.name = '" + name +
                     "' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
               : QByteArray("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
    // sqlite3_exec runs every statement in the string, both triggers in one call.
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

}  // namespace

TEST(PlayerSettings, AFailedSaveLeavesEveryOptionAsItWas) {
    ResetPlayerKey();
    QString error;
    ASSERT_TRUE(SavePlayerSettings(Sample(), &error)) << error.toStdString();
    PlayerSettingsToSave changed = Sample();
    changed.typeLists[mkImages] = "*.PNG;";
    changed.thumbWidth = "120";
    changed.disableFilters = false;
    RefuseWritesOf("ThumbSpaceWidth", true);  // written after the lists and the width
    // The save reaches ThumbSpaceWidth only after earlier values, and the checks below find
    // ImageFilter, ThumbWidth and DisableFilters still at the first save's values.
    EXPECT_FALSE(SavePlayerSettings(changed, &error));
    // The triggers are dropped at once, so the refusal does not outlast this save.
    RefuseWritesOf("ThumbSpaceWidth", false);
    EXPECT_TRUE(error.contains(QStringLiteral("could not be saved"))) << error.toStdString();
    EXPECT_EQ(ReadPlayerValue("ImageFilter")->text, "*.GIF;*.JPG;");
    EXPECT_EQ(ReadPlayerValue("ThumbWidth")->text, "100");
    EXPECT_EQ(ReadPlayerValue("DisableFilters")->number, 1u);
}

TEST(PlayerSettings, SavedValuesKeepTheirTypesAndReadBack) {
    ResetPlayerKey();
    QString error;
    ASSERT_TRUE(SavePlayerSettings(Sample(), &error)) << error.toStdString();

    EXPECT_EQ(ReadPlayerValue("ImageFilter")->type, REG_SZ);
    EXPECT_EQ(ReadPlayerValue("ThumbWidth")->type, REG_SZ);
    EXPECT_EQ(ReadPlayerValue("ThumbWidth")->text, "100");
    EXPECT_EQ(ReadPlayerValue("DisableFilters")->type, REG_DWORD);
    EXPECT_EQ(ReadPlayerValue("DisableFilters")->number, 1u);
    EXPECT_EQ(ReadPlayerValue("ProcessingMethod")->type, REG_DWORD);
    // pmContinuousDisplay is stored as 2.
    EXPECT_EQ(ReadPlayerValue("ProcessingMethod")->number, 2u);

    StoredPlayerSettings stored;
    ASSERT_TRUE(LoadPlayerSettings(stored));
    EXPECT_EQ(stored.typeLists[mkImages], "*.GIF;*.JPG;");
    // An empty selection list reads back as an empty string.
    EXPECT_EQ(stored.selectionLists[mkVideos], "");
    EXPECT_EQ(stored.disableFilters, true);
    EXPECT_EQ(stored.processingMethod, pmContinuousDisplay);
    EXPECT_EQ(stored.thumbWidth, 100);
    EXPECT_EQ(stored.thumbSpaceHeight, 50);
}

TEST(PlayerSettings, OddStoredValuesAreReadEachOnItsOwn) {
    ResetPlayerKey();
    // 5 is not a known method, so the load falls back to pmDisplayOnDemand.
    WritePlayerDword("ProcessingMethod", 5);
    // Text that is not a number reads as no value, leaving the width unset.
    WritePlayerString("ThumbWidth", "abc");
    WritePlayerString("ThumbHeight", "200");
    WritePlayerString("DisableFilters", "1");  // not a number value: unreadable
    StoredPlayerSettings stored;
    ASSERT_TRUE(LoadPlayerSettings(stored));
    EXPECT_EQ(stored.processingMethod, pmDisplayOnDemand);
    EXPECT_EQ(stored.thumbWidth, std::nullopt);
    EXPECT_EQ(stored.thumbHeight, 200);  // the track bar keeps it within its range
    EXPECT_EQ(stored.disableFilters, std::nullopt);
    // A value never written also reads as unset.
    EXPECT_EQ(stored.thumbSpaceWidth, std::nullopt);
    EXPECT_EQ(stored.typeLists[mkImages], "");  // missing lists read as empty
}

TEST(PlayerSettings, AReadOnlyKeyIsReadAndRefusesASaveWithAMessage) {
    ResetPlayerKey();
    QString error;
    ASSERT_TRUE(SavePlayerSettings(Sample(), &error));
    // With read access only, loading still works but a save must fail with a message naming the
    // full key path.
    ASSERT_EQ(RegSetKeyAccess(HKEY_LOCAL_MACHINE, kPlayerSubKey, KeyAccess::Read), ERROR_SUCCESS);

    StoredPlayerSettings stored;
    EXPECT_TRUE(LoadPlayerSettings(stored));
    EXPECT_EQ(stored.thumbWidth, 100);

    PlayerSettingsToSave changed = Sample();
    changed.thumbWidth = "120";
    EXPECT_FALSE(SavePlayerSettings(changed, &error));
    EXPECT_TRUE(error.contains("HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrova\\Player")) << error.toStdString();
    EXPECT_EQ(ReadPlayerValue("ThumbWidth")->text, "100");

    // With no access the load fails and leaves the fields unset.
    ASSERT_EQ(RegSetKeyAccess(HKEY_LOCAL_MACHINE, kPlayerSubKey, KeyAccess::None), ERROR_SUCCESS);
    StoredPlayerSettings none;
    EXPECT_FALSE(LoadPlayerSettings(none));
    EXPECT_EQ(none.thumbWidth, std::nullopt);
    // Restores full access and removes the key for the tests that follow.
    ResetPlayerKey();
}
