/*
 * Checks how KeyHandleTable hands out handles in steps of four within a range: it wraps after the
 * last value to the first free one, returns 0 when every handle is in use, and stays below the
 * predefined root keys.
 */
#include "platform/registry/key_handle_table.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/registry/winreg.h"

namespace {

using kv::KeyHandleTable;
using kv::OpenRegistryKey;

TEST(KeyHandleTableTest, WrapsSkippingHandlesInUseAndSaysWhenFull) {
    // Four handles: 0x10, 0x14, 0x18, 0x1C.
    KeyHandleTable table(0x10, 0x1C);
    std::set<uintptr_t> handed;
    for (int i = 0; i < 4; ++i)
        handed.insert(table.add(OpenRegistryKey{}));
    EXPECT_EQ(handed, (std::set<uintptr_t>{0x10, 0x14, 0x18, 0x1C}));
    // A fifth add on a table with four slots returns 0, which is the signal that the table is
    // full.
    EXPECT_EQ(table.add(OpenRegistryKey{}), 0u);

    // After the end the count starts over, at the first free value.
    ASSERT_TRUE(table.remove(0x14));
    EXPECT_EQ(table.add(OpenRegistryKey{}), 0x14u);
    ASSERT_TRUE(table.remove(0x10));
    ASSERT_TRUE(table.remove(0x1C));
    EXPECT_EQ(table.add(OpenRegistryKey{}), 0x1Cu);
    EXPECT_EQ(table.add(OpenRegistryKey{}), 0x10u);
    EXPECT_FALSE(table.remove(0x20));
}

TEST(KeyHandleTableTest, HandlesStayBelowThePredefinedKeys) {
    // The range ends at kLastHandle, and every handle handed out must stay below
    // HKEY_CLASSES_ROOT.
    KeyHandleTable table(KeyHandleTable::kLastHandle - 4, KeyHandleTable::kLastHandle);
    for (int i = 0; i < 10; ++i) {
        const uintptr_t handle = table.add(OpenRegistryKey{});
        ASSERT_NE(handle, 0u);
        EXPECT_LT(handle, HKEY_CLASSES_ROOT);
        table.remove(handle);
    }
}

}  // namespace
