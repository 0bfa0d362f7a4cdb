// The loader's per-frame control step, which couples the running module to
// the front end (its overlay, the step value panel, the module's status
// bytes, pause, end-of-play and per-player button requests), and the row of
// the play's result that the front-end screens show after a play.

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/play/module_loader.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kPauseButton = 0x8;
constexpr uint32_t kPressButtons = 0x9;
constexpr uint8_t kPhaseEntry = 1;
constexpr uint8_t kPhaseThree = 3;
constexpr int32_t kModuleIndexNoPair = 2;
constexpr uint8_t kResultSlots = 2;

// A controller has a bit when it is one of the five entries and its entry's
// events have it; without a pad part none has any.
bool HasBit(GuestContext& c, int32_t controller, uint32_t bits) {
  return (ControllerButtons(c, controller).pressed & bits) != 0;
}

bool Joined(LoaderRef loader, uint32_t slot) { return (loader->joined_players & ShiftedBit(int32_t(slot))) != 0; }

void PressForPlayer(GuestContext& c, LoaderRef loader, uint32_t slot) {
  c.CallVirtual(loader, kLoaderSlotPressForPlayer, slot, kPauseButton);
}

void SetPauseFor(GuestContext& c, LoaderRef loader, uint32_t slot, uint32_t mask) {
  c.CallVirtual(loader, kLoaderSlotSetPause, uint32_t{1}, slot, mask);
}

void MirrorOverlay(GuestContext& c, gp<ModuleStatus> status) {
  const gp<StageOverlay> overlay = TheStageOverlay(c);
  if (status->overlay && !overlay->shown) {
    c.Call(sym::StageOverlay_SetShown, overlay, uint32_t{1});
  } else if (!status->overlay && overlay->shown) {
    c.Call(sym::StageOverlay_SetShown, overlay, uint32_t{0});
  }
}

// Pausing by the pause button in the result phase.
void PauseByButton(GuestContext& c, LoaderRef loader, gp<ModuleStatus> status) {
  if (loader->mode == kModeStepped) {
    const int32_t controller = ActivePad(c);
    if (HasBit(c, controller, kPauseButton)) {
      SetPauseFor(c, loader, controller == loader->player_controllers[0] ? 0 : 1, 0);
    }
    return;
  }
  if (status->sub_phase == 6 || status->sub_phase == 7) return;
  for (uint32_t j = 0; j < 2; ++j) {
    if (HasBit(c, loader->player_controllers[j], kPauseButton) && Joined(loader, j) && status->slot_busy[j] == 0) {
      SetPauseFor(c, loader, j, 0);
      return;
    }
  }
}

// Joining and per-player presses in the result phase's later sub-phases.
void ResultPresses(GuestContext& c, LoaderRef loader, gp<ModuleStatus> status) {
  const uint32_t cur = uint32_t(loader->current_player.get());
  const uint32_t other = cur ^ 1;
  if (!Joined(loader, cur) && HasBit(c, loader->player_controllers[cur], kPauseButton)) {
    PressForPlayer(c, loader, cur);
  }
  // All controllers together press only with a pad part to look in.
  if (!Joined(loader, other) && HasBit(c, int32_t(kAllPads), kPauseButton)) {
    c.Call(sym::FindPadPressing, PadEvents(c), kPauseButton);
    if (PressingPad(c) == loader->player_controllers[cur]) {
      ClearPressingPad(c);
    } else {
      PressForPlayer(c, loader, other);
    }
  }
  if (status->sub_phase >= 6) {
    for (uint32_t j = 0; j < 2; ++j) {
      const uint32_t s = j ^ cur;
      if (Joined(loader, s) && HasBit(c, loader->player_controllers[s], kPauseButton)) PressForPlayer(c, loader, s);
    }
  }
}

void UpdateControls(GuestContext& c, LoaderRef loader) {
  const gp<InputMapping> pads = PadEvents(c);
  // Until the module has named its status bytes (none is loaded) the steps
  // that read them are skipped.
  const gp<ModuleStatus> status(loader->status_address.get());

  if (status) MirrorOverlay(c, status);

  if (loader->mode == kModeStepped && loader->request == kRequestNone && loader->panel) {
    const int32_t controller = loader->player_controllers[uint32_t(loader->current_player.get())];
    const uint32_t step_value = loader.address() + uint32_t(offsetof(ModuleLoaderWords, step_value));
    const uint32_t changed = c.Call<uint32_t>(sym::StepValueWidget_HandleInput, loader->panel.get(), controller,
                                              step_value);
    if (changed & 0xFF) c.CallVirtual(loader, kLoaderSlotSendCommand11, loader->step_value.get());
  }

  if (const gp<ScreenSettings> settings = TheSaveData(c)->screen_settings.get()) {
    settings->module_status = loader->status_address;
  }

  if (status) {
    if (loader->previous_phase != kPhaseThree && status->phase == kPhaseThree) {
      c.CallVirtual(loader, kLoaderSlotPhaseThree);
    }
    loader->previous_phase = status->phase;
    loader->previous_sub_phase = status->sub_phase;
  }

  const uint8_t restart = uint8_t(c.CallVirtual<uint32_t>(loader, kLoaderSlotPollRestart));

  // The restart acts on its rising edge, and in every frame in mode 4.
  if (restart && (loader->poll_latch == 0 || loader->mode == kModeStepped)) {
    loader->current_player = 0;
    loader->player_controllers[0] = ActivePad(c);
    loader->player_controllers[1] = kNoController;
    loader->joined_players = 0;
    c.CallVirtual(loader, kLoaderSlotEndPlay, uint32_t{1}, loader->mode.get());
    c.CallVirtual(loader, kLoaderSlotPhaseThree);
  }
  loader->poll_latch = restart;

  if (!status) return;

  // Without a pad part no controller removal is reported.
  if (pads && loader->request == kRequestNone && status->overlay == 0) {
    const uint32_t cur = uint32_t(loader->current_player.get());
    if (pads->event_flag && (pads->event_mask & ShiftedBit(loader->player_controllers[cur]))) {
      SetPauseFor(c, loader, cur, pads->event_mask);
    }
    // The events are taken whether or not they paused.
    pads->event_flag = 0;
    pads->event_mask = 0;
  }

  if (status->overlay == 0 && restart == 0 && status->phase == kPhaseResult) PauseByButton(c, loader, status);

  const uint32_t cur = uint32_t(loader->current_player.get());
  const bool pressed = HasBit(c, loader->player_controllers[cur], kPressButtons);
  if (status->phase == kPhaseThree && pressed) PressForPlayer(c, loader, cur);
  if (status->phase == kPhaseEntry && pressed) PressForPlayer(c, loader, cur);

  if (status->phase == kPhaseResult && status->sub_phase >= 2 && status->sub_phase != 5) {
    ResultPresses(c, loader, status);
  }
}

void GetResultRow(GuestContext& c, Hidden<ListItemRecord> out, LoaderRef loader) {
  const gp<ListItemRecord> row = out.destination;
  MakeEmpty(row.at<GuestString>(offsetof(ListItemRecord, gamer_tag)));
  std::memset(c.base + row.address(), 0, sizeof(ListItemRecord));

  if (const gp<ModuleResult> result{loader->result_address.get()}) {
    const uint8_t g = result->slot;
    row->user_id = 0;
    row->rank = 0;
    row->gamer_tag.size = 0;
    row->gamer_tag.buffer[0] = 0;
    row->has_data = 0;
    row->score = result->score;
    // The row's detail bytes: the slot, its pair, the two extra bytes and
    // the slot's word in the four code bytes.
    row->code_select = g;
    row->progress = result->extra[0];
    row->progress_sub = result->extra[1];
    // The result has two slots; the slot byte comes from the module, and
    // another value copies nothing of a slot.
    if (g < kResultSlots) {
      row->mark_first = result->slot_pairs[g][0];
      row->mark_second = result->slot_pairs[g][1];
      std::memcpy(row->code, &result->slot_words[g], sizeof(row->code));
    }
  }

  // Some characters have no use for the slot's pair.
  const int32_t index = loader->module_index;
  if (index == kModuleIndexNoPair) {
    row->mark_first = 0;
    row->mark_second = 0;
  } else if (index == 4 || index == 5) {
    row->mark_second = 0;
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ModuleLoader_UpdateControls, UpdateControls);
XRT_GUEST_ROUTINE(sym::ModuleLoader_Step, UpdateControls);
XRT_GUEST_ROUTINE(sym::ModuleLoader_GetResultRow, GetResultRow);

}  // namespace orvane::main_image
