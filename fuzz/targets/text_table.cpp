// The text file of the game's text table in guest memory, attached as the
// loaders attach one and filed in the table's slot of id 0, where the front
// end's texts are looked up: keys at the top of the file and inside a
// group, each looked up twice. A group the file lacks ends the game
// (abort), as it does in the program: there the input ends, and the blocks
// it took go back. Promise: the lookup reads only inside the file
// (guest_file.h guards both sides); a key gives the same text each time,
// never longer than the file; every string the lookups made is freed.

#include <iterator>
#include <string>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/text/guest_string.h"

namespace {

using namespace orvane::main_image;

// Keys and their groups (empty: the top of the file); the long ones live on
// the heap rather than in the string itself.
constexpr struct {
  const char* key;
  const char* group;
} kLookUps[] = {{"title", ""},          {"start", ""},        {"missing", ""},
                {"a key longer than the inline buffer", ""}, {"start", "menu"},
                {"inner", "menu"}};

// Guest memory of the run: the tree's reader record, the table, the texts
// of the keys and groups and the strings looked up.
struct Scratch {
  uint32_t tree = 0;
  uint32_t table = 0;
  uint32_t texts[std::size(kLookUps)][2] = {};
  uint32_t first = 0;
  uint32_t again = 0;
};

Scratch Prepare(orvane::fuzz::GuestFile& file) {
  Scratch s;
  for (size_t i = 0; i < std::size(kLookUps); ++i) {
    s.texts[i][0] = file.NewText(kLookUps[i].key);
    s.texts[i][1] = *kLookUps[i].group ? file.NewText(kLookUps[i].group) : 0;
  }
  s.tree = file.Alloc(sizeof(PackedTree));
  s.table = file.Alloc(sizeof(FrontEndRoot));
  s.first = file.Alloc(sizeof(GuestString));
  s.again = file.Alloc(sizeof(GuestString));
  *gp<be<uint32_t>>(ThisImage().Address(sym::FrontEndRootPointer)) = s.table;
  const gp<FrontEndRoot> table(s.table);
  for (uint32_t slot = 0; slot < kTextTableSlots; ++slot) TextTableSlotOf(table, slot)->id = 100 + slot;
  TextTableSlotOf(table, 0)->id = 0;
  TextTableSlotOf(table, 0)->file = s.tree;
  file.EndTheGameAtAbort();
  return s;
}

std::string Text(gp<GuestString> s) {
  return {reinterpret_cast<const char*>(HostOf(TextOf(s))), s->size.get()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::GuestFile file;
  static const Scratch scratch = Prepare(file);
  if (!file.PlaceTree(data, size, scratch.tree)) return 0;
  GuestContext c = file.Context();
  const gp<GuestString> first(scratch.first), again(scratch.again);
  MakeEmpty(first);
  MakeEmpty(again);

  orvane::fuzz::RunGame([&](const xrt::testkit::LiveBlocks& blocks) {
    for (const auto& [key, group] : scratch.texts) {
      LookUpTextInto(c, first, key, group);
      LookUpTextInto(c, again, key, group);
      FUZZ_CHECK(first->size <= size);
      FUZZ_CHECK(Text(first) == Text(again));
      ReleaseString(c, first);
      ReleaseString(c, again);
    }
    FUZZ_CHECK(blocks.count() == 0);
  });
  return 0;
}
