// The caption widget: construction and destruction, its build with the
// caption font and label, the layout from the measured caption, and the
// caption change that shows or hides it.
//
// Every product and sum is rounded to single precision before the next
// step uses it.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/widget.h"
#include "generated/default/widgets/widget_labels.h"

namespace orvane::main_image {
namespace {

gp<GuestString> CaptionTextOf(gp<CaptionWidget> widget) {
  return widget.at<GuestString>(offsetof(CaptionWidget, caption));
}

}  // namespace

// Hidden until a caption shows it; takes the text by value.
gp<CaptionWidget> CaptionWidgetConstructor(GuestContext& c, gp<CaptionWidget> widget, gp<GuestString> text) {
  WidgetConstructor(c, widget.at<Widget>(), 0, 1);
  widget->widget.group.task.vtable = c.Address(sym::CaptionWidget_vtable);
  widget->widget.name_word = int32_t(kWidgetDefinitionTableId);
  AssignText(c, widget.at<GuestString>(offsetof(Widget, name)), c.Address(sym::CaptionWidget_Name));
  widget->text_definition = TextTableRoot(c, kCommonTextTableId);
  widget->label = 0;
  MakeEmpty(CaptionTextOf(widget));
  AssignString(c, CaptionTextOf(widget), text);
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  widget->base_offset = MakeVec2(neutral, neutral);
  ReleaseString(c, text);
  return widget;
}

void CaptionWidgetDestructor(GuestContext& c, gp<CaptionWidget> widget) {
  widget->widget.group.task.vtable = c.Address(sym::CaptionWidget_vtable);
  ReleaseString(c, CaptionTextOf(widget));
  WidgetDestructor(c, widget.at<Widget>());
}

// The label sits by the caption's extent, the position node by the width,
// the line height and the base offset.
void RefreshCaptionWidget(GuestContext& c, gp<CaptionWidget> widget) {
  const gp<TextLabel> label(widget->label);
  // A build that had no room for the label has nothing to lay out.
  if (!label) return;
  const gp<void> font(widget->font);
  const float k = ImageFloat(c, sym::TextCentreFactor);

  const float h = FontLineHeight(c, font);
  const Vec2 extent = MeasureWidgetText(c, font, CaptionTextOf(widget));
  const float w = extent.x.get();
  const float height = extent.y.get();
  c.CallVirtual(widget, kWidgetSlotSetSize,
                ByValue<Vec2>{MakeVec2(w, height - ImageFloat(c, sym::WidgetDefaultSize))});
  PlaceTextLabel(c, label, w * k, height * k, CaptionTextOf(widget));

  const float width = widget->widget.size.x.get();
  PlaceDisplayNode(widget.at<Widget>(), width * k + widget->base_offset.x.get(),
                   h * ImageFloat(c, sym::LineHeightFactor) + widget->base_offset.y.get());
}

// The node's place from the build stands until the next caption change.
void BuildCaptionWidget(GuestContext& c, gp<CaptionWidget> widget) {
  BuildWidget(c, widget.at<Widget>());
  const gp<TextLabel> label =
      NewWidgetTextLabel(c, widget->text_definition.get(), ImageFloat(c, sym::WidgetRestOffset));
  widget->label = label.address();
  widget->font = label ? label->font.get() : 0;
  RefreshCaptionWidget(c, widget);
  if (label) AppendToDisplayNode(widget.at<Widget>(), label.at<Task>());
  PlaceDisplayNode(widget.at<Widget>(), widget->base_offset.x.get(),
                   widget->base_offset.y.get() + ImageFloat(c, sym::WidgetDefaultSize));
}

// An empty caption slides the widget out and keeps the last caption, size
// and label. Takes the text by value.
void SetCaption(GuestContext& c, gp<CaptionWidget> widget, gp<GuestString> text) {
  if (text->size != 0) {
    AssignString(c, CaptionTextOf(widget), text);
    RefreshCaptionWidget(c, widget);
    ShowWidget(c, widget.at<Widget>());
  } else {
    HideWidget(c, widget.at<Widget>());
  }
  ReleaseString(c, text);
}

XRT_GUEST_ROUTINE(sym::CaptionWidget_CaptionWidget, CaptionWidgetConstructor);
XRT_GUEST_ROUTINE(sym::CaptionWidget_Destructor, CaptionWidgetDestructor);
XRT_GUEST_ROUTINE(sym::CaptionWidget_DeletingDestructor, DeleteWithBody<CaptionWidgetDestructor>);
XRT_GUEST_ROUTINE(sym::CaptionWidget_Refresh, RefreshCaptionWidget);
XRT_GUEST_ROUTINE(sym::CaptionWidget_Build, BuildCaptionWidget);
XRT_GUEST_ROUTINE(sym::CaptionWidget_SetCaption, SetCaption);

}  // namespace orvane::main_image
