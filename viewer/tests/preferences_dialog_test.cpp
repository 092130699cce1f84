/*
 * Tests TfrmPreferences, the dialog that edits the per-kind file type lists, the thumbnail sizes
 * and the processing method, and stores them in the player key on Ok. ServicesFixture supplies the
 * recorded messages, whose queued answers reply to questions, and each dialog works on the
 * fixture's KindFilters, which stay empty until an Ok succeeds. The tests cover the defaults as
 * stored, odd stored values, refusals that keep the dialog open and store nothing, Escape, adding
 * and deleting types, the all boxes, size bars coupled in trace mode, the modal add box, a
 * read-only key, and the Tab order after Ctrl+Tab.
 */
#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/shell/tests/qstring_printer.h"
#include "tests/support/shown_messages.h"
#include "viewer/core/kind_filters.h"
#include "viewer/forms/frm_add_file_type.h"
#include "viewer/forms/frm_preferences.h"
#include "viewer/tests/viewer_test_support.h"

using namespace kv::viewer;
using namespace kv::viewer::test;

namespace {

class PreferencesTest : public ::testing::Test, public ServicesFixture {
protected:
    // Handed to every dialog; General(kind) shows the filter applied after a confirmed Ok.
    KindFilters filters;
};

}  // namespace

TEST_F(PreferencesTest, OkOnTheDefaultsStoresEveryValueWithItsType) {
    TfrmPreferences dialog(filters);
    dialog.show();
    // The default image list has 18 types, CMP among them, all checked.
    EXPECT_EQ(dialog.Types(mkImages).size(), 18);
    EXPECT_TRUE(dialog.Types(mkImages).contains("CMP"));
    EXPECT_EQ(dialog.CheckedTypes(mkImages), dialog.Types(mkImages));
    EXPECT_EQ(dialog.edWidth->text(), "80");
    EXPECT_EQ(dialog.edThumbSpaceHeight->text(), "20");
    EXPECT_TRUE(dialog.rbDisplayOnDemand->isChecked());
    EXPECT_TRUE(filters.General(mkImages).isEmpty());  // nothing is filtered until confirmed once
    // Loading the defaults does not mark the dialog changed.
    EXPECT_FALSE(dialog.Changed);

    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.shown.empty());
    // The default video list, sorted, each type as "*.EXT;"; with every type checked the filter
    // and the selection are the same.
    const QString videos = "*.ASF;*.AVI;*.MOV;*.MPEG;*.MPG;*.QT;*.RM;";
    EXPECT_EQ(ReadPlayerValue("VideoFilter")->text, videos);
    EXPECT_EQ(ReadPlayerValue("VideoSel")->text, videos);
    EXPECT_TRUE(ReadPlayerValue("ImageFilter")->text.startsWith("*.BMP;*.CMP;*.CMS;*.EMF;*.EPS;*.GIF;*.ICO;*.JPEG;"));
    EXPECT_EQ(ReadPlayerValue("OtherSel")->text, "*.DOC;*.HTM;*.HTML;*.PPS;*.PPT;*.TXT;*.XLS;");
    // Both sizes are stored as REG_SZ text, 80 by default.
    for (const char* name : {"ThumbWidth", "ThumbHeight"}) {
        EXPECT_EQ(ReadPlayerValue(name)->type, REG_SZ);
        EXPECT_EQ(ReadPlayerValue(name)->text, "80");
    }
    EXPECT_EQ(ReadPlayerValue("ThumbSpaceWidth")->text, "20");
    EXPECT_EQ(ReadPlayerValue("DisableFilters")->type, REG_DWORD);
    EXPECT_EQ(ReadPlayerValue("DisableFilters")->number, 0u);
    EXPECT_EQ(ReadPlayerValue("ProcessingMethod")->type, REG_DWORD);
    // Display on demand is stored as 1, continuous display as 2.
    EXPECT_EQ(ReadPlayerValue("ProcessingMethod")->number, 1u);
    // Only after Ok do the filters hold the video list, split by SplitFilterString.
    EXPECT_EQ(filters.General(mkVideos), SplitFilterString(videos));
}

TEST_F(PreferencesTest, OddStoredValuesLoadWithoutStoppingTheRest) {
    // 5 falls back to display on demand, "abc" leaves the default width 80, and 200 is shown as
    // 150, the top of the 40 to 150 range.
    WritePlayerDword("ProcessingMethod", 5);
    WritePlayerString("ThumbWidth", "abc");
    WritePlayerString("ThumbHeight", "200");
    WritePlayerString("ThumbSpaceWidth", "30");
    WritePlayerString("ImageFilter", "*.GIF;*.JPG;");
    WritePlayerString("ImageSel", "*.JPG;*.PNG;");  // PNG is not in the type list
    TfrmPreferences dialog(filters);
    dialog.show();
    EXPECT_TRUE(dialog.rbDisplayOnDemand->isChecked());
    EXPECT_EQ(dialog.edWidth->text(), "80");
    EXPECT_EQ(dialog.edHeight->text(), "150");
    EXPECT_EQ(dialog.edThumbSpaceWidth->text(), "30");
    EXPECT_EQ(dialog.edThumbSpaceHeight->text(), "20");  // reading one size moves no other
    EXPECT_EQ(dialog.Types(mkImages), QStringList({"GIF", "JPG"}));
    // Only JPG is both in the list and selected, so it alone is checked.
    EXPECT_EQ(dialog.CheckedTypes(mkImages), QStringList({"JPG"}));
    // Not every type is checked, so the all box stays off.
    EXPECT_FALSE(dialog.cbAll[mkImages]->isChecked());
    EXPECT_EQ(dialog.Types(mkVideos).size(), 7);  // missing lists take the defaults
    EXPECT_TRUE(dialog.cbAll[mkVideos]->isChecked());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PreferencesTest, RefusalsOnOkStoreNothing) {
    const struct {
        const char* name;
        std::function<QWidget*(TfrmPreferences&)> setUp;  // answers the edit that should get the focus
        const char* message;
    } cases[] = {
        {"nothing checked",
         [](TfrmPreferences& d) -> QWidget* {
             // Unchecking every all box leaves no type checked in any list.
             for (QCheckBox* all : d.cbAll) all->setChecked(false);
             return nullptr;
         },
         "At least one filetype must be checked"},
        {"width 200", [](TfrmPreferences& d) -> QWidget* { d.edWidth->setText("200"); return d.edWidth; },
         "Enter values between 40 and 150."},
        {"height abc", [](TfrmPreferences& d) -> QWidget* { d.edHeight->setText("abc"); return d.edHeight; },
         "Enter values between 40 and 150."},
        {"spacing 51",
         [](TfrmPreferences& d) -> QWidget* { d.edThumbSpaceHeight->setText("51"); return d.edThumbSpaceHeight; },
         "Enter values between 15 and 50."},
    };
    for (const auto& c : cases) {
        // Each case starts with no messages and a fresh dialog on the defaults.
        messages.shown.clear();
        TfrmPreferences dialog(filters);
        dialog.show();
        QWidget* focus = c.setUp(dialog);
        dialog.btnOk->click();
        // A refusal keeps the dialog open.
        EXPECT_TRUE(dialog.isVisible()) << c.name;
        EXPECT_EQ(kv::test::ShownTexts(messages), QStringList({c.message})) << c.name;
        // Nothing is written, not even the key is created.
        EXPECT_FALSE(PlayerKeyExists()) << c.name;
        // The nothing-checked case has no edit to focus, so only the size cases check the focus.
        if (focus) {
            EXPECT_EQ(dialog.focusWidget(), focus) << c.name;
        }
    }
}

TEST_F(PreferencesTest, EscapeCancelsAndStoresNothing) {
    TfrmPreferences dialog(filters);
    dialog.show();
    // Escape rejects and hides the dialog without saving.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(PlayerKeyExists());
}

TEST_F(PreferencesTest, AddingAndDeletingTypes) {
    TfrmPreferences dialog(filters);
    dialog.show();
    QString typed;
    // The add question is answered from typed, so no box opens.
    dialog.AskFileType = [&typed]() -> std::optional<QString> { return typed; };

    // The four answers: "jpg" is a duplicate, " *.webp " is trimmed, loses its "*." and is added
    // as WEBP, "a;b" is refused for its ';', and the blank answer gives the third message.
    typed = "jpg";
    dialog.AddTypeClick(mkImages);
    typed = " *.webp ";
    dialog.AddTypeClick(mkImages);
    typed = "a;b";
    dialog.AddTypeClick(mkVideos);
    typed = "  ";
    dialog.AddTypeClick(mkVideos);
    const QStringList texts = kv::test::ShownTexts(messages);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "The filetype (jpg) is already available");
    EXPECT_TRUE(texts[1].contains(";"));
    // Neither "a;b" nor the blank answer was added, so videos keep their 7 types.
    EXPECT_EQ(dialog.Types(mkVideos).size(), 7);
    EXPECT_TRUE(dialog.Types(mkImages).contains("WEBP"));
    EXPECT_FALSE(dialog.CheckedTypes(mkImages).contains("WEBP"));
    // WEBP is added unchecked, so the image all box turns off.
    EXPECT_FALSE(dialog.cbAll[mkImages]->isChecked());
    EXPECT_TRUE(dialog.Changed);

    // Delete with nothing selected asks nothing; with a selection it asks first.
    messages.shown.clear();
    dialog.DeleteTypeClick(mkSounds);
    EXPECT_TRUE(messages.shown.empty());
    // Row 0 of the sorted sound list is MID.
    dialog.clb[mkSounds]->setCurrentRow(0);  // MID
    messages.answers = {kv::mrNo};
    dialog.DeleteTypeClick(mkSounds);
    // Answering No keeps all 4 sound types.
    EXPECT_EQ(dialog.Types(mkSounds).size(), 4);
    messages.answers = {kv::mrYes};
    dialog.DeleteTypeClick(mkSounds);
    // Answering Yes removes MID, leaving the other three defaults.
    EXPECT_EQ(dialog.Types(mkSounds), QStringList({"MP3", "RMI", "WAV"}));
    EXPECT_EQ(messages.shown.back().text, "Are you sure you want delete the filetype from the list?");
    EXPECT_EQ(messages.shown.back().type, kv::MsgDlgType::Confirmation);
}

TEST_F(PreferencesTest, KeyboardTogglesInEveryListFollowTheAllBox) {
    TfrmPreferences dialog(filters);
    dialog.show();
    for (QListWidget* list : dialog.clb) list->item(0)->setCheckState(Qt::Unchecked);  // as the space bar does
    for (int kind = 0; kind < kMediaKindCount; ++kind) {
        // One unchecked entry in each list turns every all box off.
        EXPECT_FALSE(dialog.cbAll[kind]->isChecked()) << kind;
        EXPECT_EQ(dialog.CheckedTypes(MediaKind(kind)).size(), dialog.Types(MediaKind(kind)).size() - 1);
    }
    // Rechecking the one entry in others turns its all box back on.
    dialog.clb[mkOthers]->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog.cbAll[mkOthers]->isChecked());
}

TEST_F(PreferencesTest, TraceModeCouplesTheSizeBars) {
    TfrmPreferences dialog(filters);
    dialog.show();
    // Trace mode is on by default: moving the width bar moves the height bar and its edit.
    dialog.trThumbWidth->setValue(100);
    EXPECT_EQ(dialog.trThumbHeight->value(), 100);
    EXPECT_EQ(dialog.edHeight->text(), "100");
    // Typing a spacing width moves its bar and copies the value to the spacing height.
    dialog.edThumbSpaceWidth->setText("30");  // typed into the edit
    EXPECT_EQ(dialog.trThumbSpaceWidth->value(), 30);
    EXPECT_EQ(dialog.edThumbSpaceHeight->text(), "30");

    // Turning trace mode off hides lbTrace and uncouples the bars.
    dialog.cbTraceMode->setChecked(false);
    EXPECT_TRUE(dialog.lbTrace->isHidden());
    dialog.trThumbWidth->setValue(60);
    EXPECT_EQ(dialog.trThumbHeight->value(), 100);
    dialog.edWidth->setText("2");  // on the way to a value: red, nothing moves
    EXPECT_EQ(dialog.trThumbWidth->value(), 60);
    // The partial value is marked by red text in the edit.
    EXPECT_EQ(dialog.edWidth->palette().color(QPalette::Text), QColor(Qt::red));
}

TEST_F(PreferencesTest, TheAddDialogStartsEmptyAndEnterAddsWhatWasTyped) {
    TfrmPreferences dialog(filters);
    dialog.show();
    TfrmAddFileType add;
    // The dialog opens the box through frmAddFileType, so it is pointed at this instance; the
    // left-over text shows whether the box is cleared when shown.
    frmAddFileType = &add;
    add.edFileType->setText("left over");
    QString shownText = "?";
    // Runs once the box is shown modally: records its text, types "tiff" and presses Enter to
    // accept.
    WhenModal<TfrmAddFileType>([&](TfrmAddFileType& box) {
        shownText = box.edFileType->text();
        box.edFileType->setText("tiff");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box.edFileType, &enter);
    });
    // The images Add menu action opens the modal box.
    dialog.pmiAdd[mkImages]->trigger();
    frmAddFileType = nullptr;
    EXPECT_EQ(shownText, "");
    EXPECT_TRUE(dialog.Types(mkImages).contains("TIFF"));
}

TEST_F(PreferencesTest, AUserWhoCannotWriteTheKeySeesTheStoredOptionsAndIsToldTheSaveFailed) {
    // A stored width of 120 is planted, then the key is made read-only before the dialog loads.
    WritePlayerString("ThumbWidth", "120");
    ASSERT_EQ(RegSetKeyAccess(HKEY_LOCAL_MACHINE, kPlayerSubKey, KeyAccess::Read), ERROR_SUCCESS);
    TfrmPreferences dialog(filters);
    dialog.show();
    EXPECT_EQ(dialog.edWidth->text(), "120");
    dialog.edHeight->setText("60");
    // Ok tries to save the new height; one Error message names the key, and ThumbHeight, never
    // stored before, stays absent.
    dialog.btnOk->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Error);
    EXPECT_TRUE(messages.shown[0].text.contains("SOFTWARE\\Kestrova\\Player"));
    EXPECT_EQ(ReadPlayerValue("ThumbHeight"), std::nullopt);
}

// Ctrl+Tab turns to the next page and Tab goes on to a control on it, shown focused: the page's
// scrolling holder takes no stop of its own.
TEST_F(PreferencesTest, TabAfterCtrlTabReachesAControlOnTheNewPage) {
    TfrmPreferences dialog(filters);
    dialog.show();
    // Waits for activation so the key clicks reach the dialog.
    dialog.activateWindow();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return dialog.isActiveWindow(); }));
    QWidget* tabs = dialog.PageControl1->tabBar();
    tabs->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(kv::test::WaitUntil([&] { return tabs->hasFocus(); }));
    // Ctrl+Tab on the tab bar turns to page 1.
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(dialog.PageControl1->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Item views are scroll areas too and may take the focus; any other scroll area, such as the
    // page's holder, must not.
    EXPECT_FALSE(focused->inherits("QAbstractScrollArea") && !focused->inherits("QAbstractItemView"))
        << "focus on " << focused->metaObject()->className();
    // The focused control must lie on the page just turned to.
    EXPECT_TRUE(dialog.PageControl1->currentWidget()->isAncestorOf(focused)) << focused->objectName().toStdString();
}
