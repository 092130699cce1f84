// A library built exactly as the in-process servers are shares the host's platform: one window
// handle table and message event type, one registry store (and so the host's open transaction),
// one set of replaceable services; only its program folder is its own.
#include "platform/registry/registry_store.h"
#include "platform/registry/winreg.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "platform/winwidgets/widget_handles.h"
#include "tests/comserver/platform_probe.h"
#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

class MessageCounter : public QWidget {
public:
    int received = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kv::WindowMessageEvent::eventType()) {
            ++received;
            return true;
        }
        return QWidget::event(e);
    }
};

QString ReadUserString(const QString& path) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    QString value;
    RegQueryString(key, QString(), &value);
    RegCloseKey(key);
    return value;
}

// The probe server, copied into a folder of its own so that its folder differs from the host's.
class ServerProbe : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = kv::test::Sandbox::instance().makeFolder(QStringLiteral("elsewhere"));
        const QString copy = s_folder + QStringLiteral("/libkvprobeserver.so");
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_PROBE_SERVER), copy));
        // Kept loaded for the rest of the run, as servers that use Qt are.
        void* library = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto probe = reinterpret_cast<PlatformProbeFunc>(dlsym(library, "KvPlatformProbe"));
        ASSERT_NE(probe, nullptr);
        s_probe = probe();
    }
    void SetUp() override { ASSERT_NE(s_probe, nullptr); }

    static inline QString s_folder;
    static inline const PlatformProbe* s_probe = nullptr;
};

TEST_F(ServerProbe, SeesAndPostsToTheHostsWindows) {
    EXPECT_EQ(s_probe->messageEventType(), int(kv::WindowMessageEvent::eventType()));
    MessageCounter window;
    const HWND handle = kv::HandleOf(&window);
    EXPECT_EQ(s_probe->isWindow(handle), TRUE);
    EXPECT_EQ(s_probe->postMessage(handle, WM_USER + 20, 1, 2), TRUE);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.received, 1);
}

TEST_F(ServerProbe, WritesTheRegistryInsideTheHostsTransaction) {
    kv::RegistryStore& store = kv::RegistryStore::global();
    {
        // Rolled back: the server's write went into the host's transaction, not around it.
        kv::RegistryStore::Transaction transaction(store);
        ASSERT_EQ(s_probe->writeUserString(QStringLiteral("Software\\Probe\\RolledBack"), QStringLiteral("x")),
                  ERROR_SUCCESS);
    }
    EXPECT_EQ(ReadUserString(QStringLiteral("Software\\Probe\\RolledBack")), "<no key>");
    {
        kv::RegistryStore::Transaction transaction(store);
        ASSERT_EQ(s_probe->writeUserString(QStringLiteral("Software\\Probe\\Kept"), QStringLiteral("y")),
                  ERROR_SUCCESS);
        ASSERT_EQ(transaction.commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(ReadUserString(QStringLiteral("Software\\Probe\\Kept")), "y");
}

TEST_F(ServerProbe, ShowsItsMessagesThroughTheHostsService) {
    kv::RecordingMessageDialogService recorder;
    recorder.answers = {kv::mrNo};
    kv::ScopedMessageDialogService scope(recorder);
    EXPECT_EQ(s_probe->confirm(QStringLiteral("Use the native language?")), kv::mrNo);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].text, "Use the native language?");
}

TEST_F(ServerProbe, ProgramFolderIsTheServersOwnUnlessOverridden) {
    // The process-wide override reaches the server too.
    EXPECT_EQ(s_probe->programFolder(), kv::ProgramFolder());
    const QString sandboxFolder = kv::ProgramFolder();
    kv::SetProgramFolderOverride(QString());
    const QString serverFolder = s_probe->programFolder();
    const QString hostFolder = kv::ProgramFolder();
    kv::SetProgramFolderOverride(sandboxFolder);
    EXPECT_EQ(QFileInfo(serverFolder).canonicalFilePath(), QFileInfo(s_folder).canonicalFilePath());
    EXPECT_EQ(hostFolder, QCoreApplication::applicationDirPath());
}

}  // namespace
