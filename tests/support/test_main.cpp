// Shared main of every test binary: a QApplication on the offscreen platform and a sandbox
// for the registry database, the program folder and the user's data and cache folders.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/win/program_folder.h"
#include "tests/support/sandbox.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    auto& sandbox = kv::test::Sandbox::instance();
    qputenv("KESTROVA_REGISTRY", sandbox.registryFile().toUtf8());
    kv::SetProgramFolderOverride(sandbox.programFolder());
    qputenv("XDG_DATA_HOME", sandbox.dataHome().toUtf8());
    qputenv("XDG_CACHE_HOME", sandbox.cacheHome().toUtf8());
    return RUN_ALL_TESTS();
}
