/*
 * Implements a COM object for the album search dialogs over an SQLite database. create opens the
 * file, applies the schema and hands out the initial reference. The add methods insert rows
 * through exec. Search turns a two-column string array into a SearchCall and records it, then
 * answers either the scripted searchResult or runSearch. runSearch builds a parameterised WHERE
 * clause and fills lastHits. The keyword and album calls read recordsets from the same database;
 * their failures are thrown inside SafeCall as EOleError.
 */
#include "tests/albumserver/album_server.h"

#include "platform/ado/recordset_reader.h"
#include "platform/ado/sqlite_recordset.h"
#include "platform/com/error_info.h"

#include <sqlite3.h>

#include <stdexcept>

namespace kv::test {

namespace {

// IF NOT EXISTS keeps the rows of an existing file. Keywords has no primary key, so runSql can
// store repeated KeywordIds.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS Albums(AlbumId INTEGER PRIMARY KEY, Name TEXT, ParentId INTEGER);"
    "CREATE TABLE IF NOT EXISTS Keywords(KeywordId INTEGER, Keyword TEXT, KeyParent INTEGER);"
    "CREATE TABLE IF NOT EXISTS Pictures(PictureId INTEGER PRIMARY KEY, AlbumId INTEGER, PhotoName TEXT,"
    " ImagePath TEXT, PhotographerName TEXT, Label TEXT, Location TEXT, OwnerName TEXT, Description TEXT,"
    " FileSize INTEGER, PictureDate REAL);"
    "CREATE TABLE IF NOT EXISTS PictureKeywords(PictureId INTEGER, KeywordId INTEGER);";

// The order here fixes the order of the OR terms and their bound values for field "9".
const QStringList kTextFields = {"PhotoName", "ImagePath", "PhotographerName", "Label",
                                 "Location", "OwnerName", "Description"};

// An SQL fragment with ? placeholders and the values to bind, in placeholder order.
struct Condition {
    QString sql;
    QVariantList values;
};

// For example, "45123,5" becomes "45123.5" and parses as 45123.5.
double Number(const QString& text, bool* ok) {
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));  // dates come with the user's decimal separator
    return plain.toDouble(ok);
}

// One criteria row as SQL over Pictures.
Condition ConditionFor(const QString& field, const QString& value, bool notExact) {
    // arg fills only %1; the lone % signs are followed by a quote, not a digit, so they stay as
    // LIKE wildcards around the bound value.
    const QString match = notExact ? QStringLiteral("%1 LIKE '%' || ? || '%'") : QStringLiteral("%1 = ?");
    if (kTextFields.contains(field))
        return {match.arg(field), {value}};
    // Field "9" matches any of the seven text columns, so the same value is bound seven times.
    if (field == "9") {
        QStringList any;
        QVariantList values;
        for (const QString& text : kTextFields) {
            any << match.arg(text);
            values << value;
        }
        return {"(" + any.join(" OR ") + ")", values};
    }
    // The tag test is a subquery; a value that is not an integer throws.
    if (field == "KeywordId") {
        bool ok = false;
        const int id = value.toInt(&ok);
        if (!ok)
            throw std::invalid_argument("KeywordId is not a number: " + value.toStdString());
        return {"PictureId IN (SELECT PictureId FROM PictureKeywords WHERE KeywordId = ?)", {id}};
    }
    // Codes 1 to 4 compare FileSize and codes 5 to 8 compare PictureDate; anything else throws.
    bool isCode = false;
    const int code = field.toInt(&isCode);
    if (!isCode || code < 1 || code > 8)
        throw std::invalid_argument("Unknown search field: " + field.toStdString());
    const QString column = code <= 4 ? QStringLiteral("FileSize") : QStringLiteral("PictureDate");
    // Each '|' part must parse as a number, so an empty part such as in "5|" throws.
    const QStringList parts = value.split('|');
    QVariantList numbers;
    for (const QString& part : parts) {
        bool ok = false;
        numbers << Number(part, &ok);
        if (!ok)
            throw std::invalid_argument("Not a number: " + part.toStdString());
    }
    // For example, code 7 gives (7-1)%4 = 2, BETWEEN on PictureDate, and needs a value such as
    // "45000|45100".
    const int kind = (code - 1) % 4;  // 0 greater, 1 less, 2 between, 3 equal
    // BETWEEN needs exactly two numbers and every other kind exactly one. Code 1 with "5|9"
    // throws.
    if ((kind == 2) != (numbers.size() == 2) || numbers.size() > 2)
        throw std::invalid_argument("Wrong number of values for condition " + field.toStdString());
    switch (kind) {
    case 0: return {column + " > ?", numbers};
    case 1: return {column + " < ?", numbers};
    case 2: return {column + " BETWEEN ? AND ?", numbers};
    default:
        // A date equals a day: the whole of that day matches.
        if (column == "PictureDate")
            return {"CAST(PictureDate AS INTEGER) = CAST(? AS INTEGER)", numbers};
        return {column + " = ?", numbers};
    }
}

[[noreturn]] void FailCall(HRESULT code, const QString& what) { throw EOleError(what, code); }

}  // namespace

// The handle from a failed sqlite3_open is closed before throwing. The schema's result is not
// checked.
ComPtr<AlbumServer> AlbumServer::create(const QString& databasePath, Offers offers) {
    sqlite3* db = nullptr;
    if (sqlite3_open(databasePath.toUtf8().constData(), &db) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw std::runtime_error(("Cannot open the album database " + databasePath + ": " + error).toStdString());
    }
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    // attach adopts the count of 1 set at construction, so the returned pointer owns the only
    // reference.
    return ComPtr<AlbumServer>::attach(new AlbumServer(db, offers));
}

AlbumServer::AlbumServer(sqlite3* db, Offers offers) : m_db(db), m_offers(offers) {}

AlbumServer::~AlbumServer() { sqlite3_close(m_db); }

ULONG AlbumServer::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;  // a COM object ends itself with its last reference
    return refs;
}

void AlbumServer::exec(const QString& sql, const QVariantList& values) {
    QString error;
    // A statement without result rows still runs through the recordset filler.
    if (!ado::RecordsetFromQuery(m_db, sql, values, &error))
        throw std::runtime_error(error.toStdString());
}

// Every album gets ParentId -1; nested albums need runSql.
void AlbumServer::addAlbum(int32_t id, const QString& name) {
    exec("INSERT INTO Albums VALUES (?, ?, -1)", {id, name});
}

void AlbumServer::addTag(const Tag& tag) {
    exec("INSERT INTO Keywords VALUES (?, ?, ?)", {tag.id, tag.name, tag.parent});
}

// One Pictures row, then one PictureKeywords row per tag. A failure part-way leaves the rows
// already inserted.
void AlbumServer::addPicture(const Picture& p) {
    exec("INSERT INTO Pictures VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {p.id, p.album, p.name, p.path, p.artist, p.label, p.location, p.owner, p.memo, qlonglong(p.size), p.date});
    for (int32_t tag : p.tags)
        exec("INSERT INTO PictureKeywords VALUES (?, ?)", {p.id, tag});
}

// IUnknown and IDispatch are answered through the ISearch2 base even when search2 is off. Each
// Offers flag that is off makes its interface answer E_NOINTERFACE with *object left null.
HRESULT AlbumServer::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch)
        *object = static_cast<ISearch2*>(this);
    else if (iid == IID_ISearch1 && m_offers.search1)
        *object = static_cast<ISearch1*>(this);
    else if (iid == IID_ISearch2 && m_offers.search2)
        *object = static_cast<ISearch2*>(this);
    else if (iid == IID_IMarker1 && m_offers.marker1)
        *object = static_cast<IMarker1*>(this);
    else if (iid == IID_IMarker2 && m_offers.marker2)
        *object = static_cast<IMarker2*>(this);
    else if (iid == IID_ISupportErrorInfo)
        *object = static_cast<ISupportErrorInfo*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// Only the four search and marker interfaces answer S_OK.
HRESULT AlbumServer::InterfaceSupportsErrorInfo(REFIID iid) {
    return iid == IID_ISearch1 || iid == IID_ISearch2 || iid == IID_IMarker1 || iid == IID_IMarker2 ? S_OK : S_FALSE;
}

// No type information is offered, so late binding through IDispatch is unavailable.
HRESULT AlbumServer::GetTypeInfoCount(UINT* count) {
    if (count)
        *count = 0;
    return S_OK;
}
HRESULT AlbumServer::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}
HRESULT AlbumServer::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT AlbumServer::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;  // the dialogs bind through the vtable
}

// All criteria rows are joined with AND. The album filter comes last, so its value is appended
// after every criteria value to match the placeholder order.
int32_t AlbumServer::runSearch(const SearchCall& call) {
    QStringList where;
    QVariantList values;
    try {
        for (const auto& [field, value] : call.criteria) {
            Condition condition = ConditionFor(field, value, call.notExact != 0);
            where << condition.sql;
            values << condition.values;
        }
    } catch (const std::invalid_argument& e) {
        lastErrorText = QString::fromStdString(e.what());
        return E_INVALIDARG;
    }
    // albumId -1 means every album.
    if (call.albumId != -1) {
        // The recursive query walks ParentId links down from albumId. For albums 1, 2 (parent 1)
        // and 3 (parent 2), albumId 1 yields {1, 2, 3}. UNION drops repeats, so a cycle ends.
        if (call.subAlbums) {
            where << "AlbumId IN (WITH RECURSIVE Tree(Id) AS (SELECT ? UNION SELECT AlbumId FROM Albums, Tree"
                     " WHERE ParentId = Tree.Id) SELECT Id FROM Tree)";
        } else {
            where << "AlbumId = ?";
        }
        values << call.albumId;
    }
    QString sql = "SELECT PictureId FROM Pictures";
    if (!where.isEmpty())
        sql += " WHERE " + where.join(" AND ");
    sql += " ORDER BY PictureId";
    QString error;
    auto hits = ado::RecordsetFromQuery(m_db, sql, values, &error);
    if (!hits) {
        lastErrorText = error;
        return E_FAIL;
    }
    ado::RecordsetReader reader(hits);
    // lastHits is cleared only after the query succeeds.
    lastHits.clear();
    for (; !reader.eof(); reader.moveNext())
        lastHits.push_back(reader.field("PictureId").toInt());
    return 0;
}

HRESULT AlbumServer::Search(VARIANT criteria, int32_t notExact, int32_t reserved1, int32_t subAlbums,
                            int32_t albumId, int32_t reserved2, int32_t* result) {
    return SafeCall([&] {
        SearchCall call{{}, notExact, reserved1, subAlbums, albumId, reserved2};
        const Variant array(criteria);
        // The first dimension may have any bounds; the second must be exactly 0..1 (field, value).
        if (array.type() != (VT_ARRAY | VT_BSTR) || array.dimCount() != 2 || array.lowBound(2) != 0 ||
            array.highBound(2) != 1)
            FailCall(E_INVALIDARG, "The criteria are not a two-column array of strings.");
        for (int32_t row = array.lowBound(1); row <= array.highBound(1); ++row)
            call.criteria.emplace_back(array.element({row, 0}).toString(), array.element({row, 1}).toString());
        calls << QStringLiteral("Search(%1 rows, %2, %3, %4, %5, %6)")
                     .arg(call.criteria.size())
                     .arg(notExact)
                     .arg(reserved1)
                     .arg(subAlbums)
                     .arg(albumId)
                     .arg(reserved2);
        // The call is recorded before it runs, so failing searches appear too. A set searchResult
        // replaces the real search and leaves lastHits untouched.
        searches.push_back(call);
        *result = searchResult ? *searchResult : runSearch(call);
    });
}

// The call is logged before the text is built. The text is whatever a scripted failure or the last
// failed search left there.
HRESULT AlbumServer::GetLastError(BSTR* text) {
    *text = nullptr;
    calls << QStringLiteral("GetLastError");
    return SafeCall([&] { *text = BstrFromQString(lastErrorText); });
}

// The words are joined with OR; an empty list selects every keyword. Columns come as Keyword,
// KeywordId.
HRESULT AlbumServer::FindKeywords(VARIANT words, int32_t notExact, IKvRecordset** recordset, int32_t* result) {
    *recordset = nullptr;
    return SafeCall([&] {
        const QStringList list = Variant(words).toStringList();
        calls << QStringLiteral("FindKeywords(%1, %2)").arg(list.join('|')).arg(notExact);
        QStringList where;
        QVariantList values;
        for (const QString& word : list) {
            where << (notExact ? QStringLiteral("Keyword LIKE '%' || ? || '%'") : QStringLiteral("Keyword = ?"));
            values << word;
        }
        QString sql = "SELECT Keyword, KeywordId FROM Keywords";
        if (!where.isEmpty())
            sql += " WHERE " + where.join(" OR ");
        QString error;
        auto found = ado::RecordsetFromQuery(m_db, sql + " ORDER BY KeywordId", values, &error);
        if (!found)
            FailCall(E_FAIL, error);
        *recordset = found.detach();
        *result = 0;
    });
}

// The call is logged before the scripted failure, so failing calls are recorded. An unknown album
// answers result 1 with name null.
HRESULT AlbumServer::GetAlbumName(int32_t albumId, BSTR* name, int32_t* result) {
    *name = nullptr;
    calls << QStringLiteral("GetAlbumName(%1)").arg(albumId);
    return SafeCall([&] {
        if (FAILED(albumNameCallFailure))
            FailCall(albumNameCallFailure, lastErrorText);
        QString error;
        auto album = ado::RecordsetFromQuery(m_db, "SELECT Name FROM Albums WHERE AlbumId = ?", {albumId}, &error);
        ado::RecordsetReader reader(album);
        if (reader.eof()) {
            *result = 1;
            return;
        }
        *name = BstrFromQString(reader.field("Name").toString());
        *result = 0;
    });
}

// Shared by both GetKeywords forms, so keywordsCallFailure applies to each.
ComPtr<IKvRecordset> AlbumServer::allTags() {
    if (FAILED(keywordsCallFailure))
        FailCall(keywordsCallFailure, lastErrorText);
    QString error;
    auto tags = ado::RecordsetFromQuery(m_db, "SELECT KeywordId, Keyword, KeyParent FROM Keywords ORDER BY KeywordId",
                                        {}, &error);
    if (!tags)
        FailCall(E_FAIL, error);
    return tags;
}

// The reserved argument is only logged.
HRESULT AlbumServer::GetKeywords(int32_t reserved, IKvRecordset** recordset) {
    *recordset = nullptr;
    calls << QStringLiteral("IMarker1.GetKeywords(%1)").arg(reserved);
    return SafeCall([&] { *recordset = allTags().detach(); });
}

// A negative keywordsResult is returned with no recordset and takes precedence over
// keywordsCallFailure. A non-negative one comes with the full recordset.
HRESULT AlbumServer::GetKeywords(IKvRecordset** recordset, int32_t* result) {
    *recordset = nullptr;
    calls << QStringLiteral("IMarker2.GetKeywords");
    return SafeCall([&] {
        if (keywordsResult && *keywordsResult < 0) {
            *result = *keywordsResult;
            return;
        }
        *recordset = allTags().detach();
        *result = keywordsResult.value_or(0);
    });
}

}  // namespace kv::test
