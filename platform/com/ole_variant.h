#pragma once
// kv::Variant owns one VARIANT and gives it the class library's variant behaviour: conversions to
// int, double, bool, text and date that raise EVariantError, arrays of any bounds, and the
// comparison the class library applies to variants.
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/com/variant_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace kv {

class Variant {
public:
    Variant() { VariantInit(&m_value); }
    Variant(int32_t value);
    Variant(int64_t value);  // sizes and counts: VT_I4 when they fit, else VT_I8
    Variant(double value);
    Variant(bool value);
    Variant(const QString& value);
    Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) {}
    // Copies (deep) whatever the VARIANT holds; a by-reference VARIANT is copied as its value.
    explicit Variant(const VARIANT& value);
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant other) noexcept;
    ~Variant() { VariantClear(&m_value); }

    static Variant null();
    static Variant fromDate(DATE date);
    static Variant error(SCODE code);
    static Variant fromUnknown(IUnknown* object);    // adds a reference
    static Variant fromDispatch(IDispatch* object);  // adds a reference
    // Takes over the VARIANT's contents and leaves it VT_EMPTY.
    static Variant attach(VARIANT& value);
    // A one-dimensional array [0..n-1] of variants holding the strings (what callers pass as a
    // file list).
    static Variant fromStringList(const QStringList& values);
    // A one-dimensional array [0..n-1] of bytes.
    static Variant fromBytes(const QByteArray& bytes);

    VARTYPE type() const { return m_value.vt; }
    bool isEmpty() const { return m_value.vt == VT_EMPTY; }
    bool isNull() const { return m_value.vt == VT_NULL; }
    bool isArray() const { return (m_value.vt & VT_ARRAY) != 0; }

    const VARIANT& get() const { return m_value; }
    // For [out] VARIANT* parameters: clears the held value and hands out the slot to fill.
    VARIANT* out();
    // Gives up the value: the caller owns the returned VARIANT.
    VARIANT detach();

    // Conversions raise EVariantError("Invalid variant type conversion") when the value has no
    // such form (Null, an object, an array, text that is not a number).
    int32_t toInt() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const;
    DATE toDate() const;
    SCODE toError() const;
    // An array of bytes as one block (its elements in index order).
    QByteArray toBytes() const;
    // The elements of a one-dimensional array as text.
    QStringList toStringList() const;

    // Arrays: dimensions count from 1. On a value that is not an array these raise
    // EVariantError("Invalid variant operation"); an index outside the bounds raises
    // EVariantError("Variant or safe array index out of bounds").
    int dimCount() const;
    int32_t lowBound(int dim) const;
    int32_t highBound(int dim) const;
    Variant element(std::initializer_list<int32_t> indices) const;
    void setElement(std::initializer_list<int32_t> indices, const Variant& value);

    // The class library's comparison: Null equals only Null; numbers, dates, booleans and text
    // compare by value; Empty, errors, objects and arrays raise "Invalid variant operation".
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    VARIANT changedTo(VARTYPE vt, USHORT flags = 0) const;
    SAFEARRAY* arrayOrThrow() const;
    Variant elementAt(const std::vector<LONG>& indices) const;

    VARIANT m_value;
};

// An array variant with the given bounds ({low1, high1[, low2, high2]}) and element type, as the
// class library's VarArrayCreate: elements start Empty, zero or null.
Variant VarArrayCreate(std::initializer_list<int32_t> bounds, VARTYPE elementType);

}  // namespace kv
