#pragma once
// One run of the conversion wizard over a list of files. Pictures are read, resized and turned
// on worker jobs, several ahead of the current one, and then taken in list order on the thread
// that owns the run: the overwrite question is asked there, and each write runs as a job of its
// own, so the window stays responsive while nothing is written out of order.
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

    // How many pictures are prepared at once; every core by default (the decode budget keeps
    // the memory of large pictures in bounds).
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
    void take(ConvertedPicture picture);
    void written(const QString& error);
    void next();
    void finish();
    void step(const QString& text);

    QStringList m_files;
    ConversionOptions m_options;
    int m_parallel = 1;
    int m_nextToStart = 0;
    int m_current = 0;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_prompt = true;
    bool m_succeeded = true;
    bool m_busy = false;     // a question is open or a write is running for the current file
    QStringList m_messages;
    std::map<int, ConvertedPicture> m_ready;
    std::map<int, std::unique_ptr<BackgroundJob<ConvertedPicture>>> m_prepareJobs;
    std::unique_ptr<BackgroundJob<QString>> m_writeJob;
    ConvertedPicture m_writing;
};

}  // namespace kv::viewer
