#include "tests/support/sandbox.h"

#include <QDir>
#include <QUuid>
#include <gtest/gtest.h>

#include "platform/win/program_folder.h"

namespace kv::test {

Sandbox::Sandbox() : m_dir(QDir::tempPath() + "/kv-test-XXXXXX") {
    QDir(m_dir.path()).mkpath("program");
}

Sandbox& Sandbox::instance() {
    static Sandbox sandbox;
    return sandbox;
}

QString Sandbox::registryFile() const { return m_dir.path() + "/registry.db"; }

QString Sandbox::programFolder() const { return m_dir.path() + "/program"; }

void Sandbox::enter() const {
    qputenv("KESTROVA_REGISTRY", registryFile().toUtf8());
    SetProgramFolderOverride(programFolder());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CACHE_HOME", cacheHome().toUtf8());
}

QString Sandbox::makeFolder(const QString& name) const {
    const QString path =
        m_dir.path() + "/" + name + "-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}

QString Sandbox::makeTestFolder() const {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return makeFolder(test ? QString::fromLatin1(test->name()) : QStringLiteral("outside-a-test"));
}

}  // namespace kv::test
