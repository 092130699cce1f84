#pragma once
// A stand-in for the desktop's opener: an "xdg-open" script put first on PATH for one test. It
// notes each argument it gets and exits with the status it was made with.
#include <QString>
#include <QStringList>

#include "tests/support/scoped_environment.h"

namespace kv::test {

class FakeOpener {
public:
    explicit FakeOpener(int exitStatus);
    // What it was asked to open, in order.
    QStringList opened() const;

private:
    QString m_folder;
    ScopedEnvironment m_environment;
};

}  // namespace kv::test
