/*
 * Checks that SetRect stores left, top, right and bottom as consecutive signed words and answers
 * 1, or 0 for a null address.
 */
#include <gtest/gtest.h>

#include "graphics_test.h"

namespace xrt::graphics {
namespace {

class SetRectTest : public GraphicsTest {};

TEST_F(SetRectTest, FillsTheFourSignedWordsAndGivesOne) {
  struct Case {
    const char* what;
    int32_t left, top, right, bottom;
  } cases[] = {
      {"a screen", 0, 0, 1280, 720},
      {"negative edges", -16, -1, 0x7FFFFFFF, int32_t(0x80000000)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // 24 bytes hold the 16-byte rectangle at offset 4 with a guard word on each side. The fill
    // pattern exposes writes outside it.
    const uint32_t rect = Alloc(24);
    for (uint32_t i = 0; i < 24; i += 4) Poke<uint32_t>(rect + i, 0xA5A5A5A5);
    ctx().r3 = rect + 4;
    // The edges are sign-extended to the 64-bit registers: -16 goes in as 0xFFFFFFFFFFFFFFF0, and
    // its low word must be what reaches memory.
    ctx().r4 = uint64_t(int64_t{test.left});
    ctx().r5 = uint64_t(int64_t{test.top});
    ctx().r6 = uint64_t(int64_t{test.right});
    ctx().r7 = uint64_t(int64_t{test.bottom});
    Call("SetRect");
    EXPECT_EQ(ctx().r3, 1u);
    EXPECT_EQ(Peek<int32_t>(rect + 4), test.left);
    EXPECT_EQ(Peek<int32_t>(rect + 8), test.top);
    EXPECT_EQ(Peek<int32_t>(rect + 12), test.right);
    EXPECT_EQ(Peek<int32_t>(rect + 16), test.bottom);
    EXPECT_EQ(Peek<uint32_t>(rect), 0xA5A5A5A5u) << "before the rectangle";
    EXPECT_EQ(Peek<uint32_t>(rect + 20), 0xA5A5A5A5u) << "after the rectangle";
  }
}

TEST_F(SetRectTest, ANullRectangleGivesZero) {
  ctx().r3 = 0;
  ctx().r4 = 1;
  ctx().r5 = 2;
  ctx().r6 = 3;
  ctx().r7 = 4;
  Call("SetRect");
  EXPECT_EQ(ctx().r3, 0u);
}

}  // namespace
}  // namespace xrt::graphics
