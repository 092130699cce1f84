#include <gtest/gtest.h>

#include "tests/support/sandbox.h"
#include "tests/support/test_files.h"
#include "viewer/preview/mp3_reader.h"

namespace kv::viewer {
namespace {

// Audio bytes followed by an ID3v1 block.
QByteArray TaggedFile(const QByteArray& title, unsigned char genre, const char* magic = "TAG") {
    QByteArray tag(128, '\0');
    tag.replace(0, 3, magic);
    tag.replace(3, title.size(), title);
    tag.replace(33, 6, "Artist");
    tag.replace(63, 5, "Album");
    tag.replace(93, 4, "2001");
    tag[127] = char(genre);
    return QByteArray(500, '\x55') + tag;
}

TEST(MP3Reader, ReadsTheTagFieldsAndGenre) {
    const QString folder = test::Sandbox::instance().makeFolder(QStringLiteral("mp3"));
    const QByteArray fullTitle(30, 'T');  // fills its field: no NUL ends it
    struct Case {
        const char* name;
        QByteArray bytes;
        bool hasTag;
        QString title, genre;
    };
    const Case cases[] = {
        {"full.mp3", TaggedFile(fullTitle, 147), true, QString::fromLatin1(fullTitle), QStringLiteral("Synthpop")},
        {"trailing blanks kept.MP3", TaggedFile("Song  ", 0), true, QStringLiteral("Song  "), QStringLiteral("Blues")},
        {"genre148.mp3", TaggedFile("x", 148), true, QStringLiteral("x"), QString()},
        {"genre255.mp3", TaggedFile("x", 255), true, QStringLiteral("x"), QString()},
        {"lowercase magic.mp3", TaggedFile("x", 1, "tag"), false, QString(), QString()},
        {"short.mp3", QByteArray(100, 'T'), false, QString(), QString()},
        {"other extension.mp2", TaggedFile("x", 1), false, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        test::WriteFile(path, c.bytes);
        TMP3Reader reader;
        EXPECT_EQ(reader.ReadTag(path), c.hasTag);
        EXPECT_EQ(reader.HasTag(), c.hasTag);
        EXPECT_EQ(reader.GetTitle(), c.title);
        EXPECT_EQ(reader.GetGenre(), c.genre);
        EXPECT_EQ(reader.GetArtist(), c.hasTag ? QStringLiteral("Artist") : QString());
        EXPECT_EQ(reader.GetYear(), c.hasTag ? QStringLiteral("2001") : QString());
    }
    TMP3Reader missing;
    EXPECT_FALSE(missing.ReadTag(folder + QStringLiteral("/none.mp3")));
}

}  // namespace
}  // namespace kv::viewer
