// The text panel: construction, switching it on and off, its build and its
// destruction.

#include "generated/default/widgets/text_panel.h"

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/text_label.h"
#include "generated/default/widgets/widget_labels.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kPanelTypeWord = 7;
constexpr uint32_t kPanelFontTable = 1;
// Stored positive and negated when the display node is placed, so a larger origin moves the node
// further in the negative direction.
constexpr int32_t kPanelOriginX = 200;
constexpr int32_t kPanelOriginY = 100;
// Opaque, red 0xFF, green 0x60, blue 0x40.
constexpr uint32_t kPanelColour = 0xFF6040FF;

gp<GuestString> PanelTextOf(gp<TextPanel> panel) { return panel.at<GuestString>(offsetof(TextPanel, text)); }

// The label and the font it draws with; false, with neither, when the heap
// has no room for both.
bool MakePanelLabel(GuestContext& c, gp<TextPanel> panel) {
  // The panel's record has no word for its font scale: the scale is only
  // worked out here, for the font.
  const float scale = ImageFloat(c, sym::TextPanel_FontScale);
  // The font is only asked for once the label has room, so a font of 0 covers both failures.
  const gp<TextLabel> label = GuestNew<TextLabel>(c, sizeof(TextLabel));
  const gp<void> font = label ? GuestNew(c, sizeof(Font)) : gp<void>();
  if (!font) {
    // The label is still raw memory with no constructor run, so its storage is freed without a
    // destructor.
    GuestDelete(c, label.address());
    return false;
  }
  c.Call(sym::CreateSpriteFromDefinition, font, panel->font_table.get(),
         ImageFloat(c, sym::TextPanel_FontSizeFactor) * scale);
  // Kept for the build's own use; the label constructed next takes ownership of the font.
  panel->font = font.address();
  const float d = ImageFloat(c, sym::ZeroFloat);
  c.Call(sym::TextLabel_TextLabel, label, font, ByValue<Vec2>{MakeVec2(d, d)});
  panel->label = label.address();
  return true;
}

void TextPanelDestructor(GuestContext& c, gp<TextPanel> panel) {
  panel->widget.group.task.vtable = c.Address(sym::TextPanel_vtable);
  // Only the panel's own text is released here. The font belongs to the label, and the build hung
  // the label in the display node.
  ReleaseString(c, PanelTextOf(panel));
  c.Call(sym::Widget_Destructor, panel);
}

}  // namespace

gp<TextPanel> TextPanelConstructor(GuestContext& c, gp<TextPanel> panel, gp<GuestString> text) {
  c.Call(sym::Widget_Widget, panel, uint32_t{0}, uint32_t{1});
  panel->widget.group.task.vtable = c.Address(sym::TextPanel_vtable);
  // The string has to be a valid empty one before AssignString can replace its contents further
  // down.
  MakeEmpty(PanelTextOf(panel));
  panel->origin_x = kPanelOriginX;
  panel->origin_y = kPanelOriginY;
  panel->widget.name_word = kPanelTypeWord;
  AssignText(c, panel.at<GuestString>(offsetof(Widget, name)), c.Address(sym::TextPanel_Name));

  panel->font_table = TextTableRoot(c, kPanelFontTable);
  panel->label = 0;

  // The panel keeps a copy, so the caller's by-value text can be released at once.
  AssignString(c, PanelTextOf(panel), text);
  ReleaseString(c, text);
  return panel;
}

void SetTextPanelActive(GuestContext& c, gp<TextPanel> panel, int32_t on) {
  c.Call(on ? sym::Widget_Show : sym::Widget_Hide, panel);
}

void BuildTextPanel(GuestContext& c, gp<TextPanel> panel) {
  // The base build comes first; the label is later appended to the widget's display node.
  c.Call(sym::Widget_Build, panel);

  // A panel the heap has no room for a label for shows no text.
  if (MakePanelLabel(c, panel)) {
    gp<FontBase>(panel->font)->colour = kPanelColour;

    const Vec2 extent = MeasureWidgetText(c, gp<void>(panel->font), PanelTextOf(panel));
    const float factor = ImageFloat(c, sym::TextPanel_SizeFactor);
    const Vec2 size = MakeVec2(extent.x * factor, extent.y * factor);
    // One vector serves twice: the measured extent times the factor is both the widget's size and
    // the label's position.
    c.CallVirtual(panel, kWidgetSlotSetSize, ByValue<Vec2>{size});
    const gp<TextLabel> label(panel->label);
    c.CallVirtual(label, kLayerSlotSetPosition, ByValue<Vec2>{size});

    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    // SetTextUtf8 releases the string it gets, so it is given a copy and the panel's text remains
    // for the destructor.
    CopyString(c, copy, PanelTextOf(panel));
    c.Call(sym::TextLabel_SetTextUtf8, label, copy);
    label->layer.group.task.hidden = 0;
    AppendToDisplayNode(panel.at<Widget>(), label.at<Task>());
  }

  // This runs with or without a label. The origin of 200 and 100 places the node at -200 and -100.
  PlaceDisplayNode(panel.at<Widget>(), static_cast<float>(SubWrap(0, panel->origin_x.get())),
                   static_cast<float>(SubWrap(0, panel->origin_y.get())));
}

XRT_GUEST_ROUTINE(sym::TextPanel_TextPanel, TextPanelConstructor);
XRT_GUEST_ROUTINE(sym::TextPanel_SetActive, SetTextPanelActive);
XRT_GUEST_ROUTINE(sym::TextPanel_Build, BuildTextPanel);
XRT_GUEST_ROUTINE(sym::TextPanel_Destructor, TextPanelDestructor);
XRT_GUEST_ROUTINE(sym::TextPanel_DeletingDestructor, DeleteWithBody<TextPanelDestructor>);

}  // namespace orvane::main_image
