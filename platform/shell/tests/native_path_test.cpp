#include "platform/shell/native_path.h"

#include <gtest/gtest.h>
#include <QDir>
#include <fcntl.h>
#include <unistd.h>

#include "platform/shell/file_system_folder.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/shell_new.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"

namespace kv::shell {
namespace {

TEST(NativePath, EveryByteSequenceSurvivesTheRoundTrip) {
    const struct {
        QByteArray bytes;
        bool raw;
    } cases[] = {
        {"plain.jpg", false},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80.jpg", false},  // UTF-8, a character beyond the BMP included
        {"caf\xe9.jpg", true},                        // Latin-1
        {"\xff\xfe", true},
        {"cut\xc3", true},                  // a sequence cut short
        {"\xc0\xaf", true},                 // overlong "/"
        {"\xed\xa0\x80", true},             // an encoded surrogate
        {"\xf4\x90\x80\x80", true},         // beyond U+10FFFF
        {"\xe2\x82", true},
    };
    for (const auto& c : cases) {
        const QString path = PathFromBytes(c.bytes);
        EXPECT_EQ(PathToBytes(path), c.bytes) << c.bytes.toHex().constData();
        EXPECT_EQ(HasRawBytes(path), c.raw) << c.bytes.toHex().constData();
        EXPECT_EQ(DisplayTextOfPath(path).contains(QChar::ReplacementCharacter), c.raw);
        if (!c.raw) {
            EXPECT_EQ(path, QString::fromUtf8(c.bytes));
        }
    }
}

// A file whose name is not UTF-8 is listed, shown with replacement characters, and reached by
// every call through its own bytes.
TEST(NativePath, ANameThatIsNotUtf8KeepsItsBytesInTheIdList) {
    const QString dir = kv::test::Sandbox::instance().makeFolder("raw-names");
    const QByteArray rawName("caf\xe9.jpg");
    const QByteArray filePath = PathToBytes(dir) + '/' + rawName;
    const int fd = ::open(filePath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);

    ItemIdList folderPidl;
    ASSERT_TRUE(GetPIDLFromPath(0, dir, folderPidl));
    ShellFolderPtr desktop, folder;
    SHGetDesktopFolder(desktop);
    ASSERT_EQ(desktop->BindToObject(folderPidl, folder), S_OK);
    std::unique_ptr<IEnumIDList> children;
    ASSERT_EQ(folder->EnumObjects(0, SHCONTF_NONFOLDERS, children), S_OK);
    ItemIdList child;
    ASSERT_EQ(children->Next(child), S_OK);
    EXPECT_EQ(child.nameUtf8At(0), rawName);

    QString shown;
    GetDisplayName(folder, child, shown);
    EXPECT_EQ(shown, QStringLiteral("caf\ufffd.jpg"));

    const QString path = PathFromPIDL(folderPidl + child);
    EXPECT_EQ(PathToBytes(path), filePath);
    FindData data;
    ASSERT_EQ(folder->GetFindData(child, data), S_OK);
    EXPECT_EQ(data.nFileSize, 5);
    EXPECT_TRUE(HasAttributes(SFGAO_CANRENAME, folder, child));

    // Parsing the path gives back the same ID list, and renaming keeps the new name's bytes.
    ItemIdList parsed;
    ASSERT_TRUE(GetPIDLFromPath(0, path, parsed));
    EXPECT_EQ(parsed, folderPidl + child);
    ItemIdList renamed;
    ASSERT_EQ(folder->SetNameOf(0, child, PathFromBytes("na\xefve.jpg"), 0, &renamed), S_OK);
    EXPECT_EQ(renamed.nameUtf8At(0), QByteArray("na\xefve.jpg"));
    EXPECT_EQ(::access((PathToBytes(dir) + "/na\xefve.jpg").constData(), F_OK), 0);
    // Qt's own removal of the sandbox cannot reach such a name.
    EXPECT_EQ(::unlink((PathToBytes(dir) + "/na\xefve.jpg").constData()), 0);
}

}  // namespace
}  // namespace kv::shell
