/*
 * Checks the life of host surfaces on a real device: sharing and release by reference, re-keying,
 * growth, scaling, aliases, cached framebuffers and the change counters. The tests write surface
 * words into guest memory, look the objects up and compare serials, since a new serial shows that
 * an image was made again. The latched scale and the surface tables belong to the process, so the
 * fixture sets 720p before each test and releases the objects after it.
 */
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"

#include <gtest/gtest.h>

#include "headless_video.h"
#include "rhi/rhi_vulkan.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

class HostSurfaceTest : public testing_support::HeadlessVideoTest {
 protected:
  void SetUp() override {
    HeadlessVideoTest::SetUp();
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "720p"));
    // Setting the text changes nothing until it is latched, so a scale left by an earlier test
    // would otherwise still apply.
    LatchResolutionScaleLocked();
  }
  void TearDown() override {
    // Runs while the mutex is held and before the base class retires the frames that the released
    // images wait for. An object the test has already released is ignored.
    for (uint32_t object : objects_) ReleaseHostSurface(object);
    HeadlessVideoTest::TearDown();
  }

  // A guest surface object over EDRAM tile `base` with a pitch of 1280.
  uint32_t SurfaceObject(uint32_t base, uint32_t width, uint32_t height, bool depth = false, uint32_t colorFormat = 0) {
    const uint32_t object = Alloc(64);
    Place(object, base, width, height, depth, colorFormat);
    objects_.push_back(object);
    return object;
  }
  void Place(uint32_t object, uint32_t base, uint32_t width, uint32_t height, bool depth = false,
             uint32_t colorFormat = 0) {
    // The sample code in bits 16-17 stays 0, so these surfaces have one sample.
    Poke<uint32_t>(object + 24, 1280);
    Poke<uint32_t>(object + 28, base | colorFormat << 16);
    Poke<uint32_t>(object + 36, (width - 1) << 18 | (height - 1) << 3);
    // Shifted right by one, 22 gives the depth code 11, while 6 gives 3, a colour surface.
    Poke<uint32_t>(object + 40, depth ? 22 : 6);
  }

  std::vector<uint32_t> objects_;
};

TEST_F(HostSurfaceTest, ObjectsOverTheSameEdramShareOneSurfaceUntilTheLastIsDestroyed) {
  const uint32_t a = SurfaceObject(0x100, 320, 240), b = SurfaceObject(0x100, 320, 240);
  Surface* first = GetHostSurface(a);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->texture, nullptr);
  EXPECT_EQ(GetHostSurface(b), first);
  const uint64_t serial = first->serial;
  // The key still has the reference of `b`, so the image must survive this release.
  ReleaseHostSurface(a);
  EXPECT_EQ(FindSurfaceBySerial(serial), first);
  ReleaseHostSurface(b);
  EXPECT_EQ(FindSurfaceBySerial(serial), nullptr);
}

// Also through the lookup memo, which would otherwise hold the old surface:
// re-pointing changes only the EDRAM word.
TEST_F(HostSurfaceTest, ARepointedObjectGetsAnotherKeyAndTheOldOneLosesItsReference) {
  const uint32_t a = SurfaceObject(0x200, 64, 64);
  const uint64_t oldSerial = GetHostSurface(a)->serial;
  // Poking guest memory raises no change count, so the memo's stamp still matches and its
  // comparison of the words has to notice the move.
  Place(a, 0x300, 64, 64);
  Surface* moved = GetHostSurface(a);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved->serial, oldSerial);
  EXPECT_EQ(FindSurfaceBySerial(oldSerial), nullptr) << "the old key had no other reference";
}

TEST_F(HostSurfaceTest, SurfacesGrowButNeverShrink) {
  const uint32_t a = SurfaceObject(0x400, 640, 360);
  Surface* s = GetHostSurface(a);
  ASSERT_NE(s, nullptr);
  const uint64_t small = s->serial;
  // The size is not part of the key: the same record is found, is too small and gets a new image
  // with a new serial.
  Place(a, 0x400, 1280, 720);
  s = GetHostSurface(a);
  EXPECT_EQ(s->width, 1280u);
  EXPECT_EQ(s->height, 720u);
  EXPECT_NE(s->serial, small);
  const uint64_t large = s->serial;
  // The larger image covers the smaller request, so it is kept with its serial and its 1280 width.
  Place(a, 0x400, 640, 360);
  s = GetHostSurface(a);
  EXPECT_EQ(s->serial, large);
  EXPECT_EQ(s->width, 1280u);
}

TEST_F(HostSurfaceTest, ALatchedScaleRemakesSurfacesAtTheirScaledSize) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "480p"));
  const uint32_t a = SurfaceObject(0x500, 1, 1), b = SurfaceObject(0x600, 1280, 720);
  EXPECT_EQ(GetHostSurface(b)->ScaledWidth(), 1280u) << "not latched before the frame closure";
  LatchResolutionScaleLocked();
  // Rounding 2/3 gives (1 * 4 + 3) / 6 = 1, so a one-pixel surface doesn't vanish.
  EXPECT_EQ(GetHostSurface(a)->ScaledWidth(), 1u);
  EXPECT_EQ(GetHostSurface(a)->ScaledHeight(), 1u);
  // (1280 * 4 + 3) / 6 = 5123 / 6, which is 853 in whole numbers; the height gives 2883 / 6 = 480.
  EXPECT_EQ(GetHostSurface(b)->ScaledWidth(), 853u);
  EXPECT_EQ(GetHostSurface(b)->ScaledHeight(), 480u);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "720p"));
}

TEST_F(HostSurfaceTest, AliasesAreTheOtherFormatsOverTheSameEdram) {
  // The two colour formats differ in the upper half of the key and agree in the lower half; the
  // depth object differs in bit 28 of the lower half.
  const uint32_t rgba = SurfaceObject(0x700, 64, 64, false, 0), half = SurfaceObject(0x700, 64, 64, false, 3);
  const uint32_t depth = SurfaceObject(0x700, 64, 64, true);
  Surface* a = GetHostSurface(rgba);
  Surface* b = GetHostSurface(half);
  GetHostSurface(depth);
  std::vector<Surface*> aliases;
  SurfaceAliases(a, aliases);
  ASSERT_EQ(aliases.size(), 1u);
  EXPECT_EQ(aliases[0], b);
  // A depth surface is given no aliases, and the list from the call before must be emptied too.
  SurfaceAliases(GetHostSurface(depth), aliases);
  EXPECT_TRUE(aliases.empty());
}

TEST_F(HostSurfaceTest, FramebuffersAreCachedByTargetsAndSerials) {
  Surface* a = GetHostSurface(SurfaceObject(0x800, 32, 32));
  Surface* c = GetHostSurface(SurfaceObject(0x900, 32, 32));
  Surface* d = GetHostSurface(SurfaceObject(0xA00, 32, 32, true));
  // The gap at index 1 is deliberate: it separates what the cache key holds from what gets
  // attached.
  Surface* const first[4] = {a, nullptr, c, nullptr};
  Surface* const second[4] = {c, nullptr, nullptr, nullptr};
  rhi::RenderFramebuffer* fa = GetFramebufferLocked(3, first, d);
  rhi::RenderFramebuffer* fb = GetFramebufferLocked(1, second, nullptr);
  ASSERT_NE(fa, nullptr);
  ASSERT_NE(fb, nullptr);
  EXPECT_NE(fa, fb);
  // The leading colour surfaces up to the first absent one: A alone, though
  // the key holds C.
  const auto& attachments = static_cast<rhi::VulkanFramebuffer&>(*fa).colorAttachments;
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_EQ(attachments[0], a->texture.get());
  // Alternating the two lookups shows that neither framebuffer pushes the other out of the cache.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GetFramebufferLocked(3, first, d), fa);
    EXPECT_EQ(GetFramebufferLocked(1, second, nullptr), fb);
  }

  // The depth surface's image handed over: framebuffers on its old serial
  // go when the image is released.
  DepthImage image;
  ASSERT_TRUE(d->CreateHandOverImage(image));
  // Counted before the swap, so the check at the end also shows that the swap and the new
  // framebuffer move nothing.
  const uint64_t before = FramebufferChangeCount();
  SwapSurfaceImage(*d, image);
  EXPECT_NE(GetFramebufferLocked(3, first, d), fa) << "the surface's serial changed";
  image.ReleaseResources();
  EXPECT_EQ(FramebufferChangeCount(), before + 1) << "exactly the framebuffer of the old image";
}

// The surface generation follows the images only; every step here moves the
// change count.
TEST_F(HostSurfaceTest, TheSurfaceGenerationMovesWhenAnImageIsMadeOrExchanged) {
  const uint32_t a = SurfaceObject(0xB00, 64, 64), b = SurfaceObject(0xB00, 64, 64);
  const uint32_t depth = SurfaceObject(0xC00, 64, 64, true);
  uint64_t changes = SurfaceChangeCount(), generation = SurfaceGeneration();
  // Compares with the values of the step before and then takes the current ones, so the steps must
  // run in this order and each has to change something.
  auto expectStep = [&](const char* step, bool imageChanged) {
    EXPECT_GT(SurfaceChangeCount(), changes) << step;
    EXPECT_EQ(SurfaceGeneration() != generation, imageChanged) << step;
    changes = SurfaceChangeCount();
    generation = SurfaceGeneration();
  };

  ASSERT_NE(GetHostSurface(a), nullptr);
  expectStep("a surface made", true);
  ASSERT_NE(GetHostSurface(b), nullptr);
  expectStep("a second address entered under the same key", false);
  // The object `a` still refers to the key, so no image goes.
  ReleaseHostSurface(b);
  expectStep("an address released while its surface stays", false);
  // With `b` gone, `a` alone asks for the larger size; the key stays the same and the image is
  // made again.
  Place(a, 0xB00, 128, 128);
  ASSERT_NE(GetHostSurface(a), nullptr);
  expectStep("a surface grown", true);
  Surface* d = GetHostSurface(depth);
  ASSERT_NE(d, nullptr);
  expectStep("a depth surface made", true);
  DepthImage image;
  ASSERT_TRUE(d->CreateHandOverImage(image));
  SwapSurfaceImage(*d, image);
  expectStep("a depth image exchanged", true);
  image.ReleaseResources();
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "1080p"));
  // No surface is looked up after this latch, so the counters move through the latch alone.
  LatchResolutionScaleLocked();
  expectStep("another scale latched", true);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "720p"));
  LatchResolutionScaleLocked();
  expectStep("the scale latched back", true);
}

}  // namespace
}  // namespace pavik::gpu
