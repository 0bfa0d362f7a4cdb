// The play step, once a frame while a game is in play: it starts the job
// of every player with a spawn request, keeps the flow's counters, counts
// the players, freezes the game once no player job has run for a while,
// runs every player's life (a respawn while stock remains, else the player
// leaves play or waits for a continue) and drives the continue countdown.

#include "generated/module/flow/slot_flow.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/players/ambrel_counters.h"
#include "generated/module/players/high_scores.h"
#include "generated/module/players/player_iterators.h"
#include "generated/module/players/player_records.h"
#include "generated/module/players/player_side_routines.h"
#include "generated/module/players/player_unit_start.h"
#include "generated/module/stage/difficulty_level.h"
#include "generated/module/stage/game_flow.h"
#include "generated/module/stage/game_flow_block.h"
#include "generated/module/stage/launch_options.h"
#include "generated/module/stage/stage_segments.h"

namespace orvane::module {
namespace play_step {

using game_flow_block::FlowBlock;

// The job kinds of the players' jobs, player 0 first.
constexpr uint32_t kPlayerJobKinds[2] = {40, 39};

// Where players enter: alone in the middle, or two side by side.
constexpr int32_t kAloneX = 120 * kUnit;
constexpr int32_t kPairX[2] = {60 * kUnit, 180 * kUnit};
constexpr int32_t kEntryY = 50 * kUnit;

// Frames of play without a live player job before the game freezes.
constexpr int32_t kGameOverDelay = 8;
// A tally total from which the play step marks a high tally.
constexpr int32_t kHighTallyTotal = 70000;

// The continue countdown: nine counts of 90 frames, each count with its
// tick sound.
constexpr int8_t kContinueCounts = 9;
constexpr uint8_t kContinueFrames = 90;
constexpr uint32_t kTickSound[4] = {6, 0x81, 0x2D, 0x50};

// The course table's rows of six words, the row's word (+20) on whose value
// 6 a first segment clears the set-up byte, and that value.
constexpr uint32_t kCourseRowWords = 6;
constexpr uint32_t kCourseSetupRuleWord = 5;
constexpr uint32_t kSetupClearingRow = 6;

// The record's player number as an index of the block's pairs; the two
// records hold 0 and 1.
uint32_t PlayerIndex(const PlayerBlock& record) { return record->number == 0 ? 0 : 1; }

be<uint32_t>& FreezeWord(const GuestContext& c) { return Word(c, sym::ModulePauseWord); }

bool JobAlive(GuestContext& c, uint32_t job) { return c.Call<uint32_t>(sym::IsJobAlive, job) != 0; }

// Starts player k's job when its spawn request is set, and gives the started
// player's record (0 when nothing was requested); the status panel places a
// player that this started.
uint32_t StartPlayerJob(GuestContext& c, uint32_t block_address, uint32_t k) {
  const GameBlock block(block_address);
  if (block->spawn_requests[k].get() == 0) return 0;
  const PlayerBlock record = block.player(k);
  block->player_jobs[k] = QueuePlayerUnit(c, kPlayerJobKinds[k], record.address(), k);
  record->ranking_byte = record->pick;
  block->spawn_requests[k] = 0;
  return record.address();
}

void PlaceAt(const PlayerBlock& record, int32_t x) {
  record.start_x() = x;
  record.start_y() = kEntryY;
  record.x() = x;
  record.y() = kEntryY;
}

void SpawnRequestedPlayers(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  bool started[2] = {false, false};
  for (uint32_t k = 0; k < 2; ++k) {
    if (block->spawn_requests[k].get() == 0) continue;
    StartPlayerJob(c, block.address(), k);
    started[k] = true;
  }

  block.player_choice_mode() = 0;
  player_iterators::RunCallbackSlotD(c, block.address(), c.Address(sym::CountActivePlayer), block.address());

  const bool two_players = block.player_choice_mode().get() == 2;
  for (uint32_t k = 0; k < 2; ++k) {
    if (!started[k]) continue;
    const PlayerBlock record = block.player(k);
    player_records::LoadExtendSetting(c, record, GameBlock(record.game_block()));
    PlaceAt(record, two_players ? kPairX[k] : kAloneX);
  }
}

void StartContinueCountdown(const GameBlock& owner) {
  uint8_t* countdown = owner.continue_countdown();
  owner.continue_frames() = kContinueFrames;
  countdown[2] = kContinueFrames;  // the frame reload
  owner.continue_count() = kContinueCounts;
}

void UpdatePlayerLife(GuestContext& c, uint32_t record_address, uint32_t block_address) {
  const PlayerBlock record(record_address);
  const GameBlock block(block_address);
  const uint32_t k = PlayerIndex(record);
  const LaunchOptions& launch = Launch(c);
  const bool normal_play = block.play_kind().get() == kPlayNormal;

  if (JobAlive(c, block->player_jobs[k].get())) {
    // The player plays on.
  } else if (block->respawn_hold.get() != 0) {
    if (launch.continues_allowed == 0 && FreezeWord(c).get() != 0) record->flags = 0;
  } else if (record.stock().get() != 0) {
    const int32_t x = block.players_in_game().get() > 1 ? kPairX[k] : kAloneX;
    block->spawn_requests[k] = 1;
    c.Call(sym::RespawnPlayer, record.address(), x);
    c.Call(sym::StartPlayerJob, block.address(), k);
  } else if (launch.continues_allowed == 0) {
    // Without continues the player leaves play once the game has frozen.
    if (FreezeWord(c).get() != 0) {
      if (normal_play) high_scores::RecordHighScore(c, record.address());
      record->flags = 0;
    }
  } else if (record.continue_wait().get() == 0) {
    if (normal_play) high_scores::RecordHighScore(c, record.address());
    record.continue_wait() = 1;
    StartContinueCountdown(GameBlock(record.game_block()));
  }

  c.Call(sym::StepPlayerRecord, record.address());
}

void StepContinueCountdown(GuestContext& c, const GameBlock& block) {
  uint8_t* countdown = block.continue_countdown();
  const uint8_t reload = countdown[2];
  if (game_flow_block::IsSegmentJobAlive(c) != 0 || block.lead_in_started().get() != 0) {
    block.continue_frames() = reload;
    return;
  }
  block.segment_flag_byte() = 0;
  const int8_t frames = static_cast<int8_t>(static_cast<int8_t>(block.continue_frames()) - 1);
  block.continue_frames() = static_cast<uint8_t>(frames);
  if (frames >= 0) return;
  block.continue_count() = static_cast<int8_t>(block.continue_count() - 1);
  block.continue_frames() = reload;
  c.Call(sym::PushSoundCommandB, kTickSound[0], kTickSound[1], kTickSound[2], kTickSound[3]);
}

// The flag and the tally that the count of a joined player leaves for
// player k: the game block's words, or the module's per-player words where
// the library's records count on their own layout.
struct JoinedPlayerWords {
  be<uint32_t>& flag;
  be<int32_t>& tally;
};

JoinedPlayerWords JoinedWords(const GameBlock& block, uint32_t k) {
  if (Build().player_words_routines == OwnRoutineVersion::kCarried) {
    PublishedPlayerWords& published = *gp<PublishedPlayerWords>(ThisImage().Address(sym::PublishedPlayerWords));
    return {published.flag[k], published.tally[k]};
  }
  return {block.player_flag(k), block.tally_total(k)};
}

void RunPlayStep(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  // The library's own start of the requested players: the first character's
  // normal module places its sides on the slot records.
  c.Call(sym::SpawnRequestedPlayers);
  difficulty_level::UpdateDifficultyLevel(c);
  stage_segments::StepSegmentMeter(c);

  be<int32_t>& countdown = block.play_countdown();
  if (countdown.get() != 0) countdown = countdown.get() > 1 ? countdown.get() - 1 : 0;
  // The block countdown (held by its hold word) stops the flow countdown.
  be<uint32_t>& flow_countdown = Word(c, sym::NoFireTimer);
  if (block->body_leave_word.get() == 0 && FreezeWord(c).get() == 0 && flow_countdown.get() != 0) {
    flow_countdown = flow_countdown.get() - 1;
  }

  block.player_choice_mode() = 0;
  block.players_in_game() = 0;
  block.live_players() = 0;
  for (uint32_t k = 0; k < 2; ++k) {
    const JoinedPlayerWords joined = JoinedWords(block, k);
    joined.flag = 0;
    joined.tally = 0;
  }
  player_iterators::RunCallbackSlotD(c, block.address(), c.Address(sym::CountActivePlayer), block.address());
  player_iterators::RunCallbackSlotB(c, block.address(), c.Address(sym::CountJoinedPlayer), block.address());
  player_iterators::RunCallbackSlotC(c, block.address(), c.Address(sym::CountLivePlayer), block.address());

  const JoinedPlayerWords first = JoinedWords(block, 0), second = JoinedWords(block, 1);
  const bool flagged = first.flag.get() != 0 || second.flag.get() != 0;
  block.segment_word_320() = flagged ? 1 : 0;
  if (block.segment_flag_byte() != 0 &&
      (block.player(0)->end_signal.get() != 0 || block.player(1)->end_signal.get() != 0)) {
    block.segment_flag_byte() = 0;
  }
  const bool high = first.tally.get() >= kHighTallyTotal || second.tally.get() >= kHighTallyTotal;
  block.high_tally() = high ? 1 : 0;

  // The game freezes on the ninth frame after the last live player job.
  FreezeWord(c) = 0;
  be<int32_t>& delay = block.game_over_delay();
  if (block.live_players().get() != 0) {
    delay = kGameOverDelay;
  } else if (delay.get() != 0) {
    delay = delay.get() - 1;
  } else {
    FreezeWord(c) = 1;
  }

  player_iterators::RunCallbackSlotB(c, block.address(), c.Address(sym::UpdatePlayerLife), block.address());

  if (block.player(0).continue_wait().get() != 0 || block.player(1).continue_wait().get() != 0) {
    StepContinueCountdown(c, block);
  }
}

void ResetPlayerForSegment(GuestContext& c, uint32_t record_address, uint32_t block_address) {
  const PlayerBlock record(record_address);
  const GameBlock block(block_address);
  const uint32_t course = block->mode.get();
  record.segment_word_32() = 0;
  record->end_signal = 0;
  record.cue_state() = 0;
  for (uint32_t kind = 0; kind < 4; ++kind) record.kind_count(kind) = 0;
  record.tally_value() = 0;
  record.chain_counter() = 0;  // the gauge
  if (course == 1) record.tally_value() = 1;
  record.gauge_shadow() = 0;   // the gauge hold
  record.tally_countdown() = 0;

  // The course indexes three-entry tables: another course reads none.
  const bool known_course = course < kFlowCourses;
  if (block.play_kind().get() == kPlayFromTable) {
    const PlayKindTable& table = PlayKinds(c);
    block->level_frames = table.level_frames.get();
    if (known_course) record.tally_value() = table.tally_value[course].get();
  }
  if (block->stage_segment.get() == 0 && known_course &&
      Word(c, sym::CourseTable, kCourseRowWords * course + kCourseSetupRuleWord).get() == kSetupClearingRow) {
    record->setup_byte = 0;
  }
}

void RetirePlayer(GuestContext& c, uint32_t record_address, uint32_t block_address) {
  high_scores::RecordHighScore(c, record_address);
  const PlayerBlock record(record_address);
  GameBlock(block_address).player(PlayerIndex(record))->flags = 0;
}

void RequestQuit(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  block.quit_word() = 1;
  if (block.play_kind().get() == kPlayNormal) {
    player_iterators::RunCallbackSlotB(c, block.address(), c.Address(sym::RetirePlayer), block.address());
  }
}

XRT_GUEST_ROUTINE(sym::RunPlayStep, RunPlayStep);
// The first character's normal module starts and places its sides on the slot records.
ORVANE_ROUTINE_VERSIONS(sym::SpawnRequestedPlayers, &BuildDescriptor::game_flow, &SpawnRequestedPlayers, &slot_flow::PlaceStartedPlayers);
ORVANE_ROUTINE_VERSIONS(sym::StartPlayerJob, &BuildDescriptor::game_flow, &StartPlayerJob, &slot_flow::TakeStartRequest);
XRT_GUEST_ROUTINE(sym::UpdatePlayerLife, UpdatePlayerLife);
// The two-side records' library resets its players on their own layout,
// and the third character's restart set-up resets its counters A and C and
// takes the restart record's start values at the same place: the same
// clearing, the same result-pending test and the same start-byte rule.
ORVANE_ROUTINE_VERSIONS(sym::ResetPlayerForSegment, &BuildDescriptor::player_counters, &ResetPlayerForSegment,
                        &ResetPlayerRecord, &AmbrelRestartPlayerRecord, &ResetPlayerForSegment);
XRT_GUEST_ROUTINE(sym::RetirePlayer, RetirePlayer);
XRT_GUEST_ROUTINE(sym::RequestQuit, RequestQuit);

}  // namespace play_step
}  // namespace orvane::module
