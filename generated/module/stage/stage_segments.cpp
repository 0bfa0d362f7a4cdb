// The stage's segments: the start of a segment's end job, the transition
// to the next segment (stop the players, restart the play jobs, restore the
// flow snapshot, play the segment's music, restart the segment and fade the
// white overlay out), the segment restart, and the segment meter that a
// segment's entry loads.

#include "generated/module/stage/stage_segments.h"

#include "generated/module/entry/module_interface.h"
#include "generated/module/input/play_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/players/player_iterators.h"
#include "generated/module/players/player_score.h"
#include "generated/module/players/player_unit_start.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/screens/status_overlay.h"
#include "generated/module/stage/difficulty_level.h"
#include "generated/module/stage/game_flow.h"
#include "generated/module/stage/game_flow_block.h"
#include "generated/module/stage/segment_job.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace stage_segments {
namespace {

struct TransitionRecord {
  be<uint32_t> block;            // the game block
  be<uint32_t> state;            // 0 to 5
  be<int32_t> fade;              // the white overlay's opacity, from 255
  be<uint32_t> timer;
  be<uint32_t> segment;          // the segment the transition leaves
};
XRT_CHECK_SIZE(TransitionRecord, 20);

// A segment's meter entry, then the meter's running words.
struct SegmentMeterEntry {
  be<uint32_t> threshold_a;
  be<uint32_t> threshold_b;
  be<int32_t> reload;
  be<int32_t> step;
  be<int32_t> limit;
};
XRT_CHECK_SIZE(SegmentMeterEntry, 20);

struct SegmentMeter {
  SegmentMeterEntry entry;
  be<uint32_t> present;
  be<int32_t> countdown;
  be<int32_t> reload;            // the entry's reload, as the meter counts with it
  be<int32_t> level;
};
XRT_CHECK_OFFSET(SegmentMeter, present, 20);
XRT_CHECK_OFFSET(SegmentMeter, level, 32);
XRT_CHECK_SIZE(SegmentMeter, 36);

enum TransitionState : uint32_t {
  kStopPlayers = 0,
  kIdle = 1,
  kRestartPlayJobs = 2,
  kRestartSegment = 3,
  kFadeOut = 4,
  kEnd = 5,
};

// Segments are numbered 0 to 5; 5 has no music and keeps the segment words.
constexpr uint32_t kLastSegment = 5;
constexpr uint32_t kRecordedSegments = 16;
constexpr uint32_t kSegmentEndJobKind = 44;
constexpr uint32_t kTransitionJobKind = 44;
constexpr uint32_t kSegmentJobKind = 43;
constexpr uint32_t kPlayerJobKinds[2] = {40, 39};
constexpr uint32_t kTransitionRequest = 16;
constexpr uint32_t kTransitionCountdown = 90;
constexpr uint32_t kMusicRequestBytes = 24;
constexpr int32_t kFadeStart = 255;
constexpr int32_t kFadeStep = 6;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFastForwardPlayKind = 2;
constexpr uint32_t kRestartLeaveWord = 128;
constexpr uint32_t kUnitEntries = 128;
constexpr uint32_t kUnitEntryBytes = 40;

// The meter's requests: 2 asks for more, 1 (with too many effects live)
// holds back.
constexpr uint32_t kMeterRaise = 2;
constexpr uint32_t kMeterHold = 1;
constexpr int32_t kEffectLoadLimit = 14;
// Where the two load values lie in their records.
constexpr uint32_t kBulletLoadValue = 0x48448;
constexpr uint32_t kEffectLoadValue = 0x2D00C;

GameBlock FlowBlock(const GuestContext& c) { return GameBlock(c.Address(sym::PlayerBlock)); }
TransitionRecord& Transition(const GuestContext& c) { return *c.Data<TransitionRecord>(sym::TransitionRecord); }
SegmentMeter& Meter(const GuestContext& c) { return *c.Data<SegmentMeter>(sym::SegmentMeter); }
StageControlBlock& Segment(const GuestContext& c) { return *c.Data<StageControlBlock>(sym::SegmentState); }

uint32_t StartJob(GuestContext& c, CodeSymbol routine, uint32_t kind, uint32_t argument) {
  return c.Call<uint32_t>(sym::SetEventEntry, c.Address(routine), kind, argument);
}
bool IsJobAlive(GuestContext& c, uint32_t job) { return c.Call<uint32_t>(sym::EventTableLookup, job) != 0; }
void CancelJob(GuestContext& c, uint32_t job) { c.Call(sym::CallTableEntryRoutine, job); }

// The value word of a load record, 0 while the record is not there.
uint32_t LoadValue(const GuestContext& c, DataSymbol pointer, uint32_t offset) {
  const uint32_t record = Word(c, pointer);
  return record == 0 ? 0 : gp<be<uint32_t>>(record + offset)->get();
}

void StartStageSegment(GuestContext& c, uint32_t block_address, uint32_t segment) {
  if (segment > kLastSegment) return;
  const GameBlock block(block_address);
  block.segment_restart_word(c) = 0;
  c.Call(sym::RunListedObjects);
  if (IsJobAlive(c, block->segment_job)) return;
  if (segment < kLastSegment) {
    block->segment_word_104 = 0;
    StatusBytes(c).bytes[2] = 0;
  }
  block->stage_segment = static_cast<int32_t>(segment);
  block->segment_job = StartJob(c, sym::SegmentEndJob, kSegmentEndJobKind, block_address);
  StatusBytes(c).transition_countdown = 0;
  StatusBytes(c).hold = 1;
}

}  // namespace

void SelectSegmentEntry(GuestContext& c, uint32_t block_address) {
  const GameBlock block(block_address);
  SegmentMeter& meter = Meter(c);
  meter.level = 0;
  meter.present = 0;
  block.segment_entry_present() = 0;
  block.segment_entry_word() = 0;
  const uint32_t entries = Word(c, sym::SegmentEntryTables, static_cast<uint32_t>(block->stage_segment.get()));
  const uint32_t entry = entries + static_cast<uint32_t>(sizeof(SegmentMeterEntry)) * block->mode.get();
  const SegmentMeterEntry& e = *gp<SegmentMeterEntry>(entry);
  // An entry whose two thresholds are both 0 is absent.
  if (e.threshold_a.get() == 0 && e.threshold_b.get() == 0) return;
  block.segment_entry_present() = 1;
  meter.present = 1;
  c.Call(sym::memcpy, c.Address(sym::SegmentMeter), entry, static_cast<uint32_t>(sizeof(SegmentMeterEntry)));
  meter.countdown = 0;
  meter.reload = e.reload.get();
}

namespace {

void RestartSegment(GuestContext& c, uint32_t block_address) {
  const GameBlock block(block_address);
  player_iterators::RunCallbackSlotB(c, block_address, c.Address(sym::ResetPlayerForSegment), block_address);

  CancelJob(c, block->segment_run_job);
  block->segment_pair[0] = block->segment_pair[1].get();
  block->stage = block->stage_segment.get();
  block->segment_run_job = StartJob(c, sym::StartSegmentJob, kSegmentJobKind, block_address);

  block->segment_word_104 = 0;
  StatusBytes(c).bytes[2] = 0;
  for (uint32_t k = 0; k < GameBlock::kLayers; ++k) block.layer_row(k) = 0;

  difficulty_level::InitDifficultyLevel(c, block_address);
  SelectSegmentEntry(c, block_address);

  block.lead_in_started() = 0;  // the ending word
  block.segment_restart_word(c) = 1;
  const uint32_t units = c.Address(sym::LayerSpriteEntries);
  for (uint32_t i = 0; i < kUnitEntries; ++i) *gp<uint8_t>(units + kUnitEntryBytes * i) = 0;
  Word(c, sym::LayerSpriteRingIndex) = 0;
  Word(c, sym::LayerSpriteCount) = 0;
  c.Call(sym::UpdateBulletPool);

  const uint32_t segment = static_cast<uint32_t>(block->stage_segment.get());
  StatusBytes(c).bytes[1] = static_cast<uint8_t>(segment);
  if (Word(c, sym::SeedClearWord).get() != 0) Word(c, sym::RandomSeed) = 0;

  // A recording marks a checkpoint per segment, two apart.
  if (segment < kRecordedSegments) NotePlayCheckpoint(c, 2 * segment);
}

void RestoreSnapshotPlayers(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  game_flow_block::RestoreFlowSnapshot(c);
  for (uint32_t k = 0; k < 2; ++k) {
    if (block.player_present(k).get() == 0) continue;
    // The restored players start as their start requests start them: with
    // the player record, or where the set-up builds two slot units, with
    // unit k, so that the segment's restart never hands the record's address
    // to a set-up that takes a unit number.
    block->player_jobs[k] = QueuePlayerUnit(c, kPlayerJobKinds[k], block.player(k).address(), k);
  }
  block->sounds_stopped = 1;
  block->flow_word_128 = 0;
}

void FastForwardSegment(GuestContext& c, uint32_t block_address, uint32_t frames) {
  StageControlBlock& segment = Segment(c);
  segment.hold = 1;  // the skipping word
  for (uint32_t i = 0; i < frames; ++i) segment_job::RunSegment(c, 0, block_address);
  segment.hold = 0;
}

}  // namespace

void BeginSegmentTransition(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  if (IsJobAlive(c, block->segment_job)) return;
  FlowStatusBlock& status = StatusBytes(c);
  status.transition_countdown = 0;
  status.hold = 1;

  // The main image hears of each player who is not there.
  const RoutinePair callback = Pair(c, sym::PlayerOutCallback);
  for (uint32_t k = 0; k < 2; ++k) {
    if (block.player_present(k).get() != 0 || callback.routine.get() == 0) continue;
    c.Call(callback.routine.get(), callback.argument.get(), k, 0u);
  }

  block.segment_restart_word(c) = 0;
  c.Call(sym::RunListedObjects);
  StartGaugeBlock(c);
  StatusPanel& panel = *SidePanelBlockOf(c);
  panel.state = 0;
  panel.hold = 0;
  block->flow_word_128 = 0;
  block->sounds_stopped = 1;
  // The layers hold still until the segment restarts: it is each layer's
  // hold word that is raised (the segment job clears it as it sets the
  // layers up again), not the draw priority beside it, which the segment
  // job rewrites every frame and which would leave the layers moving.
  for (StageLayer& layer : Segment(c).layers) layer.end_flag = 1;
  ClearRecordingWords(status);
  Word(c, sym::OneShotEnabled) = 0;

  c.Call(sym::PostHostRequest, kTransitionRequest);

  block->segment_job = StartJob(c, sym::StartSegmentTransition, kTransitionJobKind, block.address());
  block.freeze_step_word() = 1;
}

namespace {

void StartSegmentTransition(GuestContext& c, uint32_t job, uint32_t block_address) {
  const uint32_t record = c.Address(sym::TransitionRecord);
  c.Call(sym::memset, record, 0u, static_cast<uint32_t>(sizeof(TransitionRecord)));
  TransitionRecord& transition = Transition(c);
  transition.block = block_address;
  transition.state = kStopPlayers;
  transition.fade = kFadeStart;
  transition.segment = static_cast<uint32_t>(GameBlock(block_address)->stage.get());
  c.Call(sym::SetEventRoutine, job, c.Address(sym::RunSegmentTransition));
  c.Call(sym::SetEventEndRoutine, job, c.Address(sym::EndSegmentTransition), record);
}

// A countdown step of the transition's timer: true once it has run out.
bool TimerDone(TransitionRecord& transition) {
  if (transition.timer.get() == 0) return true;
  transition.timer = transition.timer.get() - 1;
  return false;
}

void RunSegmentTransition(GuestContext& c, uint32_t job, uint32_t /*block*/) {
  TransitionRecord& transition = Transition(c);
  const GameBlock block(transition.block);
  switch (transition.state.get()) {
    case kStopPlayers:
      game_flow_block::KillPlayerJobs(c);
      CancelJob(c, block->segment_run_job);
      block->segment_run_job = 0;
      transition.state = kRestartPlayJobs;
      transition.timer = 4;
      break;
    case kIdle:
      break;
    case kRestartPlayJobs:
      if (!TimerDone(transition)) break;
      game_flow::RestartPlayJobs(c);
      transition.state = kRestartSegment;
      transition.timer = 2;
      break;
    case kRestartSegment: {
      if (!TimerDone(transition)) break;
      RestoreSnapshotPlayers(c);
      const uint32_t segment = transition.segment;
      if (segment < kLastSegment) {
        c.Call(sym::RequestHostSound, c.Address(sym::SegmentMusic) + kMusicRequestBytes * segment);
      }
      SidePanelBlockOf(c)->hold = 1;
      c.Call(sym::ResetGamePools, block.address());
      GameBlock::Fixed(c).top_dim_request() = 0;
      block->body_leave_word = kRestartLeaveWord;
      block->sounds_stopped = 0;
      RestartSegment(c, block.address());
      block->flow_word_132 = 0;
      transition.state = kFadeOut;
      transition.timer = 4;
      break;
    }
    case kFadeOut:
      if (transition.timer.get() != 0) {
        transition.timer = transition.timer.get() - 1;
        if (transition.timer.get() == 0) {
          if (block.play_kind().get() == kFastForwardPlayKind && block.late_phases().get() != 0) {
            FastForwardSegment(c, block.address(), Word(c, sym::FastForwardCounts, transition.segment));
          }
          block->flow_word_128 = 1;
        }
        break;
      }
      transition.fade = transition.fade.get() - kFadeStep;
      if (transition.fade.get() < 1) {
        transition.fade = 0;
        transition.state = kEnd;
      }
      break;
    case kEnd:
      CancelJob(c, job);
      return;
    default:
      break;
  }
  SetScreenFade(c, transition.fade, kWhite);
}

void EndSegmentTransition(GuestContext& c, uint32_t /*job*/, uint32_t /*record*/) {
  StatusBytes(c).transition_countdown = kTransitionCountdown;
}

}  // namespace

void StepSegmentMeter(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  SegmentMeter& meter = Meter(c);
  be<uint32_t>& request = Word(c, sym::SegmentMeterRequest);
  const int32_t load = static_cast<int32_t>(Word(c, sym::SpawnLoadWord).get());

  if (block.segment_entry_present().get() == 0) {
    block.segment_entry_word() = 0;
    meter.countdown = 0;
    meter.level = 0;
    return;
  }
  if (block.segment_entry_word().get() != 0) {
    meter.countdown = SubWrap(meter.countdown, 1);
    if (meter.countdown.get() < 0) {
      request = kMeterRaise;
      meter.countdown = static_cast<int32_t>(block.meter_reload().get());
      if (load > kEffectLoadLimit) request = kMeterHold;
    }
  }
  if (block.panels_shown().get() == 0 || meter.present.get() == 0) {  // the meter's enable
    meter.countdown = 0;
    meter.level = 0;
    return;
  }
  if (Word(c, sym::ModulePauseWord).get() != 0) {
    meter.countdown = 0;
  } else {
    const uint32_t a = LoadValue(c, sym::BulletManagerPtr, kBulletLoadValue);
    const uint32_t b = LoadValue(c, sym::EffectRecordPointer, kEffectLoadValue);
    if (a < meter.entry.threshold_a.get() && b < meter.entry.threshold_b.get()) {
      // A quiet screen lets the level sink back.
      if (meter.level.get() == 0) {
        meter.countdown = 0;
      } else {
        meter.countdown = SubWrap(meter.countdown, 1);
        meter.level = SubWrap(meter.level, 1);
        if (meter.countdown.get() < 0) {
          request = kMeterRaise;
          meter.countdown = meter.reload.get();
        }
      }
    } else {
      meter.countdown = SubWrap(meter.countdown, 1);
      if (meter.countdown.get() < 0) {
        request = kMeterRaise;
        meter.level = AddWrap(meter.level, meter.entry.step);
        meter.countdown = meter.reload.get();
        if (meter.level.get() >= meter.entry.limit.get()) meter.level = meter.entry.limit.get();
      }
    }
  }
  if (load > kEffectLoadLimit) request = kMeterHold;
}

XRT_GUEST_ROUTINE(sym::StartStageSegment, StartStageSegment);
XRT_GUEST_ROUTINE(sym::BeginSegmentTransition, BeginSegmentTransition);
XRT_GUEST_ROUTINE(sym::StartSegmentTransition, StartSegmentTransition);
XRT_GUEST_ROUTINE(sym::RunSegmentTransition, RunSegmentTransition);
XRT_GUEST_ROUTINE(sym::EndSegmentTransition, EndSegmentTransition);
XRT_GUEST_ROUTINE(sym::RestartSegment, RestartSegment);
XRT_GUEST_ROUTINE(sym::RestoreSnapshotPlayers, RestoreSnapshotPlayers);
XRT_GUEST_ROUTINE(sym::SelectSegmentEntry, SelectSegmentEntry);
XRT_GUEST_ROUTINE(sym::StepSegmentMeter, StepSegmentMeter);
XRT_GUEST_ROUTINE(sym::FastForwardSegment, FastForwardSegment);

}  // namespace stage_segments
}  // namespace orvane::module
