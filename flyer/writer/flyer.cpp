#include "flyer/writer/flyer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QRect>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <map>
#include <memory>

#include "platform/files/regular_file_reader.h"
#include "platform/files/safe_file_writer.h"
#include "platform/shell/shell_change_notify.h"
#include "platform/win/message_dialog.h"
#include "platform/win/program_folder.h"
#include "platform/win/program_start.h"
#include "platform/win/window_handles.h"
#include "platform/shell/native_path.h"

namespace kv::flyer {
namespace {

const QString kStubName = QStringLiteral("Rivuz.dat");
// The player stub is a small program; anything this large is not it.
constexpr qint64 kMaxStubBytes = qint64(256) << 20;

// A failure between copying the stub and finishing: shown as "Error :" and the message.
struct FlyerError {
    QString message;
};

QString ChangeFileExt(const QString& path, const QString& extension) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + extension;
}

// Adds the execute permission wherever the read permission is given, so the flyer runs as
// written for whoever may read it.
void MakeExecutable(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    mode_t mode = info.st_mode & 07777;
    if (mode & S_IRUSR) mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    ::fchmod(fd, mode);
}

// The safe writer's message names the file as "Cannot write ..."; the flyer's own messages
// say what step failed, so only the reason is kept.
QString ReasonOf(const files::SafeFileWriter& writer, const QString& path) {
    const QString prefix = QStringLiteral("Cannot write \"%1\": ").arg(path);
    const QString message = writer.error();
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

WPARAM ResultParam(HRESULT result) { return WPARAM(uint32_t(result)); }

// The pictures being prepared: as many at once as there are cores, started in list order as
// the writing moves on, up to a few rounds ahead of it so that one slow picture (a large
// progressive photo) does not leave the other cores idle while it is waited for. Those not yet
// started when the build ends are skipped; the ones running are waited for, since they use the pool.
class PicturesAhead {
public:
    PicturesAhead(QStringList files, FlyerPictureSettings settings)
        : m_files(std::move(files)), m_settings(settings),
          m_window(kRoundsAhead * std::max(1, QThread::idealThreadCount())) {
        m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    }
    ~PicturesAhead() {
        m_stopped->store(true);
        m_pool.waitForDone();
    }
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

    // Picture i, prepared; the caller's events are served while it is waited for.
    PreparedFlyerPicture Take(int i) {
        while (m_next < m_files.size() && m_next <= i + m_window) Start(m_next++);
        QFuture<PreparedFlyerPicture> future = m_running.at(i);
        m_running.erase(i);
        QFutureWatcher<PreparedFlyerPicture> watcher;  // its finished event wakes the wait below
        watcher.setFuture(future);
        while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return future.result();
    }

private:
    static constexpr int kRoundsAhead = 4;

    void Start(int i) {
        m_running.emplace(i, QtConcurrent::run(&m_pool, [path = m_files.at(i), i, settings = m_settings,
                                                         stopped = m_stopped] {
            if (stopped->load()) return PreparedFlyerPicture{};
            return PrepareFlyerPicture(path, i, settings);
        }));
    }

    const QStringList m_files;
    const FlyerPictureSettings m_settings;
    const int m_window;
    int m_next = 0;
    std::map<int, QFuture<PreparedFlyerPicture>> m_running;
    std::shared_ptr<std::atomic_bool> m_stopped = std::make_shared<std::atomic_bool>(false);
    QThreadPool m_pool;
};

}  // namespace

TFlyer::TFlyer(FlyerHost* dialog) : m_dialog(dialog) {}

TFlyer::~TFlyer() { DiscardOutput(); }

void TFlyer::Reset() {
    HeightLimit = 0;
    WidthLimit = 0;
    Quality = 0;
    BackColor = 0;
    IndexCount = 0;
    OutputFile.clear();
    Files.clear();
}

void TFlyer::AddFile(const QString& path) { Files.append(path); }

int TFlyer::GetFileCount() const { return int(Files.size()); }

void TFlyer::SetBackColor(int32_t color) { BackColor = color; }

void TFlyer::SetQuality(int32_t quality) { Quality = quality; }

void TFlyer::SetMaxSize(int32_t first, int32_t second) {
    HeightLimit = first;
    WidthLimit = second;
}

void TFlyer::SetOutputFile(const QString& path) {
    OutputFile = path.isEmpty() ? path : ChangeFileExt(path, QStringLiteral(".exe"));
}

void TFlyer::SetSendByMail(bool flag) { MailWhenDone = flag; }

QString TFlyer::GetOutputFile() const { return OutputFile; }

FlyerPictureSettings TFlyer::PictureSettings() const {
    return {HeightLimit, WidthLimit, Quality, ShowFilenames};
}

bool TFlyer::NeedsResize(int width, int height) const { return flyer::NeedsResize(PictureSettings(), width, height); }

QRect TFlyer::GetFitRect(int width, int height) const { return FitRect(PictureSettings(), width, height); }

HRESULT TFlyer::Build(HWND progressWindow) {
    if (Busy) return E_FAIL;  // one build at a time, also when re-entered from a poll
    Busy = true;
    HRESULT result = S_OK;
    IndexCount = 0;
    if (Files.size() > kMaxPictures) {
        // The index has room for 2048 pictures; refuse before anything is written.
        MessageDlg(QStringLiteral("A flyer can hold at most %1 pictures; %2 were chosen.")
                       .arg(kMaxPictures).arg(Files.size()),
                   MsgDlgType::Error, mbOK);
        result = E_FAIL;
    } else {
        try {
            result = BuildSteps(progressWindow);
        } catch (const FlyerError& error) {
            DiscardOutput();
            TellWorkDone();
            ShowMessageBox(QStringLiteral("Error : ") + error.message, QString(), DialogWindow());
            result = E_FAIL;
        } catch (const std::exception& error) {
            DiscardOutput();
            TellWorkDone();
            ShowMessageBox(QStringLiteral("Error : ") + QString::fromLocal8Bit(error.what()), QString(),
                           DialogWindow());
            result = E_FAIL;
        }
    }
    // Clean-up, in every case. Whatever was not committed is removed with its temporary file.
    DiscardOutput();
    Busy = false;
    PostMessage(progressWindow, WM_FINISH, ResultParam(result), 0);
    return result;
}

HRESULT TFlyer::BuildSteps(HWND progressWindow) {
    CopyStub();
    SetDialogCaption(QStringLiteral("Checking for file format support"));
    if (Files.isEmpty()) {
        SetDialogCaption(QStringLiteral("No files are in the Rivuz"));
        return kNoFiles;
    }
    PostMessage(progressWindow, WM_FILECOUNT, WPARAM(Files.size()), 0);

    // Pictures are prepared on every core, a few ahead of the one being written, and written in
    // order here, where the progress window hears of each and Cancel is seen.
    PicturesAhead ahead(Files, PictureSettings());
    for (int i = 0; i < Files.size(); ++i) {
        CurrentFile = Files.at(i);
        PostMessage(progressWindow, WM_STEPIT, 0, 0);
        if (!Poll()) return E_ABORT;

        const PreparedFlyerPicture picture = ahead.Take(i);
        if (!Poll()) return E_ABORT;
        if (picture.outcome == PreparedFlyerPicture::Outcome::Unreadable ||
            picture.outcome == PreparedFlyerPicture::Outcome::Refused) {
            TellWorkDone();
            QString text = QStringLiteral("Invalid graphic file format %1").arg(CurrentFile);
            if (picture.outcome == PreparedFlyerPicture::Outcome::Refused) text += QLatin1Char('\r') + picture.error;
            MessageDlg(text, MsgDlgType::Error, mbOK);
            return E_ABORT;
        }
        if (picture.outcome != PreparedFlyerPicture::Outcome::Ready) throw FlyerError{picture.error};

        AppendImage(picture.jpeg);
        SendMessage(progressWindow, WM_STEPIT, 1, 0);
    }

    if (!Poll()) return E_ABORT;
    WriteIndex();
    if (!Poll()) return E_ABORT;
    WriteTrailer();
    if (!Poll()) return E_ABORT;
    CommitOutput();
    TellWorkDone();

    const QString name = m_dialog ? m_dialog->FlyerName() : QString();
    SetDialogCaption(QStringLiteral("Finished creating ") + name);
    if (MailWhenDone) SendByMail();
    MessageDlg(QStringLiteral("Your flyer (%1) is now ready in the folder:\r\"%2\"")
                   .arg(name, QFileInfo(OutputFile).absolutePath()),
               MsgDlgType::Information, mbOK);
    return S_OK;
}

bool TFlyer::Poll() {
    QCoreApplication::processEvents();
    return !Cancelled;
}

void TFlyer::CopyStub() {
    DiscardOutput();
    OutputHandle = std::make_unique<files::SafeFileWriter>(OutputFile);
    OutputSize = 0;
    if (!OutputHandle->open())
        throw FlyerError{QStringLiteral("Cannot create \"%1\": %2").arg(OutputFile, ReasonOf(*OutputHandle, OutputFile))};

    const QString stub = QDir(ExecutableFolder()).filePath(kStubName);
    QByteArray bytes;
    QString reason;
    if (!files::ReadRegularFile(stub, kMaxStubBytes, &bytes, &reason))
        throw FlyerError{QStringLiteral("Cannot open the player \"%1\": %2").arg(stub, reason)};
    WriteBytes(bytes);
}

void TFlyer::AppendImage(const QByteArray& bytes) {
    const qint64 offset = OutputSize;
    // Offsets and sizes are 32-bit in the index.
    if (offset + bytes.size() > std::numeric_limits<int32_t>::max())
        throw FlyerError{QStringLiteral("\"%1\" would grow beyond 2 GB with \"%2\"").arg(OutputFile, CurrentFile)};
    WriteBytes(bytes);
    Index[size_t(IndexCount)] = int32_t(offset);
    Index[size_t(IndexCount) + 1] = int32_t(bytes.size());
    IndexCount += 2;
}

void TFlyer::WriteIndex() {
    FlyerIndex index;
    for (int32_t i = 0; i < IndexCount; i += 2)
        index.entries.push_back({Index[size_t(i)], Index[size_t(i) + 1]});
    WriteBytes(index.ToBytes());
}

void TFlyer::WriteTrailer() {
    FlyerTrailer trailer;
    trailer.backColor = BackColor;
    trailer.count = int32_t(Files.size());
    trailer.marker = kTrailerMarker;
    WriteBytes(trailer.ToBytes());
}

void TFlyer::WriteBytes(const QByteArray& bytes) {
    if (!OutputHandle->write(bytes))
        throw FlyerError{OutputHandle->error()};
    OutputSize += bytes.size();
}

void TFlyer::CommitOutput() {
    MakeExecutable(OutputHandle->handle());
    if (!OutputHandle->commit())
        throw FlyerError{QStringLiteral("Cannot save \"%1\": %2").arg(OutputFile, ReasonOf(*OutputHandle, OutputFile))};
    OutputHandle.reset();
    // A view of the output folder in the host shows the new program at once.
    kv::shell::SHChangeNotifyPath(kv::shell::SHCNE_CREATE, OutputFile);
}

void TFlyer::DiscardOutput() {
    if (!OutputHandle) return;
    OutputHandle->discard();
    OutputHandle.reset();  // the temporary file is gone; the target is untouched
}

void TFlyer::SendByMail() {
    ProgramStartRequest request;
    request.file = QDir(ExecutableFolder()).filePath(QStringLiteral("Kvmapi"));
    request.arguments = {OutputFile};
    if (ProgramStarter().start(request) <= 32)
        ShowMessageBox(QStringLiteral("Error opening default email client\rCannot continue"), QString(),
                       DialogWindow());
}

QWidget* TFlyer::DialogWindow() const { return m_dialog ? m_dialog->Window() : nullptr; }

void TFlyer::TellWorkDone() {
    if (m_dialog) m_dialog->WorkDone();
}

void TFlyer::SetDialogCaption(const QString& caption) {
    if (m_dialog) m_dialog->SetCaption(caption);
}

}  // namespace kv::flyer
