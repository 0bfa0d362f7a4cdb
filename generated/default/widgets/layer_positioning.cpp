// Small positioning routines that several layer classes share through their
// virtual tables.

#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {
namespace {

// The width and height go back through the hidden result record, which the caller supplies and
// must have room for both floats.
void GetLayerSize(GuestContext&, Hidden<Vec2> result, gp<Layer> layer) {
  result.destination->x = layer->width.get();
  result.destination->y = layer->height.get();
}

void SetLayerSize(GuestContext&, gp<Layer> layer, ByValue<Vec2> size) {
  layer->width = size.value.x.get();
  layer->height = size.value.y.get();
}

// Goes through the object's own position slot, so a class that overrides the setter keeps its
// behaviour; nothing is stored here.
void SetPositionXY(GuestContext& c, gp<void> object, float x, float y) { SetPositionOf(c, object, x, y); }

// The offset counts bytes from the object's start, so any class with a big-endian float there can
// share the routine.
float ReadFloatAt72(GuestContext&, gp<void> object) { return *object.at<be<float>>(72); }
float ReadFloatAt88(GuestContext&, gp<void> object) { return *object.at<be<float>>(88); }

}  // namespace

XRT_GUEST_ROUTINE(sym::Layer_GetSize, GetLayerSize);
XRT_GUEST_ROUTINE(sym::Layer_SetSize, SetLayerSize);
XRT_GUEST_ROUTINE(sym::Layer_SetPositionXY, SetPositionXY);
XRT_GUEST_ROUTINE(sym::ReadFloatAt72, ReadFloatAt72);
XRT_GUEST_ROUTINE(sym::ReadFloatAt88, ReadFloatAt88);

}  // namespace orvane::main_image
