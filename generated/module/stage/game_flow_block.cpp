// The game flow's small routines on its game block: the reset of the flow,
// the kills of its jobs, the two job tests, and the snapshot that saves the
// block (with the module words that belong to a play) and restores it
// while keeping the jobs that run now.

#include "generated/module/flow/slot_flow.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/stage/game_flow_block.h"

#include <array>
#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/launch_options.h"

namespace orvane::module {
namespace game_flow_block {

GameBlock FlowBlock(const GuestContext& c) { return GameBlock(c.Address(sym::PlayerBlock)); }

// The module words a snapshot keeps, in the order of its words.
constexpr std::array<DataSymbol, 5> kSnapshotWords = {
    sym::RandomSeed, sym::StageFrameCounter, sym::DifficultyLevel, sym::ModulePauseWord,
    sym::NoFireTimer};
constexpr uint32_t kSeedWord = 0;
constexpr uint32_t kFrameCounterWord = 1;
constexpr uint32_t kDifficultyWord = 2;
constexpr uint32_t kFreezeWord = 3;
constexpr uint32_t kFlowCountdownWord = 4;

// The job slots from the start-wait job to player 1's job.
constexpr uint32_t kJobSlotBytes = 15 * 4;

void ResetGameFlow(GuestContext& c, int32_t player) {
  const GameBlock block = FlowBlock(c);
  LaunchOptions& launch = Launch(c);
  block->start_gate = 1;
  block.sound_hold() = 0;       // the demo word
  block->flow_word_136 = 0;
  block.join_mask() = 0;
  block->flow_word_128 = 0;
  block.segment_flag_byte() = 0;
  block->segment_word_104 = 0;
  block.play_kind() = 0;  // the play kind
  // A layout without the +1848 pair has no section counters either: its
  // play kind and later words lie where those would be.
  const bool pair_and_counters = Build().ship_loss_flag_pair;
  if (pair_and_counters) {
    block.item_near_screen() = 0;
    block.playing_word() = 0;
  }
  block.freeze_step_word() = 0;
  block.stock_frozen() = 0;
  block.unlimited_stock() = 0;
  block.late_phases() = 0;
  // The main player is kept only for a play that starts directly.
  block->current_player = launch.start_kind == kStartAtPlay ? player : 0;
  if (pair_and_counters) std::memset(block.flow_bytes(), 0, GameBlock::kFlowBytes);
  std::memset(block.result_bytes(), 0, GameBlock::kResultBytes);

  FlowStatusBlock& status = StatusBytes(c);
  status.x[0] = 0xFFFFFFFF;
  status.x[1] = 0xFFFFFFFF;
  status.y[0] = 0xFFFFFFFF;
  status.y[1] = 0xFFFFFFFF;
  status.bytes[2] = 0;  // byte 8
  status.transition_countdown = 0;
  status.hold = 1;
  launch.join_prompt_hold = 0;
  block->flow_mode = 0;
  block->fire_anywhere = launch.player_state;  // the player-state byte
}

// The flow's jobs in the order they are cancelled; the record job (+44) is
// left to run.
std::array<be<uint32_t>*, 14> FlowJobs(const GameBlock& block) {
  GameBlockFixed& b = *block.operator->();
  return {&b.start_wait_job,  &b.start_wait_partner_job, &b.new_game_job,       &b.segment_job,
          &b.segment_run_job, &b.play_start_job,         &b.segment_play_job_a, &b.game_start_job,
          &b.stage_play_job,  &b.segment_play_job_b,     &b.end_job,            &b.quit_job,
          &b.player_jobs[0],  &b.player_jobs[1]};
}

void KillFlowJobs(GuestContext& c) {
  const auto jobs = FlowJobs(FlowBlock(c));
  for (be<uint32_t>* job : jobs) c.Call(sym::CancelJob, job->get());
  for (be<uint32_t>* job : jobs) *job = 0;
}

void CancelAndClear(GuestContext& c, be<uint32_t>& job) {
  c.Call(sym::CancelJob, job.get());
  job = 0;
}

void KillPlayerJobs(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  CancelAndClear(c, block->player_jobs[0]);
  CancelAndClear(c, block->player_jobs[1]);
  CancelAndClear(c, block->stage_play_job);
  CancelAndClear(c, block->segment_play_job_b);
  CancelAndClear(c, block->segment_play_job_a);
}

uint32_t IsSegmentJobAlive(GuestContext& c) {
  return c.Call<uint32_t>(sym::IsJobAlive, FlowBlock(c)->segment_job.get());
}

// Busy while the segment job runs, or while play is ending.
uint32_t IsFlowBusy(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  if (c.Call<uint32_t>(sym::IsJobAlive, block->segment_job.get()) != 0) return 1;
  return block.lead_in_started();  // the ending word
}

void SaveFlowSnapshot(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  for (uint32_t k = 0; k < 2; ++k) {
    const bool alive = c.Call<uint32_t>(sym::IsJobAlive, block->player_jobs[k].get()) != 0;
    block.job_alive_snapshot(k) = alive ? 1 : 0;
  }
  for (uint32_t i = 0; i < kSnapshotWords.size(); ++i) block.snapshot_word(i) = Word(c, kSnapshotWords[i]);
  c.Call(sym::memcpy, block.snapshot_area(), block.address(), GameBlock::kSnapshotBytes);
}

void RestoreFlowSnapshot(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  // The jobs that run now stay, whatever the snapshot held.
  uint8_t jobs[kJobSlotBytes];
  std::memcpy(jobs, block.operator->(), kJobSlotBytes);
  c.Call(sym::memcpy, block.address(), block.snapshot_area(), GameBlock::kSnapshotBytes);
  std::memcpy(block.operator->(), jobs, kJobSlotBytes);
  block.player(0).game_block() = block.address();
  block.player(1).game_block() = block.address();
  block.freeze_step_word() = 0;
  for (uint32_t i : {kDifficultyWord, kSeedWord, kFrameCounterWord, kFreezeWord, kFlowCountdownWord}) {
    Word(c, kSnapshotWords[i]) = block.snapshot_word(i);
  }
}

ORVANE_ROUTINE_VERSIONS(sym::ResetGameFlow, &BuildDescriptor::game_flow, &ResetGameFlow, &slot_flow::ResetGameFlowState);
XRT_GUEST_ROUTINE(sym::KillFlowJobs, KillFlowJobs);
XRT_GUEST_ROUTINE(sym::KillPlayerJobs, KillPlayerJobs);
XRT_GUEST_ROUTINE(sym::IsSegmentJobAlive, IsSegmentJobAlive);
XRT_GUEST_ROUTINE(sym::IsFlowBusy, IsFlowBusy);
XRT_GUEST_ROUTINE(sym::SaveFlowSnapshot, SaveFlowSnapshot);
XRT_GUEST_ROUTINE(sym::RestoreFlowSnapshot, RestoreFlowSnapshot);

}  // namespace game_flow_block
}  // namespace orvane::module
