#pragma once
// Files and folders for the verb tests, made in a fresh sandbox folder, with the XDG data and
// config homes pointed into it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "tests/support/sandbox.h"

namespace kv::shellverbs::test {

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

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
        if (QFileInfo(dir.filePath(name)).isDir() && !QFileInfo(dir.filePath(name)).isSymLink())
            for (const QString& child : Listing(dir.filePath(name))) out.append(name + QLatin1Char('/') + child);
    }
    return out;
}

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = kv::test::Sandbox::instance().makeFolder(QStringLiteral("%1_%2").arg(info->test_suite_name(),
                                                                                    info->name()));
        m_oldData = qgetenv("XDG_DATA_HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/xdg-data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/xdg-config")).toUtf8());
        QDir().mkpath(root + QStringLiteral("/xdg-data"));
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", m_oldData);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    QString folder(const QString& relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    QString trash() const { return root + QStringLiteral("/xdg-data/Trash"); }

    QString root;

private:
    QByteArray m_oldData, m_oldConfig;
};

}  // namespace kv::shellverbs::test
