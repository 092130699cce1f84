/*
 * Drives the grid-based search dialog TfrmSearcher against the fixture's fake album server the way
 * a user would, and checks the criteria rows that each SearchClick hands the server. It also
 * checks the dialog's visibility, its message boxes and the messages posted to a notify window.
 * The open helper builds and shows a dialog for an album, while type, cell and chooseField wrap
 * the grid's editor and field-list steps so that each test reads as a sequence of user actions.
 * server->searches records every search call in order and messages.shown collects every message
 * box, so tests confirm a search happened before reading lastCall().
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "orvanta/search/search_criteria.h"
#include "orvanta/searchdlg/frm_searcher.h"
#include "orvanta/searchdlg/kv_string_grid.h"
#include "orvanta/searchdlg/frm_marker_tree.h"
#include "orvanta/searchdlg/searcher_routines.h"
#include "orvanta/searchdlg/tests/dialog_test_support.h"
#include "platform/com/error_info.h"
#include "platform/com/variant.h"
#include "platform/translation/dictionary_file.h"
#include "platform/translation/dictionary_source.h"
#include "platform/win/program_folder.h"
#include "platform/winwidgets/widget_handles.h"

#include <memory>

namespace {

using namespace kv::orvanta;
using kv::test::AlbumServer;
using kv::test::MessageSink;
using kv::test::Child;
using kv::test::NodeNamed;
using kv::test::WhenModal;
using Rows = std::vector<std::pair<QString, QString>>;

class GridSearchTest : public kv::test::DialogTest {
protected:
    // Album 5 is the one the fake server names "Holidays", as the title cases below show. The
    // constructor already asks the server for its interfaces, so a server lacking one throws
    // there. The album name is fetched during Show, so a test that expects Show itself to fail
    // builds the dialog directly instead of calling this helper.
    std::unique_ptr<TfrmSearcher> open(int32_t album = 5) {
        auto dialog = std::make_unique<TfrmSearcher>(nullptr, album, unknown(server.get()));
        dialog->Show();
        return dialog;
    }
    // What the user does in a value cell: open its editor, type, leave it.
    static void type(TfrmSearcher& dialog, int row, const QString& text) {
        // Column 1 is the value column and column 0 holds the field caption; openEditor works on
        // the current cell, so that cell must be set first.
        dialog.grid()->setCurrentCell(row, 1);
        dialog.grid()->openEditor();
        auto* editor = qobject_cast<QLineEdit*>(dialog.grid()->editor());
        ASSERT_TRUE(editor);
        editor->setText(text);
        // Committing is what sets off the dialog's reactions to a finished edit: exact-match
        // quoting, tag resolution and the removal of an emptied row are all checked right after
        // this call.
        dialog.grid()->closeEditorCommitting();
    }
    static QString cell(TfrmSearcher& dialog, int row, int column) {
        QTableWidgetItem* item = dialog.grid()->item(row, column);
        // A cell without an item reads as an empty string, so a comparison never dereferences
        // null.
        return item ? item->text() : QString();
    }
    // Advanced mode, choosing `caption` for the row as the field list does.
    static void chooseField(TfrmSearcher& dialog, int row, const QString& caption) {
        // ChooseFieldAt shows cmbFields for the row's caption cell, and FinishFieldChoice takes
        // the combo's current text as the row's field; a caption missing from the list gives
        // findText -1, which leaves the combo with no selection.
        dialog.ChooseFieldAt(row);
        auto* fields = Child<QComboBox>(&dialog, "cmbFields");
        fields->setCurrentIndex(fields->findText(caption));
        dialog.FinishFieldChoice();
    }
    // back() on an empty vector is undefined, so the tests check that a search was recorded before
    // calling this.
    const kv::test::SearchCall& lastCall() const { return server->searches.back(); }
};

TEST_F(GridSearchTest, SimpleModeSendsEveryWordAndPhraseUnderAllTextFields) {
    struct Case {
        QString value;
        Rows rows;
    };
    // A quoted phrase stays one row, and a comma followed by a space yields no empty row between
    // "a" and "b"; a carriage return ends the value, so "ignored" is never sent.
    const Case cases[] = {
        {"John, \"Susan birthday\"", {{"9", "John"}, {"9", "Susan birthday"}}},
        {"a, b", {{"9", "a"}, {"9", "b"}}},  // two delimiters in a row send no empty row
        {"first\rignored", {{"9", "first"}}},
    };
    for (const Case& c : cases) {
        auto dialog = open();
        EXPECT_EQ(cell(*dialog, 0, 0), QStringLiteral("All text fields"));
        type(*dialog, 0, c.value);
        dialog->SearchClick();
        ASSERT_FALSE(server->searches.empty());
        EXPECT_EQ(lastCall().criteria, c.rows) << c.value.toStdString();
        // With exact match off every flag goes as -1, and only the album id carries the opened
        // album; the exact-match test shows notExact becoming 0.
        EXPECT_EQ(lastCall().notExact, -1);
        EXPECT_EQ(lastCall().reserved1, -1);
        EXPECT_EQ(lastCall().subAlbums, -1);
        EXPECT_EQ(lastCall().albumId, 5);
        EXPECT_EQ(lastCall().reserved2, -1);
        EXPECT_FALSE(dialog->isVisible()) << "a modeless dialog closes after a search";
    }
    kv::test::Grab(open().get(), "grid_search_simple");
}

TEST_F(GridSearchTest, ExactMatchQuotesAValueWhenItsEditorClosesSoItGoesAsOnePhrase) {
    auto dialog = open();
    // The checkbox name is spelled this way in the dialog, so the lookup must match it exactly.
    Child<QCheckBox>(dialog.get(), "chkExcatMatch")->click();
    type(*dialog, 0, "two words");
    // Quoting happens when the editor commits with exact match on, and unchecking strips the
    // quotes from the cell again.
    EXPECT_EQ(cell(*dialog, 0, 1), QStringLiteral("\"two words\""));
    Child<QCheckBox>(dialog.get(), "chkExcatMatch")->click();
    EXPECT_EQ(cell(*dialog, 0, 1), QStringLiteral("two words")) << "unchecking unquotes";
    // Exact match is on again when the search runs, yet the row goes out as the bare phrase and
    // notExact drops to 0.
    Child<QCheckBox>(dialog.get(), "chkExcatMatch")->click();
    dialog->SearchClick();
    EXPECT_EQ(lastCall().criteria, Rows({{"9", "two words"}}));
    EXPECT_EQ(lastCall().notExact, 0);
}

// Condition index 3 shows the second bound edit for both size and date. The size From is 10 and
// the To is 2, so the server gets the smaller bound first, each multiplied by 1024: 2 becomes 2048
// and 10 becomes 10240. The dates are entered in reverse order as well.
TEST_F(GridSearchTest, SizeAndDateBetweenSendTheirBoundsInOrder) {
    auto dialog = open();
    Child<QCheckBox>(dialog.get(), "chkFileSize")->setChecked(true);
    Child<QComboBox>(dialog.get(), "cmbFileCondition")->setCurrentIndex(3);
    EXPECT_TRUE(Child<QLineEdit>(dialog.get(), "edtToFileSize")->isVisible());
    Child<QLineEdit>(dialog.get(), "edtFromFileSize")->setText("10");
    Child<QLineEdit>(dialog.get(), "edtToFileSize")->setText("2");
    auto* from = Child<QDateTimeEdit>(dialog.get(), "dtpFrom");
    auto* to = Child<QDateTimeEdit>(dialog.get(), "dtpTo");
    Child<QCheckBox>(dialog.get(), "chkDate")->setChecked(true);
    Child<QComboBox>(dialog.get(), "cmbDateCondition")->setCurrentIndex(3);
    const QDateTime later(QDate(2024, 5, 20), QTime(0, 0));
    const QDateTime earlier(QDate(2023, 1, 2), QTime(0, 0));
    from->setDateTime(later);
    to->setDateTime(earlier);
    kv::test::Grab(dialog.get(), "grid_search_conditions");
    dialog->SearchClick();
    // The search swaps the pickers themselves, not only the values it sends, so the form shows the
    // order that was sent.
    EXPECT_EQ(from->dateTime(), earlier) << "the pickers are swapped";
    EXPECT_EQ(to->dateTime(), later);
    EXPECT_EQ(lastCall().criteria,
              Rows({{"3", "2048|10240"},
                    {"7", FloatToStr(kv::DateFromDateTime(earlier)) + "|" + FloatToStr(kv::DateFromDateTime(later))}}));
}

// The size edit corrects text as soon as it is set: emptied text becomes 0 and "12x" keeps only
// its digits. A lone "-" survives the filter, however, and fails only at search time with one
// error message; no server call is made and the dialog stays open.
TEST_F(GridSearchTest, ASizeWithoutANumberShowsTheErrorAndKeepsTheDialogOpen) {
    auto dialog = open();
    Child<QCheckBox>(dialog.get(), "chkFileSize")->setChecked(true);
    auto* size = Child<QLineEdit>(dialog.get(), "edtFromFileSize");
    size->setText("");
    EXPECT_EQ(size->text(), QStringLiteral("0")) << "an emptied edit shows 0";
    size->setText("12x");
    EXPECT_EQ(size->text(), QStringLiteral("12"));
    size->setText("-");
    dialog->SearchClick();
    EXPECT_TRUE(server->searches.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'-' is not a valid integer value"));
    EXPECT_TRUE(dialog->isVisible());
}

// Exact match plus advanced mode, with the row's field set to Tags, brings up the btnMarker button
// that opens the tag picker.
TEST_F(GridSearchTest, TypedTagWordsResolveOrTurnRedAndKeepTheEarlierChoice) {
    auto dialog = open();
    Child<QCheckBox>(dialog.get(), "chkExcatMatch")->click();
    Child<QCheckBox>(dialog.get(), "chkAllFields")->click();
    chooseField(*dialog, 0, "Tags");
    EXPECT_TRUE(Child<QPushButton>(dialog.get(), "btnMarker")->isVisible());

    // The callback runs once the picker is shown modally by BrowseTags; state index 2 on a node is
    // what the dialog reads back as a chosen tag.
    WhenModal<TfrmMarkerTree>([](TfrmMarkerTree* tree) {
        tree->tree()->setStateIndex(NodeNamed(tree->tree(), "Anna"), 2);
        tree->tree()->setStateIndex(NodeNamed(tree->tree(), "Travel"), 2);
        tree->findChild<QPushButton*>("btnOK")->click();
    });
    dialog->BrowseTags();
    // Each picked name is written as "name; ", with the trailing separator included, and the cell
    // counts as resolved.
    EXPECT_EQ(cell(*dialog, 0, 1), QStringLiteral("Anna; Travel; "));
    EXPECT_FALSE(dialog->TagsUnresolved());

    // A word that matches no tag sets TagsUnresolved and paints the cell red. The search still
    // sends the ids from the earlier picker choice, 3 and 2, rather than anything from the typed
    // text.
    type(*dialog, 0, "Nomatch");
    EXPECT_TRUE(dialog->TagsUnresolved());
    EXPECT_EQ(cell(*dialog, 0, 1), QStringLiteral("Nomatch"));
    EXPECT_EQ(dialog->grid()->item(0, 1)->foreground().color(), QColor(Qt::red));
    kv::test::Grab(dialog.get(), "grid_search_tags_unresolved");
    dialog->SearchClick();
    EXPECT_EQ(lastCall().criteria, Rows({{"KeywordId", "3"}, {"KeywordId", "2"}}));

    auto second = open();
    Child<QCheckBox>(second.get(), "chkExcatMatch")->click();
    Child<QCheckBox>(second.get(), "chkAllFields")->click();
    chooseField(*second, 0, "Tags");
    // When every typed name matches a tag, the text resolves and the cell is rewritten into the
    // dialog's own form; the quoted name with a space counts as one tag.
    type(*second, 0, "\"Ben junior\";Zoo");
    EXPECT_FALSE(second->TagsUnresolved());
    EXPECT_EQ(cell(*second, 0, 1), QStringLiteral("\"Ben junior\"  Zoo; "));
}

// Each chosen caption leaves the field list, and the grid keeps one trailing empty row, which
// gives three rows for two filled ones.
TEST_F(GridSearchTest, DeletingACaptionedRowReturnsItsCaptionOnce) {
    auto dialog = open();
    Child<QCheckBox>(dialog.get(), "chkAllFields")->click();
    auto* fields = Child<QComboBox>(dialog.get(), "cmbFields");
    chooseField(*dialog, 0, "Artist");
    type(*dialog, 0, "Ansel");
    chooseField(*dialog, 1, "Label");
    type(*dialog, 1, "Summer");
    EXPECT_EQ(fields->findText("Artist"), -1);
    EXPECT_EQ(dialog->grid()->rowCount(), 3);

    dialog->ChooseFieldAt(0);  // the caption cell: its caption goes back to the list, selected
    kv::test::Grab(dialog.get(), "grid_search_advanced");
    // Delete in the field combo, while row 0's caption is being edited, removes that row. The
    // caption that ChooseFieldAt already put back must not be added a second time.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(fields, &del);
    int artists = 0;
    for (int i = 0; i < fields->count(); ++i)
        artists += fields->itemText(i) == QLatin1String("Artist");
    EXPECT_EQ(artists, 1);
    EXPECT_EQ(dialog->grid()->rowCount(), 2);
    EXPECT_EQ(cell(*dialog, 0, 0), QStringLiteral("Label"));
    dialog->SearchClick();
    // The remaining row keeps its "Label" key, and the deleted Artist row sends nothing.
    EXPECT_EQ(lastCall().criteria, Rows({{"Label", "Summer"}}));
}

// Row creation here depends on real focus changes, so the test waits for the window to become
// active before clicking.
TEST_F(GridSearchTest, ANewRowKeepsItsFieldWhileTheUserTypesItsValue) {
    auto dialog = open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* grid = dialog->grid();
    auto* fields = Child<QComboBox>(dialog.get(), "cmbFields");
    QTest::mouseClick(Child<QCheckBox>(dialog.get(), "chkAllFields"), Qt::LeftButton);
    ASSERT_TRUE(fields->isVisible());  // advanced mode asks for the first row's field
    // The user picks a field from the list and leaves it with Tab, then clicks the value cell.
    const auto pickField = [&](const QString& caption) {
        fields->hidePopup();
        fields->setCurrentIndex(fields->findText(caption));
        // Tab moves focus out of the combo, which commits the field; the new placeholder row
        // appears only when the field cell loses the focus.
        QTest::keyClick(fields, Qt::Key_Tab);
    };
    // valueCell gives the center of a row's value cell in viewport coordinates, which is where
    // mouseClick must aim.
    const auto valueCell = [&](int row) { return grid->visualRect(grid->model()->index(row, 1)).center(); };
    pickField("Artist");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, valueCell(0));
    ASSERT_EQ(grid->rowCount(), 2) << "the new row went as its field cell lost the focus";
    grid->openEditor();
    ASSERT_TRUE(grid->editor());
    QTest::keyClicks(grid->editor(), "Ansel");

    // A second row, by a click on the placeholder's caption cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    ASSERT_TRUE(fields->isVisible());
    pickField("Label");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, valueCell(1));
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(cell(*dialog, 0, 1), QStringLiteral("Ansel"));
    EXPECT_EQ(cell(*dialog, 1, 0), QStringLiteral("Label"));
    kv::test::Grab(dialog.get(), "grid_search_new_row");
    grid->openEditor();
    ASSERT_TRUE(grid->editor());
    QTest::keyClicks(grid->editor(), "Summer");
    QTest::keyClick(grid->editor(), Qt::Key_Return);  // searches
    ASSERT_EQ(server->searches.size(), 1u);
    // The "Artist" caption is sent under the key PhotographerName. "Summer" was still in the open
    // editor when Return was pressed, and it is sent all the same.
    EXPECT_EQ(lastCall().criteria, Rows({{"PhotographerName", "Ansel"}, {"Label", "Summer"}}));
}

// Clearing a value while the focus stays in the grid leaves the row in place, so the user can go
// on typing in it.
TEST_F(GridSearchTest, ARowLeftEmptyGoesWhenTheGridLosesTheFocusOrTheSearchRuns) {
    auto dialog = open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* fields = Child<QComboBox>(dialog.get(), "cmbFields");
    Child<QCheckBox>(dialog.get(), "chkAllFields")->click();
    chooseField(*dialog, 0, "Owner");
    type(*dialog, 0, "Mia");
    chooseField(*dialog, 1, "Memo");
    type(*dialog, 1, "beach");
    type(*dialog, 1, "");
    EXPECT_EQ(dialog->grid()->rowCount(), 3) << "emptied, but the user is still in the grid";

    dialog->grid()->setFocus();
    // Moving the focus out of the grid drops the emptied row and returns its caption to the list.
    Child<QCheckBox>(dialog.get(), "chkFileSize")->setFocus();
    EXPECT_EQ(dialog->grid()->rowCount(), 2);
    EXPECT_NE(fields->findText("Memo"), -1) << "the caption goes back to the list";
    EXPECT_EQ(cell(*dialog, 0, 0), QStringLiteral("Owner"));

    // A row with a field but no value is also dropped when the search runs, and its caption goes
    // back to the list.
    chooseField(*dialog, 1, "Artist");
    dialog->SearchClick();
    EXPECT_EQ(dialog->grid()->rowCount(), 2);
    EXPECT_NE(fields->findText("Artist"), -1);
    // The "Owner" caption is sent under the key OwnerName.
    EXPECT_EQ(lastCall().criteria, Rows({{"OwnerName", "Mia"}}));
}

// Enter reaches the grid while the editor is still open and has not committed, yet the editor's
// text is searched for; Escape hides the dialog and sends nothing.
TEST_F(GridSearchTest, EnterInTheGridSearchesAndEscapeCloses) {
    auto dialog = open();
    dialog->grid()->setCurrentCell(0, 1);
    dialog->grid()->openEditor();
    qobject_cast<QLineEdit*>(dialog->grid()->editor())->setText("Ansel");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog->grid(), &enter);
    ASSERT_EQ(server->searches.size(), 1u);
    EXPECT_EQ(lastCall().criteria, Rows({{"9", "Ansel"}})) << "the open editor's text counts";

    auto second = open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(second->grid(), &escape);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(server->searches.size(), 1u);
}

TEST_F(GridSearchTest, TheAlbumDecidesCaptionAndSubAlbums) {
    struct Case {
        int32_t album;
        QString title;
        bool subAlbums;
    };
    // Albums 1 and -1 both search all albums and disable the sub-album box, while -2 takes the
    // Search Results name.
    const Case cases[] = {
        {1, "Searching all albums", false},
        {-1, "Searching all albums", false},
        {-2, "Searching Search Results", true},
        {5, "Searching Holidays", true},
    };
    for (const Case& c : cases) {
        auto dialog = open(c.album);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(Child<QCheckBox>(dialog.get(), "chkSubFolders")->isEnabled(), c.subAlbums) << c.album;
    }
    EXPECT_TRUE(messages.shown.empty());
    // An album id the server does not know still opens a dialog, but with one message carrying the
    // server's last error text.
    auto unknownAlbum = open(99);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, server->lastErrorText);

    // A failing album-name call makes Show throw EOleError, and the dialog is left hidden.
    server->albumNameCallFailure = E_FAIL;
    TfrmSearcher failing(nullptr, 5, unknown(server.get()));
    EXPECT_THROW(failing.Show(), kv::EOleError);
    EXPECT_FALSE(failing.isVisible());
}

// The done and closed messages are posted rather than sent, so the test polls until both have
// arrived and then checks their order.
TEST_F(GridSearchTest, ServerOutcomesReachTheNotifyWindowOrTheUser) {
    MessageSink sink;
    auto dialog = open();
    dialog->NotifyWindow = kv::HandleOf(&sink);
    type(*dialog, 0, "John");
    dialog->SearchClick();
    ASSERT_TRUE(kv::test::WaitUntil([&] { return sink.received.size() == 2; }));
    EXPECT_EQ(sink.received, (std::vector<UINT>{WM_SEARCHDONE, WM_SEARCHCLOSED}));

    // E_INVALIDARG maps to a fixed text, while any other failing result shows the server's last
    // error text; in both cases the dialog hides after one message.
    const std::pair<int32_t, QString> failures[] = {
        {E_INVALIDARG, "Invalid search criteria"},
        {5, server->lastErrorText},
    };
    for (const auto& [result, text] : failures) {
        server->searchResult = result;
        messages.shown.clear();
        auto failed = open();
        type(*failed, 0, "John");
        failed->SearchClick();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, text);
        EXPECT_FALSE(failed->isVisible());
    }
}

// The dictionary is written into the languages folder beside the executable and is removed
// afterwards, so later tests see native texts.
TEST_F(GridSearchTest, TextsComeFromTheDictionaryAndAMissingLanguageKeepsThemNative) {
    const QString file = kv::ExecutableFolder() + QStringLiteral("/languages/Searcher.mld");
    QDir().mkpath(QFileInfo(file).path());
    kv::WriteDictionary(kv::ParseDictionarySource(R"(native 1 "English"
language 7 "Deutsch"
text "All text fields"
  7 "Alle Textfelder"
text "Searching"
  7 "Suche in"
text "Cancel"
  7 "Abbrechen"
)", "searcher"),
                        file);
    struct Case {
        QString language;
        QString allFields, title, cancel;
    };
    // Language "7" picks up the translations, and the title joins the translated "Searching" with
    // the album name. An empty language or a non-number like "seven" keeps the native texts.
    const Case cases[] = {
        {"7", "Alle Textfelder", "Suche in Holidays", "Abbrechen"},
        {"", "All text fields", "Searching Holidays", "Cancel"},
        {"seven", "All text fields", "Searching Holidays", "Cancel"},
    };
    for (const Case& c : cases) {
        RegSetLanguage(c.language);
        auto dialog = open();
        EXPECT_EQ(cell(*dialog, 0, 0), c.allFields) << c.language.toStdString();
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(Child<QPushButton>(dialog.get(), "btnCancel")->text(), c.cancel);
        type(*dialog, 0, "John");
        dialog->SearchClick();
        // Whatever the caption's language, the all-fields row is still sent under "9".
        EXPECT_EQ(lastCall().criteria, Rows({{"9", "John"}})) << "the translated caption still names the field";
    }
    QFile::remove(file);
}

TEST_F(GridSearchTest, AServerWithoutTheSearchOrTagInterfaceIsRefused) {
    // Each offer set lacks one interface, and construction must throw EOleError with E_NOINTERFACE
    // rather than build a dialog.
    for (AlbumServer::Offers offers : {AlbumServer::Offers{false, true, true, true}, AlbumServer::Offers{true, true, false, true}}) {
        auto lacking = makeServer(offers);
        try {
            TfrmSearcher dialog(nullptr, 5, unknown(lacking.get()));
            ADD_FAILURE() << "made without an interface";
        } catch (const kv::EOleError& e) {
            EXPECT_EQ(e.code(), E_NOINTERFACE);
        }
    }
}

}  // namespace
