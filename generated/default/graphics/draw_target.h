#pragma once
// The draw target: the 2-D drawing state of the draw context. It keeps the
// device, the default render states, the blend-mode and filter cache, the
// texture bound to sampler 0, and the list of run-time textures.

#include "generated/default/graphics/guest_vector.h"

namespace orvane::main_image {

struct DrawTarget {
  be<uint32_t> vtable;
  be<uint32_t> attempted;
  be<uint32_t> device;
  uint8_t pad12[444];
  GuestVector textures;  // TextureRecord pointers, in creation order
  be<uint32_t> render_target;
  be<uint32_t> word484;
  be<uint32_t> bound_texture;
  uint8_t pad492[4];
  be<uint32_t> large_texture;
  be<uint32_t> word500;
  be<uint32_t> blend_mode;
  be<uint32_t> word508;
  be<uint32_t> filter;
  be<uint32_t> word516;
  be<int32_t> back_buffer_width;
  be<int32_t> back_buffer_height;
  be<uint32_t> word;
  uint8_t pad532[4];
  be<uint32_t> clear_colour;
  uint8_t pad540;
  uint8_t option;
  uint8_t pad542[2];
};
XRT_CHECK_OFFSET(DrawTarget, textures, 0x1C8);
XRT_CHECK_OFFSET(DrawTarget, render_target, 0x1E0);
XRT_CHECK_OFFSET(DrawTarget, bound_texture, 0x1E8);
XRT_CHECK_OFFSET(DrawTarget, large_texture, 0x1F0);
XRT_CHECK_OFFSET(DrawTarget, blend_mode, 0x1F8);
XRT_CHECK_OFFSET(DrawTarget, filter, 0x200);
XRT_CHECK_OFFSET(DrawTarget, back_buffer_width, 0x208);
XRT_CHECK_OFFSET(DrawTarget, word, 0x210);
XRT_CHECK_OFFSET(DrawTarget, clear_colour, 0x218);
XRT_CHECK_OFFSET(DrawTarget, option, 0x21D);
XRT_CHECK_SIZE(DrawTarget, 544);

struct TextureRecord {
  be<int32_t> width;
  be<int32_t> height;
  be<uint32_t> texture;
  be<uint32_t> surface;  // render-target surface of the same size, or 0
  be<uint32_t> word;
};
XRT_CHECK_SIZE(TextureRecord, 20);

struct TextureLock {
  be<uint32_t> vtable;
  be<uint32_t> texture;
};
XRT_CHECK_SIZE(TextureLock, 8);

gp<DrawTarget> DrawTargetConstructor(GuestContext& c, gp<DrawTarget> dt, uint32_t word, uint64_t size,
                                     uint8_t option);
uint32_t AttachDrawTarget(GuestContext& c, gp<DrawTarget> dt);
void ApplyDefaultStates(GuestContext& c, gp<DrawTarget> dt);
void SetBlendMode(GuestContext& c, gp<DrawTarget> dt, uint32_t mode);
gp<TextureRecord> CreateSurfaceObject(GuestContext& c, gp<DrawTarget> dt, uint64_t size, uint8_t format_selector,
                                      uint8_t with_surface);
void BindTextureRecord(GuestContext& c, gp<DrawTarget> dt, gp<TextureRecord> record);

struct Task;

// The draw target's run-time textures (texture_records.cpp) and the texture
// lock's destructor (draw_target.cpp).
void DestroyTexture(GuestContext& c, gp<DrawTarget> dt, gp<TextureRecord> record);
uint32_t DrawTaskToTexture(GuestContext& c, gp<DrawTarget> dt, gp<Task> task, gp<TextureRecord> record,
                           uint32_t clear);
void TextureLockDestructor(GuestContext& c, gp<TextureLock> lock);

}  // namespace orvane::main_image
