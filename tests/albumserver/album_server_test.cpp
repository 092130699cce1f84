/*
 * Checks two things: that the members of the album search and marker interfaces sit at fixed
 * vtable slots, and that the AlbumServer double answers Search from its own database. Search
 * criteria travel as a two-column BSTR array of field and value rows. The server records the ids
 * it found in lastHits. An unknown field is reported through the result out-parameter and
 * lastErrorText.
 */
#include <gtest/gtest.h>

#include "platform/ado/recordset_reader.h"
#include "platform/com/dispatch_table.h"
#include "tests/albumserver/album_server.h"
#include "tests/support/sandbox.h"

namespace {

using kv::test::AlbumServer;

// A member with the same name can sit in different slots in ISearch1 and ISearch2 (GetAlbumName is
// at 15 and at 14), so each interface is pinned on its own.
TEST(AlbumServerInterfaces, MembersSitInTheirSlots) {
    EXPECT_EQ(kv::VtableSlot<&ISearch1::Search>(), 7);
    EXPECT_EQ(kv::VtableSlot<&ISearch1::GetLastError>(), 8);
    EXPECT_EQ(kv::VtableSlot<&ISearch1::FindKeywords>(), 13);
    EXPECT_EQ(kv::VtableSlot<&ISearch1::GetAlbumName>(), 15);
    EXPECT_EQ(kv::VtableSlot<&ISearch2::Search>(), 7);
    EXPECT_EQ(kv::VtableSlot<&ISearch2::GetLastError>(), 8);
    EXPECT_EQ(kv::VtableSlot<&ISearch2::GetAlbumName>(), 14);
    EXPECT_EQ(kv::VtableSlot<&IMarker1::GetKeywords>(), 7);
    EXPECT_EQ(kv::VtableSlot<&IMarker2::GetKeywords>(), 7);
    EXPECT_EQ(kv::VtableSlot<&IMarker2::GetLastError>(), 21);
}

// The double answers searches from its database, so dialog tests can trust its hits.
TEST(AlbumServerDouble, SearchesItsDatabase) {
    auto server = AlbumServer::create(kv::test::Sandbox::instance().makeFolder("album") + "/album.db");
    server->addAlbum(1, "Holidays");
    server->addTag({10, "Beach", -1});
    // Only picture 2 carries tag 10, and picture 3 belongs to album 2, so tag and album criteria
    // each single out one picture.
    server->addPicture({1, 1, "Skiing John", "a.jpg", "", "", "Alps", "", "", 4096, 46000.5, {}});
    server->addPicture({2, 1, "Susan", "b.jpg", "", "", "Sea", "", "", 20480, 46100.25, {10}});
    server->addPicture({3, 2, "John at sea", "c.jpg", "", "", "", "", "", 1024, 46200, {}});

    struct Case {
        std::vector<std::pair<QString, QString>> rows;
        int32_t album;
        std::vector<int32_t> hits;
    };
    // Each case gives the criteria rows, the album to restrict to (-1 for none), and the picture
    // ids expected in lastHits. With no rows and no album, all three pictures hit.
    const Case cases[] = {
        {{{"9", "John"}}, -1, {1, 3}},
        {{{"9", "John"}}, 1, {1}},
        {{{"KeywordId", "10"}}, -1, {2}},
        {{{"3", "2048|10240"}}, -1, {1}},
        {{{"8", "46100,75"}}, -1, {2}},
        {{}, -1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // The bounds are rows by two columns. For the empty case they are 0..-1, which gives a
        // first dimension with no elements.
        auto array = kv::VarArrayCreate({0, int32_t(c.rows.size()) - 1, 0, 1}, VT_BSTR);
        for (int32_t i = 0; i < int32_t(c.rows.size()); ++i) {
            array.setElement({i, 0}, c.rows[size_t(i)].first);
            array.setElement({i, 1}, c.rows[size_t(i)].second);
        }
        // The result starts at -5, so the check below proves that Search wrote 0 instead of
        // leaving it unchanged.
        int32_t result = -5;
        ASSERT_EQ(server->Search(array.get(), -1, -1, -1, c.album, -1, &result), S_OK);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(server->lastHits, c.hits) << c.rows.size();
    }

    // Search still returns S_OK here; the unknown field shows up only as E_INVALIDARG in result.
    auto bad = kv::VarArrayCreate({0, 0, 0, 1}, VT_BSTR);
    bad.setElement({0, 0}, "Colour");
    bad.setElement({0, 1}, "red");
    int32_t result = 0;
    ASSERT_EQ(server->Search(bad.get(), -1, -1, -1, -1, -1, &result), S_OK);
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_TRUE(server->lastErrorText.contains("Colour"));
}

}  // namespace
