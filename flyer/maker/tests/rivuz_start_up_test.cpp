// Rivuz in a host that installs no message boxes of its own (this test program installs none, as
// a tool that loads the server might): the server's start-up function installs the boxes it
// shows. A test program of its own, so that nothing else in the process installs them first.
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/com/ole_variant.h"
#include "platform/win/message_dialog.h"
#include "tests/support/sandbox.h"
#include "typelibs/rivuz.h"

namespace {

TEST(RivuzStartUpTest, ItsMessagesShowAsBoxesInAHostThatInstalledNone) {
    ASSERT_EQ(kv::detail::DefaultMessageDialogService(), nullptr) << "the host installed message boxes";
    void* server = ::dlopen(KV_RIVUZ_SERVER, RTLD_NOW);
    ASSERT_NE(server, nullptr) << ::dlerror();
    auto* registerServer = reinterpret_cast<HRESULT (*)()>(::dlsym(server, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);
    ::dlclose(server);
    // Created through the registry, as a host does.
    CoInitialize(nullptr);
    IcoFlyer* raw = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_coFlyer, nullptr, 7, IID_IcoFlyer, reinterpret_cast<void**>(&raw)), S_OK);
    auto flyer = kv::ComPtr<IcoFlyer>::attach(raw);

    // The sandbox's program folder holds no Rivuz.dat: the first thing MakeFlyer says. The box
    // is looked for among the windows while it waits for an answer.
    QString shown;
    const QDeadlineTimer deadline(30000);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box && box->isVisible()) {
                shown = box->text();
                box->accept();
                return;
            }
        }
        if (deadline.hasExpired() && QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
    });
    look.start(10);
    const kv::Variant files = kv::Variant::fromStringList({kv::test::Sandbox::instance().makeTestFolder() + "/a.jpg"});
    HRESULT out = S_OK;
    EXPECT_EQ(flyer->MakeFlyer(*const_cast<VARIANT*>(&files.get()), 0, &out), S_OK);
    look.stop();
    EXPECT_EQ(out, E_FAIL);
    EXPECT_EQ(shown.toStdString(), "Rivuz.dat not found.\nCannot continue.");
    flyer.reset();
    CoUninitialize();
}

}  // namespace
