// The flyer player. A flyer is this program's own bytes followed by the pictures, their index
// and a trailer; run as a flyer it reads its own file from the end and plays the pictures.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include "flyer/player/flyer_file.h"
#include "flyer/player/player_window.h"
#include "platform/win/message_dialog.h"

namespace {

QString OwnFile() {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe;
}

QString StartedOnItsOwnText() {
    return QStringLiteral(
        "This is the flyer player: it shows the pictures of a flyer and has no pictures of its own. "
        "Flyers are made with Rivuz; start a flyer to see its pictures.");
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
    const std::unique_ptr<QCoreApplication> app =
        console ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Rivuz"));
    parser.process(*app);
    const bool listOnly = parser.isSet(listOption);

    kv::flyer::FlyerFile flyer;
    QString error;
    const bool ownFile = !parser.isSet(flyerOption);
    const QString path = ownFile ? OwnFile() : parser.value(flyerOption);
    if (!flyer.Open(path, &error)) {
        // Started by itself rather than as the head of a flyer: say what this program is.
        const bool startedOnItsOwn = ownFile && !flyer.HasTrailer();
        if (startedOnItsOwn) error = StartedOnItsOwnText();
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
    return QCoreApplication::exec();
}
