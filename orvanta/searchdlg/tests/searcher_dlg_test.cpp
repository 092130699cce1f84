/*
 * Tests TSearcherDlg, the tabbed search dialog with a simple text page and an advanced field page,
 * together with its entry points ShowPageSearchModal and ModelessPageSearch. ShowModal blocks, so
 * each modal test registers a WhenModal callback beforehand, and that callback acts inside the
 * shown dialog and closes it. Each search persists its criteria, and savedSearchExists reads them
 * back to check that; ContinuedSearch reloads them into the form. The modeless tests hand the
 * dialog a MessageSink window and wait for the WM_SEARCHDONE and WM_SEARCHCLOSED messages posted
 * to it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "orvanta/search/search_criteria.h"
#include "orvanta/search/search_persistence.h"
#include "orvanta/searchdlg/page_search_opener.h"
#include "orvanta/searchdlg/searcher_dlg.h"
#include "orvanta/searchdlg/searcher_routines.h"
#include "orvanta/searchdlg/select_markers_dlg.h"
#include "orvanta/searchdlg/tests/dialog_test_support.h"
#include "platform/com/variant.h"
#include "platform/registry/winreg.h"
#include "platform/translation/dictionary_file.h"
#include "platform/translation/dictionary_source.h"
#include "platform/winwidgets/widget_handles.h"

namespace {

using namespace kv::orvanta;
using kv::test::Child;
using kv::test::NodeNamed;
using kv::test::Texts;
using kv::test::WhenModal;
using Rows = std::vector<std::pair<QString, QString>>;

// The FocusOut event is sent straight to the widget, so the dialog's leave-field handling runs
// without needing an active window or a real focus change.
void LoseFocus(QWidget* widget) {
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

// In the picker: checks the named tags and confirms.
void PickTags(QStringList names) {
    // This only registers the reaction; the click that opens the picker must come after it. The
    // names are captured by value because the callback runs after PickTags has returned.
    WhenModal<TSelectMarkersDlg>([names](TSelectMarkersDlg* picker) {
        for (const QString& name : names)
            picker->tree()->setStateIndex(NodeNamed(picker->tree(), name), 2);
        picker->accept();
    });
}

class SearcherTest : public kv::test::DialogTest {
protected:
    void openOn(TSearcherDlg& dialog, int32_t album = 5) {
        dialog.AlbumId = album;
        dialog.SetTessaly(unknown(server.get()));
    }
    bool savedSearchExists() {
        QByteArray bytes;
        // A blob that reads back but is empty counts as no saved search.
        return ReadCriteriaBlob(bytes) && !bytes.isEmpty();
    }
};

TEST_F(SearcherTest, SimpleSearchSendsEveryWordUnderAllTextFields) {
    struct Case {
        QString text;
        bool allProjects;
        Rows rows;
        int32_t album;
    };
    // Spaces split words and quotes keep a phrase together, while "all projects" sends album -1.
    // Text made only of delimiters sends zero rows, yet it is not empty, so the dialog still
    // accepts.
    const Case cases[] = {
        {"John \"Susan birthday\"", false, {{"9", "John"}, {"9", "Susan birthday"}}, 5},
        {"John", true, {{"9", "John"}}, -1},
        {" ;,", false, {}, 5},
    };
    for (const Case& c : cases) {
        TSearcherDlg dialog;
        openOn(dialog);
        WhenModal<TSearcherDlg>([&c](TSearcherDlg* shown) {
            Child<QLineEdit>(shown, "m_edtFSS")->setText(c.text);
            if (c.allProjects)
                Child<QRadioButton>(shown, "rbAllProjects")->setChecked(true);
            Child<QToolButton>(shown, "m_btnSimpleSearch")->click();
        });
        EXPECT_EQ(dialog.ShowModal(), QDialog::Accepted) << c.text.toStdString();
        ASSERT_FALSE(server->searches.empty());
        const kv::test::SearchCall& call = server->searches.back();
        EXPECT_EQ(call.criteria, c.rows) << c.text.toStdString();
        // The simple search leaves sub-albums at -1, like the other flags.
        EXPECT_EQ(std::tie(call.notExact, call.reserved1, call.subAlbums, call.albumId, call.reserved2),
                  std::make_tuple(-1, -1, -1, c.album, -1));
    }
    // Searches that ran leave their criteria stored.
    EXPECT_TRUE(savedSearchExists());
}

// An empty text gets an informational hint, and the dialog stays open until it is closed; closing
// yields Rejected and stores nothing.
TEST_F(SearcherTest, AnEmptySimpleTextShowsTheHintAndSendsNothing) {
    TSearcherDlg dialog;
    openOn(dialog);
    WhenModal<TSearcherDlg>([this](TSearcherDlg* shown) {
        Child<QToolButton>(shown, "m_btnSimpleSearch")->click();
        EXPECT_TRUE(shown->isVisible()) << "the dialog stays open";
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Enter text to search for (Multiple words separated with space).\r"
                                          "e.g. \"John Skiing\", \"Susan birthday\".");
        EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Information);
        Child<QPushButton>(shown, "m_btnClose")->click();
    });
    EXPECT_EQ(dialog.ShowModal(), QDialog::Rejected);
    EXPECT_TRUE(server->searches.empty());
    EXPECT_FALSE(savedSearchExists());
}

// Fills the advanced page: field words, two tags, size between 10 and 2 KB (swapped when the
// second edit is left), a date, sub-albums off.
const QDateTime kDate(QDate(2025, 12, 24), QTime(0, 0));

// Page 1 of m_pgcSearch is the advanced page. The picker reaction is registered before m_btnTags
// opens it, and date condition 1 uses only the From picker.
void FillAdvanced(TSearcherDlg* shown) {
    Child<QTabWidget>(shown, "m_pgcSearch")->setCurrentIndex(1);
    Child<QLineEdit>(shown, "m_edtFName")->setText("John Skiing");
    Child<QLineEdit>(shown, "m_edtFOwner")->setText("Susan");
    Child<QLineEdit>(shown, "m_edtFLocation")->setText("\"Alps, north\"");
    Child<QLineEdit>(shown, "m_edtFLabel")->setText("x");
    Child<QLineEdit>(shown, "m_edtFFileName")->setText("img");
    PickTags({"Family", "Zoo"});
    Child<QPushButton>(shown, "m_btnTags")->click();
    Child<QCheckBox>(shown, "m_chkSize")->setChecked(true);
    Child<QComboBox>(shown, "m_cmbSizeType")->setCurrentIndex(3);
    Child<QLineEdit>(shown, "m_edtSizeFrom")->setText("10");
    Child<QLineEdit>(shown, "m_edtSizeTo")->setText("2");
    // Leaving the To edit orders the two size bounds in the edits themselves, as the next two
    // checks show.
    LoseFocus(Child<QLineEdit>(shown, "m_edtSizeTo"));
    EXPECT_EQ(Child<QLineEdit>(shown, "m_edtSizeFrom")->text(), "2");
    EXPECT_EQ(Child<QLineEdit>(shown, "m_edtSizeTo")->text(), "10");
    Child<QCheckBox>(shown, "m_chkDate")->setChecked(true);
    Child<QComboBox>(shown, "m_cmbDateType")->setCurrentIndex(1);
    Child<QDateTimeEdit>(shown, "m_dpDateFrom")->setDateTime(kDate);
    Child<QCheckBox>(shown, "m_chkSearchSubalbums")->setChecked(false);
}

TEST_F(SearcherTest, AdvancedSearchSendsTheFieldsTagsAndConditions) {
    {
        TSearcherDlg dialog;
        openOn(dialog);
        dialog.StartPage = 1;
        WhenModal<TSearcherDlg>([](TSearcherDlg* shown) {
            FillAdvanced(shown);
            kv::test::Grab(shown, "searcher_dlg_advanced");
            Child<QPushButton>(shown, "m_btnAdvancedSearch")->click();
        });
        EXPECT_EQ(dialog.ShowModal(), QDialog::Accepted);
    }
    ASSERT_EQ(server->searches.size(), 1u);
    const kv::test::SearchCall& call = server->searches[0];
    // Each word of the name becomes its own PhotoName row, and the quoted location goes out as one
    // value without quotes. Family and Zoo go as KeywordId 1 and 8, the size as 2048|10240, and
    // the single-date row carries one value.
    const Rows expected = {{"PhotoName", "John"},  {"PhotoName", "Skiing"}, {"OwnerName", "Susan"},
                           {"Location", "Alps, north"}, {"Label", "x"},     {"ImagePath", "img"},
                           {"KeywordId", "1"},     {"KeywordId", "8"},     {"3", "2048|10240"},
                           {"5", FloatToStr(kv::DateFromDateTime(kDate))}};
    EXPECT_EQ(call.criteria, expected);
    // Sub-albums go as 0 because the box was unchecked.
    EXPECT_EQ(std::tie(call.notExact, call.reserved1, call.subAlbums, call.albumId, call.reserved2),
              std::make_tuple(-1, -1, 0, 5, -1));

    // A continued search comes back as it was left, tags with their subtrees.
    TSearcherDlg again;
    openOn(again);
    // The continued dialog restores the page, the texts as typed with their quotes, the tags with
    // their child nodes, and the visible To edit of the between condition.
    again.ContinuedSearch = true;
    WhenModal<TSearcherDlg>([](TSearcherDlg* shown) {
        EXPECT_EQ(Child<QTabWidget>(shown, "m_pgcSearch")->currentIndex(), 1);
        EXPECT_EQ(Child<QLineEdit>(shown, "m_edtFName")->text(), "John Skiing");
        EXPECT_EQ(Child<QLineEdit>(shown, "m_edtFLocation")->text(), "\"Alps, north\"");
        EXPECT_EQ(Texts(Child<QTreeWidget>(shown, "m_trvSelectedTags")),
                  QStringList({"Family", "  Anna", "  Ben", "    Ben junior", "  Cleo", "Zoo"}));
        EXPECT_TRUE(Child<QCheckBox>(shown, "m_chkSize")->isChecked());
        EXPECT_EQ(Child<QLineEdit>(shown, "m_edtSizeTo")->text(), "10");
        EXPECT_TRUE(Child<QLineEdit>(shown, "m_edtSizeTo")->isVisibleTo(shown));
        EXPECT_EQ(Child<QComboBox>(shown, "m_cmbDateType")->currentIndex(), 1);
        EXPECT_EQ(Child<QDateTimeEdit>(shown, "m_dpDateFrom")->dateTime(), kDate);
        EXPECT_FALSE(Child<QCheckBox>(shown, "m_chkSearchSubalbums")->isChecked());
        shown->reject();
    });
    EXPECT_EQ(again.ShowModal(), QDialog::Rejected);
}

// setText bypasses the key filter that would put a 0 back, so the empty size reaches the search
// and fails with an error message. Nothing is sent or saved, and rejecting the dialog reports no
// OK.
TEST_F(SearcherTest, ASizeThatIsNoNumberKeepsTheDialogOpenAndSendsNothing) {
    TSearcherDlg dialog;
    openOn(dialog);
    dialog.StartPage = 1;
    WhenModal<TSearcherDlg>([this](TSearcherDlg* shown) {
        Child<QCheckBox>(shown, "m_chkSize")->setChecked(true);
        Child<QLineEdit>(shown, "m_edtSizeFrom")->setText("");  // as a paste or a mouse cut leaves it
        Child<QPushButton>(shown, "m_btnAdvancedSearch")->click();
        EXPECT_TRUE(shown->isVisible());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "'' is not a valid integer value");
        EXPECT_EQ(messages.shown[0].type, kv::MsgDlgType::Error);
        shown->reject();
    });
    EXPECT_EQ(dialog.ShowModal(), QDialog::Rejected) << "no OK is reported";
    EXPECT_TRUE(server->searches.empty());
    EXPECT_FALSE(savedSearchExists());
}

TEST_F(SearcherTest, ContinuedSearchesStartFromWhatIsStored) {
    // store writes a state with both conditions at -1 and with both dates set, lets change adjust
    // it, and then saves it with the given tag ids.
    auto store = [](auto change, std::initializer_list<int32_t> tags) {
        TSearcherState state{};
        state.sizeCondition = -1;
        state.dateCondition = -1;
        state.dateFrom = state.dateTo = 46000;
        change(state);
        auto ids = NewIntList();
        for (int32_t id : tags)
            ids->Add(id);
        ASSERT_TRUE(SaveSearchCriteria(state, ids.get()));
    };
    // Show is used instead of ShowModal so that the checks run directly; reject closes the dialog
    // afterwards.
    auto showContinued = [this](kv::test::AlbumServer* on, std::function<void(TSearcherDlg*)> check) {
        TSearcherDlg dialog;
        dialog.AlbumId = 5;
        dialog.SetTessaly(unknown(on));
        dialog.ContinuedSearch = true;
        dialog.Show();
        check(&dialog);
        dialog.reject();
    };

    // Only tags, on the advanced page: the Search button is on; tags the server lost are left out.
    store([](TSearcherState& s) { s.advancedPage = 1; }, {99, 2});
    showContinued(server.get(), [](TSearcherDlg* shown) {
        EXPECT_EQ(Texts(Child<QTreeWidget>(shown, "m_trvSelectedTags")), QStringList({"Travel", "  Alps"}));
        EXPECT_TRUE(Child<QPushButton>(shown, "m_btnAdvancedSearch")->isEnabled());
        EXPECT_EQ(Child<QTabWidget>(shown, "m_pgcSearch")->currentIndex(), 1);
    });

    // Only unknown tags: no tag node, no KeywordId row.
    store([](TSearcherState& s) { PutFieldText(s.name, sizeof s.name, "John"); s.advancedPage = 1; }, {99});
    showContinued(server.get(), [this](TSearcherDlg* shown) {
        // With no known tag, the tree shows its placeholder node, tagsSelected is false, and the
        // search sends only the name row.
        EXPECT_EQ(Texts(Child<QTreeWidget>(shown, "m_trvSelectedTags")), QStringList({"No tags selected"}));
        EXPECT_FALSE(shown->tagsSelected());
        Child<QPushButton>(shown, "m_btnAdvancedSearch")->click();
        EXPECT_EQ(lastCriteria(), Rows({{"PhotoName", "John"}}));
    });

    // A server without the newer tag interface lists the tags through the older one.
    auto older = makeServer({.marker2 = false});
    store([](TSearcherState&) {}, {2});
    showContinued(older.get(), [&older](TSearcherDlg* shown) {
        EXPECT_EQ(Texts(Child<QTreeWidget>(shown, "m_trvSelectedTags")), QStringList({"Travel", "  Alps"}));
        EXPECT_TRUE(older->calls.contains("IMarker1.GetKeywords(-1)"));
    });

    // A damaged value opens a cleared form on the simple page.
    store([](TSearcherState& s) { PutFieldText(s.name, sizeof s.name, "John"); s.advancedPage = 1; }, {});
    QByteArray bytes;
    ASSERT_TRUE(ReadCriteriaBlob(bytes));
    // A criteria blob whose version byte no longer matches is treated as unusable, so the form
    // opens cleared on the simple page with the advanced search disabled.
    bytes[4] = 2;  // version 2
    ASSERT_TRUE(WriteCriteriaBlob(bytes));
    showContinued(server.get(), [](TSearcherDlg* shown) {
        EXPECT_EQ(Child<QTabWidget>(shown, "m_pgcSearch")->currentIndex(), 0);
        EXPECT_EQ(Child<QLineEdit>(shown, "m_edtFName")->text(), "");
        EXPECT_FALSE(Child<QPushButton>(shown, "m_btnAdvancedSearch")->isEnabled());
    });
}

// Once Zoo is chosen, a picker whose keyword call fails shows the server's error text and leaves
// the selection untouched.
TEST_F(SearcherTest, APickerThatFailsToLoadKeepsTheSelection) {
    TSearcherDlg dialog;
    openOn(dialog);
    dialog.StartPage = 1;
    dialog.Show();
    PickTags({"Zoo"});
    Child<QPushButton>(&dialog, "m_btnTags")->click();
    ASSERT_TRUE(dialog.tagsSelected());

    server->keywordsCallFailure = E_FAIL;
    server->lastErrorText = "Tag table is locked.";
    Child<QPushButton>(&dialog, "m_btnTags")->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Tag table is locked.");
    EXPECT_EQ(Texts(Child<QTreeWidget>(&dialog, "m_trvSelectedTags")), QStringList({"Zoo"}));

    server->keywordsCallFailure = S_OK;
    // The call succeeds but the server reports a failure, so the picker opens empty; accepting
    // that empty picker still keeps the earlier selection.
    server->keywordsResult = int32_t(0x80004005);  // reported by the server: the picker shows empty
    WhenModal<TSelectMarkersDlg>([](TSelectMarkersDlg* picker) { picker->accept(); });
    Child<QPushButton>(&dialog, "m_btnTags")->click();
    EXPECT_EQ(Texts(Child<QTreeWidget>(&dialog, "m_trvSelectedTags")), QStringList({"Zoo"}));
    EXPECT_TRUE(dialog.tagsSelected());
    dialog.reject();
}

TEST_F(SearcherTest, TextsFollowTheLanguageSetting) {
    struct Case {
        const char* language;
        int32_t album;
        const char* searchFor;
        const char* subAlbums;
        QString caption;
    };
    // Languages "0", "1", "-1" and empty keep the native texts, and "7" uses the translated ones.
    // With language 7, album -1 gets the plain "Searcher" title instead of a "Searching" one.
    const Case cases[] = {
        {"0", 5, "Search For:", "Include sub-projects", "Searching Holidays"},
        {"1", 5, "Search For:", "Include sub-projects", "Searching Holidays"},
        {"-1", 5, "Search For:", "Include sub-projects", "Searching Holidays"},
        {"", 5, "Search For:", "Include sub-projects", "Searching Holidays"},
        {"7", 5, "Search for:", "Include subalbums", "Searching Holidays"},
        {"7", -2, "Search for:", "Include subalbums", "Searching Search Results"},
        {"7", -1, "Search for:", "Include subalbums", "Searcher"},
    };
    for (const Case& c : cases) {
        RegSetLanguage(c.language);
        TSearcherDlg dialog;
        openOn(dialog, c.album);
        dialog.Show();
        EXPECT_EQ(Child<QLabel>(&dialog, "m_labFSS")->text(), c.searchFor) << c.language;
        EXPECT_EQ(Child<QCheckBox>(&dialog, "m_chkSearchSubalbums")->text(), c.subAlbums) << c.language;
        EXPECT_EQ(dialog.windowTitle(), c.caption) << c.language << " " << c.album;
        if (c.album == 5 && QString(c.language) == "0")
            kv::test::Grab(&dialog, "searcher_dlg_simple");
        dialog.reject();
    }
}

// Start page 2, the last argument, opens the picker before the dialog, so the picker's reaction is
// registered first. The dialog then shows Zoo as chosen, and the search sends its id 8 and returns
// 0.
TEST_F(SearcherTest, StartPageTwoOpensThePickerFirst) {
    PickTags({"Zoo"});
    WhenModal<TSearcherDlg>([](TSearcherDlg* shown) {
        EXPECT_EQ(Texts(Child<QTreeWidget>(shown, "m_trvSelectedTags")), QStringList({"Zoo"}));
        Child<QPushButton>(shown, "m_btnAdvancedSearch")->click();
    });
    EXPECT_EQ(ShowPageSearchModal(5, unknown(server.get()), 0, false, 2), 0);
    EXPECT_EQ(lastCriteria(), Rows({{"KeywordId", "8"}}));

    // When the picker cannot load, the whole showing ends with E_FAIL.
    server->keywordsCallFailure = E_FAIL;
    EXPECT_EQ(ShowPageSearchModal(5, unknown(server.get()), 0, false, 2), E_FAIL)
        << "a picker that cannot load stops the showing";
}

TEST_F(SearcherTest, ConditionEditsKeepTheirValuesUsable) {
    TSearcherDlg dialog;
    openOn(dialog);
    dialog.StartPage = 1;
    dialog.Show();
    Child<QCheckBox>(&dialog, "m_chkSize")->setChecked(true);
    auto* from = Child<QLineEdit>(&dialog, "m_edtSizeFrom");
    from->setFocus();
    from->end(false);
    // Only digits get into the edit, and they are appended after the 0 the edit already holds,
    // which gives "012".
    for (const char* typed : {"1", "x", "2", "-", " "}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(typed));
        QApplication::sendEvent(from, &key);
    }
    EXPECT_EQ(from->text(), "012") << "only digits are typed in";
    for (int i = 0; i < 3; ++i) {
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
        QApplication::sendEvent(from, &backspace);
    }
    // Once the edit is emptied, the 0 comes back selected, so the next digit typed replaces it.
    EXPECT_EQ(from->text(), "0") << "an emptied size edit gets its 0 back";
    EXPECT_EQ(from->selectedText(), "0");

    // Leaving a date picker of a "between" condition puts the two dates in order.
    Child<QCheckBox>(&dialog, "m_chkDate")->setChecked(true);
    Child<QComboBox>(&dialog, "m_cmbDateType")->setCurrentIndex(3);
    EXPECT_TRUE(Child<QDateTimeEdit>(&dialog, "m_dpDateTo")->isVisibleTo(&dialog));
    const QDateTime early(QDate(2024, 1, 1), QTime(8, 0)), late(QDate(2024, 1, 1), QTime(9, 0));
    Child<QDateTimeEdit>(&dialog, "m_dpDateFrom")->setDateTime(late);
    Child<QDateTimeEdit>(&dialog, "m_dpDateTo")->setDateTime(early);
    // With the between condition, leaving either date picker puts the two dates in order;
    // condition 0 hides the To picker again.
    LoseFocus(Child<QDateTimeEdit>(&dialog, "m_dpDateFrom"));
    EXPECT_EQ(Child<QDateTimeEdit>(&dialog, "m_dpDateFrom")->dateTime(), early);
    EXPECT_EQ(Child<QDateTimeEdit>(&dialog, "m_dpDateTo")->dateTime(), late);
    Child<QComboBox>(&dialog, "m_cmbDateType")->setCurrentIndex(0);
    EXPECT_FALSE(Child<QDateTimeEdit>(&dialog, "m_dpDateTo")->isVisibleTo(&dialog));
    dialog.reject();
}

TEST_F(SearcherTest, ADictionaryBesideTheManagerTranslatesTheDialogAndThePicker) {
    QDir folder(this->folder());
    folder.mkpath("languages");
    kv::WriteDictionary(kv::ParseDictionarySource(R"(native 1 "English"
language 7 "Deutsch"
text "Search for:"
  7 "Suchen nach:"
text "Searching %s"
  7 "Suche in %s"
text "Search Results"
  7 "Suchergebnisse"
text "My Tags"
  7 "Meine Stichwörter"
)", "searcher"), folder.filePath("languages/Searcher.mld"));
    HKEY key = 0;
    // GetSearcherDictionary resolves the languages folder from the parent of the Manager path
    // stored here, so the file written above is the one it must return.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Kestrova\\Manager", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetString(key, "Path", folder.filePath("Manager"));
    RegCloseKey(key);
    RegSetLanguage("7");
    EXPECT_EQ(GetSearcherDictionary(), folder.filePath("languages/Searcher.mld"));

    TSearcherDlg dialog;
    openOn(dialog, -2);
    // Start page 2 shows the picker during Show, with its root node translated; its title has no
    // entry in the dictionary and stays native.
    dialog.StartPage = 2;
    WhenModal<TSelectMarkersDlg>([](TSelectMarkersDlg* picker) {
        EXPECT_EQ(picker->tree()->topLevelItem(0)->text(0), "Meine Stichwörter");
        EXPECT_EQ(picker->windowTitle(), "Tags") << "a text the dictionary lacks stays native";
        picker->reject();
    });
    dialog.Show();
    EXPECT_EQ(Child<QLabel>(&dialog, "m_labFSS")->text(), "Suchen nach:");
    // The title fills the translated "Searching %s" with the translated name of album -2.
    EXPECT_EQ(dialog.windowTitle(), "Suche in Suchergebnisse");
    dialog.reject();
}

class ModelessSearch : public SearcherTest {
protected:
    kv::test::MessageSink sink;
    HWND notify() { return kv::HandleOf(&sink); }
    // received polls until the sink holds exactly the given sequence, so both an extra message and
    // a missing one make it fail.
    bool received(std::vector<UINT> messages) {
        return kv::test::WaitUntil([&] { return sink.received == messages; });
    }
};

TEST_F(ModelessSearch, ASuccessfulSearchPostsDoneThenClosed) {
    ModelessPageSearch page;
    ASSERT_EQ(page.ShowNM(5, unknown(server.get()), notify(), false), 0);
    ASSERT_TRUE(page.dialog() && page.dialog()->isVisible());
    auto* text = Child<QLineEdit>(page.dialog(), "m_edtFSS");
    text->setText("John");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    // The Enter key event is accepted, so it does not travel further to the dialog's default
    // button.
    QApplication::sendEvent(text, &enter);  // Enter in the text runs the simple search
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(lastCriteria(), Rows({{"9", "John"}}));
    EXPECT_TRUE(received({WM_SEARCHDONE, WM_SEARCHCLOSED}));
    // The modeless dialog is only hidden after a search; CloseNM frees it, and dialog() then
    // returns null.
    EXPECT_FALSE(page.dialog()->isVisible()) << "closing only hides it";
    EXPECT_TRUE(savedSearchExists());
    EXPECT_EQ(page.CloseNM(), 0);
    EXPECT_EQ(page.dialog(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(sink.received.size(), 2u) << "a hidden dialog posts nothing more when freed";
}

TEST_F(ModelessSearch, AFailedSearchShowsTheServersReasonAndPostsOnlyClosed) {
    // A failing result of 5 posts only the closed message and shows the server's text under a
    // fixed lead-in, while the criteria are stored all the same.
    server->searchResult = 5;
    server->lastErrorText = "Disk full.";
    ModelessPageSearch page;
    ASSERT_EQ(page.ShowNM(5, unknown(server.get()), notify(), false), 0);
    Child<QLineEdit>(page.dialog(), "m_edtFSS")->setText("John");
    Child<QToolButton>(page.dialog(), "m_btnSimpleSearch")->click();
    EXPECT_TRUE(received({WM_SEARCHCLOSED}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Unable to start the search. \rSearch engine returned with error:\r\rDisk full.");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_TRUE(savedSearchExists()) << "a failed search is still saved";
}

TEST_F(ModelessSearch, OpeningAgainClosesTheFirstAndABadServerFailsCleanly) {
    ModelessPageSearch page;
    ASSERT_EQ(page.ShowNM(5, unknown(server.get()), notify(), false), 0);
    QPointer<TSearcherDlg> first = page.dialog();
    // Showing again destroys the first dialog, which QPointer detects, and that first dialog posts
    // its closed message.
    ASSERT_EQ(page.ShowNM(5, unknown(server.get()), notify(), false), 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(received({WM_SEARCHCLOSED}));

    auto noSearch = makeServer({.search2 = false});
    // A server without the search interface makes ShowNM fail with E_FAIL and leave no dialog.
    // CloseNM still returns 0, and two closed messages have arrived by then.
    EXPECT_EQ(page.ShowNM(5, unknown(noSearch.get()), notify(), false), E_FAIL);
    EXPECT_EQ(page.dialog(), nullptr);
    EXPECT_EQ(page.CloseNM(), 0);
    EXPECT_TRUE(received({WM_SEARCHCLOSED, WM_SEARCHCLOSED}));
}

// Destroying the ModelessPageSearch with its dialog still visible closes it and posts the closed
// message.
TEST_F(ModelessSearch, ReleasingTheObjectClosesAVisibleDialog) {
    {
        ModelessPageSearch page;
        ASSERT_EQ(page.ShowNM(5, unknown(server.get()), notify(), false), 0);
    }
    EXPECT_TRUE(received({WM_SEARCHCLOSED}));
}

TEST_F(SearcherTest, ModalShowAnswersOneWhenClosedAndZeroAfterASearch) {
    WhenModal<TSearcherDlg>([](TSearcherDlg* shown) { Child<QPushButton>(shown, "m_btnClose")->click(); });
    // Closing without a search returns 1, and a search returns 0 even when the server fails it.
    // Failures while preparing, such as the album-name call or a missing search interface, return
    // E_FAIL.
    EXPECT_EQ(ShowPageSearchModal(5, unknown(server.get()), 0, false), 1);

    WhenModal<TSearcherDlg>([](TSearcherDlg* shown) {
        Child<QLineEdit>(shown, "m_edtFSS")->setText("John");
        Child<QToolButton>(shown, "m_btnSimpleSearch")->click();
    });
    EXPECT_EQ(ShowPageSearchModal(5, unknown(server.get()), 0, false, 0), 0);

    // A failed search ends the modal dialog with OK as well.
    server->searchResult = 3;
    WhenModal<TSearcherDlg>([](TSearcherDlg* shown) {
        Child<QLineEdit>(shown, "m_edtFSS")->setText("John");
        Child<QToolButton>(shown, "m_btnSimpleSearch")->click();
    });
    EXPECT_EQ(ShowPageSearchModal(5, unknown(server.get()), 0, false), 0);

    server->albumNameCallFailure = E_FAIL;
    EXPECT_EQ(ShowPageSearchModal(5, unknown(server.get()), 0, false), E_FAIL) << "a failure while preparing";
    auto noSearch = makeServer({.search2 = false});
    EXPECT_EQ(ShowPageSearchModal(5, unknown(noSearch.get()), 0, false), E_FAIL);
}

}  // namespace
