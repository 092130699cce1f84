// The list file as the quick viewer reads it: what Viewer writes must come back whole, and the
// quick viewer must recognise it as a list file it may delete.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/routines/orvanta_routines.h"
#include "platform/shell/tests/qstring_printer.h"
#include "rerozed/core/playlist_reader.h"
#include "rerozed/core/quick_viewer_texts.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_environment.h"
#include "viewer/core/slideshow_store.h"

using namespace kv::viewer;

// Each case writes a list with TSlideshow and reads it back with the quick viewer's reader, so
// both sides must agree on location, delay, loop flag, picture names and start index.
TEST(ListFileContract, TheQuickViewerReadsBackWhatViewerWroteAndMayDeleteIt) {
    const QString temp = kv::test::Sandbox::instance().makeFolder("contract-tmp");
    kv::test::ScopedEnvironment environment;
    // TMPDIR points at a fresh sandbox folder for this test, and the same temporary folder is
    // asked of GetTempDirectory later when checking IsViewerListFile.
    environment.set("TMPDIR", temp);
    // The names hold a space, a non-ASCII letter and a leading '#', so each must survive the round
    // trip whole.
    const QStringList pictures = {"/p/one.jpg", "/p/zwei straße.png", "/p/#3.gif"};

    struct Case {
        QString location;
        int seconds;
        QString start;
        int startIndex;
    } const cases[] = {{"/p", 2, "", -1}, {"", 0, "/p/zwei straße.png", 1}};
    for (const Case& c : cases) {
        TSlideshow store;
        store.BeginPlaylist(c.location, c.seconds, true);
        for (const QString& picture : pictures) store.AddToPlaylist(picture);
        QString file;
        ASSERT_TRUE(store.WritePlaylist(file));

        kv::rerozed::Playlist list;
        QString error;
        ASSERT_TRUE(kv::rerozed::ReadPlaylist(file, c.start, &list, &error)) << error.toStdString();
        EXPECT_EQ(list.location, c.location);
        // hasDelay follows the seconds: true for 2, false for 0.
        EXPECT_EQ(list.hasDelay, c.seconds > 0);
        EXPECT_EQ(list.delay, c.seconds);
        EXPECT_TRUE(list.loop);
        EXPECT_EQ(list.pictures, pictures);
        EXPECT_EQ(list.startIndex, c.startIndex);

        QString temporaryFolder;
        kv::OrvantaRoutines::GetTempDirectory(temporaryFolder);
        EXPECT_TRUE(kv::rerozed::IsViewerListFile(file, temporaryFolder));
        // The list is removed so the next case writes into an empty temporary folder.
        QFile::remove(file);
    }
}
