#pragma once
// What the user chose in the scan wizard, and what follows from it: the summary of the last
// page, the main window's wizard mask lists and the scan criteria lines handed to the list view.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

#include "explorer/listview/wizard_filter.h"
#include "viewer/core/filter_lists.h"

namespace kv::viewer {

enum class WizardDateBound { AllDates, Before, After };
enum class WizardSizeBound { AllSizes, LargerThan, SmallerThan };

// Captions of the wizard's controls; the summary quotes them as they are, "&" and colon included.
inline constexpr char kAllDatesCaption[] = "Display all &dates:";
inline constexpr char kDateBeforeCaption[] = "Display files created &before:";
inline constexpr char kDateLaterCaption[] = "Display files created &after:";
inline constexpr char kAllSizesCaption[] = "Display all &file sizes:";
inline constexpr char kLargerThanCaption[] = "Display files &larger than:";
inline constexpr char kSmallerThanCaption[] = "Display files &smaller than:";
inline constexpr char kSkipInternetFilesCaption[] = "&Skip temporary internet files";
inline constexpr char kNumbersMustBePositive[] = "Numbers must be positive";

struct ScanWizardChoices {
    bool scanSubfolders = true;
    std::array<QStringList, kMediaKindCount> checkedTypes;  // in list order
    QString fileNamePart;
    WizardDateBound dateBound = WizardDateBound::AllDates;
    QDate date;
    WizardSizeBound sizeBound = WizardSizeBound::AllSizes;
    QString sizeText;  // KB, as typed
    bool skipInternetFiles = true;
};

// A size the wizard accepts: a whole number greater than 0 (spaces around it allowed) that fits
// the 64-bit sizes the list view compares.
bool IsPositiveNumber(const QString& text);
// "Numbers must be positive" while a size bound is chosen and its text is not such a number;
// empty when the choices may be used.
QString ValidateScanWizardChoices(const ScanWizardChoices& choices);

// "*." + type for each checked type, in order.
TFileMaskList WizardMaskList(const QStringList& checkedTypes);
// The lines of the summary page.
QStringList ScanWizardSummary(const ScanWizardChoices& choices);
// The scan criteria: the name part, then the date bound, then the size bound, each only when
// chosen; dates in the short date form with four-digit years, sizes in KB.
QList<explorer::TWizardFilterLine> ScanWizardFilterLines(const ScanWizardChoices& choices);

}  // namespace kv::viewer
