#pragma once
// Decoded images (8-bit palettised, 24-bit or 32-bit) written into level 0
// of a texture, converted to the texture's format.

#include "generated/default/graphics/draw_target.h"

namespace orvane::main_image {

// The header every image starts with. A texture is filled from an image;
// the texture loader makes a bare header over 32-bit texels, row after row.
struct ImageRecord {
  uint8_t tag[4];  // 'M', 'T', 'P', 'G'
  be<uint32_t> size;
  be<uint32_t> bits_per_texel;  // 8, 24 or 32
  be<uint16_t> zero12;
  be<uint16_t> zero14;
  be<uint16_t> width;
  be<uint16_t> height;
  be<uint32_t> texels;  // 24- and 32-bit images: packed rows
};
XRT_CHECK_OFFSET(ImageRecord, bits_per_texel, 8);
XRT_CHECK_OFFSET(ImageRecord, width, 16);
XRT_CHECK_OFFSET(ImageRecord, height, 18);
XRT_CHECK_OFFSET(ImageRecord, texels, 20);
XRT_CHECK_SIZE(ImageRecord, 24);

struct ImageData {
  ImageRecord header;
  uint8_t palette[256][4];  // 8-bit images: lowest colour field first, alpha last
  uint8_t pad1048[1024];
  uint8_t indices[1];  // 8-bit images: width x height bytes, row after row
};
XRT_CHECK_OFFSET(ImageData, palette, 0x18);
XRT_CHECK_OFFSET(ImageData, indices, 0x818);

// How a 16-bit format packs the channels: right shifts of the source bytes,
// left shifts into the texel, and the alpha field.
struct PackedFormat {
  be<uint32_t> format;
  be<uint32_t> low_right;
  be<uint32_t> unused;
  be<uint32_t> middle_right;
  be<uint32_t> middle_left;
  be<uint32_t> high_right;
  be<uint32_t> high_left;
  be<uint32_t> alpha_mask;  // low 16 bits; 0 when the format has no alpha
  be<uint32_t> alpha_left;
  be<uint32_t> alpha_max;
};
XRT_CHECK_SIZE(PackedFormat, 40);
inline constexpr uint32_t kPackedFormats = 4;

// Xbox 360 formats the conversions know.
inline constexpr uint32_t kFormatA4R4G4B4 = 0x1828014F;
inline constexpr uint32_t kFormatA1R5G5B5 = 0x18280143;
inline constexpr uint32_t kFormatX1R5G5B5 = 0x28280143;
inline constexpr uint32_t kFormatR5G6B5 = 0x28280144;

// The texture's origin travels as one 8-byte value, x in the high half.
void CopyImageToTexture(GuestContext& c, uint32_t texture, gp<ImageData> image, uint64_t origin);

}  // namespace orvane::main_image
