/*
 * Checks the texel decoders by storing known values where a layout keeps them, decoding the block
 * and comparing each output texel. Locate works out the storage position independently of the
 * decoders, and each LayoutCase pairs a decoder with a way to store a value and the texel it must
 * become. Outputs are prefilled with a marker and followed by a guard area, so both skipped texels
 * and writes past the end can be seen. The last test checks how many rows a block of a given size
 * can hold.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "generated/default/graphics/texel_decoders.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using Texel = std::array<uint8_t, 4>;

// What output bytes a decoder never wrote hold.
constexpr uint8_t kUntouched = 0xEE;
// Room after an output buffer that no decoder may write.
constexpr uint32_t kGuardBytes = 64;

// Where a stored layout keeps texel (x, y), as the layouts are defined: tiles
// of tw x th texels band after band, texels row by row inside a tile; or
// plain rows.
struct Place {
  uint32_t tile_start;  // byte offset of the tile (0 for rows)
  uint32_t j;           // texel number inside the tile, or in the rows
};

// For 4 x 4 tiles of 32 bytes and a width of 5, texel (4, 5) lies in band 1, tile column 1. A band
// has two tiles, so this is tile 3, starting at byte 96, and the texel's number inside it is 1 * 4
// + 0 = 4.
Place Locate(const TexelLayout& l, uint32_t width, uint32_t x, uint32_t y) {
  if (l.tile_width == 0) return {0, y * width + x};
  // Rounded up, because a tile that the image covers only in part is still stored whole.
  const uint32_t per_band = (width + l.tile_width - 1) / l.tile_width;
  const uint32_t tile = (y / l.tile_height) * per_band + x / l.tile_width;
  return {tile * l.tile_bytes, (y % l.tile_height) * l.tile_width + x % l.tile_width};
}

// An opaque 5-5-5 value and its texel, for palettes of 16-bit entries.
uint16_t Opaque555(uint32_t i) { return uint16_t(0x8000 | (i & 0x7FFF)); }
// Each 5-bit channel becomes 8 bits by repeating its top bits: 31 gives 255 and 16 gives 132.
// Plain shifting would stop at 248. The result is alpha, red, green, blue.
Texel Widened555(uint16_t v) {
  auto w = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
  return {0xFF, w((v >> 10) & 31), w((v >> 5) & 31), w(v & 31)};
}

class TexelDecoderTest : public MainImageTest {
 protected:
  uint32_t Block(const std::vector<uint8_t>& bytes) {
    // The spare 16 bytes keep a block with no data from being a zero-sized allocation.
    const uint32_t at = Alloc(uint32_t(bytes.size()) + 16);
    for (size_t i = 0; i < bytes.size(); ++i) Poke<uint8_t>(at + uint32_t(i), bytes[i]);
    return at;
  }
  // An output buffer of `texels` texels and its guard, all untouched.
  uint32_t Output(uint32_t texels) {
    const uint32_t at = Alloc(texels * 4 + kGuardBytes);
    std::memset(base() + at, kUntouched, texels * 4 + kGuardBytes);
    return at;
  }
  Texel TexelAt(uint32_t out, uint32_t width, uint32_t x, uint32_t y) {
    Texel t;
    std::memcpy(t.data(), base() + out + (y * width + x) * 4, 4);
    return t;
  }
  // Takes the same texel count as Output, since the guard begins right after that many 4-byte
  // texels.
  bool GuardIntact(uint32_t out, uint32_t texels) {
    for (uint32_t i = 0; i < kGuardBytes; ++i) {
      if (Peek<uint8_t>(out + texels * 4 + i) != kUntouched) return false;
    }
    return true;
  }
};

// With the top bit set the value is opaque 5-5-5. With it clear there are 3 bits of alpha and 4
// per colour: 0x1234 has alpha 1, giving 0x24, and colours 2, 3, 4, giving 0x22, 0x33, 0x44. The
// expected alphas equal a * 255 / 7 rounded down, so 6 gives 0xDA, where repeating bits would give
// 0xDB.
TEST_F(TexelDecoderTest, SixteenBitTexels) {
  const struct {
    uint16_t value;
    Texel texel;
  } cases[] = {
      {0x8000, {0xFF, 0x00, 0x00, 0x00}}, {0x801F, {0xFF, 0x00, 0x00, 0xFF}}, {0x7FFF, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x1234, {0x24, 0x22, 0x33, 0x44}}, {0x3ABC, {0x6D, 0xAA, 0xBB, 0xCC}}, {0x0000, {0x00, 0x00, 0x00, 0x00}},
      {0xFC00, {0xFF, 0xFF, 0x00, 0x00}}, {0x83E0, {0xFF, 0x00, 0xFF, 0x00}}, {0x6000, {0xDA, 0x00, 0x00, 0x00}},
  };
  // One 4 x 4 tile: the values in its first texels.
  std::vector<uint8_t> tile(32, 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Stored values have their high byte first, whatever the byte order of the host.
    tile[2 * i] = uint8_t(cases[i].value >> 8);
    tile[2 * i + 1] = uint8_t(cases[i].value);
  }
  const uint32_t out = Output(16);
  Call(sym::DecodeTiled16, Block(tile), out, 4u, 4u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(TexelAt(out, 4, uint32_t(i % 4), uint32_t(i / 4)), cases[i].texel) << std::hex << cases[i].value;
  }
}

// Bytes hold their own offsets, so the output shows where each channel was read. Texel 15 takes
// alpha and red from bytes 30 and 31, and green and blue from 62 and 63, 32 bytes further on.
TEST_F(TexelDecoderTest, PlanarTileKeepsAlphaRedApartFromGreenBlue) {
  std::vector<uint8_t> bytes(64);
  for (uint32_t i = 0; i < 64; ++i) bytes[i] = uint8_t(i);
  const uint32_t out = Output(16);
  Call(sym::DecodeTiled32Planar, Block(bytes), out, 4u, 4u);
  EXPECT_EQ(TexelAt(out, 4, 0, 0), (Texel{0x00, 0x01, 0x20, 0x21}));
  EXPECT_EQ(TexelAt(out, 4, 3, 3), (Texel{0x1E, 0x1F, 0x3E, 0x3F}));
  EXPECT_EQ(TexelAt(out, 4, 1, 0), (Texel{0x02, 0x03, 0x22, 0x23}));
}

// Every layout over an image of whole tiles (two by two of them; five by
// three texels for row layouts): each texel's stored value names its
// position, and each output texel must show its own.
struct LayoutCase {
  const char* name;
  CodeSymbol decoder;
  TexelLayout layout;
  // Stores value v (below 256 for indexed layouts) for texel (x, y).
  std::function<void(std::vector<uint8_t>&, const Place&, uint32_t v)> store;
  // What the texel of value v decodes to.
  std::function<Texel(uint32_t v)> expect;
  uint32_t palette_entry_bytes;  // 0: not indexed
};

// A failing case names its layout.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Adding k marks the byte's position. A value of 5 is stored as 5, 1, 2, 3, so a decoder that
// mixes up the byte order gives a different texel.
void Store32(std::vector<uint8_t>& b, const Place& p, uint32_t v) {
  for (uint32_t k = 0; k < 4; ++k) b[p.tile_start + 4 * p.j + k] = uint8_t(v >> (8 * k)) + uint8_t(k);
}
// order[k] names the stored byte that ends up as output byte k. With kLastFirst the stored bytes
// 5, 1, 2, 3 become 3, 5, 1, 2.
Texel Stored32(uint32_t v, const std::array<int, 4>& order) {
  Texel s{}, t{};
  for (uint32_t k = 0; k < 4; ++k) s[k] = uint8_t(v >> (8 * k)) + uint8_t(k);
  for (int k = 0; k < 4; ++k) t[k] = s[order[k]];
  return t;
}
void StoreIndex8(std::vector<uint8_t>& b, const Place& p, uint32_t v) { b[p.tile_start + p.j] = uint8_t(v); }
// Two texels share a byte, so the other half must be kept. With high_first, texel 0 of value 1
// gives 0x10 and texel 1 of value 2 then makes it 0x12; without it the same two give 0x21.
void StoreNibble(std::vector<uint8_t>& b, const Place& p, uint32_t v, bool high_first) {
  uint8_t& pair = b[p.tile_start + p.j / 2];
  const bool high = (p.j % 2 == 0) == high_first;
  pair = high ? uint8_t((pair & 0x0F) | (v & 0xF) << 4) : uint8_t((pair & 0xF0) | (v & 0xF));
}
// Palette entry i of 4 bytes: 10 + i, 20 + i, 30 + i, 40 + i.
Texel Entry32(uint32_t i, const std::array<int, 4>& order) {
  const Texel e{uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i), uint8_t(40 + i)};
  return {e[order[0]], e[order[1]], e[order[2]], e[order[3]]};
}

const std::array<int, 4> kLastFirst = {3, 0, 1, 2};
const std::array<int, 4> kAsStored = {0, 1, 2, 3};
const std::array<int, 4> kReversed = {3, 2, 1, 0};

// Tiled indexed layouts use palettes of 2-byte 5-5-5 entries; the block and linear ones use 4-byte
// entries and differ in the order in which the entry's bytes come out. In the 4-bit cases both
// store and expect reduce the value to its low four bits, so they agree on the index.
const LayoutCase kLayoutCases[] = {
    {"tiled 32-bit planar", sym::DecodeTiled32Planar, kTiled32Planar,
     [](std::vector<uint8_t>& b, const Place& p, uint32_t v) {
       b[p.tile_start + 2 * p.j] = uint8_t(v);
       b[p.tile_start + 2 * p.j + 1] = uint8_t(v + 1);
       b[p.tile_start + 32 + 2 * p.j] = uint8_t(v + 2);
       b[p.tile_start + 33 + 2 * p.j] = uint8_t(v + 3);
     },
     [](uint32_t v) { return Texel{uint8_t(v), uint8_t(v + 1), uint8_t(v + 2), uint8_t(v + 3)}; }, 0},
    {"tiled 16-bit", sym::DecodeTiled16, kTiled16,
     [](std::vector<uint8_t>& b, const Place& p, uint32_t v) {
       b[p.tile_start + 2 * p.j] = uint8_t(Opaque555(v) >> 8);
       b[p.tile_start + 2 * p.j + 1] = uint8_t(Opaque555(v));
     },
     [](uint32_t v) { return Widened555(Opaque555(v)); }, 0},
    {"tiled 8-bit index", sym::DecodeTiledIndex8, kTiledIndex8, StoreIndex8,
     [](uint32_t v) { return Widened555(Opaque555(v)); }, 2},
    {"tiled 4-bit index", sym::DecodeTiledIndex4, kTiledIndex4,
     [](std::vector<uint8_t>& b, const Place& p, uint32_t v) { StoreNibble(b, p, v, true); },
     [](uint32_t v) { return Widened555(Opaque555(v & 0xF)); }, 2},
    {"block 32-bit", sym::DecodeBlock32, kBlock32, Store32, [](uint32_t v) { return Stored32(v, kLastFirst); }, 0},
    {"block 8-bit index", sym::DecodeBlockIndex8, kBlockIndex8, StoreIndex8,
     [](uint32_t v) { return Entry32(v & 0xFF, kLastFirst); }, 4},
    {"block 4-bit index", sym::DecodeBlockIndex4, kBlockIndex4,
     [](std::vector<uint8_t>& b, const Place& p, uint32_t v) { StoreNibble(b, p, v, false); },
     [](uint32_t v) { return Entry32(v & 0xF, kLastFirst); }, 4},
    {"linear 32-bit", sym::CopyLinear32, kLinear32, Store32, [](uint32_t v) { return Stored32(v, kAsStored); }, 0},
    {"linear 32-bit reversed", sym::DecodeLinear32Reversed, kLinear32, Store32,
     [](uint32_t v) { return Stored32(v, kReversed); }, 0},
    {"linear 8-bit index", sym::DecodeLinearIndex8, kLinearIndex8, StoreIndex8,
     [](uint32_t v) { return Entry32(v & 0xFF, kReversed); }, 4},
    {"linear 4-bit index", sym::DecodeLinearIndex4, kLinearIndex4,
     [](std::vector<uint8_t>& b, const Place& p, uint32_t v) { StoreNibble(b, p, v, false); },
     [](uint32_t v) { return Entry32(v & 0xF, kReversed); }, 4},
};

class TexelLayoutTest : public TexelDecoderTest, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  // The palette of an indexed layout: 256 entries.
  uint32_t Palette(uint32_t entry_bytes) {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 256; ++i) {
      if (entry_bytes == 2) {
        bytes.push_back(uint8_t(Opaque555(i) >> 8));
        bytes.push_back(uint8_t(Opaque555(i)));
      } else {
        // Sums above 255 wrap here just as in Entry32, so the two agree for all 256 entries.
        for (uint32_t k = 1; k <= 4; ++k) bytes.push_back(uint8_t(10 * k + i));
      }
    }
    return Block(bytes);
  }

  // Decodes `width` x `rows` texels whose values are v(x, y); the block is
  // sized for `stored_rows` rows.
  uint32_t Decode(const LayoutCase& c, uint32_t width, uint32_t rows, uint32_t stored_rows,
                  uint32_t palette_entries = 256) {
    const TexelLayout& l = c.layout;
    // Plain rows count as bands of a single row, so one size formula covers both kinds of layout.
    const uint32_t band_rows = l.tile_width ? l.tile_height : 1;
    const uint32_t bands = (stored_rows + band_rows - 1) / band_rows;
    // A row of five 4-bit texels is rounded up to 3 bytes here, while Locate packs rows with no
    // gap. Three such rows reserve 9 bytes and use 8, so the block is large enough either way.
    const uint32_t band_bytes = l.tile_width ? (width + l.tile_width - 1) / l.tile_width * l.tile_bytes
                                             : (width * l.texel_bits + 7) / 8;
    std::vector<uint8_t> bytes(bands * band_bytes + 4, 0);
    for (uint32_t y = 0; y < stored_rows; ++y) {
      for (uint32_t x = 0; x < width; ++x) c.store(bytes, Locate(l, width, x, y), Value(x, y));
    }
    const uint32_t out = Output(width * rows);
    const uint32_t texels = Block(bytes);
    if (c.palette_entry_bytes) {
      // Indexed decoders take the palette right after the texels and the number of usable entries
      // as the last argument.
      Call(c.decoder, texels, Palette(c.palette_entry_bytes), out, width, rows, palette_entries);
    } else {
      Call(c.decoder, texels, out, width, rows);
    }
    return out;
  }
  // Kept below 256 so that it fits an 8-bit index. Texel (0, 0) has value 1, (1, 0) has 4 and (0,
  // 1) has 14, so a shift by one texel or one row is noticed.
  static uint32_t Value(uint32_t x, uint32_t y) { return (y * 13 + x * 3 + 1) & 0xFF; }
};

TEST_P(TexelLayoutTest, EveryTexelLandsInPlace) {
  const LayoutCase& c = GetParam();
  // Tiled images get two tiles each way, so both the step to the next tile and the step to the
  // next band are used. Row layouts get an odd width, which makes every second row of 4-bit texels
  // start in the middle of a byte.
  const uint32_t width = c.layout.tile_width ? 2 * c.layout.tile_width : 5;
  const uint32_t rows = c.layout.tile_width ? 2 * c.layout.tile_height : 3;
  const uint32_t out = Decode(c, width, rows, rows);
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      ASSERT_EQ(TexelAt(out, width, x, y), c.expect(Value(x, y))) << "texel " << x << ", " << y;
    }
  }
  EXPECT_TRUE(GuardIntact(out, width * rows));
}

// The tiled layouts; the indexed layouts.
class TiledLayoutTest : public TexelLayoutTest {};
// Tests are bound to a fixture class, so each subset of layouts needs a class of its own: a test
// written on this one runs only for the indexed cases chosen below.
class IndexedLayoutTest : public TexelLayoutTest {};

TEST_P(TiledLayoutTest, PartialTilesAreDecodedOnlyInsideTheImage) {
  const LayoutCase& c = GetParam();
  // One texel and one row short of whole tiles on each side.
  const uint32_t width = 2 * c.layout.tile_width - 1;
  // For 4 x 4 tiles this makes a 7 x 7 image. The store still has four whole tiles, but output
  // rows are 7 texels apart, so a tile copied whole in the last rows would run into the guard.
  const uint32_t rows = 2 * c.layout.tile_height - 1;
  const uint32_t out = Decode(c, width, rows, rows);
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      ASSERT_EQ(TexelAt(out, width, x, y), c.expect(Value(x, y))) << "texel " << x << ", " << y;
    }
  }
  EXPECT_TRUE(GuardIntact(out, width * rows)) << "nothing past the last row";
}

TEST_P(TexelLayoutTest, NoRowsWriteNothing) {
  const LayoutCase& c = GetParam();
  // One row is stored although none is asked for, so the decoder has real data it could wrongly
  // decode. The output has no texels, and the guard begins at its very first byte.
  const uint32_t out = Decode(c, 8, 0, 1);
  EXPECT_TRUE(GuardIntact(out, 0));
}

TEST_P(IndexedLayoutTest, IndicesPastThePaletteLeaveTheirTexels) {
  const LayoutCase& c = GetParam();
  const uint32_t width = c.layout.tile_width ? c.layout.tile_width : 5;
  const uint32_t rows = c.layout.tile_width ? c.layout.tile_height : 3;
  constexpr uint32_t kEntries = 5;
  // The palette in memory still has 256 entries; only the count passed to the decoder says that
  // five may be used.
  const uint32_t out = Decode(c, width, rows, rows, kEntries);
  const uint32_t range = c.layout.texel_bits == 4 ? 16 : 256;
  for (uint32_t y = 0; y < rows; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // A 4-bit layout keeps the low four bits alone: value 27 is index 11 there but stays 27 in
      // an 8-bit layout. Values 1 and 4 in the first row lie inside the palette, and the next one,
      // 7, must leave its texel at the marker.
      const uint32_t index = Value(x, y) % range;
      const Texel expected = index < kEntries ? c.expect(Value(x, y)) : Texel{kUntouched, kUntouched, kUntouched, kUntouched};
      ASSERT_EQ(TexelAt(out, width, x, y), expected) << "index " << index;
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<LayoutCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    // Test names may not contain spaces or dashes, so "tiled 16-bit" becomes "tiled_16_bit". The
    // cast matters because isalnum is undefined for negative values.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// Takes a plain function pointer, so the filter lambdas must not capture anything.
std::vector<LayoutCase> CasesWhere(bool (*keep)(const LayoutCase&)) {
  std::vector<LayoutCase> out;
  for (const LayoutCase& c : kLayoutCases) {
    if (keep(c)) out.push_back(c);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Layouts, TexelLayoutTest, ::testing::ValuesIn(kLayoutCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Layouts, TiledLayoutTest,
                         ::testing::ValuesIn(CasesWhere([](const LayoutCase& c) { return c.layout.tile_width != 0; })),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Layouts, IndexedLayoutTest,
                         ::testing::ValuesIn(CasesWhere([](const LayoutCase& c) { return c.palette_entry_bytes != 0; })),
                         CaseName);

TEST_F(TexelDecoderTest, FourBitLayoutsReadTheNibblesInOppositeOrders) {
  // Palettes whose entry i decodes to a texel that names i.
  std::vector<uint8_t> sixteen, thirty_two;
  for (uint32_t i = 0; i < 16; ++i) {
    sixteen.push_back(uint8_t(Opaque555(i) >> 8));
    sixteen.push_back(uint8_t(Opaque555(i)));
    for (uint32_t k = 1; k <= 4; ++k) thirty_two.push_back(uint8_t(10 * k + i));
  }
  // 128 bytes are exactly 32 x 8 texels of 4 bits, the larger of the two images decoded from it;
  // the 8 x 8 one uses the first 32.
  std::vector<uint8_t> tile(128, 0);
  // The tiled decoder must read this byte as index 1 then 2, the block decoder as 2 then 1.
  tile[0] = 0x12;
  const uint32_t tiled = Output(64), block = Output(256);
  Call(sym::DecodeTiledIndex4, Block(tile), Block(sixteen), tiled, 8u, 8u, 16u);
  Call(sym::DecodeBlockIndex4, Block(tile), Block(thirty_two), block, 32u, 8u, 16u);
  EXPECT_EQ(TexelAt(tiled, 8, 0, 0), Widened555(Opaque555(1)));
  EXPECT_EQ(TexelAt(tiled, 8, 1, 0), Widened555(Opaque555(2)));
  EXPECT_EQ(TexelAt(block, 32, 0, 0), Entry32(2, kLastFirst));
  EXPECT_EQ(TexelAt(block, 32, 1, 0), Entry32(1, kLastFirst));
}

// Only complete bands count, each giving its full number of rows. At width 5 a 4 x 4 tile layout
// needs two 32-byte tiles per band, so 64 bytes give 4 rows; 127 bytes for a 128-byte band give
// none. Rows of three 4-bit texels take 12 bits, so 2 bytes hold one. A width of 0 gives 0 rows
// however large the block is.
TEST(TexelRowsTest, RowsInsideABlock) {
  const struct {
    const char* what;
    TexelLayout layout;
    uint32_t width, size, rows;
  } cases[] = {
      {"whole rows of 32-bit texels", kLinear32, 4, 16 * 3 + 15, 3},
      {"4-bit rows of an odd width need the half byte", kLinearIndex4, 3, 2, 1},
      {"4-bit rows of an even width", kLinearIndex4, 4, 6, 3},
      {"a width of 0", kLinear32, 0, 100, 0},
      {"two and a half bands give two", kTiled16, 8, 2 * 64 + 32, 8},
      {"a partial tile still takes a whole tile", kTiled16, 5, 2 * 32, 4},
      {"a block shorter than a band", kBlock32, 4, 127, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RowsInsideBlock(c.layout, c.width, c.size), c.rows) << c.what;
}

}  // namespace
}  // namespace orvane::main_image
