/*
 * Tests how guest surfaces and textures are created, locked, described and destroyed. Created
 * objects are read back word by word through Peek, so the tests pin the guest memory layout as
 * well as the returned handles. Surfaces draw on a shared EDRAM pool, while textures go through
 * the fake physical allocator, whose allocations and frees are recorded. Surfaces made through the
 * Surface helper are destroyed when the test ends, and the pool must then be full again.
 */
#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/d3d/hooks/resource/edram.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_locks.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/fake_renderer_link.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/resource_fixture.h"

namespace pavik::gpu {
namespace {

class CreationTest : public testing_support::ResourceFixture {
 protected:
  // Destroys what the test still holds before counting the pool. This runs ahead of the base
  // destructor, which clears the guest library data.
  ~CreationTest() override {
    for (uint32_t surface : surfaces_) ResourceDestroy(surface);
    EXPECT_EQ(EdramFreeUnits(), kEdramUnitCount);
  }
  // Remembers successful surfaces for the destructor; a refused creation returns 0 and is not
  // listed. A test that destroys such a surface itself must also take it off the list, or it would
  // be destroyed twice.
  uint32_t Surface(uint32_t w, uint32_t h, uint32_t format, uint32_t ms, uint32_t parameters = 0) {
    const uint32_t surface = CreateSurface(w, h, format, ms, parameters);
    if (surface != 0) surfaces_.push_back(surface);
    return surface;
  }
  std::vector<uint32_t> surfaces_;
};

TEST_F(CreationTest, ColourSurfacesTakeEdramTiles) {
  struct Row {
    uint32_t multisample, tiles;
    bool second_fits;
  };
  // Two surfaces of 720 tiles take 1,440 and fit in the 2,048 tiles. Two of 1,440 would need
  // 2,880, so the second is refused.
  for (const Row& row : {Row{0, 720, true}, Row{1, 1440, false}}) {
    const uint32_t first = Surface(1280, 720, 6, row.multisample);
    ASSERT_NE(first, 0u) << row.multisample;
    EXPECT_EQ(Peek<uint32_t>(first), 0x80100004u);
    EXPECT_EQ(Peek<uint32_t>(first + 4), 1u);
    EXPECT_EQ(Peek<uint32_t>(first + 20), 0xFFFF0000u);
    // The width appears twice: from bit 0 and again from bit 18, with the multisample value
    // between them at bit 16.
    EXPECT_EQ(Peek<uint32_t>(first + 24), 1280u | (row.multisample << 16) | (1280u << 18));
    EXPECT_EQ(Peek<uint32_t>(first + 28), 6u << 16);  // tile 0, target format code 6
    // Sizes are stored less one: width - 1 from bit 18, height - 1 from bit 3.
    EXPECT_EQ(Peek<uint32_t>(first + 36), (1279u << 18) | (719u << 3));
    EXPECT_EQ(Peek<uint32_t>(first + 40), 6u);
    EXPECT_EQ(Peek<uint32_t>(first + 44), row.tiles * kEdramTileBytes);
    records::RecordKind kind;
    EXPECT_TRUE(records::FindKind(first, kind) && kind == records::RecordKind::kSurface);
    // Past tile 2,047 a surface does not fit.
    EXPECT_EQ(Surface(1280, 720, 6, row.multisample) != 0, row.second_fits) << row.multisample;
    // Empties the pool so that the next row starts from tile 0 again, as its check of word +28
    // expects.
    for (uint32_t surface : surfaces_) ResourceDestroy(surface);
    surfaces_.clear();
    EXPECT_EQ(EdramFreeUnits(), kEdramUnitCount);
  }
  EXPECT_EQ(Surface(1280, 720, 6, 2), 0u);  // 2,880 tiles never fit
  // A refused creation must not keep part of the pool reserved.
  EXPECT_EQ(EdramFreeUnits(), kEdramUnitCount);
}

TEST_F(CreationTest, ParametersPlaceTheSurfaceThemselves) {
  // The caller supplies the tile (0x123) in word 0, and the 0x45 in word 8 ends up at bit 20 of
  // the surface's word +28. Only 5 arrives there: 0x45 is 0x40 + 5, and the 0x40 is dropped.
  const uint32_t parameters = Object({{0, 0x123}, {4, 0xFFFFFFFF}, {8, 0x45}, {12, 0}}, 16);
  const uint32_t surface = Surface(640, 480, 6, 2, parameters);
  ASSERT_NE(surface, 0u);
  // The top bit, set in 0x80100004 for a surface that took tiles from the pool, is clear here.
  EXPECT_EQ(Peek<uint32_t>(surface), 0x00100004u);  // no EDRAM reserved
  EXPECT_EQ(Peek<uint32_t>(surface + 24), 640u | (2u << 16) | (640u << 18));
  EXPECT_EQ(Peek<uint32_t>(surface + 28), 0x123u | (6u << 16) | (5u << 20));
  EXPECT_EQ(EdramFreeUnits(), kEdramUnitCount);
}

TEST_F(CreationTest, OneDepthSurfaceOwnsTheHierarchicalDepth) {
  // This guest word says whether a depth surface holds the hierarchical depth. The first surface
  // sets it to 1, so the second gets 0 in its word +32.
  const uint32_t taken = GuestLibrary().hierarchical_depth_taken;
  const uint32_t first = Surface(640, 480, 0x17, 0);
  const uint32_t second = Surface(640, 480, 0x16, 0);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(Peek<uint32_t>(first + 32), 1u + 16);  // mode flag for format 0x17
  EXPECT_EQ(Peek<uint32_t>(first + 28) & 0x10000, 0x10000u);
  EXPECT_EQ(Peek<uint32_t>(second + 32), 0u);
  EXPECT_EQ(Peek<uint32_t>(taken), 1u);
  ResourceDestroy(first);
  // The first surface is already destroyed, so it leaves the list; the second one stays for the
  // fixture's destructor.
  surfaces_.erase(surfaces_.begin());
  EXPECT_EQ(Peek<uint32_t>(taken), 0u);
}

TEST_F(CreationTest, TexturesTakePhysicalMemory) {
  // With nine levels there are two blocks: the first address goes to word +32, the second to the
  // upper 20 bits of word +48.
  const uint32_t texture = CreateTexture(256, 256, 1, 9, 0, 0x152, 3);
  ASSERT_NE(texture, 0u);
  EXPECT_TRUE(InTextureSet(texture));
  ASSERT_EQ(allocations.size(), 2u);
  EXPECT_EQ(allocations[0].protection, 0x404u);  // write-combined without usage bit 2
  // The low byte of the format argument shares the word with the address: 0x152 leaves 0x52.
  EXPECT_EQ(Peek<uint32_t>(texture + 32), allocations[0].address | 0x52);
  EXPECT_EQ(Peek<uint32_t>(texture + 48) & 0xFFFFF000u, allocations[1].address);
  ResourceDestroy(texture);
  EXPECT_FALSE(InTextureSet(texture));
  EXPECT_EQ(physical_freed, (std::vector<uint32_t>{allocations[0].address, allocations[1].address}));
}

TEST_F(CreationTest, AFailedMipAllocationLeavesNothingBehind) {
  // The first block is granted and the second refused, so creation fails halfway and has to give
  // the first block back.
  RefuseAfter(1);
  EXPECT_EQ(CreateTexture(256, 256, 1, 9, 4, 0x152, 3), 0u);
  ASSERT_EQ(allocations.size(), 1u);
  // Usage 4 yields protection 0x4, where usage 0 gave 0x404 in the test above.
  EXPECT_EQ(allocations[0].protection, 0x4u);
  EXPECT_EQ(physical_freed, std::vector<uint32_t>{allocations[0].address});
  EXPECT_TRUE(log().Contains("D3D: 32768 bytes of physical memory not available"));
  // Now even the first block is refused, which must also return 0.
  RefuseAfter(0);
  EXPECT_EQ(CreateTexture(64, 64, 1, 1, 0, 6, 3), 0u);
}

TEST_F(CreationTest, LocksCountAndTrackWrittenRanges) {
  testing_support::FakeRendererLink renderer;
  const uint32_t texture = CreateTexture(64, 64, 1, 1, 4, 6, 3);  // tracks writes
  ASSERT_NE(texture, 0u);
  const uint32_t memory = allocations[0].address;
  const uint32_t out = Alloc(8);
  // The rectangle starts at x = 2, y = 3. At 4 bytes per texel and a pitch of 64 * 4 = 256, the
  // lock address moves by 8 + 768 = 776 bytes.
  const uint32_t rect = Object({{0, 2}, {4, 3}, {8, 10}, {12, 10}}, 16);
  LockTextureLevel({texture, 0, 0, rect, false, 0x10, out});
  EXPECT_EQ(Peek<uint32_t>(out), 256u);
  // With flag 0x10 the address is rebased to 0xC0000000 by masking off its top three bits; the
  // next lock, without the flag, returns the allocation's own address.
  EXPECT_EQ(Peek<uint32_t>(out + 4), 0xC0000000u + (memory & 0x1FFFFFFF) + 2 * 4 + 3 * 256);
  // The written range is kept as start and end in units of 128 bytes. It covers the whole level,
  // 64 * 256 = 16,384 bytes or 128 units, although a smaller rectangle was locked.
  EXPECT_EQ(Peek<uint32_t>(texture + 20), 0u << 16 | (16384 / 128));
  LockTextureLevel({texture, 0, 0, 0, false, 0, out});
  EXPECT_EQ(Peek<uint32_t>(out + 4), memory);
  // Bits 8 to 11 of the first word count the open locks.
  EXPECT_EQ((Peek<uint32_t>(texture) >> 8) & 0xF, 2u);
  UnlockGuestResource(texture, 0);
  EXPECT_EQ((Peek<uint32_t>(texture) >> 8) & 0xF, 1u);
  // One lock is still open, so the written range has to survive the first unlock.
  EXPECT_NE(Peek<uint32_t>(texture + 20), 0xFFFF0000u);
  ctx().r3 = texture;
  D3DTexture_UnlockRect_hook(ctx(), base());
  EXPECT_EQ((Peek<uint32_t>(texture) >> 8) & 0xF, 0u);
  // A start of 0xFFFF above an end of 0 means an empty range; the last unlock restores it.
  EXPECT_EQ(Peek<uint32_t>(texture + 20), 0xFFFF0000u);
  EXPECT_EQ(renderer.invalidated, (std::vector<uint32_t>{texture, texture}));
}

TEST_F(CreationTest, Descriptions) {
  const uint32_t surface = Surface(320, 200, 6, 1);
  const uint32_t desc = Alloc(32);
  ctx().r3 = surface, ctx().r4 = desc;
  D3DSurface_GetDesc_hook(ctx(), base());
  const uint32_t expected[8] = {6, 4, 0, 0, 1, 0, 320, 200};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<uint32_t>(desc + 4 * i), expected[i]) << i;

  const uint32_t volume_texture = CreateTexture(32, 16, 8, 2, 0, 6, 17);
  ASSERT_NE(volume_texture, 0u);
  // A volume object names its texture in word +24 and its level from bit 28 of word +28. Level 1
  // halves 32 x 16 x 8 to the 16 x 8 x 4 expected below.
  const uint32_t volume = Object({{24, volume_texture}, {28, 1u << 28}});
  ctx().r3 = volume, ctx().r4 = desc;
  D3DVolume_GetDesc_hook(ctx(), base());
  const uint32_t volume_desc[7] = {6, 16, 0, 0, 16, 8, 4};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Peek<uint32_t>(desc + 4 * i), volume_desc[i]) << i;
  ctx().r4 = 0;
  D3DVolume_GetDesc_hook(ctx(), base());  // no record, nothing written
  ResourceDestroy(volume_texture);
}

TEST_F(CreationTest, DestroyTellsTheRendererToForgetTheObject) {
  testing_support::FakeRendererLink renderer;
  // Uses CreateSurface directly, because the test destroys the surface itself and the fixture must
  // not do it again.
  const uint32_t surface = CreateSurface(64, 64, 6, 0, 0);
  ResourceDestroy(surface);
  records::RecordKind kind;
  EXPECT_FALSE(records::FindKind(surface, kind));
  const uint32_t texture = CreateTexture(16, 16, 1, 1, 0, 6, 3);
  ResourceDestroy(texture);
  // Textures are reported in both lists, surfaces just in this one.
  EXPECT_EQ(renderer.released_surfaces, (std::vector<uint32_t>{surface, texture}));
  EXPECT_EQ(renderer.released_textures, std::vector<uint32_t>{texture});
}

}  // namespace
}  // namespace pavik::gpu
