#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include "flyer/player/flyer_file.h"
#include "flyer/player/player_window.h"
#include "tests/support/sandbox.h"

using namespace kv::flyer;

namespace {

void PressKey(QWidget& widget, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

QByteArray Jpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

// A flyer of three pictures behind a stand-in stub, written the way the writer lays it out.
QString WriteFlyer() {
    QByteArray bytes(64, 'S');
    FlyerIndex index;
    for (int width : {40, 50, 60}) {
        const QByteArray picture = Jpeg(width, 30);
        index.entries.push_back({int32_t(bytes.size()), int32_t(picture.size())});
        bytes += picture;
    }
    bytes += index.ToBytes();
    bytes += FlyerTrailer{0x000000FF, 3, kTrailerMarker}.ToBytes();
    const QString path = QDir(kv::test::Sandbox::instance().makeFolder("player")).filePath("show.exe");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(PlayerWindowTest, KeysStepThroughThePicturesInALoopAndEscQuits) {
    FlyerFile flyer;
    QString error;
    ASSERT_TRUE(flyer.Open(WriteFlyer(), &error)) << error.toStdString();
    EXPECT_EQ(flyer.BackColor(), QColor(255, 0, 0));

    PlayerWindow window(flyer);
    window.show();
    EXPECT_EQ(window.CurrentIndex(), 0);
    struct Step {
        Qt::Key key;
        int expected;
    };
    const Step steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Space, 2}, {Qt::Key_PageDown, 0},
                          {Qt::Key_Left, 2},  {Qt::Key_Up, 1},    {Qt::Key_Backspace, 0}};
    for (const Step& step : steps) {
        PressKey(window, step.key);
        EXPECT_EQ(window.CurrentIndex(), step.expected) << step.key;
    }
    PressKey(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// Listing and help only print, so they work where no display can be reached.
TEST(PlayerProgramTest, ListingAndHelpNeedNoDisplay) {
    const QString player = QDir(qEnvironmentVariable("KV_BUILD_BIN")).filePath(QStringLiteral("Rivuz.dat"));
    const QString random = QDir(kv::test::Sandbox::instance().makeFolder("player-console")).filePath("random.bin");
    QFile file(random);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\x5a'));
    file.close();
    const QString fifo = QDir(kv::test::Sandbox::instance().makeFolder("player-fifo")).filePath("show.exe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    struct Case {
        QStringList arguments;
        int exitCode;
        QString text;
    };
    const Case cases[] = {
        {{"--list", "--flyer", random}, 2, random + " is not a complete flyer"},
        // Started by itself, the stub has no trailer: it says what it is instead.
        {{"--list"}, 2, "This is the flyer player: it shows the pictures of a flyer and has no pictures of its own. "
                        "Flyers are made with Rivuz"},
        {{"--list", "--flyer", fifo}, 2, "it is a FIFO, not a regular file"},
        {{"--help"}, 0, "--list"},
        {{"--flyer"}, 1, "Missing value after '--flyer'"},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(player, c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << c.arguments.join(' ').toStdString();
        const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(process.exitCode(), c.exitCode) << output.toStdString();
        EXPECT_TRUE(output.contains(c.text)) << output.toStdString();
    }
}

// On a desktop without Qt's widgets the flyer says which library is missing and which package
// holds it, rather than the loader's message. The library is hidden by a private mount, where the
// sandbox allows one.
TEST(PlayerProgramTest, MissingSystemLibraryIsNamedInPlainWords) {
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no private mount namespace here";
    Dl_info info{};
    const auto* widgetSymbol = reinterpret_cast<const void*>(&QWidget::staticMetaObject);
    ASSERT_NE(::dladdr(widgetSymbol, &info), 0);
    const QString widgetsLibrary = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
    ASSERT_FALSE(widgetsLibrary.isEmpty());

    const QString player = QDir(qEnvironmentVariable("KV_BUILD_BIN")).filePath(QStringLiteral("Rivuz.dat"));
    QProcess process;
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("mount --bind /dev/null \"$1\" && exec \"$2\""), QStringLiteral("sh"),
                   widgetsLibrary, player});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 127) << output.toStdString();
    EXPECT_TRUE(output.contains("this computer lacks the system library libQt6Widgets.so.6")) << output.toStdString();
    EXPECT_TRUE(output.contains("install the package libqt6widgets6")) << output.toStdString();
}

}  // namespace
