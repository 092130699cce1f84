// The run script registers the servers into the registry store and starts Viewer; without a
// display it must stop before doing either.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace {

// A program that only leaves a mark that it ran.
void WriteStub(const QString& path, const QString& mark) {
    kv::test::WriteFile(path, QString("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

struct ScriptRun {
    int exitCode = -1;
    QString err;
};

ScriptRun RunScript(const QString& bin, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start("bash", {QStringLiteral(KV_SOURCE_DIR) + "/scripts/run.sh", bin});
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(RunScriptTest, WithoutADisplayItSaysSoAndStartsNothing) {
    const QString bin = kv::test::Sandbox::instance().makeFolder("runscript");
    WriteStub(bin + "/regsvr", bin + "/registered");
    WriteStub(bin + "/Viewer", bin + "/started");
    kv::test::WriteFile(bin + "/Rivuz.so", "stub");

    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    headless.remove("DISPLAY");
    headless.remove("WAYLAND_DISPLAY");
    const ScriptRun run = RunScript(bin, headless);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("needs a graphical display (X11 or Wayland)"))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(bin + "/registered"));
    EXPECT_FALSE(QFileInfo::exists(bin + "/started"));

    // With one it goes on to register and start.
    QProcessEnvironment withDisplay = headless;
    withDisplay.insert("DISPLAY", ":99");
    const ScriptRun started = RunScript(bin, withDisplay);
    EXPECT_EQ(started.exitCode, 0) << started.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(bin + "/registered"));
    EXPECT_TRUE(QFileInfo::exists(bin + "/started"));
}

}  // namespace
