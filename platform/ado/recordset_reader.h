#pragma once
// The caller's side of a recordset: each member as the class library's wrapper offers it, a
// failed HRESULT raising EOleError with the server's error text.
#include "platform/ado/recordset.h"
#include "platform/com/com_ptr.h"
#include "platform/com/ole_variant.h"

namespace kv::ado {

class RecordsetReader {
public:
    explicit RecordsetReader(ComPtr<IKvRecordset> recordset) : m_recordset(std::move(recordset)) {}

    void setFilter(const QString& criteria);
    bool eof() const;
    int32_t recordCount() const;
    Variant field(const QString& name) const;  // Fields(name).Value
    void move(int32_t count);
    void moveFirst();
    void moveNext();
    void close();

private:
    IKvRecordset* checked() const;
    ComPtr<IKvRecordset> m_recordset;
};

}  // namespace kv::ado
