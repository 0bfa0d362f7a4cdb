/*
 * Runs the image's texture loader and release routine on descriptions packed into trees in
 * emulated memory. The fixture replaces buffer allocation, surface creation, texture filling and
 * surface destruction with routines that log their arguments, so a test sees what was asked for
 * and in what order. A test builds a node with Open, passes its handle to Load, and then checks
 * the logs, the resource's words and the shared texture table. The table lives in the image's
 * memory and carries over from load to load within a test, which is how sharing, reference counts
 * and removal are observed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/graphics/draw_target.h"
#include "generated/default/graphics/texel_decoders.h"
#include "generated/default/graphics/texture_resources.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/tests/packed_tree_builder.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::KeyForm;
using testing::TreeBuilder;

// The texts of the image the loader compares with and looks up.
const std::pair<DataSymbol, const char*> kTexts[] = {
    {sym::TextureFamilyKey, "fam"},        {sym::TextureLayoutKey, "lay"},      {sym::TextureWidthKey, "wid"},
    {sym::TextureHeightKey, "hei"},        {sym::TiledFamilyName, "TILE"},      {sym::TiledPlanarLayoutName, "PLANR"},
    {sym::TiledPlanarSizeKey, "sPL"},      {sym::TiledPlanarDataKey, "dPL"},    {sym::Tiled16LayoutName, "SIXTEN"},
    {sym::Tiled16SizeKey, "s16"},          {sym::Tiled16DataKey, "d16"},        {sym::TiledIndex8LayoutName, "IX8"},
    {sym::TiledIndex8SizeKey, "sT8"},      {sym::TiledIndex8DataKey, "dT8"},    {sym::TiledIndex8PaletteKey, "pT8"},
    {sym::TiledIndex4LayoutName, "IX4"},   {sym::TiledIndex4SizeKey, "sT4"},    {sym::TiledIndex4DataKey, "dT4"},
    {sym::TiledIndex4PaletteKey, "pT4"},   {sym::BlockFamilyName, "BLK"},       {sym::Block32LayoutName, "BK32x"},
    {sym::Block32SizeKey, "sB3"},          {sym::Block32DataKey, "dB3"},        {sym::BlockIndex8LayoutName, "BI8"},
    {sym::BlockIndex8SizeKey, "sB8"},      {sym::BlockIndex8DataKey, "dB8"},    {sym::BlockIndex8PaletteKey, "pB8"},
    {sym::BlockIndex4LayoutName, "BI4"},   {sym::BlockIndex4SizeKey, "sB4"},    {sym::BlockIndex4DataKey, "dB4"},
    {sym::BlockIndex4PaletteKey, "pB4"},   {sym::LinearFamilyName, "LIN"},      {sym::Linear32SizeKey, "sLI"},
    {sym::Linear32DataKey, "dLI"},         {sym::RowFamilyName, "ROW"},         {sym::RowReversedLayoutName, "REVRS"},
    {sym::RowReversedSizeKey, "sRV"},      {sym::RowReversedDataKey, "dRV"},    {sym::RowIndex8LayoutName, "RI8"},
    {sym::RowIndex8SizeKey, "sR8"},        {sym::RowIndex8DataKey, "dR8"},      {sym::RowIndex8PaletteKey, "pR8"},
    {sym::RowIndex4LayoutName, "RI4"},     {sym::RowIndex4SizeKey, "sR4"},      {sym::RowIndex4DataKey, "dR4"},
    {sym::RowIndex4PaletteKey, "pR4"},     {sym::NativeFamilyName, "NATIVE"},   {sym::NativeLayoutName, "ASIS"},
    {sym::NativeDataKey, "dNA"},
};

constexpr uint8_t kUnfilled = 0xEE;  // what new[] blocks hold before decoding
constexpr uint32_t kGuard = 64;      // bytes after a new[] block nothing may write

// A texture description and the blocks it names.
struct Description {
  std::string family = "ROW";
  std::string layout = "REVRS";
  int64_t width = 4;
  int64_t height = 2;
  std::string data_key = "dRV";
  std::string size_key = "sRV";
  std::string palette_key;  // "": none
  // Two rows of four texels at four bytes each, so the default block fills the default size
  // exactly; a test that needs particular texels replaces it.
  Bytes data = Bytes(32, 0x11);
  Bytes palette;
};

// A description of one stored layout, four by two texels.
Description Stored(const std::string& family, const std::string& layout, const std::string& data_key,
                   const std::string& size_key, const std::string& palette_key = "") {
  // Size and data keep their defaults, so a caller whose layout is not 32 bits a texel has to set
  // data itself.
  Description d;
  d.family = family;
  d.layout = layout;
  d.data_key = data_key;
  d.size_key = size_key;
  d.palette_key = palette_key;
  return d;
}

class TextureResourceTest : public MainImageTest {
 protected:
  TextureResourceTest() {
    for (const auto& [symbol, text] : kTexts) {
      const uint32_t at = Addr(symbol);
      // The bound is inclusive so that the terminating zero is written too; without it a text
      // would run on into whatever bytes followed it in the image.
      for (size_t i = 0; i <= std::strlen(text); ++i) Poke<uint8_t>(at + uint32_t(i), uint8_t(text[i]));
    }
    owner_ = Alloc(sizeof(DrawTarget));
    draw_context_ = Alloc(160);
    // The owner is found in two steps: the global pointer leads to the draw context, and its word
    // at +156 holds the owner. The release tests break the chain at one link or the other.
    Poke<uint32_t>(draw_context_ + 156, owner_);
    Poke<uint32_t>(Addr(sym::DrawContextPointer), draw_context_);

    RegisterRoutine(ThisImage(), sym::operator_new__, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t size = uint32_t(ctx.r3);
      events_.push_back("new[]");
      // The size is logged before the failure check, so allocated_ also holds requests that were
      // refused, while blocks_ lists only buffers really handed out.
      allocated_.push_back(size);
      if (fail_buffers_) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t block = Alloc(size + kGuard);
      // Block and guard get the same byte: texels no decoder wrote can be recognised, and
      // GuardsIntact can detect a write beyond the requested size.
      std::memset(base() + block, kUnfilled, size + kGuard);
      blocks_.push_back({block, size});
      ctx.r3 = block;
    });
    // Nothing is really freed, only the address is noted, so a block's guard bytes can still be
    // inspected after the loader has given it back.
    RegisterRoutine(ThisImage(), sym::operator_delete__, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("delete[]");
      freed_.push_back(uint32_t(ctx.r3));
    });
    RegisterRoutine(ThisImage(), sym::CreateSurfaceObject, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("surface");
      EXPECT_EQ(uint32_t(ctx.r3), owner_);
      // Both dimensions arrive packed in one 64-bit register, width in the high half: 4 x 2 comes
      // in as 0x0000000400000002.
      surface_sizes_.push_back({uint32_t(ctx.r4 >> 32), uint32_t(ctx.r4)});
      EXPECT_EQ(uint32_t(ctx.r5), 1u) << "first flag";
      EXPECT_EQ(uint32_t(ctx.r6), 0u) << "second flag";
      if (fail_surfaces_) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t surface = HeapAlloc(sizeof(TextureRecord));
      // The word at +8 differs for each surface, starting at 0x7E000001 because the size was
      // logged just above. A test can therefore tell which surface's texture was passed to the
      // fill routine.
      Poke<uint32_t>(surface + 8, 0x7E000000u + uint32_t(surface_sizes_.size()));
      ctx.r3 = surface;
    });
    RegisterRoutine(ThisImage(), sym::CreateTextureFromImage, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("fill");
      Filled f;
      f.texture = uint32_t(ctx.r3);
      const uint32_t record = uint32_t(ctx.r4);
      EXPECT_EQ(ctx.r5, 0u) << "the pair of zeros";
      f.header = {Peek<uint32_t>(record), Peek<uint32_t>(record + 4), Peek<uint32_t>(record + 8),
                  Peek<uint32_t>(record + 12)};
      f.width = Peek<uint16_t>(record + 16);
      f.height = Peek<uint16_t>(record + 18);
      f.texels = Peek<uint32_t>(record + 20);
      // The texels are copied during the call because the loader may give the buffer back right
      // afterwards. Four bytes a texel are read whatever the stored layout was.
      f.bytes.assign(base() + f.texels, base() + f.texels + f.width * f.height * 4);
      filled_.push_back(f);
    });
    // Release reaches this routine with the owner and the surface, and the tests count the call as
    // the surface's destruction.
    RegisterRoutine(ThisImage(), sym::BindTextureStage, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("destroy");
      EXPECT_EQ(uint32_t(ctx.r3), owner_);
      destroyed_.push_back(uint32_t(ctx.r4));
    });
  }

  // The description's tree and the handle of its node.
  PackedNode Open(const Description& d) {
    std::vector<std::string> keys = {"fam", "lay", "wid", "hei", "tex"};
    for (const std::string& k : {d.data_key, d.size_key, d.palette_key}) {
      // Empty and repeated keys are skipped: a description without a palette has no palette key,
      // and the native layout uses one key for both data and size.
      if (!k.empty() && std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    }
    TreeBuilder b(KeyForm::kSortedList, keys);
    const uint32_t data = b.AddBlob(d.data);
    std::vector<std::pair<std::string, Bytes>> entries = {{"lay", testing::StringRef(b.AddString(d.layout))},
                                                          {"wid", testing::Int(d.width)},
                                                          {"hei", testing::Int(d.height)},
                                                          {d.data_key, testing::BlobRef(data)}};
    // The size key refers to the same blob as the data key, so the stored size follows data by
    // itself. When the two keys are equal, a second entry would duplicate the first.
    if (d.size_key != d.data_key) entries.push_back({d.size_key, testing::BlobRef(data)});
    if (!d.palette_key.empty()) entries.push_back({d.palette_key, testing::BlobRef(b.AddBlob(d.palette))});
    const uint32_t family = b.AddString(d.family);
    // The family name sits on the root beside "tex", while layout, dimensions and blocks are
    // inside the "tex" node. The loader is handed only the handle of that inner node.
    const Bytes file = b.File(b.Keyed({{"fam", testing::StringRef(family)}, {"tex", b.Keyed(entries)}}));
    const uint32_t buffer = HeapAlloc(uint32_t(file.size()));
    for (size_t i = 0; i < file.size(); ++i) Poke<uint8_t>(buffer + uint32_t(i), file[i]);
    const uint32_t tree = HeapAlloc(48);
    // Attaching must come before the root handle is built, since the root's node word is read from
    // +44 of the attached tree.
    Call(sym::PackedTree_Attach, tree, buffer, uint32_t(file.size()));
    const uint32_t root = Alloc(8), out = Alloc(8);
    Poke<uint32_t>(root, tree);
    Poke<uint32_t>(root + 4, Peek<uint32_t>(tree + 44));
    Call(sym::PackedTree_FindOrAbort, out, root, String("tex"));
    PackedNode handle;
    handle.tree = tree;
    // A handle is two words, tree and then node, so the node found is the second word of the
    // result.
    handle.node = Peek<uint32_t>(out + 4);
    return handle;
  }

  uint32_t Load(const PackedNode& description) {
    const uint32_t resource = HeapAlloc(sizeof(TextureResource));
    // The first two words start out as junk, so that a test finding zeros there knows the loader
    // wrote them.
    Poke<uint32_t>(resource, 0xAAAA);
    Poke<uint32_t>(resource + 4, 0xBBBB);
    // The loader takes the handle by value and must return the address of the resource it was
    // given.
    EXPECT_EQ(Call<uint32_t>(sym::LoadTexture, resource, ByValue<PackedNode>{description}), resource);
    return resource;
  }
  uint32_t Surface(uint32_t resource) { return Peek<uint32_t>(resource + 16); }

  struct Record {
    uint32_t surface, tree, node, count;
    bool operator==(const Record&) const = default;
  };
  std::vector<Record> Records() {
    std::vector<Record> out;
    const uint32_t table = Addr(sym::SharedTextureTable);
    // The table keeps its first element at +12 and its end at +16, with 16-byte records between.
    // The loop stops only on equality, so the two must lie a whole number of records apart; equal
    // ends give an empty list.
    for (uint32_t at = Peek<uint32_t>(table + 12); at != Peek<uint32_t>(table + 16); at += 16) {
      out.push_back({Peek<uint32_t>(at), Peek<uint32_t>(at + 4), Peek<uint32_t>(at + 8), Peek<uint32_t>(at + 12)});
    }
    return out;
  }

  // The texels a decoder makes of the description's blocks by itself.
  Bytes Decoded(CodeSymbol decoder, const Description& d, uint32_t rows, uint32_t palette_entries) {
    const uint32_t bytes = uint32_t(d.width * d.height * 4);
    const uint32_t out = Alloc(bytes);
    // Prefilled like the buffers from the new[] routine, so texels that the decoder leaves alone
    // compare equal on both sides.
    std::memset(base() + out, kUnfilled, bytes);
    const uint32_t data = Alloc(uint32_t(d.data.size()));
    std::memcpy(base() + data, d.data.data(), d.data.size());
    if (d.palette_key.empty()) {
      Call(decoder, data, out, uint32_t(d.width), rows);
    } else {
      const uint32_t palette = Alloc(uint32_t(d.palette.size()));
      std::memcpy(base() + palette, d.palette.data(), d.palette.size());
      // Indexed decoders take the palette between source and destination, and the number of
      // palette entries last; the direct ones take neither.
      Call(decoder, data, palette, out, uint32_t(d.width), rows, palette_entries);
    }
    return Bytes(base() + out, base() + out + bytes);
  }

  bool GuardsIntact() {
    // Covers all blocks handed out since blocks_ was last cleared, so one call after a loop of
    // loads checks every case in it.
    for (const auto& [block, size] : blocks_) {
      for (uint32_t i = 0; i < kGuard; ++i) {
        if (Peek<uint8_t>(block + size + i) != kUnfilled) return false;
      }
    }
    return true;
  }

  // What the fill routine was given: the texture, the image record's first four words, its 16-bit
  // width and height at +16 and +18, the texel address at +20, and a copy of the texels.
  struct Filled {
    uint32_t texture;
    std::vector<uint32_t> header;
    uint32_t width, height, texels;
    Bytes bytes;
  };

  uint32_t owner_ = 0;
  uint32_t draw_context_ = 0;
  bool fail_buffers_ = false;
  bool fail_surfaces_ = false;
  std::vector<std::string> events_;
  std::vector<uint32_t> allocated_;
  std::vector<std::pair<uint32_t, uint32_t>> blocks_;
  std::vector<uint32_t> freed_;
  // One entry per attempt to make a surface, failed ones included, so its length counts the
  // attempts.
  std::vector<std::pair<uint32_t, uint32_t>> surface_sizes_;
  std::vector<Filled> filled_;
  std::vector<uint32_t> destroyed_;
};

Bytes Pattern(size_t size, uint32_t seed) {
  Bytes b(size);
  // The cast wraps at 256. Seed 1 gives 1, 8, 15 and so on, and since 7 is odd the sequence
  // repeats only after 256 bytes, so misplaced texels nearby show up.
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i * 7 + seed);
  return b;
}

// Every stored layout through the loader, 32 x 8 texels (whole tiles of every
// tiled layout): the texture is filled with what the layout's decoder makes of
// the description's blocks.
TEST_F(TextureResourceTest, EachLayoutIsDecodedByItsDecoder) {
  // The linear family's layout name matches none of the image's texts, so that case passes only if
  // the family alone selects the decoder.
  const struct {
    const char* family;
    const char* layout;
    CodeSymbol decoder;
    const char *data_key, *size_key, *palette_key;
    uint32_t bits, palette_bytes;
  } cases[] = {
      {"TILE", "PLANR", sym::DecodeTiled32Planar, "dPL", "sPL", "", 32, 0},
      {"TILE", "SIXTEN", sym::DecodeTiled16, "d16", "s16", "", 16, 0},
      {"TILE", "IX8", sym::DecodeTiledIndex8, "dT8", "sT8", "pT8", 8, 512},
      {"TILE", "IX4", sym::DecodeTiledIndex4, "dT4", "sT4", "pT4", 4, 32},
      {"BLK", "BK32x", sym::DecodeBlock32, "dB3", "sB3", "", 32, 0},
      {"BLK", "BI8", sym::DecodeBlockIndex8, "dB8", "sB8", "pB8", 8, 1024},
      {"BLK", "BI4", sym::DecodeBlockIndex4, "dB4", "sB4", "pB4", 4, 64},
      {"LIN", "whatever", sym::CopyLinear32, "dLI", "sLI", "", 32, 0},
      {"ROW", "REVRS", sym::DecodeLinear32Reversed, "dRV", "sRV", "", 32, 0},
      {"ROW", "RI8", sym::DecodeLinearIndex8, "dR8", "sR8", "pR8", 8, 1024},
      {"ROW", "RI4", sym::DecodeLinearIndex4, "dR4", "sR4", "pR4", 4, 64},
  };
  uint32_t seed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.layout);
    Description d = Stored(c.family, c.layout, c.data_key, c.size_key, c.palette_key);
    d.width = 32;
    d.height = 8;
    // Bits a texel set the block size: 32 x 8 texels take 1024 bytes at 32 bits but 128 at 4 bits.
    // A new seed per case keeps one case's texels from passing for another's.
    d.data = Pattern(32 * 8 * c.bits / 8, ++seed);
    d.palette = Pattern(c.palette_bytes, 100 + seed);
    filled_.clear();
    // Palette entries are two bytes in the tiled family and four in the others: 512 / 2 and 1024 /
    // 4 both give 256, while 32 / 2 and 64 / 4 give 16.
    const uint32_t entries = c.palette_bytes / (c.family == std::string("TILE") ? 2 : 4);
    const Bytes expected = Decoded(c.decoder, d, 8, entries);
    Load(Open(d));
    ASSERT_EQ(filled_.size(), 1u);
    EXPECT_EQ(filled_[0].bytes, expected);
  }
}

TEST_F(TextureResourceTest, TheTextureIsMadeOnTheOwnersSurfaceFromAnImageRecord) {
  Description d;
  d.width = 4;
  d.height = 2;
  d.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
            25, 26, 27, 28, 29, 30, 31, 32};
  const PackedNode description = Open(d);
  const uint32_t resource = Load(description);

  // Load put 0xAAAA and 0xBBBB here, so zeros prove that the loader cleared both words.
  EXPECT_EQ(Peek<uint32_t>(resource), 0u);
  EXPECT_EQ(Peek<uint32_t>(resource + 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(resource + 8), 4u);
  EXPECT_EQ(Peek<uint32_t>(resource + 12), 2u);
  EXPECT_EQ(Call<uint32_t>(sym::TextureResource_GetHeight, resource), 2u);
  EXPECT_EQ(allocated_, (std::vector<uint32_t>{4 * 2 * 4}));
  EXPECT_EQ(surface_sizes_, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 2}}));
  ASSERT_EQ(filled_.size(), 1u);
  EXPECT_EQ(filled_[0].texture, Peek<uint32_t>(Surface(resource) + 8)) << "the surface's texture";
  EXPECT_EQ(filled_[0].header, (std::vector<uint32_t>{0x4D545047, 24, 32, 0}));
  EXPECT_EQ(filled_[0].width, 4u);
  EXPECT_EQ(filled_[0].height, 2u);
  EXPECT_EQ(filled_[0].texels, blocks_[0].first);
  // The stored bytes 1, 2, 3, 4 of the first texel come out in reverse order, which is what this
  // layout's decoder does to every texel.
  EXPECT_EQ((Bytes(filled_[0].bytes.begin(), filled_[0].bytes.begin() + 4)), (Bytes{4, 3, 2, 1}));
  // The buffer goes once the texture holds the texels.
  EXPECT_EQ(events_, (std::vector<std::string>{"new[]", "surface", "fill", "delete[]"}));
  EXPECT_EQ(freed_, (std::vector<uint32_t>{blocks_[0].first}));
  EXPECT_EQ(Records(), (std::vector<Record>{{Surface(resource), description.tree, description.node, 1}}));
}

TEST_F(TextureResourceTest, NamesThatMatchNoLayoutLeaveTheTextureUnfilled) {
  const struct {
    const char* what;
    const char* family;
    const char* layout;
  } cases[] = {
      {"an unknown family", "PAINT", "REVRS"},
      {"a family's name is compared over its whole length", "TILEx", "PLANR"},
      {"a layout of another family", "ROW", "PLANR"},
      {"a whole-text layout name is not a prefix", "ROW", "RI8x"},
      {"the native family with another layout", "NATIVE", "REVRS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Description d;
    d.family = c.family;
    d.layout = c.layout;
    filled_.clear();
    // Cleared along with filled_ so that index 0 of both belongs to the current case.
    blocks_.clear();
    Load(Open(d));
    ASSERT_EQ(filled_.size(), 1u) << "the texture is still made";
    EXPECT_EQ(filled_[0].texels, blocks_.at(0).first);
    // All 32 bytes still hold the allocation's fill value, so no decoder ran, although the
    // description had a full block of data.
    EXPECT_EQ(filled_[0].bytes, Bytes(4 * 2 * 4, kUnfilled));
  }
}

TEST_F(TextureResourceTest, ANativeBlockIsTheImageItself) {
  Description d = Stored("NATIVE", "ASIS", "dNA", "dNA");
  d.data = Pattern(4 * 2 * 4, 9);
  const uint32_t resource = Load(Open(d));
  ASSERT_EQ(filled_.size(), 1u);
  // The address passed on is not that of the allocated buffer, and the bytes below equal the block
  // in their stored order: nothing was decoded or copied into the buffer.
  EXPECT_NE(filled_[0].texels, blocks_[0].first) << "used in place";
  EXPECT_EQ(filled_[0].bytes, d.data);
  // The buffer is given back before the texture is made.
  EXPECT_EQ(events_, (std::vector<std::string>{"new[]", "delete[]", "surface", "fill"}));
  EXPECT_NE(Surface(resource), 0u);
}

TEST_F(TextureResourceTest, ANativeBlockShorterThanTheImageIsNotRead) {
  Description d = Stored("NATIVE", "ASIS", "dNA", "dNA");
  // 31 bytes where 4 x 2 texels need 32. Using the block in place would let the fill read one byte
  // past its end, so the loader keeps its own buffer.
  d.data = Pattern(4 * 2 * 4 - 1, 9);
  Load(Open(d));
  ASSERT_EQ(filled_.size(), 1u);
  EXPECT_EQ(filled_[0].texels, blocks_[0].first) << "the buffer, unfilled";
  EXPECT_EQ(filled_[0].bytes, Bytes(4 * 2 * 4, kUnfilled));
  EXPECT_EQ(freed_, (std::vector<uint32_t>{blocks_[0].first}));
}

TEST_F(TextureResourceTest, RowsComeFromTheBlockButNeverPassTheImage) {
  const struct {
    const char* what;
    uint32_t stored_rows;
    uint32_t filled_rows;
  } cases[] = {
      {"a short block fills its rows only", 1, 1},
      {"a block of the image's rows", 2, 2},
      {"a longer block stops at the last row", 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Description d;
    // A row is 16 bytes here, so the cases store 16, 32 and 80 bytes. The row count follows from
    // the block's size, capped at the image's two rows.
    d.data = Pattern(4 * 4 * c.stored_rows, 1);
    filled_.clear();
    Load(Open(d));
    ASSERT_EQ(filled_.size(), 1u);
    const Bytes& texels = filled_[0].bytes;
    for (uint32_t i = 0; i < 4 * 2; ++i) {
      // Texel i lies in row i / 4: with one stored row, texels 0 to 3 are decoded and 4 to 7 keep
      // the fill value.
      const bool filled = i / 4 < c.filled_rows;
      const Bytes texel(texels.begin() + 4 * i, texels.begin() + 4 * i + 4);
      if (filled) {
        EXPECT_EQ(texel, (Bytes{d.data[4 * i + 3], d.data[4 * i + 2], d.data[4 * i + 1], d.data[4 * i]})) << i;
      } else {
        EXPECT_EQ(texel, Bytes(4, kUnfilled)) << i;
      }
    }
  }
  // blocks_ is not cleared between the cases, so this covers the buffers of all three loads.
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(TextureResourceTest, TilesPastTheImageAreNotWritten) {
  // Six texels wide in 4 x 4 tiles: the second tile of each band is half
  // outside, and the block holds two whole bands for a three-row image.
  Description d = Stored("TILE", "SIXTEN", "d16", "s16");
  d.width = 6;
  d.height = 3;
  // Two tiles across, two bands down, and 32 bytes a tile: 16 texels of two bytes.
  d.data = Pattern(2 * 2 * 32, 5);
  Load(Open(d));
  EXPECT_TRUE(GuardsIntact());
  ASSERT_EQ(filled_.size(), 1u);
  // The decoder is told three rows, not the four that the stored bands would hold, so the
  // comparison expects the loader to cap the rows at the image's height.
  EXPECT_EQ(filled_[0].bytes, Decoded(sym::DecodeTiled16, d, 3, 0));
}

TEST_F(TextureResourceTest, AShortPaletteLeavesTheTexelsOfIndicesPastIt) {
  Description d = Stored("ROW", "RI8", "dR8", "sR8", "pR8");
  // One index per texel, four to a row. Indices 0 and 1 have palette entries; 2, 3 and 200 lie
  // past the two stored ones.
  d.data = {0, 1, 2, 3, 1, 0, 200, 1};
  d.palette = {1, 2, 3, 4, 5, 6, 7, 8};  // two entries
  Load(Open(d));
  ASSERT_EQ(filled_.size(), 1u);
  const Bytes& t = filled_[0].bytes;
  EXPECT_EQ(Bytes(t.begin(), t.begin() + 8), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(Bytes(t.begin() + 8, t.begin() + 16), Bytes(8, kUnfilled)) << "indices 2 and 3";
  // Index 200 belongs to texel 6, whose bytes start at 6 * 4 = 24.
  EXPECT_EQ(Bytes(t.begin() + 24, t.begin() + 28), Bytes(4, kUnfilled)) << "index 200";
}

TEST_F(TextureResourceTest, ASizeNoTextureCanHaveIsRefused) {
  const struct {
    // The first and last sizes need 2^34 bytes, which is 0 in 32 bits, so a check on the product
    // alone would miss them. 8193 is one past the largest side accepted, and -1 reads as
    // 0xFFFFFFFF when unsigned.
    int64_t width, height;
  } cases[] = {{0x10000, 0x10000}, {8193, 1}, {1, 8193}, {-1, 4}, {0x40000000, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Description d;
    d.width = c.width;
    d.height = c.height;
    const uint32_t resource = Load(Open(d));
    EXPECT_EQ(Peek<uint32_t>(resource + 8), uint32_t(c.width)) << "the size is still read";
    EXPECT_EQ(Surface(resource), 0u);
  }
  // The refusal has to come before anything is allocated, made or shared, so a refused load leaves
  // nothing to undo.
  EXPECT_TRUE(allocated_.empty());
  EXPECT_TRUE(surface_sizes_.empty());
  EXPECT_TRUE(Records().empty());
}

TEST_F(TextureResourceTest, TheLargestTextureIsSizedInFull) {
  Description d;
  d.width = 8192;
  d.height = 8192;
  fail_buffers_ = true;  // nothing to decode into: the size is what counts
  Load(Open(d));
  // 8192 * 8192 * 4 is 0x10000000, which still fits in 32 bits. The size is logged even though the
  // allocation is refused.
  EXPECT_EQ(allocated_, (std::vector<uint32_t>{8192u * 8192u * 4u}));
}

TEST_F(TextureResourceTest, WithoutABufferTheSurfaceIsMadeButNotFilled) {
  fail_buffers_ = true;
  const PackedNode description = Open(Description{});
  const uint32_t resource = Load(description);
  EXPECT_NE(Surface(resource), 0u);
  EXPECT_TRUE(filled_.empty());
  // The unfilled surface is shared like any other, so its release goes through the table as usual.
  EXPECT_EQ(Records(), (std::vector<Record>{{Surface(resource), description.tree, description.node, 1}}));
}

TEST_F(TextureResourceTest, ASurfaceThatCouldNotBeMadeIsNotShared) {
  fail_surfaces_ = true;
  const PackedNode description = Open(Description{});
  const uint32_t first = Load(description);
  EXPECT_EQ(Surface(first), 0u);
  EXPECT_TRUE(filled_.empty());
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(freed_.size(), 1u) << "the buffer is still given back";

  fail_surfaces_ = false;
  // The failed load left no record, so this one finds nothing to share and makes a surface of its
  // own.
  const uint32_t second = Load(description);
  EXPECT_NE(Surface(second), 0u) << "the next load tries again";
}

TEST_F(TextureResourceTest, LoadsOfOneDescriptionShareOneSurface) {
  const PackedNode description = Open(Description{});
  const uint32_t first = Load(description);
  events_.clear();
  // A second resource for the same handle: the loader finds the record by tree and node, takes its
  // surface and raises its count to 2.
  const uint32_t second = Load(description);
  EXPECT_EQ(Surface(second), Surface(first));
  EXPECT_EQ(Peek<uint32_t>(second + 8), 4u) << "the size is read again";
  EXPECT_TRUE(events_.empty()) << "nothing allocated or made";
  EXPECT_EQ(Records(), (std::vector<Record>{{Surface(first), description.tree, description.node, 2}}));

  // Either resource may be released first. Each release lowers the count, and only the one that
  // brings it to zero destroys the surface and removes the record.
  Call(sym::ReleaseTexture, second);
  EXPECT_TRUE(destroyed_.empty());
  EXPECT_EQ(Records()[0].count, 1u);
  Call(sym::ReleaseTexture, first);
  EXPECT_EQ(destroyed_, (std::vector<uint32_t>{Surface(first)}));
  EXPECT_TRUE(Records().empty());

  const uint32_t third = Load(description);
  EXPECT_EQ(surface_sizes_.size(), 2u) << "a second surface after the first was destroyed";
  EXPECT_NE(Surface(third), 0u);
}

TEST_F(TextureResourceTest, DescriptionsDifferingOnlyInTheirTreeAreDifferentRecords) {
  const PackedNode a = Open(Description{});
  PackedNode b = a;
  b.tree = HeapAlloc(48);
  // The copy sits at another address but refers to the same file data, so the handles have equal
  // nodes and differ only in the tree word.
  std::memcpy(base() + b.tree.get(), base() + a.tree.get(), 48);
  const uint32_t first = Load(a);
  const uint32_t second = Load(b);
  EXPECT_NE(Surface(first), Surface(second));
  EXPECT_EQ(Records(), (std::vector<Record>{{Surface(first), a.tree, a.node, 1}, {Surface(second), b.tree, b.node, 1}}));

  // Releasing the first moves the second down.
  Call(sym::ReleaseTexture, first);
  EXPECT_EQ(Records(), (std::vector<Record>{{Surface(second), b.tree, b.node, 1}}));
}

TEST_F(TextureResourceTest, ReleasingWithoutADrawContextStillRemovesTheRecord) {
  const uint32_t resource = Load(Open(Description{}));
  Poke<uint32_t>(Addr(sym::DrawContextPointer), 0);
  Call(sym::ReleaseTexture, resource);
  EXPECT_TRUE(destroyed_.empty());
  EXPECT_TRUE(Records().empty());

  // The pointer is put back before the next load because the surface routine checks that it is
  // given this owner.
  Poke<uint32_t>(Addr(sym::DrawContextPointer), draw_context_);
  const uint32_t other = Load(Open(Description{}));
  Poke<uint32_t>(draw_context_ + 156, 0);
  Call(sym::ReleaseTexture, other);
  EXPECT_TRUE(destroyed_.empty()) << "no owner either";
  EXPECT_TRUE(Records().empty());
}

TEST_F(TextureResourceTest, ReleasingASurfaceNotInTheTableChangesNothing) {
  const uint32_t resource = Load(Open(Description{}));
  const uint32_t stranger = HeapAlloc(sizeof(TextureResource));
  // Only the surface word is set, since release looks a record up by its surface; this value
  // matches none in the table.
  Poke<uint32_t>(stranger + 16, 0x12345678);
  const std::vector<Record> before = Records();
  Call(sym::ReleaseTexture, stranger);
  EXPECT_EQ(Records(), before);
  EXPECT_TRUE(destroyed_.empty());
  EXPECT_NE(Surface(resource), 0u);
}

TEST_F(TextureResourceTest, TheFirstLoadOfARunEmptiesTheTable) {
  const uint32_t table = Addr(sym::SharedTextureTable);
  const uint32_t storage = HeapAlloc(64);
  // Eight junk words make up two records, so the table looks used: 32 of its 64 bytes are taken
  // when the first load of the run begins.
  for (uint32_t i = 0; i < 8; ++i) Poke<uint32_t>(storage + 4 * i, 0x100 + i);
  Poke<uint32_t>(table + 12, storage);
  Poke<uint32_t>(table + 16, storage + 32);
  Poke<uint32_t>(table + 20, storage + 64);

  const PackedNode description = Open(Description{});
  const uint32_t resource = Load(description);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::SharedTextureTableCleared)), 1u);
  EXPECT_EQ(Records(), (std::vector<Record>{{Surface(resource), description.tree, description.node, 1}}));
  // Emptying only resets the end of the table, so the new record goes into the storage already
  // there.
  EXPECT_EQ(Peek<uint32_t>(table + 12), storage) << "the storage is kept";

  // Later loads keep what is there.
  Load(Open(Description{}));
  EXPECT_EQ(Records().size(), 2u);
}

TEST_F(TextureResourceTest, TheTableGrowsAndKeepsItsOrder) {
  std::vector<uint32_t> surfaces;
  // Each Open builds a new tree, so the five handles differ and no load shares a surface with an
  // earlier one.
  for (int i = 0; i < 5; ++i) surfaces.push_back(Surface(Load(Open(Description{}))));
  const std::vector<Record> records = Records();
  ASSERT_EQ(records.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(records[i].surface, surfaces[i]);
}

TEST_F(TextureResourceTest, ATableWhoseEndsAreCrossedTrapsAndIsLeftAsItIs) {
  const uint32_t table = Addr(sym::SharedTextureTable);
  const uint32_t storage = HeapAlloc(64);
  // The first element lies 32 bytes beyond the end, so the distance between them is negative. The
  // first load of a run tries to empty the table and meets this state.
  Poke<uint32_t>(table + 12, storage + 32);
  Poke<uint32_t>(table + 16, storage);
  Poke<uint32_t>(table + 20, storage + 64);
  Load(Open(Description{}));
  EXPECT_TRUE(log().Contains("trap")) << "emptying the table";
  EXPECT_EQ(Peek<uint32_t>(table + 12), storage + 32) << "its first element stays";
}

}  // namespace
}  // namespace orvane::main_image
