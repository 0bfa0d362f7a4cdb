/*
 * Keeps one wide text and draws it in a font that the label deletes with itself. A new text runs
 * from SetLabelTextUtf8 through the conversion to SetLabelText, which stores it and has UpdateSize
 * measure it into the layer's width and height. Measuring and drawing work on a fresh copy from
 * CopyText, so the stored text stays whole. The font must be there before a text is given or
 * drawn, because both steps use it without a test.
 */
#include "generated/default/widgets/text_label.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

gp<GuestString> TextOfLabel(gp<TextLabel> label) { return label.at<GuestString>(offsetof(TextLabel, text)); }

// A by-value copy of the label's text in `copy`.
void CopyText(GuestContext& c, gp<TextLabel> label, gp<GuestString> copy) {
  const gp<GuestString> text = TextOfLabel(label);
  // The frame's memory holds no string yet, so it is made an empty one before text is assigned to
  // it.
  MakeEmptyWide(copy);
  AssignWideUnits(c, copy, WideTextOf(text), text->size);
}

// The layer's size is a stored result, so code that alters the text or the spacing has to call
// this afterwards.
void UpdateSize(GuestContext& c, gp<TextLabel> label) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize + sizeof(Vec2));
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<Vec2> extent = frame.Alloc<Vec2>();
  CopyText(c, label, copy);
  MeasureWideText(c, Hidden<Vec2>{extent}, gp<void>(label->font), copy, ByValue<Vec2>{label->spacing});
  label->layer.width = extent->x.get();
  label->layer.height = extent->y.get();
}

void DrawLabel(GuestContext& c, gp<TextLabel> label) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  CopyText(c, label, copy);
  DrawWideText(c, gp<void>(label->font), ByValue<Vec2>{label->position}, copy, ByValue<Vec2>{label->spacing});
}

void GetPosition(GuestContext&, Hidden<Vec2> result, gp<TextLabel> label) {
  *result.destination = label->position;
}

void SetPosition(GuestContext&, gp<TextLabel> label, ByValue<Vec2> position) { label->position = position.value; }

float GetFontFloat(GuestContext&, gp<TextLabel> label) { return gp<FontBase>(label->font)->value; }
void SetFontFloat(GuestContext&, gp<TextLabel> label, float value) { gp<FontBase>(label->font)->value = value; }

// A font of 0 is passed over. The base class's table is put in last, once the font, the text and
// the group's lists are gone.
void TextLabelDestructor(GuestContext& c, gp<TextLabel> label) {
  label->layer.group.task.vtable = c.Address(sym::TextLabel_vtable);
  if (const gp<void> font(label->font); font) c.CallVirtual(font, kTaskSlotDeletingDestructor, kDeleteObject);
  ReleaseWideString(c, TextOfLabel(label));
  DestroyGroupLists(c, label.at<TaskGroup>());
  label->layer.group.task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace

gp<TextLabel> TextLabelConstructor(GuestContext& c, gp<TextLabel> label, gp<void> font, ByValue<Vec2> spacing) {
  LayerConstructor(c, label.at<Layer>());
  label->layer.group.task.vtable = c.Address(sym::TextLabel_vtable);
  // From here the label owns the font, and the creator must not delete it.
  label->font = font.address();
  MakeEmptyWide(TextOfLabel(label));
  label->spacing = spacing.value;
  const float zero = ImageFloat(c, sym::ZeroFloat);
  label->position.x = zero;
  label->position.y = zero;
  return label;
}

void SetLabelTextUtf8(GuestContext& c, gp<TextLabel> label, gp<GuestString> text) {
  // Two strings are needed: copy is handed to the conversion, and wide to SetLabelText, which
  // releases it. The caller's text came by value, so it is released here too.
  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<GuestString> wide = frame.Alloc<GuestString>();
  CopyString(c, copy, text);
  c.Call(sym::Utf8ToWide, wide, copy);
  SetLabelText(c, label, wide);
  ReleaseString(c, text);
}

// text is released at the end, so it must not be the label's own string.
void SetLabelText(GuestContext& c, gp<TextLabel> label, gp<GuestString> text) {
  AssignWideUnits(c, TextOfLabel(label), WideTextOf(text), text->size);
  UpdateSize(c, label);
  ReleaseWideString(c, text);
}

XRT_GUEST_ROUTINE(sym::TextLabel_TextLabel, TextLabelConstructor);
XRT_GUEST_ROUTINE(sym::TextLabel_SetTextUtf8, SetLabelTextUtf8);
XRT_GUEST_ROUTINE(sym::TextLabel_SetText, SetLabelText);
XRT_GUEST_ROUTINE(sym::TextLabel_UpdateSize, UpdateSize);
XRT_GUEST_ROUTINE(sym::TextLabel_GetPosition, GetPosition);
// Three guest entry points share one body, for the position getter as for the setter.
XRT_GUEST_ROUTINE(sym::TextLabel_GetPositionTwin1, GetPosition);
XRT_GUEST_ROUTINE(sym::TextLabel_GetPositionTwin2, GetPosition);
XRT_GUEST_ROUTINE(sym::TextLabel_GetFontFloat, GetFontFloat);
XRT_GUEST_ROUTINE(sym::TextLabel_SetFontFloat, SetFontFloat);
XRT_GUEST_ROUTINE(sym::TextLabel_SetPosition, SetPosition);
XRT_GUEST_ROUTINE(sym::TextLabel_SetPositionTwin1, SetPosition);
XRT_GUEST_ROUTINE(sym::TextLabel_SetPositionTwin2, SetPosition);
XRT_GUEST_ROUTINE(sym::TextLabel_Draw, DrawLabel);
XRT_GUEST_ROUTINE(sym::TextLabel_Destructor, TextLabelDestructor);
XRT_GUEST_ROUTINE(sym::TextLabel_DeletingDestructor, DeleteWithBody<TextLabelDestructor>);

}  // namespace orvane::main_image
