/*
 * Exercises the translator's process-wide dictionary and its last-error text through the public
 * routines, using dictionary files written once into a sandbox folder. files() builds a
 * two-language dictionary, a one-language dictionary, a damaged copy and a name that is never
 * created. The fixture resets module state around each test, so results do not depend on test
 * order. The tests check return codes, pass-through of untranslated text, the code that prefixes
 * each failure, and that TranslateWithFile never disturbs the dictionary opened by
 * StartTranslation.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "orvanta/translator/last_error.h"
#include "orvanta/translator/translator.h"
#include "platform/com/hresult.h"
#include "platform/translation/dictionary_file.h"
#include "platform/translation/dictionary_source.h"
#include "tests/support/sandbox.h"

namespace {

using namespace kv::orvanta;

struct Files {
    QString searcher;  // German 2, French 3
    QString other;     // Dutch 4
    QString missing;
    QString damaged;
};

const Files& files() {
    // A lambda initialises a function-local static on first call, so all tests share the same
    // files and they are written once per process; Missing.mld is named but never written.
    static const Files f = [] {
        const QDir dir(kv::test::Sandbox::instance().makeFolder("translator"));
        Files made{dir.filePath("Searcher.mld"), dir.filePath("Other.mld"), dir.filePath("Missing.mld"),
                   dir.filePath("Damaged.mld")};
        kv::WriteDictionary(kv::ParseDictionarySource(R"(native 1 "English"
language 2 "Deutsch"
language 3 "Français"
text "Search"
  2 "Suchen"
  3 "Rechercher"
)", "searcher"), made.searcher);
        kv::WriteDictionary(kv::ParseDictionarySource(R"(native 1 "English"
language 4 "Nederlands"
text "Search"
  4 "Zoeken"
)", "other"), made.other);
        QFile damaged(made.damaged);
        damaged.open(QIODevice::WriteOnly);
        // The damaged file is the encoded searcher dictionary with its last 3 bytes cut off, so
        // truncation is the only thing that sets it apart from a good file.
        damaged.write(kv::EncodeDictionary(kv::ReadDictionary(made.searcher)).chopped(3));
        return made;
    }();
    return f;
}

QString translate(HRESULT* result = nullptr) {
    // Preset so that a test would notice if TranslateString left its output untouched.
    QString out = "unset";
    const HRESULT hr = TranslateString("Search", out);
    if (result)
        *result = hr;
    return out;
}

// The dictionary and the last-error text are process-wide: each test starts as a freshly loaded
// module would, whatever ran before it.
class Translator : public ::testing::Test {
protected:
    void SetUp() override { FinalizeTranslator(); }
    void TearDown() override { FinalizeTranslator(); }
};

TEST_F(Translator, ResultsAndTheLastErrorText) {
    EXPECT_EQ(GetLastErrorText(), "");

    HRESULT hr = 0;
    EXPECT_EQ(translate(&hr), "Search");
    // Before any start, the text passes through unchanged with S_FALSE, and stopping with nothing
    // open also answers S_FALSE.
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(StopTranslation(), S_FALSE);

    EXPECT_EQ(StartTranslation(files().missing, 2), E_FAIL);
    EXPECT_TRUE(GetLastErrorText().startsWith("(2502) Cannot open dictionary '" + files().missing + "'"))
        << GetLastErrorText().toStdString();
    EXPECT_EQ(translate(&hr), "Search");
    EXPECT_EQ(hr, S_FALSE) << "no dictionary stays open after a failed start";
    const QString firstFailure = GetLastErrorText();

    ASSERT_EQ(StartTranslation(files().searcher, 2), S_OK);
    EXPECT_EQ(translate(&hr), "Suchen");
    EXPECT_EQ(hr, S_OK);
    QString out;
    // A text missing from the dictionary still succeeds and comes back unchanged.
    EXPECT_EQ(TranslateString("Not listed", out), S_OK);
    EXPECT_EQ(out, "Not listed");
    EXPECT_EQ(GetLastErrorText(), firstFailure) << "a success keeps the last failure";

    EXPECT_EQ(StopTranslation(), S_OK);
    EXPECT_EQ(StopTranslation(), S_FALSE);

    const struct {
        QString file;
        int32_t language;
        const char* message;
    } failures[] = {
        {files().damaged, 2, "(2502) Dictionary '%1' is damaged"},
        {files().searcher, 9, "(2502) Language 9 is not in dictionary '%1'"},
    };
    // Each failure is matched by prefix and followed by a stop that answers S_FALSE, which shows
    // that a failed start leaves no dictionary behind.
    for (const auto& f : failures) {
        EXPECT_EQ(StartTranslation(f.file, f.language), E_FAIL);
        EXPECT_TRUE(GetLastErrorText().startsWith(QString::fromLatin1(f.message).arg(f.file)))
            << GetLastErrorText().toStdString();
        EXPECT_EQ(StopTranslation(), S_FALSE);
    }
}

TEST_F(Translator, TranslateWithFileLeavesTheSharedDictionaryAlone) {
    ASSERT_EQ(StartTranslation(files().searcher, 2), S_OK);

    QString out = "unset";
    EXPECT_EQ(TranslateWithFile(files().searcher, 3, "Search", out), S_OK);
    EXPECT_EQ(out, "Rechercher");
    EXPECT_EQ(TranslateWithFile(files().other, 4, "Search", out), S_OK);
    EXPECT_EQ(out, "Zoeken");
    EXPECT_EQ(TranslateWithFile(files().missing, 2, "Search", out), E_FAIL);
    // On failure the output is cleared rather than left at the previous translation.
    EXPECT_EQ(out, "");
    EXPECT_TRUE(GetLastErrorText().startsWith("(2500) Cannot open dictionary")) << GetLastErrorText().toStdString();

    HRESULT hr = 0;
    EXPECT_EQ(translate(&hr), "Suchen");
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(StopTranslation(), S_OK);
}

TEST_F(Translator, StartReplacesTheOpenDictionaryAndModuleEndClearsAll) {
    ASSERT_EQ(StartTranslation(files().searcher, 3), S_OK);
    // A second start replaces the first without an explicit stop in between.
    ASSERT_EQ(StartTranslation(files().other, 4), S_OK);
    EXPECT_EQ(translate(), "Zoeken");
    // The native language numbers are served by any dictionary.
    ASSERT_EQ(StartTranslation(files().searcher, 0), S_OK);
    EXPECT_EQ(translate(), "Search");

    // The return value is ignored; only the recorded error matters, so that FinalizeTranslator can
    // be shown to clear it.
    StartTranslation(files().missing, 2);
    ASSERT_FALSE(GetLastErrorText().isEmpty());
    ASSERT_EQ(StartTranslation(files().other, 4), S_OK);
    FinalizeTranslator();
    EXPECT_EQ(GetLastErrorText(), "");
    EXPECT_EQ(StopTranslation(), S_FALSE);
}

TEST(LastError, FormatsCodeAndMessage) {
    EXPECT_EQ(FormatErrorText(2503, "Out of memory"), "(2503) Out of memory");
    SetLastErrorText("x");
    EXPECT_EQ(GetLastErrorText(), "x");
    // Leaves the shared text empty again for whichever test runs next.
    SetLastErrorText("");
}

}  // namespace
