// Main of a test program that must run without widgets: a QCoreApplication and the same sandbox
// as every other test program.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/win/program_folder.h"
#include "tests/support/sandbox.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    auto& sandbox = kv::test::Sandbox::instance();
    qputenv("KESTROVA_REGISTRY", sandbox.registryFile().toUtf8());
    kv::SetProgramFolderOverride(sandbox.programFolder());
    qputenv("XDG_DATA_HOME", sandbox.dataHome().toUtf8());
    qputenv("XDG_CACHE_HOME", sandbox.cacheHome().toUtf8());
    return RUN_ALL_TESTS();
}
