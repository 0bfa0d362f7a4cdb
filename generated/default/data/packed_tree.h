#pragma once
// Packed trees: the game's read-only data files of tagged nodes with one key
// dictionary, one string table and one blob table each, read in place.
// File fields are little-endian; the reader record and node handles are
// ordinary guest records.
//
// The reader trusts well-formed files and reads them exactly as the game
// does. It never reads outside the file's own memory: a byte past the file
// reads as 0 (an invalid node or an empty array), an element past its
// array's count as 0, and a string index past the table names an empty
// string.

#include <algorithm>
#include <bit>
#include <cstring>

#include "generated/default/data/little_endian.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

// Ownership modes of the reader record.
inline constexpr uint32_t kTreeOwnsBlock = 2;      // one new[] block at +0 (0 alike)
inline constexpr uint32_t kTreeOwnsTwoBlocks = 3;  // head block at +0, blob data at +40
inline constexpr uint32_t kSortedKeyList = 1;      // key-dictionary form; any other: trie

struct PackedTree {
  be<uint32_t> data;
  be<uint32_t> size;
  be<uint32_t> mode;
  be<uint32_t> form;
  be<uint32_t> key_offsets;
  be<uint32_t> key_pool;  // or the trie
  be<uint32_t> string_offsets;
  be<uint32_t> string_pool;
  be<uint32_t> blob_offsets;
  be<uint32_t> blob_lengths;
  be<uint32_t> blob_data;
  be<uint32_t> root;
};
XRT_CHECK_OFFSET(PackedTree, form, 12);
XRT_CHECK_OFFSET(PackedTree, key_offsets, 16);
XRT_CHECK_OFFSET(PackedTree, blob_data, 40);
XRT_CHECK_OFFSET(PackedTree, root, 44);
XRT_CHECK_SIZE(PackedTree, 48);

struct PackedNode {
  be<uint32_t> tree;  // 0: no node
  be<uint32_t> node;  // address of the node's type byte
};
XRT_CHECK_SIZE(PackedNode, 8);

struct PackedArrayView {
  be<uint32_t> size;   // bytes of the whole array
  be<uint32_t> count;
  be<uint32_t> width;  // 1..4
  be<uint32_t> first;  // address of element 0
};
XRT_CHECK_SIZE(PackedArrayView, 16);

// The bytes of one reader's file: reads outside them give 0.
class TreeBytes {
 public:
  explicit TreeBytes(gp<PackedTree> tree) {
    if (!tree) return;
    head_ = tree->data;
    if (tree->mode == kTreeOwnsTwoBlocks) {
      SplitOwnedCopy(tree);
    } else {
      head_size_ = tree->size;
    }
  }
  uint8_t operator()(uint32_t address) const {
    return Inside(address) ? *gp<uint8_t>(address) : uint8_t{0};
  }
  // The little-endian field of `width` (0..8) bytes at `address`. A field
  // that lies whole inside one block, in one run of host memory, is read in
  // one go; any other byte by byte.
  uint64_t Unsigned(uint32_t address, uint32_t width) const {
    if (width - 1 < 4 && (Holds(head_, head_size_, address, width) ||
                          Holds(tail_, tail_size_, address, width))) [[likely]] {
      return LoadHostLittleEndian(xrt::kit::HostOf(address), width);
    }
    return UnsignedByBytes(address, width);
  }
  bool Inside(uint32_t address) const {
    return address - head_ < head_size_ || address - tail_ < tail_size_;
  }
  // Bytes from `address` on that lie in one block of the file and in one
  // run of host memory; 0 outside the file. In line: the key search runs it
  // at every step.
  uint32_t RunFrom(uint32_t address) const {
    uint32_t run = 0;
    if (address - head_ < head_size_) {
      run = head_size_ - (address - head_);
    } else if (address - tail_ < tail_size_) {
      run = tail_size_ - (address - tail_);
    }
    return std::min(run, HostRunFrom(address));
  }
  // Host memory of the `size` bytes from `address` when they lie in one
  // block of the file and in one run of host memory, else null.
  const uint8_t* HostRun(uint32_t address, uint64_t size) const {
    return RunFrom(address) >= size ? xrt::kit::HostOf(address) : nullptr;
  }
  // Bytes from `address` on before the host location of guest addresses
  // jumps: at the upper physical view and at the end of the address space.
  static uint32_t HostRunFrom(uint32_t address) {
    if (address < xrt::memory::kUpperPhysicalView) return xrt::memory::kUpperPhysicalView - address;
    return 0u - address;
  }

  // A field of 1..4 bytes in host memory.
  static uint64_t LoadHostLittleEndian(const uint8_t* at, uint32_t width) {
    static_assert(std::endian::native == std::endian::little);
    uint16_t low = 0;
    uint32_t word = 0;
    switch (width) {
      case 1:
        return at[0];
      case 2:
        std::memcpy(&low, at, 2);
        return low;
      case 3:
        std::memcpy(&low, at, 2);
        return low | uint32_t{at[2]} << 16;
      default:
        std::memcpy(&word, at, 4);
        return word;
    }
  }

 private:
  static bool Holds(uint32_t start, uint32_t size, uint32_t address, uint32_t width) {
    const uint32_t last = address + (width - 1);
    return size >= width && address - start <= size - width && last >= address &&
           (last < xrt::memory::kUpperPhysicalView || address >= xrt::memory::kUpperPhysicalView);
  }
  uint64_t UnsignedByBytes(uint32_t address, uint32_t width) const;
  void SplitOwnedCopy(gp<PackedTree> tree);

  uint32_t head_ = 0, head_size_ = 0, tail_ = 0, tail_size_ = 0;
};

// A counted array as host values.
struct ArrayShape {
  uint32_t size;
  uint32_t count;
  uint32_t width;
  uint32_t first;
};

// Reports a fault of the data with the image's message and ends the program.
void DataFault(GuestContext& c, DataSymbol message, uint32_t argument);

// The reader's node routines (packed_tree.cpp): the root, a child by key
// (0 when it is missing, or the program ends) and a child by position.
void GetRoot(GuestContext& c, gp<PackedNode> out, gp<PackedTree> tree);
uint32_t FindNode(GuestContext& c, gp<PackedNode> container, uint32_t key, gp<PackedNode> out);
gp<PackedNode> FindOrAbort(GuestContext& c, gp<PackedNode> out, gp<PackedNode> container, uint32_t key);
void GetChildAt(GuestContext& c, gp<PackedNode> out, gp<PackedNode> container, uint32_t index);
// The children of a container whose offsets lie inside the file: its count,
// or fewer when the count claims more than the file has room for. A reader
// that loops over a count from the file bounds its loop by this.
uint32_t ChildrenTheFileHolds(gp<PackedNode> container);

// The reader's value routines (packed_values.cpp).
int64_t GetInt(GuestContext& c, gp<PackedNode> handle);
float GetFloat(GuestContext& c, gp<PackedNode> handle);
uint32_t GetString(GuestContext& c, gp<PackedTree> tree, uint32_t index);
uint32_t ReadIntA(GuestContext& c, uint32_t node);
uint32_t ReadIntB(GuestContext& c, uint32_t node);

}  // namespace orvane::main_image
