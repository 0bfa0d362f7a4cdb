// A part list of a layout's static block in guest memory, attached as the
// loaders attach a file, read into a layout as a block's parts are read:
// each part node's fields and what its kind needs (a shape, a clip
// rectangle, a nested layout, an emitter), then its children, level by
// level; then the layout destroyed. A missing key ends the game (abort), as
// it does in the program: there the input ends, and the blocks it took go
// back. Promise: the reader reads only inside the file (guest_file.h guards
// both sides); the layout gives back every block its parts took.

#include <cstring>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "fuzz/layout_data.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/layouts/layout_records.h"
#include "generated/default/text/guest_string.h"

namespace {

using namespace orvane::main_image;

// Guest memory of the run: the tree's reader record, its root, the layout
// and its group path.
struct Scratch {
  uint32_t tree = 0;
  uint32_t root = 0;
  uint32_t layout = 0;
  uint32_t path = 0;
};

Scratch Prepare(orvane::fuzz::GuestFile& file) {
  orvane::fuzz::PutLayoutData(file);
  gp<be<uint32_t>>(ThisImage().Address(sym::AnimatedLayout_vtable))[0] =
      ThisImage().Address(sym::AnimatedLayout_DeletingDestructor);
  file.EndTheGameAtAbort();
  return {file.Alloc(sizeof(PackedTree)), file.Alloc(sizeof(PackedNode)), file.Alloc(sizeof(AnimatedLayout)),
          file.Alloc(sizeof(GuestString))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::GuestFile file;
  static const Scratch scratch = Prepare(file);
  if (!file.PlaceTree(data, size, scratch.tree)) return 0;
  GuestContext c = file.Context();
  std::memset(file.base() + scratch.layout, 0, sizeof(AnimatedLayout));
  const gp<PackedNode> root(scratch.root);
  const gp<AnimatedLayout> layout(scratch.layout);
  const gp<GuestString> path(scratch.path);

  orvane::fuzz::RunGame([&](const xrt::testkit::LiveBlocks& blocks) {
    MakeEmpty(path);
    c.Call(sym::AnimatedLayout_AnimatedLayout, layout, uint32_t{0x5000}, path);
    c.Call(sym::PackedTree_GetRoot, root, gp<PackedTree>(scratch.tree));
    c.Call(sym::ReadPartTree, layout, uint32_t{0}, ByValue<PackedNode>{*root});
    c.Call(sym::AnimatedLayout_Destructor, layout);
    FUZZ_CHECK(blocks.count() == 0);
  });
  return 0;
}
