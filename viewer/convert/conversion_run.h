#pragma once
// One run of the conversion wizard over a list of files. Pictures are read, resized, turned and
// encoded on worker jobs, several ahead of the current one, and then taken in list order on the
// thread that owns the run: the overwrite question is asked there, and each write runs as a job
// of its own. Several writes may be under way at once (each waits for its flush to the disk),
// but never two to the same file, so every question and check sees the earlier files' results.
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

#include "platform/win/background_job.h"
#include "viewer/convert/conversion_options.h"
#include "viewer/convert/converted_picture.h"

namespace kv::viewer {

class ConversionRun : public QObject {
public:
    ConversionRun(QStringList files, ConversionOptions options, QObject* parent = nullptr);
    ~ConversionRun() override;

    // How many pictures are prepared, and how many written, at once; every core by default. The
    // memory of large pictures stays in bounds all the same: their decodes reserve from the decode
    // budget, and each picture's ImageMagick steps wait for room within ImageMagick's own limits
    // (ImagingMemory), so a picture that converts alone converts in any batch.
    void setParallelJobs(int count) { m_parallel = std::max(1, count); }

    void start();
    // The Cancel button: asked about before the next file is taken.
    void requestCancel();
    bool isRunning() const { return m_running; }

    // The texts of every problem so far, in list order.
    const QStringList& messages() const { return m_messages; }

    std::function<void(const QString&)> onStep;            // the current step's text
    std::function<void(int done, int percent)> onProgress; // files taken, and the current one
    std::function<void(bool succeeded)> onFinished;        // no file failed

private:
    void fill();
    void advance();
    bool mayTake(const ConvertedPicture& picture) const;
    void take(ConvertedPicture picture);
    void written(int index, const QString& error);
    void next();
    void finish();
    void step(const QString& text);
    void fail(int index, const QString& message);

    static constexpr int kRoundsAhead = 4;
    static constexpr qint64 kWaitingBytes = qint64(256) << 20;

    QStringList m_files;
    ConversionOptions m_options;
    int m_parallel = 1;
    int m_nextToStart = 0;
    int m_preparing = 0;  // jobs started and not yet delivered
    int m_current = 0;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_stopping = false;  // the run ends once the writes under way are done
    bool m_prompt = true;
    bool m_succeeded = true;
    bool m_asking = false;    // a question is open
    QStringList m_messages;
    std::map<int, QStringList> m_messagesOfFile;  // by position in the list, so they stay in its order
    std::map<int, ConvertedPicture> m_ready;
    std::map<int, std::unique_ptr<BackgroundJob<ConvertedPicture>>> m_prepareJobs;
    struct Write {
        QString destination;
        std::unique_ptr<BackgroundJob<QString>> job;
    };
    std::map<int, Write> m_writes;  // under way, by position in the list
};

}  // namespace kv::viewer
