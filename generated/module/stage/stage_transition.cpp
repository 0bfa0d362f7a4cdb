// The stage change: the event the stage-segment starter registers between
// two stages. Its first frame prepares the work area and hands the event to
// the controller, which every frame steps the next stage's table load (the
// phase) and its own states, draws the result screen and the tally while
// they are on, and sets the screen fade:
//
//   0 start -> 1 fade out -> 2 result screen -> 4 tally -> 7 fade to white
//   -> 8 decision -> 10 next stage -> 11 end,
//
// with the decision's two other roads after the last stage (or in play mode
// 2): 13 and 14 fade through white and restart the game at stage 0 (back to
// 7), or 12 ends the game at full white. A stage change to the same stage
// (the start of a game) goes from 0 straight to 8.

#include "generated/module/stage/stage_transition.h"

#include <optional>

#include "generated/module/entry/module_interface.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/result_screen.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/stage/phase_loading.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/stage/stage_loader.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace stage_transition {

constexpr uint32_t kFullFade = 255;
constexpr int32_t kFadeInStep = 6;
constexpr int32_t kFadeOutStep = 8;
constexpr int32_t kGameEndFadeStep = 4;
constexpr uint32_t kFadeLayer = 248;
constexpr uint32_t kFadeWhite = 0x00FFFFFF;
constexpr uint32_t kResultLayer = 239;
constexpr uint32_t kResultLayerOnChange = 220;
constexpr int32_t kTallyStartDelay = 16;
constexpr int32_t kNextStageCount = 4;
constexpr uint32_t kStageTableBase = 24;     // the next stage's table is stage + 24
constexpr uint32_t kQueuedLoad = 1;
constexpr uint32_t kStageChangeEvent = 1;    // the counted event of a real stage change
constexpr uint32_t kSecondStageEvent = 35;
constexpr int32_t kSecondStage = 2;
constexpr uint32_t kSecondStageMinimum = 36;
constexpr uint32_t kPlayModeAlwaysLoops = 2;
constexpr uint32_t kStageChangeHold = 90;
constexpr uint32_t kSpeedValue = 128;        // the game block's word +120 as play resumes

// The pairs of StagePairTable the controller hands to the current pair, by
// their word index: on the table start, on the phase dispatch, and as
// stages 1, 2 and 4 begin.
constexpr uint32_t kPairOnTableStart = 12;
constexpr uint32_t kPairOnDispatch = 10;
constexpr uint32_t kPairOnStageStart = 6;

// The tables the game's restart at stage 0 starts, and the phase-load slots
// their serials go to.
constexpr uint32_t kRestartTables[] = {7, 18, 12};

// The work area's words the start sets for the result screen's motion.
constexpr uint32_t kWord52 = 128;
constexpr uint32_t kWords56[] = {1, 0, 0x400000};
constexpr uint16_t kMotionA1 = 64;
constexpr uint16_t kMotionA3OnChange = 128;
constexpr int32_t kPreRollA = 30;
constexpr uint32_t kPreRollAStep = 2896;
constexpr int32_t kPreRollB = 15;
constexpr uint32_t kPreRollBStep = 4096;

bool StageChanges(const StageTransitionWork& w) { return w.next_stage.get() != w.current_stage.get(); }

void CopyStagePair(GuestContext& c, uint32_t index) {
  Word(c, sym::CurrentStagePair, 0) = Word(c, sym::StagePairTable, index).get();
  Word(c, sym::CurrentStagePair, 1) = Word(c, sym::StagePairTable, index + 1).get();
}

// Whether a fade step has reached full or empty.
bool Full(int32_t fade) { return fade >= static_cast<int32_t>(kFullFade); }
bool Empty(int32_t fade) { return fade <= 0; }

// ---- Set-up -----------------------------------------------------------------------

// The second character's section events: leaving the section where play
// began, in play mode 2, with few enough of the section's counts (the block's
// section counter bytes: one for section 0, two each for sections 2 and 4).
constexpr uint32_t kSectionEventMode = 2;
std::optional<uint32_t> SectionEvent(int32_t section, const uint8_t* counters) {
  switch (section) {
    case 0:
      if (counters[0] == 0) return 45;
      break;
    case 2:
      if (static_cast<uint32_t>(counters[1]) + counters[2] < 5) return 46;
      break;
    case 4:
      if (static_cast<uint32_t>(counters[3]) + counters[4] < 7) return 47;
      break;
    default:
      break;
  }
  return std::nullopt;
}

// The one-shot events of the set-up, as the library's module raises them.
void SignalStageChange(GuestContext& c, const StageTransitionWork& w, GameBlock block) {
  switch (Build().stage_change) {
    case StageChangeVersion::kCountedEvent:
      if (StageChanges(w)) c.Call(sym::SignalKeyedEvents, kStageChangeEvent);
      return;
    case StageChangeVersion::kNoEvent:
      return;
    case StageChangeVersion::kSecondStageChecks:
      if (w.next_stage.get() == 0) return;
      // The change to stage 2 arms one-shot event 35 in place, by the
      // event table's own words (the events enabled, their count, entry
      // 35's key and armed word): with a key the event waits armed for it,
      // without one it fires at once.
      if (StageChanges(w) && w.next_stage.get() == kSecondStage && block.second_stage_hold().get() == 0 &&
          Word(c, sym::OneShotEnabled).get() != 0 && Word(c, sym::OneShotCount).get() >= kSecondStageMinimum) {
        OneShotKey& entry = OneShotKeys(c)[kSecondStageEvent];
        if (entry.key.get() != 0) {
          entry.armed = 1;
        } else {
          c.Call(sym::SignalOneShotEvent, kSecondStageEvent);
        }
      }
      c.Call(sym::SignalKeyedEvents, kStageChangeEvent);
      return;
    case StageChangeVersion::kSectionEvents:
      if (!StageChanges(w)) return;
      if (block->mode.get() == kSectionEventMode) {
        if (const std::optional<uint32_t> event = SectionEvent(w.current_stage.get(), block.flow_bytes())) {
          c.Call(sym::ArmOneShotEvent, *event);
        }
      }
      c.Call(sym::SignalKeyedEvents, kStageChangeEvent);
      return;
  }
}

void StageTransitionSetup(GuestContext& c, uint32_t id, uint32_t block_address) {
  const gp<StageTransitionWork> w = TransitionWork(c);
  const GameBlock block(block_address);

  c.Call(sym::memset, w.address(), 0u, static_cast<uint32_t>(sizeof(StageTransitionWork)));
  w->game_block = block_address;
  c.Call(sym::RunCallbackSlotB, block_address, c.Address(sym::SetPlayerStartPosition), block_address);

  block->flow_word_132 = 1;  // the ships steer to their start targets
  block.table_set_started() = 0;
  block.segment_restart_word(c) = 0;

  w->next_stage = block->stage_segment.get();
  w->current_stage = block->stage.get();
  if (StageChanges(*w)) block->flow_word_136 = 0;

  c.Call(sym::RunCallbackSlotB, block_address, c.Address(sym::SetupTallyEntry),
         w.address() + static_cast<uint32_t>(offsetof(StageTransitionWork, entries)));

  w->lines[0].shown = 1;
  w->lines[kTallyBonusLine].shown = 1;
  for (TallyLine& line : w->lines) {
    line.grey = 255;
    line.glow = 255;
    line.countdown = 0;
    line.reload = 1;
    line.frame = 0;
  }

  block->flow_word_128 = 0;  // no input during the stage change

  // The event runs the controller from its next frame on; its removal ends
  // the stage change.
  if (const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, id)); node) {
    node->routine = c.Address(sym::StageTransitionController);
  }
  if (const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, id)); node) {
    node->end_routine = c.Address(sym::EndStageTransition);
    node->end_argument = w.address();
  }

  SignalStageChange(c, *w, block);
}

// ---- The phase step -------------------------------------------------------------

bool TableSlotBusy(GuestContext& c, uint32_t serial) {
  const gp<LoadRequest> slots = c.Data<LoadRequest>(sym::StageTableRunSlots);
  for (uint32_t i = 0; i < kLoadRequests; ++i) {
    if (slots[i].in_use.get() != 0 && slots[i].serial.get() == serial) return true;
  }
  return false;
}

void StepPhase(GuestContext& c, StageTransitionWork& w) {
  switch (w.phase.get()) {
    case kPhaseStartTable:
      if (StageChanges(w)) {
        c.Call(sym::DispatchStagePhaseB);
        w.stage_table = static_cast<uint32_t>(w.next_stage.get()) + kStageTableBase;
        w.table_serial = c.Call<uint32_t>(sym::LoadStageTable, w.stage_table.get(), kQueuedLoad);
        CopyStagePair(c, kPairOnTableStart);
      }
      w.phase = kPhaseWaitTable;
      return;
    case kPhaseWaitTable:
      if (TableSlotBusy(c, w.table_serial.get())) return;
      if (StageChanges(w) && w.next_stage.get() <= kFinalStage) {
        c.Call(sym::DispatchStagePhase, static_cast<uint32_t>(w.next_stage.get()),
               c.Address(sym::ClearTransitionWait), c.Address(sym::StageTransitionWork));
        CopyStagePair(c, kPairOnDispatch);
      }
      w.phase = kPhaseDone;
      return;
    default:
      return;
  }
}

// ---- The states ---------------------------------------------------------------------

// The result screen's motion words, rolled forward as the screen expects.
void PreRollMotion(StageTransitionWork& w) {
  for (int32_t k = 1; k <= kPreRollA; ++k) {
    w.motion_a[0] = static_cast<uint16_t>(k);
    w.motion_a[2] = static_cast<uint16_t>(w.motion_a[2].get() + 1);
    w.motion_a_x = w.motion_a_x.get() + kPreRollAStep * static_cast<uint32_t>(k);
    w.motion_a_y = w.motion_a_y.get() + kPreRollAStep * static_cast<uint32_t>(k);
  }
  w.motion_b[1] = 0;
  for (int32_t k = 1; k <= kPreRollB; ++k) {
    w.motion_b[0] = static_cast<uint16_t>(k);
    w.motion_b[2] = static_cast<uint16_t>(w.motion_b[2].get() + 1);
    w.motion_b_position = w.motion_b_position.get() + kPreRollBStep * static_cast<uint32_t>(k);
  }
}

void StartTransition(GuestContext& c, StageTransitionWork& w, GameBlock block) {
  const bool changes = StageChanges(w);
  if (changes) c.Call(sym::DispatchStagePhaseB);
  w.count = 0;
  w.solid_alpha = kFullFade;
  w.word_52 = kWord52;
  StartResultScreen(c, static_cast<uint32_t>(w.next_stage.get()), block->mode.get());
  w.words_56[0] = kWords56[0];
  w.words_56[2] = kWords56[2];
  w.fade = 0;
  w.words_56[1] = kWords56[1];
  w.motion_a[1] = kMotionA1;
  PreRollMotion(w);
  w.result_layer = kResultLayer;
  w.tally_on = 0;
  if (changes) {
    w.motion_a[3] = kMotionA3OnChange;
    w.result_layer = kResultLayerOnChange;
    c.Call(sym::RequestHostSound, c.Address(sym::StageClearSound));
  }
  w.state = changes ? kTransitionFadeOut : kTransitionDecide;
}

// The next stage's music, by the stage (descriptors 24 bytes apart); stages
// 1, 2 and 4 take their stage pair first.
void RequestStageMusic(GuestContext& c, int32_t next) {
  if (next < 0 || next >= kFinalStage) return;
  if (next == 1 || next == 2 || next == 4) CopyStagePair(c, kPairOnStageStart);
  constexpr uint32_t kStageSoundStride = 24;
  c.Call(sym::RequestHostSound, c.Address(sym::SegmentMusic) + kStageSoundStride * static_cast<uint32_t>(next));
}

void CheckLoops(GuestContext& c, StageTransitionWork& w, GameBlock block) {
  w.count = 0;
  // The loop limit of the mode: word +4 of its 24-byte row.
  constexpr uint32_t kLoopRowWords = 6;
  const uint32_t limit = Word(c, sym::CourseTable, kLoopRowWords * block->mode.get() + 1).get();
  if (block->segment_pair[0].get() + 1 >= limit) {
    w.state = kTransitionGameEnd;
    w.fade = kFullFade;
    block->respawn_hold = 1;  // the game is completed
  } else {
    w.state = kTransitionLoopFadeIn;
    w.fade = 0;
  }
}

void DecideNextStage(GuestContext& c, StageTransitionWork& w, GameBlock block) {
  const bool changes = StageChanges(w);
  if (w.next_stage.get() == kFinalStage || (changes && block.play_kind().get() == kPlayModeAlwaysLoops)) {
    CheckLoops(c, w, block);
    return;
  }

  c.Call(sym::SaveFlowSnapshot);
  if (changes) {
    block.table_set_started() = 1;
    c.Call(sym::ReleaseStageTable, w.stage_table.get());
  }
  w.state = kTransitionNextStage;
  RequestStageMusic(c, w.next_stage.get());

  c.Call(sym::ResetGamePools, block.address());
  block.top_dim_request() = 0;
  block->body_leave_word = kSpeedValue;
  block->sounds_stopped = 0;
  c.Call(sym::RestartSegment, block.address());
  w.count = kNextStageCount;
  block->flow_word_132 = 0;
}

void EndGame(GuestContext& c, StageTransitionWork& w, GameBlock block) {
  for (StageLayer& layer : c.Data<StageControlBlock>(sym::SegmentState)->layers) layer.end_flag = 1;
  c.Call(sym::StopLayer0Motion);
  block.quit_word() = 1;
  if (block.play_kind().get() == 0) {
    c.Call(sym::RunCallbackSlotB, block.address(), c.Address(sym::RetirePlayer), block.address());
  }
  w.state = kTransitionEnd;
}

// The game starts again at stage 0 with the loop counter raised; state 7
// fades in at once and the decision then begins stage 0.
void RestartGame(GuestContext& c, StageTransitionWork& w, GameBlock block) {
  w.state = kTransitionFadeToWhite;
  w.next_stage = 0;
  block->stage_segment = 0;
  block->segment_pair[1] = block->segment_pair[0].get() + 1;
  const gp<PhaseLoadBlock> load = PhaseLoad(c);
  for (be<uint32_t>& serial : load->serials) serial = 0;
  for (uint32_t i = 0; i < std::size(kRestartTables); ++i) {
    load->serials[i] = c.Call<uint32_t>(sym::LoadStageTable, kRestartTables[i], kQueuedLoad);
  }
  load->phase = 0;
  load->waiting = 1;
  load->progress = 0;
  load->loading = 1;
  load->routine = c.Address(sym::ClearTransitionWait);
  load->argument = c.Address(sym::StageTransitionWork);
}

enum class Frame { kDraw, kNoDraw, kEnded };

// One frame of the state machine; the count's test is of its value as the
// frame starts.
Frame StepState(GuestContext& c, uint32_t id, StageTransitionWork& w, GameBlock block) {
  const int32_t count = w.count.get();
  const int32_t fade = w.fade.get();
  switch (w.state.get()) {
    case kTransitionStart:
      StartTransition(c, w, block);
      return Frame::kDraw;

    case kTransitionFadeOut:
      w.fade = fade + kFadeInStep;
      if (Full(w.fade.get())) {
        w.state = kTransitionResult;
        w.result_on = 1;
        w.fade = kFullFade;
      }
      return Frame::kDraw;

    case kTransitionResult:
      if (fade != 0) w.fade = fade > kFadeOutStep ? fade - kFadeOutStep : 0;
      if (StepResultScreen(c) == 0) {
        w.state = kTransitionTally;
        w.tally_delay = kTallyStartDelay;
        w.tally_on = 1;
        c.Call(sym::CallTableEntryRoutine, block->segment_run_job.get());
        block->segment_run_job = 0;
      }
      return Frame::kDraw;

    case kTransitionTally:
      for (uint32_t k = 0; k < 4; ++k) block.segment_clock(k) = 0;
      return Frame::kDraw;

    case kTransitionFadeToWhite:
      if (count != 0) {
        w.count = count - 1;
        return Frame::kDraw;
      }
      w.fade = fade + kFadeInStep;
      if (!Full(w.fade.get())) return Frame::kDraw;
      w.state = kTransitionDecide;
      w.count = 0;
      w.result_on = 0;
      w.fade = kFullFade;
      return Frame::kNoDraw;

    case kTransitionDecide:
      if (count != 0) {
        w.count = count - 1;
      } else if (w.wait.get() == 0) {
        DecideNextStage(c, w, block);
      }
      return Frame::kDraw;

    case kTransitionNextStage:
      if (count != 0) {
        w.count = count - 1;
        if (count - 1 == 0) {
          if (block.play_kind().get() == kPlayModeAlwaysLoops && block.late_phases().get() != 0) {
            const uint32_t next = static_cast<uint32_t>(w.next_stage.get());
            c.Call(sym::FastForwardSegment, block.address(), Word(c, sym::FastForwardStepTable, next).get());
          }
          block->flow_word_128 = 1;  // play begins
        }
        return Frame::kDraw;
      }
      w.fade = fade - kFadeInStep;
      if (Empty(w.fade.get())) {
        w.state = kTransitionEnd;
        w.fade = 0;
      }
      return Frame::kDraw;

    case kTransitionEnd:
      if (Build().stage_change == StageChangeVersion::kSecondStageChecks) block->sounds_stopped_b = 0;
      c.Call(sym::CallTableEntryRoutine, id);
      return Frame::kEnded;

    case kTransitionGameEnd:
      if (count != 0) {
        w.count = count - 1;
        return Frame::kDraw;
      }
      w.fade = fade + kGameEndFadeStep;
      if (Full(w.fade.get())) {
        w.state = kTransitionEnd;
        w.fade = kFullFade;
        EndGame(c, w, block);
      }
      return Frame::kDraw;

    case kTransitionLoopFadeIn:
      w.fade = fade + kFadeInStep;
      if (Full(w.fade.get())) {
        w.state = kTransitionLoopFadeOut;
        w.fade = kFullFade;
      }
      return Frame::kDraw;

    case kTransitionLoopFadeOut:
      if (fade != 0) w.fade = fade - kFadeOutStep;
      if (Empty(w.fade.get())) {
        w.fade = 0;
        RestartGame(c, w, block);
      }
      return Frame::kDraw;

    default:
      return Frame::kDraw;
  }
}

void StageTransitionController(GuestContext& c, uint32_t id) {
  const gp<StageTransitionWork> w = TransitionWork(c);
  const GameBlock block(w->game_block.get());

  if (block.sound_hold().get() != 0) {  // the game-end word
    block->flow_word_128 = 1;
    block->body_leave_word = kSpeedValue;
    block.table_set_started() = 1;
    c.Call(sym::RestartSegment, block.address());
    c.Call(sym::CallTableEntryRoutine, id);
    return;
  }

  StepPhase(c, *w);

  const Frame frame = StepState(c, id, *w, block);
  if (frame == Frame::kEnded) return;

  if (frame == Frame::kDraw) {
    if (w->result_on.get() != 0) DrawResultScreen(c, w->result_layer.get());
    if (w->tally_on.get() != 0) StageClearTally(c);
  }

  const gp<ScreenFade> fade = c.Data<ScreenFade>(sym::ScreenFadeWords);
  fade->layer = kFadeLayer;
  fade->colour = kFadeWhite;
  fade->level = w->fade.get();
}

void EndStageTransition(GuestContext& c, uint32_t, uint32_t work) {
  if (gp<StageTransitionWork>(work)->next_stage.get() != kFinalStage) StatusBytes(c).transition_countdown = kStageChangeHold;
}

void ClearTransitionWait(GuestContext&, uint32_t work) { gp<StageTransitionWork>(work)->wait = 0; }

}  // namespace stage_transition

XRT_GUEST_ROUTINE(sym::StageTransitionSetup, stage_transition::StageTransitionSetup);
XRT_GUEST_ROUTINE(sym::StageTransitionController, stage_transition::StageTransitionController);
XRT_GUEST_ROUTINE(sym::EndStageTransition, stage_transition::EndStageTransition);
XRT_GUEST_ROUTINE(sym::ClearTransitionWait, stage_transition::ClearTransitionWait);

}  // namespace orvane::module
