// The first character's normal module's game flow, once a frame while a game
// runs: the start-up that builds the live high-score tables from the seed
// tables and picks the way into the game, the wait for a start press and the
// start parameters (state 1), the pause before play with the displayed high
// score (state 3), the branch to the end of play (state 4), the score report
// of state 8 and the frame countdown; and the reset of the flow's words
// before a game. States 2, 5, 6 and 7 are the shared flow routines.
//
// Sections:
//   [Entries]   the flow's entries and its transitions
//   [Start-up]  state 0
//   [States]    states 1, 3 and 4
//   [Report]    state 8
//   [Machine]   the frame's dispatch, the countdown and the reset

#include <algorithm>
#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/flow/slot_flow.h"
#include "generated/module/flow/slot_game_block.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/input/play_words.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/records/record_head.h"
#include "generated/module/stage/game_flow.h"
#include "generated/module/stage/launch_options.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace slot_game_flow {

// The priorities of the flow's entries.
// The block under the names the shared code gives its words: the player
// panels' switch, the join mask, the players in the game, the fixed-lives
// flag, the stage 2 hold and the gauge gate.
GameBlock Shared(const GuestContext& c) { return GameBlock(c.Address(sym::PlayerBlock)); }

constexpr uint32_t kStartWaitPriority = 30;
constexpr uint32_t kNewGamePriority = 31;
constexpr uint32_t kStatusPriority = 32;
constexpr uint32_t kSegmentPriority = 43;
constexpr uint32_t kEndPriority = 46;
constexpr uint32_t kQuitPriority = 48;

// The start press on a side's pad.
constexpr uint32_t kStartPress = 0x8000;
// The main image's request as play ends without the quit entry.
constexpr uint32_t kPlayEndedRequest = 16;
constexpr uint32_t kCountdownHeld = 0x7FFFFFFF;
constexpr int32_t kPauseFrames = 64;
constexpr uint32_t kPauseWord = 500;
constexpr uint32_t kLongPauseWord = 2000;
// The score record's loss count holds at most 9; a quit game reports
// segment 5.
constexpr uint32_t kMostCounts = 9;
constexpr uint8_t kQuitSegment = 5;
// A start parameter byte that raises its flag.
constexpr uint8_t kFlagMarker = 0xFF;
// The stage parameter table: 16-byte entries, four per variant.
constexpr uint32_t kStageParameterWords = 4;
constexpr uint32_t kStageParameterModes = 4;

enum FlowState : uint16_t {
  kStartUp = 0,
  kWaitStart = 1,
  kNewGame = 2,
  kBeginPlay = 3,
  kPlay = 4,
  kAwaitEnd = 5,
  kAwaitRecord = 6,
  kAwaitQuit = 7,
  kReport = 8,
};

// ---- [Entries] ----

uint32_t QueueEntry(GuestContext& c, CodeSymbol routine, uint32_t priority, uint32_t argument) {
  return c.Call<uint32_t>(sym::SetEventEntry, c.Address(routine), priority, argument);
}

void EnterState(GuestContext& c, SlotGameBlock& block, uint16_t state) {
  block.flow_state = state;
  block.sub_state = 0;
  StatusBytes(c).bytes[0] = static_cast<uint8_t>(state);  // the published state byte
}

// A record's own slot is the one its player index names; the other slot is
// active exactly when the own one is not.
void SetSlotFlags(SlotPlayerRecord& record, uint32_t own_active) {
  const uint32_t k = static_cast<uint32_t>(record.player_index);
  record.slot(k).flag = own_active;
  record.slot(k - 1).flag = (own_active - 1) & 1;
}

void SetChoice(SlotPlayerRecord& record, uint8_t choice) {
  record.slot_choice = choice;
  SetSlotFlags(record, choice);
}

// ---- [Start-up] ----

void BuildLiveScoreTables(GuestContext& c, SlotGameBlock& block) {
  const gp<ScoreSeedEntry> seeds = c.Data<ScoreSeedEntry>(sym::WorkingRankingTable);
  for (uint32_t n = 0; n < kLiveScoreEntries; ++n) {
    const ScoreSeedEntry& seed = seeds[n];
    LiveScoreEntry& live = block.score_tables[n];
    for (uint32_t d = 0; d < kScoreDigits; ++d) live.digits[d] = seed.digits[kScoreDigits - 1 - d];
    live.field_a = seed.field_a;
    live.field_b = seed.field_b;
    live.field_c = seed.packed_c_d & 15u;
    live.field_d = seed.packed_c_d >> 4;
    live.field_e = seed.field_e;
    live.field_f = seed.field_f;
    live.field_g = seed.field_g;
    std::memcpy(live.marks, seed.marks, sizeof live.marks);
  }
}

// A direct start's option bytes and slot flags, by the variant.
struct DirectStartOptions {
  uint8_t byte_7, choice, byte_9, byte_10;
};
constexpr DirectStartOptions kDirectStarts[] = {
    {0, 1, 0, 0},  // variant 0
    {2, 0, 0, 0},  // variant 1
    {4, 1, 1, 1},  // variant 2
};

void StartUp(GuestContext& c, SlotGameBlock& block, uint32_t block_address) {
  c.Call(sym::SelectSegmentEntry, block_address);  // the flow's work words
  BuildLiveScoreTables(c, block);
  c.Call(sym::StartPlayJobs);  // the flow's standing entries
  if (block.direct_start.get() != 0) {
    c.Call(sym::SetUpDemoPlayback);
    block.fixed().game_start_job = QueueEntry(c, sym::GameStartJob, kStatusPriority, block_address);
    block.side_started[0] = 1;
    SlotPlayerRecord& record = block.record(0);
    c.Call(sym::InitPlayerRecord, SlotRecordAddress(block_address, 0));
    const uint32_t variant = block.start_variant.get();
    if (variant < std::size(kDirectStarts)) {
      const DirectStartOptions& o = kDirectStarts[variant];
      record.record_owned_7 = o.byte_7;
      record.choice_copy = o.byte_9;
      record.choice_source = o.byte_10;
      SetChoice(record, o.choice);
    }
    EnterState(c, block, kBeginPlay);
  } else if (Launch(c).start_kind == kStartAtPlay) {
    c.Call(sym::JoinPlayer, block.starting_side.get());
    block.fixed().new_game_job = QueueEntry(c, sym::NewGameJob, kNewGamePriority, block_address);
    block.fixed().game_start_job = QueueEntry(c, sym::GameStartJob, kStatusPriority, block_address);
    EnterState(c, block, kNewGame);
  } else {
    block.start_wait_entry = QueueEntry(c, sym::StartWaitJob, kStartWaitPriority, 0);
    EnterState(c, block, kWaitStart);
  }
}

// ---- [States] ----

// Start kind 2: both records from the start parameters, the starter with
// the parameters' choice and the other with the other choice.
void SetUpTwoRecords(GuestContext& c, SlotGameBlock& block, uint32_t block_address, uint32_t side) {
  const PlayKindTable& s = PlayKinds(c);
  SlotPlayerRecord& starter = block.record(side);
  SlotPlayerRecord& partner = block.record(side ^ 1);
  block.play_mode = s.course;
  StatusBytes(c).bytes[3] = s.course;  // the copy of the play mode
  c.Call(sym::ResetSlotGauges, SlotRecordAddress(block_address, side));
  SetChoice(starter, s.ship);
  SetChoice(partner, static_cast<uint8_t>(s.ship ^ 1));
  for (SlotPlayerRecord* record : {&starter, &partner}) {
    record->choice_source = s.pick;
    record->record_owned_7 = s.setup_byte;
  }
  block.start_variant = s.segment;
  Shared(c).slot_gauge_gate() = s.table_owned_8[1];
  block.variant = s.segment;
  if (s.flag_0_marker == kFlagMarker) Shared(c).stock_frozen() = 1;  // the lives stay as they are
  if (s.flag_1_marker == kFlagMarker) Shared(c).unlimited_stock() = 1;
  Shared(c).late_phases() = s.late_phases != 0 ? 1 : 0;
}

// The start options a recorded start leaves in the play record: the play
// mode, each record's choice and pick, the starting side and the sides to
// start.
struct StartOptions {
  uint8_t play_mode;
  uint8_t unused_1;
  uint8_t choice_0, pick_0;
  uint8_t choice_1, pick_1;
  uint8_t starting_side;
  uint8_t start_bits;
};
XRT_CHECK_SIZE(StartOptions, 8);

void SetUpFromOptions(GuestContext& c, SlotGameBlock& block, uint32_t block_address) {
  StartOptions w;
  std::memcpy(&w, gp<uint8_t>(c.Address(sym::PlayRecord) + offsetof(PlayRecord, start_value_a)).get(), sizeof w);
  if (w.start_bits & 1) c.Call(sym::JoinPlayer, 0u);
  if (w.start_bits & 2) c.Call(sym::JoinPlayer, 1u);
  block.play_mode = w.play_mode;
  block.starting_side = w.starting_side;
  StatusBytes(c).bytes[3] = w.play_mode;
  c.Call(sym::ResetSlotGauges, SlotRecordAddress(block_address, 0));
  SetChoice(block.record(0), w.choice_0);
  SetChoice(block.record(1), w.choice_1);
  block.record(0).choice_source = w.pick_0;
  block.record(1).choice_source = w.pick_1;
}

enum WaitStep : uint16_t { kWaitForPress = 0, kStartGame = 1, kEndGame = 2 };

uint32_t State1(GuestContext& c) {
  SlotGameBlock& block = *SlotBlock(c);
  const uint32_t block_address = SlotBlock(c).address();
  switch (block.sub_state.get()) {
    case kWaitForPress: {
      uint32_t side;
      if (Pad(c, 0).pressed.get() & kStartPress) {
        side = 0;
      } else if (Pad(c, 1).pressed.get() & kStartPress) {
        side = 1;
      } else {
        return 1;
      }
      const uint32_t kind = StatusBytes(c).play_mode.get();
      Shared(c).play_kind() = kind;
      if (kind == kPlayNone) {
        block.sub_state = kEndGame;
        return 1;
      }
      block.start_variant = 0;
      if (kind == kPlayNormal || kind == kPlayFromTable) {
        c.Call(sym::JoinPlayer, side);
        block.starting_side = static_cast<int32_t>(side);
        if (Shared(c).play_kind().get() == kPlayFromTable) SetUpTwoRecords(c, block, block_address, side);
      } else if (kind == kPlayRecorded) {
        SetUpFromOptions(c, block, block_address);
      }
      block.sub_state = kStartGame;
      return 1;
    }
    case kStartGame:
      c.Call(sym::CallTableEntryRoutine, block.start_wait_entry.get());
      c.Call(sym::CallTableEntryRoutine, block.fixed().start_wait_partner_job.get());
      block.fixed().new_game_job = QueueEntry(c, sym::NewGameJob, kNewGamePriority, block_address);
      block.fixed().game_start_job = QueueEntry(c, sym::GameStartJob, kStatusPriority, block_address);
      EnterState(c, block, kNewGame);
      return 1;
    case kEndGame:
      c.Call(sym::CallTableEntryRoutine, block.start_wait_entry.get());
      c.Call(sym::CallTableEntryRoutine, block.fixed().start_wait_partner_job.get());
      EnterState(c, block, kReport);
      return 1;
    default:
      return 1;
  }
}

// The best score of side k's table (its choice and the play mode), units
// first, into `digits`; nothing for a side out of play. A table number past
// the six tables leaves the digits at 0.
void BestScoreOf(GuestContext& c, SlotGameBlock& block, uint32_t k, uint8_t* digits) {
  const SlotPlayerRecord& record = block.record(k);
  if ((record.active & 1) == 0) return;
  const uint32_t table = AddWrap(MulWrap(3u, uint32_t{record.slot_choice}), block.play_mode.get());
  if (table >= kLiveScoreTables) return;
  const ScoreSeedEntry& best = c.Data<ScoreSeedEntry>(sym::RankingTable)[kLiveScorePlaces * table];
  for (uint32_t d = 0; d < kScoreDigits; ++d) digits[d] = best.digits[kScoreDigits - 1 - d];
}

void ShowHighScore(GuestContext& c, SlotGameBlock& block) {
  StackFrame frame(c.ctx, c.base, 2 * 16);
  const gp<uint8_t> d0 = frame.Alloc<uint8_t>(16);
  const gp<uint8_t> d1 = frame.Alloc<uint8_t>(16);
  BestScoreOf(c, block, 0, d0.get());
  BestScoreOf(c, block, 1, d1.get());
  const int32_t order = c.Call<int32_t>(sym::CompareScoreDigits, d0.address(), d1.address());
  std::memcpy(block.high_score, order < 0 ? d1.get() : d0.get(), kScoreDigits);
}

// A direct start goes into play at once, at its variant's stage parameter
// (the first word of the level table's row that the level routines read).
void BeginDirectPlay(GuestContext& c, SlotGameBlock& block, uint32_t block_address) {
  block.variant = block.start_variant.get();
  const uint32_t entry =
      AddWrap(MulWrap(kStageParameterModes, block.start_variant.get()), block.play_mode.get());
  const uint32_t q = Word(c, sym::StageParameterTable, MulWrap(kStageParameterWords, entry));
  block.fixed().level_base = static_cast<int32_t>(q);  // the level the segment starts at
  Word(c, sym::DifficultyLevel) = q;  // the level value
  StatusBytes(c).stage_byte = static_cast<uint8_t>(q);
  Shared(c).panels_shown() = 1;
  block.fixed().play_word_152 = 0;
  block.fixed().level_frames = 0;
  block.word_156 = 0;
  Word(c, sym::LevelTermPlayer0) = 0;
  Word(c, sym::LevelTermPlayer1) = 0;
  block.fixed().segment_run_job = QueueEntry(c, sym::StartSegmentJob, kSegmentPriority, block_address);
  block.fixed().flow_word_128 = 1;
  block.fixed().flow_word_132 = 0;
  block.word_9020 = 1;
  block.side_panel.panel.hold = 1;  // the side panel comes into view
  EnterState(c, block, kPlay);
}

enum BeginStep : uint16_t { kDecide = 0, kAwaitGate = 1, kCountDown = 2 };

uint32_t State3(GuestContext& c) {
  SlotGameBlock& block = *SlotBlock(c);
  const uint32_t block_address = SlotBlock(c).address();
  switch (block.sub_state.get()) {
    case kDecide: {
      const uint32_t f = block.direct_start.get() == 0 && Shared(c).play_kind().get() == 0 ? 1 : 0;
      const uint32_t t = RecordHeadMatchesDefaults(c, 0);
      block.sub_state = kAwaitGate;
      Word(c, sym::SidePhaseDivisor) = block.play_mode.get() == 2 ? kLongPauseWord : kPauseWord;
      Word(c, sym::OneShotEnabled) = Word(c, sym::OneShotCount).get() != 0 && t == 1 ? f : 0;
      ShowHighScore(c, block);
      if (block.direct_start.get() != 0) BeginDirectPlay(c, block, block_address);
      c.Call(sym::SelectSegmentEntry, block_address);
      break;
    }
    case kAwaitGate:
      if (block.start_gate.get() != 0) return 1;
      block.start_countdown = kPauseFrames;
      Shared(c).panels_shown() = 1;
      block.fixed().play_word_152 = 0;
      block.word_156 = 0;
      block.sub_state = kCountDown;
      break;
    case kCountDown: {
      const int32_t left = SubWrap(block.start_countdown.get(), 1);
      block.start_countdown = left;
      if (left < 0) {
        block.side_panel.panel.hold = 1;
        EnterState(c, block, kPlay);
        if (Word(c, sym::SeedClearWord).get() != 0) Word(c, sym::RandomSeed) = 0;
      }
      break;
    }
    default:
      break;
  }
  c.Call(sym::RunPlayStep);
  return 1;
}

uint32_t State4(GuestContext& c) {
  SlotGameBlock& block = *SlotBlock(c);
  const uint32_t block_address = SlotBlock(c).address();
  if (block.state4_wait.get() != 0) return 1;
  c.Call(sym::RunPlayStep);
  if (block.direct_start.get() != 0) return 1;
  FlowStatusBlock& status = StatusBytes(c);
  status.values[0] = static_cast<uint8_t>(block.record(0).word_144.get());
  status.values[1] = static_cast<uint8_t>(block.record(1).word_144.get());
  if (block.record_selector.get() != 0) {
    block.ending_word = 1;
    if (Shared(c).play_kind().get() != 0) {
      c.Call(sym::PostHostRequest, kPlayEndedRequest);
      EnterState(c, block, kReport);
    } else {
      block.fixed().quit_job = QueueEntry(c, sym::QuitJob, kQuitPriority, block_address);
      EnterState(c, block, kAwaitQuit);
    }
    return 0;
  }
  if (Shared(c).players_in_game().get() == 0) {
    block.ending_word = 1;
    EnterState(c, block, kAwaitEnd);
    block.fixed().end_job = QueueEntry(c, sym::PlayEndJob, kEndPriority, block_address);
    status.transition_countdown = 0;
    status.hold = 1;
  }
  return 1;
}

// ---- [Report] ----

struct ScoreRecord {
  uint8_t bytes_0[8];
  uint8_t bytes_8[8];
  uint8_t byte_16;
  uint8_t counts;  // both records' counts, at most 9
  uint8_t byte_18;
  uint8_t byte_19;
  be<uint32_t> zero_20;
};
XRT_CHECK_OFFSET(ScoreRecord, byte_16, 16);
XRT_CHECK_OFFSET(ScoreRecord, zero_20, 20);
XRT_CHECK_SIZE(ScoreRecord, 24);

void SubmitScore(GuestContext& c, SlotGameBlock& block) {
  StackFrame frame(c.ctx, c.base, sizeof(ScoreRecord));
  const gp<ScoreRecord> record = frame.Alloc<ScoreRecord>();
  std::memcpy(record->bytes_0, block.score_record_a, sizeof record->bytes_0);
  std::memcpy(record->bytes_8, block.score_record_b, sizeof record->bytes_8);
  record->byte_16 = static_cast<uint8_t>(block.score_record_word.get());
  // The per-player count word at +36 of each record.
  const uint64_t counts = uint64_t{block.record(0).start_sound.get()} + uint64_t{block.record(1).start_sound.get()};
  record->counts = static_cast<uint8_t>(std::min<uint64_t>(counts, kMostCounts));
  if (block.record_selector.get() != 0) {
    record->byte_18 = kQuitSegment;
  } else {
    record->byte_18 = static_cast<uint8_t>(block.variant.get());
  }
  record->byte_19 = static_cast<uint8_t>(block.record_byte_word.get());
  c.Call(sym::ReportGameResult, record.address());
}

uint32_t Report(GuestContext& c, SlotGameBlock& block) {
  const uint32_t pending = Shared(c).play_kind().get();
  if (pending == 0) {
    SubmitScore(c, block);
  } else {
    if (pending != kPlayNone) Word(c, sym::QuickRestartRequest) = 1;
    c.Call(sym::ReportGameResult, 0u);
  }
  Shared(c).play_kind() = 0;
  const uint32_t mode = block.play_mode.get();
  RankingCategory(c, 0) = mode;
  RankingCategory(c, 1) = mode == 2 ? 1 : mode;
  c.Call(sym::KillFlowJobs);  // ends the flow's entries
  return 0;
}

// ---- [Machine] ----

void StepCountdown(SlotGameBlock& block) {
  if (block.fixed().sounds_stopped.get() != 0) {
    block.frame_countdown = static_cast<int32_t>(kCountdownHeld);
  } else if (block.frame_countdown.get() != 0) {
    block.frame_countdown = SubWrap(block.frame_countdown.get(), 1);
  }
}

}  // namespace slot_game_flow
}  // namespace

namespace slot_flow {

uint32_t RunGameFlowState1(GuestContext& c) { return slot_game_flow::State1(c); }
uint32_t RunGameFlowState3(GuestContext& c) { return slot_game_flow::State3(c); }
uint32_t RunGameFlowState4(GuestContext& c) { return slot_game_flow::State4(c); }

uint32_t RunGameFlow(GuestContext& c) {
  SlotGameBlock& block = *SlotBlock(c);
  switch (block.flow_state.get()) {
    case slot_game_flow::kStartUp: slot_game_flow::StartUp(c, block, SlotBlock(c).address()); break;
    case slot_game_flow::kWaitStart: slot_game_flow::State1(c); break;
    case slot_game_flow::kNewGame: c.Call(sym::StartNewGame); break;
    case slot_game_flow::kBeginPlay: slot_game_flow::State3(c); break;
    case slot_game_flow::kPlay: slot_game_flow::State4(c); break;
    case slot_game_flow::kAwaitEnd: c.Call(sym::AwaitEndJob); break;
    case slot_game_flow::kAwaitRecord: c.Call(sym::AwaitRecordJob); break;
    case slot_game_flow::kAwaitQuit: c.Call(sym::AwaitQuitJob); break;
    case slot_game_flow::kReport: return slot_game_flow::Report(c, block);
    default: break;
  }
  slot_game_flow::StepCountdown(block);
  return 1;
}

void ResetGameFlowState(GuestContext& c, int32_t side) {
  SlotGameBlock& block = *SlotBlock(c);
  LaunchOptions& launch = Launch(c);
  block.start_gate = 1;
  block.direct_start = 0;
  block.fixed().flow_word_136 = 0;
  slot_game_flow::Shared(c).join_mask() = 0;
  block.fixed().flow_word_128 = 0;
  block.record_byte_word = 0;
  block.table_lead_byte = 0;
  slot_game_flow::Shared(c).play_kind() = 0;
  block.state4_wait = 0;
  block.starting_side = launch.start_kind == kStartAtPlay ? side : 0;
  slot_game_flow::Shared(c).stock_frozen() = 0;
  slot_game_flow::Shared(c).unlimited_stock() = 0;
  slot_game_flow::Shared(c).second_stage_hold() = 0;
  slot_game_flow::Shared(c).late_phases() = 0;
  slot_game_flow::Shared(c).slot_gauge_gate() = 0;
  std::memset(block.score_record_b, 0, sizeof block.score_record_b);
  block.flow_state = 0;  // the sub-state keeps its value
  FlowStatusBlock& status = StatusBytes(c);
  status.x[0] = 0xFFFFFFFF;
  status.x[1] = 0xFFFFFFFF;
  status.y[0] = 0xFFFFFFFF;
  status.y[1] = 0xFFFFFFFF;
  status.bytes[2] = 0;  // byte 8
  status.transition_countdown = 0;
  status.hold = 1;
  launch.join_prompt_hold = 0;
}

}  // namespace slot_flow
}  // namespace orvane::module
