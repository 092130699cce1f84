/*
 * A gtest base class whose SetUp points the registry at a fresh database file in a sandbox folder
 * and saves the earlier setting, which TearDown puts back.
 */
#pragma once
// Gives each test its own registry database file through KESTROVA_REGISTRY.
#include <gtest/gtest.h>

#include <QString>

#include "tests/support/sandbox.h"

namespace kv::test {

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = Sandbox::instance().makeFolder("registry");
        // Saved before the switch so TearDown can restore it for whatever runs after the test.
        m_previous = qgetenv("KESTROVA_REGISTRY");
        useDatabase(databasePath());
    }
    void TearDown() override { qputenv("KESTROVA_REGISTRY", m_previous); }

    QString folder() const { return m_folder; }
    QString databasePath() const { return m_folder + "/registry.db"; }
    // Static, so a test can move the registry to another file partway through.
    static void useDatabase(const QString& path) { qputenv("KESTROVA_REGISTRY", path.toUtf8()); }

private:
    QString m_folder;
    QByteArray m_previous;
};

}  // namespace kv::test
