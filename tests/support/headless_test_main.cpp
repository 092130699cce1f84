// Main of a test program that must run without widgets: a QCoreApplication and the same sandbox
// as every other test program.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/sandbox.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    kv::test::Sandbox::instance().enter();
    return RUN_ALL_TESTS();
}
