/*
 * Turns the wizard's choices into image settings and checks, then performs one run: Run settles
 * the target folder, sends each file in order through copyImage or copyFile, and keeps one message
 * per failure. The window is reached only through the optional callbacks, and m_running is the
 * flag that RequestCancel and the loop share.
 */
#include "viewer/slideshowwizard/slideshow_wizard_run.h"

#include <QDir>
#include <QFileInfo>
#include <array>

#include "platform/routines/orvanta_routines.h"
#include "viewer/core/slideshow_store.h"
#include "platform/shell/native_path.h"

namespace kv::viewer {

namespace {
// Indexed by quality position, with 0 the highest quality; position 2 gives 70.
constexpr std::array<int, 5> kQualities{95, 80, 70, 60, 50};
constexpr std::array<std::array<int, 2>, 3> kBoxes{{{1200, 1024}, {1024, 768}, {800, 600}}};

// Blanks are trimmed, so " 640 " gives 640, while "12.5" or an empty box gives no value.
std::optional<int> WholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
}  // namespace

QString CustomSizeError(const SlideshowWizardChoices& choices) {
    if (choices.sizePosition != 3) return {};
    const auto width = WholeNumber(choices.customWidth);
    const auto height = WholeNumber(choices.customHeight);
    // Exactly 25 passes, since only values below 25 are refused.
    if (!width || !height || *width < 25 || *height < 25) return QStringLiteral("Values must be greater than 25");
    return {};
}

SlideshowImageSettings GetImageSettings(const SlideshowWizardChoices& choices) {
    SlideshowImageSettings settings;
    // Clamping keeps at() in range: position 7 becomes 4, which gives quality 50.
    settings.quality = kQualities.at(std::clamp(choices.qualityPosition, 0, 4));
    if (choices.sizePosition == 3) {
        // An unparsed box falls back to 0, so callers check CustomSizeError first.
        settings.maxWidth = WholeNumber(choices.customWidth).value_or(0);
        settings.maxHeight = WholeNumber(choices.customHeight).value_or(0);
    } else {
        const auto& box = kBoxes.at(std::clamp(choices.sizePosition, 0, 2));
        settings.maxWidth = box[0];
        settings.maxHeight = box[1];
    }
    return settings;
}

bool IsValidSlideshowName(const QString& name) {
    // Only the exact "." and ".." are refused; "a.b" and "..." pass.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QChar(0));
}

bool GoEnabled(const SlideshowWizardChoices& choices) {
    // Only the field for the chosen mode counts, so a name typed before switching to an existing
    // slideshow leaves Go off.
    return choices.newSlideshow ? !choices.name.isEmpty() : !choices.existingPath.isEmpty();
}

QString BatchReport(const QStringList& messages) {
    QString text = QStringLiteral("The following messages were encountered during the process.\r\r");
    for (const QString& message : messages) text += message + QLatin1Char('\r');
    return text;
}

SlideshowWizardRun::SlideshowWizardRun(QString slideshowRoot, QStringList files, SlideshowWizardChoices choices)
    : m_root(std::move(slideshowRoot)), m_files(std::move(files)), m_choices(std::move(choices)) {
    // The slideshow store does the copies unless a caller put something else in their place.
    copyImage = [](const QString& source, const QString& folder, const SlideshowImageSettings& settings) {
        TSlideshow store;
        store.Quality = settings.quality;
        store.MaxWidth = settings.maxWidth;
        store.MaxHeight = settings.maxHeight;
        return store.CopyImage(source, folder);
    };
    copyFile = [](const QString& source, const QString& folder) { return TSlideshow().CopyFile(source, folder); };
}

void SlideshowWizardRun::step(int number, const QString& text) {
    if (onStep) onStep(number, text);
}

SlideshowRunResult SlideshowWizardRun::Run() {
    m_messages.clear();
    bool succeeded = true;
    if (m_choices.newSlideshow) {
        // The name must stay one folder below the root; anything else is refused like a name
        // the file system would not take.
        m_target = QDir(m_root).filePath(m_choices.name);
        // A refused name and a failed creation add the same message, which ends with the target
        // path.
        if (!IsValidSlideshowName(m_choices.name) || !TSlideshow::CreateSlideshowFolder(m_target)) {
            m_messages << QStringLiteral(
                              "Could not create slideshow, please check the following:\r\rThe slideshow may exists.\r"
                              "The slideshow name includes invalid characters (#?* etc.)\rThe disk may be full or "
                              "write-protected.\r(%1)")
                              .arg(m_target);
            // Only a refused name stops here. A valid name whose folder could not be made goes on,
            // so an existing folder of that name takes the files.
            if (!IsValidSlideshowName(m_choices.name)) return SlideshowRunResult::Failed;
        }
    } else {
        m_target = m_choices.existingPath;
    }
    // Catches an existing slideshow that was never picked, a picked folder that has vanished, and
    // a new folder that was not made.
    if (m_target.isEmpty() || !kv::shell::IsDirectoryPath(m_target)) return SlideshowRunResult::Failed;
    // An existing slideshow of that name takes the files; its creation message is kept but only
    // shown when another file fails.

    const SlideshowImageSettings settings = GetImageSettings(m_choices);
    m_running = true;
    SlideshowRunResult cancelled = SlideshowRunResult::Succeeded;
    for (int i = 0; i < m_files.size(); ++i) {
        if (!m_running) {
            // Without confirmCancel, a requested cancel is ignored.
            if (confirmCancel && confirmCancel()) {
                cancelled = SlideshowRunResult::Cancelled;
                break;
            }
        }
        // Set again so that a declined cancel is not asked about before every later file.
        m_running = true;
        const QString& file = m_files.at(i);
        const QString name = QFileInfo(file).fileName();
        step(i + 1, (m_choices.downscale ? QStringLiteral("Downscaling: %1") : QStringLiteral("Copying: %1")).arg(name));
        if (processEvents) processEvents();

        // A missing or non-image file takes copyFile even when downscaling is on, so a missing
        // picture is reported as a copy failure.
        const bool picture = m_choices.downscale && kv::shell::PathExists(file) && OrvantaRoutines::IsImageFile(file);
        const bool copied = picture ? copyImage(file, m_target, settings) : copyFile(file, m_target);
        if (copied) {
            step(i + 1, QStringLiteral("Successful"));
            continue;
        }
        m_messages << (picture ? QStringLiteral("Could not resize %1\rMake sure the file is not read-only.").arg(file)
                               : QStringLiteral("Could not copy file:  %1").arg(file));
        step(i + 1, QStringLiteral("Failed"));
        // A failure does not stop the loop.
        succeeded = false;
    }
    m_running = false;
    // A confirmed cancel wins over earlier failures, which stay in Messages.
    if (cancelled == SlideshowRunResult::Cancelled) return cancelled;
    return succeeded ? SlideshowRunResult::Succeeded : SlideshowRunResult::Failed;
}

}  // namespace kv::viewer
