/*
 * Checks the scan wizard's choices and turns them into three forms: the mask list for the filters,
 * the summary lines shown to the user and the filter lines handed to the list view. The size text
 * is checked only when a size bound is chosen. It is trimmed before it becomes a bound but shown
 * untrimmed in the summary.
 */
#include "viewer/core/scan_wizard_choices.h"

#include "platform/routines/short_date.h"

namespace kv::viewer {

namespace {

const char* const kKindLabels[kMediaKindCount] = {"Image - ", "Video - ", "Sound - ", "Other - "};

// AllSizes breaks out to the shared return, so any value the switch does not list also gets the
// all-sizes caption.
QString SizeCaption(WizardSizeBound bound) {
    switch (bound) {
    case WizardSizeBound::LargerThan: return QString::fromLatin1(kLargerThanCaption);
    case WizardSizeBound::SmallerThan: return QString::fromLatin1(kSmallerThanCaption);
    case WizardSizeBound::AllSizes: break;
    }
    return QString::fromLatin1(kAllSizesCaption);
}

}  // namespace

// Only ASCII digits with a value above zero pass: " 042 " passes, while "0", "-3", "+7" and "1.5"
// fail, and a digit run too long for qint64 fails in toLongLong.
bool IsPositiveNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;  // no sign, no other digits
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok && value > 0;
}

QString ValidateScanWizardChoices(const ScanWizardChoices& choices) {
    // With AllSizes any size text passes. An empty answer means the choices are valid.
    if (choices.sizeBound != WizardSizeBound::AllSizes && !IsPositiveNumber(choices.sizeText))
        return QString::fromLatin1(kNumbersMustBePositive);
    return {};
}

TFileMaskList WizardMaskList(const QStringList& checkedTypes) {
    QStringList masks;
    // Types are used as given, so "JPG" becomes "*.JPG"; unlike a stored mask string, no ";" is
    // added.
    for (const QString& type : checkedTypes) masks.append(QStringLiteral("*.") + type);
    return masks;
}

QStringList ScanWizardSummary(const ScanWizardChoices& choices) {
    QStringList lines{QStringLiteral("Location")};
    if (choices.scanSubfolders) lines << QStringLiteral("Browse subfolders");
    lines << QString() << QStringLiteral("Filetypes");
    // One line per kind in MediaKind order, even when nothing of that kind is checked, which gives
    // just "Sound - ".
    for (int kind = 0; kind < kMediaKindCount; ++kind)
        lines << QString::fromLatin1(kKindLabels[kind]) + choices.checkedTypes[kind].join(QStringLiteral(", "));
    if (!choices.fileNamePart.isEmpty()) lines << QStringLiteral("Filename includes: %1").arg(choices.fileNamePart);
    lines << QString() << QStringLiteral("File Sizes");
    QString size = SizeCaption(choices.sizeBound);
    // LargerThan with "500" gives the larger-than caption followed by " 500 Kb".
    if (choices.sizeBound != WizardSizeBound::AllSizes) size += QLatin1Char(' ') + choices.sizeText + QStringLiteral(" Kb");
    lines << size;
    if (choices.dateBound == WizardDateBound::Before)
        lines << QStringLiteral("Show files created before %1").arg(ShortDateText(choices.date));
    else if (choices.dateBound == WizardDateBound::After)
        lines << QStringLiteral("Show files created later than %1").arg(ShortDateText(choices.date));
    if (choices.skipInternetFiles) lines << QString::fromLatin1(kSkipInternetFilesCaption);
    return lines;
}

QList<explorer::TWizardFilterLine> ScanWizardFilterLines(const ScanWizardChoices& choices) {
    QStringList lines;
    // Each line is a name, an operator and a value; a criterion left at its default adds no line,
    // so all defaults give an empty list.
    if (!choices.fileNamePart.isEmpty()) lines << QStringLiteral("WizardFilename=") + choices.fileNamePart;
    if (choices.dateBound == WizardDateBound::Before)
        lines << QStringLiteral("WizardFileDate<=") + ShortDateText(choices.date);
    else if (choices.dateBound == WizardDateBound::After)
        lines << QStringLiteral("WizardFileDate>=") + ShortDateText(choices.date);
    // Spaces around the number are dropped: the list view reads the rest as the bound.
    if (choices.sizeBound == WizardSizeBound::LargerThan)
        lines << QStringLiteral("WizardFileSize>=") + choices.sizeText.trimmed();
    else if (choices.sizeBound == WizardSizeBound::SmallerThan)
        lines << QStringLiteral("WizardFileSize<=") + choices.sizeText.trimmed();
    return lines;
}

}  // namespace kv::viewer
