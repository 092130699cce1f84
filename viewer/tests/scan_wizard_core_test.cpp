#include <QLocale>
#include <gtest/gtest.h>

#include "explorer/listview/wizard_filter.h"
#include "platform/shell/tests/qstring_printer.h"
#include "viewer/core/scan_wizard_choices.h"
#include "viewer/core/scan_wizard_types.h"
#include "viewer/tests/player_key.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

// Sets the default locale for one test and puts the previous one back.
class ScopedLocale {
public:
    explicit ScopedLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

struct FilterLineCase {
    const char* locale;
    QString name;
    WizardDateBound dateBound;
    QDate date;
    WizardSizeBound sizeBound;
    QString sizeText;
    QStringList expected;
};

}  // namespace

TEST(ScanWizardFilterLines, NameThenDateThenSizeWithFourDigitYearsThatReadBack) {
    const FilterLineCase cases[] = {
        // The worked case: name part, files from a day on, files up to a size.
        {"es_ES", "cat", WizardDateBound::After, QDate(2001, 3, 1), WizardSizeBound::SmallerThan, "500",
         {"WizardFilename=cat", "WizardFileDate>=1/3/2001", "WizardFileSize<=500"}},
        {"en_US", "", WizardDateBound::AllDates, QDate(2001, 3, 1), WizardSizeBound::AllSizes, "25", {}},
        {"de_DE", "", WizardDateBound::Before, QDate(1999, 12, 31), WizardSizeBound::AllSizes, "25",
         {"WizardFileDate<=31.12.1999"}},
        // A two-digit year would read back as 1950.
        {"en_US", "", WizardDateBound::Before, QDate(2050, 1, 2), WizardSizeBound::LargerThan, " 25 ",
         {"WizardFileDate<=1/2/2050", "WizardFileSize>=25"}},
        {"C", "Ab c", WizardDateBound::AllDates, QDate(), WizardSizeBound::LargerThan, "4194304",
         {"WizardFilename=Ab c", "WizardFileSize>=4194304"}},
    };
    for (const FilterLineCase& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedLocale locale(QString::fromLatin1(c.locale));
        ScanWizardChoices choices;
        choices.fileNamePart = c.name;
        choices.dateBound = c.dateBound;
        choices.date = c.date;
        choices.sizeBound = c.sizeBound;
        choices.sizeText = c.sizeText;
        const QStringList lines = ScanWizardFilterLines(choices);
        EXPECT_EQ(lines, c.expected);
        for (const QString& line : lines) {
            if (line.startsWith("WizardFileDate")) {
                EXPECT_EQ(kv::explorer::ParseShortDate(line.mid(16)), c.date);
            }
        }
    }
}

TEST(ScanWizardSummary, ListsTheChoicesWithTheCaptionsAsShown) {
    ScopedLocale locale("de_DE");
    ScanWizardChoices choices;
    choices.checkedTypes = {QStringList{"GIF", "JPG"}, QStringList{}, QStringList{"MP3"}, QStringList{"TXT"}};
    choices.fileNamePart = "cat";
    choices.dateBound = WizardDateBound::After;
    choices.date = QDate(2001, 3, 1);
    choices.sizeBound = WizardSizeBound::SmallerThan;
    choices.sizeText = "500";
    EXPECT_EQ(ScanWizardSummary(choices),
              (QStringList{"Location", "Browse subfolders", "", "Filetypes", "Image - GIF, JPG", "Video - ",
                           "Sound - MP3", "Other - TXT", "Filename includes: cat", "", "File Sizes",
                           "Display files &smaller than: 500 Kb", "Show files created later than 01.03.2001",
                           "&Skip temporary internet files"}));

    ScanWizardChoices plain;
    plain.scanSubfolders = false;
    plain.skipInternetFiles = false;
    plain.dateBound = WizardDateBound::Before;
    plain.date = QDate(2001, 3, 1);
    EXPECT_EQ(ScanWizardSummary(plain),
              (QStringList{"Location", "", "Filetypes", "Image - ", "Video - ", "Sound - ", "Other - ", "",
                           "File Sizes", "Display all &file sizes:", "Show files created before 01.03.2001"}));
}

TEST(ScanWizardChoices, OnlyAChosenSizeBoundMustBeAPositiveWholeNumber) {
    const std::pair<const char*, bool> texts[] = {
        {"25", true},  {" 7 ", true}, {"0", false},   {"-5", false}, {"+5", false}, {"abc", false},
        {"", false},   {"1.5", false}, {"99999999999999999999", false}, {"\xd9\xa3", false},  // Arabic-Indic 3
    };
    for (const auto& [text, valid] : texts) {
        SCOPED_TRACE(text);
        ScanWizardChoices choices;
        choices.sizeText = QString::fromUtf8(text);
        EXPECT_EQ(ValidateScanWizardChoices(choices), "");  // no bound chosen: the text does not matter
        for (WizardSizeBound bound : {WizardSizeBound::LargerThan, WizardSizeBound::SmallerThan}) {
            choices.sizeBound = bound;
            EXPECT_EQ(ValidateScanWizardChoices(choices), valid ? "" : "Numbers must be positive");
        }
    }
}

TEST(ScanWizardTypes, MaskStringsGiveTheirTypesAndChecksIgnoreUnknownNames) {
    EXPECT_EQ(FillTypeList("*.AVI;*.MPG;"), (QStringList{"AVI", "MPG"}));
    EXPECT_EQ(FillTypeList("*.A;;*.B"), (QStringList{"A", "B"}));
    EXPECT_EQ(FillTypeList(DefaultMaskString(mkImages)).size(), 18);  // the last mask has no ";"
    EXPECT_EQ(CheckTypeList({"GIF", "JPG", "PNG"}, "*.png;*.XYZ;*.GIF;"), (QStringList{"GIF", "PNG"}));
    EXPECT_EQ(WizardMaskList({"GIF", "JPG"}), (QStringList{"*.GIF", "*.JPG"}));
}

TEST(ScanWizardTypes, AFirstRunGetsTheBuiltInListsAllChecked) {
    ResetPlayerKey();
    const WizardTypeLists lists = LoadWizardTypeLists();
    EXPECT_EQ(lists[mkImages].types.size(), 18);
    EXPECT_EQ(lists[mkVideos].types, (QStringList{"AVI", "MPG", "MPEG", "MOV", "QT", "ASF", "RM"}));
    for (const WizardTypeList& list : lists) EXPECT_EQ(list.checked, list.types);
    EXPECT_FALSE(PlayerKeyExists());  // reading creates nothing
}

TEST(ScanWizardTypes, SavedListsReadBackAndLeaveTheOtherOptionsAlone) {
    ResetPlayerKey();
    WritePlayerString("ThumbWidth", "120");
    WritePlayerString("SoundFilter", "*.MP3;*.WAV;");
    WritePlayerString("SoundSel", "*.wav;*.OGG;");  // OGG is not a known sound type
    WizardTypeLists lists = LoadWizardTypeLists();
    EXPECT_EQ(lists[mkSounds].types, (QStringList{"MP3", "WAV"}));
    EXPECT_EQ(lists[mkSounds].checked, (QStringList{"WAV"}));

    lists[mkImages] = {{"GIF", "JPG", "PSP"}, {"JPG", "PSP"}};
    lists[mkOthers] = {{}, {}};
    QString error;
    ASSERT_TRUE(SaveWizardTypeLists(lists, &error)) << error.toStdString();
    EXPECT_EQ(ReadPlayerValue("ImageFilter")->text, "*.GIF;*.JPG;*.PSP;");
    EXPECT_EQ(ReadPlayerValue("ImageSel")->text, "*.JPG;*.PSP;");
    EXPECT_EQ(ReadPlayerValue("SoundSel")->text, "*.WAV;");
    EXPECT_EQ(ReadPlayerValue("OtherFilter")->text, "");
    EXPECT_EQ(ReadPlayerValue("ThumbWidth")->text, "120");
    EXPECT_FALSE(ReadPlayerValue("DisableFilters"));

    const WizardTypeLists again = LoadWizardTypeLists();
    EXPECT_EQ(again[mkImages].types, lists[mkImages].types);
    EXPECT_EQ(again[mkImages].checked, lists[mkImages].checked);
    EXPECT_EQ(again[mkOthers].types.size(), 7);  // an empty stored list means the built-in one
}

TEST(ScanWizardTypes, AKeyThatCannotBeWrittenKeepsItsValuesAndSaysWhy) {
    ResetPlayerKey();
    WritePlayerString("ImageFilter", "*.GIF;");
    ASSERT_EQ(RegSetKeyAccess(HKEY_LOCAL_MACHINE, kPlayerSubKey, KeyAccess::Read), ERROR_SUCCESS);
    WizardTypeLists lists = LoadWizardTypeLists();
    EXPECT_EQ(lists[mkImages].types, QStringList{"GIF"});
    lists[mkImages].types << "JPG";
    QString error;
    EXPECT_FALSE(SaveWizardTypeLists(lists, &error));
    EXPECT_TRUE(error.contains("SOFTWARE\\Kestrova\\Player")) << error.toStdString();
    ResetPlayerKey();
}
