// The shared-font label: construction, its texts and their measure (the
// engine's text label's), its untinted draw and its destruction, which
// leaves the font to the widget that owns it.

#include "generated/default/widgets/shared_font_label.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/borrowed_font_label.h"

namespace orvane::main_image {
namespace {

// The code is a text label that draws with a font it does not own. Setting the text and measuring
// it are passed to the engine's text label routines, while drawing and destruction go through the
// borrowed-label helpers. The constructor must run first, as it stores the font's address and
// makes the empty text the other operations work on.
constexpr uint32_t kUntinted = 0xFFFFFFFF;

void SetSharedFontLabelText(GuestContext& c, gp<SharedFontLabel> label, gp<GuestString> text) {
  c.Call(sym::TextLabel_SetText, label, text);
}

void UpdateSharedFontLabelSize(GuestContext& c, gp<SharedFontLabel> label) {
  c.Call(sym::TextLabel_UpdateSize, label);
}

void DrawSharedFontLabel(GuestContext& c, gp<SharedFontLabel> label) { DrawBorrowedLabel(c, label, kUntinted); }

void SharedFontLabelDestructor(GuestContext& c, gp<SharedFontLabel> label) {
  // The label's own table is passed along because the helper is shared and has to be told which
  // label it is destroying.
  DestroyBorrowedLabel(c, label, sym::SharedFontLabel_vtable);
}

}  // namespace

// The layer starts hidden and empty.
gp<SharedFontLabel> SharedFontLabelConstructor(GuestContext& c, gp<SharedFontLabel> label, gp<void> font,
                                               ByValue<Vec2> spacing) {
  c.Call(sym::Layer_Layer, label);
  // Follows the layer's constructor, so that the label's draw and destructor are the ones reached
  // through the table.
  label->layer.group.task.vtable = c.Address(sym::SharedFontLabel_vtable);
  // Only the address is kept, so the font has to outlive each use the label makes of it.
  label->font = font.address();
  label->spacing = spacing.value;
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  label->position.x = neutral;
  label->position.y = neutral;
  // Gives the label a valid empty wide string, so it can be measured, drawn or destroyed before a
  // text is set.
  MakeEmptyWide(BorrowedLabelText(label));
  return label;
}

void SetSharedFontLabelUtf8(GuestContext& c, gp<SharedFontLabel> label, gp<GuestString> text) {
  c.Call(sym::TextLabel_SetTextUtf8, label, text);
}

XRT_GUEST_ROUTINE(sym::SharedFontLabel_SharedFontLabel, SharedFontLabelConstructor);
XRT_GUEST_ROUTINE(sym::SharedFontLabel_SetText, SetSharedFontLabelText);
XRT_GUEST_ROUTINE(sym::SharedFontLabel_SetTextUtf8, SetSharedFontLabelUtf8);
XRT_GUEST_ROUTINE(sym::SharedFontLabel_UpdateSize, UpdateSharedFontLabelSize);
XRT_GUEST_ROUTINE(sym::SharedFontLabel_Draw, DrawSharedFontLabel);
XRT_GUEST_ROUTINE(sym::SharedFontLabel_Destructor, SharedFontLabelDestructor);
XRT_GUEST_ROUTINE(sym::SharedFontLabel_DeletingDestructor, DeleteWithBody<SharedFontLabelDestructor>);

}  // namespace orvane::main_image
