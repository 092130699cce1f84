#pragma once
// Texts of the quick viewer that depend on values: the info line, the failure messages, the
// slideshow dialog's delay check, and which list files the viewer may delete.
#include <QString>

namespace kv::rerozed {

// "name / W x H x bits (N Kb)" with N = size div 1024 + 1 (a missing file, size -1, gives 1).
QString InfoLineText(const QString& fileName, int width, int height, int bitsPerPixel, qint64 fileSize);
// The part after the name: " / W x H x bits (N Kb)".
QString InfoLineDetails(int width, int height, int bitsPerPixel, qint64 fileSize);

// "Error opening file: %s.\rReason: %s"
QString OpenErrorText(const QString& path, const QString& reason);

// The language set-up's failure message; `dictionaryName` is empty when Orvanta could not be created.
QString TranslationErrorText(const QString& dictionaryName, const QString& reason);

// The slideshow dialog's check of its delay box.
struct DelayCheck {
    enum Outcome { Accepted, TooSmall, TooLarge, NotANumber } outcome = NotANumber;
    int delay = 0;
    QString message;
};
// The longest delay a timer can hold, in seconds.
inline constexpr int kMaxSlideshowDelay = 2147483;
DelayCheck CheckSlideshowDelay(const QString& text);

// True for a list file Viewer made: in the temporary folder, named with Viewer's prefix. Only
// those are deleted on close, so a mistyped argument cannot delete a user's file.
bool IsViewerListFile(const QString& path, const QString& temporaryFolder);

}  // namespace kv::rerozed
