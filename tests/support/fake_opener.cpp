#include "tests/support/fake_opener.h"

#include <QFile>

#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace kv::test {

FakeOpener::FakeOpener(int exitStatus) {
    static int made = 0;
    m_folder = Sandbox::instance().makeFolder(QStringLiteral("fake-opener-%1").arg(++made));
    const QString script = m_folder + QStringLiteral("/xdg-open");
    WriteFile(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1/opened.txt'\nexit %2\n")
                          .arg(m_folder)
                          .arg(exitStatus)
                          .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_environment.set("PATH", m_folder + QLatin1Char(':') + qEnvironmentVariable("PATH"));
}

QStringList FakeOpener::opened() const {
    QFile file(m_folder + QStringLiteral("/opened.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

}  // namespace kv::test
