#pragma once
// Loading a picture for the quick viewer's screen: the header first (its size lays out the
// window), then the pixels decoded no larger than they will be shown.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace kv {
class GifAnimation;
}

namespace kv::rerozed {

struct DisplayPicture {
    int width = 0;          // of the picture in the file
    int height = 0;
    int bitsPerPixel = 0;
    bool animated = false;  // a GIF of several frames, played by `animation`
    QImage image;           // the picture (the first frame of a GIF), at most the requested size
    std::shared_ptr<GifAnimation> animation;
};

// True when the file takes the GIF path: its lower-cased extension contains ".gif".
bool TakesGifPath(const QString& path);

// Loads `path`. `shownSize` is asked with the picture's full size and answers the size it will
// be shown at (an empty size: the full size). False with `error` set when the file cannot be read.
bool LoadDisplayPicture(const QString& path, const std::function<QSize(QSize)>& shownSize,
                        DisplayPicture* picture, QString* error);

}  // namespace kv::rerozed
