// A packed tree of the game's data in guest memory, attached as the loaders
// attach one, walked node by node (values, strings, blobs, children by
// position and by key), then copied into blocks of its own as the reader
// copies a tree it keeps, walked again and released. Promise: the reader
// never reads outside the file (guest_file.h guards both sides), a string
// value ends inside it, and a node past a container's children is no node.

#include <cstring>
#include <iterator>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "generated/default/data/packed_tree.h"

namespace {

using namespace orvane::main_image;

constexpr int kDeepest = 6;
constexpr uint32_t kWidest = 16;
constexpr uint32_t kNodes = 400;
const char* const kKeys[] = {"", "a", "ab", "width", "name", "\xC3\xA9t\xC3\xA9"};

struct Walk {
  GuestContext c;
  uint32_t handles;      // kDeepest + 1 node handles
  const uint32_t* keys;  // the texts of kKeys
  uint32_t nodes = 0;

  void Node(int depth) {
    if (++nodes > kNodes) return;
    const gp<PackedNode> handle(handles + 8 * uint32_t(depth));
    c.Call<uint32_t>(sym::PackedTree_GetType, handle);
    c.Call<int64_t>(sym::PackedTree_GetInt, handle);
    c.Call<float>(sym::PackedTree_GetFloat, handle);
    c.Call<uint32_t>(sym::PackedTree_GetBool, handle);
    c.Call<uint32_t>(sym::PackedTree_GetBlobSize, handle);
    // A string is read to its zero, as its readers read it.
    std::strlen(reinterpret_cast<const char*>(c.base + c.Call<uint32_t>(sym::PackedTree_GetStringValue, handle)));
    c.Call<uint32_t>(sym::PackedTree_GetBlobData, handle);
    if (depth == kDeepest) return;
    const gp<PackedNode> child(handles + 8 * uint32_t(depth + 1));
    const uint32_t count = c.Call<uint32_t>(sym::PackedTree_Count, handle);
    c.Call(sym::PackedTree_GetChildAt, child, handle, count);
    FUZZ_CHECK(child->node == 0);
    for (uint32_t i = 0; i < count && i < kWidest; ++i) {
      c.Call(sym::PackedTree_GetChildAt, child, handle, i);
      Node(depth + 1);
    }
    for (size_t k = 0; k < std::size(kKeys); ++k) {
      if (c.Call<uint32_t>(sym::PackedTree_Find, handle, keys[k], child)) Node(depth + 1);
    }
  }

  void Tree(uint32_t tree) {
    nodes = 0;
    c.Call(sym::PackedTree_GetRoot, handles, tree);
    Node(0);
  }
};

// Guest memory of the walk: the node handles, the reader record and the
// keys' texts.
struct Scratch {
  uint32_t handles = 0;
  uint32_t tree = 0;
  uint32_t keys[std::size(kKeys)] = {};
};

Scratch MakeScratch(orvane::fuzz::GuestFile& file) {
  Scratch scratch;
  scratch.handles = file.Alloc(8 * (kDeepest + 1));
  scratch.tree = file.Alloc(sizeof(PackedTree));
  for (size_t k = 0; k < std::size(kKeys); ++k) {
    const size_t length = std::strlen(kKeys[k]) + 1;
    scratch.keys[k] = file.Alloc(uint32_t(length));
    std::memcpy(file.base() + scratch.keys[k], kKeys[k], length);
  }
  return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::GuestFile file;
  static const Scratch scratch = MakeScratch(file);
  if (!file.PlaceTree(data, size, scratch.tree)) return 0;
  const gp<PackedTree> tree(scratch.tree);
  GuestContext c = file.Context();
  Walk walk{c, scratch.handles, scratch.keys, 0};
  walk.Tree(tree.address());
  c.Call(sym::PackedTree_MakeOwnedCopy, tree);
  if (tree->mode != kTreeOwnsTwoBlocks) return 0;
  // Only a well-formed file reads the same from its two blocks: a node in
  // the blob section is left behind by the copy.
  walk.Tree(tree.address());
  c.Call(sym::PackedTree_Release, tree);
  return 0;
}
