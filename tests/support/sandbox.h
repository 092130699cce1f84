#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kv::test {

// Every test binary runs inside one sandbox: its own registry database, program folder and
// user's data and cache folders (XDG_DATA_HOME, XDG_CACHE_HOME), all in a temporary folder
// removed at exit. Tests make their own files below tempRoot().
class Sandbox {
public:
    static Sandbox& instance();

    QString root() const { return m_dir.path(); }
    QString registryFile() const;
    QString programFolder() const;
    QString dataHome() const { return m_dir.path() + "/data"; }
    QString cacheHome() const { return m_dir.path() + "/cache"; }
    // A fresh, empty folder below the sandbox root for one test.
    QString makeFolder(const QString& name) const;
    // The same, named after the running test.
    QString makeTestFolder() const;
    // Points this process's registry, program folder and user's data and cache folders into
    // the sandbox: what every test program's main does first.
    void enter() const;

private:
    Sandbox();
    QTemporaryDir m_dir;
};

}  // namespace kv::test
