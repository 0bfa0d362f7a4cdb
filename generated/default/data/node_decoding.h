#pragma once
// Decoding of single packed-tree nodes from a byte source: raw guest memory
// for the node-address readers, a reader's file bytes for the rest.

#include <bit>

#include "generated/default/data/packed_tree.h"

namespace orvane::main_image {

// Node types.
inline constexpr uint32_t kNodeTrue = 2;
inline constexpr uint32_t kNodeZero = 4;
inline constexpr uint32_t kNodeFloat = 30;
inline constexpr uint32_t kNodeDouble = 31;
inline constexpr uint32_t kLastSizedNode = 31;
inline constexpr uint32_t kLastNode = 33;

struct RawBytes {
  uint8_t operator()(uint32_t address) const { return *gp<uint8_t>(address); }
  uint64_t Unsigned(uint32_t address, uint32_t width) const {
    return LoadLittleEndian(gp<uint8_t>(address), width);
  }
};

template <typename Bytes>
int64_t SignedField(const Bytes& bytes, uint32_t address, uint32_t width) {
  return SignExtend(bytes.Unsigned(address, width), width);
}

// The 1..4 payload bytes that follow a node's type byte, of a type already
// read and known to be one of first..first+3.
template <typename Bytes>
[[gnu::always_inline]] inline uint32_t PayloadAfterType(const Bytes& bytes, uint32_t node, uint32_t type,
                                                        uint32_t first) {
  return static_cast<uint32_t>(bytes.Unsigned(node + 1, type - first + 1));
}

// The payload of a node of types first..first+3 (1..4 bytes), else 0. The
// readers' searches run these for every step, so they stand in line.
template <typename Bytes>
[[gnu::always_inline]] inline uint32_t UnsignedPayload(const Bytes& bytes, uint32_t node, uint32_t first) {
  const uint32_t type = bytes(node);
  if (type < first || type > first + 3) return 0;
  return PayloadAfterType(bytes, node, type, first);
}

template <typename Bytes>
[[gnu::always_inline]] inline uint32_t CountOf(const Bytes& bytes, uint32_t node) {
  return UnsignedPayload(bytes, node, 13);
}
template <typename Bytes>
[[gnu::always_inline]] inline uint32_t KeyIdOf(const Bytes& bytes, uint32_t node) {
  return UnsignedPayload(bytes, node, 17);
}
template <typename Bytes>
uint32_t StringIndexOf(const Bytes& bytes, uint32_t node) {
  return UnsignedPayload(bytes, node, 21);
}
template <typename Bytes>
uint32_t BlobIndexOf(const Bytes& bytes, uint32_t node) {
  return UnsignedPayload(bytes, node, 25);
}

template <typename Bytes>
int32_t Int32Of(const Bytes& bytes, uint32_t node) {
  const uint32_t type = bytes(node);
  if (type < 5 || type > 8) return 0;
  return static_cast<int32_t>(SignedField(bytes, node + 1, type - 4));
}

template <typename Bytes>
int64_t Int64Of(const Bytes& bytes, uint32_t node) {
  const uint32_t type = bytes(node);
  if (type < 9 || type > 12) return 0;
  return SignedField(bytes, node + 1, type - 4);
}

template <typename Bytes>
float FloatOf(GuestContext& c, const Bytes& bytes, uint32_t node) {
  if (bytes(node) != kNodeFloat) return *c.Data<be<float>>(sym::ZeroFloat);
  return std::bit_cast<float>(static_cast<uint32_t>(bytes.Unsigned(node + 1, 4)));
}

template <typename Bytes>
double DoubleOf(GuestContext& c, const Bytes& bytes, uint32_t node) {
  if (bytes(node) != kNodeDouble) return *c.Data<be<double>>(sym::ZeroDouble);
  return std::bit_cast<double>(bytes.Unsigned(node + 1, 8));
}

// The shape of the counted array at `array`. One whose first byte is no
// count reads as empty.
template <typename Bytes>
[[gnu::always_inline]] inline ArrayShape ShapeOf(const Bytes& bytes, uint32_t array) {
  const uint32_t count_type = bytes(array);
  if (count_type < 13 || count_type > 16) return {1, 0, 0, array + 1};
  // The type byte just read and tested is CountOf's.
  const uint32_t count = PayloadAfterType(bytes, array, count_type, 13);
  const uint32_t width = uint32_t{bytes(array + count_type - 11)} - 12;
  return {(count_type - 10) + count * width, count, width, array + (count_type - 10)};
}

// The fault of an array whose elements are not 1..4 bytes wide; reads as 0.
[[gnu::noinline, gnu::cold]] uint32_t BadElementWidth(GuestContext& c, uint32_t width);

// Element i of an array; 0 past its count. A width outside 1..4 is a fault.
template <typename Bytes>
[[gnu::always_inline]] inline uint32_t ElementOf(GuestContext& c, const Bytes& bytes, const ArrayShape& array,
                                                uint32_t index) {
  if (index >= array.count) return 0;
  if (array.width < 1 || array.width > 4) [[unlikely]] return BadElementWidth(c, array.width);
  return static_cast<uint32_t>(bytes.Unsigned(array.first + index * array.width, array.width));
}

// Byte length of a type 1..31 node; 0 after the fault for any other type.
template <typename Bytes>
uint32_t SizeOfNode(GuestContext& c, const Bytes& bytes, uint32_t node) {
  const uint32_t type = bytes(node);
  if (type == 0 || type > kLastSizedNode) {
    DataFault(c, sym::PackedTree_BadNodeSizeMessage, type);
    return 0;
  }
  if (type <= 4) return 1;
  if (type <= 12) return type - 3;
  if (type <= 28) return (type - 13) % 4 + 2;
  if (type == 29) return 1;
  if (type == kNodeFloat) return 5;
  return 9;
}

}  // namespace orvane::main_image
