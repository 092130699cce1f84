#pragma once
// BSTR: UTF-16 text with a 32-bit byte count just before the first character and a terminating
// zero after the last. Any module of the process may free a BSTR another allocated.
#include "platform/com/com_types.h"

#include <QString>

BSTR SysAllocString(LPCOLESTR text);                 // nullptr text gives nullptr
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // text may be nullptr: zero-filled
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);      // characters; 0 for nullptr
UINT SysStringByteLen(BSTR text);  // bytes; 0 for nullptr

namespace kv {

// A null BSTR stands for the empty string, as COM callers treat it.
QString BstrToQString(BSTR text);
BSTR BstrFromQString(const QString& text);  // the caller frees it

// Owns one BSTR and frees it at the end of its life.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const QString& text) : m_text(BstrFromQString(text)) {}
    Bstr(const Bstr& other) : m_text(other.m_text ? SysAllocStringLen(other.m_text, SysStringLen(other.m_text)) : nullptr) {}
    Bstr(Bstr&& other) noexcept : m_text(other.detach()) {}
    Bstr& operator=(Bstr other) noexcept {
        std::swap(m_text, other.m_text);
        return *this;
    }
    ~Bstr() { SysFreeString(m_text); }

    // Takes ownership of a BSTR that someone else allocated.
    static Bstr attach(BSTR text) {
        Bstr result;
        result.m_text = text;
        return result;
    }

    BSTR get() const { return m_text; }
    // For [out] BSTR* parameters: frees the held text and hands out the slot to fill.
    BSTR* out() {
        reset();
        return &m_text;
    }
    BSTR detach() {
        BSTR text = m_text;
        m_text = nullptr;
        return text;
    }
    void reset() {
        SysFreeString(m_text);
        m_text = nullptr;
    }
    UINT length() const { return SysStringLen(m_text); }
    QString toQString() const { return BstrToQString(m_text); }

private:
    BSTR m_text = nullptr;
};

}  // namespace kv
