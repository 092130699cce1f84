#pragma once
// Loads the picture for the preview pane off the GUI thread, one at a time: a new request
// supersedes the running one (its decode is asked to stop and whatever it still produces is
// dropped), and results reach the GUI thread by queued call. Nothing here touches a widget.
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>

#include "platform/win/background_job.h"
#include "viewer/preview/preview_layout.h"

namespace kv::viewer {

struct PreviewRequest {
    QString path;
    PreviewFit fit = PreviewFit::ShrinkToFit;
    int paneWidth = 0;
    int paneHeight = 0;
    // Device pixels per pixel of the pane's screen: a fitted picture is decoded with that many
    // more pixels, so it is sharp on a high-density screen.
    qreal deviceRatio = 1.0;
};

struct PreviewResult {
    QString path;
    QImage picture;       // possibly decoded smaller than the picture's own size
    int fullWidth = 0;    // the picture's own size, from its header
    int fullHeight = 0;
    QString error;        // why nothing (or not all) could be shown; empty on success
    bool stopped = false;
};

using PreviewReport = std::function<void(const int& percent)>;

// Decodes only as much as the fit needs: a JPEG shown smaller than its size is decoded scaled in
// the DCT; the actual-size fit decodes at full size. GIF pictures (the upper-cased extension
// occurs within ".GIF") go through the GIF reader, everything else through the imaging layer,
// whose header check refuses a picture over its pixel limit before decoding.
PreviewResult DecodePreview(const PreviewRequest& request, std::stop_token stop, const PreviewReport& report);

// True when the upper-cased extension, dot included, occurs within ".GIF" (so "x.G" and "x."
// count; a name without a dot does not).
bool IsGifPreviewName(const QString& path);

// The job that decodes one picture for the preview off the GUI thread.
using TOpenThread = BackgroundJob<PreviewResult, int>;

class PreviewLoader {
public:
    using Decoder = std::function<PreviewResult(const PreviewRequest&, std::stop_token, const PreviewReport&)>;

    PreviewLoader(QObject* context, std::function<void(PreviewResult)> onDone, std::function<void(int)> onProgress,
                  Decoder decoder = DecodePreview);
    ~PreviewLoader();
    PreviewLoader(const PreviewLoader&) = delete;
    PreviewLoader& operator=(const PreviewLoader&) = delete;

    // Supersedes the running load, if any, and starts this one. Never waits.
    void Open(const PreviewRequest& request);
    // Stops the running load; nothing more is delivered for it.
    void Stop();
    bool Busy() const { return m_job && m_job->isRunning(); }
    // The path of the last load started; empty after Stop().
    const QString& CurrentPath() const { return m_currentPath; }

private:
    QObject* m_context;
    std::function<void(PreviewResult)> m_onDone;
    std::function<void(int)> m_onProgress;
    Decoder m_decoder;
    std::unique_ptr<TOpenThread> m_job;
    QString m_currentPath;
    quint64 m_generation = 0;
};

}  // namespace kv::viewer
