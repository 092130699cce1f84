#pragma once
// The picture Rerozed starts on, decoded on a worker while the window is being made: the decode is
// most of a start and making the window needs none of it. The window takes the result when it
// shows that file at the size it was decoded for, and decodes the file itself otherwise.
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "rerozed/core/display_picture.h"

class QThread;

namespace kv::rerozed {

class StartPicturePrefetch {
public:
    // The picture a command line starts on when it names one: the file itself, or the start file
    // given after a list file. Empty otherwise.
    static QString StartPictureOf(const QStringList& arguments);

    // Starts decoding `path` at the size `shownSize` answers for its full size (asked on the
    // worker). GIF files are left to the window: their animation is made where it plays.
    StartPicturePrefetch(const QString& path, std::function<QSize(QSize)> shownSize);
    ~StartPicturePrefetch();  // waits for the worker
    StartPicturePrefetch(const StartPicturePrefetch&) = delete;
    StartPicturePrefetch& operator=(const StartPicturePrefetch&) = delete;

    const QString& path() const { return m_path; }
    // Waits for the worker to end.
    void wait();

    // Waits for the worker. The picture when it was decoded for the size `shownSize` answers now
    // for its full size; nothing when it could not be read or is decoded for another size.
    std::optional<DisplayPicture> take(const std::function<QSize(QSize)>& shownSize);

private:
    QString m_path;
    std::function<QSize(QSize)> m_shownSize;
    QSize m_decodedFor;
    DisplayPicture m_picture;
    bool m_loaded = false;
    std::unique_ptr<QThread> m_worker;
};

}  // namespace kv::rerozed
