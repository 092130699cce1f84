#pragma once
// A recordset over rows held in memory: what servers fill from their query results.
#include "platform/ado/recordset.h"
#include "platform/com/com_ptr.h"
#include "platform/com/oaidl.h"
#include "platform/com/ole_variant.h"

#include <QStringList>

#include <atomic>
#include <vector>

namespace kv::ado {

using Row = std::vector<kv::Variant>;

class MemoryRecordset final : public IKvRecordset, public ISupportErrorInfo {
public:
    // Every row has one value per column.
    static ComPtr<IKvRecordset> create(QStringList columns, std::vector<Row> rows);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    // Its failures carry error information, so callers read the reason.
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

    HRESULT put_Filter(BSTR criteria) override;
    HRESULT get_Filter(BSTR* criteria) override;
    HRESULT get_EOF(VARIANT_BOOL* atEnd) override;
    HRESULT get_RecordCount(int32_t* count) override;
    HRESULT get_Collect(BSTR fieldName, VARIANT* value) override;
    HRESULT Move(int32_t count) override;
    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    HRESULT Close() override;

private:
    MemoryRecordset(QStringList columns, std::vector<Row> rows);
    ~MemoryRecordset() = default;
    void checkOpen() const;
    int columnOf(const QString& name) const;  // -1 when unknown
    void showAll();

    std::atomic<ULONG> m_refs{1};
    QStringList m_columns;
    std::vector<Row> m_rows;
    std::vector<size_t> m_visible;  // indexes into m_rows that pass the filter, in order
    QString m_filter;
    // Position within m_visible; m_visible.size() is EOF, -1 is BOF.
    int64_t m_position = 0;
    bool m_open = true;
};

}  // namespace kv::ado
