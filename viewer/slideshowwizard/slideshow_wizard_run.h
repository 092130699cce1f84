#pragma once
// One run of the slideshow wizard without its window: picks or makes the slideshow folder, then
// copies each selected file into it (pictures downscaled on request), collecting one message per
// failure. The window feeds it the choices and shows what it reports.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv::viewer {

struct SlideshowImageSettings {
    int quality = 70;
    int maxWidth = 800;
    int maxHeight = 600;
};

struct SlideshowWizardChoices {
    bool newSlideshow = true;
    QString name;          // the new slideshow's name
    QString existingPath;  // the chosen existing slideshow
    bool downscale = false;
    int qualityPosition = 2;  // 0 (high) to 4 (low)
    int sizePosition = 2;     // 0 to 2 fixed boxes, 3 custom
    QString customWidth = QStringLiteral("640");
    QString customHeight = QStringLiteral("400");
};

enum class SlideshowRunResult { Succeeded, Failed, Cancelled };

// The message for a custom size that is below 25 or not a whole number; empty when the size is
// fine or not custom.
QString CustomSizeError(const SlideshowWizardChoices& choices);
// Quality and bounds for the track bar positions; the custom boxes must have passed CustomSizeError.
SlideshowImageSettings GetImageSettings(const SlideshowWizardChoices& choices);
// A name that cannot be one folder below the slideshow root.
bool IsValidSlideshowName(const QString& name);
// Go needs a name for a new slideshow and a chosen folder for an existing one.
bool GoEnabled(const SlideshowWizardChoices& choices);
// The collected messages as the closing dialog shows them.
QString BatchReport(const QStringList& messages);

class SlideshowWizardRun {
public:
    SlideshowWizardRun(QString slideshowRoot, QStringList files, SlideshowWizardChoices choices);

    // Runs to the end on the calling thread. Between files it calls processEvents, and once
    // Cancel was requested it asks confirmCancel before the next file.
    SlideshowRunResult Run();
    void RequestCancel() { m_running = false; }
    bool IsRunning() const { return m_running; }

    const QStringList& Messages() const { return m_messages; }
    const QString& TargetFolder() const { return m_target; }

    std::function<void(int fileNumber, const QString& text)> onStep;  // the progress line
    std::function<void()> processEvents;
    std::function<bool()> confirmCancel;  // true stops the run
    // Stand-ins for the slideshow store's copies, so a test can see or fail them.
    std::function<bool(const QString& source, const QString& folder, const SlideshowImageSettings&)> copyImage;
    std::function<bool(const QString& source, const QString& folder)> copyFile;

private:
    void step(int number, const QString& text);

    QString m_root;
    QStringList m_files;
    SlideshowWizardChoices m_choices;
    QStringList m_messages;
    QString m_target;
    bool m_running = false;
};

}  // namespace kv::viewer
