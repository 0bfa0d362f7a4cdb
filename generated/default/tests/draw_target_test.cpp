/*
 * Checks the draw target: its construction from the graphics device, the surface objects it
 * creates and lists, and the texture and blend mode it caches to avoid repeated device calls. The
 * fixture publishes a context holding a fake graphics device through the global pointer, where the
 * constructor finds it. Device routines are replaced by recorders that fill events_, textures_ and
 * surfaces_. Tests call Construct first, then clear the records if the constructor's own calls
 * would get in the way. The last test covers the texture lock object, which needs no draw target.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/graphics/draw_context.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DrawTargetTest : public MainImageTest {
 protected:
  DrawTargetTest() {
    device_ = Alloc(kDeviceSize);
    gd_ = Alloc(sizeof(GraphicsDevice));
    // The values differ from each other so that a copied word or a shader argument shows which
    // field it came from.
    Poke<uint32_t>(gd_ + 4, 1);
    Poke<uint32_t>(gd_ + 8, device_);
    Poke<uint32_t>(gd_ + 484, 0x4000A000);
    Poke<uint32_t>(gd_ + 500, 0x4000B000);
    Poke<uint32_t>(gd_ + 504, 0x4000C000);
    const uint32_t dc = Alloc(sizeof(DrawContext));
    Poke<uint32_t>(dc + 152, gd_);
    Poke<uint32_t>(Addr(sym::DrawContextPointer), dc);
    // The expectations below rely on this table giving mode m a source blend of 10 + m and a
    // destination blend of 20 + m.
    SeedBlendModeTable();
    for (auto symbol : {sym::D3DDevice_SetVertexDeclaration, sym::D3DDevice_SetRenderState_AlphaRef,
                        sym::D3DDevice_SetRenderState_AlphaTestEnable, sym::D3DDevice_SetRenderState_AlphaFunc,
                        sym::D3DDevice_SetVertexShader, sym::D3DDevice_SetPixelShader,
                        sym::D3DDevice_SetRenderState_SrcBlend, sym::D3DDevice_SetRenderState_DestBlend,
                        sym::D3DDevice_SetRenderState_AlphaBlendEnable, sym::D3DDevice_SetRasterModeBits}) {
      Log(symbol, 2);
    }
    Log(sym::D3DDevice_SetSamplerState_MagFilter, 3);
    Log(sym::D3DDevice_SetSamplerState_MinFilter, 3);
    Log(sym::D3DDevice_SetTexture, 4);
    RegisterRoutine(ThisImage(), sym::D3DDevice_CreateTexture, [this](PPCContext& ctx, uint8_t*) {
      textures_.push_back({ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7, ctx.r8, ctx.r9, ctx.r10});
      // Adding the call count makes every texture handle distinct, starting at 0x4000D001. A zero
      // texture_result_ makes creation fail.
      ctx.r3 = texture_result_ ? texture_result_ + uint32_t(textures_.size()) : 0;
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_CreateSurface, [this](PPCContext& ctx, uint8_t*) {
      surfaces_.push_back({ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7});
      ctx.r3 = 0x4000E000;
    });
    dt_ = HeapAlloc(sizeof(DrawTarget));
  }

  // Records "name(r4, r5...)" for the first `count` arguments after the device.
  void Log(CodeSymbol symbol, int count) {
    RegisterRoutine(ThisImage(), symbol, [this, symbol, count](PPCContext& ctx, uint8_t*) {
      // Tests without a device set device_ to 0, so this check also covers calls made with a zero
      // device.
      EXPECT_EQ(uint32_t(ctx.r3), device_) << ThisImage().NameAt(Addr(symbol));
      std::string line = ThisImage().NameAt(Addr(symbol)) + "(";
      const uint64_t args[] = {ctx.r4, ctx.r5, ctx.r6};
      // The count includes the device, so 2 logs one value and 4 logs three, the most that args
      // can supply.
      for (int i = 0; i < count - 1; ++i) line += (i ? "," : "") + std::to_string(args[i]);
      events_.push_back(line + ")");
    });
  }
  void Construct(uint8_t option) {
    // The size is passed as one 64-bit value with the width in the high half.
    Call(sym::DrawTarget_DrawTarget, dt_, uint32_t{0x77}, uint64_t{1280} << 32 | 720, option);
  }
  // The list of surface objects is a vector at 0x1C8, so its start, end and capacity words are at
  // 0x1D4, 0x1D8 and 0x1DC.
  std::vector<uint32_t> Listed() { return VectorWords(dt_ + 0x1C8); }

  uint32_t device_ = 0;
  uint32_t gd_ = 0;
  uint32_t dt_ = 0;
  uint32_t texture_result_ = 0x4000D000;
  std::vector<std::vector<uint64_t>> textures_;
  std::vector<std::vector<uint64_t>> surfaces_;
  std::vector<std::string> events_;
};

TEST_F(DrawTargetTest, ConstructionCopiesTheDeviceAndSetsDefaultStates) {
  // Both device words are seeded with bits that construction must clear. Bit 23 gives way to bit
  // 24, and bits 10 to 15 of the second word drop out, leaving 0xFFFF03FF.
  Poke<uint32_t>(device_ + 1164, 1u << 23);
  Poke<uint32_t>(device_ + 1152, 0xFFFFFFFF);
  Construct(0);
  EXPECT_EQ(Peek<uint32_t>(dt_), Addr(sym::DrawTarget_vtable));
  EXPECT_EQ(Peek<uint32_t>(dt_ + 4), 1u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 8), device_);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1E0), 0x4000A000u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1E8), 0u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1F0), 0u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1F8), 0x20u) << "0x27 with mode 0 put in its low bits";
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x200), 32u);
  EXPECT_EQ(Peek<int32_t>(dt_ + 0x208), 1280);
  EXPECT_EQ(Peek<int32_t>(dt_ + 0x20C), 720);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x210), 0x77u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x218), 0xFF000000u);
  EXPECT_THAT(Listed(), IsEmpty());
  // The vector's first word names a block that points back at the vector, so the link must be set
  // for its final address.
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(dt_ + 0x1C8)), dt_ + 0x1C8);
  EXPECT_EQ(Peek<uint32_t>(device_ + 1164), 1u << 24);
  EXPECT_EQ(Peek<uint32_t>(device_ + 1152), 0xFFFF03FFu);
  EXPECT_EQ(Peek<uint64_t>(device_ + 24), 0x80000000u);
  // Blend factors are sent twice. The defaults 6 and 7 come first, then 10 and 20 when mode 0 is
  // applied, since the initial 0x27 differs from the new word.
  EXPECT_THAT(events_, ElementsAre("D3DDevice_SetVertexDeclaration(0)", "D3DDevice_SetRenderState_AlphaRef(0)",
                                   "D3DDevice_SetRenderState_AlphaTestEnable(1)",
                                   "D3DDevice_SetRenderState_AlphaFunc(4)",
                                   "D3DDevice_SetVertexShader(" + std::to_string(0x4000B000) + ")",
                                   "D3DDevice_SetPixelShader(" + std::to_string(0x4000C000) + ")",
                                   "D3DDevice_SetRenderState_SrcBlend(6)", "D3DDevice_SetRenderState_DestBlend(7)",
                                   "D3DDevice_SetRenderState_AlphaBlendEnable(1)",
                                   "D3DDevice_SetRasterModeBits(0)", "D3DDevice_SetRenderState_SrcBlend(10)",
                                   "D3DDevice_SetRenderState_DestBlend(20)",
                                   "D3DDevice_SetSamplerState_MagFilter(0,1)",
                                   "D3DDevice_SetSamplerState_MinFilter(0,1)"));
}

TEST_F(DrawTargetTest, OptionByteAddsTheLargeTexture) {
  Construct(1);
  const uint32_t record = Peek<uint32_t>(dt_ + 0x1F0);
  ASSERT_NE(record, 0u);
  EXPECT_THAT(Listed(), ElementsAre(record));
  ASSERT_EQ(textures_.size(), 1u);
  // The arguments are width, height, depth, levels, usage, format, pool and type, so this is a
  // 1024 by 1024 texture with one level.
  EXPECT_THAT(textures_[0], ElementsAre(1024, 1024, 1, 1, 0, 0x18280186, 0, 3));
  EXPECT_EQ(Peek<uint32_t>(record + 12), 0x4000E000u);
}

TEST_F(DrawTargetTest, SurfaceObjectsFollowTheirSelectors) {
  struct Case {
    uint8_t selector, with_surface;
    uint64_t format, pool;
    uint32_t surface;
  };
  Construct(0);
  // The selector chooses the format, and the surface flag chooses the pool. The third case
  // separates them: selector 0 keeps 0x28280186, while asking for a surface changes the pool from
  // 1 to 0.
  for (const Case& test : {Case{0, 0, 0x28280186, 1, 0}, Case{1, 1, 0x18280186, 0, 0x4000E000},
                           Case{0, 1, 0x28280186, 0, 0x4000E000}}) {
    SCOPED_TRACE(int(test.selector) * 2 + test.with_surface);
    // The recorders are emptied so that index 0 is this case's creation.
    textures_.clear();
    surfaces_.clear();
    const auto record = Call<uint32_t>(sym::CreateSurfaceObject, dt_, uint64_t{64} << 32 | 32, test.selector,
                                       test.with_surface);
    ASSERT_NE(record, 0u);
    EXPECT_EQ(Peek<int32_t>(record), 64);
    EXPECT_EQ(Peek<int32_t>(record + 4), 32);
    EXPECT_THAT(textures_[0], ElementsAre(64, 32, 1, 1, 0, test.format, test.pool, 3));
    EXPECT_EQ(Peek<uint32_t>(record + 12), test.surface);
    EXPECT_EQ(surfaces_.size(), test.with_surface ? 1u : 0u);
    if (test.with_surface) {
      EXPECT_THAT(surfaces_[0], ElementsAre(64, 32, test.format, 0, 0));
    }
    // A new object goes to the end of the list, and earlier ones stay in it.
    EXPECT_EQ(Listed().back(), record);
  }
  EXPECT_EQ(Listed().size(), 3u);
}

TEST_F(DrawTargetTest, ListGrowsInPlaceWhileThereIsRoom) {
  Construct(0);
  // Eight bytes hold two record addresses. The first two creations must fill them without moving
  // the storage, and the third has to move it.
  const uint32_t storage = Alloc(8);
  Poke<uint32_t>(dt_ + 0x1D4, storage);
  Poke<uint32_t>(dt_ + 0x1D8, storage);
  Poke<uint32_t>(dt_ + 0x1DC, storage + 8);
  const auto a = Call<uint32_t>(sym::CreateSurfaceObject, dt_, uint64_t{8} << 32 | 8, uint8_t{0}, uint8_t{0});
  const auto b = Call<uint32_t>(sym::CreateSurfaceObject, dt_, uint64_t{8} << 32 | 8, uint8_t{0}, uint8_t{0});
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1D4), storage);
  const auto c = Call<uint32_t>(sym::CreateSurfaceObject, dt_, uint64_t{8} << 32 | 8, uint8_t{0}, uint8_t{0});
  EXPECT_NE(Peek<uint32_t>(dt_ + 0x1D4), storage) << "the library grew the storage";
  EXPECT_THAT(Listed(), ElementsAre(a, b, c));
}

TEST_F(DrawTargetTest, WithoutAGraphicsDeviceOnlyTheBlendModeIsSent) {
  Poke<uint32_t>(Peek<uint32_t>(Addr(sym::DrawContextPointer)) + 152, 0);
  // The recorders compare r3 with device_, and without a graphics device the calls carry zero.
  device_ = 0;
  Construct(0);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1E0), 0u);
  EXPECT_THAT(events_, ElementsAre("D3DDevice_SetRenderState_SrcBlend(10)", "D3DDevice_SetRenderState_DestBlend(20)",
                                   "D3DDevice_SetSamplerState_MagFilter(0,1)",
                                   "D3DDevice_SetSamplerState_MinFilter(0,1)"));
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x218), 0xFF000000u);
}

TEST_F(DrawTargetTest, FailedCreationGivesZeroAndListsNothing) {
  Construct(0);
  // A failed texture must stop the creation before a surface is requested, hence the check that
  // surfaces_ is empty.
  texture_result_ = 0;
  EXPECT_EQ(Call<uint32_t>(sym::CreateSurfaceObject, dt_, uint64_t{8} << 32 | 8, uint8_t{1}, uint8_t{1}), 0u);
  EXPECT_TRUE(surfaces_.empty());
  // Textures work again, so the next zero can come only from the failed allocation.
  texture_result_ = 0x4000D000;
  {
    xrt::testkit::FailingAllocator fail(1);
    EXPECT_EQ(Call<uint32_t>(sym::CreateSurfaceObject, dt_, uint64_t{8} << 32 | 8, uint8_t{1}, uint8_t{1}), 0u);
  }
  EXPECT_THAT(Listed(), IsEmpty());
}

TEST_F(DrawTargetTest, BindingGoesThroughTheCache) {
  Construct(0);
  const auto record = Call<uint32_t>(sym::CreateSurfaceObject, dt_, uint64_t{8} << 32 | 8, uint8_t{0}, uint8_t{0});
  const uint32_t texture = Peek<uint32_t>(record + 8);
  // Drops the calls made during construction, leaving just those made by binding.
  events_.clear();
  Call(sym::DrawTarget_BindTextureRecord, dt_, record);
  // The second bind finds the same texture in the word at 0x1E8 and sends nothing. The pair of
  // zero binds below likewise gives one call, which unbinds the texture.
  Call(sym::DrawTarget_BindTextureRecord, dt_, record);
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1E8), texture);
  Call(sym::DrawTarget_BindTextureRecord, dt_, uint32_t{0});
  Call(sym::DrawTarget_BindTextureRecord, dt_, uint32_t{0});
  EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1E8), 0u);
  const std::string mask = std::to_string(0x80000000u);
  EXPECT_THAT(events_, ElementsAre("D3DDevice_SetTexture(0," + std::to_string(texture) + "," + mask + ")",
                                   "D3DDevice_SetTexture(0,0," + mask + ")"));
}

TEST_F(DrawTargetTest, BlendModeIsSentOnlyWhenTheWholeWordDiffers) {
  Construct(0);
  struct Case {
    uint32_t word_before, mode;
    uint32_t word_after;
    bool sent;
  };
  // Just the low three bits of the mode count, so 11 becomes 3 and matches a stored 3. With 0x20
  // stored, mode 0 changes no bit, yet it is sent because the whole word is compared with the
  // mode.
  for (const Case& test : {Case{0, 0, 0, false}, Case{0, 3, 3, true}, Case{3, 11, 3, false},
                           Case{0x20, 0, 0x20, true}, Case{5, 2, 2, true}}) {
    SCOPED_TRACE(test.word_before * 100 + test.mode);
    Poke<uint32_t>(dt_ + 0x1F8, test.word_before);
    events_.clear();
    Call(sym::DrawTarget_SetBlendMode, dt_, test.mode);
    EXPECT_EQ(Peek<uint32_t>(dt_ + 0x1F8), test.word_after);
    if (test.sent) {
      // Mode 3, for example, must send 13 and 23. No filter call follows, because construction has
      // already set the filters.
      const uint32_t m = test.mode & 7;
      EXPECT_THAT(events_, ElementsAre("D3DDevice_SetRenderState_SrcBlend(" + std::to_string(10 + m) + ")",
                                       "D3DDevice_SetRenderState_DestBlend(" + std::to_string(20 + m) + ")"));
    } else {
      EXPECT_THAT(events_, IsEmpty()) << "the filters are cached too";
    }
  }
}

TEST_F(DrawTargetTest, TextureLockHoldsLevelZero) {
  std::vector<std::vector<uint64_t>> locks;
  RegisterRoutine(ThisImage(), sym::D3DTexture_LockRect, [&](PPCContext& ctx, uint8_t*) {
    locks.push_back({ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7});
  });
  RegisterRoutine(ThisImage(), sym::D3DTexture_UnlockRect, [&](PPCContext& ctx, uint8_t*) {
    locks.push_back({ctx.r3, ctx.r4});
  });
  const uint32_t lock = Alloc(8);
  const uint32_t out = Alloc(8);
  // The constructor locks at once: level 0, with the result written to out, no rectangle and no
  // flags.
  Call(sym::TextureLock_TextureLock, lock, uint32_t{0x4000D100}, out);
  EXPECT_EQ(Peek<uint32_t>(lock), Addr(sym::TextureLock_vtable));
  EXPECT_EQ(Call<uint32_t>(sym::TextureLock_HasNoTexture, lock), 0u);
  Call(sym::TextureLock_Destructor, lock);
  EXPECT_THAT(locks, ElementsAre(ElementsAre(0x4000D100, 0, out, 0, 0), ElementsAre(0x4000D100, 0)));
  // With the texture word at +4 cleared, the destructor must skip the unlock, so the number of
  // recorded calls stays at two.
  Poke<uint32_t>(lock + 4, 0);
  EXPECT_EQ(Call<uint32_t>(sym::TextureLock_HasNoTexture, lock), 1u);
  Call(sym::TextureLock_Destructor, lock);
  EXPECT_EQ(locks.size(), 2u);
}

}  // namespace
}  // namespace orvane::main_image
