/*
 * Tests the recordset path end to end. An in-memory SQLite table is queried through
 * RecordsetFromQuery and read back through RecordsetReader, checking filtering, cursor moves,
 * refusals with their ADO codes, and the types that values keep. SetUp gives each test a fresh
 * database. FailureOf turns a thrown EOleError into its HRESULT so that expected failures can be
 * compared.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/ado/recordset_reader.h"
#include "platform/ado/sqlite_recordset.h"
#include "platform/com/error_info.h"

namespace {

using kv::ado::RecordsetReader;

// A tag table: two top-level tags (1, 2), three children of 1 (3, 4, 5) and one of 4 (6).
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(m_db,
                               "CREATE TABLE Keywords(KeywordId INTEGER, Keyword TEXT, KeyParent INTEGER);"
                               "INSERT INTO Keywords VALUES (1,'Family',-1),(2,'Travel',-1),(3,'Anna',1),"
                               "(4,'Ben',1),(5,'Cleo',1),(6,'Ben junior',4);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(m_db); }

    // Uses EXPECT rather than ASSERT because the gtest ASSERT macros only work in functions
    // returning void. A failed query still yields a reader, whose calls then throw E_POINTER.
    RecordsetReader query(const QString& sql) {
        QString error;
        auto recordset = kv::ado::RecordsetFromQuery(m_db, sql, {}, &error);
        EXPECT_TRUE(recordset) << error.toStdString();
        return RecordsetReader(recordset);
    }
    RecordsetReader all() { return query("SELECT KeywordId, Keyword, KeyParent FROM Keywords ORDER BY KeywordId"); }

    sqlite3* m_db = nullptr;
};

// Returns S_OK when the call throws nothing, which no expected failure code equals, so a missing
// failure fails the comparison.
HRESULT FailureOf(const std::function<void()>& call, QString* message = nullptr) {
    try {
        call();
    } catch (const kv::EOleError& e) {
        if (message)
            *message = QString::fromUtf8(e.what());
        return e.code();
    }
    return S_OK;
}

TEST_F(RecordsetTest, FilterKeepsMatchingRecordsAndPutsTheCursorOnTheFirst) {
    auto tags = all();
    // The cursor is moved first to show that setFilter puts it back on the first match, Anna,
    // rather than leaving it on the third row.
    tags.moveNext();
    tags.moveNext();
    tags.setFilter("KeyParent = 1");
    EXPECT_EQ(tags.recordCount(), 3);
    EXPECT_FALSE(tags.eof());
    EXPECT_EQ(tags.field("Keyword").toString(), "Anna");
    EXPECT_EQ(tags.field("keywordid").toInt(), 3) << "field names ignore case";

    // A signed value with no spaces also parses; KeyParent -1 matches Family and Travel.
    tags.setFilter("KeyParent=-1");
    EXPECT_EQ(tags.recordCount(), 2);
    EXPECT_EQ(tags.field("Keyword").toString(), "Family");

    // With no match there are zero records, and position 0 is then EOF.
    tags.setFilter("KeywordId = 99");
    EXPECT_EQ(tags.recordCount(), 0);
    EXPECT_TRUE(tags.eof());

    tags.setFilter("");
    EXPECT_EQ(tags.recordCount(), 6);
}

TEST_F(RecordsetTest, MoveCountsFromTheCurrentRecordAndStopsAtEof) {
    auto tags = all();
    tags.setFilter("KeyParent = 1");
    // The filtered rows are Anna, Ben and Cleo, so one step from Anna reaches Ben.
    tags.move(1);
    EXPECT_EQ(tags.field("Keyword").toString(), "Ben");
    tags.move(1);
    EXPECT_EQ(tags.field("Keyword").toString(), "Cleo");
    tags.moveFirst();
    tags.move(2);
    EXPECT_EQ(tags.field("Keyword").toString(), "Cleo");
    // From Cleo at position 2, 2 + 5 = 7 is clamped to 3, which is EOF.
    tags.move(5);
    EXPECT_TRUE(tags.eof());
    EXPECT_EQ(FailureOf([&] { tags.moveNext(); }), adErrNoCurrentRecord) << "no moving on past EOF";
    EXPECT_EQ(FailureOf([&] { tags.field("Keyword"); }), adErrNoCurrentRecord);
    tags.moveFirst();
    EXPECT_EQ(tags.field("Keyword").toString(), "Anna");
}

TEST_F(RecordsetTest, RefusesWhatItDoesNotOffer) {
    auto tags = all();
    struct Case {
        const char* filter;
        HRESULT code;
    };
    for (const Case& c : {Case{"KeyParent > 1", E_INVALIDARG}, Case{"Keyword = 'Ben'", E_INVALIDARG},
                          Case{"KeyParent = 1 AND KeywordId = 3", E_INVALIDARG},
                          Case{"KeyParent = 99999999999", E_INVALIDARG}, Case{"Nothing = 1", adErrItemNotFound}}) {
        QString message;
        EXPECT_EQ(FailureOf([&] { tags.setFilter(c.filter); }, &message), c.code) << c.filter;
        // The refusal's text names the filter and reaches the caller.
        EXPECT_TRUE(message.contains(c.filter)) << message.toStdString();
    }
    EXPECT_EQ(tags.recordCount(), 6) << "a refused filter leaves the records as they were";
    EXPECT_EQ(FailureOf([&] { tags.field("Colour"); }), adErrItemNotFound);

    tags.close();
    EXPECT_EQ(FailureOf([&] { tags.recordCount(); }), adErrObjectClosed);
    EXPECT_EQ(FailureOf([&] { tags.setFilter("KeyParent = 1"); }), adErrObjectClosed);
}

TEST_F(RecordsetTest, QueryValuesKeepTheirTypes) {
    QString error;
    auto recordset = kv::ado::RecordsetFromQuery(m_db, "SELECT ? AS Number, ? AS Text, NULL AS Missing, 2.5 AS Real", {QVariant(7), QVariant("Ünïcode")},
                                                 &error);
    ASSERT_TRUE(recordset) << error.toStdString();
    RecordsetReader row(recordset);
    // The value 7 goes in through sqlite3_bind_int64 and comes back as an SQLite integer; the test
    // expects it as VT_I4.
    EXPECT_EQ(row.field("Number").type(), VT_I4);
    EXPECT_EQ(row.field("Text").toString(), QString("Ünïcode"));
    EXPECT_TRUE(row.field("Missing").isNull());
    EXPECT_DOUBLE_EQ(row.field("Real").toDouble(), 2.5);

    // The query fails to prepare, and the error text quotes the query.
    EXPECT_FALSE(kv::ado::RecordsetFromQuery(m_db, "SELECT FROM nowhere", {}, &error));
    EXPECT_TRUE(error.contains("SELECT FROM nowhere")) << error.toStdString();
}

}  // namespace
