/*
 * Wraps an IKvRecordset for callers that want exceptions. Each method calls the matching interface
 * member and hands its HRESULT to OleCheck, together with the recordset and IID_IKvRecordset, so
 * that a failure raises EOleError. A reader built from an empty recordset pointer throws E_POINTER
 * from every call.
 */
#include "platform/ado/recordset_reader.h"

#include "platform/com/error_info.h"

namespace kv::ado {

IKvRecordset* RecordsetReader::checked() const {
    if (!m_recordset)
        throw EOleError(QStringLiteral("The server handed over no recordset."), E_POINTER);
    return m_recordset.get();
}

void RecordsetReader::setFilter(const QString& criteria) {
    // The Bstr owns the text for the length of the call and frees it when setFilter returns.
    Bstr text(criteria);
    OleCheck(checked()->put_Filter(text.get()), m_recordset.get(), IID_IKvRecordset);
}

bool RecordsetReader::eof() const {
    VARIANT_BOOL atEnd = VARIANT_FALSE;
    OleCheck(checked()->get_EOF(&atEnd), m_recordset.get(), IID_IKvRecordset);
    // Any value other than VARIANT_FALSE counts as true.
    return atEnd != VARIANT_FALSE;
}

int32_t RecordsetReader::recordCount() const {
    int32_t count = 0;
    OleCheck(checked()->get_RecordCount(&count), m_recordset.get(), IID_IKvRecordset);
    return count;
}

Variant RecordsetReader::field(const QString& name) const {
    Bstr text(name);
    Variant value;
    // value.out() hands the interface an empty slot to fill.
    OleCheck(checked()->get_Collect(text.get(), value.out()), m_recordset.get(), IID_IKvRecordset);
    return value;
}

void RecordsetReader::move(int32_t count) { OleCheck(checked()->Move(count), m_recordset.get(), IID_IKvRecordset); }
void RecordsetReader::moveFirst() { OleCheck(checked()->MoveFirst(), m_recordset.get(), IID_IKvRecordset); }
void RecordsetReader::moveNext() { OleCheck(checked()->MoveNext(), m_recordset.get(), IID_IKvRecordset); }
void RecordsetReader::close() { OleCheck(checked()->Close(), m_recordset.get(), IID_IKvRecordset); }

}  // namespace kv::ado
