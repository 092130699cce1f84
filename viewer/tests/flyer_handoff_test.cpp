#include <gtest/gtest.h>

#include "platform/com/com_runtime.h"
#include "platform/shell/tests/qstring_printer.h"
#include "viewer/core/flyer_handoff.h"
#include "viewer/core/viewer_error.h"

using namespace kv::viewer;

TEST(FlyerHandOff, TheFileArrayHoldsExactlyThePathsFromIndexZero) {
    const kv::Variant one = MakeFileArray({"/p/a b.jpg"});
    EXPECT_EQ(one.type(), VT_ARRAY | VT_BSTR);
    EXPECT_EQ(one.lowBound(1), 0);
    EXPECT_EQ(one.highBound(1), 0);
    EXPECT_EQ(one.toStringList(), QStringList({"/p/a b.jpg"}));

    const kv::Variant three = MakeFileArray({"/p/c.gif", "/p/a.jpg", "/p/ä.txt"});
    EXPECT_EQ(three.highBound(1), 2);
    EXPECT_EQ(three.toStringList(), QStringList({"/p/c.gif", "/p/a.jpg", "/p/ä.txt"}));
}

TEST(FlyerHandOff, AnUnregisteredBuilderFailsWithTheSystemsText) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    FlyerHandOff handOff;
    bool paused = false;
    try {
        handOff.MakeFlyer({"/p/a.jpg"}, 0, [&] { paused = true; });
        ADD_FAILURE() << "no builder is registered in the sandbox";
    } catch (const ViewerError& e) {
        EXPECT_EQ(e.message(), "Class not registered");
    }
    EXPECT_FALSE(paused);
    EXPECT_FALSE(handOff.Holding());
    CoUninitialize();
}
