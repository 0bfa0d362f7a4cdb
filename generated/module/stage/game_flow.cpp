// The game flow's mode machine, once a frame while a game runs: it takes a
// game from its start (the start press, or a direct start, or a demo)
// through the play jobs and the play step to its end, waits for the ending
// jobs, stores the high-score tables back and reports the result to the
// main image. The modes start their work as jobs of the job list, keep the
// ids in the game block's job slots and poll them until they have ended.
//
// Sections:
//   [Jobs]        starting, polling and cancelling the flow's jobs
//   [Players]     a player's joining and the play jobs
//   [Scores]      the high-score tables expanded from module data and back
//   [Modes]       the start (0), the start press (1), a new game (2), the
//                 begin of play (3), play (4) and the waits of its end (5 to 7)
//   [End]         the report of mode 8
//   [Machine]     the frame's mode step and the block countdown

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "generated/module/flow/slot_flow.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/input/play_words.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/players/ambrel_mode_state.h"
#include "generated/module/players/high_score_entry.h"
#include "generated/module/players/player_records.h"
#include "generated/module/players/player_score.h"
#include "generated/module/records/ranking_tables.h"
#include "generated/module/screens/status_overlay.h"
#include "generated/module/stage/demo_input.h"
#include "generated/module/stage/difficulty_level.h"
#include "generated/module/stage/game_flow.h"
#include "generated/module/stage/game_flow_block.h"
#include "generated/module/stage/launch_options.h"
#include "generated/module/stage/stage_segments.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace game_flow {

using game_flow_block::FlowBlock;

enum FlowMode : uint16_t {
  kModeStart = 0,
  kModeWaitStart = 1,
  kModeNewGame = 2,
  kModeBeginPlay = 3,
  kModePlay = 4,
  kModeAwaitEnd = 5,
  kModeAwaitRecord = 6,
  kModeAwaitQuit = 7,
  kModeReport = 8,
};

// The kinds the flow's jobs run at in the job list.
enum JobKind : uint32_t {
  kStartWaitKind = 30,
  kNewGameKind = 31,
  kGameStartKind = 32,
  kSegmentPlayAKind = 34,
  kStagePlayKind = 35,
  kPlayStartKind = 36,
  kSegmentPlayBKind = 38,
  kSegmentJobKind = 43,
  kEndJobKind = 46,
  kRecordJobKind = 47,
  kQuitJobKind = 48,
};

// The start press: the pads' bit 0x8000.
constexpr uint32_t kStartPress = kPadY;
// The main image's request as play ends without the quit job.
constexpr uint32_t kPlayEndedRequest = 16;
// The counter an end job's end counts.
constexpr uint32_t kEndCounter = 3;
// The segment a quit game reports.
constexpr uint8_t kQuitSegment = 5;
// The report's loss count holds at most 9.
constexpr uint32_t kMostLosses = 9;
// The frames of mode 3's start countdown.
constexpr uint32_t kStartFrames = 64;
// The one-shot events of a game's start, of a start with ship 1 and of an
// end after the +1848 word was set.
constexpr uint32_t kStartEvent = 0;
constexpr uint32_t kShipOneEvent = 49;
constexpr uint32_t kEndEvent = 43;
// The side phase divisor each course sets as play begins (course 1 keeps
// its own).
constexpr uint32_t kCourseZeroDivisor = 500;
constexpr uint32_t kCourseTwoDivisor = 2000;
// A table byte that raises a play-kind flag.
constexpr uint8_t kFlagMarker = 0xFF;

// ---- [Jobs] ----

uint32_t StartFlowJob(GuestContext& c, CodeSymbol routine, uint32_t kind, uint32_t argument) {
  return c.Call<uint32_t>(sym::StartJob, c.Address(routine), kind, argument);
}

bool JobAlive(GuestContext& c, const be<uint32_t>& job) { return c.Call<uint32_t>(sym::IsJobAlive, job.get()) != 0; }

void CancelJobs(GuestContext& c, std::initializer_list<const be<uint32_t>*> jobs) {
  for (const be<uint32_t>* job : jobs) c.Call(sym::CancelJob, job->get());
}

// The segment's and the play's jobs, which end with play.
void CancelPlayJobs(GuestContext& c, const GameBlock& block) {
  CancelJobs(c, {&block->segment_run_job, &block->play_start_job, &block->segment_play_job_a,
                 &block->game_start_job, &block->stage_play_job, &block->segment_play_job_b});
}

void EnterMode(GuestContext& c, const GameBlock& block, uint16_t mode) {
  block->flow_mode = mode;
  block->flow_sub_state = 0;
  StatusBytes(c).bytes[0] = static_cast<uint8_t>(mode);  // byte 6
}

void StartNewGameJobs(GuestContext& c, const GameBlock& block) {
  block->new_game_job = StartFlowJob(c, sym::NewGameJob, kNewGameKind, block.address());
  block->game_start_job = StartFlowJob(c, sym::GameStartJob, kGameStartKind, block.address());
}

// ---- [Players] ----

void JoinPlayer(GuestContext& c, uint32_t k) {
  const GameBlock block = FlowBlock(c);
  // The block has records of players 0 and 1 only.
  if (k > 1) return;
  if (JobAlive(c, block->segment_job) || block.lead_in_started().get() != 0 || block.sound_hold().get() != 0 ||
      block->spawn_requests[k].get() != 0) {
    return;
  }
  block.join_mask() = block.join_mask().get() | (1u << k);
  block->spawn_requests[k] = 1;
  player_records::InitPlayerRecord(c, block.player(k));
  c.Call(sym::NotifyPlayerPresence, k);
}

void StartJobsOfPlay(GuestContext& c, bool with_play_start) {
  const GameBlock block = FlowBlock(c);
  c.Call(sym::ResetSpriteList);
  block->segment_play_job_a = StartFlowJob(c, sym::SegmentPlayJobA, kSegmentPlayAKind, block.address());
  if (with_play_start) {
    block->play_start_job = StartFlowJob(c, sym::PlayStartJob, kPlayStartKind, block.address());
  }
  block->segment_play_job_b = StartFlowJob(c, sym::SegmentPlayJobB, kSegmentPlayBKind, 0);
  block->stage_play_job = StartFlowJob(c, sym::StagePlayJob, kStagePlayKind, block.address());
}

void StartPlayJobs(GuestContext& c) { StartJobsOfPlay(c, true); }
void RestartPlayJobs(GuestContext& c) { StartJobsOfPlay(c, false); }

// ---- [Scores] ----

gp<HighScoreEntry> ExpandedEntry(const GameBlock& block, uint32_t i) {
  return gp<HighScoreEntry>(block.high_score_tables() + static_cast<uint32_t>(sizeof(HighScoreEntry)) * i);
}

gp<RankingEntry> PackedEntry(const GuestContext& c, uint32_t i) {
  return c.Data<RankingEntry>(sym::WorkingRankingTable) + i;
}

void ExpandHighScores(GuestContext& c, const GameBlock& block) {
  for (uint32_t i = 0; i < kRankingCells; ++i) {
    const RankingEntry& packed = *PackedEntry(c, i);
    HighScoreEntry& e = *ExpandedEntry(block, i);
    e.score = packed.key.get();
    e.player = packed.player;
    e.ship = packed.kind;
    e.segment_number = packed.attributes & 15;
    e.segment_pair_b = packed.attributes >> 4;
    e.segment_word = packed.attribute_c;
    e.setup_byte = packed.player_byte;
    e.continues = packed.attribute_d;
    std::memcpy(e.name, packed.name, sizeof e.name);
  }
}

void PackHighScores(GuestContext& c, const GameBlock& block) {
  for (uint32_t i = 0; i < kRankingCells; ++i) {
    const HighScoreEntry& e = *ExpandedEntry(block, i);
    RankingEntry& packed = *PackedEntry(c, i);
    packed.key = e.score.get();
    packed.player = static_cast<uint8_t>(e.player.get());
    packed.kind = static_cast<uint8_t>(e.ship.get());
    packed.attributes = static_cast<uint8_t>((e.segment_pair_b.get() << 4) | (e.segment_number.get() & 15));
    packed.attribute_c = static_cast<uint8_t>(e.segment_word.get());
    packed.player_byte = static_cast<uint8_t>(e.setup_byte.get());
    packed.attribute_d = static_cast<uint8_t>(e.continues.get());
    std::memcpy(packed.name, e.name, sizeof packed.name);
  }
}

// The best stored score of a player's table (course plus three times the
// ship), which play begins against; 0 for a player out of play, and for a
// ship and course past the tables.
uint32_t StoredBest(const GuestContext& c, const GameBlock& block, uint32_t k) {
  const PlayerBlock record = block.player(k);
  if (!record.present()) return 0;
  if (record->kind > 1 || block->mode.get() >= kFlowCourses) return 0;
  const uint32_t row = kFlowCourses * record->kind + block->mode.get();
  return c.Data<RankingTableCells>(sym::RankingTable)->cells[kRankingPlaces * row].key.get();
}

// ---- [Modes] ----

// The players' set-up bytes of a demo, by the segment it plays.
struct DemoSetUp {
  uint8_t setup_byte, kind, ranking_byte, pick;
};
constexpr DemoSetUp kDemoSetUps[] = {
    {0, 1, 0, 0},  // segment 0
    {2, 0, 0, 0},  // segment 1
    {4, 1, 1, 1},  // segment 2
};

void StartDemo(GuestContext& c, const GameBlock& block) {
  demo_input::SetUpDemoPlayback(c);
  block->game_start_job = StartFlowJob(c, sym::GameStartJob, kGameStartKind, block.address());
  block->spawn_requests[0] = 1;
  const PlayerBlock player = block.player(0);
  player_records::InitPlayerRecord(c, player);
  const uint32_t segment = static_cast<uint32_t>(block->stage_segment.get());
  if (segment < std::size(kDemoSetUps)) {
    const DemoSetUp& s = kDemoSetUps[segment];
    player->setup_byte = static_cast<int8_t>(s.setup_byte);
    player->kind = s.kind;
    player->ranking_byte = s.ranking_byte;
    player->pick = s.pick;
  }
  EnterMode(c, block, kModeBeginPlay);
}

void StartFlow(GuestContext& c, const GameBlock& block) {
  stage_segments::SelectSegmentEntry(c, block.address());
  ExpandHighScores(c, block);
  StartPlayJobs(c);
  if (block.sound_hold().get() != 0) {  // the demo word
    StartDemo(c, block);
  } else if (Launch(c).start_kind == kStartAtPlay) {
    JoinPlayer(c, static_cast<uint32_t>(block->current_player.get()));
    StartNewGameJobs(c, block);
    EnterMode(c, block, kModeNewGame);
  } else {
    block->start_wait_job = StartFlowJob(c, sym::StartWaitJob, kStartWaitKind, 0);
    EnterMode(c, block, kModeWaitStart);
  }
}

// A play of kind 2 starts as the play-kind table says.
void SetUpFromTable(GuestContext& c, const GameBlock& block, uint32_t starter) {
  const PlayKindTable& table = PlayKinds(c);
  block->mode = table.course;
  StatusBytes(c).bytes[3] = table.course;  // byte 9
  for (uint32_t k = 0; k < 2; ++k) {
    const PlayerBlock player = block.player(k);
    player->kind = k == starter ? table.ship : static_cast<uint8_t>(table.ship ^ 1);
    player->pick = table.pick;
    player->setup_byte = static_cast<int8_t>(table.setup_byte);
    player.tally_total() = table.tally_total.get();
  }
  block->stage = table.segment;
  block->stage_segment = table.segment;
  if (table.flag_0_marker == kFlagMarker) block.stock_frozen() = 1;
  if (table.flag_1_marker == kFlagMarker) block.unlimited_stock() = 1;
  if (table.late_phases != 0) block.late_phases() = 1;
}

// The start record of a recorded play, as the main image leaves it in the
// play record's first start value.
struct HostStartRecord {
  uint8_t course;
  uint8_t unused_1;
  uint8_t kind_0, pick_0;  // player 0's ship and pick
  uint8_t kind_1, pick_1;  // player 1's
  uint8_t main_player;
  uint8_t join_bits;       // bit k: player k joins
};
XRT_CHECK_SIZE(HostStartRecord, 8);

void SetUpFromHostRecord(GuestContext& c, const GameBlock& block) {
  HostStartRecord host;
  std::memcpy(&host, gp<uint8_t>(c.Address(sym::PlayRecord) + offsetof(PlayRecord, start_value_a)).get(),
              sizeof host);
  if (host.join_bits & 1) JoinPlayer(c, 0);
  if (host.join_bits & 2) JoinPlayer(c, 1);
  block->mode = host.course;
  StatusBytes(c).bytes[3] = host.course;  // byte 9
  block->current_player = host.main_player;
  block.player(0)->kind = host.kind_0;
  block.player(0)->pick = host.pick_0;
  block.player(1)->kind = host.kind_1;
  block.player(1)->pick = host.pick_1;
}

enum WaitStep : uint16_t { kWaitForPress = 0, kStartGame = 1, kEndGame = 2 };

uint32_t WaitStartPress(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  switch (block->flow_sub_state.get()) {
    case kWaitForPress: {
      const bool pad_0 = (Pad(c, 0).pressed.get() & kStartPress) != 0;
      const bool pad_1 = (Pad(c, 1).pressed.get() & kStartPress) != 0;
      if (!pad_0 && !pad_1) break;
      const uint32_t kind = StatusBytes(c).play_mode.get();
      block.play_kind() = kind;
      if (kind == kPlayNone) {
        block->flow_sub_state = kEndGame;
        break;
      }
      block->stage_segment = 0;
      if (kind == kPlayNormal || kind == kPlayFromTable) {
        const uint32_t starter = pad_0 ? 0 : 1;
        JoinPlayer(c, starter);
        block->current_player = static_cast<int32_t>(starter);
        if (kind == kPlayFromTable) SetUpFromTable(c, block, starter);
      } else if (kind == kPlayRecorded) {
        SetUpFromHostRecord(c, block);
      }
      block->flow_sub_state = kStartGame;
      break;
    }
    case kStartGame:
      CancelJobs(c, {&block->start_wait_job, &block->start_wait_partner_job});
      StartNewGameJobs(c, block);
      EnterMode(c, block, kModeNewGame);
      break;
    case kEndGame:
      CancelJobs(c, {&block->start_wait_job, &block->start_wait_partner_job});
      EnterMode(c, block, kModeReport);
      break;
    default:
      break;
  }
  return 1;
}

// The start record a normal play hands to the main image's recording.
struct StartRecord {
  uint8_t course;
  uint8_t segment;
  uint8_t kind_0, pick_0;
  uint8_t kind_1, pick_1;
  uint8_t main_player;
  uint8_t join_mask;
  be<uint32_t> seed;           // from here, the record's pair
  be<uint32_t> frame_counter;
};
XRT_CHECK_OFFSET(StartRecord, seed, 8);
XRT_CHECK_SIZE(StartRecord, 16);

void StoreNormalStart(GuestContext& c, const GameBlock& block) {
  StackFrame frame(c.ctx, c.base, sizeof(StartRecord));
  const gp<StartRecord> start = frame.Alloc<StartRecord>();
  start->course = static_cast<uint8_t>(block->mode.get());
  start->segment = static_cast<uint8_t>(block->stage.get());
  start->kind_0 = block.player(0)->kind;
  start->pick_0 = block.player(0)->pick;
  start->kind_1 = block.player(1)->kind;
  start->pick_1 = block.player(1)->pick;
  start->main_player = static_cast<uint8_t>(block->current_player.get());
  start->join_mask = static_cast<uint8_t>(block.join_mask().get());
  start->seed = Word(c, sym::RandomSeed).get();
  start->frame_counter = Word(c, sym::StageFrameCounter).get();
  std::memset(block.result_value(), 0, 8);
  block.result_word() = 0;
  c.Call(sym::ClearStartRecord);
  c.Call(sym::StoreStartRecord, start.address(), start.address() + offsetof(StartRecord, seed));
}

// A recorded play replays from the play record: the seed and frame counter
// of its second start value, its first run and its entry count.
void TakeRecordedStart(GuestContext& c) {
  FlowStatusBlock& status = StatusBytes(c);
  const PlayRecord& record = Record(c);
  status.record_mode = kPlayingBack;
  const gp<be<uint32_t>> pair(c.Address(sym::PlayRecord) + offsetof(PlayRecord, start_value_b));
  Word(c, sym::RandomSeed) = pair[0].get();
  Word(c, sym::StageFrameCounter) = pair[1].get();
  for (uint32_t player = 0; player < kPlayerCount; ++player) {
    PadButtons(c, player) = 0;
    PreviousPadButtons(c, player) = 0;
  }
  status.record_entry_count = 1;
  status.record_run_length = record.run_length[0];
  status.playback_entry_count = record.recorded_entries.get();
}

void ClearLevelTerms(GuestContext& c) {
  Word(c, sym::LevelTermPlayer0) = 0;
  Word(c, sym::LevelTermPlayer1) = 0;
}

uint32_t StartNewGame(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  block.player(0).countdown() = 0;
  block.player(1).countdown() = 0;
  if (block->start_gate.get() != 0) return 1;

  const uint32_t kind = block.play_kind().get();
  if (kind == kPlayNormal) StoreNormalStart(c, block);
  if (kind == kPlayRecorded) TakeRecordedStart(c);

  c.Call(sym::SceneReset);
  c.Call(sym::SceneStep);
  block->level_frames = 0;
  ClearLevelTerms(c);
  difficulty_level::InitDifficultyLevel(c, block.address());
  c.Call(sym::UpdateBulletPool);
  c.Call(sym::ResetEffectRecord);
  c.Call(sym::ReleaseEffects);
  c.Call(sym::SpawnRequestedPlayers);
  EnterMode(c, block, kModeBeginPlay);
  return 1;
}

void HoldStatusPanel(GuestContext& c) { SidePanelBlockOf(c)->hold = 1; }

// One-shot events need the enable word (the eligibility word of a start)
// and a number below the event count (the progress word).
bool Eligible(GuestContext& c) { return Word(c, sym::OneShotEnabled).get() != 0; }
uint32_t Progress(GuestContext& c) { return Word(c, sym::OneShotCount).get(); }

bool LaunchMatchesPattern(GuestContext& c) {
  const gp<uint8_t> options(c.Address(sym::LaunchOptions) + kLaunchPatternOffset);
  return std::memcmp(options.get(), c.Data<uint8_t>(sym::LaunchPattern).get(), kLaunchPatternBytes) == 0;
}

void DecideEligibility(GuestContext& c, const GameBlock& block) {
  const bool eligible = Progress(c) != 0 && (block.join_mask().get() & 3) != 3 && block.sound_hold().get() == 0 &&
                        block.play_kind().get() == kPlayNormal && LaunchMatchesPattern(c);
  Word(c, sym::OneShotEnabled) = eligible ? 1 : 0;
}

// A demo plays its segment at once.
void BeginDemoSegment(GuestContext& c, const GameBlock& block) {
  block.panels_shown() = 1;  // the segment meter's enable
  block->play_word_152 = 0;
  block->level_frames = 0;
  block.play_word_156() = 0;
  block->stage = block->stage_segment.get();
  ClearLevelTerms(c);
  difficulty_level::InitDifficultyLevel(c, block.address());
  block->segment_run_job = StartFlowJob(c, sym::StartSegmentJob, kSegmentJobKind, block.address());
  block->flow_word_128 = 1;
  block->flow_word_132 = 0;
  block.segment_restart_word(c) = 1;
  HoldStatusPanel(c);
  EnterMode(c, block, kModePlay);
}

enum BeginStep : uint16_t { kDecide = 0, kAwaitGate = 1, kCountDown = 2 };

uint32_t BeginPlay(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  switch (block->flow_sub_state.get()) {
    case kDecide: {
      DecideEligibility(c, block);
      block->flow_sub_state = kAwaitGate;
      const uint32_t course = block->mode.get();
      if (course == 0) Word(c, sym::SidePhaseDivisor) = kCourseZeroDivisor;
      if (course == 2) Word(c, sym::SidePhaseDivisor) = kCourseTwoDivisor;
      block.top_score() = std::max(StoredBest(c, block, 0), StoredBest(c, block, 1));
      if (block.sound_hold().get() != 0) BeginDemoSegment(c, block);
      stage_segments::SelectSegmentEntry(c, block.address());
      break;
    }
    case kAwaitGate:
      if (block->start_gate.get() != 0) return 1;
      block->start_countdown = kStartFrames;
      block.panels_shown() = 1;
      block->play_word_152 = 0;
      block.play_word_156() = 0;
      block->flow_sub_state = kCountDown;
      break;
    case kCountDown: {
      const int32_t left = static_cast<int32_t>(block->start_countdown.get()) - 1;
      block->start_countdown = static_cast<uint32_t>(left);
      if (left >= 0) break;
      HoldStatusPanel(c);
      EnterMode(c, block, kModePlay);
      if (Word(c, sym::SeedClearWord).get() != 0) Word(c, sym::RandomSeed) = 0;
      if (Eligible(c) && Progress(c) != 0) RaisePlayerEvent(c, kStartEvent);
      for (uint32_t k = 0; k < 2; ++k) {
        const PlayerBlock player = block.player(k);
        if (!player.present() || player->kind != 1) continue;
        if (Eligible(c) && Progress(c) > kShipOneEvent) RaisePlayerEvent(c, kShipOneEvent);
      }
      break;
    }
    default:
      break;
  }
  play_step::RunPlayStep(c);
  return 1;
}

// The fourth character's stage start: the stage word of its score table as
// the top score, then either the quick start at the chosen segment (the
// demo word set) or the wait for the start gate and the 64-frame count.
// It raises no one-shot events and leaves the status panel as it is.
uint32_t StageStartState(GuestContext& c, uint32_t block_address) {
  const GameBlock block(block_address);
  switch (block->flow_sub_state.get()) {
    case kDecide:
      block->flow_sub_state = kAwaitGate;
      block.top_score() = *gp<be<uint32_t>>(block.high_score_entry(block->mode.get(), 0));
      if (block.sound_hold().get() != 0) {  // the quick-start word
        block->stage = block->stage_segment.get();
        block.panels_shown() = 1;
        block->respawn_hold = 0;
        block->play_word_152 = 0;
        block->level_frames = 0;
        ClearLevelTerms(c);
        difficulty_level::InitDifficultyLevel(c, block.address());  // the quick start reads column 0
        block->segment_run_job = StartFlowJob(c, sym::StartSegmentJob, kSegmentJobKind, block.address());
        block->flow_word_128 = 1;
        block->flow_word_132 = 0;
        block.fourth_quick_start_mark() = 1;
        block.fourth_play_started() = 1;
        EnterMode(c, block, kModePlay);
      }
      stage_segments::SelectSegmentEntry(c, block.address());
      break;
    case kAwaitGate:
      if (block->start_gate.get() != 0) return 1;
      block->start_countdown = kStartFrames;
      block.panels_shown() = 1;
      block->respawn_hold = 0;
      block->play_word_152 = 0;
      block->flow_sub_state = kCountDown;
      break;
    case kCountDown: {
      const int32_t left = static_cast<int32_t>(block->start_countdown.get()) - 1;
      block->start_countdown = static_cast<uint32_t>(left);
      if (left >= 0) break;
      block.fourth_play_started() = 1;
      EnterMode(c, block, kModePlay);
      if (Word(c, sym::SeedClearWord).get() != 0) Word(c, sym::RandomSeed) = 0;
      break;
    }
    default:
      break;
  }
  play_step::RunPlayStep(c);
  return 1;
}

uint32_t ContinuePlay(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  if (block.freeze_step_word().get() != 0) return 1;
  play_step::RunPlayStep(c);
  if (block.sound_hold().get() != 0) return 1;  // a demo plays on

  // Only a layout with the +1848 pair keeps it (elsewhere other words lie there).
  const bool flag_pair = Build().ship_loss_flag_pair;
  if (flag_pair && block.player_choice_mode().get() != 0) block.playing_word() = 0;
  FlowStatusBlock& status = StatusBytes(c);
  status.values[0] = static_cast<uint8_t>(block.player(0).continue_wait().get());
  status.values[1] = static_cast<uint8_t>(block.player(1).continue_wait().get());

  if (block.quit_word().get() != 0) {
    block.lead_in_started() = 1;  // the ending word
    if (block.play_kind().get() == kPlayNormal) {
      block->quit_job = StartFlowJob(c, sym::QuitJob, kQuitJobKind, block.address());
      EnterMode(c, block, kModeAwaitQuit);
    } else {
      c.Call(sym::PostHostRequest, kPlayEndedRequest);
      EnterMode(c, block, kModeReport);
    }
    return 0;
  }
  if (block.players_in_game().get() == 0) {
    block.lead_in_started() = 1;
    EnterMode(c, block, kModeAwaitEnd);
    block->end_job = StartFlowJob(c, sym::PlayEndJob, kEndJobKind, block.address());
    if (flag_pair && block.item_near_screen().get() != 0) {  // the first word of the +1848 pair
      if (Eligible(c) && Progress(c) > kEndEvent) RaisePlayerEvent(c, kEndEvent);
      block.playing_word() = 0;
      block.item_near_screen() = 0;
    }
    status.transition_countdown = 0;
    status.hold = 1;
  }
  return 1;
}

void StartRecordJob(GuestContext& c, const GameBlock& block) {
  EnterMode(c, block, kModeAwaitRecord);
  block->record_job = StartFlowJob(c, sym::RecordJob, kRecordJobKind, block.address());
}

void StartFinalEndJob(GuestContext& c, const GameBlock& block) {
  EnterMode(c, block, kModeAwaitEnd);
  block->end_job = StartFlowJob(c, sym::FinalEndJob, kEndJobKind, block.address());
}

uint32_t AwaitEndJob(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  if (JobAlive(c, block->end_job)) return 1;
  if (block.quit_word().get() == 0 && block.play_kind().get() == kPlayNormal) {
    CancelPlayJobs(c, block);
    StartRecordJob(c, block);
  } else {
    EnterMode(c, block, kModeReport);
  }
  // A module without one-shot events has no keyed signal to give.
  if (Build().start == StartVersion::kOneShotEvents) c.Call(sym::SignalCountedEvent, kEndCounter);
  return 1;
}

uint32_t AwaitRecordJob(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  if (JobAlive(c, block->record_job)) return 1;
  PackHighScores(c, block);
  block->flow_sub_state = 0;
  if (block.quit_word().get() == 0) {
    EnterMode(c, block, kModeReport);
  } else {
    StartFinalEndJob(c, block);
  }
  return 1;
}

uint32_t AwaitQuitJob(GuestContext& c) {
  const GameBlock block = FlowBlock(c);
  if (JobAlive(c, block->quit_job)) return 1;
  CancelPlayJobs(c, block);
  if (block.play_kind().get() == kPlayNormal) {
    StartRecordJob(c, block);
  } else {
    StartFinalEndJob(c, block);
  }
  return 1;
}

// ---- [End] ----

// The result of a normal play as the main image receives it. The report
// copies 24 bytes; the flow fills 20 and the last four stay 0, so no stack
// bytes of the flow reach the main image.
struct GameResultRecord {
  uint8_t result_value[8];
  uint8_t result_bytes[8];
  uint8_t result_word;
  uint8_t losses;        // both players', at most 9
  uint8_t segment;       // kQuitSegment for a quit game
  uint8_t segment_word;
  be<uint32_t> unfilled;
};
XRT_CHECK_OFFSET(GameResultRecord, result_word, 16);
XRT_CHECK_OFFSET(GameResultRecord, segment_word, 19);
XRT_CHECK_SIZE(GameResultRecord, 24);

void ReportNormalPlay(GuestContext& c, const GameBlock& block) {
  StackFrame frame(c.ctx, c.base, sizeof(GameResultRecord));
  const gp<GameResultRecord> result = frame.Alloc<GameResultRecord>();
  std::memcpy(result->result_value, block.result_value(), sizeof result->result_value);
  std::memcpy(result->result_bytes, block.result_bytes(), GameBlock::kResultBytes);
  result->result_word = static_cast<uint8_t>(block.result_word().get());
  const uint64_t losses =
      uint64_t{block.player(0).continues().get()} + uint64_t{block.player(1).continues().get()};
  result->losses = static_cast<uint8_t>(std::min<uint64_t>(losses, kMostLosses));
  result->segment = block.quit_word().get() == 0 ? static_cast<uint8_t>(block->stage.get()) : kQuitSegment;
  result->segment_word = static_cast<uint8_t>(block->segment_word_104.get());
  c.Call(sym::ReportGameResult, result.address());
}

uint32_t ReportResult(GuestContext& c, const GameBlock& block) {
  const uint32_t kind = block.play_kind().get();
  if (kind == kPlayNormal) {
    ReportNormalPlay(c, block);
  } else {
    // A recorded or table play asks the attract flow to restart at once.
    if (kind != kPlayNone) Word(c, sym::QuickRestartRequest) = 1;
    c.Call(sym::ReportGameResult, 0u);
  }
  block.play_kind() = kPlayNormal;
  const uint32_t course = block->mode.get();
  RankingCategory(c, 0) = course;
  RankingCategory(c, 1) = course == 2 ? 1 : course;
  game_flow_block::KillFlowJobs(c);
  return 0;
}

// ---- [Machine] ----

// The block countdown runs down to 0 unless its hold word keeps it full.
void StepBlockCountdown(const GameBlock& block) {
  be<uint32_t>& countdown = block->body_leave_word;
  if (block->sounds_stopped.get() != 0) {  // the countdown's hold word
    countdown = 0x7FFFFFFF;
  } else if (countdown.get() != 0) {
    countdown = countdown.get() - 1;
  }
}

// One frame of the game flow's mode machine: 0 once the game has ended and
// its result is reported, else 1.
uint32_t RunGameFlow(GuestContext& c) {
  // The third character's modules run their own mode state machine on their
  // own layout of the block.
  if (Build().ambrel_mode_routines == OwnRoutineVersion::kCarried) return AmbrelModeStateMachine(c);
  const GameBlock block = FlowBlock(c);
  switch (block->flow_mode.get()) {
    case kModeStart: StartFlow(c, block); break;
    case kModeWaitStart: WaitStartPress(c); break;
    case kModeNewGame: StartNewGame(c); break;
    case kModeBeginPlay:
      // The fourth character's modules run their own stage start.
      if (Build().stage_start_state == StageStartStateVersion::kFourthCharacter) {
        StageStartState(c, block.address());
      } else {
        BeginPlay(c);
      }
      break;
    case kModePlay: ContinuePlay(c); break;
    case kModeAwaitEnd: AwaitEndJob(c); break;
    case kModeAwaitRecord: AwaitRecordJob(c); break;
    case kModeAwaitQuit: AwaitQuitJob(c); break;
    case kModeReport: return ReportResult(c, block);
    default: break;
  }
  StepBlockCountdown(block);
  return 1;
}

// The first character's normal module runs its own flow and states 1, 3 and 4.
ORVANE_ROUTINE_VERSIONS(sym::RunGameFlow, &BuildDescriptor::game_flow, &RunGameFlow, &slot_flow::RunGameFlow);
ORVANE_ROUTINE_VERSIONS(sym::WaitStartPress, &BuildDescriptor::game_flow, &WaitStartPress, &slot_flow::RunGameFlowState1);
XRT_GUEST_ROUTINE(sym::StartNewGame, StartNewGame);
ORVANE_ROUTINE_VERSIONS(sym::BeginPlay, &BuildDescriptor::stage_start_state, &BeginPlay, &slot_flow::RunGameFlowState3,
                        &StageStartState);
ORVANE_ROUTINE_VERSIONS(sym::ContinuePlay, &BuildDescriptor::game_flow, &ContinuePlay, &slot_flow::RunGameFlowState4);
XRT_GUEST_ROUTINE(sym::AwaitEndJob, AwaitEndJob);
XRT_GUEST_ROUTINE(sym::AwaitRecordJob, AwaitRecordJob);
XRT_GUEST_ROUTINE(sym::AwaitQuitJob, AwaitQuitJob);
XRT_GUEST_ROUTINE(sym::JoinPlayer, JoinPlayer);
XRT_GUEST_ROUTINE(sym::StartPlayJobs, StartPlayJobs);
XRT_GUEST_ROUTINE(sym::RestartPlayJobs, RestartPlayJobs);

}  // namespace game_flow
}  // namespace orvane::module
