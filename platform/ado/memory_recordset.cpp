/*
 * Serves query results from rows held in memory through the IKvRecordset interface. The rows never
 * change after construction. A filter only rebuilds m_visible, the list of row indexes that the
 * cursor walks, and m_position indexes that list, so RecordCount, EOF, Collect and the Move calls
 * all see just the filtered rows. Every interface method runs its body inside SafeCall, and
 * failures are thrown by Fail as EOleError with an ADO code and a text. Close empties the rows,
 * after which each checked call fails with adErrObjectClosed.
 */
#include "platform/ado/memory_recordset.h"

#include "platform/com/error_info.h"

#include <QRegularExpression>

namespace kv::ado {

namespace {

// Being [[noreturn]] lets callers such as put_Filter carry on after a failed check without an else
// branch.
[[noreturn]] void Fail(HRESULT code, const QString& message) { throw EOleError(message, code); }

// One text for every case of having no current record: reading a field, moving forward at EOF and
// moving back at BOF.
const QString kNoCurrentRecord =
    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted.");

}  // namespace

ComPtr<IKvRecordset> MemoryRecordset::create(QStringList columns, std::vector<Row> rows) {
    // The new object starts with one reference in m_refs, and attach takes that one over without
    // adding another.
    return ComPtr<IKvRecordset>::attach(new MemoryRecordset(std::move(columns), std::move(rows)));
}

MemoryRecordset::MemoryRecordset(QStringList columns, std::vector<Row> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {
    showAll();
}

// The casts pick the base subobject. With two bases, the ISupportErrorInfo pointer differs from
// the IKvRecordset one, and IUnknown always answers with the IKvRecordset one.
HRESULT MemoryRecordset::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IKvRecordset) {
        *object = static_cast<IKvRecordset*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == IID_ISupportErrorInfo) {
        *object = static_cast<ISupportErrorInfo*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT MemoryRecordset::InterfaceSupportsErrorInfo(REFIID iid) {
    return iid == IID_IKvRecordset ? S_OK : S_FALSE;
}

ULONG MemoryRecordset::Release() {
    // The count is read into refs before the delete, so nothing touches the freed object
    // afterwards.
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;  // a COM object ends itself with its last reference
    return refs;
}

void MemoryRecordset::checkOpen() const {
    if (!m_open)
        Fail(adErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

// The search is linear and ignores case, so "keywordid" finds KeywordId; when two columns share a
// name, the first one wins.
int MemoryRecordset::columnOf(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// With no rows, position 0 already equals the size, so the cursor starts at EOF.
void MemoryRecordset::showAll() {
    m_visible.clear();
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_visible.push_back(i);
    m_position = 0;
}

HRESULT MemoryRecordset::put_Filter(BSTR criteria) {
    return SafeCall([&] {
        checkOpen();
        const QString text = BstrToQString(criteria).trimmed();
        if (text.isEmpty()) {
            m_filter.clear();
            showAll();
            return;
        }
        // Ten digits or fewer always fit a qlonglong, so isNumber is false only when the text does
        // not match. An eleven-digit value is refused as not being of the form.
        static const QRegularExpression form(QStringLiteral("^(\\w+)\\s*=\\s*([-+]?\\d{1,10})$"));
        const auto match = form.match(text);
        bool isNumber = false;
        const qlonglong wanted = match.hasMatch() ? match.captured(2).toLongLong(&isNumber) : 0;
        if (!isNumber)
            Fail(E_INVALIDARG, QStringLiteral("Filter \"%1\" is not of the form Field = integer.").arg(text));
        // For example, "KeyParent=-1" gives the field KeyParent and the value -1.
        const int column = columnOf(match.captured(1));
        if (column < 0)
            Fail(adErrItemNotFound, QStringLiteral("Filter \"%1\" names no field of the recordset.").arg(text));
        // Every check has run by this point, so a refused filter leaves the visible rows, the
        // filter text and the cursor as they were.
        m_visible.clear();
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const VARIANT& value = m_rows[i][size_t(column)].get();
            VARIANT number;
            VariantInit(&number);
            // Values that cannot become an integer, such as NULL or non-numeric text, are left out
            // rather than failing the filter.
            if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I8)) && number.llVal == wanted)
                m_visible.push_back(i);
        }
        m_filter = text;
        m_position = 0;
    });
}

HRESULT MemoryRecordset::get_Filter(BSTR* criteria) {
    if (!criteria)
        return E_POINTER;
    *criteria = nullptr;
    return SafeCall([&] { *criteria = BstrFromQString(m_filter); });
}

HRESULT MemoryRecordset::get_EOF(VARIANT_BOOL* atEnd) {
    if (!atEnd)
        return E_POINTER;
    return SafeCall([&] {
        checkOpen();
        *atEnd = m_position >= int64_t(m_visible.size()) ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

HRESULT MemoryRecordset::get_RecordCount(int32_t* count) {
    if (!count)
        return E_POINTER;
    return SafeCall([&] {
        checkOpen();
        *count = int32_t(m_visible.size());
    });
}

HRESULT MemoryRecordset::get_Collect(BSTR fieldName, VARIANT* value) {
    if (!value)
        return E_POINTER;
    // Set to VT_EMPTY before any check, so a failed read still leaves a valid VARIANT.
    VariantInit(value);
    return SafeCall([&] {
        checkOpen();
        const QString name = BstrToQString(fieldName);
        const int column = columnOf(name);
        if (column < 0)
            Fail(adErrItemNotFound, QStringLiteral("The recordset has no field \"%1\".").arg(name));
        // The field is checked first, so an unknown name is reported even at EOF or BOF.
        if (m_position < 0 || m_position >= int64_t(m_visible.size()))
            Fail(adErrNoCurrentRecord, kNoCurrentRecord);
        *value = Variant(m_rows[m_visible[size_t(m_position)]][size_t(column)]).detach();
    });
}

HRESULT MemoryRecordset::Move(int32_t count) {
    return SafeCall([&] {
        checkOpen();
        const int64_t size = int64_t(m_visible.size());
        // Moving forward from EOF or back from BOF fails, while Move(0) never fails. Otherwise the
        // target is clamped: with three visible rows at position 2, Move(5) gives 7, clamped to 3,
        // which is EOF; from 0, Move(-3) stops at -1, which is BOF.
        if (count > 0 && m_position >= size)
            Fail(adErrNoCurrentRecord, kNoCurrentRecord);
        if (count < 0 && m_position < 0)
            Fail(adErrNoCurrentRecord, kNoCurrentRecord);
        m_position = std::clamp<int64_t>(m_position + count, -1, size);
    });
}

HRESULT MemoryRecordset::MoveFirst() {
    return SafeCall([&] {
        checkOpen();
        // On an empty filter result, 0 is EOF.
        m_position = 0;
    });
}

HRESULT MemoryRecordset::MoveNext() { return Move(1); }

HRESULT MemoryRecordset::Close() {
    return SafeCall([&] {
        checkOpen();
        // A second Close fails in checkOpen with adErrObjectClosed.
        m_open = false;
        m_rows.clear();
        m_visible.clear();
    });
}

}  // namespace kv::ado
