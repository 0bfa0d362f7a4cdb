#pragma once
// The labels that borrow their font from the widget that shows them (the
// menu container's item widget and the widget classes' shared-font label)
// keep the engine's text label's fields at its places, so the text label's
// text setters, measure and draw serve them. What they do apart: they draw
// in a colour they write into the shared font first, and their destruction
// leaves the font to its owner.

#include "generated/default/text/font.h"
#include "generated/default/widgets/text_label.h"

namespace orvane::main_image {

template <typename Label>
constexpr bool HasTextLabelFields() {
  return offsetof(Label, font) == offsetof(TextLabel, font) && offsetof(Label, text) == offsetof(TextLabel, text) &&
         offsetof(Label, spacing) == offsetof(TextLabel, spacing) &&
         offsetof(Label, position) == offsetof(TextLabel, position);
}

template <typename Label>
gp<GuestString> BorrowedLabelText(gp<Label> label) {
  static_assert(HasTextLabelFields<Label>());
  return label.template at<GuestString>(offsetof(Label, text));
}

// The font is shared: the label sets its colour right before it draws.
template <typename Label>
void DrawBorrowedLabel(GuestContext& c, gp<Label> label, uint32_t colour) {
  static_assert(HasTextLabelFields<Label>());
  gp<FontBase>(label->font)->colour = colour;
  c.Call(sym::TextLabel_Draw, label);
}

// The text is freed, the children of both lists deleted; the font stays
// with its owner.
template <typename Label>
void DestroyBorrowedLabel(GuestContext& c, gp<Label> label, DataSymbol vtable) {
  label->layer.group.task.vtable = c.Address(vtable);
  ReleaseWideString(c, BorrowedLabelText(label));
  const gp<TaskGroup> group = label.template at<TaskGroup>();
  c.Call(sym::TaskList_DeleteAll, ParallelOf(group));
  c.Call(sym::TaskList_DeleteAll, SequenceOf(group));
  label->layer.group.task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace orvane::main_image
