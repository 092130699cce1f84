/*
 * Tests the reg command-line tool against the fixture's registry database. It covers parsing key
 * names, adding, querying and deleting, access settings, export to and import from the text file
 * format, and the messages and exit codes for bad input. Most tests run RegCommand in-process
 * through string streams; one runs the built program as a child process. Results are checked
 * through the registry API, TRegistry or the store directly, and a helper dumps whole subtrees so
 * that a tree can be compared before export and after import.
 */
#include "platform/registry/tool/reg_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <random>

#include "platform/registry/tests/registry_test_fixture.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/tool/reg_file.h"
#include "platform/registry/tregistry.h"
#include "tests/support/test_files.h"

namespace {

using kv::RegCommand;
using kv::RegKeyName;
using kv::test::RegistryFixture;

// Holds the exit code together with everything the command wrote to standard output and standard
// error.
struct Outcome {
    int exitCode;
    QString out;
    QString err;
};

class RegCommandTest : public RegistryFixture {
protected:
    // The answers string is the input the command reads when it asks for confirmation; an empty
    // string gives it no input at all, which the command takes as No. The streams are flushed
    // before their strings are returned, so no buffered text is lost.
    Outcome reg(const QStringList& arguments, const QString& answers = QString()) {
        QString out;
        QString err;
        QString input = answers;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        QTextStream inStream(&input);
        RegCommand command(outStream, errStream, &inStream);
        const int code = command.run(arguments);
        outStream.flush();
        errStream.flush();
        return {code, out, err};
    }

    // Every value below a key as "path|name|type|hex data" lines, for comparing trees.
    static QStringList dump(HKEY root, const QString& path) {
        QStringList lines;
        HKEY key = 0;
        // A key that cannot be opened becomes the single line "missing <path>". Otherwise the
        // key's values come first in enumeration order, then each subkey recursively, so two dumps
        // are equal only when names, types, bytes and order all match.
        if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {"missing " + path};
        QString name;
        DWORD type = 0;
        for (DWORD i = 0; RegEnumValue(key, i, &name, &type) == ERROR_SUCCESS; ++i) {
            QByteArray data;
            // The type is read again here, together with the data bytes that end up hex-encoded in
            // the line.
            RegQueryValueEx(key, name, &type, &data);
            lines << QString("%1|%2|%3|%4").arg(path, name).arg(type).arg(QString(data.toHex()));
        }
        // Subkey names are collected first and the key is closed before the recursion walks into
        // them.
        QStringList subkeys;
        for (DWORD i = 0; RegEnumKeyEx(key, i, &name) == ERROR_SUCCESS; ++i)
            subkeys << name;
        RegCloseKey(key);
        for (const QString& subkey : subkeys)
            lines << dump(root, path + '\\' + subkey);
        return lines;
    }
};

// A root may be given in its short or long form in any case, and a trailing backslash is dropped.
// A root alone gives an empty path, while an unknown root, a missing root, an empty segment or
// empty text is rejected.
TEST(RegKeyNameTest, AcceptsShortAndLongRootsOnly) {
    const struct {
        const char* text;
        bool ok;
        HKEY root;
        const char* path;
    } cases[] = {
        {"HKLM\\Software\\Kestrova", true, HKEY_LOCAL_MACHINE, "Software\\Kestrova"},
        {"hkcu\\Software\\", true, HKEY_CURRENT_USER, "Software"},
        {"HKEY_CLASSES_ROOT\\CLSID", true, HKEY_CLASSES_ROOT, "CLSID"},
        {"hkey_local_machine", true, HKEY_LOCAL_MACHINE, ""},
        {"HKLM\\", true, HKEY_LOCAL_MACHINE, ""},
        {"HKXX\\Software", false, 0, ""},
        {"Software\\Kestrova", false, 0, ""},
        {"HKLM\\\\Software", false, 0, ""},
        {"HKLM\\Software\\\\Kestrova", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        RegKeyName key;
        // ASSERT stops at the first parse result that differs, before its fields are compared.
        ASSERT_EQ(kv::ParseRegKeyName(c.text, &key), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(key.root, c.root) << c.text;
            EXPECT_EQ(key.path, c.path) << c.text;
        }
    }
}

TEST_F(RegCommandTest, AddsAndQueriesEveryType) {
    const QString key = "HKLM\\Software\\Kestrova\\Player";
    // Without /t the value is stored as REG_SZ.
    EXPECT_EQ(reg({"add", key, "/v", "Path", "/d", "/opt/player"}).exitCode, 0);
    EXPECT_EQ(reg({"add", key, "/v", "Cache", "/t", "REG_EXPAND_SZ", "/d", "%TEMP%"}).exitCode, 0);
    // The type name is matched in any case, and "0x2A" is read as hex, giving 42.
    EXPECT_EQ(reg({"add", key, "/v", "DisableFilters", "/t", "reg_dword", "/d", "0x2A"}).exitCode,
              0);
    // -5 is stored as a DWORD. ReadInteger gives it back as -5, and query shows it as 0xfffffffb,
    // which is 2^32 - 5.
    EXPECT_EQ(reg({"add", key, "/v", "XPos", "/t", "REG_DWORD", "/d", "-5"}).exitCode, 0);
    // The hex "00ff10" becomes three bytes.
    EXPECT_EQ(reg({"add", key, "/v", "Blob", "/t", "REG_BINARY", "/d", "00ff10"}).exitCode, 0);
    // /ve sets the value with the empty name, which query lists as "(Default)".
    EXPECT_EQ(reg({"add", key, "/ve", "/d", "default"}).exitCode, 0);
    // A key with no /v only creates the key.
    EXPECT_EQ(reg({"add", key + "\\Sub"}).exitCode, 0);

    TRegistry check;
    check.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(check.OpenKeyReadOnly("Software\\Kestrova\\Player"));
    EXPECT_EQ(check.ReadString("Path"), "/opt/player");
    EXPECT_EQ(check.GetDataType("Cache"), REG_EXPAND_SZ);
    EXPECT_EQ(check.ReadInteger("DisableFilters"), 42);
    EXPECT_EQ(check.ReadInteger("XPos"), -5);
    EXPECT_EQ(check.ReadBinaryData("Blob"), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(check.ReadString(""), "default");

    // A query without /v lists every value in columns separated by four spaces, then the paths of
    // the subkeys.
    const Outcome all = reg({"query", key});
    EXPECT_EQ(all.exitCode, 0);
    for (const char* line :
         {"HKEY_LOCAL_MACHINE\\Software\\Kestrova\\Player\n", "    Path    REG_SZ    /opt/player\n",
          "    Cache    REG_EXPAND_SZ    %TEMP%\n", "    DisableFilters    REG_DWORD    0x2a\n",
          "    Blob    REG_BINARY    00FF10\n", "    (Default)    REG_SZ    default\n",
          "HKEY_LOCAL_MACHINE\\Software\\Kestrova\\Player\\Sub\n"}) {
        EXPECT_TRUE(all.out.contains(line)) << line << "in\n" << all.out.toStdString();
    }
    // The key path and the value name are matched regardless of case, and the output shows the
    // stored spelling "Path".
    const Outcome one =
        reg({"query", "HKEY_LOCAL_MACHINE\\SOFTWARE\\kestrova\\player", "/v", "path"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_TRUE(one.out.contains("Path    REG_SZ    /opt/player"));
    EXPECT_FALSE(one.out.contains("Cache"));

    // /s searches the whole subtree and ends with the number of matches.
    const Outcome deep = reg({"query", "HKLM\\Software", "/s", "/v", "XPos"});
    EXPECT_EQ(deep.exitCode, 0);
    EXPECT_TRUE(deep.out.contains("XPos    REG_DWORD    0xfffffffb"));
    EXPECT_TRUE(deep.out.contains("1 match(es) found"));

    const Outcome missing = reg({"query", key, "/v", "Nothing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith("ERROR: The system was unable to find"));
}

TEST_F(RegCommandTest, RejectsMalformedInputWithAMessage) {
    // 4294967296 is 2^32, one more than the largest REG_DWORD. Each case must exit with 1 and
    // start its standard error with the given text.
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{}, "ERROR: Invalid syntax."},
        {{"frob", "HKLM\\X"}, "ERROR: Invalid operation \"frob\""},
        {{"add", "HKXX\\Software"}, "ERROR: Invalid key name \"HKXX\\Software\""},
        {{"add", "Software\\Kestrova", "/v", "A"}, "ERROR: Invalid key name"},
        {{"add", "HKLM\\A\\\\B"}, "ERROR: Invalid key name"},
        {{"add", "HKLM\\A", "/v", "X", "/t", "REG_QWORD"}, "ERROR: Invalid type \"REG_QWORD\""},
        {{"add", "HKLM\\A", "/v", "X", "/t", "REG_DWORD", "/d", "twelve"},
         "ERROR: Invalid REG_DWORD data \"twelve\""},
        {{"add", "HKLM\\A", "/v", "X", "/t", "REG_DWORD", "/d", "4294967296"},
         "ERROR: Invalid REG_DWORD data"},
        {{"add", "HKLM\\A", "/v", "X", "/t", "REG_BINARY", "/d", "abc"},
         "ERROR: Invalid REG_BINARY data"},
        {{"add", "HKLM\\A", "/d", "x"}, "ERROR: Invalid syntax: /t and /d need"},
        {{"add", "HKLM\\A", "/v"}, "ERROR: Invalid syntax: /v needs a value."},
        {{"query", "HKLM\\A", "/t", "REG_SZ"}, "ERROR: Invalid syntax: \"/t\" is not an option"},
        {{"delete", "HKLM\\A", "/v", "X", "/va"}, "ERROR: Invalid syntax: /va cannot"},
        {{"export", "HKLM\\A"}, "ERROR: Invalid syntax: reg export takes KEY FILE."},
        {{"delete", "HKLM", "/f"}, "ERROR: HKEY_LOCAL_MACHINE is a root key"},
        {{"access", "HKLM\\A", "write"}, "ERROR: Invalid access \"write\""},
    };
    for (const auto& c : cases) {
        const Outcome outcome = reg(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.startsWith(c.message))
            << c.arguments.join(' ').toStdString() << " gave: " << outcome.err.toStdString();
    }
    // Nothing was created by the rejected commands.
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

// When an existing value would be overwritten, or a key deleted, the command asks first unless /f
// is given.
TEST_F(RegCommandTest, AsksBeforeOverwritingOrDeleting) {
    const QString key = "HKCU\\Software\\Kestrova\\Searcher";
    ASSERT_EQ(reg({"add", key, "/v", "Mode", "/d", "old"}).exitCode, 0);
    // The answer "no" cancels the add with exit code 1, and the old data stays.
    Outcome refused = reg({"add", key, "/v", "Mode", "/d", "new"}, "no\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains("Value Mode exists, overwrite (Yes/No)?"));
    EXPECT_TRUE(refused.out.contains("The operation was cancelled."));
    EXPECT_TRUE(reg({"query", key, "/v", "Mode"}).out.contains("old"));
    EXPECT_EQ(reg({"add", key, "/v", "Mode", "/d", "new"}, "yes\n").exitCode, 0);
    EXPECT_TRUE(reg({"query", key, "/v", "Mode"}).out.contains("new"));

    EXPECT_EQ(reg({"delete", key}).exitCode, 1);  // no answer is No
    // With /f there is no question, so no input is needed.
    EXPECT_EQ(reg({"add", key, "/v", "Other", "/d", "x", "/f"}).exitCode, 0);
    EXPECT_EQ(reg({"delete", key, "/v", "Mode", "/f"}).exitCode, 0);
    // Deleting a value that is already gone fails with exit code 1.
    EXPECT_EQ(reg({"delete", key, "/v", "Mode", "/f"}).exitCode, 1);
    // /va removes every value but keeps the key, as the enumeration below shows.
    EXPECT_EQ(reg({"delete", key, "/va", "/f"}).exitCode, 0);
    HKEY open = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kestrova\\Searcher", 0, KEY_READ, &open),
              ERROR_SUCCESS);
    EXPECT_EQ(RegEnumValue(open, 0, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(open);
    // "y" is accepted as Yes.
    EXPECT_EQ(reg({"delete", key}, "y\n").exitCode, 0);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kestrova\\Searcher", 0, KEY_READ, &open),
              ERROR_FILE_NOT_FOUND);
}

// The access setting of a key limits what later commands may do with it.
TEST_F(RegCommandTest, AccessIsSetAndHonoured) {
    const QString key = "HKLM\\Software\\Kestrova\\Halvern";
    ASSERT_EQ(reg({"add", key, "/v", "XPos", "/d", "10"}).exitCode, 0);
    // With "read", the key can still be queried, but adding a value is denied.
    ASSERT_EQ(reg({"access", key, "read"}).exitCode, 0);
    EXPECT_TRUE(reg({"access", key}).out.contains("read"));
    EXPECT_EQ(reg({"query", key}).exitCode, 0);
    const Outcome denied = reg({"add", key, "/v", "XPos", "/d", "11", "/f"});
    EXPECT_EQ(denied.exitCode, 1);
    EXPECT_EQ(denied.err, "ERROR: Access is denied.\n");
    // Access names are accepted in any case; with "NONE", even a query is denied.
    ASSERT_EQ(reg({"access", key, "NONE"}).exitCode, 0);
    EXPECT_EQ(reg({"query", key}).err, "ERROR: Access is denied.\n");
    // A recursive listing that had to leave a key out says so in its exit code.
    const Outcome partial = reg({"query", "HKLM\\Software", "/s"});
    EXPECT_EQ(partial.exitCode, 1);
    EXPECT_TRUE(partial.err.contains("Halvern: Access is denied.")) << partial.err.toStdString();
    // Exporting a tree that holds an unopenable key names that key and writes no file.
    const QString file = folder() + "/denied.reg";
    EXPECT_EQ(reg({"export", "HKLM\\Software", file}).err,
              "ERROR: HKEY_LOCAL_MACHINE\\Software\\Kestrova\\Halvern: Access is denied.\n");
    // No partial export file is left behind.
    EXPECT_FALSE(QFile::exists(file));
    // "full" restores write access.
    ASSERT_EQ(reg({"access", key, "full"}).exitCode, 0);
    EXPECT_EQ(reg({"add", key, "/v", "XPos", "/d", "11", "/f"}).exitCode, 0);
}

// The values cover backslashes, quotes, non-ASCII text, an empty default value, REG_EXPAND_SZ in a
// deeper key, a DWORD and a long binary value.
TEST_F(RegCommandTest, ExportAndImportRoundTrip) {
    const QString root = "HKLM\\Software\\Kestrova";
    ASSERT_EQ(reg({"add", root + "\\Common", "/v", "ImageDir", "/d", "C:\\Pics\\"}).exitCode, 0);
    ASSERT_EQ(reg({"add", root + "\\Common", "/v", "Say \"x\"", "/d", "a\"b\\c"}).exitCode, 0);
    ASSERT_EQ(reg({"add", root + "\\Common", "/v", "Lang", "/d",
                   QString::fromUtf8("Fran\xc3\xa7"
                                     "ais")})
                  .exitCode,
              0);
    ASSERT_EQ(reg({"add", root + "\\Common", "/ve", "/d", ""}).exitCode, 0);
    ASSERT_EQ(reg({"add", root + "\\Common\\Deep\\Er", "/v", "Cache", "/t", "REG_EXPAND_SZ", "/d",
                   "%TEMP%\\c"})
                  .exitCode,
              0);
    ASSERT_EQ(
        reg({"add", root + "\\Halvern", "/v", "Width", "/t", "REG_DWORD", "/d", "640"}).exitCode,
        0);
    ASSERT_EQ(
        reg({"add", root + "\\Halvern", "/v", "State", "/t", "REG_BINARY", "/d", QString(300, 'f')})
            .exitCode,
        0);
    // Dump taken before the round trip, to compare the tree after import against it.
    const QStringList before = dump(HKEY_LOCAL_MACHINE, "Software\\Kestrova");

    const QString file = folder() + "/kestrova.reg";
    ASSERT_EQ(reg({"export", root, file}).exitCode, 0);
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    EXPECT_TRUE(text.contains("[HKEY_LOCAL_MACHINE\\Software\\Kestrova\\Common\\Deep\\Er]"));
    // 640 is 0x280, written as eight hex digits.
    EXPECT_TRUE(text.contains("\"Width\"=dword:00000280"));
    // An existing file is kept unless the user agrees or gives /y.
    EXPECT_EQ(reg({"export", root, file}).exitCode, 1);
    // /y overwrites the file without asking.
    EXPECT_EQ(reg({"export", root, file, "/y"}).exitCode, 0);

    // The tree is deleted completely, so everything present after the import came from the file.
    ASSERT_EQ(reg({"delete", root, "/f"}).exitCode, 0);
    ASSERT_EQ(dump(HKEY_LOCAL_MACHINE, "Software\\Kestrova"),
              QStringList{"missing Software\\Kestrova"});
    const Outcome imported = reg({"import", file});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(dump(HKEY_LOCAL_MACHINE, "Software\\Kestrova"), before);
}

// "[-key]" removes a key with its subkeys, and "name"=- removes a value. A key or value that does
// not exist is not an error, so the import still exits with 0.
TEST_F(RegCommandTest, ImportDeletesKeysAndValues) {
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Old\\Deep", "/v", "A", "/d", "1"}).exitCode, 0);
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Kept", "/v", "Gone", "/d", "1"}).exitCode, 0);
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Kept", "/v", "Stays", "/d", "1"}).exitCode, 0);
    const QString file = folder() + "/delete.reg";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(
        "Windows Registry Editor Version 5.00\n\n"
        "[-HKEY_CURRENT_USER\\Software\\Old]\n\n"
        "[-HKEY_CURRENT_USER\\Software\\NeverWas]\n\n"
        "[HKEY_CURRENT_USER\\Software\\Kept]\n"
        "\"Gone\"=-\n"
        "\"NeverWas\"=-\n");
    out.close();
    const Outcome outcome = reg({"import", file});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(dump(HKEY_CURRENT_USER, "Software\\Old"), QStringList{"missing Software\\Old"});
    // Only "Stays" is left: type 1 is REG_SZ, and 31 is the hex of the single byte of "1".
    EXPECT_EQ(dump(HKEY_CURRENT_USER, "Software\\Kept"), QStringList{"Software\\Kept|Stays|1|31"});
}

// The first section would create Fresh, and the second fails on the read-only key Locked. The
// whole import is undone, so Fresh does not exist, and the error names the file, the line and the
// reason.
TEST_F(RegCommandTest, ImportIsAllOrNothing) {
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Locked", "/v", "Keep", "/d", "1"}).exitCode, 0);
    ASSERT_EQ(reg({"access", "HKCU\\Software\\Locked", "read"}).exitCode, 0);
    const QString file = folder() + "/partial.reg";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Fresh]\r\n"
        "\"A\"=\"1\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Locked]\r\n"
        "\"Keep\"=\"2\"\r\n");
    out.close();
    const Outcome outcome = reg({"import", file});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(file)) << outcome.err.toStdString();
    // The sixth line of the file, counting the header as the first, is the section header of the
    // read-only key.
    EXPECT_TRUE(outcome.err.contains("line 6")) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("Access is denied.")) << outcome.err.toStdString();
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Fresh", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);

    // Opening with WriteOnly again truncates the file before the new content is written.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("Windows Registry Editor Version 5.00\r\n[HKEY_NOWHERE\\X]\r\n");
    out.close();
    const Outcome badKey = reg({"import", file});
    EXPECT_EQ(badKey.exitCode, 1);
    // The second line is the section with the unknown root, and the message quotes the name as
    // written.
    EXPECT_TRUE(badKey.err.contains("line 2: invalid key name \"HKEY_NOWHERE\\X\""))
        << badKey.err.toStdString();
    // Even a missing file gives exit code 1 and a message that names the file.
    const Outcome noFile = reg({"import", folder() + "/none.reg"});
    EXPECT_EQ(noFile.exitCode, 1);
    EXPECT_TRUE(noFile.err.contains("none.reg"));
}

TEST_F(RegCommandTest, BuiltToolWorksOnTheNamedDatabase) {
    // KV_BUILD_BIN names the folder of the built programs.
    QString bin = qEnvironmentVariable("KV_BUILD_BIN");
    if (bin.isEmpty())  // run outside ctest: the program folder beside the test folder
        bin = QCoreApplication::applicationDirPath() + "/../bin";
    const QString tool = bin + "/reg";
    ASSERT_TRUE(QFile::exists(tool)) << tool.toStdString();
    auto run = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KESTROVA_REGISTRY", databasePath());
        process.setProcessEnvironment(environment);
        process.start(tool, arguments);
        // Closing standard input means that a question from the tool would read end of input
        // instead of waiting.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        return Outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                       QString::fromUtf8(process.readAllStandardError())};
    };
    const Outcome added =
        run({"add", "HKCU\\Software\\Kestrova\\Common", "/v", "Language", "/d", "49", "/f"});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    const Outcome queried = run({"query", "HKCU\\Software\\Kestrova\\Common", "/v", "Language"});
    EXPECT_EQ(queried.exitCode, 0);
    EXPECT_TRUE(queried.out.contains("Language    REG_SZ    49")) << queried.out.toStdString();
    // The value is in the store this process reads too.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Kestrova\\Common"));
    EXPECT_EQ(reg.ReadString("Language"), "49");

    // REG_WORD is not a type the tool accepts, so the command fails before it touches the
    // database.
    const Outcome bad = run({"add", "HKLM\\Software", "/v", "X", "/t", "REG_WORD"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.startsWith("ERROR: Invalid type")) << bad.err.toStdString();
}

// Help is not an error: it exits with 0, writes the usage text to standard output and leaves
// standard error empty.
TEST_F(RegCommandTest, HelpGoesToStandardOutputAndUsageErrorsToStandardError) {
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"-h"},
                                         QStringList{"/?"}, QStringList{"query", "-h"}}) {
        const Outcome outcome = reg(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.out.startsWith("Usage:")) << arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.isEmpty());
    }
    // As a value's data it is data.
    ASSERT_EQ(reg({"add", "HKCU\\X", "/v", "V", "/d", "-h", "/f"}).exitCode, 0);
    EXPECT_TRUE(reg({"query", "HKCU\\X"}).out.contains("REG_SZ    -h"));
    // An unknown option prints nothing to standard output, writes its message to standard error
    // and exits with 1.
    const Outcome wrong = reg({"--frob"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.out.isEmpty());
    EXPECT_FALSE(wrong.err.isEmpty());
}

// Every command that only reads or deletes fails with the same exact message when the database
// path does not exist, and none of them creates anything.
TEST_F(RegCommandTest, ReadingCommandsNeverCreateTheStore) {
    const QString missing = folder() + "/typo/registry.db";
    // The fixture is pointed at a file inside a folder that does not exist.
    useDatabase(missing);
    const QString message = "ERROR: no registry database at " + missing + "\n";
    for (const QStringList& arguments :
         {QStringList{"query", "HKCU\\Software"}, QStringList{"query", "HKCU", "/s"},
          QStringList{"export", "HKCU", folder() + "/out.reg"}, QStringList{"access", "HKCU\\X"},
          QStringList{"delete", "HKCU\\X", "/f"}, QStringList{"delete", "HKCU\\X", "/va", "/f"}}) {
        const Outcome outcome = reg(arguments);
        EXPECT_EQ(outcome.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.err, message) << arguments.join(' ').toStdString();
    }
    // A write does not make the folder the variable names either.
    const Outcome add = reg({"add", "HKCU\\X", "/f"});
    EXPECT_EQ(add.exitCode, 1);
    EXPECT_TRUE(add.err.contains(folder() + "/typo")) << add.err.toStdString();
    // Neither the named folder nor the export file is created.
    EXPECT_FALSE(QFileInfo::exists(folder() + "/typo"));
    EXPECT_FALSE(QFileInfo::exists(folder() + "/out.reg"));

    // In a folder that exists, a fresh database is created by the first add.
    useDatabase(folder() + "/fresh.db");
    EXPECT_EQ(reg({"add", "HKCU\\X", "/f"}).exitCode, 0);
    EXPECT_EQ(reg({"query", "HKCU\\X"}).exitCode, 0);
}

// Random trees with names and data that test the format's quoting: whatever the store holds,
// export writes a file that import turns back into the same tree.
TEST_F(RegCommandTest, ExportThenImportGivesBackAnyTree) {
    // A fixed seed makes every round repeat exactly.
    std::mt19937 random(20261212);
    // Gives a value from 0 to n-1.
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    // toUcs4 lets each pick take a whole character, including ones beyond the first 65536, which
    // need two UTF-16 units.
    const QList<uint> characters =
        QString::fromUtf8(
            "aZ09 "
            "_-.,;:=@[]{}()\"'\\%$#!?*/\t\xc3\xa9\xc3\x9f\xe2\x82\xac\xe4\xb8\xad\xf0\x9f\x99\x82")
            .toUcs4();
    // The target length is 0 to maximum. With lineBreaks, about one pick in 20 adds LF or CRLF and
    // one in 20 adds a NUL, so a result can run a unit past the target.
    auto text = [&](int maximum, bool lineBreaks) {
        QString out;
        const int size = pick(maximum + 1);
        while (out.size() < size) {
            const int choice = pick(20);
            if (lineBreaks && choice == 0)
                out += pick(2) ? "\n" : "\r\n";
            else if (lineBreaks && choice == 1)
                out += QChar(0);
            else
                out += QString::fromUcs4(
                    reinterpret_cast<const char32_t*>(&characters.at(pick(int(characters.size())))),
                    1);
        }
        return out;
    };
    const QString root = "Software\\Random";
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QStringList keys{root};
        for (int k = 0; k < 12; ++k) {
            // Backslashes would split the path and tabs are removed, and the name is trimmed; a
            // name left empty becomes "k".
            QString name = text(12, false).remove('\\').remove('\t').trimmed();
            if (name.isEmpty())
                name = "k";
            // The parent is picked from the keys made so far, so trees of different depth and
            // width arise. A repeated path only opens the existing key.
            keys << keys.at(pick(int(keys.size()))) + '\\' + name;
        }
        for (const QString& path : keys) {
            HKEY key = 0;
            ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS)
                << path.toStdString();
            QSet<QString> used;
            // Each key gets 0 to 5 values. A name that equals an earlier one when case-folded is
            // skipped, because value names are matched regardless of case.
            for (int v = pick(6); v > 0; --v) {
                const QString name = text(10, true);
                if (used.contains(name.toCaseFolded()))
                    continue;
                used.insert(name.toCaseFolded());
                const DWORD types[] = {REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY, REG_NONE, 11};
                const DWORD type = types[pick(6)];
                QByteArray data;
                if (type == REG_SZ || type == REG_EXPAND_SZ) {
                    // Strings are mostly up to 20 characters long; one in eight is up to 300.
                    data = text(pick(8) == 0 ? 300 : 20, true).toUtf8();
                } else if (type == REG_DWORD) {
                    // RegDwordData packs a random 32-bit number as the DWORD's bytes.
                    data = RegDwordData(DWORD(random()));
                } else {
                    // Other types get raw bytes: usually up to 11, and in one case out of eight up
                    // to 199.
                    for (int b = pick(pick(8) == 0 ? 200 : 12); b > 0; --b)
                        data.append(char(pick(256)));
                }
                ASSERT_EQ(RegSetValueEx(key, name, type, data), ERROR_SUCCESS);
            }
            RegCloseKey(key);
        }
        // Each round exports, deletes, imports and compares; the final delete leaves the next
        // round an empty root.
        const QStringList before = dump(HKEY_CURRENT_USER, root);
        const QString file = folder() + QString("/random%1.reg").arg(round);
        const Outcome exported = reg({"export", "HKCU\\" + root, file});
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, root), ERROR_SUCCESS);
        const Outcome imported = reg({"import", file});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        EXPECT_EQ(dump(HKEY_CURRENT_USER, root), before);
        ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, root), ERROR_SUCCESS);
    }
}

// Export stops on a value that import could not read back. Its message names the value and the
// key, and the existing file is kept even with /y.
TEST_F(RegCommandTest, ExportRefusesWhatImportCouldNotReadBack) {
    const QString file = folder() + "/kept.reg";
    kv::test::WriteFile(file, "old content");
    kv::RegistryStore& store = kv::RegistryStore::global();
    const kv::RegistryKeyPath key{kv::RegistryRoot::CurrentUser, {"Bad"}};
    // The key and values are written through the store directly, so the store holds bytes that the
    // tool's add would refuse.
    ASSERT_EQ(store.createKey({kv::RegistryRoot::CurrentUser, {}}, {"Bad"}, KEY_ALL_ACCESS, true,
                              nullptr),
              ERROR_SUCCESS);
    const struct {
        const char* what;
        DWORD type;
        QByteArray data;
        const char* message;
    } cases[] = {
        {"broken UTF-8", REG_SZ, QByteArray("ab\xff\xfe"), "holds bytes that are not UTF-8 text"},
        {"short dword", REG_DWORD, QByteArray("\x01\x02", 2), "is a REG_DWORD of 2 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(store.setValue(key, "V", c.type, c.data), ERROR_SUCCESS);
        const Outcome outcome = reg({"export", "HKCU\\Bad", file, "/y"});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.contains(c.message)) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains("\"V\" of HKEY_CURRENT_USER\\Bad"))
            << outcome.err.toStdString();
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old content");
    }
}

TEST_F(RegCommandTest, ImportReadsAsAStreamAndNamesTheLineTooLong) {
    const QString file = folder() + "/long.reg";
    QByteArray text = "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\L]\r\n";
    text += "\"Fine\"=\"" + QByteArray(1000, 'a') + "\"\r\n";
    // The third line, at 1000 characters, is accepted. The fourth holds kMaxLineLength characters
    // plus the name and quotes, so it is over the limit.
    text += "\"Long\"=\"" + QByteArray(kv::RegFile::kMaxLineLength, 'b') + "\"\r\n";
    kv::test::WriteFile(file, text);
    const Outcome outcome = reg({"import", file});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(
        QString("line 4 is longer than %1 characters").arg(kv::RegFile::kMaxLineLength)))
        << outcome.err.left(300).toStdString();
    HKEY key = 0;
    // The failed import created nothing, not even the key from the section before the long line.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "L", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    // A string longer than a line is exported as hex over several lines and comes back whole.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "L", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Each character takes more than one UTF-8 byte, so the string is far longer than one line;
    // export writes it as hex over several lines.
    const QString big(kv::RegFile::kMaxLineLength + 10, QChar(0x20ac));
    ASSERT_EQ(RegSetString(key, "Big", big), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(reg({"export", "HKCU\\L", file, "/y"}).exitCode, 0);
    ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "L"), ERROR_SUCCESS);
    const Outcome imported = reg({"import", file});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "L", 0, KEY_READ, &key), ERROR_SUCCESS);
    QString back;
    EXPECT_EQ(RegQueryString(key, "Big", &back), ERROR_SUCCESS);
    EXPECT_TRUE(back == big);
    RegCloseKey(key);

    // Something that is not a regular file is refused before it is read.
    const QString fifo = folder() + "/pipe.reg";
    // A named pipe with no writer would block any read, so the test finishes only if import
    // refuses the pipe before reading it.
    ASSERT_EQ(mkfifo(fifo.toUtf8().constData(), 0600), 0);
    const Outcome piped = reg({"import", fifo});
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_TRUE(piped.err.contains("not a regular file")) << piped.err.toStdString();
}

}  // namespace
