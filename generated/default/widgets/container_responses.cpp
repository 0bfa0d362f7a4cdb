// The menu container's own responses to a cursor move, a value change and
// an activation: the cell colours, the current item's help text, the value
// texts and the menu sounds every menu shares. The derived screens call them
// first from their overrides.

#include "generated/default/widgets/container_widget.h"

#include "generated/default/sound/sound_system.h"
#include "xrt/kit/numeric.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kFirstMenuSoundSlot = 1;
constexpr uint32_t kLastMenuSoundSlot = 7;

// Help texts: variant 1 for a disabled item.
constexpr int32_t kHelpEnabled = 0;
constexpr int32_t kHelpDisabled = 1;

}  // namespace

void PlayMenuSound(GuestContext& c, uint32_t id) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  uint32_t slot = kFirstMenuSoundSlot;
  while (slot <= kLastMenuSoundSlot && sound->slots[slot].cue != 0) ++slot;
  if (slot > kLastMenuSoundSlot) slot = kFirstMenuSoundSlot;
  c.Call(sym::PlaySoundById, int32_t(slot), id);
}

void ContainerSelectionChanged(GuestContext& c, gp<ContainerWidget> container, ByValue<IntPair> selection) {
  const int32_t index = selection.value.first;
  const int32_t previous = selection.value.second;
  const int32_t cells = int32_t(CellCount(container));
  for (int32_t i = 0; i < cells; ++i) {
    const uint32_t colour = ItemCellColour(ItemAt(c, container, i), false);
    LabelCellAt(c, container, i)->colour = colour;
    ValueCellAt(c, container, i)->colour = colour;
  }

  if (index >= 0 && index < cells) {
    const gp<MenuItemRecord> item = ItemAt(c, container, index);
    const uint32_t colour = ItemCellColour(item, true);
    LabelCellAt(c, container, index)->colour = colour;
    // An action keeps its value cell's plain colour: its marks show the highlight.
    if (item->kind != kItemAction) ValueCellAt(c, container, index)->colour = colour;
    if (previous >= 0) PlayMenuSound(c, kSoundCursor);
    if (const uint32_t help = container->widget.content_list) {
      const gp<MenuItemRecord> shown = ItemAt(c, container, container->current);
      c.Call(sym::ListWidget_ShowRowText, help, shown->id.get(),
             (shown->flags & kItemDisabled) ? kHelpDisabled : kHelpEnabled);
    }
  }

  RefreshValueTexts(c, container);
}

void ContainerValueChanged(GuestContext& c, gp<ContainerWidget> container, ByValue<IntPair> values,
                           ByValue<IntPair>) {
  const int32_t current = container->current;
  // A build the heap ran short in gave the first rows their cells only.
  if (uint32_t(current) < CellCount(container)) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    FormatValueText(c, text, ItemAt(c, container, current), 0);
    SetItemText(c, ValueCellAt(c, container, current), text);
  }

  // From a negative previous value only a step of one sounds, so that a
  // big step out of the negatives stays quiet.
  const int32_t value = values.value.first;
  const int32_t previous = values.value.second;
  const int32_t step = SubWrap(value, previous);
  if (previous >= 0 || step == 1 || step == -1) PlayMenuSound(c, kSoundValue);
}

void ContainerItemActivated(GuestContext& c, gp<ContainerWidget> container, ByValue<IntPair> activation) {
  const gp<MenuItemRecord> item = ItemAt(c, container, activation.value.first);
  const bool adjustable = item->kind >= kItemNumber && item->kind <= kItemChoice;
  if (!adjustable || (item->flags & kItemSoundOnActivate)) PlayMenuSound(c, kSoundActivate);
}

XRT_GUEST_ROUTINE(sym::ContainerWidget_SelectionChanged, ContainerSelectionChanged);
XRT_GUEST_ROUTINE(sym::ContainerWidget_ValueChanged, ContainerValueChanged);
XRT_GUEST_ROUTINE(sym::ContainerWidget_ItemActivated, ContainerItemActivated);

}  // namespace orvane::main_image
