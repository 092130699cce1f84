/*
 * Checks that TranslateForm rewrites a dialog's captions, hints and list items from a compiled
 * dictionary, and that the native texts are restored. Each test compiles a small dictionary source
 * into a sandbox file and opens it. It then translates a Form into the chosen language with a
 * chosen set of text kinds, and compares the widget texts read back. Switching language, choosing
 * kinds of text, texts the program changed after translating, and an unopened dictionary are each
 * tested.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/translation/dictionary_file.h"
#include "platform/translation/dictionary_source.h"
#include "platform/translation/form_translator.h"
#include "tests/support/sandbox.h"

namespace {

// Language 3 lacks some texts, such as "Include sub-projects", both tooltips and "Artist", so
// those fall back to native. "unknown" and "Memo" appear in no language, and "Name:" is the same
// in German.
const char* const kSource = R"(native 1 "English"
language 2 "Deutsch"
language 3 "Nederlands"
text "Tags"
  2 "Stichwörter"
  3 "Labels"
text "Name:"
  2 "Name:"
  3 "Naam:"
text "&OK"
  2 "&Gut"
  3 "&Goed"
text "Include sub-projects"
  2 "Unterprojekte einschließen"
text "Details"
  2 "Einzelheiten"
  3 "Bijzonderheden"
text "&File"
  2 "&Datei"
  3 "&Bestand"
text "&Open..."
  2 "Ö&ffnen..."
  3 "&Openen..."
text "Close the window without searching"
  2 "Fenster schließen, ohne zu suchen"
text "Open a picture"
  2 "Ein Bild öffnen"
text "smaller than"
  2 "kleiner als"
  3 "kleiner dan"
text "Artist"
  2 "Künstler"
)";

// The dialog is declared first, so it exists before the children that take it as parent, and its
// destruction deletes them. The combo and list sit inside the group box, so nested widgets must be
// reached too.
struct Form {
    QDialog dialog;
    QLabel* label = new QLabel("Name:", &dialog);
    QPushButton* ok = new QPushButton("&OK", &dialog);
    QCheckBox* check = new QCheckBox("Include sub-projects", &dialog);
    QGroupBox* group = new QGroupBox("Details", &dialog);
    QMenuBar* bar = new QMenuBar(&dialog);
    QMenu* file = bar->addMenu("&File");
    QAction* open = file->addAction("&Open...");
    QComboBox* combo = new QComboBox(group);
    QListWidget* list = new QListWidget(group);

    Form() {
        dialog.setWindowTitle("Tags");
        ok->setToolTip("Close the window without searching");
        open->setToolTip("Open a picture");
        file->addSeparator();
        combo->addItems({"smaller than", "unknown"});
        list->addItems({"Artist", "Memo"});
    }

    // The order matches kNative and the expected lists in the tests.
    QStringList texts() const {
        return {dialog.windowTitle(), label->text(), ok->text(), check->text(), group->title(),
                file->title(), open->text(), ok->toolTip(), open->toolTip(), combo->itemText(0),
                combo->itemText(1), list->item(0)->text(), list->item(1)->text()};
    }
};

class FormTranslatorTest : public ::testing::Test {
protected:
    // Every test opens a freshly written file, so no state carries over between tests.
    void SetUp() override {
        const QDir dir(kv::test::Sandbox::instance().makeFolder("form"));
        const QString path = dir.filePath("Form.mld");
        kv::WriteDictionary(kv::ParseDictionarySource(QString::fromUtf8(kSource), "src"), path);
        dictionary.setFileName(path);
        dictionary.open();
    }
    // By default all three kinds of text are translated. The language is set before TranslateForm
    // reads the dictionary.
    void translateInto(int language, kv::FormTexts texts = kv::FormTexts(kv::FormText::Captions) |
                                                           kv::FormText::Hints | kv::FormText::Items) {
        dictionary.setLanguage(language);
        kv::TranslateForm(&form.dialog, dictionary, texts);
    }

    kv::BinaryDictionary dictionary;
    Form form;
};

const QStringList kNative = {"Tags", "Name:", "&OK", "Include sub-projects", "Details", "&File", "&Open...",
                             "Close the window without searching", "Open a picture", "smaller than", "unknown",
                             "Artist", "Memo"};

TEST_F(FormTranslatorTest, TranslatesCaptionsHintsAndItemsAndSwitchesLanguageAgain) {
    translateInto(2);
    EXPECT_EQ(form.texts(), (QStringList{"Stichwörter", "Name:", "&Gut", "Unterprojekte einschließen",
                                         "Einzelheiten", "&Datei", "Ö&ffnen...", "Fenster schließen, ohne zu suchen",
                                         "Ein Bild öffnen", "kleiner als", "unknown", "Künstler", "Memo"}));

    // The next language starts from the native texts, not from the German ones; a text the
    // dictionary lacks for that language is native again.
    translateInto(3);
    EXPECT_EQ(form.texts(), (QStringList{"Labels", "Naam:", "&Goed", "Include sub-projects", "Bijzonderheden",
                                         "&Bestand", "&Openen...", "Close the window without searching",
                                         "Open a picture", "kleiner dan", "unknown", "Artist", "Memo"}));
    // Language 0 is not declared in the source, so every text goes back to native.
    translateInto(0);
    EXPECT_EQ(form.texts(), kNative);
}

TEST_F(FormTranslatorTest, OnlyTheChosenKindsOfText) {
    translateInto(2, kv::FormText::Captions);
    EXPECT_EQ(form.ok->text(), "&Gut");
    EXPECT_EQ(form.ok->toolTip(), "Close the window without searching");
    EXPECT_EQ(form.combo->itemText(0), "smaller than");

    // This second pass adds hints and items. Only the German tooltip and combo item are checked
    // here.
    translateInto(2, kv::FormTexts(kv::FormText::Hints) | kv::FormText::Items);
    EXPECT_EQ(form.ok->toolTip(), "Fenster schließen, ohne zu suchen");
    EXPECT_EQ(form.combo->itemText(0), "kleiner als");
}

TEST_F(FormTranslatorTest, TextsTheProgramChangedAreTheirOwnNativeTexts) {
    translateInto(2);
    form.label->setText("Tags");              // set by the program after translating
    form.combo->setItemText(0, "Artist");     // and a list refilled
    form.list->clear();
    form.list->addItems({"Details"});
    // "Tags" is now the label's native text, so Dutch gives "Labels". The refilled list's
    // "Details" gives "Bijzonderheden".
    translateInto(3);
    EXPECT_EQ(form.label->text(), "Labels");
    EXPECT_EQ(form.combo->itemText(0), "Artist");  // no Dutch text for it
    EXPECT_EQ(form.list->item(0)->text(), "Bijzonderheden");

    // The dictionary is never opened and the default kinds of text are used. Each text returns to
    // its native form, including the "Details" the program set rather than the form's original
    // "Artist".
    kv::BinaryDictionary closed;
    kv::TranslateForm(&form.dialog, closed);
    EXPECT_EQ(form.dialog.windowTitle(), "Tags");
    EXPECT_EQ(form.list->item(0)->text(), "Details");
}

}  // namespace
