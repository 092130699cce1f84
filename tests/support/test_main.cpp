// Shared main of every test binary: a QApplication on the offscreen platform and a sandbox
// for the registry database and the program folder.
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
    return RUN_ALL_TESTS();
}
