// What the menu screens do when a row is chosen: queue what shows in front
// of the screen and wait for it, or finish with the row.

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/menu_screen.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kOnlineScreenSize = 388;
constexpr int32_t kOnlineRow = 2;

}  // namespace

void MenuScreenDOnChoice(GuestContext& c, gp<MenuScreen> screen, int32_t row) {
  if (row != kOnlineRow) {
    FinishWithRow(c, screen, row);
    return;
  }
  ClearRowText(c, screen);
  QueueFrame(c, screen, sym::OnlineFrameName);
  const gp<Task> online = GuestNew<Task>(c, kOnlineScreenSize);
  if (online) c.Call(sym::ScreenBuilderG, online, screen->loader.get());
  QueueChild(screen, online);
  OpenChild(c, screen);
}

XRT_GUEST_ROUTINE(sym::MenuScreenD_OnChoice, MenuScreenDOnChoice);

}  // namespace orvane::main_image
