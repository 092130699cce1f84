/*
 * Tests the TRegistry class against the registry store, each test on a fresh database supplied by
 * RegistryFixture. The cases cover opening keys by absolute and relative path, writing and reading
 * each value type, and refusals caused by access rights. They also check the exact exception
 * texts. FailureOf turns a thrown ERegistryException into its message so one EXPECT_EQ can compare
 * it.
 */
#include "platform/registry/tregistry.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/registry/tests/registry_test_fixture.h"

namespace {

using kv::test::RegistryFixture;

using TRegistryTest = RegistryFixture;

// Returns the message of the ERegistryException the call throws, or "no exception" when it returns
// normally, so a missing throw still fails the comparison. It also checks that what() and
// message() carry the same text. Other exception types are not caught here.
QString FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), e.message());
        return e.message();
    }
    return "no exception";
}

TEST_F(TRegistryTest, OpensAbsoluteAndRelativePaths) {
    TRegistry reg;
    reg.RootKey = HKEY_CURRENT_USER;
    // The second argument lets a missing key be created; with false and no Software\Kestrova yet,
    // the open fails.
    EXPECT_FALSE(reg.OpenKey("\\Software\\Kestrova", false));
    ASSERT_TRUE(reg.OpenKey("\\Software", true));
    // The leading backslash marks a path from the root and is not kept in CurrentPath.
    EXPECT_EQ(reg.CurrentPath(), "Software");
    // Relative to the open key; a leading backslash starts again at the root.
    ASSERT_TRUE(reg.OpenKey("Kestrova\\Tessaly\\", true));
    // A relative path is joined to the open key's path with a backslash, and the trailing
    // backslash is kept as typed.
    EXPECT_EQ(reg.CurrentPath(), "Software\\Kestrova\\Tessaly\\");
    reg.WriteInteger("DBSize", 5);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kestrova", false));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Kestrova");
    // Only direct subkeys are listed, so Kestrova shows Tessaly but not anything below it.
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"Tessaly"});
    EXPECT_TRUE(reg.KeyExists("Tessaly"));
    // A leading backslash resolves from the root even while a key is open, and case is ignored.
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\KESTROVA\\TESSALY"));
    EXPECT_FALSE(reg.KeyExists("Searcher"));

    TRegistry other;
    other.RootKey = HKEY_CURRENT_USER;
    // With no key open yet, the relative path is taken from RootKey.
    ASSERT_TRUE(other.OpenKeyReadOnly("Software\\Kestrova\\Tessaly"));
    EXPECT_EQ(other.Access, KEY_READ);
    // Value names ignore case, so "dbsize" finds the "DBSize" written through reg.
    EXPECT_EQ(other.ReadInteger("dbsize"), 5);

    EXPECT_TRUE(reg.DeleteKey("Tessaly"));
    // The second delete finds nothing and answers false instead of throwing.
    EXPECT_FALSE(reg.DeleteKey("Tessaly"));
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_EQ(reg.CurrentKey(), HKEY(0));
}

TEST_F(TRegistryTest, TypedValuesRoundTrip) {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // Lower-case "software" reaches the same key as "Software".
    ASSERT_TRUE(reg.OpenKey("\\software\\Kestrova\\Halvern", true));
    reg.WriteString("XPos", "-5");
    reg.WriteExpandString("Cache", "%TEMP%");
    reg.WriteInteger("Width", -640);
    reg.WriteBinaryData("Blob", QByteArray("\x00\x7f", 2));
    // The empty name is the key's default value.
    reg.WriteString("", "default");

    EXPECT_EQ(reg.ReadString("xpos"), "-5");
    EXPECT_EQ(reg.ReadString("Cache"), "%TEMP%");
    EXPECT_EQ(reg.ReadInteger("WIDTH"), -640);
    EXPECT_EQ(reg.ReadBinaryData("Blob"), QByteArray("\x00\x7f", 2));
    EXPECT_EQ(reg.ReadString(""), "default");
    EXPECT_EQ(reg.GetDataType("XPos"), REG_SZ);
    EXPECT_EQ(reg.GetDataType("Cache"), REG_EXPAND_SZ);
    EXPECT_EQ(reg.GetDataType("Width"), REG_DWORD);
    EXPECT_EQ(reg.GetDataType("Blob"), REG_BINARY);
    EXPECT_EQ(reg.GetDataType("Missing"), REG_NONE);
    EXPECT_TRUE(reg.ValueExists("XPOS"));
    EXPECT_FALSE(reg.ValueExists("Missing"));
    // Names come back in write order with their written spelling, not sorted (Blob would sort
    // before Cache), and the default value appears as "".
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"XPos", "Cache", "Width", "Blob", ""}));
    EXPECT_TRUE(reg.DeleteValue("XPos"));
    EXPECT_FALSE(reg.DeleteValue("XPos"));
    // A missing string reads as the empty text.
    EXPECT_EQ(reg.ReadString("XPos"), "");
}

TEST_F(TRegistryTest, FailuresCarryTheClassLibraryTexts) {
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // No key open: writes fail, string reads answer "".
    EXPECT_EQ(FailureOf([&] { reg.WriteString("XPos", "1"); }), "Failed to set data for 'XPos'");
    EXPECT_EQ(reg.ReadString("XPos"), "");

    ASSERT_TRUE(reg.OpenKey("\\Software\\Kestrova\\Common", true));
    reg.WriteString("Language", "49");
    reg.WriteInteger("Count", 3);
    // Each entry labels the call, runs it, and gives the exact text it must throw.
    struct Case {
        const char* what;
        std::function<void()> call;
        QString message;
    };
    // A wrong type gives "Invalid data type" and a missing value gives "Failed to get data".
    // ReadString of a missing value is left out because it returns "" instead of throwing.
    const Case cases[] = {
        {"integer of a string", [&] { reg.ReadInteger("Language"); },
         "Invalid data type for 'Language'"},
        {"string of an integer", [&] { reg.ReadString("Count"); }, "Invalid data type for 'Count'"},
        {"binary of a string", [&] { reg.ReadBinaryData("Language"); },
         "Invalid data type for 'Language'"},
        {"missing integer", [&] { reg.ReadInteger("Missing"); },
         "Failed to get data for 'Missing'"},
        {"missing binary", [&] { reg.ReadBinaryData("Missing"); },
         "Failed to get data for 'Missing'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailureOf(c.call), c.message) << c.what;

    // A key opened read-only refuses writes with the setter's text.
    TRegistry reader(KEY_READ);
    reader.RootKey = HKEY_LOCAL_MACHINE;
    // Succeeds under KEY_READ because the key already exists and nothing has to be created.
    ASSERT_TRUE(reader.OpenKey("\\Software\\Kestrova\\Common", true));
    EXPECT_EQ(FailureOf([&] { reader.WriteString("Language", "1"); }),
              "Failed to set data for 'Language'");
    EXPECT_EQ(reader.ReadString("Language"), "49");
}

TEST_F(TRegistryTest, UnopenableAndReadOnlyKeys) {
    {
        // The block ends setup's lifetime before the access of its keys is changed.
        TRegistry setup;
        setup.RootKey = HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(setup.OpenKey("\\software\\Kestrova\\Halvern", true));
        setup.WriteString("XPos", "10");
    }
    ASSERT_EQ(RegSetKeyAccess(HKEY_LOCAL_MACHINE, "Software\\Kestrova\\Halvern", KeyAccess::None),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyAccess(HKEY_LOCAL_MACHINE, "Software\\Kestrova\\Common", KeyAccess::Read),
              ERROR_SUCCESS);

    TRegistry reg(KEY_READ);
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // A key set to KeyAccess::None cannot be opened even for reading, and KeyExists then reports
    // it as absent.
    EXPECT_FALSE(reg.OpenKey("\\software\\Kestrova\\Halvern", true));
    EXPECT_FALSE(reg.KeyExists("\\software\\Kestrova\\Halvern"));
    EXPECT_TRUE(reg.OpenKey("\\software\\Kestrova\\Common", true));

    TRegistry writer(KEY_WRITE);
    writer.RootKey = HKEY_LOCAL_MACHINE;
    // Write rights are refused at open on a read-only key; the upper-case spelling and trailing
    // backslash are not the cause.
    EXPECT_FALSE(writer.OpenKey("\\SOFTWARE\\Kestrova\\Common\\", true));
    // The open's result unchecked, the write reports the failure.
    EXPECT_EQ(FailureOf([&] { writer.WriteString("Glue", "1"); }), "Failed to set data for 'Glue'");
    // The message repeats the path exactly as passed, leading backslash included.
    EXPECT_EQ(FailureOf([&] { writer.CreateKey("\\Software\\Kestrova\\Common\\Sub"); }),
              "Failed to create key \\Software\\Kestrova\\Common\\Sub");
}

}  // namespace
