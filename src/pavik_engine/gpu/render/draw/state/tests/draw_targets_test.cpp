/*
 * Checks how a draw's targets are read from the device image, named for profiling and bound as a
 * framebuffer. GatherTargets follows the addresses in the image's target slots to surface objects,
 * which the fixture lays out in guest memory, and fills a DrawTargets with their host surfaces and
 * size. BindTargets works on those gathered surfaces and leaves the framebuffer in the shared
 * BoundState(). That pointer can outlive its surfaces or its command list, so the tests also cover
 * when it has to be looked up or set again.
 */
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"

#include <gtest/gtest.h>

#include "device_image.h"
#include "headless_video.h"
#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

class DrawTargetsTest : public testing_support::HeadlessVideoTest {
 protected:
  void SetUp() override {
    HeadlessVideoTest::SetUp();
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "720p"));
    // The flag takes effect at the latch. At 720p guest and host sizes agree, so the tests can
    // compare widths such as 320 directly.
    LatchResolutionScaleLocked();
    ResetCommandListState(video());
  }
  void TearDown() override {
    // The bound pointer is cleared first, because it would otherwise outlast the surfaces released
    // next. Those in turn go before the headless video is torn down.
    BoundState().framebuffer = nullptr;
    for (uint32_t object : objects_) ReleaseHostSurface(object);
    HeadlessVideoTest::TearDown();
  }
  // A guest surface object over EDRAM tile `base`.
  uint32_t SurfaceObject(uint32_t base, uint32_t width, uint32_t height, bool depth = false) {
    const uint32_t object = Alloc(64);
    Place(object, base, width, height, depth);
    objects_.push_back(object);
    return object;
  }
  void Place(uint32_t object, uint32_t base, uint32_t width, uint32_t height, bool depth = false) {
    Poke<uint32_t>(object + 24, 1280);
    // With a base below 0x10000 the format field in bits 16-19 stays 0, which maps to RGBA8 unorm.
    Poke<uint32_t>(object + 28, base);
    // Sizes are stored less one: 320x240 gives 319 << 18 | 239 << 3, which is 0x04FC0778.
    Poke<uint32_t>(object + 36, (width - 1) << 18 | (height - 1) << 3);
    Poke<uint32_t>(object + 40, depth ? 22 : 6);
  }
  // A slot that is never set stays 0 in the image and counts as having no target.
  void Target(uint32_t index, uint32_t object) { image_.SetWord(device_words::kRenderTargets + 4 * index, object); }
  void Depth(uint32_t object) { image_.SetWord(device_words::kDepthSurface, object); }

  testing_support::DeviceImage image_;
  std::vector<uint32_t> objects_;
};

// Slot 1 is empty, so the count stops at 1 and the surface in slot 2 is left out although it is a
// valid colour surface.
TEST_F(DrawTargetsTest, AGapEndsTheColourList) {
  const uint32_t a = SurfaceObject(0x000, 320, 240), c = SurfaceObject(0x200, 320, 240);
  Target(0, a);
  Target(2, c);
  DrawTargets targets;
  ASSERT_TRUE(GatherTargets(image_.data(), targets));
  EXPECT_EQ(targets.colorCount, 1u);
  EXPECT_EQ(targets.colors[0], GetHostSurface(a));
  EXPECT_EQ(targets.colors[1], nullptr);
  EXPECT_EQ(targets.width, 320);
  EXPECT_EQ(targets.height, 240);
  EXPECT_EQ(targets.requestedWidth, 320);
  EXPECT_EQ(targets.requestedHeight, 240);
}

// The surface's own format word decides its kind, not the slot it sits in, so a surface in the
// wrong slot is not used.
TEST_F(DrawTargetsTest, ADepthSurfaceInAColourSlotEndsTheColourList) {
  const uint32_t a = SurfaceObject(0x000, 64, 64), d = SurfaceObject(0x300, 64, 64, true),
                 b = SurfaceObject(0x100, 64, 64);
  Target(0, a);
  Target(1, d);
  Target(2, b);
  Depth(a);  // a colour surface in the depth slot is no depth target
  DrawTargets targets;
  ASSERT_TRUE(GatherTargets(image_.data(), targets));
  EXPECT_EQ(targets.colorCount, 1u);
  EXPECT_EQ(targets.depth, nullptr);
}

// Without a colour target the depth surface supplies both the reference surface and the size.
TEST_F(DrawTargetsTest, DepthOnlyTargetsReferToTheDepthSurface) {
  const uint32_t d = SurfaceObject(0x400, 200, 100, true);
  Depth(d);
  DrawTargets targets;
  ASSERT_TRUE(GatherTargets(image_.data(), targets));
  EXPECT_EQ(targets.colorCount, 0u);
  EXPECT_EQ(targets.Reference(), GetHostSurface(d));
  EXPECT_EQ(targets.width, 200);
  EXPECT_EQ(gpu_profile::LabelName(targets.TargetsProfileLabel()), "draws 200x100 depth");
  EXPECT_EQ(targets.TargetsProfileLabel(), targets.TargetsProfileLabel()) << "cached";
}

TEST_F(DrawTargetsTest, NoTargetsIsNoDraw) {
  DrawTargets targets;
  EXPECT_FALSE(GatherTargets(image_.data(), targets));
  // The depth slot is still empty and a depth surface cannot serve as a colour target, so there is
  // nothing to draw to.
  Target(0, SurfaceObject(0x000, 64, 64, true));  // a depth surface only as colour target
  EXPECT_FALSE(GatherTargets(image_.data(), targets));
}

TEST_F(DrawTargetsTest, LabelsNameTheKindAndThePass) {
  const uint32_t a = SurfaceObject(0x000, 320, 240), d = SurfaceObject(0x300, 320, 240, true);
  Target(0, a);
  DrawTargets colour;
  ASSERT_TRUE(GatherTargets(image_.data(), colour));
  EXPECT_EQ(gpu_profile::LabelName(colour.TargetsProfileLabel()), "draws 320x240 color");
  Depth(d);
  DrawTargets both;
  ASSERT_TRUE(GatherTargets(image_.data(), both));
  EXPECT_EQ(gpu_profile::LabelName(both.TargetsProfileLabel()), "draws 320x240 color+depth");
  // Asked again after `both` has its label, to show that the two objects keep separate ones.
  EXPECT_EQ(gpu_profile::LabelName(colour.TargetsProfileLabel()), "draws 320x240 color");
  ShaderRecord pixelShader;
  pixelShader.hash = 0x0123456789ABCDEFull;
  PipelineKey key{};
  key.colorCount = 1;
  key.blendControl[0] = 0x00010001;  // one, zero: not blended
  EXPECT_EQ(gpu_profile::LabelName(both.PassProfileLabel(&pixelShader, key)),
            "draws 320x240 color+depth | PS 0123456789ABCDEF");
  // The factors are no longer one and zero, so the label gains "blended". Without a pixel shader
  // that word is left out even with this control.
  key.blendControl[0] = 0x00050006;
  EXPECT_EQ(gpu_profile::LabelName(both.PassProfileLabel(&pixelShader, key)),
            "draws 320x240 color+depth | PS 0123456789ABCDEF blended");
  EXPECT_EQ(gpu_profile::LabelName(both.PassProfileLabel(nullptr, key)), "draws 320x240 color+depth | no pixel shader");
  key.colorCount = 0;  // a key without colour targets blends nothing
  EXPECT_EQ(gpu_profile::LabelName(both.PassProfileLabel(&pixelShader, key)),
            "draws 320x240 color+depth | PS 0123456789ABCDEF");
}

TEST_F(DrawTargetsTest, TheFramebufferIsSetOnceAndLookedUpAgainAfterASurfaceChanged) {
  const uint32_t a = SurfaceObject(0x000, 128, 128);
  Target(0, a);
  DrawTargets targets;
  ASSERT_TRUE(GatherTargets(image_.data(), targets));
  ASSERT_TRUE(targets.BindTargets());
  const rhi::RenderFramebuffer* first = BoundState().framebuffer;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, GetFramebufferLocked(targets.colorCount, targets.colors, targets.depth));
  ASSERT_TRUE(targets.BindTargets());
  EXPECT_EQ(BoundState().framebuffer, first);

  Place(a, 0x000, 512, 512);  // the surface grows: a new image, its framebuffers dropped
  ASSERT_TRUE(GatherTargets(image_.data(), targets));
  ASSERT_EQ(targets.width, 512);
  ASSERT_TRUE(targets.BindTargets());
  // Compared with a fresh lookup and not with `first`, since a new framebuffer may be given the
  // old one's address.
  EXPECT_EQ(BoundState().framebuffer, GetFramebufferLocked(targets.colorCount, targets.colors, targets.depth));
}

TEST_F(DrawTargetsTest, ANewCommandListForgetsTheFramebufferItHad) {
  Target(0, SurfaceObject(0x000, 64, 64));
  DrawTargets targets;
  ASSERT_TRUE(GatherTargets(image_.data(), targets));
  ASSERT_TRUE(targets.BindTargets());
  const uint64_t serial = video().commandListSerial;
  SubmitAndWait();
  EXPECT_NE(video().commandListSerial, serial);
  // This must follow the submit, which changes the serial in video(); with the old serial the
  // reset would keep the framebuffer.
  ResetCommandListState(video());
  EXPECT_EQ(BoundState().framebuffer, nullptr);
  // The surfaces did not change, so the same DrawTargets can be bound again without another
  // GatherTargets.
  ASSERT_TRUE(targets.BindTargets());
  EXPECT_NE(BoundState().framebuffer, nullptr) << "set again on the new list";
}

}  // namespace
}  // namespace pavik::gpu
