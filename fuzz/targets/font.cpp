// A font definition of the game in guest memory, attached as the loaders
// attach one and made into a font as the text table makes its fonts: the
// kind and variant checked, the metrics read, the pages loaded (the page
// loader, which loads images, is doubled); glyphs looked up twice (the
// second time from the font's cache), then the font destroyed. A missing
// key ends the game (abort), as it does in the program: there the input
// ends, and the blocks it took go back. Promise: the reader reads only
// inside the file (guest_file.h guards both sides); a glyph reads the same
// from the cache as from the file; the font gives back every page it
// loaded and every block it took.

#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/tests/font_image_data.h"
#include "generated/default/text/font.h"
#include "xrt/kernel/exports/export_support.h"

namespace {

using namespace orvane::main_image;

// The codes looked up: letters, an accented letter, a kana and a code
// past every table.
constexpr uint32_t kCodes[] = {'A', 'b', 0xE9, 0x3042, 0xFFFF};

std::vector<uint32_t> loaded, released;

// Guest memory of the run: the tree's reader record, the font and a glyph.
struct Scratch {
  uint32_t tree = 0;
  uint32_t font = 0;
  uint32_t glyph = 0;
};

Scratch Prepare(orvane::fuzz::GuestFile& file) {
  for (const auto& [symbol, t] : kFontKeyTexts) file.PutText(ThisImage().Address(symbol), t);
  *gp<be<uint32_t>>(ThisImage().Address(sym::VariantNamePointer)) = file.NewText(kFontVariantName);
  *gp<be<float>>(ThisImage().Address(sym::OneFloat)) = 1.0f;
  // The glyph table is keyed by UTF-8: the system's text conversion.
  xrt::kernel::exports::RegisterTextExports();
  file.EndTheGameAtAbort();
  file.Double(sym::LoadResourceSet, [](PPCContext& c, uint8_t*) { loaded.push_back(uint32_t(c.r3)); });
  file.Double(sym::LoadResourceEntry, [](PPCContext& c, uint8_t*) { released.push_back(uint32_t(c.r3)); });
  return {file.Alloc(sizeof(PackedTree)), file.Alloc(sizeof(Font)), file.Alloc(2 * sizeof(GlyphInfo))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::GuestFile file;
  static const Scratch scratch = Prepare(file);
  if (!file.PlaceTree(data, size, scratch.tree)) return 0;
  GuestContext c = file.Context();
  loaded.clear();
  released.clear();
  std::memset(file.base() + scratch.font, 0, sizeof(Font));
  const gp<PackedTree> tree(scratch.tree);

  const gp<Font> font(scratch.font);
  const gp<GlyphInfo> first(scratch.glyph), again(scratch.glyph + sizeof(GlyphInfo));
  orvane::fuzz::RunGame([&](const xrt::testkit::LiveBlocks& blocks) {
    c.Call(sym::Font_Font, font, tree, 1.5f);
    for (const uint32_t code : kCodes) {
      const uint32_t found = c.Call<uint32_t>(sym::Font_GetGlyph, font, code, first);
      FUZZ_CHECK(c.Call<uint32_t>(sym::Font_GetGlyph, font, code, again) == found);
      if (found) FUZZ_CHECK(std::memcmp(first.get(), again.get(), sizeof(GlyphInfo)) == 0);
    }
    c.Call(sym::Font_Destructor, font);
    FUZZ_CHECK(loaded == released);
    FUZZ_CHECK(blocks.count() == 0);
  });
  return 0;
}
