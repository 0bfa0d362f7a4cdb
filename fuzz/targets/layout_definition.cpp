// A layout definition file of the game in guest memory, attached as the
// loaders attach one and filed in the definition library as the front end
// files its definitions: the header checked, the resource sets of its
// resource table loaded (the set loader, which loads images, is doubled)
// and filed by name; the same tree filed again, then the library destroyed.
// A missing key or a header of another target ends the game (abort), as it
// does in the program: there the input ends, and the blocks it took go back.
// Promise: the reader reads only inside the file (guest_file.h guards both
// sides); the second filing of the tree loads nothing; the library releases
// every set it loaded exactly once, and every block it took.

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "fuzz/layout_data.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/layouts/definition_library.h"
#include "generated/default/tests/layout_image_data.h"

namespace {

using namespace orvane::main_image;

std::vector<uint32_t> loaded, released;

// Guest memory of the run: the tree's reader record and the library.
struct Scratch {
  uint32_t tree = 0;
  uint32_t library = 0;
};

Scratch Prepare(orvane::fuzz::GuestFile& file) {
  orvane::fuzz::PutLayoutData(file);
  for (const auto& [symbol, t] : kDefinitionTexts) file.PutText(ThisImage().Address(symbol), t);
  *gp<be<uint32_t>>(ThisImage().Address(sym::DefinitionTargetText)) = file.NewText(kDefinitionTarget);
  *gp<be<float>>(ThisImage().Address(sym::DefinitionVersion)) = kDefinitionVersion;

  // The library's table: its deleting destructor and the slot told of each
  // set, which does nothing here.
  const gp<be<uint32_t>> table(ThisImage().Address(sym::FourPartObject_vtable));
  table[0] = ThisImage().Address(sym::FourPartObject_DeletingDestructor);
  table[kLibrarySlotResourceSet] = ThisImage().Address(sym::EmptyGuestFunction);
  file.Double(sym::EmptyGuestFunction, [](PPCContext&, uint8_t*) {});
  file.EndTheGameAtAbort();
  file.Double(sym::LoadResourceSet, [](PPCContext& c, uint8_t*) { loaded.push_back(uint32_t(c.r3)); });
  file.Double(sym::ReleaseResourceSet, [](PPCContext& c, uint8_t*) { released.push_back(uint32_t(c.r3)); });
  return {file.Alloc(sizeof(PackedTree)), file.Alloc(sizeof(FourPartObject))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::GuestFile file;
  static const Scratch scratch = Prepare(file);
  if (!file.PlaceTree(data, size, scratch.tree)) return 0;
  GuestContext c = file.Context();
  loaded.clear();
  released.clear();
  std::memset(file.base() + scratch.library, 0, sizeof(FourPartObject));
  const gp<PackedTree> tree(scratch.tree);

  const gp<FourPartObject> library(scratch.library);
  const bool played = orvane::fuzz::RunGame([&](const xrt::testkit::LiveBlocks& blocks) {
    c.Call(sym::FourPartObject_FourPartObject, library);
    c.Call<uint32_t>(sym::BuildObjectsFromDefinition, library, tree);
    const size_t first = loaded.size();
    c.Call<uint32_t>(sym::BuildObjectsFromDefinition, library, tree);
    FUZZ_CHECK(loaded.size() == first);
    c.Call(sym::FourPartObject_Destructor, library);
    FUZZ_CHECK(blocks.count() == 0);
  });
  if (!played) return 0;
  std::sort(loaded.begin(), loaded.end());
  std::sort(released.begin(), released.end());
  FUZZ_CHECK(loaded == released);
  return 0;
}
