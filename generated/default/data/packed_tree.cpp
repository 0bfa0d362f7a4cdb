// The packed-tree reader: the reader record, counted arrays, the key
// dictionary and the keyed and indexed containers.

#include "generated/default/data/packed_tree.h"

#include <algorithm>
#include <optional>
#include <string>

#include "generated/default/crt_calls.h"
#include "generated/default/data/node_decoding.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kHeaderWords = 9;  // file bytes 4..39
constexpr uint32_t kHeaderFirstWord = 4;
constexpr uint32_t kBlobOffsetField = 32;

gp<PackedTree> TreeOf(gp<PackedNode> handle) { return gp<PackedTree>(handle->tree); }

// The middle of a binary search's range: the sum of its ends would wrap for
// a count from 2^31 up, which only a corrupt file gives, and the search
// would never end.
uint32_t Midpoint(uint32_t lo, uint32_t hi) { return lo + (hi - lo) / 2; }

// The blob section's offset in the file, clamped to the file.
uint32_t HeadSize(gp<PackedTree> tree) {
  const uint32_t offset = static_cast<uint32_t>(tree->blob_data - tree->data);
  return std::min<uint32_t>(offset, tree->size);
}

// The first difference of the key text at `key` from the stored key at
// `stored` (a byte past the file reads as 0), or 0 where both end together.
// Runs of bytes that lie in one block of the file are compared in host
// memory.
int CompareKey(const TreeBytes& bytes, uint32_t key, uint32_t stored) {
  for (uint32_t i = 0;;) {
    const uint32_t run = std::min(bytes.RunFrom(stored + i), TreeBytes::HostRunFrom(key + i));
    if (run == 0) {
      const uint8_t k = *gp<uint8_t>(key + i);
      const int d = int(k) - int(bytes(stored + i));
      if (d != 0 || k == 0) return d;
      ++i;
      continue;
    }
    const uint8_t* k = xrt::kit::HostOf(key + i);
    const uint8_t* s = xrt::kit::HostOf(stored + i);
    for (uint32_t j = 0; j < run; ++j) {
      const int d = int(k[j]) - int(s[j]);
      if (d != 0 || k[j] == 0) return d;
    }
    i += run;
  }
}

// The key text of a search, measured once: its bytes up to and including
// its zero, where that lies in one run of host memory within the first
// kMeasuredKey bytes; length 0 otherwise, and such a key is compared byte
// by byte.
constexpr uint32_t kMeasuredKey = 64;
struct SearchKey {
  uint32_t address;
  const uint8_t* host;
  uint32_t length = 0;

  explicit SearchKey(uint32_t key) : address(key), host(xrt::kit::HostOf(key)) {
    const uint32_t run = std::min(TreeBytes::HostRunFrom(key), kMeasuredKey);
    for (uint32_t i = 0; i < run; ++i) {
      if (host[i] == 0) {
        length = i + 1;
        return;
      }
    }
  }
};

// CompareKey's sign. A stored key whose bytes lie in one run of the file as
// far as the key's length is compared over that length in host memory, where
// the first difference decides as it does byte by byte: the key's own zero
// ends the comparison at that length.
int CompareSearchKey(const TreeBytes& bytes, const SearchKey& key, uint32_t stored) {
  if (key.length == 0 || bytes.RunFrom(stored) < key.length) return CompareKey(bytes, key.address, stored);
  const uint8_t* s = xrt::kit::HostOf(stored);
  for (uint32_t j = 0; j < key.length; ++j) {
    if (key.host[j] != s[j]) return int(key.host[j]) - int(s[j]);
  }
  return 0;
}

// The id of the key in the tree's dictionary, when it is there.
std::optional<uint32_t> LookUpKey(GuestContext& c, const TreeBytes& bytes, gp<PackedTree> tree, uint32_t key) {
  if (tree->form == kSortedKeyList) {
    const ArrayShape keys = ShapeOf(bytes, tree->key_offsets);
    const uint32_t pool = tree->key_pool;
    const SearchKey search(key);
    // An offset array of 1..4-byte elements that lies in one run of the
    // file is read straight from host memory: every element passes the
    // tests that reading it through the file would make.
    const uint8_t* offsets =
        keys.width - 1 < 4 ? bytes.HostRun(keys.first, uint64_t{keys.count} * keys.width) : nullptr;
    uint32_t lo = 0;
    uint32_t hi = keys.count;
    while (lo < hi) {
      const uint32_t mid = Midpoint(lo, hi);
      const uint32_t offset = offsets ? uint32_t(TreeBytes::LoadHostLittleEndian(offsets + mid * keys.width, keys.width))
                                      : ElementOf(c, bytes, keys, mid);
      const int d = CompareSearchKey(bytes, search, pool + offset);
      if (d == 0) return mid;
      if (d < 0) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return std::nullopt;
  }
  const ArrayShape base = ShapeOf(bytes, tree->key_pool);
  const ArrayShape check = ShapeOf(bytes, tree->key_pool + base.size);
  uint32_t s = 0;
  uint8_t b = *gp<uint8_t>(key);
  uint32_t t = ElementOf(c, bytes, base, 0) + b;
  for (uint32_t i = 1;; ++i) {
    if (t >= base.count || ElementOf(c, bytes, check, t) != s) return std::nullopt;
    if (b == 0) return ElementOf(c, bytes, base, t);
    s = t;
    b = *gp<uint8_t>(key + i);
    t = ElementOf(c, bytes, base, t) + b;
  }
}

}  // namespace

void TreeBytes::SplitOwnedCopy(gp<PackedTree> tree) {
  // After the owned copy the head block ends where the blob data began.
  const uint32_t head = static_cast<uint32_t>(LoadLittleEndian(gp<uint8_t>(head_ + kBlobOffsetField), 4));
  head_size_ = std::min<uint32_t>(head, tree->size);
  tail_ = tree->blob_data;
  tail_size_ = tree->size - head_size_;
}

uint64_t TreeBytes::UnsignedByBytes(uint32_t address, uint32_t width) const {
  uint64_t value = 0;
  for (uint32_t i = width; i-- > 0;) value = (value << 8) | (*this)(address + i);
  return value;
}

uint32_t BadElementWidth(GuestContext& c, uint32_t width) {
  DataFault(c, sym::PackedTree_BadWidthMessage, width);
  return 0;
}

void DataFault(GuestContext& c, DataSymbol message, uint32_t argument) {
  c.Call(sym::printf, c.Address(message), argument);
  c.Call(sym::abort);
}

void ParseHeader(GuestContext&, gp<PackedTree> tree) {
  // A file shorter than its header reads zeros for the missing fields.
  const TreeBytes bytes(tree);
  const uint32_t data = tree->data;
  tree->form = static_cast<uint32_t>(bytes.Unsigned(data + kHeaderFirstWord, 4));
  be<uint32_t>* field = &tree->key_offsets;
  for (uint32_t i = 1; i < kHeaderWords; ++i) {
    field[i - 1] = data + static_cast<uint32_t>(bytes.Unsigned(data + kHeaderFirstWord + 4 * i, 4));
  }
}

void AttachTree(GuestContext& c, gp<PackedTree> tree, uint32_t data, uint32_t size) {
  tree->data = data;
  tree->size = size;
  tree->mode = kTreeOwnsBlock;
  ParseHeader(c, tree);
}

void MakeOwnedCopy(GuestContext& c, gp<PackedTree> tree) {
  if (tree->mode == kTreeOwnsTwoBlocks) return;
  const uint32_t old = tree->data;
  const uint32_t head_size = HeadSize(tree);
  const uint32_t tail_size = tree->size - head_size;
  // A head that ends before the header's blob-offset field, which the split
  // reader reads back from the head, isn't copied: the reader stays on the
  // file's block.
  if (head_size < kBlobOffsetField + 4) return;
  // Without both blocks the reader stays on the file's block as it was: it
  // is neither freed nor read through a block that isn't there.
  const uint32_t head = GuestNewArray(c, head_size).address();
  if (!head) return;
  if (head_size > 0) c.Call(sym::memcpy, head, old, head_size);
  const uint32_t tail = GuestNewArray(c, tail_size).address();
  if (!tail) {
    GuestDeleteArray(c, head);
    return;
  }
  if (tail_size > 0) c.Call(sym::memcpy, tail, tree->blob_data.get(), tail_size);
  if (tree->mode == 0 || tree->mode == kTreeOwnsBlock) GuestDeleteArray(c, old);
  tree->data = head;
  tree->mode = kTreeOwnsTwoBlocks;
  ParseHeader(c, tree);
  tree->blob_data = tail;
}

void ReleaseTree(GuestContext& c, gp<PackedTree> tree) {
  const uint32_t mode = tree->mode;
  if (mode == 0 || mode == kTreeOwnsBlock) {
    GuestDeleteArray(c, tree->data);
  } else if (mode == kTreeOwnsTwoBlocks) {
    GuestDeleteArray(c, tree->data);
    GuestDeleteArray(c, tree->blob_data);
  }
}

// Releases the blocks the record owns, then the record.
void DeletePackedTree(GuestContext& c, gp<PackedTree> tree) {
  ReleaseTree(c, tree);
  GuestDelete(c, tree.address());
}

void GetRoot(GuestContext&, gp<PackedNode> out, gp<PackedTree> tree) {
  out->tree = tree.address();
  out->node = tree->root.get();
}

void GetRootFromSlot(GuestContext& c, gp<PackedNode> out, gp<be<uint32_t>> slot) {
  GetRoot(c, out, gp<PackedTree>(*slot));
}

uint32_t NodesDiffer(GuestContext&, gp<PackedNode> a, gp<PackedNode> b) {
  return a->tree != b->tree || a->node != b->node ? 1 : 0;
}

void MakeArrayView(GuestContext&, gp<PackedArrayView> out, uint32_t array) {
  const ArrayShape shape = ShapeOf(RawBytes{}, array);
  out->size = shape.size;
  out->count = shape.count;
  out->width = shape.width;
  out->first = shape.first;
}

uint32_t ArrayElement(GuestContext& c, gp<PackedArrayView> view, uint32_t index) {
  const uint32_t width = view->width;
  if (width < 1 || width > 4) return BadElementWidth(c, width);
  return static_cast<uint32_t>(LoadLittleEndian(gp<uint8_t>(view->first + index * width), width));
}

uint32_t FindKey(GuestContext& c, gp<PackedTree> tree, uint32_t key, gp<be<uint32_t>> id) {
  const std::optional<uint32_t> found = LookUpKey(c, TreeBytes(tree), tree, key);
  if (!found) return 0;
  *id = *found;
  return 1;
}

gp<GuestString> KeyName(GuestContext& c, gp<GuestString> out, gp<PackedTree> tree, uint32_t id) {
  const TreeBytes bytes(tree);
  std::string name;
  if (tree->form == kSortedKeyList) {
    const ArrayShape keys = ShapeOf(bytes, tree->key_offsets);
    const uint32_t text = tree->key_pool + ElementOf(c, bytes, keys, id);
    for (uint32_t i = 0; bytes.Inside(text + i) && bytes(text + i) != 0; ++i) {
      name.push_back(static_cast<char>(bytes(text + i)));
    }
  } else {
    const ArrayShape base = ShapeOf(bytes, tree->key_pool);
    const ArrayShape check = ShapeOf(bytes, tree->key_pool + base.size);
    const ArrayShape terminal = ShapeOf(bytes, tree->key_pool + base.size + check.size);
    const uint32_t t = ElementOf(c, bytes, terminal, id);
    uint32_t s = ElementOf(c, bytes, check, t);
    // A well-formed path back to state 0 is never longer than the states;
    // a damaged trie must not walk forever.
    for (uint32_t steps = 0; s != 0 && steps < base.count; ++steps) {
      const uint32_t p = ElementOf(c, bytes, check, s);
      name.push_back(static_cast<char>((s - ElementOf(c, bytes, base, p)) & 0xFF));
      s = p;
    }
    std::reverse(name.begin(), name.end());
  }
  MakeEmpty(out);
  StackFrame frame(c.ctx, c.base, static_cast<uint32_t>(name.size()) + 1);
  const gp<uint8_t> text = frame.Alloc<uint8_t>(static_cast<uint32_t>(name.size()) + 1, 1);
  for (size_t i = 0; i < name.size(); ++i) *(text + int32_t(i)) = static_cast<uint8_t>(name[i]);
  AssignChars(c, out, text.address(), static_cast<uint32_t>(name.size()));
  return out;
}

// True when the node's type and the payload of a value of that type lie
// inside the file: the node-address readers read a found value straight
// from memory. A container's reader reads it within the file.
bool NodeInsideTheFile(GuestContext& c, const TreeBytes& bytes, uint32_t node) {
  if (!bytes.Inside(node)) return false;
  const uint32_t type = bytes(node);
  if (type == 0 || type > kLastSizedNode) return true;
  return bytes.Inside(node + SizeOfNode(c, bytes, node) - 1);
}

// A value found outside the file (a damaged offset, a file cut short) is
// absent.
uint32_t FindNode(GuestContext& c, gp<PackedNode> container, uint32_t key, gp<PackedNode> out) {
  const gp<PackedTree> tree = TreeOf(container);
  const TreeBytes bytes(tree);
  const std::optional<uint32_t> found = LookUpKey(c, bytes, tree, key);
  if (!found) return 0;
  const uint32_t id = *found;
  const uint32_t node = container->node;
  const ArrayShape first = ShapeOf(bytes, node + 1);
  uint32_t lo = 0;
  uint32_t hi = first.count;
  if (tree->form == kSortedKeyList) {
    const uint32_t entries = node + 1 + first.size;
    while (lo < hi) {
      const uint32_t mid = Midpoint(lo, hi);
      const uint32_t entry = entries + ElementOf(c, bytes, first, mid);
      const uint32_t k = KeyIdOf(bytes, entry);
      if (k == id) {
        const uint32_t value = entry + SizeOfNode(c, bytes, entry);
        if (!NodeInsideTheFile(c, bytes, value)) return 0;
        out->tree = tree.address();
        out->node = value;
        return 1;
      }
      if (k < id) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return 0;
  }
  const ArrayShape offsets = ShapeOf(bytes, node + 1 + first.size);
  const uint32_t values = node + 1 + first.size + offsets.size;
  while (lo < hi) {
    const uint32_t mid = Midpoint(lo, hi);
    const uint32_t k = ElementOf(c, bytes, first, mid);
    if (k == id) {
      const uint32_t value = values + ElementOf(c, bytes, offsets, mid);
      if (!NodeInsideTheFile(c, bytes, value)) return 0;
      out->tree = tree.address();
      out->node = value;
      return 1;
    }
    if (k < id) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return 0;
}

uint32_t FindNodeByString(GuestContext& c, gp<PackedNode> container, gp<GuestString> key,
                          gp<PackedNode> out) {
  return FindNode(c, container, TextOf(key), out);
}

gp<PackedNode> FindOrAbort(GuestContext& c, gp<PackedNode> out, gp<PackedNode> container, uint32_t key) {
  out->tree = 0;
  out->node = 0;
  if (!FindNode(c, container, key, out)) DataFault(c, sym::PackedTree_MissingKeyMessage, key);
  return out;
}

gp<PackedNode> FindOrAbortByString(GuestContext& c, gp<PackedNode> out, gp<PackedNode> container,
                                   gp<GuestString> key) {
  return FindOrAbort(c, out, container, TextOf(key));
}

void GetChildAt(GuestContext& c, gp<PackedNode> out, gp<PackedNode> container, uint32_t index) {
  const gp<PackedTree> tree = TreeOf(container);
  const TreeBytes bytes(tree);
  const uint32_t node = container->node;
  const ArrayShape children = ShapeOf(bytes, node + 1);
  out->tree = tree.address();
  // Past the children the handle names no node of the file: it reads as an
  // invalid node.
  out->node = index < children.count ? node + 1 + children.size + ElementOf(c, bytes, children, index)
                                     : 0;
}

uint32_t ChildCount(GuestContext&, gp<PackedNode> container) {
  return CountOf(TreeBytes(TreeOf(container)), container->node + 1);
}

uint32_t ChildrenTheFileHolds(gp<PackedNode> container) {
  const TreeBytes bytes(TreeOf(container));
  const ArrayShape children = ShapeOf(bytes, container->node + 1);
  // Every element takes at least one byte, whatever width the array claims.
  const uint32_t width = children.width - 1 < 4 ? children.width : 1;
  return std::min(children.count, bytes.RunFrom(children.first) / width);
}

XRT_GUEST_ROUTINE(sym::PackedTree_ParseHeader, ParseHeader);
XRT_GUEST_ROUTINE(sym::PackedTree_Attach, AttachTree);
XRT_GUEST_ROUTINE(sym::PackedTree_MakeOwnedCopy, MakeOwnedCopy);
XRT_GUEST_ROUTINE(sym::PackedTree_Release, ReleaseTree);
XRT_GUEST_ROUTINE(sym::DeletePackedTree, DeletePackedTree);
XRT_GUEST_ROUTINE(sym::PackedTree_GetRoot, GetRoot);
XRT_GUEST_ROUTINE(sym::PackedTree_GetRootFromSlot, GetRootFromSlot);
XRT_GUEST_ROUTINE(sym::PackedNode_Differs, NodesDiffer);
XRT_GUEST_ROUTINE(sym::PackedTree_MakeArrayView, MakeArrayView);
XRT_GUEST_ROUTINE(sym::PackedTree_ArrayElement, ArrayElement);
XRT_GUEST_ROUTINE(sym::PackedTree_FindKey, FindKey);
XRT_GUEST_ROUTINE(sym::PackedTree_KeyName, KeyName);
XRT_GUEST_ROUTINE(sym::PackedTree_Find, FindNode);
XRT_GUEST_ROUTINE(sym::PackedTree_FindByString, FindNodeByString);
XRT_GUEST_ROUTINE(sym::PackedTree_FindOrAbort, FindOrAbort);
XRT_GUEST_ROUTINE(sym::PackedTree_FindOrAbortByString, FindOrAbortByString);
XRT_GUEST_ROUTINE(sym::PackedTree_GetChildAt, GetChildAt);
XRT_GUEST_ROUTINE(sym::PackedTree_Count, ChildCount);

}  // namespace orvane::main_image
