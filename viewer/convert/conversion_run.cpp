#include "viewer/convert/conversion_run.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include "platform/shell/shell_change_notify.h"
#include "platform/win/message_dialog.h"
#include "viewer/convert/conversion_plan.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {

ConversionRun::ConversionRun(QStringList files, ConversionOptions options, QObject* parent)
    : QObject(parent), m_files(std::move(files)), m_options(std::move(options)),
      m_parallel(std::max(QThread::idealThreadCount(), 1)) {}

ConversionRun::~ConversionRun() = default;

void ConversionRun::start() {
    if (m_running) return;
    m_running = true;
    m_prompt = m_options.promptOverwrite;
    m_succeeded = true;
    m_cancelled = false;
    m_stopping = false;
    m_messages.clear();
    m_messagesOfFile.clear();
    fill();
    advance();
}

void ConversionRun::requestCancel() {
    m_cancelled = true;
    // While the current picture is still being read, ask now rather than when it arrives.
    if (m_running && !m_asking) QMetaObject::invokeMethod(this, [this] { advance(); }, Qt::QueuedConnection);
}

void ConversionRun::fill() {
    qint64 waitingBytes = 0;
    for (const auto& [index, picture] : m_ready) waitingBytes += picture.encoded.size();
    // The next pictures are always prepared; further ones, up to a few rounds ahead, only while
    // the results waiting to be written stay small, so that one slow picture (a large progressive
    // photo) does not leave the other cores idle while it is waited for.
    const auto wanted = [&] {
        return m_nextToStart < m_current + m_parallel ||
               (m_nextToStart < m_current + kRoundsAhead * m_parallel && waitingBytes < kWaitingBytes);
    };
    while (m_nextToStart < m_files.size() && m_preparing < m_parallel && wanted()) {
        const int index = m_nextToStart++;
        ++m_preparing;
        auto job = std::make_unique<BackgroundJob<ConvertedPicture>>(
            this,
            [source = m_files.at(index), options = m_options](std::stop_token stop, const auto&) {
                return PrepareConvertedPicture(source, options, stop);
            },
            [this, index](ConvertedPicture picture) {
                --m_preparing;
                m_ready[index] = std::move(picture);
                fill();
                advance();
            });
        job->start();
        m_prepareJobs[index] = std::move(job);
    }
}

void ConversionRun::advance() {
    // Re-entered from the question's event loop when a job ends meanwhile: the open call goes on.
    if (!m_running || m_asking) return;
    if (m_stopping || m_current >= m_files.size()) {
        if (m_writes.empty()) finish();
        return;
    }
    if (m_cancelled) {
        m_asking = true;
        const int answer = MessageDlg(QStringLiteral("Are you sure you want to cancel the process?"),
                                      MsgDlgType::Information, mbYes | mbNo);
        m_asking = false;
        m_cancelled = false;
        if (answer == mrYes) {
            m_stopping = true;
            return advance();
        }
    }
    if (onProgress) onProgress(m_current + 1, 0);
    auto ready = m_ready.find(m_current);
    if (ready == m_ready.end()) return step(QStringLiteral("Loading...    "));
    if (!mayTake(ready->second)) return;  // taken when a write under way ends
    ConvertedPicture picture = std::move(ready->second);
    m_ready.erase(ready);
    m_prepareJobs.erase(m_current);
    take(std::move(picture));
}

bool ConversionRun::mayTake(const ConvertedPicture& picture) const {
    if (!picture.error.isEmpty()) return true;
    if (int(m_writes.size()) >= m_parallel) return false;
    // Its question and checks must see what an earlier picture writes to the same file.
    const QString destination = OutputPath(picture.source, m_options);
    for (const auto& [index, write] : m_writes)
        if (write.destination == destination) return false;
    return true;
}

void ConversionRun::take(ConvertedPicture picture) {
    if (!picture.error.isEmpty()) {
        fail(m_current, picture.error);
        return next();
    }
    if (onProgress) onProgress(m_current + 1, 50);
    const QString destination = OutputPath(picture.source, m_options);
    const bool targetExists = kv::shell::PathExists(destination);
    // Only the first page is held: writing it over its own file would lose the others.
    if (picture.pageCount > 1 && targetExists &&
        kv::shell::CanonicalPath(destination) == kv::shell::CanonicalPath(picture.source)) {
        fail(m_current, QStringLiteral("\"%1\" holds %2 pages and would be written over itself with the "
                                       "first one only; it was skipped")
                            .arg(picture.source).arg(picture.pageCount));
        return next();
    }
    if (m_prompt && targetExists) {
        m_asking = true;
        const int answer = MessageDlg(
            QStringLiteral("This folder already contains a file named \"%1\"\rWould you like to replace the "
                           "existing file?")
                .arg(destination),
            MsgDlgType::Information, mbYes | mbNo | mbNoToAll | mbYesToAll);
        m_asking = false;
        if (answer == mrYesToAll) {
            m_prompt = false;
        } else if (answer == mrNoToAll) {
            fail(m_current, QStringLiteral("Process interrupted by user!"));
            m_cancelled = true;
            return next();
        } else if (answer != mrYes) {
            return next();
        }
    }
    step(QStringLiteral("Writing...    "));
    const int index = m_current;
    auto job = std::make_unique<BackgroundJob<QString>>(
        this,
        [picture = std::move(picture), destination](std::stop_token, const auto&) {
            QString error;
            const bool existed = kv::shell::IsRegularFilePath(destination);
            if (WriteConvertedPicture(picture, destination, &error)) {
                // Open views of the target folder show the picture without waiting for a watcher.
                shell::SHChangeNotifyPath(existed ? shell::SHCNE_UPDATEITEM : shell::SHCNE_CREATE, destination);
            } else if (error.isEmpty()) {
                error = QStringLiteral("Cannot write \"%1\"").arg(destination);
            }
            return error;
        },
        [this, index](QString error) { written(index, error); });
    job->start();
    m_writes[index] = Write{destination, std::move(job)};
    next();
}

void ConversionRun::written(int index, const QString& error) {
    m_writes.erase(index);
    if (!error.isEmpty()) fail(index, error);
    advance();
}

void ConversionRun::next() {
    if (onProgress) onProgress(m_current + 1, 100);
    ++m_current;
    fill();
    advance();
}

void ConversionRun::finish() {
    if (!m_running) return;
    m_running = false;
    m_prepareJobs.clear();  // asks the jobs still running to stop; their results are dropped
    m_preparing = 0;
    m_ready.clear();
    step(QStringLiteral("Done!         "));
    if (onFinished) onFinished(m_succeeded);
}

void ConversionRun::step(const QString& text) {
    if (onStep) onStep(text);
}

void ConversionRun::fail(int index, const QString& message) {
    m_succeeded = false;
    m_messagesOfFile[index].append(message);
    m_messages.clear();
    for (const auto& [file, texts] : m_messagesOfFile) m_messages += texts;
}

}  // namespace kv::viewer
