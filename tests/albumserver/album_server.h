#pragma once
// A stand-in for the album database server that the search dialogs talk to: the four interfaces
// over a real SQLite database of albums, pictures, tags and picture tags. Every call is recorded
// with its arguments, so tests see exactly what a dialog sent; failures can be scripted.
#include "platform/com/com_ptr.h"
#include "platform/com/ole_variant.h"
#include "typelibs/tessaly.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace kv::test {

struct Tag {
    int32_t id;
    QString name;
    int32_t parent;  // -1 for a top-level tag
};

struct Picture {
    int32_t id;
    int32_t album;
    QString name;       // PhotoName
    QString path;       // ImagePath
    QString artist;     // PhotographerName
    QString label;
    QString location;
    QString owner;      // OwnerName
    QString memo;       // Description
    int64_t size = 0;   // bytes
    double date = 0;    // DATE
    std::vector<int32_t> tags;
};

// One recorded call of Search.
struct SearchCall {
    std::vector<std::pair<QString, QString>> criteria;  // the rows of the criteria array
    int32_t notExact, reserved1, subAlbums, albumId, reserved2;
};

class AlbumServer final : public ISearch1, public ISearch2, public IMarker1, public IMarker2, public ISupportErrorInfo {
public:
    // Every interface of the server reports its failures as error information.
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

    // Which interfaces QueryInterface hands out.
    struct Offers {
        bool search1 = true, search2 = true, marker1 = true, marker2 = true;
    };
    static ComPtr<AlbumServer> create(const QString& databasePath, Offers offers);
    static ComPtr<AlbumServer> create(const QString& databasePath) { return create(databasePath, Offers{}); }

    void addAlbum(int32_t id, const QString& name);
    void addTag(const Tag& tag);
    void addPicture(const Picture& picture);
    // Any other change to the database, for data the add calls cannot make (repeated ids).
    void runSql(const QString& sql) { exec(sql, {}); }

    // Scripted failures. A result code answered through the out value, with the text GetLastError
    // gives; or a failed HRESULT of the call itself.
    std::optional<int32_t> searchResult;
    std::optional<int32_t> keywordsResult;  // IMarker2.GetKeywords
    HRESULT keywordsCallFailure = S_OK;     // both GetKeywords
    HRESULT albumNameCallFailure = S_OK;
    QString lastErrorText = QStringLiteral("The album database is closed.");

    // What was asked.
    std::vector<SearchCall> searches;
    QStringList calls;                   // every method called, in order, with its arguments
    std::vector<int32_t> lastHits;       // picture ids of the last successful Search, in id order

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argError) override;

    // ISearch1 and ISearch2 (one body serves both slots of the same name).
    HRESULT Search(VARIANT criteria, int32_t notExact, int32_t reserved1, int32_t subAlbums, int32_t albumId,
                   int32_t reserved2, int32_t* result) override;
    HRESULT GetLastError(BSTR* text) override;
    HRESULT FindKeywords(VARIANT words, int32_t notExact, IKvRecordset** recordset, int32_t* result) override;
    HRESULT GetAlbumName(int32_t albumId, BSTR* name, int32_t* result) override;
    // IMarker1 and IMarker2
    HRESULT GetKeywords(int32_t reserved, IKvRecordset** recordset) override;
    HRESULT GetKeywords(IKvRecordset** recordset, int32_t* result) override;

    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }

    int refCount() const { return int(m_refs.load()); }

private:
    AlbumServer(sqlite3* db, Offers offers);
    ~AlbumServer();
    void exec(const QString& sql, const QVariantList& values);
    ComPtr<IKvRecordset> allTags();
    // Runs a search; answers 0 or E_INVALIDARG with lastErrorText naming what was wrong.
    int32_t runSearch(const SearchCall& call);

    std::atomic<ULONG> m_refs{1};
    sqlite3* m_db;
    Offers m_offers;
};

}  // namespace kv::test
