#include "src/pavik_engine/gpu/render/textures/texture_formats.h"

#include <cstring>

namespace pavik::gpu {
namespace {

using rhi::RenderFormat;

struct FormatRow {
  RenderFormat host;
  TexelConversion conversion;
  uint8_t blockSize;
  uint8_t guestBytes;
  uint8_t hostBytes;
  bool signedTwin;  // the signed flag selects host format + 2
};

constexpr FormatRow kUnsupported{RenderFormat::UNKNOWN, TexelConversion::kNone, 1, 0, 0, false};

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
  if (isSigned && row.signedTwin) info.hostFormat = RenderFormat(uint32_t(row.host) + 2);
  info.conversion = row.conversion;
  info.blockSize = row.blockSize;
  info.guestBytesPerBlock = row.guestBytes;
  info.hostBytesPerBlock = row.hostBytes;
  info.decodesBlocks = row.conversion == TexelConversion::kCtx1;
  info.copiedAsBlocks = row.blockSize == 4 && !info.decodesBlocks;
  return info;
}

void CopyWithEndianSwap(uint32_t endianMode, const void* source, void* destination, size_t length) {
  const auto* in = static_cast<const uint8_t*>(source);
  auto* out = static_cast<uint8_t*>(destination);
  size_t done = 0;
  switch (endianMode & 3) {
    case 1:
      for (; done + 2 <= length; done += 2) {
        const uint8_t a = in[done], b = in[done + 1];
        out[done] = b;
        out[done + 1] = a;
      }
      break;
    case 2:
      for (; done + 4 <= length; done += 4) {
        const uint32_t v = Load32(in + done);
        const uint32_t swapped = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
        std::memcpy(out + done, &swapped, 4);
      }
      break;
    case 3:
      for (; done + 4 <= length; done += 4) {
        const uint32_t v = Load32(in + done);
        const uint32_t swapped = (v >> 16) | (v << 16);
        std::memcpy(out + done, &swapped, 4);
      }
      break;
    default:
      break;
  }
  if (done < length && in + done != out + done) std::memmove(out + done, in + done, length - done);
}

void ConvertPacked16(TexelConversion kind, const uint8_t* source, uint8_t* destination, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    switch (kind) {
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
      case TexelConversion::k10_11_11: {
        const uint32_t v = Load32(source + 4 * i);
        Store16x4(destination + 8 * i, Scale(v & 2047, 11, 65535), Scale((v >> 11) & 2047, 11, 65535),
                  Scale(v >> 22, 10, 65535), 65535);
        break;
      }
      case TexelConversion::k11_11_10: {
        const uint32_t v = Load32(source + 4 * i);
        Store16x4(destination + 8 * i, Scale(v & 1023, 10, 65535), Scale((v >> 10) & 2047, 11, 65535),
                  Scale(v >> 21, 11, 65535), 65535);
        break;
      }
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

void ConvertTexelBlocks(TexelConversion kind, const uint8_t* source, uint8_t* destination, uint32_t blockCount,
                        uint32_t rowPitch) {
  if (kind != TexelConversion::kCtx1) return;
  for (uint32_t block = 0; block < blockCount; ++block) {
    const uint8_t* in = source + 8 * block;
    uint8_t palette[4][2];
    for (int c = 0; c < 2; ++c) {
      const uint32_t a = in[c], b = in[2 + c];
      palette[0][c] = uint8_t(a);
      palette[1][c] = uint8_t(b);
      palette[2][c] = uint8_t((2 * a + b + 1) / 3);
      palette[3][c] = uint8_t((a + 2 * b + 1) / 3);
    }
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
