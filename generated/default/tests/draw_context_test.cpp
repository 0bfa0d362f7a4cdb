/*
 * Checks how the draw context is created, how it derives its view rectangles and how the free
 * functions reach it through one global pointer. The fixture constructs a game application, seeds
 * the view constants and a 1920 by 1080 video mode, and stubs the device calls. Most tests call
 * CreateDrawContext first and then read the context's words by offset. Allocation failures are
 * forced by position, so those checks depend on the order in which creation allocates.
 */
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "generated/default/graphics/draw_context.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

class DrawContextTest : public MainImageTest {
 protected:
  DrawContextTest() {
    SeedTaskModel();
    app_ = HeapAlloc(sizeof(GameApp));
    Call(sym::GameApp_GameApp, app_);
    // These constants are fractions of the screen size. With a width of 1920, -0.5 and 0.5 give
    // edges at -960 and 960, while -0.75 and 0.25 give -1440 and 480.
    Poke<float>(Addr(sym::ViewConstantA), -0.5f);
    Poke<float>(Addr(sym::OneHalf), 0.5f);
    Poke<float>(Addr(sym::ViewConstantC), -0.75f);
    Poke<float>(Addr(sym::ViewConstantD), 0.25f);
    Poke<int32_t>(Addr(sym::VideoConfigLive) + 64, 1920);
    Poke<int32_t>(Addr(sym::VideoConfigLive) + 68, 1080);
    // The graphics device and draw target are reached at their own symbols.
    FakeImport("XGetVideoMode", [](PPCContext&, uint8_t*) {});
    for (auto symbol : {sym::D3DDevice_SetVertexDeclaration, sym::D3DDevice_SetRenderState_AlphaRef,
                        sym::D3DDevice_SetRenderState_AlphaTestEnable, sym::D3DDevice_SetRenderState_AlphaFunc,
                        sym::D3DDevice_SetVertexShader, sym::D3DDevice_SetPixelShader,
                        sym::D3DDevice_SetRenderState_SrcBlend, sym::D3DDevice_SetRenderState_DestBlend,
                        sym::D3DDevice_SetRenderState_AlphaBlendEnable, sym::D3DDevice_SetRasterModeBits,
                        sym::D3DDevice_SetSamplerState_MagFilter, sym::D3DDevice_SetSamplerState_MinFilter}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    // Device creation fails: the draw target is still built.
    RegisterRoutine(ThisImage(), sym::Direct3D_GetDeviceCaps, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  }
  std::vector<float> Floats(uint32_t at) {
    return {Peek<float>(at), Peek<float>(at + 4), Peek<float>(at + 8), Peek<float>(at + 12)};
  }
  // Reads zero until a creation has succeeded.
  uint32_t Context() { return Peek<uint32_t>(Addr(sym::DrawContextPointer)); }

  uint32_t app_ = 0;
};

TEST_F(DrawContextTest, ViewRectangleFollowsTheViewMode) {
  struct Case {
    uint32_t mode;
    std::vector<float> view;
  };
  const uint32_t dc = Alloc(sizeof(DrawContext));
  // Mode 2 moves the rectangle left by a quarter of the width, 480, and keeps it 1920 wide. The
  // vertical edges do not change.
  for (const Case& test : {Case{0, {-960, -540, 960, 540}}, Case{2, {-1440, -540, 480, 540}}}) {
    SCOPED_TRACE(test.mode);
    Call(sym::DrawContext_InitView, dc, test.mode);
    EXPECT_EQ(Peek<uint32_t>(dc + 72), test.mode);
    EXPECT_EQ(Floats(dc + 76), test.view);
    EXPECT_EQ(Floats(dc + 92), test.view);
  }
}

TEST_F(DrawContextTest, CreationBuildsBothDrawingObjectsOnce) {
  Call(sym::CreateDrawContext, uint32_t{0});
  const uint32_t dc = Context();
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(Peek<uint32_t>(dc), Addr(sym::DrawContext_vtableB));
  EXPECT_EQ(Peek<uint32_t>(dc + 12), Addr(sym::DrawContext_vtableC));
  EXPECT_EQ(Peek<uint8_t>(dc + 44), 1);
  EXPECT_EQ(Peek<float>(dc + 128), 1920.0f);
  EXPECT_EQ(Peek<float>(dc + 132), 1080.0f);
  const uint32_t gd = Peek<uint32_t>(dc + 152);
  const uint32_t dt = Peek<uint32_t>(dc + 156);
  ASSERT_NE(gd, 0u);
  ASSERT_NE(dt, 0u);
  EXPECT_EQ(Peek<int32_t>(gd + 532), 1920);
  EXPECT_EQ(Peek<int32_t>(gd + 536), 1080);
  EXPECT_EQ(Peek<uint32_t>(dt + 4), 1u) << "the draw target copied the device's word";
  EXPECT_EQ(Peek<uint32_t>(dt + 8), 0u) << "built without a device: its sampler writes are skipped";
  EXPECT_EQ(Call<uint32_t>(sym::HasDrawTarget), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::GetDrawTarget), dt);
  EXPECT_EQ(Call<uint32_t>(sym::GetGraphicsDevice), gd);

  // A second creation is ignored while a context exists: the pointer stays the same, and the view
  // mode at +72 remains 0 although 1 was passed.
  Call(sym::CreateDrawContext, uint32_t{1});
  EXPECT_EQ(Context(), dc);
  EXPECT_EQ(Peek<uint32_t>(dc + 72), 0u);
}

TEST_F(DrawContextTest, MissingObjectsAreZero) {
  EXPECT_EQ(Call<uint32_t>(sym::HasDrawTarget), 0u);
  {
    // Failing the first allocation leaves no context at all. The block scope ends the failure
    // before the next creation.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::CreateDrawContext, uint32_t{0});
  }
  EXPECT_EQ(Context(), 0u);

  // The fifth allocation is the graphics device, after the context, its two
  // proxies and the transform stack's proxy.
  {
    // Creation runs in full again because the failed attempt left the global pointer zero.
    xrt::testkit::FailingAllocator fail(5);
    Call(sym::CreateDrawContext, uint32_t{0});
  }
  ASSERT_NE(Context(), 0u);
  EXPECT_EQ(Peek<uint32_t>(Context() + 152), 0u);
  const uint32_t dt = Peek<uint32_t>(Context() + 156);
  ASSERT_NE(dt, 0u);
  EXPECT_EQ(Peek<uint32_t>(dt + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(dt + 0x218), 0xFF000000u);
}

TEST_F(DrawContextTest, RectanglesAreCopiedAndSet) {
  Call(sym::CreateDrawContext, uint32_t{0});
  const uint32_t dc = Context();
  // Two floats travel in one 64-bit argument, the first in the high half: pair(1, 2) is
  // 0x3F80000040000000.
  const auto pair = [](float a, float b) {
    return uint64_t{std::bit_cast<uint32_t>(a)} << 32 | std::bit_cast<uint32_t>(b);
  };
  Call(sym::SetClipRect, pair(1, 2), pair(3, 4));
  EXPECT_EQ(Floats(dc + 136), (std::vector<float>{1, 2, 3, 4}));
  // The size form places the origin at 0, 0, so the earlier 1 and 2 must disappear.
  Call(sym::SetClipRectSize, 30.0f, 40.0f);
  EXPECT_EQ(Floats(dc + 136), (std::vector<float>{0, 0, 30, 40}));
  const uint32_t out = Alloc(16);
  Call(sym::GetClipRect, out);
  EXPECT_EQ(Floats(out), (std::vector<float>{0, 0, 30, 40}));
  Call(sym::CopyRectValue, out, pair(5, 6), pair(7, 8));
  EXPECT_EQ(Floats(out), (std::vector<float>{5, 6, 7, 8}));
  // Spoils the left edge of the working rectangle, so the reset has to write it back for the last
  // check to pass.
  Poke<float>(dc + 92, 99.0f);
  Call(sym::ResetWorkingViewRect, dc);
  Call(sym::GetWorkingViewRect, out);
  EXPECT_EQ(Floats(out), (std::vector<float>{-960, -540, 960, 540}));
}

TEST_F(DrawContextTest, PopTransformKeepsAnEmptyStackEmpty) {
  Call(sym::CreateDrawContext, uint32_t{0});
  const uint32_t dc = Context();
  const uint32_t storage = Alloc(96);
  // The words at +60 and +64 are the start and end of the stack. Equal values mean empty, and
  // popping then must not move the end below the start.
  Poke<uint32_t>(dc + 60, storage);
  Poke<uint32_t>(dc + 64, storage);
  Call(sym::PopTransform);
  EXPECT_EQ(Peek<uint32_t>(dc + 64), storage);
  // An entry takes 48 bytes, so 96 bytes hold two and one pop leaves the end at +48.
  Poke<uint32_t>(dc + 64, storage + 96);
  Call(sym::PopTransform);
  EXPECT_EQ(Peek<uint32_t>(dc + 64), storage + 48);
}

}  // namespace
}  // namespace orvane::main_image
