/*
 * Carries guest index memory through to host index data in small steps that share one scratch
 * vector. A caller maps the index buffer, has the wanted span checked against the readable bytes,
 * converts it into the scratch, rewrites it for types that need expansion, takes the minimum and
 * maximum, and writes the rebased result. The scratch and the expansion's second vector are static
 * and unlocked, so only one thread may use them, and each conversion overwrites the one before.
 */
#include "src/pavik_engine/gpu/render/draw/geometry/index_data.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PAVIK_INDEX_SSE2 1
#endif

#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/textures/texture_formats.h"

namespace pavik::gpu {

namespace {

constexpr uint64_t kVirtualRangeBytes = uint64_t{1} << 32;

uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

}  // namespace

bool MapGuestIndexData(uint32_t commonWord, uint32_t dataAddress, uint32_t dataSize,
                       GuestIndexBuffer& buffer) {
  buffer = {};
  const uint8_t* host = nullptr;
  uint64_t rangeEnd = 0;
  // Addresses up to 0x1FFFFFFF are physical, higher ones virtual, and each branch sets a range end
  // above its addresses, so the subtraction below cannot wrap. Data at 0x1FFFFF00 with a size of
  // 0x1000 keeps 0x100 readable bytes.
  if (dataAddress > 0x1FFFFFFFu) {
    host = GuestToHost(dataAddress);
    rangeEnd = kVirtualRangeBytes;
  } else {
    host = PhysicalToHost(dataAddress);
    rangeEnd = kPhysicalRangeBytes;
  }
  if (host == nullptr) return false;
  buffer.data = host;
  buffer.bytes = std::min<uint64_t>(dataSize, rangeEnd - dataAddress);
  buffer.wide = (commonWord >> 31) != 0;
  buffer.endian = (commonWord >> 29) & 3;
  return true;
}

bool ReadGuestIndexBuffer(uint32_t object, GuestIndexBuffer& buffer) {
  buffer = {};
  // The object's words up to byte 32 must not wrap past the address space.
  if (object == 0 || object > 0xFFFFFFFFu - 32 || GuestToHost(object) == nullptr) return false;
  return MapGuestIndexData(ReadGuestWord(object), ReadGuestWord(object + 24),
                           ReadGuestWord(object + 28), buffer);
}

const uint8_t* IndexSpan(const GuestIndexBuffer& buffer, uint32_t first, uint32_t count,
                         uint32_t width) {
  if (buffer.data == nullptr) return nullptr;
  // Widened before the addition: in 32 bits, first 0xFFFFFFFF plus count 2 would wrap to 1 and
  // pass the check. A count of 0 passes as long as `first` is not past the end.
  const uint64_t end = (uint64_t{first} + count) * width;
  if (end > buffer.bytes) return nullptr;
  return buffer.data + uint64_t{first} * width;
}

void ConvertGuestIndices(const uint8_t* source, uint32_t count, bool wide, uint32_t endian,
                         std::vector<uint32_t>& out) {
  out.resize(count);
  if (count == 0) return;
  if (wide) {
    CopyWithEndianSwap(endian, source, out.data(), size_t{count} * 4);
    return;
  }
  const bool swap = endian == 1 || endian == 2;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t v;
    // Copied rather than read through a uint16_t pointer, since nothing here ensures that the
    // source is aligned.
    std::memcpy(&v, source + size_t{i} * 2, 2);
    out[i] = swap ? Swap16(v) : v;
  }
}

bool NeedsIndexExpansion(uint32_t primitiveType) {
  return primitiveType == kPrimTriangleFan || primitiveType == kPrimQuadList ||
         primitiveType == kPrimLineLoop;
}

void ExpandIndexList(uint32_t primitiveType, const std::vector<uint32_t>& in,
                     std::vector<uint32_t>& out) {
  const size_t n = in.size();
  switch (primitiveType) {
    case kPrimQuadList: {
      // Leftover indices of an incomplete quad are dropped: 10 indices give 2 quads and 12 output
      // indices.
      const size_t quads = n / 4;
      out.resize(quads * 6);
      for (size_t q = 0; q < quads; ++q) {
        const uint32_t* s = &in[q * 4];
        uint32_t* d = &out[q * 6];
        // Corners 0 1 2 3 become 0 1 2 and 0 2 3, which share the diagonal 0-2 and keep the quad's
        // winding.
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        d[3] = s[0], d[4] = s[2], d[5] = s[3];
      }
      break;
    }
    case kPrimTriangleFan: {
      // The test keeps the unsigned n - 2 from wrapping. Five indices 0 to 4 give three triangles:
      // 0 1 2, 0 2 3 and 0 3 4.
      const size_t triangles = n < 3 ? 0 : n - 2;
      out.resize(triangles * 3);
      for (size_t i = 2; i < n; ++i) {
        uint32_t* d = &out[(i - 2) * 3];
        d[0] = in[0], d[1] = in[i - 1], d[2] = in[i];
      }
      break;
    }
    case kPrimLineLoop:
      // A line loop is drawn as a line strip. Taken as it is, the strip would
      // lack the loop's closing segment, from the last vertex back to the
      // first, and the outline would be drawn open; the closing index is
      // appended so that the loop is drawn whole.
      out.assign(in.begin(), in.end());
      if (n >= 2) out.push_back(in[0]);
      break;
    default:
      out.assign(in.begin(), in.end());
      break;
  }
}

std::vector<uint32_t>& IndexScratch() {
  static std::vector<uint32_t> scratch;
  return scratch;
}

void ExpandIndices(uint32_t primitiveType) {
  if (!NeedsIndexExpansion(primitiveType)) return;
  static std::vector<uint32_t> expanded;
  ExpandIndexList(primitiveType, IndexScratch(), expanded);
  // Swapping trades the storage of the two vectors, so both keep their capacity for later draws
  // and references to the scratch stay valid.
  IndexScratch().swap(expanded);
}

// `out` needs room for every index at the chosen width. The 16-bit branch truncates, so `wide`
// must come from HostIndicesWide for the same list's range.
void WriteRebasedIndices(const std::vector<uint32_t>& indices, uint32_t minimum, bool wide, uint8_t* out) {
  if (wide) {
    for (size_t i = 0; i < indices.size(); ++i) {
      const uint32_t v = indices[i] - minimum;
      std::memcpy(out + i * 4, &v, 4);
    }
  } else {
    for (size_t i = 0; i < indices.size(); ++i) {
      const uint16_t v = static_cast<uint16_t>(indices[i] - minimum);
      std::memcpy(out + i * 2, &v, 2);
    }
  }
}

void IndexMinMax(const uint32_t* indices, size_t count, uint32_t& minimum, uint32_t& maximum) {
  uint32_t lo = ~0u, hi = 0;
  size_t i = 0;
#if PAVIK_INDEX_SSE2
  // Eight indices a step. SSE2 compares signed words only: with the sign bit
  // flipped, the signed order of the words is the unsigned order of the
  // indices.
  if (count >= 8) {
    const __m128i bias = _mm_set1_epi32(int(0x80000000u));
    // Both seeds are in the flipped form: 0x7FFFFFFF stands for index 0xFFFFFFFF and 0x80000000
    // for index 0, so the first vector replaces them.
    __m128i low = _mm_set1_epi32(int(0x7FFFFFFF));
    __m128i high = _mm_set1_epi32(int(0x80000000u));
    auto take = [&](__m128i v) {
      v = _mm_xor_si128(v, bias);
      const __m128i below = _mm_cmplt_epi32(v, low);
      // The comparison gives a mask of all ones or zeros per lane, which picks the new value where
      // it is smaller and the old one elsewhere.
      low = _mm_or_si128(_mm_and_si128(below, v), _mm_andnot_si128(below, low));
      const __m128i above = _mm_cmpgt_epi32(v, high);
      high = _mm_or_si128(_mm_and_si128(above, v), _mm_andnot_si128(above, high));
    };
    for (; i + 8 <= count; i += 8) {
      take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)));
      take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i + 4)));
    }
    uint32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(low, bias));
    for (uint32_t lane : lanes) lo = std::min(lo, lane);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(high, bias));
    for (uint32_t lane : lanes) hi = std::max(hi, lane);
  }
#endif
  // Takes what the vector loop left, 3 of 19 indices for instance, or the whole list without SSE2.
  for (; i < count; ++i) {
    lo = std::min(lo, indices[i]);
    hi = std::max(hi, indices[i]);
  }
  minimum = lo;
  maximum = hi;
}

}  // namespace pavik::gpu
