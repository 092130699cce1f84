// The flyer player. A flyer is this program's own bytes followed by the pictures, their index
// and a trailer; run as a flyer it reads its own file from the end and plays the pictures.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "flyer/player/desktop_notice.h"
#include "flyer/player/flyer_file.h"
#include "flyer/player/player_window.h"
#include "platform/win/message_dialog.h"
#include "platform/winwidgets/widget_message_dialog_service.h"

namespace {

// The flyer this player heads. The launcher at the head of the flyer hands its file over open
// (this program then runs from memory); run directly, the player is its own file. Either is
// opened through /proc, so the file's name may hold any bytes.
struct OwnFile {
    QString openPath;
    QString shownName;
    int handedOver = -1;
    qint64 stubSize = -1;  // the launcher and this player: a file no longer is no flyer
};

OwnFile FindOwnFile() {
    OwnFile own;
    bool isNumber = false;
    own.handedOver = qEnvironmentVariableIntValue("RIVUZ_FLYER_FD", &isNumber);
    qunsetenv("RIVUZ_FLYER_FD");
    if (!isNumber || own.handedOver < 0) own.handedOver = -1;
    own.stubSize = qgetenv("RIVUZ_STUB_SIZE").toLongLong(&isNumber);
    qunsetenv("RIVUZ_STUB_SIZE");
    if (!isNumber || own.handedOver < 0) own.stubSize = -1;
    own.openPath = own.handedOver >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(own.handedOver)
                                       : QStringLiteral("/proc/self/exe");
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(own.openPath).constData(), target, sizeof target);
    own.shownName = length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : own.openPath;
    return own;
}

// Where the system keeps programs out of memory, the launcher ran this player from a private
// file: it is needed no longer. Only that file goes, the program running now, whatever else the
// variable may name.
void RemoveLaunchCopy() {
    const QByteArray copy = qgetenv("RIVUZ_PLAYER_FILE");
    qunsetenv("RIVUZ_PLAYER_FILE");
    struct stat named {};
    struct stat running {};
    if (!copy.isEmpty() && ::lstat(copy.constData(), &named) == 0 && ::stat("/proc/self/exe", &running) == 0 &&
        S_ISREG(named.st_mode) && named.st_dev == running.st_dev && named.st_ino == running.st_ino)
        ::unlink(copy.constData());
}

QString StartedOnItsOwnText() {
    return QStringLiteral(
        "This is the flyer player: it shows the pictures of a flyer and has no pictures of its own. "
        "Flyers are made with Rivuz; start a flyer to see its pictures.");
}

// Qt aborts with its own message when it finds no platform plugin to open a window with: a
// desktop may have Qt's libraries without its plugins. Say it in plain words instead.
bool HasPlatformPlugins() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM_PLUGIN_PATH")) return true;
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("*.so")}, QDir::Files).isEmpty();
}

// Prints what the show would present and answers the exit code: 0 when every picture decodes.
int ListPictures(kv::flyer::FlyerFile& flyer) {
    QTextStream out(stdout);
    out << "count " << flyer.Count() << "\n";
    out << "background " << flyer.BackColor().name() << "\n";
    int status = 0;
    for (int i = 0; i < flyer.Count(); ++i) {
        const auto entry = flyer.Entry(i);
        QString error;
        const QImage picture = flyer.Picture(i, &error);
        out << i << " " << entry.offset << " " << entry.size << " ";
        if (picture.isNull()) {
            out << "unreadable: " << error << "\n";
            status = 1;
        } else {
            out << picture.width() << "x" << picture.height() << "\n";
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    RemoveLaunchCopy();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays the pictures of a flyer."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("Print the pictures the flyer holds and exit."));
    const QCommandLineOption flyerOption(QStringLiteral("flyer"),
                                         QStringLiteral("Read the flyer <file> instead of this program."),
                                         QStringLiteral("file"));
    parser.addOption(listOption);
    parser.addOption(flyerOption);

    // Listing, help and usage errors print and end: they need no screen, so they also run
    // where no display is reachable (a terminal over ssh, a script).
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const bool console = !parser.parse(arguments) || parser.isSet(listOption) || parser.isSet(helpOption) ||
                         parser.isSet(QStringLiteral("help-all"));
    if (!console && !HasPlatformPlugins()) {
        // No window of ours can say it: the terminal, or a desktop program, does.
        const QString text =
            QStringLiteral("This flyer cannot start: Qt 6 finds no platform plugin to open its window with (none in "
                           "%1).\nOn Debian or Ubuntu, install the package qt6-qpa-plugins (sudo apt install "
                           "qt6-qpa-plugins) and start the flyer again.\n")
                .arg(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
        KvReportStartFailure(text.toLocal8Bit().constData());
        return 127;
    }
    const std::unique_ptr<QCoreApplication> app =
        console ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Rivuz"));
    kv::InstallMessageBoxes();  // what it says of a flyer it cannot play
    parser.process(*app);
    const bool listOnly = parser.isSet(listOption);

    kv::flyer::FlyerFile flyer;
    QString error;
    const bool ownFile = !parser.isSet(flyerOption);
    const OwnFile own = FindOwnFile();
    const bool opened = ownFile ? flyer.Open(own.openPath, &error, own.shownName)
                                : flyer.Open(parser.value(flyerOption), &error);
    if (own.handedOver >= 0) ::close(own.handedOver);
    if (!opened) {
        // Started by itself rather than as the head of a flyer: say what this program is. Longer
        // than the stub, it is a flyer whose end is cut or damaged.
        const bool startedOnItsOwn =
            ownFile && !flyer.HasTrailer() && (own.stubSize < 0 || flyer.Size() <= own.stubSize);
        if (startedOnItsOwn) error = StartedOnItsOwnText();
        else if (ownFile) error += QStringLiteral(" Ask its maker for a new copy.");
        if (listOnly) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
        } else {
            kv::MessageDlg(error, startedOnItsOwn ? kv::MsgDlgType::Information : kv::MsgDlgType::Error, kv::mbOK);
        }
        return 2;
    }
    if (listOnly) return ListPictures(flyer);

    kv::flyer::PlayerWindow window(flyer);
    window.showFullScreen();
    // A check of a flyer on a machine without a screen: the first picture as shown, then quit.
    const QString grab = qEnvironmentVariable("RIVUZ_PLAYER_GRAB");
    if (!grab.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, grab] {
            QCoreApplication::exit(window.grab().save(grab, "PNG") ? 0 : 3);
        });
    }
    return QCoreApplication::exec();
}
