/*
 * Writes test files and builds folder trees in the sandbox, failing the running test through gtest
 * when a step fails.
 */
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "tests/support/sandbox.h"

namespace kv::test {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure ASSERT_TRUE only returns from this function; the caller's test keeps running and
    // nothing is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QString MakeFolderTree(const QString& name, const QStringList& folders) {
    const QString root = Sandbox::instance().makeFolder(name);
    for (const QString& folder : folders) EXPECT_TRUE(QDir(root).mkpath(folder)) << folder.toStdString();
    return root;
}

}  // namespace kv::test
