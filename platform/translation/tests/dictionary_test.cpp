/*
 * Tests the dictionary tool, the source parser, the .mld reader and writer, and BinaryDictionary.
 * The tool tests run mldc as a child process from the folder in KV_BUILD_BIN. They check its exit
 * code, which stream gets its message, and that a failure leaves no output file; the round trip
 * compares the compiled file with an in-process parse of the same source. The file tests build
 * damaged files with Bytes, so each case breaks one rule under a valid checksum, and check that
 * the error names both the file and the reason. Each test works in its own Sandbox folder.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/translation/binary_dictionary.h"
#include "platform/translation/crc32.h"
#include "platform/translation/dictionary_error.h"
#include "platform/translation/dictionary_file.h"
#include "platform/translation/dictionary_source.h"
#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"

namespace {

// Covers comments, blank lines, indented translations, a trailing blank inside quotes followed by
// a comment, every escape but \n, an entry with one of two translations, one with none, and a
// non-ASCII language name.
const char* const kSource = R"(# Search dialog
native 1 "English"
language 2 "Deutsch"
language 3 "Français"

text "Search"
    2 "Suchen"
    3 "Rechercher"
text "Unable to start the search. "   # trailing blank kept
    2 "Die Suche kann nicht starten. "
text "Say \"hi\"\r\tnow\\"
    3 "Dis \"salut\""
text "Only native"
)";

// mldc is looked for in the folder named by KV_BUILD_BIN.
QString mldc() { return QDir(qEnvironmentVariable("KV_BUILD_BIN")).filePath("mldc"); }

TEST(DictionaryTool, CompiledDictionaryReadsBackAsTheSource) {
    const QDir dir(kv::test::Sandbox::instance().makeFolder("tool-roundtrip"));
    kv::test::WriteFile(dir.filePath("searcher.txt"), kSource);

    QProcess tool;
    tool.start(mldc(), {dir.filePath("searcher.txt"), dir.filePath("Searcher.mld")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const kv::Dictionary read = kv::ReadDictionary(dir.filePath("Searcher.mld"));
    // The compiled file must equal a direct parse of the source; the name "x" only labels errors.
    EXPECT_EQ(read, kv::ParseDictionarySource(QString::fromUtf8(kSource), "x"));
    EXPECT_EQ(read.nativeLanguage(), (kv::DictionaryLanguage{1, "English"}));
    // languages() holds the two "language" declarations in order and not the native one, so [1] is
    // language 3.
    ASSERT_EQ(read.languages().size(), 2);
    EXPECT_EQ(read.languages()[1], (kv::DictionaryLanguage{3, QString::fromUtf8("Français")}));
    EXPECT_EQ(read.translate("Search", 3), "Rechercher");
    EXPECT_EQ(read.translate("Unable to start the search. ", 2), "Die Suche kann nicht starten. ");
    EXPECT_EQ(read.translate("Say \"hi\"\r\tnow\\", 3), "Dis \"salut\"");
    // A missing translation, a missing entry and the native language give the native text.
    EXPECT_EQ(read.translate("Say \"hi\"\r\tnow\\", 2), "Say \"hi\"\r\tnow\\");
    EXPECT_EQ(read.translate("Only native", 2), "Only native");
    EXPECT_EQ(read.translate("Not listed", 2), "Not listed");
    EXPECT_EQ(read.translate("Search", 1), "Search");
    // Language 0 is not declared, yet it also gives the native text.
    EXPECT_EQ(read.translate("Search", 0), "Search");
}

TEST(DictionaryTool, HelpUsageErrorsAndBadSourcesAreReportedAndWriteNothing) {
    const QDir dir(kv::test::Sandbox::instance().makeFolder("tool-bad"));
    kv::test::WriteFile(dir.filePath("bad.txt"), "native 1 \"English\"\ntext \"Search\"\n  4 \"Suchen\"\n");
    // The third line holds a Latin-1 byte rather than UTF-8.
    kv::test::WriteFile(dir.filePath("latin1.txt"), "native 1 \"English\"\ntext \"Search\"\ntext \"Caf\xE9\"\n");
    const struct {
        QStringList arguments;
        int exitCode;
        bool onStandardOutput;
        QString text;
    } cases[] = {
        {{"--help"}, 0, true, "usage: mldc <source.txt> <output.mld>"},
        {{"-h"}, 0, true, "usage: mldc <source.txt> <output.mld>"},
        {{}, 1, false, "usage: mldc"},
        {{"--verbose", dir.filePath("out.mld")}, 1, false, "usage: mldc"},
        {{dir.filePath("bad.txt"), dir.filePath("out.mld")}, 1, false, dir.filePath("bad.txt") + ":3: language 4 is not declared"},
        {{dir.filePath("latin1.txt"), dir.filePath("out.mld")}, 1, false, dir.filePath("latin1.txt") + ":3: the line is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        QProcess tool;
        tool.start(mldc(), c.arguments);
        ASSERT_TRUE(tool.waitForFinished(30000));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE((c.onStandardOutput ? out : err).contains(c.text)) << out.toStdString() << err.toStdString();
        // The message goes to one stream only; the other must stay empty.
        EXPECT_TRUE((c.onStandardOutput ? err : out).isEmpty()) << out.toStdString() << err.toStdString();
    }
    // None of the failing cases creates out.mld.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.mld")));
}

// Many entries in many languages, almost none of them translated: each untranslated text used
// to cost a string per language in memory, gigabytes before the tool found the output too large.
TEST(DictionaryTool, UntranslatedEntriesCostNoMemoryPerLanguage) {
    const QDir dir(kv::test::Sandbox::instance().makeFolder("tool-sparse"));
    QByteArray source = "native 1 \"English\"\n";
    // 255 more languages (2 to 256) and 300,000 entries, only the last of which is translated,
    // into language 256.
    for (int language = 2; language <= 256; ++language)
        source += "language " + QByteArray::number(language) + " \"L" + QByteArray::number(language) + "\"\n";
    for (int entry = 0; entry < 300'000; ++entry)
        source += "text \"" + QByteArray::number(entry) + "\"\n";
    source += "  256 \"last\"\n";
    kv::test::WriteFile(dir.filePath("sparse.txt"), source);

    // A child's peak counts what it shared with this process when it was forked, and this process
    // grows with every test before it: a child that only prints its usage gives that floor.
    QProcess help;
    help.start(mldc(), {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    rusage floor{};
    // RUSAGE_CHILDREN reports the peak of the largest child waited for, which so far includes this
    // --help run.
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &floor), 0);

    QProcess tool;
    tool.start(mldc(), {dir.filePath("sparse.txt"), dir.filePath("sparse.mld")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 1);
    // 268435456 is kMaxDictionaryFileBytes, 256 × 1024 × 1024; the tool must refuse the output and
    // write nothing.
    EXPECT_TRUE(err.contains("larger than 268435456 bytes")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("sparse.mld")));
    // The largest child so far (every one is an mldc run); the source is under 5 MB. Above the
    // floor the peak is the tool's own; a few MB of slack for this process's growth meanwhile.
    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    // ru_maxrss is in KB, so the bound is 400 MB or the floor plus 16 MB, whichever is larger.
    EXPECT_LT(usage.ru_maxrss, std::max<long>(400 * 1024, floor.ru_maxrss + 16 * 1024))
        << "peak KB; floor " << floor.ru_maxrss << " KB";
}

// Each case expects the exact message; the capitalised reasons carry the "src:<line>:" prefix too,
// and only the last case, raised after all lines, has no line.
TEST(DictionarySource, ErrorsNameTheLine) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"text \"A\"\n", "src:1: the native language must be declared first"},
        {"native 1 \"E\"\n  2 \"B\"\n", "src:2: a translation must follow a text line"},
        {"native 1 \"E\"\ntext \"A\"\ntext \"A\"\n", "src:3: The native text \"A\" is listed twice"},
        {"native 1 \"E\"\ntext \"A\n", "src:2: the quoted text is not closed"},
        {"native 1 \"E\"\ntext \"A\\q\"\n", "src:2: unknown escape \\q"},
        {"native 1 \"E\"\nword \"A\"\n", "src:2: unknown keyword \"word\""},
        {"native 1 \"E\"\nlanguage 1 \"D\"\n", "src:2: Language number 1 is used twice"},
        {"native 1 \"E\"\nlanguage 0 \"D\"\n", "src:2: Language number 0 is below 1"},
        {"native 1 \"E\"\nlanguage 2 \"D\"\ntext \"A\"\n2 \"X\"\n2 \"Y\"\n",
         "src:5: the text has a second translation into language 2"},
        {"native 1 \"E\" trailing\n", "src:1: unexpected text after the quoted text"},
        {"# nothing\n", "src: the native language is not declared"},
    };
    for (const auto& c : cases) {
        try {
            kv::ParseDictionarySource(QString::fromUtf8(c.source), "src");
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const kv::DictionaryError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error)) << c.source;
        }
    }
}

// Builds dictionary bytes field by field, so a test can break exactly one rule and still carry
// a valid checksum.
class Bytes {
public:
    Bytes& raw(const QByteArray& b) { m_bytes += b; return *this; }
    // Little-endian: the low byte first.
    Bytes& u16(uint16_t v) { m_bytes.append(char(v & 0xFF)).append(char(v >> 8)); return *this; }
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char(v >> (8 * i) & 0xFF));
        return *this;
    }
    // A text is its byte length as u32 followed by the bytes, with no terminator.
    Bytes& text(const QByteArray& utf8) { return u32(uint32_t(utf8.size())).raw(utf8); }
    // The fields every case opens with; the first u16 is the format version, 1 here and 2 in the
    // "newer version" case.
    Bytes& header() { return raw("KMLD").u16(1).u16(0).u32(1).text("English"); }
    // Appends the CRC-32 of all bytes so far to a copy, so the builder can still be extended.
    QByteArray sealed() const {
        Bytes b = *this;
        b.u32(kv::Crc32(m_bytes));
        return b.m_bytes;
    }

private:
    QByteArray m_bytes;
};

TEST(DictionaryFile, DamagedFilesAreRefusedNamingTheFile) {
    // Header, one language (2, "Deutsch"), one entry "Search" to "Suchen", then the checksum: 70
    // bytes in all.
    const QByteArray good = Bytes().header().u32(1).u32(2).text("Deutsch").u32(1).text("Search").text("Suchen").sealed();
    ASSERT_EQ(kv::DecodeDictionary(good, "good.mld").translate("Search", 2), "Suchen");

    QByteArray flipped = good;
    // Byte 30 is the high byte of the language number 2 (bytes 27 to 30); the test expects the
    // checksum to report the change.
    flipped[30] = char(flipped[30] ^ 0x20);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), "is not a dictionary file"},
        {"wrong signature", QByteArray("PK\x03\x04 not a dictionary"), "is not a dictionary file"},
        {"truncated", good.left(good.size() - 9), "checksum does not match"},
        {"flipped byte", flipped, "checksum does not match"},
        {"newer version", Bytes().raw("KMLD").u16(2).u16(0).u32(1).text("E").u32(0).u32(0).sealed(), "format version 2"},
        {"huge language count", Bytes().header().u32(100000).sealed(), "claims 100000 languages"},
        {"huge entry count", Bytes().header().u32(0).u32(900000).sealed(), "claims 900000 entries"},
        {"count beyond the data", Bytes().header().u32(0).u32(2).text("A").sealed(), "claims 2 entries"},
        {"text longer than the file", Bytes().header().u32(0).u32(1).u32(60000).raw("A").sealed(), "file ends inside a text"},
        {"text over the limit", Bytes().header().u32(0).u32(1).u32(70000).raw(QByteArray(70000, 'a')).sealed(), "70000 bytes long"},
        {"invalid UTF-8", Bytes().header().u32(0).u32(1).text("\xC3\x28").sealed(), "is not valid UTF-8"},
        {"duplicate native text", Bytes().header().u32(0).u32(2).text("A").text("A").sealed(), "listed twice"},
        {"duplicate language", Bytes().header().u32(2).u32(2).text("D").u32(2).text("D").u32(0).sealed(), "used twice"},
        {"bytes after the entries", Bytes().header().u32(0).u32(0).raw("junk").sealed(), "4 bytes follow"},
    };
    const QDir dir(kv::test::Sandbox::instance().makeFolder("damaged"));
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".mld");
        kv::test::WriteFile(path, c.bytes);
        try {
            kv::ReadDictionary(path);
            ADD_FAILURE() << "accepted: " << c.name;
        } catch (const kv::DictionaryError& e) {
            // The message must contain the full path passed in as well as the reason.
            EXPECT_TRUE(e.message().contains(path)) << c.name << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << c.name << ": " << e.what();
        }
    }
}

TEST(DictionaryFile, MissingFilesAreReportedAsADictionaryOrASource) {
    const QDir dir(kv::test::Sandbox::instance().makeFolder("missing"));
    const QString path = dir.filePath("absent.mld");
    // Gives the message of a thrown DictionaryError, or "no error" when the call returns.
    auto messageOf = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const kv::DictionaryError& e) {
            return e.message();
        }
        return QString("no error");
    };
    EXPECT_TRUE(messageOf([&] { kv::ReadDictionary(path); })
                    .startsWith(QString("Cannot open dictionary '%1': ").arg(path)));
    EXPECT_TRUE(messageOf([&] { kv::ReadDictionarySource(path); })
                    .startsWith(QString("Cannot open dictionary source '%1': ").arg(path)));
    // A FIFO where the dictionary should be is refused at once instead of waiting for a writer.
    const QString fifo = dir.filePath("Rivuz.mld");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(messageOf([&] { kv::ReadDictionary(fifo); }),
              QString("Cannot open dictionary '%1': it is a FIFO, not a regular file").arg(fifo));
}

TEST(DictionaryFile, WriterReplacesTheFileWhole) {
    const QDir dir(kv::test::Sandbox::instance().makeFolder("writer"));
    const QString path = dir.filePath("d.mld");
    // The second, smaller dictionary must replace the first entirely, leaving nothing of it.
    kv::Dictionary first = kv::ParseDictionarySource(QString::fromUtf8(kSource), "src");
    kv::WriteDictionary(first, path);
    kv::Dictionary second;
    second.addLanguage({5, "Nederlands"});
    second.setTranslation(second.addEntry("Close"), 5, "Sluiten");
    kv::WriteDictionary(second, path);
    EXPECT_EQ(kv::ReadDictionary(path), second);
    // The folder "missing" does not exist, so the write cannot happen and throws.
    EXPECT_THROW(kv::WriteDictionary(second, dir.filePath("missing/d.mld")), kv::DictionaryError);
}

TEST(BinaryDictionary, LanguageChoiceAndOpenFailures) {
    const QDir dir(kv::test::Sandbox::instance().makeFolder("binary"));
    const QString path = dir.filePath("d.mld");
    kv::WriteDictionary(kv::ParseDictionarySource(QString::fromUtf8(kSource), "src"), path);

    kv::BinaryDictionary dictionary;
    dictionary.setFileName(path);
    // A dictionary with a file name but not yet opened gives the native text.
    EXPECT_EQ(dictionary.translate("Search"), "Search");  // closed
    dictionary.setLanguage(3);
    dictionary.open();
    EXPECT_EQ(dictionary.translate("Search"), "Rechercher");
    dictionary.setLanguage(2);
    EXPECT_EQ(dictionary.translate("Search"), "Suchen");
    // 0, -1 and the native language 1 all give the native text.
    for (int native : {0, 1, -1}) {
        dictionary.setLanguage(native);
        EXPECT_EQ(dictionary.translate("Search"), "Search") << native;
    }
    dictionary.setLanguage(2);
    // Switching an open dictionary to a language the file lacks throws and keeps both the language
    // and the open state.
    EXPECT_THROW(dictionary.setLanguage(7), kv::DictionaryError);
    EXPECT_EQ(dictionary.language(), 2);
    EXPECT_TRUE(dictionary.isOpen());

    // A language the file lacks, or a file that is missing, leaves the dictionary closed.
    dictionary.close();
    // While closed, the language is only stored; open() then checks it against the file.
    dictionary.setLanguage(7);
    try {
        dictionary.open();
        ADD_FAILURE() << "opened with a language the file lacks";
    } catch (const kv::DictionaryError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Language 7 is not in dictionary '%1'").arg(path));
    }
    EXPECT_FALSE(dictionary.isOpen());
    dictionary.setLanguage(2);
    dictionary.setFileName(dir.filePath("none.mld"));
    EXPECT_THROW(dictionary.open(), kv::DictionaryError);
    EXPECT_FALSE(dictionary.isOpen());
}

}  // namespace
