// The step value panel.
//
// Sections:
//   [construction]  the panel's fields and texts
//   [build]         its drawables from the text table and the overlay's definition
//   [layout]        size and label positions from the measured texts
//   [destruction]
//   [showing]       display time, colour, placing, the slide out
//   [input]         the playing controller's buttons and the loader's word
//   [value]         the value text and the popup of the value left
//   [step]          popups drifting and fading, the display timer

#include "generated/default/play/step_value_panel.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/screen_settings.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/widget_labels.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kPanelLabelSize = 128;
constexpr uint32_t kPanelSpriteSize = 92;
constexpr uint32_t kPanelFourPartSize = 144;
constexpr uint32_t kPanelItemSize = 556;
constexpr uint32_t kPanelNameLength = 12;
constexpr int32_t kPanelNameWord = 7;
constexpr uint32_t kPanelTextTableId = 1;
constexpr int32_t kPanelOffsetX = 260;
constexpr int32_t kPanelOffsetY = 280;
constexpr int32_t kPanelAlternativeOffsetY = 450;
// Counted in calls of UpdateStepValueWidget. ShowStepValueWidget stores 120, the next 120 updates
// count it down to 0, and the update after those starts hiding the panel.
constexpr int32_t kPanelDisplayFrames = 120;
// The fade starts only once the count is below zero, so a popup keeps its full alpha for 21
// updates (20 down to 0) and begins to fade on the 22nd.
constexpr int32_t kPanelPopupHold = 20;
constexpr int32_t kPanelBaseEntryWord = 192;
// Colour words hold red, green, blue and alpha from the top byte down, so this is opaque black.
// The popup fade relies on alpha being the low byte.
constexpr uint32_t kPanelShadowColour = 0x000000FF;
// The named item's parameter area lies in the item at its +16 (it is not
// a pointer there).
constexpr uint32_t kPanelItemParameterNode = 16;

// Buttons of the controller's event word.
constexpr uint32_t kPanelShowButtons = 0x00FFCFF3;
// This bit and the two below also lie in kPanelShowButtons, so a press that changes the value
// shows the panel as well.
constexpr uint32_t kPanelDownButton = 0x00004000;
constexpr uint32_t kPanelUpButton = 0x00008000;
constexpr uint32_t kPanelMiddleButton = 0x00000800;

// There is no null test here, so the address has to be valid. For a sprite that may be missing,
// test its address before adding the field offset, as MakeValuePopup does.
uint32_t PanelWord(uint32_t address) { return gp<be<uint32_t>>(address)->get(); }

gp<TaskGroup> PanelGroup(gp<StepValueWidget> panel) { return panel.at<TaskGroup>(); }

// The address points straight into the vector's storage. Appending can move that storage and
// erasing shifts later entries down, so fetch the entry again after either.
gp<ValuePopup> PopupEntry(gp<StepValueWidget> panel, uint32_t i) {
  return gp<ValuePopup>(panel->popups.first + i * uint32_t(sizeof(ValuePopup)));
}

uint32_t PopupEntries(gp<StepValueWidget> panel) {
  return (panel->popups.last - panel->popups.first) / uint32_t(sizeof(ValuePopup));
}

// The table holds one 4-byte text key address per value and is indexed without a range check.
// SetStepValue swaps an out-of-range value for the middle one before it calls this.
uint32_t StepKeyOf(GuestContext& c, int32_t value) {
  return PanelWord(c.Address(sym::StepKeyTable) + 4 * uint32_t(value));
}

// The picture turned by an odd number of quarter turns.
bool PanelAlternativeLayout(GuestContext& c) {
  return (TheSaveData(c)->screen_settings->quarter_b & kNarrowPanelPlacement) != 0;
}

// The label's text := a copy of `text` (the label takes it by value).
void SetPanelLabelText(GuestContext& c, uint32_t label, gp<GuestString> text) {
  // A label that could not be allocated is stored as 0, so the callers can pass label words
  // without testing them. The label receives a temporary copy, which leaves the panel's own string
  // intact for later measuring.
  if (!label) return;
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  MakeEmpty(copy);
  AssignString(c, copy, text);
  c.Call(sym::TextLabel_SetTextUtf8, label, copy);
}

void SetPartHidden(uint32_t task, uint8_t hidden) {
  if (task) gp<Task>(task)->hidden = hidden;
}

// A text label drawing with a new sprite made from the definition root at
// `scale`. A label that could not be allocated leaves both words as they
// were; a sprite that could not be, gives a label without one.
void MakePanelTextPart(GuestContext& c, gp<StepValueWidget> panel, DataSymbol scale, be<uint32_t>& label_word,
                  be<uint32_t>& sprite_word) {
  // The label is allocated first, so when that fails no sprite is made that would have no owner.
  const gp<void> label = GuestNew(c, kPanelLabelSize);
  if (label) {
    const gp<void> sprite = GuestNew(c, kPanelSpriteSize);
    if (sprite) c.Call(sym::CreateSpriteFromDefinition, sprite, panel->definition_root.get(), ImageFloat(c, scale));
    sprite_word = sprite.address();
    const float zero = ImageFloat(c, sym::ZeroFloat);
    c.Call(sym::TextLabel_TextLabel, label, sprite, ByValue<Vec2>{MakeVec2(zero, zero)});
  }
  // This runs on both paths, so a failed allocation stores 0 here. The null checks in the text,
  // placing and hiding helpers depend on that 0.
  label_word = label.address();
}

void AppendToPanelNode(gp<StepValueWidget> panel, uint32_t drawable) {
  const gp<DisplayNode> node = DisplayNodeOf(panel.at<Widget>());
  // A part that was not allocated is skipped and the rest keep their order. Parts are drawn in the
  // order in which they are appended.
  if (node && drawable) LinkAtTail(node.at<TaskList>(), gp<Task>(drawable));
}

void PlacePanelNode(gp<StepValueWidget> panel) {
  const gp<DisplayNode> node = DisplayNodeOf(panel.at<Widget>());
  if (!node) return;
  // The offsets are stored positive and applied negated: the constructor's 260 and 280 place the
  // node at (-260, -280). Changing an offset has no effect until this runs again.
  const Vec2 at = MakeVec2(static_cast<float>(-panel->offset_x), static_cast<float>(-panel->offset_y));
  node->position = at;
  node->second_position = at;
}

// The extent of a text in a sprite; a sprite that could not be made
// measures nothing.
Vec2 MeasurePanelText(GuestContext& c, uint32_t sprite, gp<GuestString> text) {
  if (!sprite) {
    const float zero = ImageFloat(c, sym::ZeroFloat);
    return MakeVec2(zero, zero);
  }
  return MeasureWidgetText(c, gp<void>(sprite), text);
}

void PlacePanelLabel(GuestContext& c, uint32_t label, float x, float y) {
  if (label) SetPositionOf(c, gp<Task>(label), x, y);
}

// White at the middle value, bluish below it, reddish above it.
uint32_t StepValueColour(int32_t value) {
  // Each step away from 4 moves t by 16. Value 3 gives t = -16 and the colour 0xEFEFFFFF, with red
  // and green lowered; value 6 gives t = 32 and 0xFFDFDFFF, with green and blue lowered. The byte
  // masks would wrap from value 20 up and from -12 down, where the colour jumps back to white.
  const int32_t t = SubWrap(MulWrap(16, value), 64);
  const uint32_t low = uint32_t(AddWrap(255, t)) & 0xFF;
  const uint32_t high = uint32_t(SubWrap(255, t)) & 0xFF;
  if (t < 0) return low << 24 | low << 16 | 0xFF00 | 0xFF;
  return 0xFF000000 | high << 16 | high << 8 | 0xFF;
}

// The hide animator removes itself from the panel's second list when its
// slide is over, while the panel still holds its address: once it is no
// longer in that list, the panel lets go of it, so that nothing is written
// into the freed animator.
void ForgetFinishedSlide(gp<StepValueWidget> panel) {
  const uint32_t animator = panel->widget.hide_animator;
  if (!animator) return;
  // Only addresses are compared, and the animator itself is never read, because it may already
  // have been freed when this runs.
  for (gp<Task> task = ParallelOf(PanelGroup(panel))->head; task; task = task->next) {
    if (task.address() == animator) return;
  }
  panel->widget.hide_animator = 0;
}

// The popup of the value that was left: a label on a sprite of the value's
// colour, at the value label's place, drawn after everything else. Without
// a display node, or when its label or sprite cannot be allocated, there is
// no popup.
void MakeValuePopup(GuestContext& c, gp<StepValueWidget> panel) {
  const gp<DisplayNode> node = DisplayNodeOf(panel.at<Widget>());
  if (!node) return;
  const gp<be<uint32_t>> sprite = GuestNew<be<uint32_t>>(c, kPanelSpriteSize);
  if (!sprite) return;
  c.Call(sym::CreateSpriteFromDefinition, sprite, panel->definition_root.get(), ImageFloat(c, sym::OneFloat));
  // The value sprite still has the colour of the value being left, because SetStepValue recolours
  // it only in its last step, through ShowStepValueWidget.
  if (const uint32_t value_sprite = panel->value_sprite) {
    *gp<be<uint32_t>>(sprite.address() + kSpriteColour) = PanelWord(value_sprite + kSpriteColour);
  }
  const gp<Task> label = GuestNew<Task>(c, kPanelLabelSize);
  if (!label) {
    // No label has taken the sprite yet, so it has to be freed here by hand.
    GuestDelete(c, sprite.address());
    return;
  }
  const float zero = ImageFloat(c, sym::ZeroFloat);
  c.Call(sym::TextLabel_TextLabel, label, sprite, ByValue<Vec2>{MakeVec2(zero, zero)});
  {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    MakeEmpty(text);
    // The text comes from previous_value, so the popup has to be made before SetStepValue
    // overwrites that field.
    LookUpTextInto(c, text, StepKeyOf(c, panel->previous_value), c.Address(sym::StepValueWidget_PopupSection));
    c.Call(sym::TextLabel_SetTextUtf8, label, text);
  }
  // The place is read before the new value's layout moves the value label, so the popup starts
  // exactly where the old text stood.
  if (const uint32_t value_label = panel->value_label) {
    const Vec2 at = QuerySlot<Vec2>(c, gp<Task>(value_label), kLayerSlotPosition);
    SetPositionOf(c, label, at.x, at.y);
  }
  label->hidden = 0;

  // The library's push_back, in line; without room for the entry the label
  // goes again and there is no popup.
  ValuePopup entry;
  entry.label = label.address();
  entry.sprite = sprite.address();
  entry.hold = kPanelPopupHold;
  // The record is stored before the label joins the display list. If the append fails, no list
  // holds the label yet and it can be deleted at once.
  if (!xrt::containers::AppendElement(c, kImageHeap, panel.at<GuestVector>(offsetof(StepValueWidget, popups)),
                                      {reinterpret_cast<const uint8_t*>(&entry), sizeof(entry)})) {
    c.CallVirtual(label, kTaskSlotDeletingDestructor, kDeleteObject);
    return;
  }
  // From here on the label is in two places: the display list, which will delete it, and the popup
  // vector, which UpdateStepValueWidget uses to move and fade it.
  LinkAtTail(node.at<TaskList>(), label);
}

// Closes the gap by moving the later entries down one place, which keeps their order; erasing
// entry 1 of 3 moves one entry, and erasing the last moves none. Only the record goes: the label
// and sprite are not touched, so the caller has to arrange the label's end.
void EraseValuePopup(GuestContext& c, gp<StepValueWidget> panel, uint32_t i) {
  const uint32_t at = PopupEntry(panel, i).address();
  const uint32_t next = at + uint32_t(sizeof(ValuePopup));
  const uint32_t last = panel->popups.last;
  std::memmove(c.base + at, c.base + next, last - next);
  panel->popups.last = last - uint32_t(sizeof(ValuePopup));
}

}  // namespace

// [construction]

void StepValueWidgetConstructor(GuestContext& c, gp<StepValueWidget> panel) {
  // The base constructor runs first and the panel's own virtual table is written after it, so that
  // the panel's table is the one that stays.
  c.Call(sym::Widget_Widget, panel, uint32_t{0}, uint32_t{1});
  panel->widget.group.task.vtable = c.Address(sym::StepValueWidget_vtable);
  const float one = ImageFloat(c, sym::OneFloat);
  panel->pair_b = MakeVec2(one, one);
  panel->pair_a = MakeVec2(ImageFloat(c, sym::StepPanelPairX), ImageFloat(c, sym::StepPanelPairY));
  // Both strings and the vector have to be in a valid empty state before the lookups below fill
  // them, and the destructor releases all three.
  MakeEmpty(panel.at<GuestString>(offsetof(StepValueWidget, caption_text)));
  MakeEmpty(panel.at<GuestString>(offsetof(StepValueWidget, value_text)));
  ConstructVector(c, panel.at<GuestVector>(offsetof(StepValueWidget, popups)));
  panel->offset_x = kPanelOffsetX;
  panel->offset_y = kPanelOffsetY;

  panel->widget.name_word = kPanelNameWord;
  AssignChars(c, panel.at<GuestString>(offsetof(StepValueWidget, widget.name)),
              c.Address(sym::StepValueWidget_Name), kPanelNameLength);
  // Kept for the panel's lifetime, because sprites are made from it in the build and again for
  // each later popup.
  panel->definition_root = TextTableRoot(c, kPanelTextTableId);
  // The labels are made only by the build. Until then these zeros let the helpers skip them.
  panel->caption_label = 0;
  panel->value_label = 0;
  panel->shadow_label = 0;

  LookUpTextInto(c, panel.at<GuestString>(offsetof(StepValueWidget, caption_text)),
                 c.Address(sym::StepValueWidget_CaptionKey), 0);
  LookUpTextInto(c, panel.at<GuestString>(offsetof(StepValueWidget, value_text)),
                 c.Address(sym::StepValueWidget_ValueKey), 0);

  panel->named_item = 0;
  panel->four_part = 0;
  panel->display_timer = 0;
  // Both values start equal, so the first animated change shows the middle value as the one being
  // left.
  panel->value = kMiddleStep;
  panel->previous_value = panel->value.get();
}

// [build]

void BuildStepValueWidget(GuestContext& c, gp<StepValueWidget> panel) {
  c.Call(sym::Widget_Build, panel);
  if (const uint32_t base_item = panel->widget.named_item) {
    if (const uint32_t entry = FirstItemEntry(base_item)) {
      *gp<be<int32_t>>(entry + kItemEntryWord512) = kPanelBaseEntryWord;
    }
  }

  MakePanelTextPart(c, panel, sym::StepPanelCaptionScale, panel->caption_label, panel->caption_sprite);
  // The value and its shadow use the same scale and later get the same text, so the shadow matches
  // the value's shape and differs only in colour and position.
  MakePanelTextPart(c, panel, sym::OneFloat, panel->value_label, panel->value_sprite);
  MakePanelTextPart(c, panel, sym::OneFloat, panel->shadow_label, panel->shadow_sprite);
  if (const uint32_t shadow = panel->shadow_sprite) *gp<be<uint32_t>>(shadow + kSpriteColour) = kPanelShadowColour;

  // Layout can run before the labels have their texts, because it measures the panel's own strings
  // with the sprites. The sprites do have to exist by now, or the texts measure as zero.
  LayoutStepValueWidget(c, panel);

  SetPanelLabelText(c, panel->caption_label, panel.at<GuestString>(offsetof(StepValueWidget, caption_text)));
  SetPanelLabelText(c, panel->shadow_label, panel.at<GuestString>(offsetof(StepValueWidget, value_text)));
  SetPanelLabelText(c, panel->value_label, panel.at<GuestString>(offsetof(StepValueWidget, value_text)));
  SetPartHidden(panel->caption_label, 0);
  SetPartHidden(panel->value_label, 0);
  SetPartHidden(panel->shadow_label, 0);

  // The named item belongs to the four-part object: without one, neither.
  const gp<void> four_part = GuestNew(c, kPanelFourPartSize);
  if (four_part) {
    c.Call(sym::FourPartObject_FourPartObject, four_part);
    // The four-part object is built from the stage overlay's definition, not from the panel's
    // definition_root, so the overlay has to exist when the panel is built.
    c.Call(sym::BuildObjectsFromDefinition, four_part, TheFrontEndRoot(c)->stage_overlay->definition_root.get());
    SetPartHidden(four_part.address(), 0);
  }
  panel->four_part = four_part.address();

  const gp<void> item = four_part ? GuestNew(c, kPanelItemSize) : gp<void>();
  if (item) {
    {
      StackFrame frame(c.ctx, c.base, kFrameStringSize);
      const gp<GuestString> name = frame.Alloc<GuestString>();
      c.Call(sym::std_string_from_cstring, name, c.Address(sym::StepValueWidget_ItemName));
      c.Call(sym::NamedItem_NamedItem, item, four_part, name);
    }
    c.Call(sym::ReadParameterBlock, item.address() + kPanelItemParameterNode,
           c.Address(sym::StepValueWidget_ItemBlock), uint32_t{0});
    SetPartHidden(item.address(), 0);
    if (const uint32_t entry = FirstItemEntry(item.address())) {
      *gp<uint8_t>(entry + kItemEntryShown) = 1;
      *gp<be<float>>(entry + kItemEntryPosition) = ImageFloat(c, sym::StepPanelItemX);
      *gp<be<float>>(entry + kItemEntryPosition + 4) = ImageFloat(c, sym::StepPanelItemY);
    }
  }
  panel->named_item = item.address();

  // The drawing order.
  AppendToPanelNode(panel, panel->caption_label);
  // The shadow goes in ahead of the value label so that the value is drawn over it. Swapped, the
  // shadow would cover the value.
  AppendToPanelNode(panel, panel->shadow_label);
  AppendToPanelNode(panel, panel->value_label);
  AppendToPanelNode(panel, panel->four_part);
  AppendToPanelNode(panel, panel->named_item);
  PlacePanelNode(panel);
}

// [layout]

void LayoutStepValueWidget(GuestContext& c, gp<StepValueWidget> panel) {
  const Vec2 caption = MeasurePanelText(c, panel->caption_sprite,
                                   panel.at<GuestString>(offsetof(StepValueWidget, caption_text)));
  const Vec2 value = MeasurePanelText(c, panel->value_sprite, panel.at<GuestString>(offsetof(StepValueWidget, value_text)));
  const float w1 = caption.x;
  const float h1 = caption.y;
  const float w2 = value.x;
  const float h2 = value.y;

  const float heights = Single(h1 + h2);
  // The width follows the caption alone, while the height covers both lines. A value text wider
  // than the caption does not widen the panel.
  const Vec2 size = MakeVec2(Single(w1 + ImageFloat(c, sym::StepPanelWidthMargin)),
                             Single(ImageFloat(c, sym::StepPanelHeightMargin) + heights));
  c.CallVirtual(panel, kWidgetSlotSetSize, ByValue<Vec2>{size});

  const float f = ImageFloat(c, sym::StepPanelAlignment);
  const float x0 = ImageFloat(c, sym::StepPanelAnchorX);
  const float h = Single(f * heights);
  const float w = Single(f * w1);
  const float value_y_term = ImageFloat(c, sym::StepPanelValueY);
  PlacePanelLabel(c, panel->caption_label, Single(x0 - w),
                   Single(Single(ImageFloat(c, sym::StepPanelCaptionY) + h2) - h));
  // Aligns the right edges of value and caption. With a caption 100 wide and a value 30 wide, the
  // value starts 70 to the right of the caption's x, and both end at the same x.
  const float value_x = Single(Single(x0 + Single(w1 - w2)) - w);
  // The term cancels out on paper and leaves -h, so apart from rounding the value's y depends only
  // on the two text heights and the alignment factor.
  const float value_y = Single(value_y_term - Single(value_y_term + h));
  PlacePanelLabel(c, panel->value_label, value_x, value_y);
  PlacePanelLabel(c, panel->shadow_label, Single(value_x + ImageFloat(c, sym::StepPanelShadowX)),
                   Single(value_y + ImageFloat(c, sym::OneFloat)));
}

// [destruction]

void StepValueWidgetDestructor(GuestContext& c, gp<StepValueWidget> panel) {
  panel->widget.group.task.vtable = c.Address(sym::StepValueWidget_vtable);
  // The popups' labels stay children of the display node.
  DestroyVector(c, panel.at<GuestVector>(offsetof(StepValueWidget, popups)));
  ReleaseString(c, panel.at<GuestString>(offsetof(StepValueWidget, value_text)));
  ReleaseString(c, panel.at<GuestString>(offsetof(StepValueWidget, caption_text)));
  // The panel's strings and vector are gone by now. Going back to the plain widget's table keeps
  // virtual calls made by the base destructor away from the panel's own methods.
  panel->widget.group.task.vtable = c.Address(sym::PlainWidget_vtable);
  c.Call(sym::Widget_Destructor, panel);
}

// [showing]

void ShowStepValueWidget(GuestContext& c, gp<StepValueWidget> panel, uint8_t show) {
  // Done ahead of Widget_Show and Widget_Hide, so that the address of a finished slide is dropped
  // before either of them runs.
  ForgetFinishedSlide(panel);
  if (show) {
    c.Call(sym::Widget_Show, panel);
    panel->display_timer = kPanelDisplayFrames;
    if (const uint32_t sprite = panel->value_sprite) {
      *gp<be<uint32_t>>(sprite + kSpriteColour) = StepValueColour(panel->value);
    }
    // Chosen anew at each showing, so a changed screen setting takes effect the next time the
    // panel appears. Only the y offset depends on it.
    panel->offset_y = PanelAlternativeLayout(c) ? kPanelAlternativeOffsetY : kPanelOffsetY;
    PlacePanelNode(panel);
    return;
  }

  c.Call(sym::Widget_Hide, panel);
  panel->display_timer = 0;
}

// [input]

uint8_t HandleStepValueInput(GuestContext& c, gp<StepValueWidget> panel, int32_t controller,
                             gp<be<int32_t>> shared) {
  uint8_t changed = 0;
  // Cleared when the change comes from the loader's word: the value is then taken over without a
  // popup, which is kept for steps made on the controller.
  uint8_t animate = 1;
  // The loader's word wins over the panel's own value.
  if (shared) {
    if (panel->value != shared->get()) {
      changed = 1;
      // Takes the new value, not the old one, so that the next button step shows the loader's
      // value as the one left. With the panel at 4 and the word at 6, both fields become 6 and no
      // popup appears.
      panel->previous_value = shared->get();
      animate = 0;
    }
    panel->value = shared->get();
  }

  // A negative or too large controller index skips only the buttons. The loader's word has already
  // been taken over and is still reported below.
  if (controller >= 0 && uint32_t(controller) < kPadEntries) {
    const uint32_t events = ControllerButtons(c, controller).pressed;
    // Comes before the step, so the value sprite is coloured for the old value, which the popup
    // then copies. It also shows the panel for presses that change nothing, such as up at the
    // highest step.
    if (events & kPanelShowButtons) ShowStepValueWidget(c, panel, 1);
    const int32_t value = panel->value;
    // When several buttons arrive together, down wins over up and up over the middle button. At
    // either end of the range a step leaves the value as it is.
    if (events & kPanelDownButton) {
      if (value > kLowestStep) panel->value = value - 1;
    } else if (events & kPanelUpButton) {
      if (value < kHighestStep) panel->value = value + 1;
    } else if (events & kPanelMiddleButton) {
      panel->value = kMiddleStep;
    }
  }

  uint8_t emit = 1;
  if (shared) {
    // True only when a button moved the value, since the two were made equal above. From 4, up
    // makes the panel 5, writes 5 back to the word and reports a change.
    if (panel->value != shared->get()) {
      *shared = panel->value.get();
      changed = 1;
    } else {
      // The buttons changed nothing, so the text is set again only if the loader's word brought a
      // new value.
      emit = changed;
    }
  } else {
    // Without a word there is nothing to compare with, so the call reports a change and sets the
    // value each time.
    changed = 1;
  }
  if (emit) SetStepValue(c, panel, panel->value, animate);
  return changed;
}

// [value]

void SetStepValue(GuestContext& c, gp<StepValueWidget> panel, int32_t value, uint8_t animate) {
  // The method does not store `value` in the panel. The caller has to set panel->value first,
  // because previous_value here and the colour in ShowStepValueWidget are both taken from that
  // field.
  if (animate) {
    MakeValuePopup(c, panel);
    panel->previous_value = panel->value.get();
  }
  // A value outside the steps is shown with the middle step's text, which keeps the key table
  // lookup in range. The panel's stored value is left unchanged.
  const int32_t index = value < kLowestStep || value > kHighestStep ? kMiddleStep : value;
  LookUpTextInto(c, panel.at<GuestString>(offsetof(StepValueWidget, value_text)), StepKeyOf(c, index), 0);
  // Has to follow the lookup, since it measures the new value text and a different width moves
  // both value labels.
  LayoutStepValueWidget(c, panel);
  SetPanelLabelText(c, panel->shadow_label, panel.at<GuestString>(offsetof(StepValueWidget, value_text)));
  SetPanelLabelText(c, panel->value_label, panel.at<GuestString>(offsetof(StepValueWidget, value_text)));
  // Recolours the value sprite and restarts the display time, so repeated changes keep the panel
  // on screen.
  ShowStepValueWidget(c, panel, 1);
}

// [step]

void UpdateStepValueWidget(GuestContext& c, gp<StepValueWidget> panel) {
  ForgetFinishedSlide(panel);
  const float floor = ImageFloat(c, sym::ZeroFloat);
  const float drift = ImageFloat(c, sym::StepPanelPopupDrift);
  // This is the same image constant that LayoutStepValueWidget adds to the caption's y, so
  // changing it alters both the fade speed and the caption's place.
  const float fade = ImageFloat(c, sym::StepPanelCaptionY);
  // The count is taken again on each pass and the index advances only when an entry stays. After
  // an erase the next popup has moved into slot i, and advancing would skip it for this update.
  for (uint32_t i = 0; i < PopupEntries(panel);) {
    const gp<ValuePopup> popup = PopupEntry(panel, i);
    const gp<Task> label(popup->label);
    const Vec2 at = QuerySlot<Vec2>(c, label, kLayerSlotPosition);
    // The drift applies from the first update on, also while the popup still holds its full alpha.
    SetPositionOf(c, label, at.x, Single(at.y.get() + drift));

    const gp<be<uint32_t>> colour(popup->sprite + kSpriteColour);
    const float alpha = static_cast<float>(colour->get() & 0xFF);
    const float step = popup->hold >= 0 ? floor : fade;
    // Alpha is stored back as a whole number, so fractions are lost on each update. A fade of 2.5
    // would take 255 to 252 and then to 249, which is 3 per update.
    float a = Single(alpha - step);
    if (a < floor) a = floor;
    *colour = (colour->get() & 0xFFFFFF00) | static_cast<uint32_t>(TruncateSaturate(a));
    popup->hold = SubWrap(popup->hold, 1);

    // Tests the value before truncation. A result of 0.5 is stored as alpha 0 but keeps the popup
    // for one more update, which then clamps to zero and ends it.
    if (a == floor) {
      // The display node's list deletes the label at the end of its update.
      label->state = kTaskFinished;
      // The record has to go in this same update. Left in place, it would make the next update use
      // a label that the list has already deleted.
      EraseValuePopup(c, panel, i);
    } else {
      ++i;
    }
  }

  if (panel->display_timer != 0) {
    panel->display_timer = panel->display_timer - 1;
  } else {
    // Runs on each update while the timer stays at 0, not just once when it runs out.
    ShowStepValueWidget(c, panel, 0);
  }
}

XRT_GUEST_ROUTINE(sym::StepValueWidget_StepValueWidget, StepValueWidgetConstructor);
XRT_GUEST_ROUTINE(sym::StepValueWidget_Build, BuildStepValueWidget);
XRT_GUEST_ROUTINE(sym::StepValueWidget_Layout, LayoutStepValueWidget);
XRT_GUEST_ROUTINE(sym::StepValueWidget_Destructor, StepValueWidgetDestructor);
// Uses StepValueWidgetDestructor as its body, so a change to the teardown applies to both
// destructor entries.
XRT_GUEST_ROUTINE(sym::StepValueWidget_DeletingDestructor, DeleteWithBody<StepValueWidgetDestructor>);
XRT_GUEST_ROUTINE(sym::StepValueWidget_Show, ShowStepValueWidget);
XRT_GUEST_ROUTINE(sym::StepValueWidget_HandleInput, HandleStepValueInput);
XRT_GUEST_ROUTINE(sym::StepValueWidget_SetValue, SetStepValue);
XRT_GUEST_ROUTINE(sym::StepValueWidget_Update, UpdateStepValueWidget);

}  // namespace orvane::main_image
