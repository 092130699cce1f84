#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "flyer/player/flyer_file.h"
#include "flyer/player/player_window.h"
#include "tests/pictures/hostile_pictures.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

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

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString WriteProgram(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

QString BuiltStub() { return QDir(qEnvironmentVariable("KV_BUILD_BIN")).filePath(QStringLiteral("Rivuz.dat")); }

// Rewrites the frame header's size so the stream claims to be width x height pixels.
QByteArray WithClaimedSize(QByteArray bytes, int width, int height) {
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

// A flyer of the pictures (three small ones unless given) behind a stub (a stand-in unless
// given), written the way the writer lays it out.
QString WriteFlyer(const QByteArray& stub = QByteArray(64, 'S'),
                   const QList<QByteArray>& pictures = {Jpeg(40, 30), Jpeg(50, 30), Jpeg(60, 30)},
                   const QString& name = QStringLiteral("show.exe")) {
    QByteArray bytes = stub;
    FlyerIndex index;
    for (const QByteArray& picture : pictures) {
        index.entries.push_back({int32_t(bytes.size()), int32_t(picture.size())});
        bytes += picture;
    }
    bytes += index.ToBytes();
    bytes += FlyerTrailer{0x000000FF, int32_t(pictures.size()), kTrailerMarker}.ToBytes();
    return WriteProgram(QDir(kv::test::Sandbox::instance().makeFolder("player")).filePath(name), bytes);
}

struct ProgramRun {
    int exitCode;  // -1 when it did not end normally (a crash)
    QString out;
    QString err;
};

// Runs a program as a script would, where no display can be reached.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& extra = QProcessEnvironment()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(extra);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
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

// A person ends a full-screen show with Esc. Started from another window (a file manager, a
// terminal), the show takes the keyboard when it appears, so the key reaches it rather than the
// window hidden behind it.
TEST(PlayerWindowTest, EscEndsTheFullScreenShowStartedFromAnotherWindow) {
    FlyerFile flyer;
    QString error;
    ASSERT_TRUE(flyer.Open(WriteFlyer(), &error)) << error.toStdString();
    QWidget starter;
    starter.show();
    starter.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&starter));

    PlayerWindow window(flyer);
    window.showFullScreen();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    EXPECT_EQ(QApplication::focusWidget(), &window);
    // As the system delivers a key: to the window that has the keyboard.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    EXPECT_TRUE(kv::test::WaitUntil([&] { return !window.isVisible(); }));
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

// An inherited RIVUZ_PLAYER_FILE names no file of the player's: whether the flyer starts through
// its launcher or the player runs by itself, nothing is removed. Only the launch copy itself, the
// program running, goes.
TEST(PlayerProgramTest, OnlyItsOwnLaunchCopyIsRemoved) {
    const QDir folder(kv::test::Sandbox::instance().makeFolder("launch-copy"));
    const QString keep = folder.filePath("keep.txt");
    WriteProgram(keep, "the user's own file");
    QProcessEnvironment inherited;
    inherited.insert(QStringLiteral("RIVUZ_PLAYER_FILE"), keep);
    const ProgramRun flyer = RunProgram(WriteFlyer(ReadAll(BuiltStub())), {"--list"}, inherited);
    EXPECT_EQ(flyer.exitCode, 0) << flyer.err.toStdString();
    EXPECT_TRUE(QFile::exists(keep));
    const ProgramRun player = RunProgram(QStringLiteral(KV_PLAYER_PROGRAM), {"--list"}, inherited);
    EXPECT_EQ(player.exitCode, 2) << player.err.toStdString();
    EXPECT_TRUE(QFile::exists(keep));

    const QString copy = WriteProgram(folder.filePath("rivuz-player-copy"), ReadAll(KV_PLAYER_PROGRAM));
    QProcessEnvironment launch;
    launch.insert(QStringLiteral("RIVUZ_PLAYER_FILE"), copy);
    const ProgramRun fromCopy = RunProgram(copy, {"--list"}, launch);
    EXPECT_TRUE(fromCopy.err.contains("This is the flyer player")) << fromCopy.err.toStdString();
    EXPECT_FALSE(QFile::exists(copy));
}

template <typename T>
T FromBytes(const QByteArray& bytes, qsizetype at) {
    T value;
    EXPECT_LE(at + qsizetype(sizeof value), bytes.size());
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// A flyer cut short anywhere past the launcher's loaded segments, or damaged, says so in plain
// words and ends with an error rather than faulting in the loader. The loader maps only the small
// launcher at the head.
// Pictures of a few hundred bytes that claim to be tens of thousands of rows tall go to no
// decoder: every picture passes the decode guard first, in the program as it ships too.
TEST(PlayerProgramTest, PicturesTheDecodeGuardRefusesAreNotDecoded) {
    const QByteArray tall = WithClaimedSize(Jpeg(16, 16), 226, 65495);
    const QByteArray narrow = kv::test::ProgressiveClaiming(30, 64808);
    ASSERT_LT(tall.size(), 1000);
    ASSERT_FALSE(narrow.isEmpty());
    const QString path = WriteFlyer(ReadAll(BuiltStub()), {Jpeg(40, 30), tall, narrow}, QStringLiteral("tall.exe"));
    FlyerFile flyer;
    QString error;
    ASSERT_TRUE(flyer.Open(path, &error)) << error.toStdString();
    EXPECT_EQ(flyer.Picture(0, &error).size(), QSize(40, 30)) << error.toStdString();
    for (int i : {1, 2}) {
        error.clear();
        EXPECT_TRUE(flyer.Picture(i, &error).isNull());
        EXPECT_TRUE(error.startsWith(QStringLiteral("picture %1 cannot be shown: the stream is cut off").arg(i + 1)))
            << error.toStdString();
    }
    const ProgramRun run = RunProgram(path, {"--list"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QRegularExpression("\\n0 \\d+ \\d+ 40x30\\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("unreadable: picture 2 cannot be shown: the stream is cut off (%1 bytes "
                                                "cannot hold a 226 x 65495 picture)").arg(tall.size())))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("unreadable: picture 3 cannot be shown: the stream is cut off")) << run.out.toStdString();
}

TEST(PlayerProgramTest, CutOrDamagedFlyerSaysSoInPlainWords) {
    const QByteArray stub = ReadAll(BuiltStub());
    const auto elf = FromBytes<Elf64_Ehdr>(stub, 0);
    const qsizetype launcherEnd = qsizetype(elf.e_shoff + elf.e_shnum * elf.e_shentsize);
    qsizetype loadedEnd = 0;
    for (int i = 0; i < elf.e_phnum; ++i) {
        const auto segment = FromBytes<Elf64_Phdr>(stub, qsizetype(elf.e_phoff + i * elf.e_phentsize));
        if (segment.p_type == PT_LOAD) loadedEnd = std::max(loadedEnd, qsizetype(segment.p_offset + segment.p_filesz));
    }
    EXPECT_LT(loadedEnd, 32 * 1024);
    ASSERT_LE(loadedEnd, launcherEnd);
    const qsizetype playerAt = launcherEnd + 32;
    ASSERT_LT(playerAt, stub.size());

    const QByteArray flyer = ReadAll(WriteFlyer(stub));
    auto incomplete = [](qsizetype have, qsizetype need) {
        return QStringLiteral("this flyer is incomplete (%1 of at least %2 bytes); ask its maker for a new copy.")
            .arg(have).arg(need);
    };
    auto flipped = [&flyer](qsizetype at) {
        QByteArray bytes = flyer;
        bytes[at] = char(bytes[at] ^ 0x20);
        return bytes;
    };
    const QString cutEnd = QStringLiteral("is not a complete flyer: no flyer trailer");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    const qsizetype inPlayer = (playerAt + stub.size()) / 2;
    const Case cases[] = {
        {"cut after the loaded segments", flyer.left(loadedEnd), incomplete(loadedEnd, playerAt)},
        {"cut in the player's header", flyer.left(launcherEnd + 10), incomplete(launcherEnd + 10, playerAt)},
        {"cut in the player", flyer.left(inPlayer), incomplete(inPlayer, stub.size())},
        {"cut before the player's last byte", flyer.left(stub.size() - 1), incomplete(stub.size() - 1, stub.size())},
        {"cut in the first picture", flyer.left(stub.size() + 100), cutEnd},
        {"cut in the trailer", flyer.left(flyer.size() - 5), cutEnd},
        {"player's header damaged", flipped(launcherEnd), "this flyer is damaged (no player follows its launcher)"},
        {"player damaged", flipped(inPlayer), "this flyer is damaged (its player does not match its checksum)"},
    };
    const QDir folder(kv::test::Sandbox::instance().makeFolder("cut"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteProgram(folder.filePath(QString::fromLatin1(c.what) + ".exe"), c.bytes);
        const ProgramRun run = RunProgram(path, {"--list"});
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QFileInfo(path).canonicalFilePath())) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.text)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("ask its maker for a new copy", Qt::CaseInsensitive)) << run.err.toStdString();
    }
}

}  // namespace
