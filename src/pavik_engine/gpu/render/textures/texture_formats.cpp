/*
 * Maps guest texture formats to host formats and converts texel data between them.
 * TextureFormatInfo names the conversion and the block sizes for a format number.
 * CopyWithEndianSwap reorders guest bytes, and ConvertPacked16 and ConvertTexelBlocks then expect
 * words in host order, widening packed texels or decoding blocks. Where SSE2 is present, vector
 * code handles whole runs and returns how far it got, and the scalar loops finish the rest with
 * the same integer results. No state is kept between calls.
 */
#include "src/pavik_engine/gpu/render/textures/texture_formats.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Elsewhere the macro stays undefined, which #if reads as 0, and the scalar loops do all the work.
#define PAVIK_TEXEL_SSE2 1
#endif

namespace pavik::gpu {
namespace {

using rhi::RenderFormat;

// Byte counts are per block of blockSize x blockSize texels; an uncompressed texel is a block of
// one.
struct FormatRow {
  RenderFormat host;
  TexelConversion conversion;
  uint8_t blockSize;
  uint8_t guestBytes;
  uint8_t hostBytes;
  bool signedTwin;  // the signed flag selects host format + 2
};

// The UNKNOWN host format is what makes Create refuse a texture of such a format.
constexpr FormatRow kUnsupported{RenderFormat::UNKNOWN, TexelConversion::kNone, 1, 0, 0, false};

// Several guest numbers can share a row. Packed 10 and 11-bit formats widen to 16 bits per
// channel, so 4 guest bytes become 8. Format 60 is decoded rather than copied: its 8-byte block
// holds 16 texels of 2 bytes each, hence 32 host bytes.
FormatRow Row(uint32_t format) {
  using C = TexelConversion;
  switch (format) {
    case 2: case 8: case 9: return {RenderFormat::R8_UNORM, C::kCopy, 1, 1, 1, true};
    case 3: return {RenderFormat::R8G8B8A8_UNORM, C::k1555, 1, 2, 4, false};
    case 4: return {RenderFormat::R8G8B8A8_UNORM, C::k565, 1, 2, 4, false};
    case 6: case 14: case 50: return {RenderFormat::R8G8B8A8_UNORM, C::kCopy, 1, 4, 4, true};
    case 7: case 54: return {RenderFormat::R16G16B16A16_UNORM, C::k2_10_10_10, 1, 4, 8, false};
    case 10: return {RenderFormat::R8G8_UNORM, C::kCopy, 1, 2, 2, true};
    case 15: return {RenderFormat::R8G8B8A8_UNORM, C::k4444, 1, 2, 4, false};
    case 16: case 55: return {RenderFormat::R16G16B16A16_UNORM, C::k10_11_11, 1, 4, 8, false};
    case 17: case 56: return {RenderFormat::R16G16B16A16_UNORM, C::k11_11_10, 1, 4, 8, false};
    case 18: case 51: return {RenderFormat::BC1_UNORM, C::kCopy, 4, 8, 8, false};
    case 19: case 52: return {RenderFormat::BC2_UNORM, C::kCopy, 4, 16, 16, false};
    case 20: case 53: return {RenderFormat::BC3_UNORM, C::kCopy, 4, 16, 16, false};
    case 22: case 23: return {RenderFormat::R32_FLOAT, C::kDepth24, 1, 4, 4, false};
    case 24: case 27: return {RenderFormat::R16_UNORM, C::kCopy, 1, 2, 2, true};
    case 25: case 28: return {RenderFormat::R16G16_UNORM, C::kCopy, 1, 4, 4, true};
    case 26: case 29: return {RenderFormat::R16G16B16A16_UNORM, C::kCopy, 1, 8, 8, true};
    case 30: return {RenderFormat::R16_FLOAT, C::kCopy, 1, 2, 2, false};
    case 31: return {RenderFormat::R16G16_FLOAT, C::kCopy, 1, 4, 4, false};
    case 32: return {RenderFormat::R16G16B16A16_FLOAT, C::kCopy, 1, 8, 8, false};
    case 36: return {RenderFormat::R32_FLOAT, C::kCopy, 1, 4, 4, false};
    case 37: return {RenderFormat::R32G32_FLOAT, C::kCopy, 1, 8, 8, false};
    case 38: return {RenderFormat::R32G32B32A32_FLOAT, C::kCopy, 1, 16, 16, false};
    case 49: return {RenderFormat::BC5_UNORM, C::kCopy, 4, 16, 16, false};
    case 59: return {RenderFormat::BC4_UNORM, C::kCopy, 4, 8, 8, false};
    case 60: return {RenderFormat::R8G8_UNORM, C::kCtx1, 4, 8, 32, false};
    default: return kUnsupported;
  }
}

// memcpy allows unaligned addresses. The value is read in host order, so guest data must be
// swapped beforehand.
uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A field of `bits` bits scaled to `outMax` with rounding.
uint32_t Scale(uint32_t value, uint32_t bits, uint32_t outMax) {
  // Adding half the divisor rounds to nearest: 16 in 5 bits to 255 gives (4080 + 15) / 31 = 132.
  // The largest product used here, 2047 * 65535, fits in 32 bits.
  const uint32_t max = (1u << bits) - 1;
  return (value * outMax + max / 2) / max;
}

void Store16x4(uint8_t* out, uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
  const uint16_t values[4] = {uint16_t(x), uint16_t(y), uint16_t(z), uint16_t(w)};
  std::memcpy(out, values, sizeof(values));
}

}  // namespace

TextureFormat TextureFormatInfo(uint32_t format, bool isSigned) {
  const FormatRow row = Row(format);
  TextureFormat info;
  info.hostFormat = row.host;
  // The sum relies on the numbering of rhi::RenderFormat, so check every row marked as a twin if
  // that enum changes. Formats without a twin ignore the signed flag.
  if (isSigned && row.signedTwin) info.hostFormat = RenderFormat(uint32_t(row.host) + 2);
  info.conversion = row.conversion;
  info.blockSize = row.blockSize;
  info.guestBytesPerBlock = row.guestBytes;
  info.hostBytesPerBlock = row.hostBytes;
  info.decodesBlocks = row.conversion == TexelConversion::kCtx1;
  // BC blocks go to the host unchanged, while a CTX1 block also spans 4x4 texels but has to be
  // decoded, so the two flags are never both set.
  info.copiedAsBlocks = row.blockSize == 4 && !info.decodesBlocks;
  return info;
}

namespace {

uint32_t Swap8In32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

#if PAVIK_TEXEL_SSE2
__m128i Swap8In16x8(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }
// 0xB1 exchanges neighbouring 16-bit lanes; each shuffle covers only half of the vector, so both
// are needed.
__m128i Swap16In32x4(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1); }

// Mode 2 is built from the other two: 0x11223344 becomes 0x22114433, then 0x44332211. Mode 0 must
// not get here, as the default branch would treat it as mode 3.
__m128i SwapVector(uint32_t mode, __m128i v) {
  switch (mode) {
    case 1: return Swap8In16x8(v);
    case 2: return Swap16In32x4(Swap8In16x8(v));
    default: return Swap16In32x4(v);
  }
}

// Whole 32-byte runs; the caller has made sure that the ranges are the same
// or do not overlap.
size_t SwapRuns(uint32_t mode, const uint8_t* in, uint8_t* out, size_t length) {
  // The result is a multiple of 32, so the scalar loop resumes on a unit boundary. Both loads come
  // before the stores, and in-place swapping works because each run is read before it is written.
  size_t done = 0;
  for (; done + 32 <= length; done += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), SwapVector(mode, a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 16), SwapVector(mode, b));
  }
  return done;
}

// Eight texels at a time, with the same integer results as the texel rule:
// the rounded quotients come from multiply-high and multiply-add forms that
// are exact over each field's whole range.

// round(x * 255 / 31) and round(x * 255 / 63) of 16-bit lanes.
__m128i Expand5To8(__m128i x) {
  // Multiplying by 33826 and shifting right by 20 in all divides by 31. For x = 16, t is 4095 and
  // the result 132, as in Scale. The constant is negative as a short, but the multiply reads it as
  // unsigned.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, _mm_set1_epi16(255)), _mm_set1_epi16(15));
  return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(short(33826))), 4);
}
__m128i Expand6To8(__m128i x) {
  // The same method for a division by 63, with a shift of 21 in all: x = 32 gives t = 8191 and the
  // result 130.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, _mm_set1_epi16(255)), _mm_set1_epi16(31));
  return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(short(33289))), 5);
}
// round(x * 65535 / 1023) = 64 x + ((1009 x + 8168) >> 14), through 32-bit
// multiply-adds of (x, 1) pairs.
__m128i Expand10To16(__m128i x) {
  // Each 32-bit factor holds 1009 in its low half and 8168 in its high half, so one multiply-add
  // yields 1009 x + 8168. For x = 512 the quotient is 32 and the result 32768 + 32 = 32800.
  // Quotients reach at most 63, so the pack cannot saturate.
  const __m128i factors = _mm_set1_epi32(1009 | (8168 << 16));
  const __m128i one = _mm_set1_epi16(1);
  const __m128i lo = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, one), factors), 14);
  const __m128i hi = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x, one), factors), 14);
  return _mm_add_epi16(_mm_slli_epi16(x, 6), _mm_packs_epi32(lo, hi));
}
// round(x * 65535 / 2047) = 32 x + (((x + 32) * 993) >> 16).
__m128i Expand11To16(__m128i x) {
  // For x = 1024 the product 1056 * 993 gives 16 after the shift, so the result is 32784; 2047
  // gives exactly 65535.
  const __m128i q = _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(32)), _mm_set1_epi16(993));
  return _mm_add_epi16(_mm_slli_epi16(x, 5), q);
}

// Eight 16-bit lanes per channel -> eight 4-byte texels.
void StoreBytes4(uint8_t* out, __m128i r, __m128i g, __m128i b, __m128i a) {
  // Every lane must be at most 255, or its high bits would spill into the channel it is merged
  // with.
  const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8));
  const __m128i ba = _mm_or_si128(b, _mm_slli_epi16(a, 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, ba));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rg, ba));
}

// Eight 16-bit lanes per channel -> eight 8-byte texels.
void StoreShorts4(uint8_t* out, __m128i r, __m128i g, __m128i b, __m128i a) {
  // Interleaving by 16 bits and then by 32 keeps the texels in order, two per store and 64 bytes
  // in all.
  const __m128i rgLo = _mm_unpacklo_epi16(r, g), rgHi = _mm_unpackhi_epi16(r, g);
  const __m128i baLo = _mm_unpacklo_epi16(b, a), baHi = _mm_unpackhi_epi16(b, a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(rgLo, baLo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi32(rgLo, baLo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi32(rgHi, baHi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi32(rgHi, baHi));
}

// Field `shift`..`shift + bits - 1` of eight 32-bit texels as 16-bit lanes.
__m128i Field32(__m128i lo, __m128i hi, int shift, uint32_t mask) {
  const __m128i m = _mm_set1_epi32(int(mask));
  const __m128i a = _mm_and_si128(_mm_srl_epi32(lo, _mm_cvtsi32_si128(shift)), m);
  const __m128i b = _mm_and_si128(_mm_srl_epi32(hi, _mm_cvtsi32_si128(shift)), m);
  return _mm_packs_epi32(a, b);  // fields of at most 11 bits: no saturation
}

// The texels converted, a multiple of eight.
uint32_t ConvertPackedRuns(TexelConversion kind, const uint8_t* source, uint8_t* destination, uint32_t count) {
  // Source and destination must not overlap. Up to seven texels are left for the caller, and a
  // kind without a vector form returns 0.
  uint32_t done = 0;
  const __m128i mask5 = _mm_set1_epi16(31), mask6 = _mm_set1_epi16(63), mask4 = _mm_set1_epi16(15);
  const __m128i opaque8 = _mm_set1_epi16(255), opaque16 = _mm_set1_epi16(-1);
  for (; done + 8 <= count; done += 8) {
    switch (kind) {
      case TexelConversion::k565:
      case TexelConversion::k1555:
      case TexelConversion::k4444: {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * done));
        uint8_t* out = destination + 4 * done;
        if (kind == TexelConversion::k565) {
          StoreBytes4(out, Expand5To8(_mm_and_si128(v, mask5)), Expand6To8(_mm_and_si128(_mm_srli_epi16(v, 5), mask6)),
                      Expand5To8(_mm_srli_epi16(v, 11)), opaque8);
        } else if (kind == TexelConversion::k1555) {
          // The arithmetic shift spreads the top bit over the lane, giving 0 or all ones, and the
          // mask turns that into an alpha of 0 or 255.
          StoreBytes4(out, Expand5To8(_mm_and_si128(v, mask5)), Expand5To8(_mm_and_si128(_mm_srli_epi16(v, 5), mask5)),
                      Expand5To8(_mm_and_si128(_mm_srli_epi16(v, 10), mask5)),
                      _mm_and_si128(_mm_srai_epi16(v, 15), opaque8));
        } else {
          // 255 / 15 is exactly 17, so this scaling needs no rounding.
          const __m128i seventeen = _mm_set1_epi16(17);
          StoreBytes4(out, _mm_mullo_epi16(_mm_and_si128(v, mask4), seventeen),
                      _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 4), mask4), seventeen),
                      _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 8), mask4), seventeen),
                      _mm_mullo_epi16(_mm_srli_epi16(v, 12), seventeen));
        }
        break;
      }
      case TexelConversion::k2_10_10_10:
      case TexelConversion::k11_11_10:
      case TexelConversion::k10_11_11: {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * done));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * done + 16));
        uint8_t* out = destination + 8 * done;
        if (kind == TexelConversion::k2_10_10_10) {
          // 65535 / 3 is exactly 21845, so the 2-bit alpha needs no rounding either: 2 becomes
          // 43690.
          StoreShorts4(out, Expand10To16(Field32(lo, hi, 0, 1023)), Expand10To16(Field32(lo, hi, 10, 1023)),
                       Expand10To16(Field32(lo, hi, 20, 1023)),
                       _mm_mullo_epi16(Field32(lo, hi, 30, 3), _mm_set1_epi16(21845)));
        } else if (kind == TexelConversion::k11_11_10) {
          StoreShorts4(out, Expand11To16(Field32(lo, hi, 0, 2047)), Expand11To16(Field32(lo, hi, 11, 2047)),
                       Expand10To16(Field32(lo, hi, 22, 1023)), opaque16);
        } else {
          StoreShorts4(out, Expand10To16(Field32(lo, hi, 0, 1023)), Expand11To16(Field32(lo, hi, 10, 2047)),
                       Expand11To16(Field32(lo, hi, 21, 2047)), opaque16);
        }
        break;
      }
      case TexelConversion::kDepth24: {
        const __m128 scale = _mm_set1_ps(16777215.0f);
        for (uint32_t half = 0; half < 2; ++half) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * done + 16 * half));
          // The conversion takes signed integers, which is fine after the shift: values stay below
          // 2^24, so they are non-negative and exact as floats.
          const __m128 depth = _mm_div_ps(_mm_cvtepi32_ps(_mm_srli_epi32(v, 8)), scale);
          _mm_storeu_ps(reinterpret_cast<float*>(destination + 4 * done + 16 * half), depth);
        }
        break;
      }
      default:
        return done;
    }
  }
  return done;
}
#endif

}  // namespace

// The low two bits of `endianMode` choose the swap. Bytes 11 22 33 44 become 22 11 44 33 in mode
// 1, 44 33 22 11 in mode 2 and 33 44 11 22 in mode 3; mode 0 copies. Source and destination may be
// the same buffer.
void CopyWithEndianSwap(uint32_t endianMode, const void* source, void* destination, size_t length) {
  const auto* in = static_cast<const uint8_t*>(source);
  auto* out = static_cast<uint8_t*>(destination);
  const uint32_t mode = endianMode & 3;
  if (mode == 0) {
    if (in != out) std::memmove(out, in, length);
    return;
  }
  size_t done = 0;
#if PAVIK_TEXEL_SSE2
  // A store of a whole run could overwrite input not yet read if the ranges overlapped partly, so
  // such ranges go unit by unit.
  const bool separate = in == out || in + length <= out || out + length <= in;
  if (separate) done = SwapRuns(mode, in, out, length);
#endif
  if (mode == 1) {
    // With 35 bytes the vector code does 32, this loop one pair, and the last byte is not written.
    for (; done + 2 <= length; done += 2) {
      const uint8_t a = in[done], b = in[done + 1];
      out[done] = b;
      out[done + 1] = a;
    }
    return;
  }
  for (; done + 4 <= length; done += 4) {
    const uint32_t v = Load32(in + done);
    const uint32_t swapped = mode == 2 ? Swap8In32(v) : (v >> 16) | (v << 16);
    std::memcpy(out + done, &swapped, 4);
  }
  // A trailing part shorter than a unit is left as it is in the destination.
}

void ConvertPacked16(TexelConversion kind, const uint8_t* source, uint8_t* destination, uint32_t count) {
  uint32_t i = 0;
#if PAVIK_TEXEL_SSE2
  // Both sizes depend on the order of TexelConversion: the 16-bit kinds must not come after k4444,
  // and the kinds with 8-byte output must lie between k2_10_10_10 and k10_11_11. Keep this in mind
  // when adding a kind. For 100 texels of k565 the sizes are 200 and 400 bytes.
  const size_t inBytes = size_t(count) * (kind <= TexelConversion::k4444 ? 2 : 4);
  const size_t outBytes = size_t(count) * (kind >= TexelConversion::k2_10_10_10 && kind <= TexelConversion::k10_11_11 ? 8 : 4);
  if (source + inBytes <= destination || destination + outBytes <= source) {
    i = ConvertPackedRuns(kind, source, destination, count);
  }
#endif
  // Takes up where the vector runs stopped: of 100 texels they convert 96 and this loop 4. Without
  // SSE2, or with overlapping ranges, it converts them all.
  for (; i < count; ++i) {
    switch (kind) {
      // Channel 0 comes from the lowest bits, so 0xF800 becomes 0, 0, 255, 255.
      case TexelConversion::k565: {
        const uint32_t v = Load16(source + 2 * i);
        uint8_t* out = destination + 4 * i;
        out[0] = uint8_t(Scale(v & 31, 5, 255));
        out[1] = uint8_t(Scale((v >> 5) & 63, 6, 255));
        out[2] = uint8_t(Scale((v >> 11) & 31, 5, 255));
        out[3] = 255;
        break;
      }
      case TexelConversion::k1555: {
        const uint32_t v = Load16(source + 2 * i);
        uint8_t* out = destination + 4 * i;
        out[0] = uint8_t(Scale(v & 31, 5, 255));
        out[1] = uint8_t(Scale((v >> 5) & 31, 5, 255));
        out[2] = uint8_t(Scale((v >> 10) & 31, 5, 255));
        out[3] = (v & 0x8000) ? 255 : 0;
        break;
      }
      case TexelConversion::k4444: {
        const uint32_t v = Load16(source + 2 * i);
        uint8_t* out = destination + 4 * i;
        for (int c = 0; c < 4; ++c) out[c] = uint8_t(((v >> (4 * c)) & 15) * 17);
        break;
      }
      case TexelConversion::k2_10_10_10: {
        const uint32_t v = Load32(source + 4 * i);
        Store16x4(destination + 8 * i, Scale(v & 1023, 10, 65535), Scale((v >> 10) & 1023, 10, 65535),
                  Scale((v >> 20) & 1023, 10, 65535), Scale(v >> 30, 2, 65535));
        break;
      }
      // Here the name lists the fields from the low end, unlike k2_10_10_10, whose 2-bit field is
      // at the top. There is no fourth field, so the last channel is full.
      case TexelConversion::k11_11_10: {
        const uint32_t v = Load32(source + 4 * i);
        Store16x4(destination + 8 * i, Scale(v & 2047, 11, 65535), Scale((v >> 11) & 2047, 11, 65535),
                  Scale(v >> 22, 10, 65535), 65535);
        break;
      }
      case TexelConversion::k10_11_11: {
        const uint32_t v = Load32(source + 4 * i);
        Store16x4(destination + 8 * i, Scale(v & 1023, 10, 65535), Scale((v >> 10) & 2047, 11, 65535),
                  Scale(v >> 21, 11, 65535), 65535);
        break;
      }
      // The low 8 bits are dropped and the upper 24 divided by 2^24 - 1, so 0xFFFFFF there gives
      // exactly 1.0.
      case TexelConversion::kDepth24: {
        const uint32_t v = Load32(source + 4 * i);
        const float depth = float(v >> 8) / 16777215.0f;
        std::memcpy(destination + 4 * i, &depth, 4);
        break;
      }
      default:
        return;
    }
  }
}

// Decodes one row of blocks lying side by side into four texel rows `rowPitch` bytes apart. Each
// block fills 8 bytes of a row, so the pitch must be at least 8 * blockCount to keep the rows
// apart. Other kinds leave the destination untouched.
void ConvertTexelBlocks(TexelConversion kind, const uint8_t* source, uint8_t* destination, uint32_t blockCount,
                        uint32_t rowPitch) {
  if (kind != TexelConversion::kCtx1) return;
  for (uint32_t block = 0; block < blockCount; ++block) {
    const uint8_t* in = source + 8 * block;
    // Endpoints (b1, b0) and (b3, b2), and two entries between them.
    uint8_t palette[4][2];
    for (int c = 0; c < 2; ++c) {
      const uint32_t a = in[1 - c], b = in[3 - c];
      palette[0][c] = uint8_t(a);
      palette[1][c] = uint8_t(b);
      // The weights add up to 256 and stand close to 2/3 and 1/3. Endpoints 255 and 0 give 167 and
      // 88, and equal endpoints give back their own value.
      palette[2][c] = uint8_t((168 * a + 88 * b + 128) >> 8);
      palette[3][c] = uint8_t((88 * a + 168 * b + 128) >> 8);
    }
    // Two bits per texel, row by row from the low end: x = 1, y = 2 uses bits 18 and 19.
    const uint32_t indices = Load32(in + 4);
    for (uint32_t y = 0; y < 4; ++y) {
      uint8_t* row = destination + y * rowPitch + 8 * block;
      for (uint32_t x = 0; x < 4; ++x) {
        const uint32_t index = (indices >> (2 * (4 * y + x))) & 3;
        row[2 * x] = palette[index][0];
        row[2 * x + 1] = palette[index][1];
      }
    }
  }
}

}  // namespace pavik::gpu
