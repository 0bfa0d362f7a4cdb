#pragma once
// Guest index data as the geometry preparation reads it: the device's index
// buffer object mapped to host memory within its own size and the guest
// address range it lies in, 16- and 32-bit guest indices converted into
// 32-bit host order, the rewrites of the primitive types the host lacks, and
// the unsigned minimum and maximum of a converted list.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pavik::gpu {

// The size of the GPU's physical address range; a physical index buffer
// never reads past it.
inline constexpr uint64_t kPhysicalRangeBytes = 0x20000000;
// The most indices (or patch factors) a draw may read.
inline constexpr uint32_t kMaxDrawIndices = 4194304;

// The index data of the device's current index buffer object.
struct GuestIndexBuffer {
  const uint8_t* data = nullptr;  // host pointer of the first byte of the data
  uint64_t bytes = 0;             // readable bytes from `data`
  bool wide = false;              // 32-bit indices
  uint32_t endian = 0;            // 0 none, 1 8-in-16, 2 8-in-32, 3 16-in-32
};

// Reads the index buffer object at guest address `object` (its common word,
// the data address at byte 24 and the data size at byte 28). The readable
// bytes are the data size, cut where the address range of the data ends: at
// 4 GB for a virtual address (above 0x1FFFFFFF), at 512 MB for a physical
// one. False when there is no object or its data maps to no host memory;
// data at physical address 0 is read there.
bool ReadGuestIndexBuffer(uint32_t object, GuestIndexBuffer& buffer);
// The same from the object's words already in host order.
bool MapGuestIndexData(uint32_t commonWord, uint32_t dataAddress, uint32_t dataSize,
                       GuestIndexBuffer& buffer);

// The host pointer of `count` units of `width` bytes starting `first` units
// into the buffer; null when they do not all lie inside it.
const uint8_t* IndexSpan(const GuestIndexBuffer& buffer, uint32_t first, uint32_t count,
                         uint32_t width);

// Converts `count` guest indices into `out` (resized): 32-bit ones with the
// endian mode's swap, 16-bit ones byte-swapped for modes 1 and 2 and taken
// as stored for modes 0 and 3.
void ConvertGuestIndices(const uint8_t* source, uint32_t count, bool wide, uint32_t endian,
                         std::vector<uint32_t>& out);

// Rewrites `in` into `out` for the primitive types the host lacks: a quad
// list (13) becomes two triangles per whole quad, a triangle fan (5) a
// triangle list, and a line loop (12) gains its closing index so that it
// draws closed as a strip; even without an index buffer a line loop is drawn
// through these indices. Other types are copied unchanged.
void ExpandIndexList(uint32_t primitiveType, const std::vector<uint32_t>& in,
                     std::vector<uint32_t>& out);
// Whether the type's indices need the rewrite above.
bool NeedsIndexExpansion(uint32_t primitiveType);

// The process-wide index scratch that every draw reuses (render thread).
std::vector<uint32_t>& IndexScratch();
// Rewrites the index scratch in place for the types of NeedsIndexExpansion.
void ExpandIndices(uint32_t primitiveType);

// Host indices are 16-bit when every rebased index stays below 0xFFFF, so
// 16-bit host data never holds the strip-cut value.
inline bool HostIndicesWide(uint32_t range) { return range >= 65535; }
// Writes `indices` minus `minimum` into `out` as 16- or 32-bit host indices.
void WriteRebasedIndices(const std::vector<uint32_t>& indices, uint32_t minimum, bool wide, uint8_t* out);

// Unsigned minimum and maximum of `count` indices (count at least 1).
void IndexMinMax(const uint32_t* indices, size_t count, uint32_t& minimum, uint32_t& maximum);

}  // namespace pavik::gpu
