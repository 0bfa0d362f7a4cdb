// The end of the draw context: its destructor, which takes apart its two
// drawing objects, the transform stack and its two update proxies, and the
// small routines that bind the graphics device's default shaders.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/draw_context.h"

namespace orvane::main_image {
namespace {

void DestroyDrawContext(GuestContext& c, gp<DrawContext> dc) {
  dc->base_b.vtable = c.Address(sym::DrawContext_vtableB);
  dc->base_c.vtable = c.Address(sym::DrawContext_vtableC);
  if (const gp<GraphicsDevice> gd = dc->graphics_device) {
    c.CallVirtual(gd, kTaskSlotDeletingDestructor, kDeleteObject);
    dc->graphics_device = gp<GraphicsDevice>();
  }
  if (const gp<DrawTarget> dt = dc->draw_target) {
    c.CallVirtual(dt, kTaskSlotDeletingDestructor, kDeleteObject);
    dc->draw_target = gp<DrawTarget>();
  }
  DestroyVector(c, dc.at<GuestVector>(offsetof(DrawContext, transforms)));
  // The game application must still exist: both proxies leave its lists.
  DestroySystemObject(c, dc.at<SystemObject>(offsetof(DrawContext, base_c)), SystemKind::kC);
  DestroySystemObject(c, dc.at<SystemObject>(offsetof(DrawContext, base_b)), SystemKind::kB);
}

// Slot 0 of the second base's table: the same object, 12 bytes further on.
gp<DrawContext> DeleteDrawContextFromBaseC(GuestContext& c, gp<SystemObject> base_c, uint32_t flags) {
  return DeleteWithBody<DestroyDrawContext>(c, base_c.at<DrawContext>(-int32_t{offsetof(DrawContext, base_c)}), flags);
}

void BindPixelShader(GuestContext& c, gp<GraphicsDevice> gd) {
  c.Call(sym::D3DDevice_SetPixelShader, gd->device.get(), gd->pixel_shader[0].get());
}

void BindVertexShader(GuestContext& c, gp<GraphicsDevice> gd) {
  c.Call(sym::D3DDevice_SetVertexShader, gd->device.get(), gd->vertex_shader[1].get());
}

void ClearVertexDeclaration(GuestContext& c, gp<GraphicsDevice> gd) {
  c.Call(sym::D3DDevice_SetVertexDeclaration, gd->device.get(), uint32_t{0});
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawContext_Destructor, DestroyDrawContext);
XRT_GUEST_ROUTINE(sym::DrawContext_DeletingDestructor, DeleteWithBody<DestroyDrawContext>);
XRT_GUEST_ROUTINE(sym::DrawContext_DeletingDestructorC, DeleteDrawContextFromBaseC);
XRT_GUEST_ROUTINE(sym::GraphicsDevice_BindPixelShader, BindPixelShader);
XRT_GUEST_ROUTINE(sym::GraphicsDevice_BindVertexShader, BindVertexShader);
XRT_GUEST_ROUTINE(sym::GraphicsDevice_ClearVertexDeclaration, ClearVertexDeclaration);

}  // namespace orvane::main_image
