/*
 * Tests the per-thread error description set by kv::SetErrorDescription and read or cleared
 * through the standard GetErrorInfo and SetErrorInfo calls. It also tests how kv::SafeCall turns a
 * body's outcome into an HRESULT plus a description, and how kv::OleCheck turns a failing code
 * into kv::EOleError.
 */
#include "platform/com/error_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

TEST(ErrorInfo, BelongsToTheThreadAndIsTakenOnce) {
    kv::SetErrorDescription(QStringLiteral("first"));
    QString seenByOtherThread = QStringLiteral("untouched");
    // Read on a fresh thread, the description set above is not visible, so the captured value
    // changes from "untouched" to an empty string.
    std::thread([&] { seenByOtherThread = kv::TakeErrorDescription(); }).join();
    EXPECT_TRUE(seenByOtherThread.isEmpty());

    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    kv::Bstr description;
    info->GetDescription(description.out());
    EXPECT_EQ(description.toQString(), "first");
    info->Release();
    // GetErrorInfo hands over the stored object and empties the slot, so a second call finds
    // nothing and returns S_FALSE with a null pointer.
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    EXPECT_EQ(info, nullptr);

    kv::SetErrorDescription(QStringLiteral("cleared"));
    // SetErrorInfo with a null object drops the pending description, so there is nothing left to
    // take.
    SetErrorInfo(0, nullptr);
    EXPECT_TRUE(kv::TakeErrorDescription().isEmpty());
}

TEST(ErrorInfo, SafeCallTurnsExceptionsIntoCodesAndDescriptions) {
    struct Case {
        const char* name;
        std::function<void()> body;
        HRESULT expected;
        QString description;
    } cases[] = {
        {"no exception", [] {}, S_OK, QString()},
        {"plain exception", [] { throw std::runtime_error("Failed to set data for 'Language'"); }, E_UNEXPECTED,
         QStringLiteral("Failed to set data for 'Language'")},
        {"ole error with its code", [] { throw kv::EOleError(QStringLiteral("not there"), DISP_E_BADINDEX); },
         DISP_E_BADINDEX, QStringLiteral("not there")},
        {"ole error with a success code", [] { throw kv::EOleError(QStringLiteral("odd"), S_FALSE); }, E_UNEXPECTED,
         QStringLiteral("odd")},
    };
    for (Case& c : cases) {
        // Left over from an earlier failure: never reported as this call's.
        kv::SetErrorDescription(QStringLiteral("stale"));
        // In the last case S_FALSE is a success code, so an EOleError carrying it still reports
        // E_UNEXPECTED and a thrown exception never reads as success. The description is kept.
        EXPECT_EQ(kv::SafeCall(c.body), c.expected) << c.name;
        EXPECT_EQ(kv::TakeErrorDescription(), c.description) << c.name;
    }
    // A body that returns an HRESULT and throws nothing has that code passed through unchanged,
    // S_FALSE included.
    EXPECT_EQ(kv::SafeCall([] { return S_FALSE; }), S_FALSE);
}

TEST(ErrorInfo, OleCheckWithoutTheCalledObjectNamesTheCode) {
    // Whose error information this is cannot be known without the object: it stays unread.
    kv::SetErrorDescription(QStringLiteral("callee said no"));
    try {
        kv::OleCheck(E_FAIL);
        FAIL() << "no exception";
    } catch (const kv::EOleError& error) {
        // Without the object, the message is built from the code in hexadecimal: E_FAIL gives
        // 80004005.
        EXPECT_STREQ(error.what(), "OLE error 80004005");
        EXPECT_EQ(error.code(), E_FAIL);
    }
    // S_FALSE counts as success, so OleCheck throws nothing.
    EXPECT_NO_THROW(kv::OleCheck(S_FALSE));
    // Clears the description that OleCheck left unread, so it does not carry into later tests on
    // this thread.
    SetErrorInfo(0, nullptr);
}

}  // namespace
