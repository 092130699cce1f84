/*
 * Exercises MediaTypeColumn, a checkable list of file types with an "all" box and Add and Delete
 * actions, built on a page owned by the fixture. The fixture fills it with three sound types,
 * checks them all, counts the changed and typesEdited signals, and records every message dialog
 * through a scoped service. Tests can then tell which steps count as a user change (changed),
 * which report any add or delete attempt (typesEdited), and which questions were asked.
 * Confirmations are answered from the queued messages.answers.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QListWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/shell/tests/qstring_printer.h"
#include "platform/win/message_dialog.h"
#include "viewer/widgets/media_type_column.h"

using namespace kv::viewer;

namespace {

// One column on a page, with the messages recorded and the two signals counted.
class MediaTypeColumnTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so messages, its scope and page all exist before the
    // column is created on the page's layout.
    MediaTypeColumnTest() : column(mkSounds, QAbstractItemView::ExtendedSelection, new QGridLayout(&page), &page) {
        QObject::connect(&column, &MediaTypeColumn::changed, [this] { ++changes; });
        QObject::connect(&column, &MediaTypeColumn::typesEdited, [this] { ++edits; });
        column.FillTypeList({"WAV", "MID", "MP3"});
        // Names are checked in lower case against upper-case entries; the first test shows all
        // three end up checked, so the match ignores case.
        column.CheckTypeList({"mid", "mp3", "wav"});
        // With every entry checked, syncing leaves the all box checked at the start of each test.
        column.SyncAllBox();
    }
    void Select(const QStringList& types) {
        column.clb->clearSelection();
        // Qt::MatchFixedString compares without case; first() requires that the type is in the
        // list.
        for (const QString& type : types) column.clb->findItems(type, Qt::MatchFixedString).first()->setSelected(true);
    }

    // Declared before scopedMessages, so the recorder outlives the scope that installs it.
    kv::RecordingMessageDialogService messages;
    kv::ScopedMessageDialogService scopedMessages{messages};
    QWidget page;
    MediaTypeColumn column;
    int changes = 0;
    int edits = 0;
};

}  // namespace

TEST_F(MediaTypeColumnTest, FillingAndCheckingByTheFormIsNotTheUsersChange) {
    // Filled as WAV, MID, MP3 and returned in sorted order.
    EXPECT_EQ(column.Types(), (QStringList{"MID", "MP3", "WAV"}));  // sorted
    EXPECT_EQ(column.CheckedTypes(), column.Types());
    EXPECT_TRUE(column.cbAll->isChecked());
    column.cbAll->setChecked(false);
    column.FillTypeList({"MID", "MP3"});
    column.ApplyAllBox();  // the box is off: every entry unchecked
    EXPECT_TRUE(column.CheckedTypes().isEmpty());
    // Unchecking the box is the only change; the form's own refill and ApplyAllBox emit none.
    EXPECT_EQ(changes, 1);  // the box itself, nothing after it
    EXPECT_EQ(edits, 0);
}

TEST_F(MediaTypeColumnTest, AddReportsEveryAnswerButOnlyAnAddedEntryChangesTheList) {
    std::optional<QString> answer;
    // The file type question is answered from answer, so no dialog opens.
    column.AskFileType = [&answer] { return answer; };
    const struct {
        std::optional<QString> typed;
        int changes, edits;
        QStringList types;
    } cases[] = {
        {std::nullopt, 0, 0, {"MID", "MP3", "WAV"}},               // cancelled
        {QString(" *.wav"), 0, 1, {"MID", "MP3", "WAV"}},          // already there
        {QString("ogg"), 1, 2, {"MID", "MP3", "OGG", "WAV"}},      // sorted in, unchecked
    };
    // Counts are running totals: cancel leaves both at 0, " *.wav" is already present so only
    // edits rises, with one message, and "ogg" raises both.
    for (const auto& c : cases) {
        answer = c.typed;
        column.AddTypeClick();
        const std::string name = c.typed.value_or("cancel").toStdString();
        EXPECT_EQ(changes, c.changes) << name;
        EXPECT_EQ(edits, c.edits) << name;
        EXPECT_EQ(column.Types(), c.types) << name;
    }
    // The new entry is unchecked, which turns the all box off.
    EXPECT_FALSE(column.CheckedTypes().contains("OGG"));
    EXPECT_FALSE(column.cbAll->isChecked());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The filetype (*.wav) is already available");
}

TEST_F(MediaTypeColumnTest, DeleteAsksForEachSelectedEntryAndAnEmptyListCountsAsAllChecked) {
    column.clb->item(0)->setCheckState(Qt::Unchecked);  // MID
    ASSERT_FALSE(column.cbAll->isChecked());
    // The hand uncheck above counted as a change; starting from 0 isolates the deletes.
    changes = 0;

    column.DeleteTypeClick();  // nothing selected: no question, no change
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(changes, 0);
    // Even a delete with nothing selected reports typesEdited.
    EXPECT_EQ(edits, 1);

    Select({"MID", "WAV"});
    // The two answers go WAV (yes) then MID (no), so only WAV is removed.
    messages.answers = {kv::mrYes, kv::mrNo};  // WAV is asked about first
    column.DeleteTypeClick();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(column.Types(), (QStringList{"MID", "MP3"}));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(column.cbAll->isChecked());  // MID is still unchecked

    Select({"MID", "MP3"});
    messages.answers = {kv::mrYes, kv::mrYes};
    column.DeleteTypeClick();
    EXPECT_TRUE(column.Types().isEmpty());
    // An empty list reads as all checked, so the box turns back on.
    EXPECT_TRUE(column.cbAll->isChecked());
    // One edit for each of the three delete clicks.
    EXPECT_EQ(edits, 3);
}
