// The graphics library's tiling copy and the renderer's de-tiling are each
// other's inverse: what guest code tiles into a level, the renderer reads
// back block for block.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fetch_constant_builder.h"
#include "src/pavik_engine/gpu/render/textures/texture_rows.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/graphics/tile_surface.h"
#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu {
namespace {

using testing_support::MakeFetch;
using testing_support::TextureShape;

constexpr uint32_t kWidth = 64;  // blocks, the surface's pitch
constexpr uint32_t kHeight = 64;
// The source is larger than the surface in both directions, so a rectangle can start beyond column
// 64, and a mix-up of the two pitches shows in the result.
constexpr uint32_t kSourceWidth = 80;  // blocks
constexpr uint32_t kSourceHeight = 70;
// This is 165, and source bytes are taken modulo 160, so a copied byte can never pass for an
// untouched one.
constexpr uint8_t kUntouched = 0xA5;

// Right and bottom are exclusive: {3, 5, 40, 26} covers 37 x 21 blocks.
struct Rect {
  int32_t left, top, right, bottom;
};
struct Point {
  int32_t x, y;
};

// A missing rectangle or point is handed to the copy as a null guest pointer. The check then
// expects the default: a source rectangle of the surface's size at (0, 0), placed at the origin.
struct RoundTripCase {
  const char* what;
  uint32_t bytes_per_block;
  std::optional<Rect> rect;    // of the source, in blocks
  std::optional<Point> point;  // in the surface, in blocks
};

class TilingCopyTest : public xrt::testkit::GuestTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(TilingCopyTest, TheRendererReadsBackWhatWasTiled) {
  const RoundTripCase& test = GetParam();
  const uint32_t b = test.bytes_per_block;
  const uint32_t surface_bytes = kWidth * kHeight * b;
  const uint32_t surface = Alloc(surface_bytes);
  // The whole surface is filled first so that blocks the copy should leave alone can be checked as
  // well.
  for (uint32_t i = 0; i < surface_bytes; ++i) Poke<uint8_t>(surface + i, kUntouched);
  const uint32_t source_pitch = kSourceWidth * b;
  const uint32_t source = Alloc(source_pitch * kSourceHeight);
  // Every byte of the source differs from its neighbours and from the
  // untouched pattern within a block's reach.
  const auto source_byte = [&](uint32_t x, uint32_t y, uint32_t k) { return uint8_t((x * 7 + y * 13 + k * 3) % 160); };
  for (uint32_t y = 0; y < kSourceHeight; ++y)
    for (uint32_t x = 0; x < kSourceWidth; ++x)
      for (uint32_t k = 0; k < b; ++k) Poke<uint8_t>(source + y * source_pitch + x * b + k, source_byte(x, y, k));
  // One allocation holds both records: the point in bytes 0 to 7 and the rectangle in bytes 16 to
  // 31. The pointers passed below must use the same offsets.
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

  xrt::kit::GuestContext c{ctx(), base(), xrt::crt::CrtImage()};
  xrt::graphics::TileSurface(c, surface, kWidth, kHeight, xrt::kit::gp<xrt::kit::GuestPoint>(test.point ? records : 0),
                             source, source_pitch, xrt::kit::gp<xrt::kit::GuestRect>(test.rect ? records + 16 : 0), b);

  // With kCopy and equal guest and host block sizes no texel is converted, so a difference can
  // only come from where a block lies. That also lets one test run block sizes from 1 to 16 bytes
  // without naming a guest format for them.
  PendingConversion conversion;
  conversion.format.conversion = TexelConversion::kCopy;
  conversion.format.guestBytesPerBlock = uint8_t(b);
  conversion.format.hostBytesPerBlock = uint8_t(b);
  conversion.fetch = MakeFetch(TextureShape{.width = kWidth, .height = kHeight, .tiled = true, .pitchTexels = kWidth});
  conversion.source = xrt::kit::HostOf(surface);
  conversion.sourcePitch = kWidth;
  conversion.sourceRows = kHeight;
  conversion.widthBlocks = kWidth;
  conversion.heightBlocks = kHeight;
  // The output rows are packed, with no padding between them, so the check can index block (x, y)
  // as y * kWidth + x.
  std::vector<uint8_t> linear(surface_bytes);
  conversion.destination = linear.data();
  conversion.rowPitch = kWidth * b;
  conversion.slicePitch = surface_bytes;
  ConvertTextureRows(conversion);

  const Rect rect = test.rect.value_or(Rect{0, 0, int32_t(kWidth), int32_t(kHeight)});
  const Point point = test.point.value_or(Point{0, 0});
  uint32_t mismatches = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      // This runs the copy backwards, from a surface block to the source block it should hold.
      // With the point (9, 30) and the rectangle {3, 5, 40, 26}, surface block (9, 30) comes from
      // source (3, 5), and the last one, (45, 50), from (39, 25). The arithmetic is signed because
      // blocks left of or above the point give values below the rectangle, possibly negative.
      const int32_t sx = int32_t(x) - point.x + rect.left;
      const int32_t sy = int32_t(y) - point.y + rect.top;
      const bool copied = sx >= rect.left && sx < rect.right && sy >= rect.top && sy < rect.bottom;
      for (uint32_t k = 0; k < b; ++k) {
        const uint8_t expected = copied ? source_byte(uint32_t(sx), uint32_t(sy), k) : kUntouched;
        // The count goes up only when a byte differs. The first four differences are reported one
        // by one, and the rest appear only in the final total, so a wholly wrong surface does not
        // flood the output.
        if (linear[(y * kWidth + x) * b + k] != expected && ++mismatches <= 4) {
          ADD_FAILURE() << "block (" << x << ", " << y << ") byte " << k;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

// The far corner case ends exactly at the last block of both the 80 x 70 source and the 64 x 64
// surface: 10 x 10 blocks placed at (54, 54). In the last case the rectangle is 64 blocks wide, 11
// to 75, and fills the surface without a point.
INSTANTIATE_TEST_SUITE_P(Cases, TilingCopyTest,
                         ::testing::Values(RoundTripCase{"OneByteBlocks", 1, Rect{3, 5, 40, 26}, Point{9, 30}},
                                           RoundTripCase{"TwoByteBlocks", 2, Rect{3, 5, 40, 26}, Point{9, 30}},
                                           RoundTripCase{"FourByteBlocks", 4, Rect{3, 5, 40, 26}, Point{9, 30}},
                                           RoundTripCase{"EightByteBlocks", 8, Rect{3, 5, 40, 26}, Point{9, 30}},
                                           RoundTripCase{"SixteenByteBlocks", 16, Rect{3, 5, 40, 26}, Point{9, 30}},
                                           RoundTripCase{"AtTheFarCorner", 4, Rect{70, 60, 80, 70}, Point{54, 54}},
                                           RoundTripCase{"TheWholeSurface", 4, std::nullopt, std::nullopt},
                                           RoundTripCase{"AtTheOrigin", 16, Rect{11, 0, 75, 64}, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pavik::gpu
