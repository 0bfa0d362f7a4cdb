/*
 * Checks how the graphics device object is built, configured and torn down, with the Direct3D
 * calls replaced by doubles. Each double adds its name and first argument to events_, so tests can
 * compare the exact order of calls, and the fixture's result fields make a chosen step fail. Tests
 * set the video configuration first, because construction reads it, then run the constructor on
 * gd_ and inspect the object's fields by byte offset. Two shorter tests cover the draw depth
 * counter and a holder that deletes its object.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generated/default/graphics/graphics_device.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

constexpr uint32_t kDevice = 0x40001000;

// Packs both sizes into the one 64-bit argument the constructor takes, width in the upper half:
// 1280 x 720 is 0x00000500000002D0.
uint64_t Size(uint32_t width, uint32_t height) { return uint64_t{width} << 32 | height; }

class GraphicsDeviceTest : public MainImageTest {
 protected:
  GraphicsDeviceTest() {
    Poke<float>(Addr(sym::OneFloat), 1.0f);
    Poke<float>(Addr(sym::ZeroFloat), 0.0f);
    Poke<float>(Addr(sym::OneHalf), 0.5f);
    Poke<float>(Addr(sym::WidescreenAspect), 16.0f / 9.0f);
    FakeImport("XGetVideoMode", [this](PPCContext& ctx, uint8_t*) {
      // Width, height and the widescreen flag go to offsets 0, 4 and 12; the word at 8 is left as
      // the caller had it.
      const auto record = static_cast<uint32_t>(ctx.r3);
      Poke<int32_t>(record, display_width_);
      Poke<int32_t>(record + 4, display_height_);
      Poke<uint32_t>(record + 12, widescreen_);
    });
    Log(sym::Direct3D_GetDeviceCaps, [this](PPCContext& ctx) { ctx.r3 = caps_result_; });
    Log(sym::Direct3D_CreateDevice, [this](PPCContext& ctx) {
      EXPECT_THAT((std::vector<uint64_t>{ctx.r3, ctx.r4, ctx.r5, ctx.r6}), ElementsAre(0, 1, 0, 8));
      // The device pointer is stored only on success, so after a failure the object's device field
      // shows what the code itself left there.
      if (create_result_ == 0) Poke<uint32_t>(uint32_t(ctx.r8), kDevice);
      ctx.r3 = create_result_;
    });
    uint32_t next = 0x40002000;
    for (auto symbol : {sym::D3DDevice_CreateVertexShader, sym::D3DDevice_CreatePixelShader,
                        sym::D3DDevice_CreateVertexDeclaration}) {
      // Each double keeps its own copy of the counter. The three ranges start 0x1000 apart and
      // step by 0x100, so every handle is distinct: vertex shaders from 0x40002000, pixel shaders
      // from 0x40003000, declarations from 0x40004000.
      Log(symbol, [this, next](PPCContext& ctx) mutable {
        resources_.push_back(next);
        ctx.r3 = next;
        next += 0x100;
      });
      next += 0x1000;
    }
    Log(sym::D3DVertexShader_Bind);
    Log(sym::D3DResource_Release);
    Log(sym::D3DDevice_Release);
    Log(sym::D3DDevice_GetRenderTarget, [](PPCContext& ctx) { ctx.r3 = 0x40009000; });
    // A heap block, because the deleting destructor is later asked to free it.
    gd_ = HeapAlloc(sizeof(GraphicsDevice));
  }

  // Records every call of a Direct3D double as "name(r3)".
  void Log(CodeSymbol symbol, std::function<void(PPCContext&)> then = {}) {
    RegisterRoutine(ThisImage(), symbol, [this, symbol, then](PPCContext& ctx, uint8_t*) {
      // Logged before the action runs, since the action may overwrite r3 with the call's result.
      events_.push_back(ThisImage().NameAt(Addr(symbol)) + "(" + std::to_string(uint32_t(ctx.r3)) + ")");
      if (then) then(ctx);
    });
  }
  // Takes effect at the next Construct; a device already built isn't touched by this.
  void SetVideo(uint32_t mode, float first, float second) {
    const uint32_t config = Addr(sym::VideoConfigLive);
    Poke<uint32_t>(config + 76, mode);
    Poke<float>(config + 80, first);
    Poke<float>(config + 84, second);
  }
  void Construct(uint32_t width, uint32_t height) {
    Call(sym::GraphicsDevice_GraphicsDevice, gd_, uint32_t{0x55}, Size(width, height), uint8_t{1});
  }
  std::vector<int32_t> Words(uint32_t at, int count) {
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(Peek<int32_t>(at + 4 * i));
    return out;
  }

  int32_t display_width_ = 1280;
  int32_t display_height_ = 720;
  uint32_t widescreen_ = 1;
  uint32_t caps_result_ = 0;
  uint32_t create_result_ = 0;
  std::vector<uint32_t> resources_;
  std::vector<std::string> events_;
  uint32_t gd_ = 0;
};

TEST_F(GraphicsDeviceTest, ConstructionCreatesTheDeviceWithItsPresentParameters) {
  SetVideo(0, 0.0f, 0.0f);
  Construct(1280, 720);
  EXPECT_EQ(Peek<uint32_t>(gd_), Addr(sym::GraphicsDevice_vtable));
  EXPECT_EQ(Peek<uint32_t>(gd_ + 4), 1u);
  EXPECT_EQ(Peek<uint32_t>(gd_ + 8), kDevice);
  EXPECT_EQ(Peek<uint32_t>(gd_ + 540), 0x55u);
  EXPECT_EQ(Peek<uint32_t>(gd_ + 544), 32u);
  EXPECT_EQ(Peek<uint8_t>(gd_ + 552), 1);
  EXPECT_EQ(Peek<uint8_t>(gd_ + 553), 1);
  EXPECT_EQ(Peek<float>(gd_ + 556), 1.0f);
  EXPECT_EQ(Peek<float>(gd_ + 560), 0.0f);
  EXPECT_EQ(Peek<uint32_t>(gd_ + 484), 0x40009000u);
  // The present parameters are 31 words inside the object, starting at offset 12. Words 24 to 30
  // are the scaler's, which stay 0 here because mode 0 asks for none.
  const uint32_t p = gd_ + 12;
  // Comparing the whole block also proves that every word not set below is zero.
  std::vector<int32_t> expected(31, 0);
  expected[0] = 1280;
  expected[1] = 720;
  expected[2] = 0x18280186;
  expected[3] = 1;
  expected[6] = 1;
  expected[13] = 1;
  expected[16] = 0x28280106;
  EXPECT_EQ(Words(p, 31), expected);
}

TEST_F(GraphicsDeviceTest, ShadersAreMadeAndBoundAndTheDeclarationsReleased) {
  SetVideo(0, 0.0f, 0.0f);
  Construct(1280, 720);
  // In creation order: two vertex shaders, two pixel shaders, two vertex declarations. The object
  // keeps the first four; the declarations serve the binding and are released right after it.
  ASSERT_EQ(resources_.size(), 6u);
  EXPECT_EQ(Peek<uint32_t>(gd_ + 496), resources_[0]);
  EXPECT_EQ(Peek<uint32_t>(gd_ + 500), resources_[1]);
  EXPECT_EQ(Peek<uint32_t>(gd_ + 504), resources_[2]);
  EXPECT_EQ(Peek<uint32_t>(gd_ + 508), resources_[3]);
  const auto n = [](uint32_t v) { return std::to_string(v); };
  EXPECT_THAT(events_, ElementsAre("Direct3D_GetDeviceCaps(0)", "Direct3D_CreateDevice(0)",
                                   "D3DDevice_CreateVertexShader(" + n(Addr(sym::VertexShader0Code)) + ")",
                                   "D3DDevice_CreateVertexShader(" + n(Addr(sym::VertexShader1Code)) + ")",
                                   "D3DDevice_CreatePixelShader(" + n(Addr(sym::PixelShader0Code)) + ")",
                                   "D3DDevice_CreatePixelShader(" + n(Addr(sym::PixelShader1Code)) + ")",
                                   "D3DDevice_CreateVertexDeclaration(" + n(Addr(sym::VertexElements0)) + ")",
                                   "D3DDevice_CreateVertexDeclaration(" + n(Addr(sym::VertexElements1)) + ")",
                                   "D3DVertexShader_Bind(" + n(resources_[0]) + ")",
                                   "D3DVertexShader_Bind(" + n(resources_[1]) + ")",
                                   "D3DResource_Release(" + n(resources_[4]) + ")",
                                   "D3DResource_Release(" + n(resources_[5]) + ")",
                                   "D3DDevice_GetRenderTarget(" + n(kDevice) + ")"));
}

TEST_F(GraphicsDeviceTest, FailedStepsStopCreation) {
  struct Case {
    uint32_t caps, create;
    size_t events;
  };
  // A failing capability query ends creation after one call, a failing device creation after two.
  // No shader is made in either case.
  for (const Case& test : {Case{1, 0, 1}, Case{0, 0x8007000E, 2}}) {
    SCOPED_TRACE(test.events);
    caps_result_ = test.caps;
    create_result_ = test.create;
    events_.clear();
    SetVideo(0, 0.0f, 0.0f);
    Construct(1280, 720);
    // Counted before Create is called directly below, so that calls made by the second attempt
    // can't add to the number.
    EXPECT_EQ(events_.size(), test.events);
    // This word is 1 even though creation failed, so it doesn't tell whether there is a device;
    // the pointer at 8 does.
    EXPECT_EQ(Peek<uint32_t>(gd_ + 4), 1u);
    EXPECT_EQ(Peek<uint32_t>(gd_ + 8), 0u);
    EXPECT_EQ(Peek<uint8_t>(gd_ + 552), 0);
    EXPECT_EQ(Call<uint32_t>(sym::GraphicsDevice_Create, gd_), 0u);
  }
}

// The scaler's words are the picture's left, top, right and bottom in the buffer, the display's
// width and height, and a 0. For a 640 x 480 display and a 1920 x 960 buffer the picture is 960 *
// 4 / 3 = 1280 wide, leaving (1920 - 1280) / 2 = 320 on each side: 320 to 1600. A 2000 x 480
// display would need 3000 of 1280 columns, so all seven words stay 0.
TEST_F(GraphicsDeviceTest, ScalerCentresThePictureAtTheDisplayAspect) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint32_t width, height;
    int32_t display_width, display_height;
    uint32_t widescreen;
    std::vector<int32_t> scaler;
  };
  const std::vector<Case> cases = {
      {"four by three", 1, 1920, 960, 640, 480, 0, {320, 0, 1600, 960, 640, 480, 0}},
      {"widescreen", 1, 1920, 1080, 1920, 1080, 1, {0, 0, 1920, 1080, 1920, 1080, 0}},
      {"wider than the buffer", 1, 1280, 720, 2000, 480, 0, {0, 0, 0, 0, 0, 0, 0}},
      {"no scaler asked for", 0, 1920, 960, 640, 480, 0, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    display_width_ = test.display_width;
    display_height_ = test.display_height;
    widescreen_ = test.widescreen;
    SetVideo(test.mode, 0.0f, 0.0f);
    // The cases share one block; zeroing it keeps an earlier case's rectangle from showing up
    // where zeros are expected.
    std::memset(base() + gd_, 0, sizeof(GraphicsDevice));
    Construct(test.width, test.height);
    // The same seven words must appear twice, in the object's own copy and inside the present
    // parameters.
    EXPECT_EQ(Words(gd_ + 456, 7), test.scaler);
    EXPECT_EQ(Words(gd_ + 12 + 96, 7), test.scaler);
  }
}

TEST_F(GraphicsDeviceTest, VideoFloatsSetZoomAndAspectOverride) {
  struct Case {
    uint32_t mode;
    float first, second;
    float zoom, aspect;
  };
  const float nan = std::nanf("");
  // A first float of 0 leaves the zoom at 1, and 360 on a 720-line buffer gives 2. The second
  // float becomes the aspect override in mode 3 but is ignored in mode 0.
  for (const Case& test : {Case{0, 0.0f, 2.0f, 1.0f, 0.0f}, Case{0, 360.0f, 2.0f, 2.0f, 0.0f},
                           Case{3, 0.0f, 1.5f, 1.0f, 1.5f}, Case{3, 0.0f, 0.0f, 1.0f, 0.0f}}) {
    SCOPED_TRACE(test.mode);
    SetVideo(test.mode, test.first, test.second);
    Construct(1280, 720);
    EXPECT_EQ(Peek<float>(gd_ + 556), test.zoom);
    EXPECT_EQ(Peek<float>(gd_ + 560), test.aspect);
  }
  // Kept out of the table because NaN never compares equal, so EXPECT_EQ couldn't check it.
  SetVideo(3, 0.0f, nan);
  Construct(1280, 720);
  EXPECT_TRUE(std::isnan(Peek<float>(gd_ + 560))) << "not a number counts as set";
}

TEST_F(GraphicsDeviceTest, ReleaseDropsShadersThenTheDeviceButKeepsTheRenderTarget) {
  SetVideo(0, 0.0f, 0.0f);
  Construct(1280, 720);
  // The null entry must be skipped: no release is expected for resources_[1].
  Poke<uint32_t>(gd_ + 500, 0);  // a shader that was never made
  events_.clear();
  // Flag 0 tears the object down but leaves its block allocated, which lets the fields be read
  // afterwards; the call with 1 below frees it.
  Call(sym::GraphicsDevice_DeletingDestructor, gd_, uint32_t{0});
  const auto n = [](uint32_t v) { return std::to_string(v); };
  EXPECT_THAT(events_, ElementsAre("D3DResource_Release(" + n(resources_[0]) + ")",
                                   "D3DResource_Release(" + n(resources_[2]) + ")",
                                   "D3DResource_Release(" + n(resources_[3]) + ")",
                                   "D3DDevice_Release(" + n(kDevice) + ")"));
  EXPECT_EQ(Words(gd_ + 496, 4), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(Peek<uint32_t>(gd_ + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(gd_ + 4), 0u);
  // The render target pointer is neither cleared nor released, as the event list above has no call
  // for it.
  EXPECT_EQ(Peek<uint32_t>(gd_ + 484), 0x40009000u);
  EXPECT_TRUE(IsLiveBlock(gd_));
  Call(sym::GraphicsDevice_DeletingDestructor, gd_, uint32_t{1});
  EXPECT_FALSE(IsLiveBlock(gd_));
}

TEST_F(GraphicsDeviceTest, DrawDepthResetsToOneAndScopesLowerIt) {
  // Starts from 7 to show that the reset stores 1 rather than stepping the old value; the scope's
  // end then takes it from 1 to 0.
  Poke<int32_t>(Addr(sym::DrawDepth), 7);
  Call(sym::ResetDrawDepth);
  EXPECT_EQ(Peek<int32_t>(Addr(sym::DrawDepth)), 1);
  const uint32_t scope = HeapAlloc(4);
  Call(sym::DrawDepthScope_DeletingDestructor, scope, uint32_t{1});
  EXPECT_EQ(Peek<int32_t>(Addr(sym::DrawDepth)), 0);
  EXPECT_FALSE(IsLiveBlock(scope));
}

TEST_F(GraphicsDeviceTest, HolderDeletesWhatItOwns) {
  const uint32_t holder = Alloc(12);
  const uint32_t owned = NewProbe(1);
  Poke<uint32_t>(holder + 8, owned);
  // The owned object goes through slot 0 of its virtual table, and the pointer at 8 is then
  // cleared. That clearing is what makes the second destructor call harmless to the probe: its
  // list still has one entry.
  Call(sym::OwnedObjectHolder_Destructor, holder);
  EXPECT_THAT(SlotsCalledOn(owned), ElementsAre(0));
  EXPECT_EQ(Peek<uint32_t>(holder + 8), 0u);
  // The test never writes this word, so the destructor itself stores the class's table.
  EXPECT_EQ(Peek<uint32_t>(holder), Addr(sym::OwnedObjectHolder_vtable));
  Call(sym::OwnedObjectHolder_Destructor, holder);
  EXPECT_THAT(SlotsCalledOn(owned), ElementsAre(0));
}

}  // namespace
}  // namespace orvane::main_image
