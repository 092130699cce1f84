// Shared main of every test binary: a QApplication on the offscreen platform and a sandbox
// for the registry database, the program folder and the user's data and cache folders.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/sandbox.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kv::test::Sandbox::instance().enter();
    return RUN_ALL_TESTS();
}
