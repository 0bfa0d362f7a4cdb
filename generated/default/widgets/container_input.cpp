// The menu container's controller handling, once a frame: the cursor, the
// current item's value within its bounds, decide and cancel, and the frame
// graphic's fade while the see-through button is held.

#include "generated/default/widgets/container_widget.h"

#include "generated/default/frontend/front_end_services.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// Repeat word.
constexpr uint32_t kCursorUp = 0x40000;
constexpr uint32_t kCursorDown = 0x80000;
constexpr uint32_t kValueDown = 0x20000;
constexpr uint32_t kValueUp = 0x10000;
// Shares its bit, 0x4000, with kSeeThrough below; only the word it is tested in tells the two
// apart.
constexpr uint32_t kValueBigDown = 0x4000;
constexpr uint32_t kValueBigUp = 0x8000;
// Pressed word.
constexpr uint32_t kDecide = 0x1;
constexpr uint32_t kCancel = 0x2;
// The mask contains both kDecide and kCancel, so on an enabled action row these reach the handler
// instead of deciding or cancelling here.
constexpr uint32_t kActionButtons = 0xCF03;
// Held word.
constexpr uint32_t kSeeThrough = 0x4000;

// A full fade takes 15 calls either way: 14 steps down from 240 give 72, and the next, 60, is
// raised to 64.
constexpr int32_t kFadeStep = 12;
constexpr int32_t kFadeLowest = 64;
constexpr int32_t kFadeHighest = 240;

bool IsSpacer(GuestContext& c, gp<ContainerWidget> container, int32_t index) {
  return ItemAt(c, container, index)->id == kSpacerId;
}

// One step, then on over spacers until the previous index comes round again.
void MoveCursor(GuestContext& c, gp<ContainerWidget> container, int32_t count, bool up) {
  // Works on a local copy, so spacers passed over are never stored as the current row. With four
  // rows, row 1 a spacer and the cursor on 2, up goes through 1 and stops on 0. The check against
  // the previous index ends the loop when every other row is a spacer.
  int32_t current = container->current;
  do {
    if (up) {
      current = current == 0 ? count - 1 : current - 1;
    } else {
      current = current == count - 1 ? 0 : current + 1;
    }
  } while (IsSpacer(c, container, current) && current != container->previous);
  container->current = current;
}

// The small and big steps of a value: stepped numbers step further the
// larger their range.
void ValueSteps(gp<MenuItemRecord> item, int32_t& small, int32_t& big) {
  // Only the maximum counts, not the minimum. Below 1000 the big step stays 0 and its buttons
  // change nothing; 5000 gives steps of 1 and 100, 50000 gives 10 and 1000.
  small = 1;
  big = 0;
  if (item->kind != kItemSteppedNumber) return;
  if (item->maximum >= 1000) big = 100;
  if (item->maximum >= 10000) {
    small = 10;
    big = 1000;
  }
  if (item->maximum >= 100000) {
    small = 100;
    big = 10000;
  }
}

void EditValue(GuestContext& c, gp<ContainerWidget> container, uint32_t repeat) {
  const gp<MenuItemRecord> item = ItemAt(c, container, container->current);
  int32_t small = 0;
  int32_t big = 0;
  ValueSteps(item, small, big);

  int32_t value = item->value;
  // The four tests are independent, so opposite directions pressed together cancel out. The bounds
  // are applied afterwards, by kind.
  if (repeat & kValueDown) value = SubWrap(value, small);
  if (repeat & kValueUp) value = AddWrap(value, small);
  if (repeat & kValueBigDown) value = SubWrap(value, big);
  if (repeat & kValueBigUp) value = AddWrap(value, big);

  const int32_t options = int32_t(VectorCount(item.at<GuestVector>(offsetof(MenuItemRecord, options)),
                                              sizeof(MenuItemRecord)));
  switch (item->kind.get()) {
    // A plain number that leaves its bounds falls back to the last reported value, whereas a
    // stepped one is clamped: 4950 plus 100 with a maximum of 5000 becomes 5000.
    case kItemNumber:
      if (value < item->minimum || value > item->maximum) value = item->previous_value;
      break;
    case kItemSteppedNumber:
      if (value < item->minimum) value = item->minimum;
      if (value > item->maximum) value = item->maximum;
      break;
    case kItemChoice:
      // A minimum above the maximum marks a choice that wraps round: with three options, 2 steps
      // up to 0 and 0 steps down to 2. Otherwise the ends hold.
      if (item->minimum > item->maximum) {
        if (value < 0) {
          value = options - 1;
        } else if (value >= options) {
          value = 0;
        }
      } else if (value < 0 || value >= options) {
        value = item->previous_value;
      }
      break;
    default:
      value = item->previous_value;
      break;
  }
  // Stored before the handler is called, while previous_value still holds the old number until it
  // returns.
  item->value = value;

  if (value == item->previous_value) return;
  IntPair values;
  values.first = value;
  values.second = item->previous_value.get();
  IntPair bounds;
  bounds.first = item->minimum.get();
  bounds.second = item->maximum.get();
  c.CallVirtual(container, kContainerSlotValueChanged, ByValue<IntPair>{values}, ByValue<IntPair>{bounds});
  // The row is looked up again, so this goes to whichever row is current once the handler has run.
  ItemAt(c, container, container->current)->previous_value = value;
}

// What the pair means depends on the slot and caller: new and old row for a selection, row and
// pressed buttons for an action row, row and previous row for a decision.
void Notify(GuestContext& c, gp<ContainerWidget> container, uint32_t slot, int32_t first, int32_t second) {
  IntPair pair;
  pair.first = first;
  pair.second = second;
  c.CallVirtual(container, slot, ByValue<IntPair>{pair});
}

void Cancel(GuestContext& c, gp<ContainerWidget> container) {
  PlayMenuSound(c, kSoundCancel);
  container->widget.state_routine = c.Address(sym::Widget_CancelledState);
}

// The level word of a widget's frame graphic, or 0 when it has none.
gp<be<int32_t>> FrameLevel(gp<Widget> widget) {
  if (!widget->named_item) return gp<be<int32_t>>();
  const uint32_t entry = FirstItemEntry(widget->named_item);
  return entry ? gp<be<int32_t>>(entry + kItemEntryWord512) : gp<be<int32_t>>();
}

void FadeFrame(gp<ContainerWidget> container, uint32_t held) {
  const gp<be<int32_t>> level = FrameLevel(container.at<Widget>());
  if (!level) return;
  // The help widget's level is overwritten with the container's result, not stepped itself, so the
  // two stay equal. Without a frame on the container, neither fades.
  int32_t next = (held & kSeeThrough) ? SubWrap(level->get(), kFadeStep) : AddWrap(level->get(), kFadeStep);
  if (next < kFadeLowest) next = kFadeLowest;
  if (next > kFadeHighest) next = kFadeHighest;
  *level = next;
  if (const gp<Widget> help(container->widget.content_list); help) {
    if (const gp<be<int32_t>> help_level = FrameLevel(help); help_level) *help_level = next;
  }
}

}  // namespace

// Needs at least one row, as the current item is read even when no button is down.
void HandleContainerInput(GuestContext& c, gp<ContainerWidget> container) {
  const int32_t count = int32_t(ItemCount(container));
  const Buttons buttons = ControllerButtons(c, container->controller);

  if (buttons.repeat & kCursorUp) MoveCursor(c, container, count, true);
  if (buttons.repeat & kCursorDown) MoveCursor(c, container, count, false);

  // A call that reports a new row edits no value. The previous index is taken from the container
  // after the handler, so a row the handler selects itself is not reported again.
  if (container->current != container->previous) {
    Notify(c, container, kContainerSlotSelectionChanged, container->current, container->previous);
    container->previous = container->current.get();
  } else if (!(ItemAt(c, container, container->current)->flags & kItemDisabled)) {
    EditValue(c, container, buttons.repeat);
  }

  const int32_t current = container->current;
  const gp<MenuItemRecord> item = ItemAt(c, container, current);
  const bool disabled = (item->flags & kItemDisabled) != 0;
  // Action rows return here in every case, so the frame's level stands still on them.
  if (item->kind == kItemAction) {
    if (disabled) {
      if (buttons.pressed & kCancel) Cancel(c, container);
    } else if (buttons.pressed & kActionButtons) {
      Notify(c, container, kContainerSlotItemActivated, current, int32_t(buttons.pressed));
    }
    return;
  }
  // Decide is tested before cancel and wins when both are pressed; on a disabled row it uses up
  // the call, cancel included. The state routine is set after the handler, replacing one the
  // handler may have set.
  if (buttons.pressed & kDecide) {
    if (disabled) return;
    Notify(c, container, kContainerSlotItemActivated, current, container->previous);
    container->widget.state_routine = c.Address(sym::Widget_DecidedState);
    return;
  }
  if (buttons.pressed & kCancel) {
    c.Call(sym::StopSound);
    Cancel(c, container);
    return;
  }

  if (container->fade_enabled) FadeFrame(container, buttons.held);
}

XRT_GUEST_ROUTINE(sym::ContainerWidget_HandleInput, HandleContainerInput);

}  // namespace orvane::main_image
