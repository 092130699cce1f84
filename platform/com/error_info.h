#pragma once
// Per-thread COM error information, and the guard that turns an exception leaving a COM method
// into an HRESULT plus error information (and back, on the caller's side).
#include "platform/com/oaidl.h"

#include <QString>

#include <exception>
#include <stdexcept>
#include <type_traits>

// The thread's error object is replaced (info may be nullptr to clear it); GetErrorInfo hands it
// over and clears the slot, answering S_FALSE when there is none.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
HRESULT CreateErrorInfo(ICreateErrorInfo** info);

namespace kv {

// An exception that carries an HRESULT (an OLE system error): SafeCall answers its code.
class EOleError : public std::runtime_error {
public:
    EOleError(const QString& message, HRESULT code)
        : std::runtime_error(message.toStdString()), m_code(code) {}
    HRESULT code() const { return m_code; }

private:
    HRESULT m_code;
};

// Sets the thread's error information to a new error object with this description.
void SetErrorDescription(const QString& description, const GUID& iid = GUID_NULL,
                         const QString& source = QString());
// Takes the thread's error information and answers its description (empty when there is none).
QString TakeErrorDescription();

// Call inside a catch block: the exception's message becomes the thread's error information and
// the answer is E_UNEXPECTED, or the exception's own code when it is an EOleError with a failure
// code.
HRESULT HandleSafeCallException(const GUID& iid = GUID_NULL);

// Runs the body of a COM method inside the exception guard. A body returning void answers S_OK;
// a body returning HRESULT answers what it returns. The thread's error information is cleared
// first, so a failure is never reported with the text of an earlier one.
template <class Body>
HRESULT SafeCall(Body&& body, const GUID& iid = GUID_NULL) noexcept {
    SetErrorInfo(0, nullptr);
    try {
        if constexpr (std::is_same_v<std::invoke_result_t<Body>, void>) {
            body();
            return S_OK;
        } else {
            return body();
        }
    } catch (...) {
        return HandleSafeCallException(iid);
    }
}

// Whether `object` says, through ISupportErrorInfo, that its interface `iid` sets error
// information; only then does the thread's error information belong to a failure of its call.
bool SupportsErrorInfo(IUnknown* object, const IID& iid);

// Caller side: a failure HRESULT raises EOleError. Its text is the thread's error description
// when the failed call was made on `object` through `iid` and the object supports error
// information for it; otherwise (and when the callee left none) a text naming the code.
void OleCheck(HRESULT hr, IUnknown* object = nullptr, const IID& iid = GUID_NULL);

}  // namespace kv
