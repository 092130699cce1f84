#pragma once
// A stand-in for the desktop's opener: an "xdg-open" script put first on PATH for one test. It
// notes each argument it gets and exits with the status it was made with, at once or, like an
// opener that waits for the browser it started, after staying a while.
#include <QString>
#include <QStringList>

#include "tests/support/scoped_environment.h"

namespace kv::test {

class FakeOpener {
public:
    explicit FakeOpener(int exitStatus, int staySeconds = 0);
    // Ends an opener that is still staying.
    ~FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;
    // What it was asked to open, in order.
    QStringList opened() const;

private:
    QString m_folder;
    int m_staySeconds = 0;
    ScopedEnvironment m_environment;
};

}  // namespace kv::test
