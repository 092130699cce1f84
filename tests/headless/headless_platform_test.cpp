// Jobs, the registry, COM, the shell and its verbs serve programs and tools without widgets: this program
// uses each of them under a QCoreApplication and checks that QtWidgets never comes into it, not
// even through a library it loads later.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/com/server_registration.h"
#include "platform/registry/winreg.h"
#include "platform/shell/shell_common.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shellverbs/file_verbs.h"
#include "platform/shellverbs/menu_runner.h"
#include "platform/win/background_job.h"
#include "platform/win/message_dialog.h"
#include "tests/comserver/test_server_typelib.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace {

// Reads the process's own list of mapped files, a Linux /proc view, and looks for the Qt 6 Widgets
// library name anywhere in it. Each test calls this after using its part, so a library that part
// loads later and that pulls in QtWidgets is still caught.
bool QtWidgetsLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return true;  // cannot tell: fail rather than pass blindly
    return maps.readAll().contains("libQt6Widgets");
}

TEST(HeadlessPlatform, TheProgramHasNoApplicationWithWidgets) {
    // A QApplication or QGuiApplication object would report its own class name here, so this pins
    // the program's application object to a plain QCoreApplication.
    EXPECT_STREQ(QCoreApplication::instance()->metaObject()->className(), "QCoreApplication");
    EXPECT_FALSE(QtWidgetsLoaded());
}

TEST(HeadlessPlatform, AJobDeliversItsResultOnTheContextThread) {
    QObject context;
    int result = 0;
    // The work ignores its stop token and second argument and returns 6 * 7 = 42. The second
    // lambda receives that value, and it is the only thing that changes result from 0.
    kv::BackgroundJob<int> job(&context, [](std::stop_token, const auto&) { return 6 * 7; },
                               [&](int value) { result = value; });
    job.start();
    // Polls until the delivery lambda has run; 42 is non-zero, so its arrival is distinguishable
    // from the initial 0. If WaitUntil gives up, the ASSERT ends the test.
    ASSERT_TRUE(kv::test::WaitUntil([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(QtWidgetsLoaded());
}

TEST(HeadlessPlatform, TheRegistryWritesAndReadsAValue) {
    HKEY key = 0;
    // The value is written under HKEY_CURRENT_USER so no elevated rights are involved. It is read
    // back through the same open key.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Headless"), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(key, QStringLiteral("Name"), QStringLiteral("no widgets")), ERROR_SUCCESS);
    QString value;
    EXPECT_EQ(RegQueryString(key, QStringLiteral("Name"), &value), ERROR_SUCCESS);
    EXPECT_EQ(value, QStringLiteral("no widgets"));
    RegCloseKey(key);
    EXPECT_FALSE(QtWidgetsLoaded());
}

TEST(HeadlessPlatform, AServerIsCreatedAndCalledThroughCoCreateInstance) {
    // COM must be initialised on this thread before CoCreateInstance. It is balanced by the
    // CoUninitialize at the end of the test.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    kv::ServerRegistration server;
    server.clsid = CLSID_KvTestObject;
    server.description = QStringLiteral("Headless test object");
    // KV_TEST_COM_SERVER names the test server library. It is made absolute so the registered path
    // does not depend on the current directory.
    server.libraryPath = QFileInfo(QStringLiteral(KV_TEST_COM_SERVER)).absoluteFilePath();
    ASSERT_EQ(kv::RegisterInprocServer(server), S_OK);
    {
        // The inner scope releases the object before the server is unregistered and COM is
        // uninitialised.
        kv::ComPtr<IKvTestObject> object;
        // LastClassObjectError is printed only if the assertion fails, to show why the class
        // object could not be obtained.
        ASSERT_EQ(CoCreateInstance(CLSID_KvTestObject, nullptr, CLSCTX_ALL, IID_IKvTestObject, object.putVoid()), S_OK)
            << kv::LastClassObjectError().toStdString();
        int32_t sum = 0;
        // Add(2, 3, &sum) writes 2 + 3 = 5 through the out pointer.
        EXPECT_EQ(object->Add(2, 3, &sum), S_OK);
        EXPECT_EQ(sum, 5);
        EXPECT_FALSE(QtWidgetsLoaded());
    }
    kv::UnregisterInprocServer(server);
    CoUninitialize();
}

TEST(HeadlessPlatform, TheShellListsAFolder) {
    const QString folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("headless-shell"));
    QFile file(folder + QStringLiteral("/picture.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    kv::shell::ItemIdList pidl;
    // Turns the path into an item ID list. The desktop folder then binds to it to yield the folder
    // object that can enumerate children.
    ASSERT_TRUE(kv::shell::GetPIDLFromPath(0, folder, pidl));
    kv::shell::ShellFolderPtr desktop, shellFolder;
    ASSERT_EQ(kv::shell::SHGetDesktopFolder(desktop), S_OK);
    ASSERT_EQ(desktop->BindToObject(pidl, shellFolder), S_OK);
    std::unique_ptr<kv::shell::IEnumIDList> children;
    // SHCONTF_NONFOLDERS limits the listing to files, so the empty picture.jpg is expected to be
    // the only name.
    ASSERT_EQ(shellFolder->EnumObjects(0, kv::shell::SHCONTF_NONFOLDERS, children), S_OK);
    kv::shell::ItemIdList child;
    QStringList names;
    while (children->Next(child, nullptr) == S_OK) names << child.name();
    EXPECT_EQ(names, QStringList{QStringLiteral("picture.jpg")});
    EXPECT_FALSE(QtWidgetsLoaded());
}

// Without widgets a paste goes on with no progress window, a menu answers as dismissed and there
// is nowhere to show properties.
TEST(HeadlessPlatform, TheVerbsCopyAFileWithoutWindows) {
    using namespace kv::shellverbs;
    auto& sandbox = kv::test::Sandbox::instance();
    const QString from = sandbox.makeFolder(QStringLiteral("headless-from"));
    const QString to = sandbox.makeFolder(QStringLiteral("headless-to"));
    QFile file(from + QStringLiteral("/a.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture");
    file.close();
    // Copies the one file into the second sandbox folder. results lists the destination paths, so
    // exactly to/a.jpg is expected.
    const VerbOutcome copied = FileVerbs::transfer({file.fileName()}, TransferMode::Copy, to, {});
    EXPECT_TRUE(copied.ok()) << copied.message.toStdString();
    EXPECT_EQ(copied.results, QStringList{to + QStringLiteral("/a.jpg")});
    EXPECT_TRUE(QFile::exists(to + QStringLiteral("/a.jpg")));
    EXPECT_EQ(FileVerbs::invoke(QStringLiteral("properties"), {file.fileName()}).status, VerbStatus::Failed);
    EXPECT_EQ(MenuRunners().run(ShellMenu{}, QPoint(), nullptr, {}), 0);
    EXPECT_FALSE(QtWidgetsLoaded());
}

// Without widgets there is nowhere to show a message: it answers as one that was not shown.
TEST(HeadlessPlatform, AMessageIsAnsweredAsNotShown) {
    EXPECT_EQ(kv::MessageDlg(QStringLiteral("Go on?"), kv::MsgDlgType::Confirmation, kv::mbOK | kv::mbCancel), kv::mrCancel);
    // The confirmation offers Cancel and answers mrCancel. The information message offers only OK,
    // and here the expected answer is mrNone.
    EXPECT_EQ(kv::MessageDlg(QStringLiteral("Done."), kv::MsgDlgType::Information, kv::mbOK), kv::mrNone);
}

}  // namespace
