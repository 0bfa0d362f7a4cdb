/*
 * Keeps the 2-D drawing state of one device and the textures made for it at run time. The
 * constructor clears the handles and calls AttachDrawTarget, which copies them from the graphics
 * device, sends the default states and then primes the cached words. SetBlendMode and
 * BindTextureRecord compare a request with those words before calling the device, so code that
 * sets the same states directly must bring the words into line. CreateSurfaceObject adds each
 * finished texture record to the draw target's list, and the texture lock pairs a lock with its
 * unlock.
 */
#include "generated/default/graphics/draw_target.h"

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/draw_context.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kLargeTextureSize = 1024;
constexpr uint32_t kFormatA = 0x18280186;
// The two formats differ only in their top hexadecimal digit; a non-zero format selector picks the
// first.
constexpr uint32_t kFormatB = 0x28280186;
constexpr uint32_t kTextureResource = 3;

// The parts of the device record that the default sampler states write
// directly.
constexpr uint32_t kDeviceDirtyMask = 24;
constexpr uint32_t kDeviceSamplerWordA = 1152;
constexpr uint32_t kDeviceSamplerWordB = 1164;

// One row of the image's blend table, indexed by mode. Rows are 8 bytes, so mode 3 starts at byte
// 24.
struct BlendFactors {
  be<uint32_t> source;
  be<uint32_t> destination;
};
XRT_CHECK_SIZE(BlendFactors, 8);

void MarkSampler0Pending(uint32_t device) {
  // The mask is one 64-bit word for many states, so the bit is added with an OR to keep what is
  // already pending.
  be<uint64_t>& mask = *gp<be<uint64_t>>(device + kDeviceDirtyMask);
  mask = mask.get() | kSampler0Pending;
}

// Without a device (its creation failed) there is no record to write.
void UpdateDeviceWord(uint32_t device, uint32_t offset, uint32_t clear, uint32_t set) {
  if (!device) return;
  be<uint32_t>& word = *gp<be<uint32_t>>(device + offset);
  // Clearing comes before setting, so a bit named in both ends up set. With clear 1 << 23 and set
  // 1 << 24, 0x00800000 becomes 0x01000000. The write goes around the device's setter calls, which
  // is why the dirty bit has to be raised by hand.
  word = (word.get() & ~clear) | set;
  MarkSampler0Pending(device);
}

}  // namespace

gp<DrawTarget> DrawTargetConstructor(GuestContext& c, gp<DrawTarget> dt, uint32_t word, uint64_t size,
                                     uint8_t option) {
  dt->vtable = c.Address(sym::DrawTarget_vtable);
  // The list has to be ready before AttachDrawTarget, which may append the large texture to it.
  ConstructVector(c, dt.at<GuestVector>(offsetof(DrawTarget, textures)));
  dt->word500 = 0;
  dt->back_buffer_width = SizeWidth(size);
  dt->back_buffer_height = SizeHeight(size);
  dt->word = word;
  dt->option = option;
  // These zeros remain when there is no graphics device to copy from. The option above must also
  // be stored by now, since AttachDrawTarget reads it.
  dt->device = 0;
  dt->attempted = 0;
  dt->render_target = 0;
  dt->word484 = 0;
  dt->large_texture = 0;
  AttachDrawTarget(c, dt);
  return dt;
}

uint32_t AttachDrawTarget(GuestContext& c, gp<DrawTarget> dt) {
  // A graphics device that could not be allocated leaves the words 0.
  if (const gp<GraphicsDevice> gd = TheDrawContext(c)->graphics_device.get()) {
    dt->attempted = gd->attempted.get();
    dt->device = gd->device.get();
    dt->render_target = gd->render_target.get();
    dt->word484 = gd->word488.get();
  }
  // Needs the device word copied just above, because part of the states go through dt->device.
  ApplyDefaultStates(c, dt);
  dt->blend_mode = 0;
  dt->word508 = 0;
  // Differs from kFilterCached, so the SetBlendMode call below also sends both filters.
  dt->filter = 0;
  dt->word516 = 0;
  // The default states set the blend factors without telling the cache. SetBlendMode compares this
  // 0x27 with 0, finds them different and sends the table's row for mode 0.
  dt->blend_mode = kBlendModeUnset;
  SetBlendMode(c, dt, 0);
  dt->bound_texture = 0;
  // The word receives the address of the texture record, not the texture handle, and is 0 if the
  // record or its texture could not be made.
  if (dt->option) {
    dt->large_texture =
        CreateSurfaceObject(c, dt, uint64_t{kLargeTextureSize} << 32 | kLargeTextureSize, 1, 1).address();
  }
  dt->clear_colour = kOpaqueBlack;
  return 1;
}

void ApplyDefaultStates(GuestContext& c, gp<DrawTarget> dt) {
  const gp<GraphicsDevice> gd = TheDrawContext(c)->graphics_device.get();
  // A graphics device that could not be allocated has no device or shaders
  // to set states on.
  if (!gd) return;
  c.Call(sym::D3DDevice_SetVertexDeclaration, gd->device.get(), uint32_t{0});
  c.Call(sym::D3DDevice_SetRenderState_AlphaRef, gd->device.get(), uint32_t{0});
  // During AttachDrawTarget this is the same device as gd->device, having just been copied from
  // it.
  const uint32_t device = dt->device;
  c.Call(sym::D3DDevice_SetRenderState_AlphaTestEnable, device, uint32_t{1});
  c.Call(sym::D3DDevice_SetRenderState_AlphaFunc, device, uint32_t{4});
  c.Call(sym::D3DDevice_SetVertexShader, gd->device.get(), gd->vertex_shader[1].get());
  c.Call(sym::D3DDevice_SetPixelShader, gd->device.get(), gd->pixel_shader[0].get());
  // Sent straight to the device, so blend_mode does not reflect these factors.
  c.Call(sym::D3DDevice_SetRenderState_SrcBlend, device, uint32_t{6});
  c.Call(sym::D3DDevice_SetRenderState_DestBlend, device, uint32_t{7});
  c.Call(sym::D3DDevice_SetRenderState_AlphaBlendEnable, device, uint32_t{1});
  UpdateDeviceWord(device, kDeviceSamplerWordB, 1u << 23, 1u << 24);
  // The two calls clear neighbouring three-bit fields, bits 10 to 12 and 13 to 15, and leave the
  // rest of the word alone.
  UpdateDeviceWord(device, kDeviceSamplerWordA, 7u << 10, 0);
  UpdateDeviceWord(device, kDeviceSamplerWordA, 7u << 13, 0);
  c.Call(sym::D3DDevice_SetRasterModeBits, device, uint32_t{0});
}

void SetBlendMode(GuestContext& c, gp<DrawTarget> dt, uint32_t mode) {
  // Keeps the table index within eight rows: mode 9 is treated as mode 1.
  const uint32_t m = mode & 7;
  // The whole word is compared, so bits above the mode force a resend.
  if (dt->blend_mode.get() != m) {
    // Bits above the low three survive. Starting from 0x27, mode 0 stores 0x20, which again
    // differs from 0, so the next request for mode 0 is sent as well.
    dt->blend_mode = (dt->blend_mode.get() & ~7u) | m;
    const gp<BlendFactors> row = c.Data<BlendFactors>(sym::BlendModeTable).at<BlendFactors>(m * sizeof(BlendFactors));
    c.Call(sym::D3DDevice_SetRenderState_SrcBlend, dt->device.get(), row->source.get());
    c.Call(sym::D3DDevice_SetRenderState_DestBlend, dt->device.get(), row->destination.get());
  }
  // Stands outside the blend test, so the filters are restored even when the mode is unchanged.
  // One word covers both filters; code that changes either must change this word too.
  if (dt->filter.get() != kFilterCached) {
    dt->filter = kFilterCached;
    c.Call(sym::D3DDevice_SetSamplerState_MagFilter, dt->device.get(), kSampler0, kFilterLinear);
    c.Call(sym::D3DDevice_SetSamplerState_MinFilter, dt->device.get(), kSampler0, kFilterLinear);
  }
}

gp<TextureRecord> CreateSurfaceObject(GuestContext& c, gp<DrawTarget> dt, uint64_t size, uint8_t format_selector,
                                      uint8_t with_surface) {
  const gp<TextureRecord> record = GuestNew<TextureRecord>(c, sizeof(TextureRecord));
  // Without a record there is nothing to hand out.
  if (!record) return record;
  *record = TextureRecord{};
  const int32_t width = SizeWidth(size);
  const int32_t height = SizeHeight(size);
  record->width = width;
  record->height = height;
  const uint32_t format = format_selector ? kFormatA : kFormatB;
  // A texture with a surface is created in pool 0, one without in pool 1.
  const uint32_t pool = with_surface ? 0 : 1;
  record->texture = c.Call<uint32_t>(sym::D3DDevice_CreateTexture, width, height, uint32_t{1}, uint32_t{1},
                                     uint32_t{0}, format, pool, kTextureResource);
  // A record without its texture is left as it is, as the game does.
  if (!record->texture.get()) return gp<TextureRecord>();
  record->surface = 0;
  if (with_surface) {
    // A surface word of 0 therefore means not requested or not created; the record is handed out
    // either way.
    record->surface =
        c.Call<uint32_t>(sym::D3DDevice_CreateSurface, width, height, format, uint32_t{0}, uint32_t{0});
  }
  // Reached only with a texture in the record, so null textures never enter the list from here.
  PushBackWord(c, dt.at<GuestVector>(offsetof(DrawTarget, textures)), record.address());
  return record;
}

void BindTextureRecord(GuestContext& c, gp<DrawTarget> dt, gp<TextureRecord> record) {
  // A null record stands for no texture and unbinds sampler 0.
  const uint32_t texture = record ? record->texture.get() : 0;
  // Compares texture handles, not records, so two records that share a texture count as the same
  // binding.
  if (texture == dt->bound_texture.get()) return;
  dt->bound_texture = texture;
  c.Call(sym::D3DDevice_SetTexture, dt->device.get(), kSampler0, texture, kSampler0Pending);
}

namespace {

gp<TextureLock> TextureLockConstructor(GuestContext& c, gp<TextureLock> lock, uint32_t texture, uint32_t out) {
  lock->texture = texture;
  lock->vtable = c.Address(sym::TextureLock_vtable);
  // Locks the whole of level 0; the lock's description is written to out. The kept handle lets the
  // destructor unlock the same level.
  c.Call(sym::D3DTexture_LockRect, texture, uint32_t{0}, out, uint32_t{0}, uint32_t{0});
  return lock;
}

}  // namespace

void TextureLockDestructor(GuestContext& c, gp<TextureLock> lock) {
  lock->vtable = c.Address(sym::TextureLock_vtable);
  // The handle is not cleared, so the destructor must run once for each lock.
  if (lock->texture.get()) c.Call(sym::D3DTexture_UnlockRect, lock->texture.get(), uint32_t{0});
}

namespace {

// Answers 1 when there is no texture. It looks at the handle alone and does not tell whether the
// lock succeeded.
uint32_t TextureLockHasNoTexture(GuestContext&, gp<TextureLock> lock) { return lock->texture.get() == 0 ? 1 : 0; }

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawTarget_DrawTarget, DrawTargetConstructor);
XRT_GUEST_ROUTINE(sym::DrawTarget_Attach, AttachDrawTarget);
XRT_GUEST_ROUTINE(sym::DrawTarget_ApplyDefaultStates, ApplyDefaultStates);
XRT_GUEST_ROUTINE(sym::DrawTarget_SetBlendMode, SetBlendMode);
XRT_GUEST_ROUTINE(sym::CreateSurfaceObject, CreateSurfaceObject);
XRT_GUEST_ROUTINE(sym::DrawTarget_BindTextureRecord, BindTextureRecord);
XRT_GUEST_ROUTINE(sym::TextureLock_TextureLock, TextureLockConstructor);
XRT_GUEST_ROUTINE(sym::TextureLock_Destructor, TextureLockDestructor);
XRT_GUEST_ROUTINE(sym::TextureLock_HasNoTexture, TextureLockHasNoTexture);

}  // namespace orvane::main_image
