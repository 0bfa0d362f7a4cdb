// What every menu screen does with its rows, its cursor and its opener.

#include "generated/default/frontend/menu_screen.h"

#include "generated/default/crt_calls.h"

namespace orvane::main_image {

int32_t ChoiceRowCount(gp<MenuScreen> screen) {
  return static_cast<int32_t>((screen->rows.last.get() - screen->rows.first.get()) / sizeof(MenuChoiceRow));
}

namespace {

constexpr uint32_t kFrameWidgetSize = 108;
constexpr int32_t kAllRows = -1;
constexpr int32_t kWaiting = -1;

}  // namespace

void ReportToOpener(gp<MenuScreen> screen, int32_t value) {
  if (const uint32_t result = screen->opener_result) *gp<be<int32_t>>(result) = value;
}

void FinishWithRow(GuestContext& c, gp<MenuScreen> screen, int32_t row) {
  screen->state_routine = c.Address(sym::CompositeWidget_DoneState);
  ReportToOpener(screen, row);
}

void BackToMenu(GuestContext& c, gp<MenuScreen> screen) {
  screen->saved_cursor = -1;
  screen->state_routine = c.Address(sym::CompositeWidget_MenuState);
}

void ClearRowText(GuestContext& c, gp<MenuScreen> screen) {
  if (const uint32_t list = screen->list_widget) c.Call(sym::ListWidget_ShowRowText, list, kAllRows, uint32_t{0});
}

void QueueChild(gp<MenuScreen> screen, gp<Task> child) {
  if (child) LinkAtTail(SequenceOf(screen.at<TaskGroup>()), child);
}

void QueueFrame(GuestContext& c, gp<MenuScreen> screen, DataSymbol name) {
  const gp<Task> frame = GuestNew<Task>(c, kFrameWidgetSize);
  if (frame) {
    StackFrame stack(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> text = stack.Alloc<GuestString>();
    c.Call(sym::std_string_from_cstring, text, c.Address(name));
    c.Call(sym::FrameWidget_FrameWidget, frame, screen->layout_item.get(), text);
  }
  QueueChild(screen, frame);
}

void OpenChild(GuestContext& c, gp<MenuScreen> screen) {
  screen->state_routine = c.Address(sym::CompositeWidget_ChildState);
  ReportToOpener(screen, kWaiting);
}

}  // namespace orvane::main_image
