#include "platform/com/ole_variant.h"

#include "platform/com/unknwn.h"

#include <cmath>
#include <cstring>

namespace kv {

namespace {

[[noreturn]] void ThrowConversion() {
    throw EVariantError(kInvalidVariantTypeConversion);
}
[[noreturn]] void ThrowOperation() {
    throw EVariantError(kInvalidVariantOperation);
}

std::vector<LONG> IndexVector(std::initializer_list<int32_t> indices) {
    return std::vector<LONG>(indices.begin(), indices.end());
}

}  // namespace

Variant::Variant(int32_t value) {
    VariantInit(&m_value);
    m_value.vt = VT_I4;
    m_value.lVal = value;
}

Variant::Variant(int64_t value) {
    VariantInit(&m_value);
    if (value >= INT32_MIN && value <= INT32_MAX) {
        m_value.vt = VT_I4;
        m_value.lVal = int32_t(value);
    } else {
        m_value.vt = VT_I8;
        m_value.llVal = value;
    }
}

Variant::Variant(double value) {
    VariantInit(&m_value);
    m_value.vt = VT_R8;
    m_value.dblVal = value;
}

Variant::Variant(bool value) {
    VariantInit(&m_value);
    m_value.vt = VT_BOOL;
    m_value.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

Variant::Variant(const QString& value) {
    VariantInit(&m_value);
    m_value.vt = VT_BSTR;
    m_value.bstrVal = BstrFromQString(value);
}

Variant::Variant(const VARIANT& value) {
    VariantInit(&m_value);
    if (FAILED(VariantCopyInd(&m_value, &value)))
        ThrowOperation();
}

Variant::Variant(const Variant& other) {
    VariantInit(&m_value);
    if (FAILED(VariantCopy(&m_value, &other.m_value)))
        ThrowOperation();
}

Variant::Variant(Variant&& other) noexcept : m_value(other.m_value) {
    VariantInit(&other.m_value);
}

Variant& Variant::operator=(Variant other) noexcept {
    std::swap(m_value, other.m_value);
    return *this;
}

Variant Variant::null() {
    Variant result;
    result.m_value.vt = VT_NULL;
    return result;
}

Variant Variant::fromDate(DATE date) {
    Variant result;
    result.m_value.vt = VT_DATE;
    result.m_value.date = date;
    return result;
}

Variant Variant::error(SCODE code) {
    Variant result;
    result.m_value.vt = VT_ERROR;
    result.m_value.scode = code;
    return result;
}

Variant Variant::fromUnknown(IUnknown* object) {
    Variant result;
    result.m_value.vt = VT_UNKNOWN;
    result.m_value.punkVal = object;
    if (object)
        object->AddRef();
    return result;
}

Variant Variant::fromDispatch(IDispatch* object) {
    Variant result;
    result.m_value.vt = VT_DISPATCH;
    result.m_value.pdispVal = object;
    if (object)
        reinterpret_cast<IUnknown*>(object)->AddRef();
    return result;
}

Variant Variant::attach(VARIANT& value) {
    Variant result;
    result.m_value = value;
    VariantInit(&value);
    return result;
}

Variant Variant::fromStringList(const QStringList& values) {
    Variant result = VarArrayCreate({0, int32_t(values.size()) - 1}, VT_VARIANT);
    for (int i = 0; i < values.size(); ++i)
        result.setElement({i}, Variant(values[i]));
    return result;
}

Variant Variant::fromBytes(const QByteArray& bytes) {
    Variant result = VarArrayCreate({0, int32_t(bytes.size()) - 1}, VT_UI1);
    void* data = nullptr;
    SafeArrayAccessData(result.m_value.parray, &data);
    if (!bytes.isEmpty())
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    SafeArrayUnaccessData(result.m_value.parray);
    return result;
}

VARIANT* Variant::out() {
    VariantClear(&m_value);
    return &m_value;
}

VARIANT Variant::detach() {
    VARIANT value = m_value;
    VariantInit(&m_value);
    return value;
}

VARIANT Variant::changedTo(VARTYPE vt, USHORT flags) const {
    VARIANT result;
    VariantInit(&result);
    if (FAILED(VariantChangeType(&result, &m_value, flags, vt)))
        ThrowConversion();
    return result;
}

int32_t Variant::toInt() const {
    return changedTo(VT_I4).lVal;
}

double Variant::toDouble() const {
    return changedTo(VT_R8).dblVal;
}

bool Variant::toBool() const {
    return changedTo(VT_BOOL).boolVal != VARIANT_FALSE;
}

QString Variant::toString() const {
    VARIANT text = changedTo(VT_BSTR, VARIANT_ALPHABOOL);
    const QString result = BstrToQString(text.bstrVal);
    VariantClear(&text);
    return result;
}

DATE Variant::toDate() const {
    return changedTo(VT_DATE).date;
}

SCODE Variant::toError() const {
    if (m_value.vt != VT_ERROR)
        ThrowConversion();
    return m_value.scode;
}

QByteArray Variant::toBytes() const {
    SAFEARRAY* array = arrayOrThrow();
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(array, &vt);
    if (vt == VT_UI1 || vt == VT_I1) {
        uint64_t count = 1;
        for (UINT d = 0; d < array->cDims; ++d)
            count *= array->rgsabound[d].cElements;
        return QByteArray(static_cast<const char*>(array->pvData), qsizetype(count));
    }
    if (dimCount() != 1)
        ThrowConversion();
    QByteArray bytes;
    for (int32_t i = lowBound(1); i <= highBound(1); ++i) {
        const int32_t value = elementAt({i}).toInt();
        if (value < 0 || value > 255)
            ThrowConversion();
        bytes.append(char(value));
    }
    return bytes;
}

QStringList Variant::toStringList() const {
    if (dimCount() != 1)
        ThrowOperation();
    QStringList result;
    for (int32_t i = lowBound(1); i <= highBound(1); ++i)
        result << elementAt({i}).toString();
    return result;
}

SAFEARRAY* Variant::arrayOrThrow() const {
    if (!(m_value.vt & VT_ARRAY))
        ThrowOperation();
    SAFEARRAY* array = (m_value.vt & VT_BYREF) ? *m_value.pparray : m_value.parray;
    if (!array)
        ThrowOperation();
    return array;
}

int Variant::dimCount() const {
    return int(SafeArrayGetDim(arrayOrThrow()));
}

int32_t Variant::lowBound(int dim) const {
    LONG bound = 0;
    if (FAILED(SafeArrayGetLBound(arrayOrThrow(), UINT(dim), &bound)))
        throw EVariantError(kVariantIndexOutOfBounds);
    return bound;
}

int32_t Variant::highBound(int dim) const {
    LONG bound = 0;
    if (FAILED(SafeArrayGetUBound(arrayOrThrow(), UINT(dim), &bound)))
        throw EVariantError(kVariantIndexOutOfBounds);
    return bound;
}

Variant Variant::element(std::initializer_list<int32_t> indices) const {
    return elementAt(IndexVector(indices));
}

Variant Variant::elementAt(const std::vector<LONG>& indices) const {
    SAFEARRAY* array = arrayOrThrow();
    if (indices.size() != SafeArrayGetDim(array))
        throw EVariantError(kVariantIndexOutOfBounds);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(array, &vt);
    VARIANT value;
    VariantInit(&value);
    void* slot = vt == VT_VARIANT ? static_cast<void*>(&value) : static_cast<void*>(&value.llVal);
    const HRESULT hr = SafeArrayGetElement(array, indices.data(), slot);
    if (hr == DISP_E_BADINDEX)
        throw EVariantError(kVariantIndexOutOfBounds);
    if (FAILED(hr))
        ThrowOperation();
    if (vt != VT_VARIANT)
        value.vt = vt;
    return attach(value);
}

void Variant::setElement(std::initializer_list<int32_t> indices, const Variant& value) {
    SAFEARRAY* array = arrayOrThrow();
    const std::vector<LONG> index = IndexVector(indices);
    if (index.size() != SafeArrayGetDim(array))
        throw EVariantError(kVariantIndexOutOfBounds);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(array, &vt);
    HRESULT hr = S_OK;
    if (vt == VT_VARIANT) {
        hr = SafeArrayPutElement(array, index.data(), &value.m_value);
    } else {
        VARIANT converted = value.changedTo(vt);
        const bool pointer = vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH;
        hr = SafeArrayPutElement(array, index.data(), pointer ? converted.byref : &converted.llVal);
        VariantClear(&converted);
    }
    if (hr == DISP_E_BADINDEX)
        throw EVariantError(kVariantIndexOutOfBounds);
    if (FAILED(hr))
        ThrowOperation();
}

bool Variant::operator==(const Variant& other) const {
    auto comparable = [](VARTYPE vt) {
        switch (vt) {
        case VT_NULL:
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_BSTR:
        case VT_BOOL:
            return true;
        default:
            return false;
        }
    };
    const Variant left(m_value);  // by-reference values compare as what they point at
    const Variant right(other.m_value);
    if (!comparable(left.type()) || !comparable(right.type()))
        ThrowOperation();
    if (left.isNull() || right.isNull())
        return left.isNull() && right.isNull();
    if (left.type() == VT_BSTR && right.type() == VT_BSTR)
        return left.toString() == right.toString();
    return left.toDouble() == right.toDouble();
}

Variant VarArrayCreate(std::initializer_list<int32_t> bounds, VARTYPE elementType) {
    if (bounds.size() == 0 || bounds.size() % 2 != 0)
        throw EVariantError(kInvalidVariantOperation);
    std::vector<SAFEARRAYBOUND> dims;
    for (auto it = bounds.begin(); it != bounds.end(); it += 2) {
        const int64_t count = int64_t(it[1]) - int64_t(it[0]) + 1;
        if (count < 0)
            throw EVariantError(kVariantIndexOutOfBounds);
        dims.push_back(SAFEARRAYBOUND{ULONG(count), it[0]});
    }
    SAFEARRAY* array = SafeArrayCreate(elementType, UINT(dims.size()), dims.data());
    if (!array)
        throw EVariantError(kInvalidVariantOperation);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_ARRAY | elementType;
    value.parray = array;
    return Variant::attach(value);
}

}  // namespace kv
