#include "tests/support/fake_opener.h"

#include <QFile>

#include <csignal>

#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace kv::test {

FakeOpener::FakeOpener(int exitStatus, int staySeconds) : m_staySeconds(staySeconds) {
    static int made = 0;
    m_folder = Sandbox::instance().makeFolder(QStringLiteral("fake-opener-%1").arg(++made));
    const QString script = m_folder + QStringLiteral("/xdg-open");
    // A staying opener notes its process id, so that it is ended with the test; its sleep ends
    // with it.
    const QString stay = staySeconds <= 0 ? QString()
                                          : QStringLiteral("echo $$ >> '%1/pids.txt'\n"
                                                           "trap 'kill $child; exit 143' TERM\n"
                                                           "sleep %2 & child=$!\nwait $child\n")
                                                .arg(m_folder)
                                                .arg(staySeconds);
    WriteFile(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1/opened.txt'\n%3exit %2\n")
                          .arg(m_folder)
                          .arg(exitStatus)
                          .arg(stay)
                          .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_environment.set("PATH", m_folder + QLatin1Char(':') + qEnvironmentVariable("PATH"));
}

FakeOpener::~FakeOpener() {
    if (m_staySeconds <= 0) return;
    QFile pids(m_folder + QStringLiteral("/pids.txt"));
    if (!pids.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : pids.readAll().split('\n')) {
        const int pid = line.trimmed().toInt();
        if (pid <= 0) continue;
        // Only while that process is still this script: an id that has ended may be reused.
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains(QFile::encodeName(m_folder))) ::kill(pid, SIGTERM);
    }
}

QStringList FakeOpener::opened() const {
    QFile file(m_folder + QStringLiteral("/opened.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

}  // namespace kv::test
