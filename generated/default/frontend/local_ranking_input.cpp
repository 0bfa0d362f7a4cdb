// The local ranking screen's input: the list's rows, six rows at a time to
// either side, the switch between the chosen kind and all slots, and the
// change of storage device.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/ranking_screens.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// Pressed word.
constexpr uint32_t kSwitchKinds = 0x400;
constexpr uint32_t kChangeStorageDevice = 0x800;

void PageBySix(GuestContext& c, gp<RankingList> list) {
  const int32_t count = list->row_count;
  if (count <= 0) return;
  if (ActiveControllerButtons(c).repeat & kSixRowsBack) {
    list->selected = SubWrap(list->selected.get(), kSixRows);
    list->first_visible = SubWrap(list->first_visible.get(), kSixRows);
    if (list->selected < 0) {
      list->selected = 0;
      list->first_visible = 0;
    }
  }
  if (ActiveControllerButtons(c).repeat & kSixRowsForward) {
    list->selected = AddWrap(list->selected.get(), kSixRows);
    list->first_visible = AddWrap(list->first_visible.get(), kSixRows);
    if (list->selected >= count) {
      const int32_t last_first = count - kSixRows;
      list->first_visible = last_first < 0 ? 0 : last_first;
      list->selected = count - 1;
    }
  }
}

}  // namespace

void HandleLocalRankingInput(GuestContext& c, gp<LocalRankingScreen> screen) {
  const gp<RankingList> list = screen.at<RankingList>();
  StepRankingSelection(c, list);
  PageBySix(c, list);
  // The selection's response runs between the moves and the buttons and may
  // hand the input to another controller: the buttons are those of the
  // controller active at each test.
  ReportRankingSelection(c, list);
  if (DecideOrCancelRankingList(c, list)) return;

  if (ActiveControllerButtons(c).pressed & kSwitchKinds) {
    screen->all_kinds = screen->all_kinds == 0 ? 1 : 0;
    PlayMenuSound(c, kSoundCursor);
    list->widget.state_routine = c.Address(sym::Widget_RestartingState);
    return;
  }
  if (ActiveControllerButtons(c).pressed & kChangeStorageDevice) {
    if (const uint32_t help = list->widget.content_list; help) {
      c.Call(sym::ListWidget_ShowEntryText, help, int32_t{-1}, int32_t{0});
    }
    PlayMenuSound(c, kSoundCursor);
    screen->sub_state = c.Address(sym::LocalRankingScreen_ChooseStorageDevice);
  }
}

XRT_GUEST_ROUTINE(sym::LocalRankingScreen_HandleInput, HandleLocalRankingInput);

}  // namespace orvane::main_image
