/*
 * Tests the writer and reader of registry export text. A RegFile holds a list of keys, and each
 * key holds a path, a remove flag and a list of values. serialize turns that list into bytes, and
 * RegFile::parse fills a RegFile, returns false on failure and writes an error that names the
 * line. The tests round-trip every value kind, read UTF-16 input, an older header and continued
 * lines, match each malformed input to its error prefix, and read a large generated file in both
 * encodings.
 */
#include "platform/registry/tool/reg_file.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace {

using kv::RegFile;
using kv::RegFileKey;
using kv::RegFileValue;

// The values cover each form the writer produces: an empty name written as @, backslashes and
// quotes that must be escaped, non-ASCII text, an embedded line break, an empty string, and the
// expand-string type. They also cover type 11, which is written as hex(b), a dword, long and empty
// binary data, and a value marked for deletion.
TEST(RegFileTest, WritesAndReadsBackEveryKindOfValue) {
    RegFile file;
    RegFileKey key;
    key.path = "HKEY_LOCAL_MACHINE\\Software\\Kestrova\\Common";
    key.values = {
        {"", false, REG_SZ, "default"},
        {"ImageDir", false, REG_SZ, "C:\\Pics\\"},
        {"Quote \"name\"", false, REG_SZ, "say \"hi\""},
        {"Unicode", false, REG_SZ, QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac").toUtf8()},
        {"Lines", false, REG_SZ, "one\r\ntwo"},
        {"Empty", false, REG_SZ, ""},
        {"Expand", false, REG_EXPAND_SZ, "%TEMP%\\x"},
        {"Count", false, REG_DWORD, RegDwordData(42)},
        {"Blob", false, REG_BINARY, QByteArray(100, '\x5a')},
        {"NoData", false, REG_BINARY, QByteArray()},
        {"Odd", false, 11, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {"Gone", true, REG_NONE, {}},
    };
    file.keys << key;
    RegFileKey removed;
    removed.path = "HKEY_CURRENT_USER\\Software\\Old";
    removed.remove = true;
    file.keys << removed;

    const QByteArray text = file.serialize();
    EXPECT_TRUE(text.startsWith("Windows Registry Editor Version 5.00\r\n\r\n"));
    // Only the start of each hex line is checked because long data wraps. The expand string goes
    // out as UTF-16LE bytes, so "%T" becomes 25,00,54,00. The dword 42 is written as eight hex
    // digits, 0000002a.
    for (const char* line :
         {"[HKEY_LOCAL_MACHINE\\Software\\Kestrova\\Common]\r\n", "@=\"default\"\r\n",
          "\"ImageDir\"=\"C:\\\\Pics\\\\\"\r\n", "\"Quote \\\"name\\\"\"=\"say \\\"hi\\\"\"\r\n",
          "\"Count\"=dword:0000002a\r\n", "\"Expand\"=hex(2):25,00,54,00", "\"Blob\"=hex:5a,5a",
          "\"Odd\"=hex(b):01,02", "\"Gone\"=-\r\n", "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"}) {
        // This checks only that each line is present, not where it appears.
        EXPECT_TRUE(text.contains(line)) << line;
    }
    // Long hex data is wrapped, every line within 80 columns.
    for (const QByteArray& line : text.split('\n'))
        EXPECT_LE(line.size(), 80) << line.constData();

    RegFile back;
    QString error;
    ASSERT_TRUE(RegFile::parse(text, &back, &error)) << error.toStdString();
    ASSERT_EQ(back.keys.size(), 2);
    EXPECT_EQ(back.keys[0].path, key.path);
    ASSERT_EQ(back.keys[0].values.size(), key.values.size());
    // Values are compared by index, so parse must keep them in the order they were written.
    for (int i = 0; i < key.values.size(); ++i) {
        const RegFileValue& want = key.values[i];
        const RegFileValue& got = back.keys[0].values[i];
        EXPECT_EQ(got.name, want.name) << i;
        EXPECT_EQ(got.remove, want.remove) << i;
        // A deleted value is written as "-" with no type or data, so only its name and flag can
        // round-trip.
        if (!want.remove) {
            EXPECT_EQ(got.type, want.type) << want.name.toStdString();
            EXPECT_EQ(got.data, want.data) << want.name.toStdString();
        }
    }
    EXPECT_TRUE(back.keys[1].remove);
    EXPECT_EQ(back.keys[1].path, removed.path);
}

TEST(RegFileTest, ReadsUtf16FilesAndContinuedLines) {
    // This input adds a comment line, spaces around "=", and hex data continued by a trailing
    // backslash, once with CRLF and once with a bare LF and indentation.
    const QString text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; a comment\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kestrova\\Searcher]\r\n"
        "\"Path\"=\"C:\\\\Program Files\\\\Kestrova\"\r\n"
        "\"Expand\"=hex(2):25,00,41,00,\\\r\n"
        "  25,00,00,00\r\n"
        "\"Data\" = hex:01,02,\\\n"
        "    03\n";
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // The FF FE byte order mark is what tells the reader that the input is UTF-16LE.
    const QByteArray utf16 = QByteArray("\xff\xfe") + QByteArray(encoder(text));
    RegFile file;
    QString error;
    ASSERT_TRUE(RegFile::parse(utf16, &file, &error)) << error.toStdString();
    ASSERT_EQ(file.keys.size(), 1);
    const auto& values = file.keys[0].values;
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].data, QByteArray("C:\\Program Files\\Kestrova"));
    EXPECT_EQ(values[1].type, REG_EXPAND_SZ);
    // The bytes 25,00,41,00,25,00,00,00 read as UTF-16LE give "%A%" plus a terminator. The
    // terminator is dropped and the text is kept as 8-bit bytes.
    EXPECT_EQ(values[1].data, QByteArray("%A%"));
    EXPECT_EQ(values[2].data, QByteArray("\x01\x02\x03"));

    // The older header keeps 8-bit strings in hex(2).
    ASSERT_TRUE(
        RegFile::parse("REGEDIT4\n[HKEY_CURRENT_USER\\X]\n\"E\"=hex(2):41,42,00\n", &file, &error));
    // Under the REGEDIT4 header, the bytes 41,42,00 are taken one per character, so the result is
    // "AB" without the trailing zero.
    EXPECT_EQ(file.keys[0].values[0].data, QByteArray("AB"));
}

// Each error only has to begin with the given text, which always starts with the line number.
TEST(RegFileTest, RejectsMalformedLinesNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: the file is empty"},
        {"REGEDIT5\n", "line 1: the file does not start with"},
        {"Windows Registry Editor Version 5.00\n\"A\"=\"b\"\n", "line 2: a value comes before"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X\n", "line 2: a key line"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=\"b\n",
         "line 3: the string has no closing quote"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=dword:123456789\n",
         "line 3: \"123456789\" is not a dword"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=hex:1g\n",
         "line 3: the hex data"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=hex:123456789\n",
         "line 3: the hex data"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=hex:01,ffffffffffffffffffff\n",
         "line 3: the hex data"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=hex(4):01\n",
         "line 3: a hex(4) value must have 4 bytes"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\nA=\"b\"\n",
         "line 3: a value line must start"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"\"b\"\n",
         "line 3: \"=\" is missing"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=word:1\n",
         "line 3: unrecognised value data"},
    };
    for (const auto& c : cases) {
        RegFile file;
        QString error;
        // A new RegFile and error string for each case keep one failure from carrying into the
        // next.
        EXPECT_FALSE(RegFile::parse(c.text, &file, &error)) << c.text;
        EXPECT_TRUE(error.startsWith(c.error)) << c.text << " gave: " << error.toStdString();
    }
}

// The reader takes the file in chunks: characters, line ends and continued hex data that fall
// on a chunk's edge must read as they would in one piece, in either encoding.
TEST(RegFileTest, LargeFilesReadTheSameAcrossChunkEdges) {
    RegFile file;
    RegFileKey key;
    key.path = QString::fromUtf8("HKEY_CURRENT_USER\\Software\\Gro\xc3\x9f");
    // Each of the 3000 strings repeats its pattern 1 to 7 times, depending on i % 7, so line
    // lengths vary. Every hundredth index also adds a binary value of i % 300 bytes; at i = 0 that
    // is empty.
    for (int i = 0; i < 3000; ++i) {
        const QString text =
            QString::fromUtf8("\xe2\x82\xac\xf0\x9f\x99\x82 %1 ").arg(i).repeated(i % 7 + 1);
        key.values.append({QString("v%1").arg(i), false, REG_SZ, text.toUtf8()});
        if (i % 100 == 0)
            key.values.append(
                {QString("b%1").arg(i), false, REG_BINARY, QByteArray(i % 300, char(i))});
    }
    file.keys << key;
    const QByteArray utf8 = file.serialize();
    // More than two 64 KiB chunks, so several chunk edges fall inside the data.
    ASSERT_GT(utf8.size(), 2 * 65536);  // several chunks
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // The UTF-16 copy doubles most byte offsets, so its chunk edges fall on different characters
    // than in the UTF-8 copy.
    const QByteArray utf16 = QByteArray("\xff\xfe") + QByteArray(encoder(QString::fromUtf8(utf8)));

    for (const QByteArray& bytes : {utf8, utf16}) {
        RegFile back;
        QString error;
        ASSERT_TRUE(RegFile::parse(bytes, &back, &error)) << error.toStdString();
        ASSERT_EQ(back.keys.size(), 1);
        EXPECT_EQ(back.keys[0].path, key.path);
        ASSERT_EQ(back.keys[0].values.size(), key.values.size());
        for (qsizetype i = 0; i < key.values.size(); ++i) {
            EXPECT_EQ(back.keys[0].values[i].name, key.values[i].name);
            EXPECT_EQ(back.keys[0].values[i].data, key.values[i].data) << i;
        }
    }
}

}  // namespace
