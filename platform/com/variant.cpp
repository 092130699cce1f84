/*
 * Implements VARIANT lifetime and conversion: initialising, clearing, deep copying, dereferencing
 * copies and type changes, plus the kv helpers for the DATE format. VariantChangeType first
 * resolves one by-reference level through VariantCopyInd into a local copy, then moves it
 * unchanged, rejects array changes, or hands it to Convert. Convert routes strings through ToText,
 * interfaces through QueryInterface, and numbers and dates through a shared Number that ToNumber
 * or ParseDate fill and ToInteger or ToUnsigned64 range-check. DATE values count days from
 * 1899-12-30, with the time of day as the fraction.
 */
#include "platform/com/variant.h"

#include "platform/com/safearray.h"
#include "platform/com/unknwn.h"

#include <QLocale>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Types not listed here, such as VT_VARIANT and VT_CY, return false, so IsValidType rejects them
// as plain values.
bool IsScalarType(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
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
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_ERROR:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

// Rejects any bit outside the type mask, VT_ARRAY and VT_BYREF. For example VT_BYREF|VT_I4 and
// VT_ARRAY|VT_VARIANT pass, while VT_ARRAY|VT_EMPTY and a plain VT_VARIANT fail.
bool IsValidType(VARTYPE vt) {
    const VARTYPE base = vt & VT_TYPEMASK;
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF))
        return false;
    if (vt & (VT_ARRAY | VT_BYREF))
        return base == VT_VARIANT || (IsScalarType(base) && base != VT_EMPTY && base != VT_NULL);
    return IsScalarType(base);
}

constexpr double kMinDate = -657434.0;   // 0100-01-01
constexpr double kMaxDate = 2958465.99999999;  // 9999-12-31 23:59:59

// When real is false, integer holds the exact value, so 64-bit integers above 2^53 survive the
// trip to ToInteger without passing through double; when real is true, only value is meaningful.
struct Number {
    bool real = false;
    int64_t integer = 0;
    double value = 0;  // always set
};

// The integer parse comes first so long digit strings stay exact. The C locale is tried before the
// system locale, so "1.5" always parses and "1,5" parses only where the system locale uses a
// decimal comma. Infinite and NaN results are rejected.
HRESULT ParseNumber(const QString& text, Number* out) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong integer = trimmed.toLongLong(&ok);
    if (ok) {
        out->real = false;
        out->integer = integer;
        out->value = double(integer);
        return S_OK;
    }
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return DISP_E_TYPEMISMATCH;
    out->real = true;
    out->value = value;
    return S_OK;
}

// Tried in order: ISO date-times, then a bare time, then the system short date, then a plain
// number taken as a raw DATE. A bare time gives only the fraction of a day, so "12:00" gives
// 43200000 / 86400000 = 0.5.
HRESULT ParseDate(const QString& text, double* out) {
    const QString trimmed = text.trimmed();
    static const char* const kDateTimeFormats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                                   "yyyy-MM-dd HH:mm", "yyyy-MM-dd"};
    for (const char* format : kDateTimeFormats) {
        const QDateTime when = QDateTime::fromString(trimmed, QString::fromLatin1(format));
        if (when.isValid()) {
            *out = kv::DateFromDateTime(when);
            return S_OK;
        }
    }
    for (const char* format : {"HH:mm:ss", "HH:mm"}) {
        const QTime time = QTime::fromString(trimmed, QString::fromLatin1(format));
        if (time.isValid()) {
            *out = time.msecsSinceStartOfDay() / 86400000.0;
            return S_OK;
        }
    }
    const QDate date = QLocale::system().toDate(trimmed, QLocale::ShortFormat);
    if (date.isValid()) {
        *out = kv::DateFromDateTime(QDateTime(date, QTime(0, 0)));
        return S_OK;
    }
    Number number;
    if (SUCCEEDED(ParseNumber(trimmed, &number))) {
        *out = number.value;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// VT_EMPTY counts as 0. Any nonzero VT_BOOL and the text "true" in any letter case give -1, and
// "false" gives 0. A VT_UI8 above INT64_MAX becomes real and loses exactness, for example 2^64 - 1
// becomes 2^64. VT_NULL, VT_ERROR and interfaces fall to the default mismatch.
HRESULT ToNumber(const VARIANT& v, Number* out) {
    auto integer = [out](int64_t i) {
        out->real = false;
        out->integer = i;
        out->value = double(i);
        return S_OK;
    };
    auto real = [out](double d) {
        out->real = true;
        out->value = d;
        return S_OK;
    };
    switch (v.vt) {
    case VT_EMPTY:
        return integer(0);
    case VT_I1:
        return integer(v.cVal);
    case VT_I2:
        return integer(v.iVal);
    case VT_I4:
    case VT_INT:
        return integer(v.lVal);
    case VT_I8:
        return integer(v.llVal);
    case VT_UI1:
        return integer(v.bVal);
    case VT_UI2:
        return integer(v.uiVal);
    case VT_UI4:
    case VT_UINT:
        return integer(v.ulVal);
    case VT_UI8:
        if (v.ullVal > uint64_t(std::numeric_limits<int64_t>::max()))
            return real(double(v.ullVal));
        return integer(int64_t(v.ullVal));
    case VT_BOOL:
        return integer(v.boolVal ? -1 : 0);
    case VT_R4:
        return real(v.fltVal);
    case VT_R8:
        return real(v.dblVal);
    case VT_DATE:
        return real(v.date);
    case VT_BSTR: {
        const QString text = kv::BstrToQString(v.bstrVal);
        if (text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return integer(-1);
        if (text.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return integer(0);
        return ParseNumber(text, out);
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Reals are rounded before the range check, so 2.5 becomes 2, 3.5 becomes 4, and 127.4 still fits
// VT_I1 while 127.6 overflows it.
HRESULT ToInteger(const Number& n, int64_t low, int64_t high, int64_t* out) {
    if (n.real) {
        if (!std::isfinite(n.value))
            return DISP_E_OVERFLOW;
        const double rounded = std::nearbyint(n.value);  // to nearest, ties to even
        // double(INT64_MAX) rounds up to 2^63, which no int64_t holds: compare with 2^63 itself.
        if (rounded < double(low) || rounded > double(high) || rounded >= 0x1p63)
            return DISP_E_OVERFLOW;
        *out = int64_t(rounded);
        return S_OK;
    }
    if (n.integer < low || n.integer > high)
        return DISP_E_OVERFLOW;
    *out = n.integer;
    return S_OK;
}

// The whole range of VT_UI8, 0 to 2^64 - 1.
HRESULT ToUnsigned64(const Number& n, uint64_t* out) {
    // Integer Numbers never exceed INT64_MAX, because ToNumber turns larger VT_UI8 values into
    // reals, which is why only the real branch checks the upper bound 2^64 (exclusive).
    if (n.real) {
        if (!std::isfinite(n.value))
            return DISP_E_OVERFLOW;
        const double rounded = std::nearbyint(n.value);
        if (rounded < 0 || rounded >= 0x1p64)
            return DISP_E_OVERFLOW;
        *out = uint64_t(rounded);
        return S_OK;
    }
    if (n.integer < 0)
        return DISP_E_OVERFLOW;
    *out = uint64_t(n.integer);
    return S_OK;
}

// Whole values below 1e15 in magnitude print as integers, so 3.0 gives "3". Other values use
// digits significant digits with an upper-case exponent, so 1e20 gives "1E+20".
QString NumberText(double value, int digits) {
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', digits).toUpper();
}

// VT_UI8 is printed directly so values above INT64_MAX keep every digit instead of going through a
// real Number. The remaining integer types reach the default branch, where ToNumber always yields
// an exact integer.
HRESULT ToText(const VARIANT& v, USHORT flags, QString* out) {
    switch (v.vt) {
    case VT_EMPTY:
        *out = QString();
        return S_OK;
    case VT_BSTR:
        *out = kv::BstrToQString(v.bstrVal);
        return S_OK;
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL)
            *out = v.boolVal ? QStringLiteral("True") : QStringLiteral("False");
        else
            *out = v.boolVal ? QStringLiteral("-1") : QStringLiteral("0");
        return S_OK;
    case VT_R4:
        *out = NumberText(v.fltVal, 7);
        return S_OK;
    case VT_R8:
        *out = NumberText(v.dblVal, 15);
        return S_OK;
    case VT_DATE:
        *out = kv::DateToText(v.date);
        return S_OK;
    case VT_UI8:
        *out = QString::number(v.ullVal);
        return S_OK;
    default: {
        Number n;
        if (!IsScalarType(v.vt) || v.vt == VT_NULL || v.vt == VT_ERROR || v.vt == VT_DISPATCH ||
            v.vt == VT_UNKNOWN)
            return DISP_E_TYPEMISMATCH;
        const HRESULT hr = ToNumber(v, &n);
        if (FAILED(hr))
            return hr;
        *out = QString::number(n.integer);
        return S_OK;
    }
    }
}

// Converts a variant that is not by-reference into a new value of a scalar type.
HRESULT Convert(const VARIANT& source, USHORT flags, VARTYPE vt, VARIANT* result) {
    // The result starts as VT_EMPTY, so when a later case returns early, no value of another type
    // is left in it.
    VariantInit(result);
    // VT_NULL converts only to VT_NULL, and nothing but VT_NULL converts to it.
    if (source.vt == VT_NULL)
        return vt == VT_NULL ? (result->vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
    switch (vt) {
    // Converting to VT_EMPTY succeeds from any source and drops the value.
    case VT_EMPTY:
        return S_OK;
    case VT_NULL:
    case VT_ERROR:
        return DISP_E_TYPEMISMATCH;
    case VT_BSTR: {
        QString text;
        const HRESULT hr = ToText(source, flags, &text);
        if (FAILED(hr))
            return hr;
        result->bstrVal = kv::BstrFromQString(text);
        result->vt = VT_BSTR;
        return result->bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    // A null interface stays null under the requested type. Otherwise QueryInterface supplies the
    // result's own reference, and any failure is reported as a type mismatch.
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        if (source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH)
            return DISP_E_TYPEMISMATCH;
        if (!source.punkVal) {
            result->vt = vt;
            result->punkVal = nullptr;
            return S_OK;
        }
        void* object = nullptr;
        const HRESULT hr = source.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
        if (FAILED(hr))
            return DISP_E_TYPEMISMATCH;
        result->vt = vt;
        result->punkVal = static_cast<IUnknown*>(object);
        return S_OK;
    }
    default:
        break;
    }

    Number n;
    HRESULT hr = S_OK;
    // Only text headed for VT_DATE is parsed as a date. Numbers become dates directly, so a VT_R8
    // of 1.5 becomes 1899-12-31 12:00.
    if (vt == VT_DATE && source.vt == VT_BSTR) {
        n.real = true;
        hr = ParseDate(kv::BstrToQString(source.bstrVal), &n.value);
    } else {
        hr = ToNumber(source, &n);
    }
    if (FAILED(hr))
        return hr;
    // Each case stores its value even when the range check fails; the reset below wipes it, so no
    // partial value is returned.
    int64_t i = 0;
    switch (vt) {
    case VT_I1:
        hr = ToInteger(n, INT8_MIN, INT8_MAX, &i);
        result->cVal = int8_t(i);
        break;
    case VT_UI1:
        hr = ToInteger(n, 0, UINT8_MAX, &i);
        result->bVal = uint8_t(i);
        break;
    case VT_I2:
        hr = ToInteger(n, INT16_MIN, INT16_MAX, &i);
        result->iVal = int16_t(i);
        break;
    case VT_UI2:
        hr = ToInteger(n, 0, UINT16_MAX, &i);
        result->uiVal = uint16_t(i);
        break;
    case VT_I4:
    case VT_INT:
        hr = ToInteger(n, INT32_MIN, INT32_MAX, &i);
        result->lVal = int32_t(i);
        break;
    case VT_UI4:
    case VT_UINT:
        hr = ToInteger(n, 0, UINT32_MAX, &i);
        result->ulVal = uint32_t(i);
        break;
    case VT_I8:
        hr = ToInteger(n, INT64_MIN, INT64_MAX, &i);
        result->llVal = i;
        break;
    case VT_UI8: {
        uint64_t u = 0;
        hr = ToUnsigned64(n, &u);
        result->ullVal = u;
        break;
    }
    // Values within the float range are rounded to float precision, while larger magnitudes
    // overflow. VT_R8 needs no check, because Number values are always finite.
    case VT_R4:
        if (std::fabs(n.value) > double(std::numeric_limits<float>::max()))
            hr = DISP_E_OVERFLOW;
        result->fltVal = float(n.value);
        break;
    case VT_R8:
        result->dblVal = n.value;
        break;
    case VT_DATE:
        if (n.value < kMinDate || n.value > kMaxDate)
            hr = DISP_E_OVERFLOW;
        result->date = n.value;
        break;
    // Any nonzero value gives VARIANT_TRUE, so 0.1 is true and "0" is false.
    case VT_BOOL:
        result->boolVal = n.value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr)) {
        VariantInit(result);
        return hr;
    }
    result->vt = vt;
    return S_OK;
}

}  // namespace

// Zeroing the whole struct leaves every pointer member null, so clearing a freshly initialised
// variant releases nothing.
void VariantInit(VARIANT* v) {
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

// A by-reference variant does not own what it points to, so it is only reset. If SafeArrayDestroy
// fails, the variant is returned untouched with its array still attached.
HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    if (!IsValidType(v->vt))
        return DISP_E_BADVARTYPE;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            const HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr))
                return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) {
            v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

// The copy is built completely before dest is cleared, so a failed copy leaves dest unchanged.
// Copying a variant onto itself does nothing.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
    if (!dest || !source)
        return E_INVALIDARG;
    if (dest == source)
        return S_OK;
    if (!IsValidType(source->vt))
        return DISP_E_BADVARTYPE;
    // The shallow copy shares the source's pointers; the branches below replace or AddRef them so
    // that copy owns its own array, string or reference.
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt & VT_ARRAY) {
            const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
            if (FAILED(hr))
                return hr;
        } else if (source->vt == VT_BSTR && source->bstrVal) {
            copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
            source->punkVal->AddRef();
        }
    }
    const HRESULT cleared = VariantClear(dest);
    if (FAILED(cleared)) {
        VariantClear(&copy);
        return cleared;
    }
    *dest = copy;
    return S_OK;
}

// Dereferences one level and deep-copies the target. VT_BYREF|VT_VARIANT recurses, so a chain of
// referenced variants is followed to its end.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source) {
    if (!dest || !source)
        return E_INVALIDARG;
    if (!(source->vt & VT_BYREF))
        return VariantCopy(dest, source);
    if (!IsValidType(source->vt) || !source->byref)
        return DISP_E_BADVARTYPE;
    const VARTYPE vt = source->vt & ~VT_BYREF;
    if (vt == VT_VARIANT) {
        VARIANT inner;
        VariantInit(&inner);
        const HRESULT hr = VariantCopyInd(&inner, source->pvarVal);
        if (FAILED(hr))
            return hr;
        VariantClear(dest);
        *dest = inner;
        return S_OK;
    }
    // view borrows the referenced storage and is never cleared. A scalar is copied as VarTypeSize
    // bytes to the start of the union, so VT_BYREF|VT_I2 copies 2 bytes and reads back as iVal.
    VARIANT view;
    VariantInit(&view);
    view.vt = vt;
    if (vt & VT_ARRAY)
        view.parray = *source->pparray;
    else if (vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH)
        view.byref = *static_cast<void**>(source->byref);
    else
        std::memcpy(&view.llVal, source->byref, kv::VarTypeSize(vt));
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT hr = VariantCopy(&copy, &view);
    if (FAILED(hr))
        return hr;
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

// dest may be the same variant as source, because the source is first copied into locals and dest
// is cleared only after the conversion succeeds. By-reference targets are rejected.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt) {
    if (!dest || !source)
        return E_INVALIDARG;
    if (!IsValidType(source->vt) || !IsValidType(vt) || (vt & VT_BYREF))
        return DISP_E_BADVARTYPE;
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = VariantCopyInd(&value, source);
    if (FAILED(hr))
        return hr;
    VARIANT result;
    VariantInit(&result);
    // When the types already match, as with VT_BYREF|VT_I4 changed to VT_I4, the copy moves into
    // result. Resetting value keeps the clear below from freeing what result now owns.
    if (value.vt == vt) {
        result = value;
        VariantInit(&value);
    } else if ((vt & VT_ARRAY) || (value.vt & VT_ARRAY)) {
        hr = DISP_E_TYPEMISMATCH;
    } else {
        hr = Convert(value, flags, vt, &result);
    }
    VariantClear(&value);
    if (FAILED(hr))
        return hr;
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

namespace kv {

namespace {
// kDateBase is day 0 of the DATE scale; 1.0 is 1899-12-31.
const QDate kDateBase(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;
}  // namespace

// Gives the bytes behind a by-reference pointer of a plain type, as used by VariantCopyInd;
// unlisted types give 0.
ULONG VarTypeSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// Before the base date, the time is subtracted rather than added, so the fraction always counts
// forward within its own day: 1899-12-29 06:00 is days -1 and fraction 0.25, giving -1.25 rather
// than -0.75.
DATE DateFromDateTime(const QDateTime& when) {
    const qint64 days = kDateBase.daysTo(when.date());
    const double fraction = when.time().msecsSinceStartOfDay() / kMsecsPerDay;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

// Inverse of DateFromDateTime: -1.25 truncates to -1 day with |-0.25| of a day, 21600000 ms,
// giving 1899-12-29 06:00. Rounding to milliseconds can reach a full day, which carries one day
// away from zero.
QDateTime DateTimeFromDate(DATE date) {
    double days = std::trunc(date);
    qint64 msecs = qint64(std::llround(std::fabs(date - days) * kMsecsPerDay));
    if (msecs >= qint64(kMsecsPerDay)) {  // rounding reached the next day
        msecs = 0;
        days += date < 0 ? -1 : 1;
    }
    return QDateTime(kDateBase.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

// Day 0 with a time prints only the time, so 0.5 gives "12:00:00". Midnight prints only the date,
// so 2.0 gives "1900-01-01" and 0.0 gives "1899-12-30".
QString DateToText(DATE date) {
    const QDateTime when = DateTimeFromDate(date);
    const bool hasTime = when.time() != QTime(0, 0);
    if (std::trunc(date) == 0 && hasTime)
        return when.time().toString(QStringLiteral("HH:mm:ss"));
    if (!hasTime)
        return when.date().toString(QStringLiteral("yyyy-MM-dd"));
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace kv
