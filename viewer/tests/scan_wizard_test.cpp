/*
 * Drives the scan wizard dialog directly, without the main window, and checks how it fills its
 * four media-type lists, how it validates the size bound, when it asks before leaving a drive
 * root, and what it stores and produces on Finish. The fixture makes a sandbox folder with a
 * Pictures subfolder. It starts the location page on that folder and offers Pictures as the
 * current directory. ShowAt shows the wizard, waits for the location tree to select a path, then
 * presses Next up to the wanted page. Stored lists go through the fixture's player-key helpers,
 * and messages records each box shown and hands out queued answers to questions.
 */
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "explorer/treeview/explorer_tree_view.h"
#include "platform/shell/shell_namespace.h"
#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/folder_picker.h"
#include "tests/support/sandbox.h"
#include "tests/support/screenshots.h"
#include "tests/support/shown_messages.h"
#include "viewer/core/kind_filters.h"
#include "viewer/forms/frm_scan_wizard.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

// Each test gets a fresh wizard over its own KindFilters. filters is declared before wizard, so it
// is built first and is ready when wizard{filters} takes it.
class ScanWizardTest : public ::testing::Test, public ServicesFixture {
protected:
    // The constructor body runs after the members are built, so the paths are set on an
    // already-constructed wizard. PresetFolder is the folder the location page selects first.
    // CurrentDirectory is the one the "Open current directory" box switches to.
    ScanWizardTest() {
        folder = kv::test::Sandbox::instance().makeFolder("Scan root");
        QDir(folder).mkpath("Pictures");
        wizard.PresetFolder = folder;
        wizard.CurrentDirectory = folder + "/Pictures";
    }
    // Clears any mount points a test declared, so a folder marked as a drive root in one test is
    // an ordinary folder in the next.
    ~ScanWizardTest() override { kv::shell::SetMountPointsOverride({}); }

    QStringList MessageTexts() const { return kv::test::ShownTexts(messages); }
    // Showing a wizard that is already visible only moves it forward. After a Cancel,
    // ShowAt(pgWelcome) presses no Next, and the exact-page assert then proves that Cancel went
    // back to the first page.
    void ShowAt(int page) {
        wizard.show();
        ASSERT_TRUE(WaitUntil([&] { return !wizard.SelectedPath().isEmpty(); }));
        while (wizard.CurrentPage() < page) wizard.btnNext->click();
        ASSERT_EQ(wizard.CurrentPage(), page);
    }
    // Qt::MatchFixedString without MatchCaseSensitive matches case-insensitively. The assert needs
    // exactly one hit, so a missing or duplicated type stops the helper (and only the helper,
    // since it returns void).
    void SetChecked(MediaKind kind, const QString& type, bool checked) {
        const auto found = wizard.clb[kind]->findItems(type, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1);
        found.first()->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }

    KindFilters filters;
    QString folder;
    TfrmScanWizard wizard{filters};
};

}  // namespace

// With nothing stored, the built-in lists load in sorted order, every entry checked, and every
// "All" box checked.
TEST_F(ScanWizardTest, AFirstRunShowsTheBuiltInTypesAllCheckedAndEveryShowStartsAfresh) {
    ShowAt(TfrmScanWizard::pgWelcome);
    EXPECT_EQ(wizard.Types(mkImages),
              (QStringList{"BMP", "CMP", "CMS", "EMF", "EPS", "GIF", "ICO", "JPEG", "JPG", "PCD", "PCT", "PCX", "PNG",
                           "PSD", "SCM", "TGA", "TIF", "WMF"}));
    EXPECT_EQ(wizard.Types(mkVideos), (QStringList{"ASF", "AVI", "MOV", "MPEG", "MPG", "QT", "RM"}));
    EXPECT_EQ(wizard.Types(mkSounds), (QStringList{"MID", "MP3", "RMI", "WAV"}));
    EXPECT_EQ(wizard.Types(mkOthers), (QStringList{"DOC", "HTM", "HTML", "PPS", "PPT", "TXT", "XLS"}));
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        EXPECT_EQ(wizard.CheckedTypes(MediaKind(kind)), wizard.Types(MediaKind(kind)));
        EXPECT_TRUE(wizard.cbAll[kind]->isChecked());
    }
    EXPECT_EQ(wizard.cbOpenCurrentDirectory->text(), "Open current directory (" + folder + "/Pictures)");
    EXPECT_EQ(wizard.SelectedPath(), folder);

    // Unchecking one entry unchecks "All" only; "All" again checks every entry.
    SetChecked(mkImages, "GIF", false);
    EXPECT_FALSE(wizard.cbAll[mkImages]->isChecked());
    // The 18 built-in image types less GIF leave 17 checked.
    EXPECT_EQ(wizard.CheckedTypes(mkImages).size(), 17);
    wizard.cbAll[mkImages]->click();
    EXPECT_EQ(wizard.CheckedTypes(mkImages).size(), 18);
    SetChecked(mkVideos, "QT", false);

    // The wizard is already visible on the welcome page, so this only steps forward to the date
    // and size page to change values there before cancelling.
    ShowAt(TfrmScanWizard::pgDateAndSize);
    wizard.edFilename->setText("cat");
    wizard.rbtnSmallerThan->click();
    wizard.edFileSize->setText("900");
    wizard.cbScanSubfolders->setChecked(false);
    wizard.btnCancel->click();
    EXPECT_FALSE(wizard.Completed());

    // A fresh show after Cancel resets the name, the size text to 25 with "All sizes" chosen, the
    // subfolder box, and the type checks.
    ShowAt(TfrmScanWizard::pgWelcome);
    EXPECT_EQ(wizard.edFilename->text(), "");
    EXPECT_EQ(wizard.edFileSize->text(), "25");
    EXPECT_TRUE(wizard.rbtnAllSizes->isChecked());
    EXPECT_FALSE(wizard.edFileSize->isEnabled());
    EXPECT_TRUE(wizard.cbScanSubfolders->isChecked());
    EXPECT_EQ(wizard.CheckedTypes(mkVideos).size(), 7);  // a cancelled run's checks are not kept
    EXPECT_TRUE(messages.shown.empty());
    // Cancel stores nothing, so the player key is never created.
    EXPECT_FALSE(PlayerKeyExists());
}

// Each stored value is a "*.EXT;" list. Filter sets the entries, and Sel sets which of them are
// checked. "*.jpg" matches JPG regardless of case. PNG is not in ImageFilter, so it is dropped
// rather than added.
TEST_F(ScanWizardTest, StoredListsLoadWithUnknownCheckedNamesIgnored) {
    WritePlayerString("ImageFilter", "*.GIF;*.JPG;");
    WritePlayerString("ImageSel", "*.jpg;*.PNG;");  // PNG is not a known image type
    WritePlayerString("VideoFilter", "*.AVI;");
    WritePlayerString("VideoSel", "*.AVI;");
    ShowAt(TfrmScanWizard::pgMediaTypes);
    EXPECT_EQ(wizard.Types(mkImages), (QStringList{"GIF", "JPG"}));
    EXPECT_EQ(wizard.CheckedTypes(mkImages), QStringList{"JPG"});
    EXPECT_FALSE(wizard.cbAll[mkImages]->isChecked());
    // VideoSel equals VideoFilter, so every video entry is checked and "All" follows.
    EXPECT_TRUE(wizard.cbAll[mkVideos]->isChecked());
    EXPECT_EQ(wizard.Types(mkSounds).size(), 4);  // nothing stored: the built-in list
    EXPECT_TRUE(messages.shown.empty());
}

// The answers show the rules. "jpg" clashes with JPG regardless of case. " *.psp " is trimmed,
// stripped of "*." and upper-cased to PSP. "a;b" is refused because ';' separates stored entries.
// "TGA" clashes. The 18 built-ins plus PSP give 19.
TEST_F(ScanWizardTest, AddedTypesAreNormalisedAndDuplicatesRefusedAndChangesSavedOnFinish) {
    ShowAt(TfrmScanWizard::pgMediaTypes);
    QStringList answers{"jpg", " *.psp ", "a;b", "TGA"};
    // The hook stands in for the input dialog, and each Add trigger takes the next answer in
    // order.
    wizard.AskFileType = [&]() -> std::optional<QString> { return answers.takeFirst(); };
    for (int i = 0; i < 4; ++i) wizard.pmiAdd[mkImages]->trigger();
    ASSERT_EQ(MessageTexts().size(), 3);
    EXPECT_EQ(MessageTexts()[0], "The filetype (jpg) is already available");
    EXPECT_TRUE(MessageTexts()[1].contains(";"));
    EXPECT_EQ(MessageTexts()[2], "The filetype (TGA) is already available");
    EXPECT_TRUE(wizard.Types(mkImages).contains("PSP"));
    EXPECT_EQ(wizard.Types(mkImages).size(), 19);
    EXPECT_FALSE(wizard.cbAll[mkImages]->isChecked());  // the new entry starts unchecked

    // Two selected entries: the question for each, last first; only the one answered Yes goes.
    messages.shown.clear();
    // The answers are used in order. The first question concerns WAV, the last selected, and is
    // answered No. The second concerns MID and is answered Yes. So only MID is removed.
    messages.answers = {kv::mrNo, kv::mrYes};
    QListWidget* sounds = wizard.clb[mkSounds];
    sounds->findItems("MID", Qt::MatchFixedString).first()->setSelected(true);
    sounds->findItems("WAV", Qt::MatchFixedString).first()->setSelected(true);
    wizard.pmiDelete[mkSounds]->trigger();
    EXPECT_EQ(MessageTexts(), QStringList(2, "Are you sure you want delete the filetype from the list?"));
    EXPECT_EQ(wizard.Types(mkSounds), (QStringList{"MP3", "RMI", "WAV"}));

    EXPECT_FALSE(PlayerKeyExists());  // nothing is stored before Finish
    ShowAt(TfrmScanWizard::pgSummary);
    wizard.btnFinish->click();
    EXPECT_TRUE(wizard.Completed());
    // The stored filter is written sorted, so PSP lands between PSD and SCM.
    EXPECT_TRUE(ReadPlayerValue("ImageFilter")->text.contains("*.PSD;*.PSP;*.SCM;"));
    // PSP was added unchecked, so it appears in the filter value but not in the checked value.
    EXPECT_FALSE(ReadPlayerValue("ImageSel")->text.contains("PSP"));
    EXPECT_EQ(ReadPlayerValue("SoundFilter")->text, "*.MP3;*.RMI;*.WAV;");
    EXPECT_EQ(ReadPlayerValue("SoundSel")->text, "*.MP3;*.RMI;*.WAV;");
}

// Finish with only a check changed writes no key, yet this run's filters still follow the checks.
TEST_F(ScanWizardTest, CheckChangesAloneAreNotStored) {
    ShowAt(TfrmScanWizard::pgMediaTypes);
    SetChecked(mkImages, "GIF", false);
    ShowAt(TfrmScanWizard::pgSummary);
    wizard.btnFinish->click();
    EXPECT_TRUE(wizard.Completed());
    EXPECT_FALSE(PlayerKeyExists());
    EXPECT_FALSE(filters.Wizard(mkImages).contains("*.GIF"));  // but this run lists without them
    EXPECT_TRUE(filters.Wizard(mkImages).contains("*.JPG"));
}

// Declaring the sandbox folder a mount point turns the preset location into a drive root, which
// triggers the whole-drive question.
TEST_F(ScanWizardTest, LeavingADriveRootAsksFirstAndNoStays) {
    kv::shell::SetMountPointsOverride({"/", folder});
    ShowAt(TfrmScanWizard::pgLocation);
    // A No answer refuses the page change and keeps the location page.
    messages.answers = {kv::mrNo};
    wizard.btnNext->click();
    EXPECT_EQ(wizard.CurrentPage(), TfrmScanWizard::pgLocation);
    EXPECT_EQ(MessageTexts(), QStringList{"Are you sure you want to scan the entire drive (" + folder +
                                          ")?\rDepending on the size of the drive, this may take a while."});
    messages.answers = {kv::mrYes};
    wizard.btnBack->click();  // back asks too
    EXPECT_EQ(wizard.CurrentPage(), TfrmScanWizard::pgWelcome);

    messages.shown.clear();
    wizard.btnNext->click();
    // The box switches the selection to CurrentDirectory. Pictures is not a mount point, so Next
    // asks nothing.
    wizard.cbOpenCurrentDirectory->click();  // a folder below the drive root
    EXPECT_TRUE(wizard.cbOpenCurrentDirectory->isChecked());
    EXPECT_EQ(wizard.SelectedPath(), folder + "/Pictures");
    wizard.btnNext->click();
    EXPECT_EQ(wizard.CurrentPage(), TfrmScanWizard::pgMediaTypes);
    EXPECT_TRUE(messages.shown.empty());
}

// The size text is checked only when a bound is chosen. With the default "All sizes", "abc"
// passes.
TEST_F(ScanWizardTest, AnInvalidChosenSizeBoundKeepsTheSizePageAndRefusesFinish) {
    ShowAt(TfrmScanWizard::pgDateAndSize);
    wizard.edFileSize->setText("abc");
    wizard.btnNext->click();  // no bound chosen: the text does not matter
    EXPECT_EQ(wizard.CurrentPage(), TfrmScanWizard::pgSummary);
    wizard.btnBack->click();

    // For each bound, zero, a negative number, non-numeric text and empty text are each refused
    // with the same message, and the page stays put.
    for (QRadioButton* bound : {wizard.rbtnLargerThan, wizard.rbtnSmallerThan}) {
        bound->click();
        EXPECT_TRUE(wizard.edFileSize->isEnabled());
        for (const char* text : {"0", "-3", "abc", ""}) {
            messages.shown.clear();
            wizard.edFileSize->setText(text);
            wizard.btnNext->click();
            EXPECT_EQ(wizard.CurrentPage(), TfrmScanWizard::pgDateAndSize) << text;
            EXPECT_EQ(MessageTexts(), QStringList{"Numbers must be positive"}) << text;
        }
    }
    wizard.edFileSize->setText("40");
    wizard.btnNext->click();
    ASSERT_EQ(wizard.CurrentPage(), TfrmScanWizard::pgSummary);

    messages.shown.clear();
    wizard.edFileSize->setText("x");  // changed behind the summary page
    // Finish checks the bound again, so a value changed after leaving the size page still stops
    // completion and keeps the dialog open.
    wizard.btnFinish->click();
    EXPECT_FALSE(wizard.Completed());
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(MessageTexts(), QStringList{"Numbers must be positive"});
}

// The size box is checked on losing focus. Focus events need an active window, hence the
// activation and the waits.
TEST_F(ScanWizardTest, LeavingTheSizeBoxWithABadNumberSaysSoAndTakesTheFocusBack) {
    ShowAt(TfrmScanWizard::pgDateAndSize);
    wizard.activateWindow();
    QApplication::setActiveWindow(&wizard);
    ASSERT_TRUE(WaitUntil([&] { return wizard.isActiveWindow(); }));
    wizard.rbtnLargerThan->click();
    wizard.edFileSize->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return wizard.edFileSize->hasFocus(); }));
    wizard.edFileSize->setText("1x");
    // Moving focus away runs the check. The wizard then returns focus to the box and selects "1x",
    // so the next typing replaces it.
    wizard.cbSkipInternetFiles->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(MessageTexts(), QStringList{"Numbers must be positive"});
    EXPECT_TRUE(WaitUntil([&] { return wizard.edFileSize->hasFocus(); }));
    EXPECT_EQ(wizard.edFileSize->selectedText(), "1x");
}

// Every "All" box starts checked, so one click on each unchecks all entries before the chosen few
// are ticked again.
TEST_F(ScanWizardTest, FinishWritesTheCriteriaLinesAndTheSummaryListsTheChoices) {
    ShowAt(TfrmScanWizard::pgMediaTypes);
    wizard.cbAll[mkVideos]->click();
    wizard.cbAll[mkSounds]->click();
    wizard.cbAll[mkOthers]->click();
    wizard.cbAll[mkImages]->click();
    SetChecked(mkImages, "JPG", true);
    SetChecked(mkImages, "GIF", true);
    SetChecked(mkOthers, "TXT", true);
    wizard.edFilename->setText("cat");
    wizard.btnNext->click();
    wizard.rbDateLater->click();
    wizard.DateTimePicker->setDate(QDate(2001, 3, 1));
    wizard.rbtnSmallerThan->click();
    wizard.edFileSize->setText("500");
    wizard.btnNext->click();
    ASSERT_EQ(wizard.CurrentPage(), TfrmScanWizard::pgSummary);

    // The date is read back from the picker, so the expected lines follow the picker's own display
    // format. Only the year is asserted directly.
    const QString date = wizard.DateTimePicker->text();
    EXPECT_EQ(wizard.memSummary->toPlainText().split('\n'),
              (QStringList{"Location", "Browse subfolders", "", "Filetypes", "Image - GIF, JPG", "Video - ", "Sound - ",
                           "Other - TXT", "Filename includes: cat", "", "File Sizes",
                           "Display files &smaller than: 500 Kb", "Show files created later than " + date,
                           "&Skip temporary internet files"}));
    // filters.Wizard holds the checked types as sorted "*.EXT" masks. A kind with nothing checked
    // is empty.
    EXPECT_EQ(filters.Wizard(mkImages), (QStringList{"*.GIF", "*.JPG"}));
    EXPECT_TRUE(filters.Wizard(mkVideos).isEmpty());
    EXPECT_EQ(filters.Wizard(mkOthers), QStringList{"*.TXT"});
    EXPECT_EQ(wizard.CurrentDirectory, folder + "/Pictures");  // kept while subfolders are scanned

    wizard.btnFinish->click();
    EXPECT_TRUE(wizard.Completed());
    EXPECT_FALSE(wizard.isVisible());
    // Each chosen criterion becomes one line. "Later than" becomes ">=" and "smaller than" becomes
    // "<=", in name, date, size order.
    EXPECT_EQ(wizard.WizardFilterLines,
              (QStringList{"WizardFilename=cat", "WizardFileDate>=" + date, "WizardFileSize<=500"}));
    EXPECT_TRUE(date.contains("2001"));
}

// Without subfolders, the chosen folder itself becomes CurrentDirectory by the summary page. The
// summary leaves out "Browse subfolders", and with no name, date or size chosen, no criteria lines
// are produced.
TEST_F(ScanWizardTest, WithoutSubfoldersTheWizardFolderBecomesTheCurrentDirectory) {
    ShowAt(TfrmScanWizard::pgLocation);
    wizard.cbScanSubfolders->setChecked(false);
    ShowAt(TfrmScanWizard::pgSummary);
    EXPECT_EQ(wizard.CurrentDirectory, folder);
    EXPECT_FALSE(wizard.memSummary->toPlainText().contains("Browse subfolders"));
    wizard.btnFinish->click();
    EXPECT_TRUE(wizard.WizardFilterLines.isEmpty());
}

// The location tree only picks a folder: a click on its selected row (which would start an edit
// in a tree that renames), F2 or any other edit trigger opens no editor.
TEST_F(ScanWizardTest, TheLocationTreeStartsNoRename) {
    // Tries three routes to an editor on the selected row: a click on it, F2, and a direct edit
    // call.
    ShowAt(TfrmScanWizard::pgLocation);
    wizard.activateWindow();
    auto* tree = wizard.ExplorerTreeView;
    tree->setFocus();
    const QModelIndex selected = tree->currentIndex();
    ASSERT_TRUE(selected.isValid());
    ASSERT_EQ(wizard.SelectedPath(), folder);
    const QPoint centre = tree->visualRect(selected).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::keyClick(tree, Qt::Key_F2);
    // The cast reaches QAbstractItemView::edit on the base class, so the direct call goes through
    // the base class even if the tree declares its own edit.
    static_cast<QAbstractItemView*>(tree)->edit(selected);
    // A click on a selected row opens its editor only after the double-click time.
    const bool editing = WaitUntil([&] { return kv::test::OpenEditor(*tree) != nullptr; },
                                   2 * QApplication::doubleClickInterval());
    EXPECT_FALSE(editing);
    EXPECT_EQ(wizard.SelectedPath(), folder);
    kv::test::Grab(&wizard, QStringLiteral("scan-wizard-location-clicked"));
}

// Writes one screenshot per page only when KV_VIEWER_GRAB_DIR names an output folder, and
// otherwise skips. The home folder serves as the current directory.
TEST(ScanWizardGrab, PagesAsAPersonSeesThem) {
    const QString out = qEnvironmentVariable("KV_VIEWER_GRAB_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set KV_VIEWER_GRAB_DIR to write the pictures";
    QDir().mkpath(out);
    ServicesFixture services;
    KindFilters filters;
    TfrmScanWizard wizard(filters);
    wizard.CurrentDirectory = QDir::homePath();
    wizard.show();
    WaitUntil([&] { return !wizard.SelectedPath().isEmpty(); });
    // Pages run from 0 to pgSummary, with Next pressed after each grab. On the date and size page,
    // "before" and "larger" are chosen so that the controls they enable are shown.
    for (int page = 0; page <= TfrmScanWizard::pgSummary; ++page) {
        if (page == TfrmScanWizard::pgDateAndSize) {
            wizard.rbDateBefore->click();
            wizard.rbtnLargerThan->click();
        }
        QCoreApplication::processEvents();  // the moved controls are laid out
        wizard.grab().save(QStringLiteral("%1/scan-wizard-%2.png").arg(out).arg(page));
        wizard.btnNext->click();
    }
}
