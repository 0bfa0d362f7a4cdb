// The typed accessors of packed-tree nodes: value types, integers, reals,
// booleans, strings and blobs.

#include <bit>
#include <cmath>
#include <cstring>

#include "generated/default/data/node_decoding.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// Decodes single nodes of a packed tree into integers, reals, booleans, strings and blobs. A typed
// read takes a handle, reads the type byte through the bounds-checked bytes of the handle's tree,
// maps it to one of these kinds and switches on the kind to pick the decoder. String and blob
// nodes hold only an index, which leads through the tree's offset tables to an address. A second
// family takes bare node addresses and reads memory directly, without a tree's bounds. The kind
// numbers themselves are returned to guest code, so they must keep their values.
enum Kind : uint32_t {
  kNull = 1,
  kBool = 2,
  kInt32 = 3,
  kInt64 = 4,
  kCount = 5,
  kKeyId = 6,
  kStringIndex = 7,
  kBlobIndex = 8,
  kFloat = 9,
  kDouble = 10,
  kContainerA = 11,
  kContainerB = 12,
};

// The node of a handle, read within its tree's file.
struct HandleNode {
  // Members are initialized in the order they are declared: bytes is built from tree, so tree must
  // stay first. With a null tree, bytes covers nothing and a read through it gives 0.
  gp<PackedTree> tree;
  TreeBytes bytes;
  uint32_t node;

  explicit HandleNode(gp<PackedNode> handle)
      : tree(handle->tree.get()), bytes(tree), node(handle->node) {}
};

// True when the text at `address` has its terminating zero inside the file.
bool EndsInsideTheFile(const TreeBytes& bytes, uint32_t address) {
  // One run may stop before the file does, where host memory jumps or where one block meets the
  // other, so the search goes on from the end of each run. For a run of 16 bytes without a zero,
  // address moves on by 16 and the next run is measured there. An address outside the file has a
  // run of 0 and fails at once.
  for (uint32_t run = bytes.RunFrom(address); run != 0; address += run, run = bytes.RunFrom(address)) {
    if (std::memchr(xrt::kit::HostOf(address), 0, run)) return true;
  }
  return false;
}

uint32_t StringAt(GuestContext& c, gp<PackedTree> tree, uint32_t index) {
  const TreeBytes bytes(tree);
  const ArrayShape offsets = ShapeOf(bytes, tree->string_offsets);
  // A string past the table is the empty string, and so is one that runs to
  // the end of the file without its zero: its reader would read on past it.
  if (index >= offsets.count) return c.Address(sym::PackedTree_EmptyString);
  // Table entries are distances from the start of the pool: an entry of 5 names the text at
  // string_pool + 5. The entry comes from the file and may point anywhere, so the sum is tested
  // before it is given out.
  const uint32_t text = tree->string_pool + ElementOf(c, bytes, offsets, index);
  return EndsInsideTheFile(bytes, text) ? text : c.Address(sym::PackedTree_EmptyString);
}

// The address is given without a test that the blob lies inside the file. Its length is in a table
// of its own, so a caller must ask BlobSizeAtIndex with the same index.
uint32_t BlobDataAtIndex(GuestContext& c, gp<PackedTree> tree, uint32_t index) {
  const TreeBytes bytes(tree);
  return tree->blob_data + ElementOf(c, bytes, ShapeOf(bytes, tree->blob_offsets), index);
}

uint32_t BlobSizeAtIndex(GuestContext& c, gp<PackedTree> tree, uint32_t index) {
  const TreeBytes bytes(tree);
  return ElementOf(c, bytes, ShapeOf(bytes, tree->blob_lengths), index);
}

// The value kind of each node type from 1 to kLastNode; a table, as every
// typed read and every type query looks one up.
constexpr Kind kKindOfType[kLastNode] = {
    kNull,                                                           // 1
    kBool,        kBool,                                             // 2, 3
    kInt32,       kInt32,       kInt32,       kInt32,       kInt32,  // 4..8
    kInt64,       kInt64,       kInt64,       kInt64,                // 9..12
    kCount,       kCount,       kCount,       kCount,                // 13..16
    kKeyId,       kKeyId,       kKeyId,       kKeyId,                // 17..20
    kStringIndex, kStringIndex, kStringIndex, kStringIndex,          // 21..24
    kBlobIndex,   kBlobIndex,   kBlobIndex,   kBlobIndex,            // 25..28
    kFloat,       kFloat,                                            // 29, 30
    kDouble,                                                         // 31
    kContainerA,                                                     // 32
    kContainerB,                                                     // 33
};

// Value kinds 1..12 of a type byte (0 for an invalid one, after the fault).
uint32_t ValueKindOf(GuestContext& c, uint32_t type) {
  // This test guards the table access below. Type 0 is also what a read outside the file gives, so
  // a node address beyond the file ends here.
  if (type == 0 || type > kLastNode) [[unlikely]] {
    DataFault(c, sym::PackedTree_BadTypeMessage, type);
    return 0;
  }
  // Types start at 1 and the table at 0: type 20 reads entry 19, kKeyId.
  return kKindOfType[type - 1];
}

// Bytes is either TreeBytes, which keeps to the file, or RawBytes for bare addresses; both share
// one classification.
template <typename Bytes>
uint32_t KindAt(GuestContext& c, const Bytes& bytes, uint32_t node) {
  return ValueKindOf(c, bytes(node));
}

// Node-address readers: the node's bytes as they are in memory.
uint32_t NodeSize(GuestContext& c, uint32_t node) { return SizeOfNode(c, RawBytes{}, node); }
// The type byte is compared without a look at the kind, so a node that is no boolean gives 0 and
// no fault.
uint32_t IsTrue(GuestContext&, uint32_t node) { return *gp<uint8_t>(node) == kNodeTrue ? 1 : 0; }
uint32_t ValueKind(GuestContext& c, uint32_t node) { return KindAt(c, RawBytes{}, node); }
}  // namespace

// The letters don't tell the payload: A reads a count, B a string index, C a key id and D a blob
// index.
uint32_t ReadIntA(GuestContext&, uint32_t node) { return CountOf(RawBytes{}, node); }

uint32_t ReadIntB(GuestContext&, uint32_t node) { return StringIndexOf(RawBytes{}, node); }

namespace {
uint32_t ReadIntC(GuestContext&, uint32_t node) { return KeyIdOf(RawBytes{}, node); }
uint32_t ReadIntD(GuestContext&, uint32_t node) { return BlobIndexOf(RawBytes{}, node); }
int32_t ReadInt32(GuestContext&, uint32_t node) { return Int32Of(RawBytes{}, node); }
int64_t ReadInt64(GuestContext&, uint32_t node) { return Int64Of(RawBytes{}, node); }
float ReadFloat(GuestContext& c, uint32_t node) { return FloatOf(c, RawBytes{}, node); }
double ReadDouble(GuestContext& c, uint32_t node) { return DoubleOf(c, RawBytes{}, node); }

// Folds the twelve kinds into the numbers 0 to 7 that callers see; both integer widths give 2 and
// both real widths 3. Counts and key ids have no number here and are a fault.
uint32_t GetType(GuestContext& c, gp<PackedNode> handle) {
  // A handle without a tree counts as null. Without this early return its type byte would read as
  // 0 and raise the bad-type fault, as it does in GetInt, GetFloat and GetBool.
  if (!handle->tree.get()) return 0;
  const HandleNode n(handle);
  switch (KindAt(c, n.bytes, n.node)) {
    case kNull:
      return 0;
    case kBool:
      return 1;
    case kInt32:
    case kInt64:
      return 2;
    case kFloat:
    case kDouble:
      return 3;
    case kStringIndex:
      return 4;
    case kBlobIndex:
      return 5;
    case kContainerA:
      return 6;
    case kContainerB:
      return 7;
    case kCount:
    case kKeyId:
      DataFault(c, sym::PackedTree_GetTypeMessage, 0);
      return 0;
    // Only kind 0 gets here, after ValueKindOf has reported the invalid type.
    default:
      return 0;
  }
}

}  // namespace

int64_t GetInt(GuestContext& c, gp<PackedNode> handle) {
  const HandleNode n(handle);
  switch (KindAt(c, n.bytes, n.node)) {
    case kBool:
      // Both boolean types share one kind, and the type byte itself is the value.
      return n.bytes(n.node) == kNodeTrue ? 1 : 0;
    case kInt32:
      return Int32Of(n.bytes, n.node);
    case kInt64:
      return Int64Of(n.bytes, n.node);
    case kFloat:
      // A plain cast is undefined in C++ for a NaN or a value outside the integer's range, so
      // reals go through the helper.
      return TruncateSaturate(FloatOf(c, n.bytes, n.node));
    case kDouble:
      return TruncateSaturate(DoubleOf(c, n.bytes, n.node));
    default:
      DataFault(c, sym::PackedTree_GetIntMessage, 0);
      return 0;
  }
}

float GetFloat(GuestContext& c, gp<PackedNode> handle) {
  const HandleNode n(handle);
  switch (KindAt(c, n.bytes, n.node)) {
    case kBool:
      return n.bytes(n.node) == kNodeTrue ? 1.0f : 0.0f;
    case kInt32:
      return Single(static_cast<double>(Int32Of(n.bytes, n.node)));
    case kInt64:
      // Large values are rounded on the way to double, before Single is applied: 2^53 + 1 becomes
      // 2^53.
      return Single(static_cast<double>(Int64Of(n.bytes, n.node)));
    case kFloat:
      return FloatOf(c, n.bytes, n.node);
    case kDouble:
      return Single(DoubleOf(c, n.bytes, n.node));
    default:
      DataFault(c, sym::PackedTree_GetFloatMessage, 0);
      return *c.Data<be<float>>(sym::ZeroFloat);
  }
}

namespace {

uint32_t GetBool(GuestContext& c, gp<PackedNode> handle) {
  const HandleNode n(handle);
  switch (KindAt(c, n.bytes, n.node)) {
    case kBool:
      return n.bytes(n.node) == kNodeTrue ? 1 : 0;
    case kInt32:
      return Int32Of(n.bytes, n.node) != 0 ? 1 : 0;
    case kInt64:
      return Int64Of(n.bytes, n.node) != 0 ? 1 : 0;
    case kFloat:  // a NaN is true
      return FloatOf(c, n.bytes, n.node) == c.Data<be<float>>(sym::ZeroFloat)->get() ? 0 : 1;
    // The test is for equality, which a NaN fails, so a double NaN gives 1 as well.
    case kDouble:
      return DoubleOf(c, n.bytes, n.node) == c.Data<be<double>>(sym::ZeroDouble)->get() ? 0 : 1;
    default:
      DataFault(c, sym::PackedTree_GetBoolMessage, 0);
      return 0;
  }
}

// No kind is checked here: the node is decoded as a string index whatever its type byte says, so
// callers should know the type first.
uint32_t GetStringValue(GuestContext& c, gp<PackedNode> handle) {
  const HandleNode n(handle);
  return StringAt(c, n.tree, StringIndexOf(n.bytes, n.node));
}

uint32_t GetBlobData(GuestContext& c, gp<PackedNode> handle) {
  const HandleNode n(handle);
  return BlobDataAtIndex(c, n.tree, BlobIndexOf(n.bytes, n.node));
}

uint32_t GetBlobSize(GuestContext& c, gp<PackedNode> handle) {
  const HandleNode n(handle);
  return BlobSizeAtIndex(c, n.tree, BlobIndexOf(n.bytes, n.node));
}

}  // namespace

uint32_t GetString(GuestContext& c, gp<PackedTree> tree, uint32_t index) { return StringAt(c, tree, index); }

namespace {
uint32_t BlobDataAt(GuestContext& c, gp<PackedTree> tree, uint32_t index) {
  return BlobDataAtIndex(c, tree, index);
}
uint32_t BlobSizeAt(GuestContext& c, gp<PackedTree> tree, uint32_t index) {
  return BlobSizeAtIndex(c, tree, index);
}

// Little-endian loads of a plain address.
template <uint32_t kWidth>
uint64_t LoadUnsigned(GuestContext&, uint32_t address) {
  // The address needs no tree, and no file bounds apply.
  return LoadLittleEndian(gp<uint8_t>(address), kWidth);
}
template <uint32_t kWidth>
int64_t LoadSigned(GuestContext&, uint32_t address) {
  // The top bit of the last byte is the sign: FE FF FF gives -2 here and 16777214 from the
  // unsigned load of three bytes.
  return LoadLittleEndianSigned(gp<uint8_t>(address), kWidth);
}
uint32_t LoadLE32(GuestContext&, uint32_t address) { return ReadLittleEndian32(gp<uint8_t>(address)); }
float LoadLEFloat(GuestContext&, uint32_t address) {
  // The bits are reinterpreted, not converted: bytes 00 00 80 3F form 0x3F800000, which is 1.0.
  return std::bit_cast<float>(ReadLittleEndian32(gp<uint8_t>(address)));
}
double LoadLEDouble(GuestContext&, uint32_t address) {
  return std::bit_cast<double>(LoadLittleEndian(gp<uint8_t>(address), 8));
}

}  // namespace

// Functions in the unnamed namespace can't be named from other source files; these entries tie
// them to their guest symbols.
XRT_GUEST_ROUTINE(sym::PackedTree_NodeSize, NodeSize);
XRT_GUEST_ROUTINE(sym::PackedTree_IsTrue, IsTrue);
XRT_GUEST_ROUTINE(sym::PackedTree_ValueKind, ValueKind);
XRT_GUEST_ROUTINE(sym::PackedTree_ReadIntA, ReadIntA);
XRT_GUEST_ROUTINE(sym::PackedTree_ReadIntB, ReadIntB);
XRT_GUEST_ROUTINE(sym::PackedTree_ReadIntC, ReadIntC);
XRT_GUEST_ROUTINE(sym::PackedTree_ReadIntD, ReadIntD);
XRT_GUEST_ROUTINE(sym::PackedTree_ReadInt32, ReadInt32);
XRT_GUEST_ROUTINE(sym::PackedTree_ReadInt64, ReadInt64);
XRT_GUEST_ROUTINE(sym::PackedTree_ReadFloat, ReadFloat);
XRT_GUEST_ROUTINE(sym::PackedTree_ReadDouble, ReadDouble);
XRT_GUEST_ROUTINE(sym::PackedTree_GetType, GetType);
XRT_GUEST_ROUTINE(sym::PackedTree_GetInt, GetInt);
XRT_GUEST_ROUTINE(sym::PackedTree_GetFloat, GetFloat);
XRT_GUEST_ROUTINE(sym::PackedTree_GetBool, GetBool);
XRT_GUEST_ROUTINE(sym::PackedTree_GetStringValue, GetStringValue);
XRT_GUEST_ROUTINE(sym::PackedTree_GetBlobData, GetBlobData);
XRT_GUEST_ROUTINE(sym::PackedTree_GetBlobSize, GetBlobSize);
XRT_GUEST_ROUTINE(sym::PackedTree_GetString, GetString);
XRT_GUEST_ROUTINE(sym::PackedTree_BlobDataAt, BlobDataAt);
XRT_GUEST_ROUTINE(sym::PackedTree_BlobSizeAt, BlobSizeAt);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadU8, LoadUnsigned<1>);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadS8, LoadSigned<1>);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLEU16, LoadUnsigned<2>);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLES16, LoadSigned<2>);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLEU24, LoadUnsigned<3>);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLES24, LoadSigned<3>);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLE32, LoadLE32);
// Symbol names count bits and the template argument counts bytes, so 40 bits is width 5.
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLES40, LoadSigned<5>);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLES48, LoadSigned<6>);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLES56, LoadSigned<7>);
// Eight bytes fill the whole result and leave no sign to extend, so signed and unsigned loads
// would give the same bits.
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLE64, LoadUnsigned<8>);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLEFloat, LoadLEFloat);
XRT_GUEST_ROUTINE(sym::PackedTree_LoadLEDouble, LoadLEDouble);

}  // namespace orvane::main_image
