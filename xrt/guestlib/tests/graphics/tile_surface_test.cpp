/*
 * Calls XGTileSurface with good and bad arguments and checks that it writes inside the destination
 * surface or, when it refuses, nowhere at all. The fixture puts guard bytes around and inside the
 * surface and fills a source with a byte ramp. The parameterised test lays out the optional point
 * and rectangle in guest memory, loads r3 to r10, makes the call and counts the bytes that lost
 * the guard pattern. A last test covers an empty rectangle, which copies nothing yet is not
 * refused. Where each block lands within the surface is not compared.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "graphics_test.h"

namespace xrt::graphics {
namespace {

constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint32_t kSurfaceRoom = 32 * 32 * 16;  // the largest surface of the cases
constexpr uint32_t kSourceBlocks = 40;           // a square of 4-byte blocks
constexpr uint32_t kSourcePitch = kSourceBlocks * 4;

struct Rect {
  int32_t left, top, right, bottom;
};
struct Point {
  int32_t x, y;
};

// The defaults describe a valid call on a 32 x 32 surface of 4-byte blocks, so a case names only
// what it changes. A case that should succeed must set writes, since refusal is the default
// expectation.
struct TileCase {
  const char* what;
  uint32_t width = 32;
  uint32_t height = 32;
  // Without a value the routine gets a null pointer in r6 or r7's neighbour r9, which stands for
  // the corner or the whole surface.
  std::optional<Point> point = std::nullopt;
  std::optional<Rect> rect = std::nullopt;
  uint32_t bytes_per_block = 4;
  bool null_destination = false;
  std::optional<uint32_t> source = std::nullopt;  // the test's own source when not given
  uint32_t source_pitch = kSourcePitch;
  bool writes = false;
};

class TileSurfaceTest : public GraphicsTest, public ::testing::WithParamInterface<TileCase> {
 protected:
  TileSurfaceTest() {
    room_ = Alloc(kGuard + kSurfaceRoom + kGuard);
    for (uint32_t i = 0; i < kGuard + kSurfaceRoom + kGuard; ++i) Poke<uint8_t>(room_ + i, kGuardByte);
    source_ = Alloc(kSourcePitch * kSourceBlocks);
    // The ramp passes through 165, the guard byte, so a copied byte can go uncounted. That is why
    // a successful copy is checked for more than zero changed bytes and not for an exact number.
    for (uint32_t i = 0; i < kSourcePitch * kSourceBlocks; ++i) Poke<uint8_t>(source_ + i, uint8_t(i % 251));
  }
  uint32_t Surface() const { return room_ + kGuard; }
  // The bytes of the room that differ from the guard pattern, before the
  // surface, inside it and after it.
  struct Changed {
    uint32_t before = 0, inside = 0, after = 0;
  };
  // The surface's end depends on the case, not on the room: for 4096 surface bytes, offsets 64 to
  // 4159 are inside and everything from 4160 on counts as after.
  Changed ChangedBytes(uint32_t surface_bytes) {
    Changed changed;
    for (uint32_t i = 0; i < kGuard + kSurfaceRoom + kGuard; ++i) {
      if (Peek<uint8_t>(room_ + i) == kGuardByte) continue;
      if (i < kGuard) {
        ++changed.before;
      } else if (i < kGuard + surface_bytes) {
        ++changed.inside;
      } else {
        ++changed.after;
      }
    }
    return changed;
  }

  uint32_t room_ = 0;
  uint32_t source_ = 0;
};

TEST_P(TileSurfaceTest, WritesOnlyInsideTheSurfaceOrNothing) {
  const TileCase& test = GetParam();
  const uint32_t records = Alloc(32);
  if (test.point) {
    Poke<int32_t>(records, test.point->x);
    Poke<int32_t>(records + 4, test.point->y);
  }
  if (test.rect) {
    Poke<int32_t>(records + 16, test.rect->left);
    Poke<int32_t>(records + 20, test.rect->top);
    Poke<int32_t>(records + 24, test.rect->right);
    Poke<int32_t>(records + 28, test.rect->bottom);
  }
  // Both outcomes are read from the log, so it must hold only what this call writes.
  log().Clear();
  ctx().r3 = test.null_destination ? 0 : Surface();
  ctx().r4 = test.width;
  ctx().r5 = test.height;
  ctx().r6 = test.point ? records : 0;
  ctx().r7 = test.source.value_or(source_);
  ctx().r8 = test.source_pitch;
  ctx().r9 = test.rect ? records + 16 : 0;
  ctx().r10 = test.bytes_per_block;
  Call("XGTileSurface");

  // A tiled level's memory holds whole tiles of 32 rows.
  const uint32_t rows = (test.height + 31) / 32 * 32;
  // For the 64 x 8 case rows is (8 + 31) / 32 * 32 = 32, which allows 64 * 32 * 4 = 8192 bytes;
  // with the plain height, valid writes would count as after.
  const Changed changed = ChangedBytes(test.width * rows * test.bytes_per_block);
  EXPECT_EQ(changed.before, 0u);
  EXPECT_EQ(changed.after, 0u);
  if (test.writes) {
    EXPECT_GT(changed.inside, 0u);
    EXPECT_FALSE(log().Contains("XGTileSurface refused"));
  } else {
    EXPECT_EQ(changed.inside, 0u);
    EXPECT_TRUE(log().Contains("XGTileSurface refused"));
  }
}

// The edge cases differ from valid ones by a single block: a point at x = 24 with a rectangle 8
// wide ends at 32 and fits, while x = 25 ends at 33 and is refused. For the source near the top of
// the address space, the second row would start at 0xFFFFF800 + 0x1000, which no longer fits in 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileSurfaceTest,
    ::testing::Values(TileCase{.what = "the rectangle at the surface's far corner",
                               .point = Point{24, 30},
                               .rect = Rect{0, 0, 8, 2},
                               .writes = true},
                      TileCase{.what = "a whole surface from the corner", .writes = true},
                      TileCase{.what = "no block size", .bytes_per_block = 0},
                      TileCase{.what = "three-byte blocks", .bytes_per_block = 3},
                      TileCase{.what = "thirty-two-byte blocks", .bytes_per_block = 32},
                      TileCase{.what = "a null surface", .null_destination = true},
                      TileCase{.what = "a null source", .source = 0u},
                      TileCase{.what = "an inverted rectangle", .rect = Rect{5, 0, 4, 8}},
                      TileCase{.what = "a rectangle left of the source", .rect = Rect{-1, 0, 4, 4}},
                      TileCase{.what = "a point above the surface", .point = Point{0, -1}, .rect = Rect{0, 0, 4, 4}},
                      TileCase{
                          .what = "one column past the right edge", .point = Point{25, 0}, .rect = Rect{0, 0, 8, 2}},
                      TileCase{.what = "one row past the bottom", .point = Point{0, 31}, .rect = Rect{0, 0, 8, 2}},
                      TileCase{.what = "a rectangle larger than the surface", .rect = Rect{0, 0, 33, 1}},
                      TileCase{.what = "a source that runs out of the guest space",
                               .rect = Rect{0, 0, 4, 2},
                               .source = 0xFFFFF800u,
                               .source_pitch = 0x1000},
                      // Forty blocks take two 32-block tiles a row: the second tile lies
                      // past the 40 x 32 blocks of the surface.
                      TileCase{.what = "tiles past a surface of 40 x 32 blocks", .width = 40, .height = 32},
                      // A surface lower than a tile still has the whole tile's memory.
                      TileCase{.what = "the last tile of a 64 x 8 surface",
                               .width = 64,
                               .height = 8,
                               .point = Point{56, 0},
                               .rect = Rect{0, 0, 8, 8},
                               .writes = true}),
    [](const auto& info) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in these names, so spaces and
      // hyphens are dropped. Two descriptions must not become equal once stripped.
      for (const char* p = info.param.what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

// Left and right are both 3, so the width is 0 although the bottom is 4. The top is not written,
// and the surface is compared with zero without being filled, so the test relies on Alloc giving
// zeroed memory.
TEST_F(GraphicsTest, AnEmptyRectangleCopiesNothingAndIsNoFault) {
  const uint32_t surface = Alloc(32 * 32 * 4);
  const uint32_t source = Alloc(16);
  Poke<uint32_t>(source, 0x11223344);
  const uint32_t rect = Alloc(16);
  Poke<int32_t>(rect, 3);
  Poke<int32_t>(rect + 8, 3);  // right = left
  Poke<int32_t>(rect + 12, 4);
  log().Clear();
  ctx().r3 = surface;
  ctx().r4 = 32;
  ctx().r5 = 32;
  ctx().r6 = 0;
  ctx().r7 = source;
  ctx().r8 = 16;
  ctx().r9 = rect;
  ctx().r10 = 4;
  Call("XGTileSurface");
  for (uint32_t i = 0; i < 32 * 32 * 4; i += 4) ASSERT_EQ(Peek<uint32_t>(surface + i), 0u) << i;
  EXPECT_FALSE(log().Contains("XGTileSurface refused"));
}

}  // namespace
}  // namespace xrt::graphics
