// The offset and scale widget: construction, destruction, and the size
// request that becomes a scale of the model.

#include "generated/default/widgets/offset_scale_widget.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {

// A widget without a result that starts hidden.
gp<OffsetScaleWidget> OffsetScaleWidgetConstructor(GuestContext& c, gp<OffsetScaleWidget> widget) {
  WidgetConstructor(c, widget.at<Widget>(), 0, 1);
  widget->widget.group.task.vtable = c.Address(sym::OffsetScaleWidget_vtable);
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  const float rest = ImageFloat(c, sym::WidgetRestOffset);
  widget->base_size = MakeVec2(neutral, neutral);
  widget->model_scale = MakeVec2(rest, rest);
  return widget;
}

void OffsetScaleWidgetDestructor(GuestContext& c, gp<OffsetScaleWidget> widget) {
  widget->widget.group.task.vtable = c.Address(sym::OffsetScaleWidget_vtable);
  WidgetDestructor(c, widget.at<Widget>());
}

// Until the base size is set the request is dropped, size and all.
void SetOffsetScaleWidgetSize(GuestContext& c, gp<OffsetScaleWidget> widget, ByValue<Vec2> size) {
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  if (widget->base_size.x.get() == neutral || widget->base_size.y.get() == neutral) return;
  widget->widget.size = size.value;
  widget->model_scale = MakeVec2(size.value.x.get() / widget->base_size.x.get(),
                                 size.value.y.get() / widget->base_size.y.get());
  c.CallVirtual(widget, kWidgetSlotSetModelScale, ByValue<Vec2>{widget->model_scale});
}

// The scale lands on the model's first entry, when the build made one.
void SetOffsetScaleWidgetModelScale(GuestContext&, gp<OffsetScaleWidget> widget, ByValue<Vec2> scale) {
  widget->model_scale = scale.value;
  if (!widget->widget.named_item) return;
  if (const uint32_t entry = FirstItemEntry(widget->widget.named_item); entry) {
    *gp<Vec2>(entry + kItemEntryScale) = scale.value;
  }
}

XRT_GUEST_ROUTINE(sym::OffsetScaleWidget_OffsetScaleWidget, OffsetScaleWidgetConstructor);
XRT_GUEST_ROUTINE(sym::OffsetScaleWidget_Destructor, OffsetScaleWidgetDestructor);
XRT_GUEST_ROUTINE(sym::OffsetScaleWidget_DeletingDestructor, DeleteWithBody<OffsetScaleWidgetDestructor>);
XRT_GUEST_ROUTINE(sym::OffsetScaleWidget_SetSize, SetOffsetScaleWidgetSize);
XRT_GUEST_ROUTINE(sym::OffsetScaleWidget_SetModelScale, SetOffsetScaleWidgetModelScale);

}  // namespace orvane::main_image
