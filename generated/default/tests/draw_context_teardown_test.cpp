/*
 * Runs the draw context's destructor routines on a context laid out in test memory and checks what
 * is left of it. The fixture puts probes where the graphics device and draw target belong, and
 * slot 0 of a probe records the address it is handed in freed_. A teardown test calls a
 * destructor, then compares the recorded order, the context's words and the liveness of blocks it
 * owned. The last test instead calls three binding routines on a bare graphics device.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/tests/drawing_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

class DrawContextTeardownTest : public DrawingTest {
 protected:
  DrawContextTeardownTest() {
    for (uint32_t* owned : {&gd_, &dt_}) {
      *owned = NewProbe(1);
      // The recorder releases nothing: it notes r3 and expects r4 to be 1, the flag that asks a
      // deleting destructor to free the memory as well.
      OnSlot(*owned, 0, FreeingDestructorRoutine());
    }
    Poke<uint32_t>(dc_ + offsetof(DrawContext, graphics_device), gd_);
    Poke<uint32_t>(dc_ + offsetof(DrawContext, draw_target), dt_);
    SetStack({reference::Identity34()});
    SeedTable(sym::SystemProxyB_vtable, {FreeingDestructor()});
    SeedTable(sym::SystemProxyC_vtable, {FreeingDestructor()});
  }
  xrt::testkit::TestRoutine FreeingDestructorRoutine() {
    return [this](PPCContext& ctx, uint8_t*) {
      freed_.push_back(uint32_t(ctx.r3));
      EXPECT_EQ(ctx.r4, 1u);
    };
  }
  // Walks a zero-terminated list whose head is 16 bytes into the list object and whose next link
  // is 4 bytes into an entry.
  size_t ListLength(size_t offset) {
    size_t n = 0;
    for (uint32_t t = Peek<uint32_t>(app_ + uint32_t(offset) + 16); t; t = Peek<uint32_t>(t + 4)) ++n;
    return n;
  }
  std::vector<uint32_t> freed_;
};

TEST_F(DrawContextTeardownTest, DestructorTakesTheContextApart) {
  // The addresses are read before the call because the destructor zeroes the word at +60.
  const uint32_t storage = Peek<uint32_t>(dc_ + 60);
  const uint32_t proxy_block = Peek<uint32_t>(dc_ + 48);
  const uint32_t proxy_b = Peek<uint32_t>(dc_ + 4);
  const uint32_t proxy_c = Peek<uint32_t>(dc_ + 16);
  ASSERT_EQ(ListLength(offsetof(GameApp, list_b)), 1u);
  ASSERT_EQ(ListLength(offsetof(GameApp, list_c)), 1u);
  Call(sym::DrawContext_Destructor, dc_);
  EXPECT_THAT(freed_, ElementsAre(gd_, dt_));
  EXPECT_EQ(Peek<uint32_t>(dc_ + 152), 0u);
  EXPECT_EQ(Peek<uint32_t>(dc_ + 156), 0u);
  EXPECT_EQ(Peek<uint32_t>(dc_ + 60), 0u);
  EXPECT_EQ(Peek<uint32_t>(dc_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(dc_ + 68), 0u);
  EXPECT_FALSE(IsLiveBlock(storage));
  EXPECT_FALSE(IsLiveBlock(proxy_block));
  EXPECT_FALSE(IsLiveBlock(proxy_b));
  EXPECT_FALSE(IsLiveBlock(proxy_c));
  EXPECT_EQ(ListLength(offsetof(GameApp, list_b)), 0u) << "no frame start runs afterwards";
  EXPECT_EQ(ListLength(offsetof(GameApp, list_c)), 0u);
  EXPECT_EQ(Peek<uint32_t>(dc_), Addr(sym::SystemObjectB_vtable));
  EXPECT_EQ(Peek<uint32_t>(dc_ + 12), Addr(sym::SystemObjectC_vtable));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::DrawContextPointer)), dc_) << "the global word is left alone";
}

TEST_F(DrawContextTeardownTest, DestructorToleratesMissingParts) {
  Poke<uint32_t>(dc_ + 152, 0);
  Poke<uint32_t>(dc_ + 156, 0);
  SetStack({});
  Call(sym::DrawContext_Destructor, dc_);
  EXPECT_TRUE(freed_.empty());
  EXPECT_EQ(ListLength(offsetof(GameApp, list_b)), 0u);
}

TEST_F(DrawContextTeardownTest, BothBasesDeleteTheSameBlock) {
  for (bool through_c : {false, true}) {
    SCOPED_TRACE(through_c);
    const uint32_t dc = HeapAlloc(sizeof(DrawContext));
    // The copied owning words must be cleared, or deleting the copy would free blocks that dc_
    // still uses. The two probe addresses can stay, since probes only record.
    std::memcpy(base() + dc, base() + dc_, sizeof(DrawContext));
    Poke<uint32_t>(dc + 4, 0);
    Poke<uint32_t>(dc + 16, 0);
    Poke<uint32_t>(dc + 48, 0);
    Poke<uint32_t>(dc + 60, 0);
    // The second base sits 12 bytes in, so its routine must step back by 12 to return and free the
    // start of the block.
    const auto result = through_c ? Call<uint32_t>(sym::DrawContext_DeletingDestructorC, dc + 12, uint32_t{1})
                                  : Call<uint32_t>(sym::DrawContext_DeletingDestructor, dc, uint32_t{1});
    EXPECT_EQ(result, dc);
    EXPECT_FALSE(IsLiveBlock(dc));
  }
}

TEST_F(DrawContextTeardownTest, BindingRoutinesSetTheDefaultShaders) {
  const uint32_t gd = Alloc(sizeof(GraphicsDevice));
  Poke<uint32_t>(gd + 8, device_);
  // Four distinct values show which word is read: +504 for the pixel shader (0x200 is 512) and
  // +500 for the vertex shader (0x101 is 257).
  Poke<uint32_t>(gd + 496, 0x100);
  Poke<uint32_t>(gd + 500, 0x101);
  Poke<uint32_t>(gd + 504, 0x200);
  Poke<uint32_t>(gd + 508, 0x201);
  Call(sym::GraphicsDevice_BindPixelShader, gd);
  Call(sym::GraphicsDevice_BindVertexShader, gd);
  Call(sym::GraphicsDevice_ClearVertexDeclaration, gd);
  EXPECT_THAT(events_, ElementsAre("SetPixelShader(512)", "SetVertexShader(257)", "SetVertexDeclaration(0)"));
}

}  // namespace
}  // namespace orvane::main_image
