// Level 0 of a texture filled from a decoded image. The 16-bit formats are
// packed texel by texel; the 32-bit formats are tiled by the graphics
// library (except 24-bit images, which are written texel by texel).
//
// An image larger than the level is clipped to it on every path, and an
// origin that leaves no room copies nothing, so that no path writes past
// the level or reads past the image.

#include "generated/default/graphics/texture_image.h"

#include <algorithm>
#include <optional>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/graphics_device.h"
#include "xrt/kit/graphics_records.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The locals the routine hands to the graphics library.
struct CopyLocals {
  LevelDesc level;
  TextureDesc tiling;
  GuestRect source;
  GuestPoint destination;
  LockedRect locked;
};

// Shifts as the guest's shift instructions make them: the count's low six
// bits, and 32 to 63 shift everything out.
uint32_t ShiftRight(uint32_t value, uint32_t count) {
  count &= 63;
  return count >= 32 ? 0 : value >> count;
}
uint32_t ShiftLeft(uint32_t value, uint32_t count) {
  count &= 63;
  return count >= 32 ? 0 : value << count;
}

bool IsSixteenBit(uint32_t format) {
  return format == kFormatA4R4G4B4 || format == kFormatA1R5G5B5 || format == kFormatX1R5G5B5 ||
         format == kFormatR5G6B5;
}

std::optional<PackedFormat> FindPackedFormat(GuestContext& c, uint32_t format) {
  const gp<PackedFormat> table = c.Data<PackedFormat>(sym::PackedFormatTable);
  for (uint32_t i = 0; i < kPackedFormats; ++i) {
    if (table[i].format.get() == format) return table[i];
  }
  return std::nullopt;
}

uint32_t PackColour(const PackedFormat& f, uint32_t low, uint32_t middle, uint32_t high) {
  return ShiftRight(low, f.low_right) | ShiftLeft(ShiftRight(middle, f.middle_right), f.middle_left) |
         ShiftLeft(ShiftRight(high, f.high_right), f.high_left);
}

// A palette entry's alpha scaled to the field; a visible alpha never rounds
// down to transparent.
uint32_t PackAlpha(const PackedFormat& f, uint32_t alpha) {
  if ((f.alpha_mask.get() & 0xFFFF) == 0 || alpha == 0) return 0;
  uint32_t a = alpha * f.alpha_max.get() / 255;
  if ((a & 0xFFFF) == 0) a = 1;
  return ShiftLeft(a, f.alpha_left);
}

uint32_t PackThirtyTwoBit(uint32_t format, const uint8_t* p) {
  switch (format) {
    case kFormatR5G6B5:
      return ((p[2] & 0xF8u) << 8) | ((p[1] & 0xFCu) << 3) | (p[0] >> 3);
    case kFormatX1R5G5B5:
      return ((p[2] & 0xF8u) << 7) | ((p[1] & 0xF8u) << 2) | (p[0] >> 3);
    case kFormatA1R5G5B5:
      return (p[3] != 0 ? 0x8000u : 0u) | ((p[2] & 0xF8u) << 7) | ((p[1] & 0xF8u) << 2) | (p[0] >> 3);
    default:  // A4R4G4B4
      return ((p[3] & 0xF0u) << 8) | ((p[2] & 0xF0u) << 4) | (p[1] & 0xF0u) | (p[0] >> 4);
  }
}

// The part of the image that lands inside the level.
struct Span {
  uint32_t width;   // texels per row
  uint32_t height;  // rows
  uint32_t skip;    // source pixels left out at the end of each row
};

// Walks the clipped image texel by texel: `texel` turns a source pixel
// (its index among the source pixels) into what is stored at `out`.
template <typename Texel>
void WriteTexels(const Span& span, uint32_t row0, int32_t pitch, uint32_t texel_size, Texel texel) {
  uint32_t source = 0;
  for (uint32_t y = 0; y < span.height; ++y) {
    uint32_t out = row0 + uint32_t(int32_t(y) * pitch);
    for (uint32_t x = 0; x < span.width; ++x, ++source, out += texel_size) texel(source, out);
    source += span.skip;
  }
}

void Store16(uint32_t address, uint32_t value) { *gp<be<uint16_t>>(address) = static_cast<uint16_t>(value); }
void Store32(uint32_t address, uint32_t value) { *gp<be<uint32_t>>(address) = value; }

void Tile(GuestContext& c, gp<CopyLocals> locals, uint32_t source, uint32_t source_pitch) {
  const uint32_t bytes_per_block = locals->tiling.bytes_per_block;
  const uint32_t width = bytes_per_block ? uint32_t(locals->locked.pitch.get()) / bytes_per_block : 0;
  c.Call(sym::XGTileSurface, locals->locked.bits.get(), width, locals->tiling.height_in_blocks.get(),
         locals.at<GuestPoint>(offsetof(CopyLocals, destination)), source, source_pitch,
         locals.at<GuestRect>(offsetof(CopyLocals, source)), bytes_per_block);
}

void PaletteToSixteenBit(GuestContext& c, gp<ImageData> image, const PackedFormat& f, const Span& span,
                         uint32_t out0, int32_t pitch) {
  const gp<be<uint16_t>> table = GuestNewArray<be<uint16_t>>(c, 256 * sizeof(uint16_t));
  // Without the lookup table nothing is converted.
  if (!table) return;
  for (uint32_t i = 0; i < 256; ++i) {
    const uint8_t* p = image->palette[i];
    table[i] = static_cast<uint16_t>(PackColour(f, p[0], p[1], p[2]) | PackAlpha(f, p[3]));
  }
  WriteTexels(span, out0, pitch, 2, [&](uint32_t source, uint32_t out) {
    Store16(out, table[image->indices[source]].get());
  });
  GuestDeleteArray(c, table.address());
}

void PaletteToThirtyTwoBit(GuestContext& c, gp<ImageData> image, gp<CopyLocals> locals, const Span& span) {
  const uint64_t size = uint64_t{span.width} * span.height * 4;
  const gp<uint8_t> buffer = GuestNewArray<uint8_t>(c, uint32_t(std::min<uint64_t>(size, 0xFFFFFFFF)));
  // Without the buffer nothing is converted.
  if (!buffer) return;
  // Rows are packed: the clipped width, with the alpha first.
  const uint32_t image_width = image->header.width;
  uint32_t out = buffer.address();
  for (uint32_t y = 0; y < span.height; ++y) {
    for (uint32_t x = 0; x < span.width; ++x, out += 4) {
      const uint8_t* p = image->palette[image->indices[y * image_width + x]];
      uint8_t* texel = HostOf(out);
      texel[0] = p[3];
      texel[1] = p[2];
      texel[2] = p[1];
      texel[3] = p[0];
    }
  }
  Tile(c, locals, buffer.address(), span.width * 4);
  GuestDeleteArray(c, buffer.address());
}

}  // namespace

void CopyImageToTexture(GuestContext& c, uint32_t texture, gp<ImageData> image, uint64_t origin) {
  StackFrame frame(c.ctx, c.base, sizeof(CopyLocals));
  const gp<CopyLocals> locals = frame.Alloc<CopyLocals>();
  c.Call(sym::D3DTexture_GetLevelDesc, texture, uint32_t{0}, locals.at<LevelDesc>(offsetof(CopyLocals, level)));
  c.Call(sym::XGGetTextureDesc, texture, uint32_t{0}, locals.at<TextureDesc>(offsetof(CopyLocals, tiling)));
  const uint32_t image_width = image->header.width;
  const uint32_t image_height = image->header.height;
  c.Call(sym::D3DTexture_LockRect, texture, uint32_t{0}, locals.at<LockedRect>(offsetof(CopyLocals, locked)),
         uint32_t{0}, uint32_t{0});

  const uint32_t format = locals->level.format;
  const uint32_t level_width = locals->level.width;
  const uint32_t level_height = locals->level.height;
  const int32_t x = SizeWidth(origin);
  const int32_t y = SizeHeight(origin);
  const int32_t pitch = locals->locked.pitch;
  const uint32_t depth = image->header.bits_per_texel;
  const bool tiled = (depth == 8 || depth == 32) && !IsSixteenBit(format);
  // The tiled paths always place the image at the level's corner.
  const uint32_t room_x = tiled ? level_width : uint32_t(std::max<int64_t>(int64_t{level_width} - x, 0));
  const uint32_t room_y = tiled ? level_height : uint32_t(std::max<int64_t>(int64_t{level_height} - y, 0));
  const bool inside = tiled || (x >= 0 && y >= 0);
  Span span{std::min(image_width, room_x), std::min(image_height, room_y), 0};
  span.skip = image_width - span.width;
  // What the tiled paths read of the source.
  locals->source.right = int32_t(span.width);
  locals->source.bottom = int32_t(span.height);
  const uint32_t row0 = locals->locked.bits.get() + uint32_t(int64_t{pitch} * y);

  if (inside && span.width && span.height) {
    const uint32_t pixels = image->header.texels;
    if (depth == 8 && IsSixteenBit(format)) {
      if (const auto f = FindPackedFormat(c, format)) PaletteToSixteenBit(c, image, *f, span, row0 + 2 * x, pitch);
    } else if (depth == 8) {
      PaletteToThirtyTwoBit(c, image, locals, span);
    } else if (depth == 24 && IsSixteenBit(format)) {
      if (const auto f = FindPackedFormat(c, format)) {
        // Formats with alpha come out opaque.
        const uint32_t alpha = f->alpha_mask.get() & 0xFFFF;
        WriteTexels(span, row0 + 2 * x, pitch, 2, [&](uint32_t source, uint32_t out) {
          const uint8_t* p = HostOf(pixels + 3 * source);
          Store16(out, PackColour(*f, p[0], p[1], p[2]) | alpha);
        });
      }
    } else if (depth == 24) {
      WriteTexels(span, row0 + 4 * x, pitch, 4, [&](uint32_t source, uint32_t out) {
        const uint8_t* p = HostOf(pixels + 3 * source);
        Store32(out, 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
      });
    } else if (depth == 32 && IsSixteenBit(format)) {
      WriteTexels(span, row0 + 2 * x, pitch, 2, [&](uint32_t source, uint32_t out) {
        Store16(out, PackThirtyTwoBit(format, HostOf(pixels + 4 * source)));
      });
    } else if (depth == 32) {
      Tile(c, locals, pixels, image_width * 4);
    }
  }
  c.Call(sym::D3DTexture_UnlockRect, texture, uint32_t{0});
}

namespace {

uint32_t LoadImageIntoRecord(GuestContext& c, gp<TextureRecord> record, gp<ImageData> image) {
  CopyImageToTexture(c, record->texture, image, 0);
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::CopyImageToTexture, CopyImageToTexture);
XRT_GUEST_ROUTINE(sym::TextureRecord_LoadImage, LoadImageIntoRecord);

}  // namespace orvane::main_image
