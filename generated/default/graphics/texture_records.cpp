// The draw target's run-time textures: destroying one record, releasing
// them all, drawing a task into a record's surface, and the destructors of
// the draw target and of the small owners around textures.

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_list.h"
#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/draw_target.h"
#include "generated/default/graphics/graphics_device.h"

namespace orvane::main_image {
namespace {

// The four colour targets, depth and stencil.
constexpr uint32_t kClearEverything = 0x3F;

gp<GuestVector> TexturesOf(gp<DrawTarget> dt) { return dt.at<GuestVector>(offsetof(DrawTarget, textures)); }

uint32_t ReleaseResource(GuestContext& c, uint32_t resource) {
  return c.Call<uint32_t>(sym::D3DResource_Release, resource);
}

}  // namespace

void DestroyTexture(GuestContext& c, gp<DrawTarget> dt, gp<TextureRecord> record) {
  const gp<GuestVector> textures = TexturesOf(dt);
  const uint32_t last = textures->last;
  uint32_t at = textures->first;
  while (at != last && gp<be<uint32_t>>(at)->get() != record.address()) at += 4;
  if (at == last) return;
  std::memmove(HostOf(at), HostOf(at + 4), last - at - 4);
  textures->last = last - 4;

  const uint32_t device = dt->device;
  const uint32_t texture = record->texture;
  if (dt->bound_texture.get() == texture || c.Call<uint32_t>(sym::D3DResource_IsSet, texture, device)) {
    dt->bound_texture = 0;
    c.Call(sym::D3DDevice_SetTexture, device, kSampler0, uint32_t{0}, kSampler0Pending);
  }
  // A surface that is still drawn into gives way to the default one first.
  if (const uint32_t current = c.Call<uint32_t>(sym::D3DDevice_GetRenderTarget, device, kRenderTarget0)) {
    if (current == record->surface.get()) {
      c.Call(sym::D3DDevice_SetRenderTarget, device, kRenderTarget0, dt->render_target.get());
    }
    ReleaseResource(c, current);
  }
  if (record->texture.get()) {
    ReleaseResource(c, record->texture);
    record->texture = 0;
  }
  if (record->surface.get()) {
    ReleaseResource(c, record->surface);
    record->surface = 0;
  }
  GuestDelete(c, record.address());
}

// Draws the task into the record's surface, or into the default surface
// without a record; the target stays bound afterwards.
uint32_t DrawTaskToTexture(GuestContext& c, gp<DrawTarget> dt, gp<Task> task, gp<TextureRecord> record,
                           uint32_t clear) {
  const uint32_t surface = record ? record->surface.get() : dt->render_target.get();
  if (record && !surface) return 0;
  c.Call(sym::D3DDevice_SetRenderTarget, dt->device.get(), kRenderTarget0, surface);
  if (clear) {
    const float depth = c.Data<be<float>>(sym::OneFloat)->get();
    c.Call(sym::D3DDevice_Clear, dt->device.get(), uint32_t{0}, uint32_t{0}, kClearEverything,
           dt->clear_colour.get(), depth, uint32_t{0}, uint32_t{0});
  }
  be<int32_t>& draw_depth = *c.Data<be<int32_t>>(sym::DrawDepth);
  draw_depth += 1;
  if (!task->hidden) c.CallVirtual(task, kTaskSlotDraw, uint32_t{0});
  draw_depth -= 1;
  return 1;
}

namespace {

// Every record's texture goes; the surfaces stay with the device.
void ReleaseAllTextures(GuestContext& c, gp<DrawTarget> dt) {
  const gp<GuestVector> textures = TexturesOf(dt);
  for (uint32_t at = textures->first; at != textures->last.get(); at += 4) {
    const gp<TextureRecord> record(gp<be<uint32_t>>(at)->get());
    if (record->texture.get()) {
      ReleaseResource(c, record->texture);
      record->texture = 0;
    }
    GuestDelete(c, record.address());
  }
  textures->last = textures->first.get();
  if (dt->render_target.get()) {
    ReleaseResource(c, dt->render_target);
    dt->render_target = 0;
  }
}

void DrawTargetDestructor(GuestContext& c, gp<DrawTarget> dt) {
  dt->vtable = c.Address(sym::DrawTarget_vtable);
  ReleaseAllTextures(c, dt);
  DestroyVector(c, TexturesOf(dt));
}

gp<void> DeleteOwnedObjectHolder(GuestContext& c, gp<void> holder, uint32_t flags) {
  OwnedObjectHolderDestructor(c, gp<OwnedObjectHolder>(holder.address()));
  if (flags & kDeleteObject) GuestDelete(c, holder.address());
  return holder;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawTarget_DestroyTexture, DestroyTexture);
XRT_GUEST_ROUTINE(sym::DrawTarget_DrawTaskToTexture, DrawTaskToTexture);
XRT_GUEST_ROUTINE(sym::DrawTarget_ReleaseAllTextures, ReleaseAllTextures);
XRT_GUEST_ROUTINE(sym::DrawTarget_Destructor, DrawTargetDestructor);
XRT_GUEST_ROUTINE(sym::DrawTarget_DeletingDestructor, DeleteWithBody<DrawTargetDestructor>);
XRT_GUEST_ROUTINE(sym::TextureLock_DeletingDestructor, DeleteWithBody<TextureLockDestructor>);
XRT_GUEST_ROUTINE(sym::OwnedObjectHolder_DeletingDestructor, DeleteOwnedObjectHolder);

}  // namespace orvane::main_image
