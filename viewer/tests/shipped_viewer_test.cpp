// The Viewer program of this build, as users run it: its menus and verb windows must come up
// whatever the build's link left out. A driver tries them in viewer_verbs_probe, which is Viewer's
// own main and link with the driver added; Viewer itself carries no driver of tests.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/graphics/jpeg_image.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace {

// A file large enough that its copy outlasts the progress window's delay, sparse so that it
// costs the disk nothing until copied.
void MakeLargeFile(const QString& path, off_t size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path.toStdString();
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

}  // namespace

TEST(ShippedViewer, RightClickShowsTheVerbsAndALargePasteShowsItsProgress) {
    const auto& sandbox = kv::test::Sandbox::instance();
    const QString folder = sandbox.makeFolder("shipped-viewer");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    kv::test::WriteFile(folder + "/picture.jpg", kv::TJPEGImage::Encode(picture, 90));
    MakeLargeFile(folder + "/large.bin", off_t(4) << 30);
    ASSERT_TRUE(QDir().mkpath(folder + "/copies"));
    const QString data = sandbox.makeFolder("shipped-viewer-data");
    kv::test::WriteFile(data + "/kestrova/History.txt", (folder + "\r\n").toUtf8());
    const QString report = sandbox.makeFolder("shipped-viewer-report") + "/report.txt";

    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_DATA_HOME", data);
    environment.insert("KESTROVA_VERBS_PROBE", report);
    viewer.setProcessEnvironment(environment);
    viewer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    viewer.start(QCoreApplication::applicationDirPath() + "/viewer_verbs_probe", {});
    ASSERT_TRUE(viewer.waitForFinished(120000));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);

    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "Viewer wrote no report";
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join(" / ").toStdString();
    ASSERT_TRUE(lines[0].startsWith("menu: ")) << lines[0].toStdString();
    const QStringList items = lines[0].mid(6).split('|');
    for (const char* verb : {"Open", "Cut", "Copy", "Delete", "Rename", "Properties"})
        EXPECT_TRUE(items.contains(verb)) << verb << " missing from " << lines[0].toStdString();
    // An entry of the menu runs its verb: Copy puts the picture on the clipboard.
    EXPECT_EQ(lines[1], "chosen: Copy -> " + folder + "/picture.jpg");
    EXPECT_EQ(lines[2], "progress: Copying");
    // The cancelled copy leaves nothing behind.
    EXPECT_EQ(QDir(folder + "/copies").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// A driver of tests in the program users run would act on their files whenever its variable
// happened to be set.
TEST(ShippedViewer, CarriesNoTestDriver) {
    QFile program(qEnvironmentVariable("KV_BUILD_BIN") + "/Viewer");
    ASSERT_TRUE(program.open(QIODevice::ReadOnly)) << program.fileName().toStdString();
    EXPECT_FALSE(program.readAll().contains("KESTROVA_VERBS_PROBE"));
}
