/*
 * Turns guest vertices into the host layout. When both layouts coincide, ConvertVertexStream
 * copies the whole stream as swapped words; otherwise it fills a scratch block element by element
 * and copies each finished block out. Elements that need no conversion go through CopyElement,
 * while ConvertElement loads the others as swapped words, decodes them to floats and reorders
 * these by the element's selectors. Endian swapping works on 32-bit words on every path, so
 * element sizes are counted in whole words.
 */
#include "src/pavik_engine/gpu/render/vertex_format/vertex_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace pavik::gpu {
namespace {

constexpr uint32_t kBlockBytes = 16384;

// Only the low two bits of the mode count. For 0x11223344, mode 1 gives 0x22114433, mode 2 gives
// 0x44332211 and mode 3 gives 0x33441122.
uint32_t SwapWord(uint32_t v, uint32_t mode) {
  switch (mode & 3) {
    case 1: return ((v & 0x00FF00FF) << 8) | ((v >> 8) & 0x00FF00FF);
    case 2: return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    case 3: return (v >> 16) | (v << 16);
    default: return v;
  }
}

uint32_t LoadWord(const uint8_t* p, uint32_t mode) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return SwapWord(v, mode);
}

// Moves the field's top bit to bit 31, so that the arithmetic shift back copies it downwards: ten
// bits of 0x3FF become -1. `bits` must be 1 to 32, because a shift by 32 is undefined.
int32_t SignExtend(uint32_t value, uint32_t bits) {
  const uint32_t shift = 32 - bits;
  return int32_t(value << shift) >> shift;
}

// `value` must already be masked to `bits`, and `bits` must stay below 32 for the shift. With 8
// bits, 255 becomes 1.0, or 255.0 when `integer` is set.
float Unsigned(uint32_t value, uint32_t bits, bool integer) {
  return integer ? float(value) : float(value) / float((1u << bits) - 1);
}

// The most negative value lies one step beyond the scale and is clamped: with 8 bits, -127 and
// -128 both give -1.0. At least 2 bits are needed, or the divisor is zero.
float Signed(uint32_t value, uint32_t bits, bool integer) {
  const float v = float(SignExtend(value, bits));
  return integer ? v : std::max(v / float((1u << (bits - 1)) - 1), -1.0f);
}

// Tells ConvertElement how many words to load before Decode reads them. A format whose decoding
// reads more than one word must be listed here, or Decode would see unset words; the largest
// count, 4, is also the size of that array.
uint32_t WordCount(uint32_t format) {
  switch (format) {
    case 26: case 32: case 34: case 37: return 2;
    case 57: return 3;
    case 35: case 38: return 4;
    default: return 1;
  }
}

// Decodes the components of one converted element into c (X, Y, Z, W).
void Decode(const VertexStreamElement& e, const uint32_t* w, float* c) {
  const bool s = e.isSigned, n = e.isInteger;
  auto field = [&](uint32_t value, uint32_t bits) { return s ? Signed(value, bits, n) : Unsigned(value, bits, n); };
  switch (e.format) {
    case 6:
      for (int i = 0; i < 4; ++i) c[i] = field((w[0] >> (8 * i)) & 0xFF, 8);
      break;
    case 7:
      c[0] = field(w[0] & 1023, 10);
      c[1] = field((w[0] >> 10) & 1023, 10);
      c[2] = field((w[0] >> 20) & 1023, 10);
      // With two bits the divisor of the signed scale is 1, so only the clamp remains: -2 becomes
      // -1.0, but stays -2.0 for an integer element.
      if (s) {
        const float v = float(SignExtend(w[0] >> 30, 2));
        c[3] = n ? v : std::max(v, -1.0f);
      } else {
        c[3] = Unsigned(w[0] >> 30, 2, n);
      }
      break;
    case 16:
      c[0] = field(w[0] & 2047, 11);
      c[1] = field((w[0] >> 11) & 2047, 11);
      c[2] = field(w[0] >> 22, 10);
      break;
    case 17:
      c[0] = field(w[0] & 1023, 10);
      c[1] = field((w[0] >> 10) & 2047, 11);
      c[2] = field(w[0] >> 21, 11);
      break;
    case 25: case 26:
      // Two components share a word, the low half first: i = 3 reads the upper half of w[1].
      for (uint32_t i = 0; i < (e.format == 25 ? 2u : 4u); ++i) c[i] = field((w[i / 2] >> (16 * (i % 2))) & 0xFFFF, 16);
      break;
    case 33: case 34: case 35:
      // Full words can't use Signed or Unsigned, whose 1u << bits would be undefined at 32 bits.
      // They are scaled by a power of two instead, so signed 0x80000000 gives exactly -1.0.
      for (uint32_t i = 0; i < WordCount(e.format); ++i) {
        if (s) {
          const float v = float(int32_t(w[i]));
          c[i] = n ? v : std::max(v * 0x1p-31f, -1.0f);
        } else {
          c[i] = n ? float(w[i]) : float(w[i]) * 0x1p-32f;
        }
      }
      break;
    case 31: case 32:
      for (uint32_t i = 0; i < (e.format == 31 ? 2u : 4u); ++i) {
        c[i] = HalfToFloat(uint16_t(w[i / 2] >> (16 * (i % 2))));
      }
      break;
    case 36: case 37: case 38: case 57:
      for (uint32_t i = 0; i < WordCount(e.format); ++i) c[i] = std::bit_cast<float>(w[i]);
      break;
    default:
      break;
  }
}

// True when the stream can be copied without looking at its elements. The stride must be a
// multiple of 4 because the copy runs in words, and an element with swapped halves rules it out
// because it needs a different endian mode from its neighbours.
bool IsWholeCopy(const HostVertexLayout::Stream& stream, uint32_t sourceStride) {
  if (sourceStride != stream.stride || stream.stride % 4 != 0) return false;
  for (const VertexStreamElement& e : stream.elements) {
    if (e.hostOffset != e.guestOffset || e.convert || e.swapHalves) return false;
  }
  return true;
}

// The mode is a template argument so that the choice of swap is settled outside the loop. The
// memcpy calls allow source and destination to be unaligned.
template <uint32_t Mode>
void CopyWords(const uint8_t* source, uint8_t* destination, size_t words) {
  for (size_t i = 0; i < words; ++i) {
    uint32_t v;
    std::memcpy(&v, source + 4 * i, 4);
    v = SwapWord(v, Mode);
    std::memcpy(destination + 4 * i, &v, 4);
  }
}

void CopyWordsMode(uint32_t mode, const uint8_t* source, uint8_t* destination, size_t words) {
  switch (mode & 3) {
    case 0: std::memcpy(destination, source, words * 4); break;
    case 1: CopyWords<1>(source, destination, words); break;
    case 2: CopyWords<2>(source, destination, words); break;
    default: CopyWords<3>(source, destination, words); break;
  }
}

template <uint32_t Mode>
void CopyElement(const uint8_t* source, uint32_t sourceStride, uint8_t* target, uint32_t stride, uint32_t vertices,
                 uint32_t words) {
  for (uint32_t v = 0; v < vertices; ++v) {
    CopyWords<Mode>(source + size_t{v} * sourceStride, target + size_t{v} * stride, words);
  }
}

// Writes 16 bytes per vertex whatever the guest format, so the host layout must leave room for
// four floats at the element's offset.
void ConvertElement(const VertexStreamElement& e, const uint8_t* source, uint32_t sourceStride, uint8_t* target,
                    uint32_t stride, uint32_t vertices, uint32_t mode) {
  const uint32_t words = WordCount(e.format);
  for (uint32_t v = 0; v < vertices; ++v) {
    const uint8_t* in = source + size_t{v} * sourceStride;
    uint32_t w[4];
    for (uint32_t i = 0; i < words; ++i) w[i] = LoadWord(in + 4 * i, mode);
    // Slots 0 to 3 hold X, Y, Z and W, preset to 0, 0, 0, 1 for components that the format lacks;
    // slots 4 and 5 are the constants 0 and 1. Selectors 0, 1, 4, 5 on a two-component format thus
    // give (X, Y, 0, 1), and a selector above 5 gives 0.
    float c[6] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    Decode(e, w, c);
    float out[4];
    for (int i = 0; i < 4; ++i) out[i] = e.selectors[i] < 6 ? c[e.selectors[i]] : 0.0f;
    std::memcpy(target + size_t{v} * stride, out, sizeof(out));
  }
}

}  // namespace

float HalfToFloat(uint16_t half) {
  const uint32_t sign = uint32_t(half & 0x8000) << 16;
  const uint32_t exponent = (half >> 10) & 31;
  const uint32_t mantissa = half & 1023;
  if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000 | (mantissa << 13));
  // The exponent bias goes from 15 to 127, hence 112: 0x3C00 has exponent 15, which becomes 127,
  // the value 1.0.
  if (exponent != 0) return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
  // Zero and subnormals have no implicit leading one, so the mantissa counts steps of 2^-24.
  // Negating afterwards keeps the sign of -0.0.
  const float value = float(mantissa) * 0x1p-24f;
  return sign ? -value : value;
}

void ConvertVertexStream(const HostVertexLayout::Stream& stream, const uint8_t* source, uint32_t sourceStride,
                         uint32_t count, uint32_t endianMode, uint8_t* destination) {
  if (count == 0 || stream.stride == 0) return;
  if (IsWholeCopy(stream, sourceStride)) {
    CopyWordsMode(endianMode, source, destination, size_t{count} * stream.stride / 4);
    return;
  }
  const uint32_t stride = stream.stride;
  // A stride of 32 gives 512 vertices per block. The minimum of 1 keeps the loop advancing when a
  // vertex is wider than a block.
  const uint32_t blockVertices = std::max(1u, kBlockBytes / stride);
  alignas(16) static thread_local uint8_t blockScratch[kBlockBytes];
  // A vertex wider than a block is a block of its own, assembled in room of
  // its own size.
  std::vector<uint8_t> wideScratch;
  if (stride > kBlockBytes) wideScratch.resize(stride);
  uint8_t* const scratch = stride > kBlockBytes ? wideScratch.data() : blockScratch;
  for (uint32_t first = 0; first < count; first += blockVertices) {
    const uint32_t vertices = std::min(blockVertices, count - first);
    const uint8_t* blockSource = source + size_t{first} * sourceStride;
    for (const VertexStreamElement& e : stream.elements) {
      const uint8_t* in = blockSource + e.guestOffset;
      uint8_t* out = scratch + e.hostOffset;
      if (e.convert) {
        ConvertElement(e, in, sourceStride, out, stride, vertices, endianMode);
        continue;
      }
      // Flipping both mode bits adds a swap of the 16-bit halves to the endian swap: 0 becomes 3,
      // 1 becomes 2, and the reverse.
      const uint32_t mode = e.swapHalves ? (endianMode ^ 3) : endianMode;
      const uint32_t words = e.hostSize / 4;
      switch (mode & 3) {
        case 0: CopyElement<0>(in, sourceStride, out, stride, vertices, words); break;
        case 1: CopyElement<1>(in, sourceStride, out, stride, vertices, words); break;
        case 2: CopyElement<2>(in, sourceStride, out, stride, vertices, words); break;
        default: CopyElement<3>(in, sourceStride, out, stride, vertices, words); break;
      }
    }
    std::memcpy(destination + size_t{first} * stride, scratch, size_t{vertices} * stride);
  }
}

}  // namespace pavik::gpu
