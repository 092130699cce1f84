#pragma once
// What the quick viewer knows apart from its window: the pictures to step through, where it is
// in them, and how the command line and the slideshow set it up. The window shows pictures;
// this class decides which.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace kv::rerozed {

// What the window does after reading its command line.
struct StartPlan {
    QString startFile;          // the picture to display first
    bool openSlideshow = false; // the list gave a delay: open the slideshow dialog after it
    QString error;              // the list could not be read: show this and display nothing
};

// Which picture a step lands on.
struct StepResult {
    bool moved = false;         // false on an empty list: nothing to display
    int index = 0;
    bool stopSlideshow = false; // the end of a list without loop in full-screen mode
};

class QuickViewerSession {
public:
    // "/RUN" list start picture, or one picture path. `scanning` sees each listed picture.
    StartPlan readCommandLine(const QStringList& arguments,
                              const std::function<void(const QString&)>& scanning = {});

    // Fills the list with the folder's pictures (the folder with a trailing "/") in the name order
    // of Viewer's list; stops early once StopScan is set. `scanning` sees each picture found.
    void ScanFolder(const QString& folder, const std::function<void(const QString&)>& scanning = {});
    // The first step of folder mode scans the current picture's folder, once.
    void ensureListReady(const std::function<void(const QString&)>& scanning = {});

    StepResult next();
    StepResult previous();

    // Slideshow settings chosen in the dialog.
    void setSlideshowSettings(int delay, bool loop);
    // Play on the last picture starts over: the next tick shows the first.
    void rewindIfAtEnd();

    bool Loop = false;
    bool FullScreen = false;
    std::atomic<bool> StopScan{false};
    bool ListReady = false;
    bool Modified = false;
    QString Location;
    QString ListFile;
    QString CurrentFile;
    int Delay = 0;
    int CurrentIndex = 0;
    QStringList Pictures;
};

// The folder of a picture path with a trailing "/".
QString FolderOf(const QString& path);

}  // namespace kv::rerozed
