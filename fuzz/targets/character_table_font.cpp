// A text of the game in guest memory, zero-terminated, checked against a
// character-table font as the text boxes check what they will show: the
// text widened from UTF-8 with the system's text conversion and every
// character looked up in the font's character table. Promise: the check
// reads only inside the text (guest_file.h guards both sides); it changes
// nothing in the font; the font gives back every block it and the check
// took.

#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "generated/default/text/character_table_font.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/testkit/live_blocks.h"

namespace {

using namespace orvane::main_image;

// The characters of the font: letters, an accented letter and a kana.
constexpr uint32_t kCodes[] = {'A', 'b', 0xE9, 0x3042};

uint32_t Prepare(orvane::fuzz::GuestFile& file) {
  *gp<be<float>>(ThisImage().Address(sym::ZeroFloat)) = 0.0f;
  *gp<be<float>>(ThisImage().Address(sym::OneFloat)) = 1.0f;
  *gp<be<float>>(ThisImage().Address(sym::FontBaseSizeFactor)) = 16.0f;
  xrt::kernel::exports::RegisterTextExports();
  return file.Alloc(sizeof(SubpartObject));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::GuestFile file;
  static const uint32_t scratch = Prepare(file);
  std::vector<uint8_t> text(data, data + size);
  text.push_back(0);
  const uint32_t at = file.Place(text.data(), text.size());
  if (at == 0) return 0;
  GuestContext c = file.Context();

  const xrt::testkit::LiveBlocks blocks;
  const gp<SubpartObject> font(scratch);
  c.Call(sym::SubpartObject_SubpartObject, font);
  const gp<xrt::containers::GuestTree> characters = font.at<xrt::containers::GuestTree>(
      offsetof(SubpartObject, characters));
  for (const uint32_t code : kCodes) {
    FUZZ_CHECK(xrt::containers::InsertIntoTree(c, kImageHeap, characters, kFontCharactersShape, code));
  }
  std::vector<uint8_t> before(sizeof(SubpartObject));
  std::memcpy(before.data(), font.get(), before.size());
  c.Call(sym::SubpartObject_CheckText, font, at);
  FUZZ_CHECK(std::memcmp(before.data(), font.get(), before.size()) == 0);
  c.Call(sym::SubpartObject_Destructor, font);
  FUZZ_CHECK(blocks.count() == 0);
  return 0;
}
