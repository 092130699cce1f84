#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// Stand-ins for the desktop's message programs, alone in a folder to put on PATH: each start
// appends its name and arguments, NUL-separated and ended by "END", to calls.bin there.
QString FakeDesktopPrograms(const QStringList& names) {
    const QDir folder(kv::test::Sandbox::instance().makeFolder("desktop-programs"));
    for (const QString& name : names)
        WriteProgram(folder.filePath(name),
                     QStringLiteral("#!/bin/sh\n{ for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done; "
                                    "printf 'END\\0'; } >> '%1'\n")
                         .arg(folder.filePath("calls.bin"))
                         .toUtf8());
    return folder.path();
}

// The starts recorded so far, each as its program's name and arguments.
QList<QStringList> DesktopCalls(const QString& folder) {
    QFile file(QDir(folder).filePath("calls.bin"));
    QList<QStringList> calls;
    if (!file.open(QIODevice::ReadOnly)) return calls;
    QStringList call;
    for (const QByteArray& part : file.readAll().split('\0')) {
        if (part == "END") {
            call[0] = QFileInfo(call[0]).fileName();
            calls << call;
            call.clear();
        } else {
            call << QString::fromUtf8(part);
        }
    }
    return calls;  // a start still writing is left out
}

// What a start-up failure shows on a desktop: no terminal reads what it prints.
QProcessEnvironment OnADesktop(const QString& programs) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), programs);
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    return environment;
}

// On a desktop without Qt's widgets, or without Qt's platform plugins, the flyer says what is
// missing and which package holds it, rather than the loader's or Qt's message; started from a
// file manager, it says so through a message box program. What is missing is hidden by a private
// mount, where the sandbox allows one.
TEST(PlayerProgramTest, MissingSystemLibraryOrPluginIsNamedInPlainWords) {
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no private mount namespace here";
    Dl_info info{};
    const auto* widgetSymbol = reinterpret_cast<const void*>(&QWidget::staticMetaObject);
    ASSERT_NE(::dladdr(widgetSymbol, &info), 0);
    const QString widgetsLibrary = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
    ASSERT_FALSE(widgetsLibrary.isEmpty());
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    ASSERT_TRUE(QFileInfo(plugins).isDir()) << plugins.toStdString();

    struct Case {
        QString hidden;
        QString mount;  // what goes over it
        QStringList texts;
    };
    const Case cases[] = {
        {widgetsLibrary, QStringLiteral("/dev/null"),
         {"this computer lacks the system library libQt6Widgets.so.6", "install the package libqt6widgets6"}},
        {plugins, kv::test::Sandbox::instance().makeFolder("no-plugins"),
         {"Qt 6 finds no platform plugin to open its window with",
          "install the package qt6-qpa-plugins (sudo apt install qt6-qpa-plugins)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden.toStdString());
        const QString programs = FakeDesktopPrograms({QStringLiteral("zenity")});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(OnADesktop(programs + QStringLiteral(":") + environment.value(QStringLiteral("PATH"))));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("unshare"),
                      {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\""), QStringLiteral("sh"), c.mount,
                       c.hidden, BuiltStub()});
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(process.exitCode(), 127) << output.toStdString();
        QString shown;
        EXPECT_TRUE(kv::test::WaitUntil([&] { return !DesktopCalls(programs).isEmpty(); }));
        if (!DesktopCalls(programs).isEmpty()) shown = DesktopCalls(programs).constFirst().join('\n');
        for (const QString& text : c.texts) {
            EXPECT_TRUE(output.contains(text)) << output.toStdString();
            EXPECT_TRUE(shown.contains(text)) << shown.toStdString();
        }
    }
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

// Pictures of a few hundred bytes that claim to be tens of thousands of rows tall go to no
// decoder: every picture passes the decode guard first, in the program as it ships too.
TEST(PlayerProgramTest, PicturesTheDecodeGuardRefusesAreNotDecoded) {
    const QByteArray tall = kv::test::WithClaimedSize(Jpeg(16, 16), 226, 65495);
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

// Where the parts of the launcher at a stub's head end in its file.
struct LauncherExtent {
    qsizetype dynamicEnd = 0;  // the loader's dynamic section: the last of the mapped part it needs
    qsizetype loadedEnd = 0;   // the segments the loader maps
    qsizetype launcherEnd = 0;
};

LauncherExtent ExtentOf(const QByteArray& stub) {
    const auto elf = FromBytes<Elf64_Ehdr>(stub, 0);
    LauncherExtent extent;
    extent.launcherEnd = qsizetype(elf.e_shoff + elf.e_shnum * elf.e_shentsize);
    for (int i = 0; i < elf.e_phnum; ++i) {
        const auto segment = FromBytes<Elf64_Phdr>(stub, qsizetype(elf.e_phoff + i * elf.e_phentsize));
        const qsizetype end = qsizetype(segment.p_offset + segment.p_filesz);
        if (segment.p_type == PT_LOAD) extent.loadedEnd = std::max(extent.loadedEnd, end);
        if (segment.p_type == PT_DYNAMIC) extent.dynamicEnd = end;
    }
    return extent;
}

// A flyer cut short anywhere past the launcher's dynamic section, or damaged, says so in plain
// words and ends with status 2 rather than faulting in the loader. Only a cut before that end,
// inside the small launcher at the head, cannot be told (README says what it does).
TEST(PlayerProgramTest, CutOrDamagedFlyerSaysSoInPlainWords) {
    const QByteArray stub = ReadAll(BuiltStub());
    const LauncherExtent launcher = ExtentOf(stub);
    ASSERT_GT(launcher.dynamicEnd, 0);
    EXPECT_LE(launcher.dynamicEnd, 9 * 1024);  // README: only a cut in the first 9 KB cannot be told
    ASSERT_LE(launcher.dynamicEnd, launcher.loadedEnd);
    ASSERT_LE(launcher.loadedEnd, launcher.launcherEnd);
    const qsizetype playerAt = launcher.launcherEnd + 32;
    ASSERT_LT(playerAt, stub.size());

    const QByteArray flyer = ReadAll(WriteFlyer(stub));
    auto incomplete = [](qsizetype have, qsizetype need) {
        return QStringLiteral("this flyer is incomplete (%1 of at least %2 bytes); ask its maker for a new copy.")
            .arg(have).arg(need);
    };
    auto flipped = [&flyer](qsizetype at, char bits) {
        QByteArray bytes = flyer;
        bytes[at] = char(bytes[at] ^ bits);
        return bytes;
    };
    const QString cutEnd = QStringLiteral("is not a complete flyer: no flyer trailer");
    const QString wrongLauncher = QStringLiteral("this flyer is damaged (its launcher's header is wrong)");
    struct Case {
        QString what;
        QByteArray bytes;
        QString text;
    };
    const qsizetype inPlayer = (playerAt + stub.size()) / 2;
    std::vector<Case> cases = {
        {"cut after the loaded segments", flyer.left(launcher.loadedEnd), incomplete(launcher.loadedEnd, playerAt)},
        {"cut in the player's header", flyer.left(launcher.launcherEnd + 10),
         incomplete(launcher.launcherEnd + 10, playerAt)},
        {"cut in the player", flyer.left(inPlayer), incomplete(inPlayer, stub.size())},
        {"cut before the player's last byte", flyer.left(stub.size() - 1), incomplete(stub.size() - 1, stub.size())},
        {"cut in the first picture", flyer.left(stub.size() + 100), cutEnd},
        {"cut in the trailer", flyer.left(flyer.size() - 5), cutEnd},
        {"player's header damaged", flipped(launcher.launcherEnd, 0x20),
         "this flyer is damaged (no player follows its launcher)"},
        {"player damaged", flipped(inPlayer, 0x20), "this flyer is damaged (its player does not match its checksum)"},
        // The section headers' place and count, which the loader does not read.
        {"launcher's section headers far off", flipped(offsetof(Elf64_Ehdr, e_shoff) + 7, char(0x80)), wrongLauncher},
        {"launcher's section headers before its segments", flipped(offsetof(Elf64_Ehdr, e_shoff) + 1, 0x20),
         wrongLauncher},
        {"launcher's section headers too many", flipped(offsetof(Elf64_Ehdr, e_shnum) + 1, 0x01), wrongLauncher},
        {"launcher's section headers of the wrong size", flipped(offsetof(Elf64_Ehdr, e_shentsize), 0x08),
         wrongLauncher},
        {"launcher's section headers one more", flipped(offsetof(Elf64_Ehdr, e_shnum), 0x01),
         "this flyer is damaged (no player follows its launcher)"},
    };
    // Inside the mapped part, past the dynamic section: the loader fills in what lies there, so
    // the launcher runs and tells the cut. Every 8 bytes, one field each.
    for (qsizetype at = launcher.dynamicEnd; at < launcher.loadedEnd; at += 8)
        cases.push_back({QStringLiteral("cut in the mapped part at %1").arg(at), flyer.left(at), incomplete(at, playerAt)});
    // Past the mapped part, in the launcher's section headers.
    for (qsizetype at = launcher.loadedEnd + 1; at < playerAt; at += 256)
        cases.push_back({QStringLiteral("cut in the launcher's tail at %1").arg(at), flyer.left(at), incomplete(at, playerAt)});

    const QDir folder(kv::test::Sandbox::instance().makeFolder("cut"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const QString path = WriteProgram(folder.filePath(c.what + ".exe"), c.bytes);
        const ProgramRun run = RunProgram(path, {"--list"});
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QFileInfo(path).canonicalFilePath())) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.text)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("ask its maker for a new copy", Qt::CaseInsensitive)) << run.err.toStdString();
    }
}

// Started from a file manager, a flyer has no terminal: what keeps it from starting is also shown
// by the first message program found on PATH, with the name as UTF-8 where the file's is not,
// and the status stays. With a terminal, the terminal says it alone.
TEST(PlayerProgramTest, StartFailureWithoutATerminalIsShownOnTheDesktop) {
    const QByteArray stub = ReadAll(BuiltStub());
    const qsizetype playerAt = ExtentOf(stub).launcherEnd + 32;
    const QDir folder(kv::test::Sandbox::instance().makeFolder("no-terminal"));
    // A name a markup reader would take for tags, with a byte that is no UTF-8 (written by its
    // bytes, started through a link: a QString cannot hold it).
    const QByteArray name = QFile::encodeName(folder.filePath("a <b> & c")) + "\xff.exe";
    const QByteArray cutBytes = stub.left(playerAt + 100);
    const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0755);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, cutBytes.constData(), size_t(cutBytes.size())), ssize_t(cutBytes.size()));
    ::close(file);
    const QString cut = folder.filePath("started.exe");
    ASSERT_EQ(::symlink(name.constData(), QFile::encodeName(cut).constData()), 0);
    const QString shownName = folder.filePath(QStringLiteral("a <b> & c?.exe"));
    const QString text = shownName +
        QStringLiteral(": this flyer is incomplete (%1 of at least %2 bytes); ask its maker for a new copy.")
            .arg(playerAt + 100)
            .arg(stub.size());
    struct Case {
        QStringList present;
        QStringList shown;
    };
    const Case cases[] = {
        {{"zenity", "kdialog", "notify-send", "xmessage"},
         {"zenity", "--error", "--no-markup", "--title=Rivuz flyer", "--text=" + text}},
        {{"kdialog", "notify-send", "xmessage"}, {"kdialog", "--title", "Rivuz flyer", "--error", text}},
        {{"notify-send", "xmessage"}, {"notify-send", "--urgency=critical", "--app-name=Rivuz", "--", "Rivuz flyer", text}},
        {{"xmessage"}, {"xmessage", "-center", "-title", "Rivuz flyer", text}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present.join(' ').toStdString());
        const QString programs = FakeDesktopPrograms(c.present);
        const ProgramRun run = RunProgram(cut, {}, OnADesktop(programs));
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("this flyer is incomplete")) << run.err.toStdString();
        ASSERT_TRUE(kv::test::WaitUntil([&] { return !DesktopCalls(programs).isEmpty(); }));
        const QList<QStringList> calls = DesktopCalls(programs);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].join('|').toStdString(), c.shown.join('|').toStdString());
    }

    // First with a terminal, then without: only the second start shows a box.
    const QString programs = FakeDesktopPrograms({QStringLiteral("zenity")});
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const int terminalSide = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminalSide, 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(OnADesktop(programs));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([terminalSide] { ::dup2(terminalSide, STDERR_FILENO); });
    process.start(cut, {});
    ASSERT_TRUE(process.waitForFinished(60000));
    ::close(terminalSide);
    EXPECT_EQ(process.exitCode(), 2);
    char printed[4096] = {};
    const ssize_t length = ::read(terminal, printed, sizeof printed - 1);
    ::close(terminal);
    EXPECT_TRUE(QByteArray(printed, int(std::max<ssize_t>(length, 0))).contains("this flyer is incomplete"));

    const QString damaged = WriteProgram(folder.filePath("damaged.exe"), [&] {
        QByteArray bytes = stub;
        bytes[offsetof(Elf64_Ehdr, e_shoff) + 7] = char(0x80);
        return bytes;
    }());
    EXPECT_EQ(RunProgram(damaged, {}, OnADesktop(programs)).exitCode, 2);
    ASSERT_TRUE(kv::test::WaitUntil([&] { return !DesktopCalls(programs).isEmpty(); }));
    const QList<QStringList> calls = DesktopCalls(programs);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].last().contains("this flyer is damaged (its launcher's header is wrong)"))
        << calls[0].join(' ').toStdString();
}

// The message program that tells a start failure holds no descriptor of the flyer's: it gets
// the three standard ones (and the script its own file) and nothing the flyer had open.
TEST(PlayerProgramTest, TheMessageProgramGetsNoDescriptorOfTheFlyer) {
    const QByteArray stub = ReadAll(BuiltStub());
    const QDir folder(kv::test::Sandbox::instance().makeFolder("notice-descriptors"));
    const QString cut = WriteProgram(folder.filePath("cut.exe"), stub.left(ExtentOf(stub).launcherEnd + 32 + 100));
    const QDir programs(kv::test::Sandbox::instance().makeFolder("notice-descriptors-programs"));
    const QString seen = programs.filePath("descriptors.txt");
    WriteProgram(programs.filePath("zenity"),
                 QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\nfor fd in /proc/$$/fd/*; do printf '%s %s\\n' \"${fd##*/}\" "
                                "\"$(readlink \"$fd\")\"; done > '%1.part'\nmv '%1.part' '%1'\n")
                     .arg(seen)
                     .toUtf8());
    const ProgramRun run = RunProgram(cut, {}, OnADesktop(programs.path()));
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return QFile::exists(seen); }));
    const QString descriptors = QString::fromUtf8(ReadAll(seen));
    EXPECT_FALSE(descriptors.contains(QStringLiteral("cut.exe"))) << descriptors.toStdString();
    EXPECT_TRUE(descriptors.contains(QStringLiteral("0 /dev/null"))) << descriptors.toStdString();
}

// Viewer starts a flyer from the descriptor it checked, whatever its name names by then: the
// flyer still finds its own file and shows its own pictures.
TEST(PlayerProgramTest, AFlyerStartedFromItsDescriptorShowsItsOwnPictures) {
    const QByteArray stub = ReadAll(BuiltStub());
    const QString flyer = WriteFlyer(stub, {Jpeg(40, 30), Jpeg(50, 30), Jpeg(60, 30)}, QStringLiteral("three.exe"));
    const QString other = WriteFlyer(stub, {Jpeg(40, 30)}, QStringLiteral("one.exe"));
    const int checked = ::open(QFile::encodeName(flyer).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(checked, 0);
    ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(flyer).constData(), AT_FDCWD, QFile::encodeName(other).constData(),
                          RENAME_EXCHANGE),
              0);
    QProcess process;
    // The child runs the descriptor in place of the program QProcess names, with QProcess's pipes.
    process.setChildProcessModifier([checked] {
        char name[] = "three.exe";
        char list[] = "--list";
        char* argv[] = {name, list, nullptr};
        ::fexecve(checked, argv, environ);
        ::_exit(126);
    });
    process.start(QStringLiteral("/bin/false"), {});
    ASSERT_TRUE(process.waitForFinished(60000));
    ::close(checked);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(output.split('\n').value(0), QStringLiteral("count 3")) << output.toStdString();
}

}  // namespace
