/*
 * SandboxTest gives each test its own folder from the shared Sandbox and keeps the XDG overrides
 * in a ScopedEnvironment member for the fixture's lifetime. Tests build paths under root with
 * path(), create folders with folder(), and find the home trash with trash(). ReadFile and Listing
 * turn file contents and folder trees into plain values that assertions can compare.
 */
#pragma once
// Files and folders for the verb tests, made in a fresh sandbox folder, with the XDG data and
// config homes pointed into it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

namespace kv::shellverbs::test {

using kv::test::WriteFile;

// An unreadable or absent file yields the text "<missing>", so an assertion can tell it apart from
// an empty file, which reads as an empty array.
inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry below folder (hidden ones included), relative, sorted.
inline QStringList Listing(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name)) {
        out.append(name);
        // The listing descends into real folders only, so a link to a folder is listed once and
        // never walked. For example, sub/x gives "sub" then "sub/x".
        if (QFileInfo(dir.filePath(name)).isDir() && !QFileInfo(dir.filePath(name)).isSymLink())
            for (const QString& child : Listing(dir.filePath(name))) out.append(name + QLatin1Char('/') + child);
    }
    return out;
}

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = kv::test::Sandbox::instance().makeTestFolder();
        m_environment.set("XDG_DATA_HOME", root + QStringLiteral("/xdg-data"));
        m_environment.set("XDG_CONFIG_HOME", root + QStringLiteral("/xdg-config"));
        // Only the data home is created here. The config home is left for the code under test to
        // make.
        QDir().mkpath(root + QStringLiteral("/xdg-data"));
    }
    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    // Unlike path(), this also creates the folder and its parents.
    QString folder(const QString& relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // This is the home trash that Trash::homeTrashFolder resolves to under the XDG_DATA_HOME set
    // in SetUp.
    QString trash() const { return root + QStringLiteral("/xdg-data/Trash"); }

    QString root;

private:
    kv::test::ScopedEnvironment m_environment;
};

}  // namespace kv::shellverbs::test
