// The focus navigator's two state routines: the set-up, run on the first
// state step, and the input routine, run on every step after it, which turns
// one player's input into focus moves and activations.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/routine_task.h"
#include "generated/default/input/player_input_set.h"
#include "generated/default/widgets/focus_navigator.h"
#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {
namespace {

// The logical bits that can be an item's shortcut: never the pointer bits
// or the top byte. While the pointer button is held the analogue pair is a
// pointer position.
constexpr uint32_t kShortcutBits = 0x00FFCFFF;

// The direction bits in the order they are tested: a later one overrides an
// earlier one.
struct DirectionBit {
  uint32_t bit;
  int32_t code;
};
constexpr DirectionBit kDirectionBits[] = {
    {0x10, kDirectionRight},
    {0x20, kDirectionLeft},
    {0x40, kDirectionUp},
    {0x80, kDirectionDown},
};

gp<TaskList> NewItemList(GuestContext& c) {
  const gp<TaskList> list = GuestNew<TaskList>(c, sizeof(TaskList));
  if (list) ConstructList(c, list, sym::ParallelList_vtable);
  return list;
}

// The routine task of the entry sequence runs the derived class's start.
uint32_t CallStart(GuestContext& c, gp<TaskGroupC> navigator) {
  return c.CallVirtual<uint32_t>(navigator, kNavigatorSlotStart);
}

// The entry sequence keeps the items suspended and hidden until the derived
// class has started: suspend, hide, start, resume, show, one after another
// in the first list. A task that could not be made is left out.
void QueueEntrySequence(GuestContext& c, gp<TaskGroupC> navigator) {
  const gp<TaskGroup> group = navigator.at<TaskGroup>();
  const uint32_t children = ParallelOf(group).address();
  group->parallel.task.system_list_flag = 1;
  group->sequence.task.system_list_flag = 1;

  const gp<Task> show = NewCallback(c, children, sym::Task_Show);
  const gp<Task> resume = NewCallback(c, children, sym::Task_Resume);
  const gp<Task> start = NewRoutineTask(c, 0, navigator.address(), sym::TaskGroupC_CallStart).at<Task>();
  const gp<Task> hide = NewCallback(c, children, sym::Task_Hide);
  const gp<Task> suspend = NewCallback(c, children, sym::Task_Suspend);
  for (const gp<Task> task : {suspend, hide, start, resume, show}) {
    QueueTask(group, task);
  }
}

void SetUpState(GuestContext& c, gp<TaskGroupC> navigator) {
  const gp<TaskList> children = ParallelOf(navigator.at<TaskGroup>());
  if (!navigator->input_record) {
    const gp<PlayerInputSet> set = GuestNew<PlayerInputSet>(c, sizeof(PlayerInputSet));
    if (set) PlayerInputSetConstructor(c, set);
    navigator->input_set = set.address();
    // Without a set there is no record: input stays unhandled.
    if (set) {
      navigator->input_record = c.CallVirtual<uint32_t>(set, kInputSetSlotRecord, uint32_t{0});
      LinkAtTail(children, set.at<Task>());
    }
  }

  const gp<TaskList> items = NewItemList(c);
  navigator->items = items;
  const gp<TaskList> extra = NewItemList(c);
  navigator->extra_list = extra;
  if (items) LinkAtTail(children, items.at<Task>());
  if (extra) LinkAtTail(children, extra.at<Task>());

  if (!navigator->entry_sequence) {
    c.CallVirtual(navigator, kNavigatorSlotStart);
  } else {
    QueueEntrySequence(c, navigator);
  }
  navigator->state_routine = c.Address(sym::TaskGroupC_InputState);
}

// The pointer position: the analogue pair scaled by the centre factor and the
// screen's size, not offset by its corner.
Vec2 PointerPosition(GuestContext& c, gp<PlayerInput> input) {
  const Rect view = TheDrawContext(c)->view;
  const float w = view.right.get() - view.left.get();
  const float h = view.bottom.get() - view.top.get();
  const float k = ImageFloat(c, sym::FocusCentreFactor);
  const Vec2 analogue = input->analog;
  return MakeVec2(k * (analogue.x.get() * w), k * (analogue.y.get() * h));
}

void InputState(GuestContext& c, gp<TaskGroupC> navigator) {
  if (!navigator->active) return;
  const gp<PlayerInput> input(navigator->input_record);
  // Without a record there is no input to handle.
  if (!input) return;
  const uint32_t current = input->current;
  const uint32_t pressed = current & ~uint32_t(input->previous);

  // The focus follows the pointer; off every item an unfocusable focus is
  // dropped. Handling goes on with the same frame's buttons.
  if (current & kPointerButton) {
    const gp<TaskGroupB> hit = HitTest(c, navigator, ByValue<Vec2>{PointerPosition(c, input)});
    if (hit) {
      SetFocus(c, navigator, hit);
    } else if (const gp<TaskGroupB> focused = FindFocused(c, navigator); focused && focused->unfocusable) {
      SetFocus(c, navigator, gp<TaskGroupB>());
    }
  }

  if (const uint32_t shortcut = pressed & kShortcutBits; shortcut) {
    if (const gp<TaskGroupB> item = FindByButtons(c, navigator, shortcut); item) {
      SetFocus(c, navigator, item);
      Activate(c, navigator, item);
      return;
    }
  }

  const gp<TaskGroupB> focused = FindFocused(c, navigator);
  if (focused && (pressed & kConfirmButton)) {
    navigator->remembered_point = ItemCentre(c, focused);
    Activate(c, navigator, focused);
    // A handler may have taken the focus away and moved the point: the
    // nearest item to the point as it stands now takes the focus.
    if (!FindFocused(c, navigator)) {
      SetFocus(c, navigator, FindNearest(c, navigator, ByValue<Vec2>{navigator->remembered_point}));
    }
    return;
  }

  int32_t code = 0;
  for (const DirectionBit& direction : kDirectionBits) {
    if (pressed & direction.bit) code = direction.code;
  }
  if (!code) {
    c.CallVirtual(navigator, kNavigatorSlotOnIdle);
    return;
  }

  gp<TaskGroupB> target;
  if (focused) {
    target = FindNeighbour(c, navigator, focused, code);
  } else {
    const ByValue<Vec2> point{navigator->remembered_point};
    target = FindInDirection(c, navigator, point, point, code);
    if (!target) target = FindNearest(c, navigator, point);
  }
  if (target) {
    SetFocus(c, navigator, target);
  } else {
    c.CallVirtual(navigator, kNavigatorSlotOnIdle);
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TaskGroupC_SetUpState, SetUpState);
XRT_GUEST_ROUTINE(sym::TaskGroupC_InputState, InputState);
XRT_GUEST_ROUTINE(sym::TaskGroupC_CallStart, CallStart);

}  // namespace orvane::main_image
