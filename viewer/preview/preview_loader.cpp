#include "viewer/preview/preview_loader.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

#include <unistd.h>

#include "platform/files/regular_file_reader.h"
#include "platform/graphics/decode_budget.h"
#include "platform/graphics/gif_image.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/picture_file.h"
#include "platform/imaging/imaging_image.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {

bool IsGifPreviewName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    return QStringLiteral(".GIF").contains(name.mid(dot).toUpper());
}

namespace {

bool LooksLikeJpeg(const QString& path) {
    // Opened as the decoders open it: a FIFO or a device in the picture's place must not block
    // the load (the decoder that comes next says why it is no picture).
    files::RegularFileReader reader;
    if (!reader.open(path, kMaxPictureFileBytes)) return false;
    const int fd = reader.release();
    unsigned char head[3] = {};
    const bool read = ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
    ::close(fd);
    return read && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// The device pixels the fit will paint width x height with, so the decoder need not produce more.
QSize PaintedSize(const PreviewRequest& request, int width, int height) {
    const PreviewPlacement placement = LayoutPreview(request.fit, width, height, request.paneWidth, request.paneHeight);
    if (!placement.fillPane) return {width, height};
    const qreal ratio = std::max<qreal>(1.0, request.deviceRatio);
    return QSize(std::max(1, int(std::ceil(placement.width * ratio))), std::max(1, int(std::ceil(placement.height * ratio))))
        .boundedTo(QSize(width, height));
}

PreviewResult Failed(PreviewResult result, const QString& error, const std::stop_token& stop) {
    result.stopped = stop.stop_requested();
    result.error = error;
    return result;
}

}  // namespace

PreviewResult DecodePreview(const PreviewRequest& request, std::stop_token stop, const PreviewReport& report) {
    PreviewResult result;
    result.path = request.path;
    QString error;
    report(0);
    if (IsGifPreviewName(request.path)) {
        TGIFImage gif;
        gif.SetFrameLimit(1);  // the preview shows the first frame only
        gif.SetShownSize([&request](QSize screen) { return PaintedSize(request, screen.width(), screen.height()); });
        if (!gif.LoadFromFile(request.path, &error, stop)) return Failed(result, error, stop);
        // The picture is its logical screen, whatever its first frame covers.
        result.fullWidth = gif.Width();
        result.fullHeight = gif.Height();
        QString reason;
        result.picture = gif.Bitmap(&reason);
        if (result.picture.isNull())
            return Failed(result, QStringLiteral("Cannot load \"%1\": %2.").arg(request.path, reason), stop);
        report(100);
        return result;
    }
    if (LooksLikeJpeg(request.path)) {
        TJPEGImage jpeg;
        if (!jpeg.LoadFromFile(request.path, &error)) return Failed(result, error, stop);
        result.fullWidth = jpeg.Width();
        result.fullHeight = jpeg.Height();
        report(10);
        const QSize target = PaintedSize(request, jpeg.Width(), jpeg.Height());
        jpeg.SetScale(TJPEGImage::ScaleToCover(jpeg.Width(), jpeg.Height(), target.width(), target.height()));
        result.picture = jpeg.ToImage(&error, stop);
        if (result.picture.isNull()) return Failed(result, error, stop);
        report(100);
        return result;
    }
    // Decoded no larger than the fit paints it (PNG and TIFF shrink while they are read).
    TImagingShownPicture shown;
    const auto paintedSize = [&request](QSize full) { return PaintedSize(request, full.width(), full.height()); };
    if (!TImagingImage::LoadShown(request.path, paintedSize, &shown, &error, stop)) return Failed(result, error, stop);
    result.fullWidth = shown.Width;
    result.fullHeight = shown.Height;
    result.picture = std::move(shown.Image);
    report(100);
    return result;
}

PreviewLoader::PreviewLoader(QObject* context, std::function<void(PreviewResult)> onDone,
                             std::function<void(int)> onProgress, Decoder decoder)
    : m_context(context), m_onDone(std::move(onDone)), m_onProgress(std::move(onProgress)),
      m_decoder(std::move(decoder)) {}

PreviewLoader::~PreviewLoader() { Stop(); }

void PreviewLoader::Open(const PreviewRequest& request) {
    Stop();
    const quint64 generation = ++m_generation;
    m_currentPath = request.path;
    Decoder decoder = m_decoder;
    m_job = std::make_unique<TOpenThread>(
        m_context,
        [decoder, request](std::stop_token stop, const TOpenThread::Report& report) { return decoder(request, stop, report); },
        [this, generation](PreviewResult result) {
            // A cancelled job delivers nothing; the generation also guards a result already queued.
            if (generation != m_generation || !m_onDone) return;
            m_onDone(std::move(result));
        },
        [this, generation](const int& percent) {
            if (generation == m_generation && m_onProgress) m_onProgress(percent);
        });
    m_job->start();
}

void PreviewLoader::Stop() {
    ++m_generation;
    m_job.reset();
    m_currentPath.clear();
}

}  // namespace kv::viewer
