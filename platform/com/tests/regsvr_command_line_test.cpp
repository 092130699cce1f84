// regsvr's own command line: help on standard output, usage errors on standard error.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace {

// Result of one regsvr run. exitCode stays -1 on a timeout or an abnormal exit, and the two
// streams are kept apart so a test can tell where each message went.
struct RegsvrRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs regsvr from the KV_BUILD_BIN folder and closes its standard input, so a read there gets end
// of file. A run that does not finish within 60 seconds returns the default RegsvrRun.
RegsvrRun RunRegsvr(const QStringList& arguments) {
    QProcess process;
    process.start(qEnvironmentVariable("KV_BUILD_BIN") + QStringLiteral("/regsvr"), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(RegsvrCommandLine, HelpIsUsageOnStandardOutput) {
    // Every spelling of help exits with 0, even after /u, so help takes precedence over the
    // unregister switch.
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"-h"},
                                         QStringList{"/?"}, QStringList{"/u", "--help"}}) {
        const RegsvrRun run = RunRegsvr(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.startsWith("Usage: regsvr")) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

TEST(RegsvrCommandLine, UsageErrorsGoToStandardErrorWithExitOne) {
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{}, "Usage: regsvr"},
        {{"--verbose", "lib.so"}, "regsvr: unknown option '--verbose'"},
        {{"/x", "lib.so"}, "regsvr: unknown switch '/x'"},
        {{"a.so", "b.so"}, "regsvr: unexpected argument 'b.so'"},
    };
    // Every usage error exits with 1 and writes nothing to standard output. With no arguments at
    // all, the usage text goes to standard error.
    for (const auto& c : cases) {
        const RegsvrRun run = RunRegsvr(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

}  // namespace
