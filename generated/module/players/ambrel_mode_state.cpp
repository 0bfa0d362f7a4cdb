// The third character's mode state machine. State 0 sets a start up (the
// ranking table, the player-side event entries and, on a pattern start, the
// pattern cursors and player 0's record), states 1 to 7 run their state
// routines, state 8 reports the play's result and ends the mode's entries.
// Every state but the end runs the block's countdown.

#include "generated/module/players/ambrel_mode_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/records/ranking_tables.h"
#include "generated/module/stage/demo_input.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_mode_state {

using xrt::kit::StackFrame;

enum State : uint16_t { kStartUp = 0, kEnd = 8 };
constexpr uint16_t kNormalStartState = 1;
constexpr uint16_t kAlternativeStartState = 2;
constexpr uint16_t kPatternStartState = 3;

// The event kinds of the start's entries.
constexpr uint32_t kNormalEntryKind = 30;
constexpr uint32_t kAlternativeEntryKind = 31;
constexpr uint32_t kPlayerSideEntryKind = 32;

constexpr uint8_t kAlternativeStart = 18;
constexpr uint32_t kCountdownHeld = 0x7FFFFFFF;
constexpr uint32_t kNoResultKind = 3;
constexpr uint8_t kQuitResult = 5;
constexpr uint32_t kMostCounts = 9;

// The launch bytes the third character's start reads (its layout of the
// module's launch options): the start kind, the start-entry numbers for
// mode 0 (and any other), 1 and 2, the start stock and the entry count.
struct AmbrelLaunchBytes {
  uint8_t owned_0[15];
  uint8_t start_kind;
  uint8_t owned_16[6];
  uint8_t start_entry[3];
  uint8_t start_stock;
  uint8_t owned_26;
  uint8_t entry_count;
};
XRT_CHECK_OFFSET(AmbrelLaunchBytes, start_kind, 15);
XRT_CHECK_OFFSET(AmbrelLaunchBytes, start_entry, 22);
XRT_CHECK_OFFSET(AmbrelLaunchBytes, start_stock, 25);
XRT_CHECK_OFFSET(AmbrelLaunchBytes, entry_count, 27);
XRT_CHECK_SIZE(AmbrelLaunchBytes, 28);

const AmbrelLaunchBytes& LaunchBytes(const GuestContext& c) { return *c.Data<AmbrelLaunchBytes>(sym::LaunchOptions); }

// A pattern table is 2,056 bytes; its recording (the record the cursors
// play) begins 4 bytes in: the last step, the frame counter, the level word
// and the seed it was made with, then its steps (the first one's length at
// the recording's +16).
constexpr uint32_t kPatternTableSize = 2056;
constexpr uint32_t kPatternRecordOffset = 4;
struct PatternRecording {
  be<uint32_t> last_step;
  be<uint32_t> frame_counter;
  be<uint32_t> level;
  be<uint32_t> seed;
  be<uint16_t> first_step_frames;
};
XRT_CHECK_OFFSET(PatternRecording, first_step_frames, 16);
constexpr uint32_t kPatternSelectors = 3;

// A start entry: the four words the player record takes.
struct StartEntry {
  be<uint32_t> words[4];
};
XRT_CHECK_SIZE(StartEntry, 16);
constexpr uint32_t kStartEntries = 5;

constexpr int32_t kStartX = 120 * kUnit;
constexpr int32_t kStartY = 50 * kUnit;
constexpr uint32_t kProtectionFrames = 256;
constexpr uint8_t kMostPanelEntries = 6;
constexpr uint32_t kNoRecordWord = 0xFFFFFFFF;

// The 24-byte result record the end state hands to the main image.
struct ResultRecord {
  uint8_t bytes_0[8];
  uint8_t bytes_8[8];
  uint8_t byte_16;
  uint8_t counts;  // both players' counts, at most 9
  uint8_t byte_18;
  uint8_t byte_19;
  be<uint32_t> zero_20;
};
XRT_CHECK_OFFSET(ResultRecord, byte_16, 16);
XRT_CHECK_OFFSET(ResultRecord, zero_20, 20);
XRT_CHECK_SIZE(ResultRecord, 24);

uint32_t SetEntry(GuestContext& c, xrt::kit::CodeSymbol routine, uint32_t kind, uint32_t parameter) {
  return c.Call<uint32_t>(sym::SetEventEntry, c.Address(routine), kind, parameter);
}

// The ranking table from the module's 30 default records: the digits turn
// round (the records keep the units last), the packed byte splits in two.
void FillRanking(GuestContext& c, const AmbrelModeBlock& mode) {
  const gp<DigitRankingEntry> source = c.Data<DigitRankingEntry>(sym::WorkingRankingTable);
  for (uint32_t i = 0; i < kAmbrelRankingEntries; ++i) {
    const DigitRankingEntry& s = source[i];
    AmbrelRankingEntry& e = mode->ranking[i];
    for (uint32_t k = 0; k < kRankingDigits; ++k) e.score[k] = s.digits[kRankingDigits - 1 - k];
    e.words[0] = s.player;
    e.words[1] = s.kind;
    e.words[2] = s.attributes & 15u;
    e.words[3] = static_cast<uint32_t>(s.attributes >> 4);
    e.words[4] = s.attribute_c;
    e.words[5] = s.player_byte;
    e.words[6] = s.attribute_d;
    std::memcpy(e.tail, s.name, sizeof e.tail);
  }
}

// Player 0's start bytes +7 to +10 by the selector; another selector keeps
// what the record's set-up left.
void SetStartBytes(PlayerBlock player, uint32_t selector) {
  struct Bytes {
    int8_t setup;
    uint8_t kind, ranking, pick;
  };
  static constexpr Bytes kBySelector[] = {{0, 0, 0, 0}, {2, 1, 1, 1}, {5, 0, 0, 0}};
  if (selector >= std::size(kBySelector)) return;
  const Bytes& b = kBySelector[selector];
  player->setup_byte = b.setup;
  player->kind = b.kind;
  player->ranking_byte = b.ranking;
  player->pick = b.pick;
}

void StartUp(GuestContext& c, const AmbrelModeBlock& mode) {
  const uint32_t block = mode.player_block();
  c.Call(sym::SelectModeDescriptor, block);
  FillRanking(c, mode);
  c.Call(sym::RegisterPlayfieldEntries);
  uint16_t next;
  if (mode->pattern_start.get() != 0) {
    c.Call(sym::SetUpDemoPlayback);
    mode->entry_c_handle = SetEntry(c, sym::StartEntryRoutineC, kPlayerSideEntryKind, block);
    mode->player_active[0] = 1;
    AmbrelInitPlayerRecord(c, mode.player_record_address(0));
    SetStartBytes(mode.player(0), mode->selector.get());
    next = kPatternStartState;
  } else if (LaunchBytes(c).start_kind == kAlternativeStart) {
    c.Call(sym::ActivatePlayerSlot, mode->start_player.get());
    mode->entry_b_handle = SetEntry(c, sym::StartEntryRoutineB, kAlternativeEntryKind, block);
    mode->entry_c_handle = SetEntry(c, sym::StartEntryRoutineC, kPlayerSideEntryKind, block);
    next = kAlternativeStartState;
  } else {
    mode->entry_a_handle = SetEntry(c, sym::StartEntryRoutineA, kNormalEntryKind, 0);
    next = kNormalStartState;
  }
  mode->state = next;
  c.Data<FlowStatusBlock>(sym::ModuleStatusBytes)->bytes[0] = static_cast<uint8_t>(next);
  mode->state_counter = 0;
}

void ReportResult(GuestContext& c, const AmbrelModeBlock& mode) {
  StackFrame frame(c.ctx, c.base, sizeof(ResultRecord));
  const gp<ResultRecord> result = frame.Alloc<ResultRecord>();
  std::memset(result.get(), 0, sizeof(ResultRecord));
  std::memcpy(result->bytes_0, mode->result_bytes_a, sizeof result->bytes_0);
  std::memcpy(result->bytes_8, mode->result_bytes_b, sizeof result->bytes_8);
  result->byte_16 = static_cast<uint8_t>(mode->result_word_16.get());
  // The two counts are summed as the 32-bit words they are.
  const uint32_t counts = mode.player(0).result_count().get() + mode.player(1).result_count().get();
  result->counts = static_cast<uint8_t>(std::min(counts, kMostCounts));
  result->byte_18 = mode->result_five.get() != 0 ? kQuitResult : static_cast<uint8_t>(mode->result_kind.get());
  result->byte_19 = static_cast<uint8_t>(mode->result_word_19.get());
  c.Call(sym::ReportResultToHost, result.address());
}

void End(GuestContext& c, const AmbrelModeBlock& mode) {
  const uint32_t pending = mode.game_block().play_kind().get();
  if (pending == 0) {
    ReportResult(c, mode);
  } else {
    if (pending != kNoResultKind) mode->result_refused = 1;
    c.Call(sym::ReportResultToHost, 0u);
  }
  mode.game_block().play_kind() = 0;
  // Both copies take the mode word as it stands (mode 2 stays 2).
  mode->ranking_category[0] = mode->mode.get();
  mode->ranking_category[1] = mode->mode.get();
  c.Call(sym::EndModeEntries);
}

void StepCountdown(const AmbrelModeBlock& mode) {
  if (mode->countdown_hold.get() != 0) {
    mode->countdown = kCountdownHeld;
  } else if (mode->countdown.get() != 0) {
    mode->countdown = mode->countdown.get() - 1;
  }
}

constexpr xrt::kit::CodeSymbol kStateRoutines[] = {
    sym::ModeStateRoutine1, sym::ModeStateRoutine2, sym::ModeStateRoutine3, sym::ModeStateRoutine4,
    sym::ModeStateRoutine5, sym::ModeStateRoutine6, sym::ModeStateRoutine7,
};

// The record's start entry: table A for mode 0 (and any mode but 1 and 2),
// B for mode 1, C for mode 2, the entry by the launch byte of its mode.
gp<StartEntry> StartEntryOf(const GuestContext& c, uint32_t mode) {
  const uint32_t table = mode == 1 || mode == 2 ? mode : 0;
  // The entry number comes from the launch options: a number past the
  // table's five entries takes its last one rather than the next table's.
  const uint32_t entry = std::min<uint32_t>(LaunchBytes(c).start_entry[table], kStartEntries - 1);
  return c.Data<StartEntry>(sym::ExtendSettingTables) + (kStartEntries * table + entry);
}

}  // namespace ambrel_mode_state
}  // namespace

uint32_t AmbrelModeStateMachine(GuestContext& c) {
  using namespace ambrel_mode_state;
  const AmbrelModeBlock mode = AmbrelModeBlock::Current(c);
  for (uint32_t p = 0; p < kAmbrelPlayerRecords; ++p) mode.player(p).mode_call_word() = 0;
  const uint16_t state = mode->state.get();
  if (state == kStartUp) {
    StartUp(c, mode);
  } else if (state == kEnd) {
    End(c, mode);
    return 0;
  } else if (state < kEnd) {
    c.Call(kStateRoutines[state - 1]);
  }
  StepCountdown(mode);
  return 1;
}

void AmbrelSetUpPatternCursors(GuestContext& c) {
  using namespace ambrel_mode_state;
  const AmbrelModeBlock mode = AmbrelModeBlock::Current(c);
  const uint32_t selector = mode->selector.get();
  const uint32_t copy = mode->ranking_category[1].get();
  // The cursors are the demo input's records: the selector takes the
  // segment number's place.
  for (uint32_t k = 0; k < demo_input::kDemoPlayers; ++k) {
    demo_input::StartDemoInputRecord(demo_input::DemoInput(c, k), mode.player_block(), selector);
  }
  // Three sets of three tables: the default set, set one (copy word 1) and
  // set two (copy word 2), a table per selector.
  const uint32_t set = copy == 1 || copy == 2 ? copy : 0;
  for (uint32_t k = 0; k < demo_input::kDemoPlayers; ++k) demo_input::DemoInput(c, k)->step = 0;
  // A selector past the three tables has no table: the cursors keep their
  // recordings and the frame counter, level word and seed stay as they are.
  if (selector >= kPatternSelectors) return;
  const uint32_t recording =
      c.Address(sym::DemoRecordings) + kPatternTableSize * (kPatternSelectors * set + selector) + kPatternRecordOffset;
  const PatternRecording& t = *gp<PatternRecording>(recording);
  for (uint32_t k = 0; k < demo_input::kDemoPlayers; ++k) {
    const gp<demo_input::DemoInputRecord> cursor = demo_input::DemoInput(c, k);
    cursor->recording = recording;
    cursor->frames_left = t.first_step_frames.get();
  }
  // The play that follows repeats the table's: its frame counter, level
  // word and random seed.
  Word(c, sym::StageFrameCounter) = t.frame_counter.get();
  Word(c, sym::DifficultyLevel) = t.level.get();
  Word(c, sym::RandomSeed) = t.seed.get();
}

uint32_t AmbrelInitPlayerRecord(GuestContext& c, uint32_t address) {
  using namespace ambrel_mode_state;
  const PlayerBlock record(address);
  const AmbrelLaunchBytes& launch = LaunchBytes(c);
  record->end_signal = 0;
  record.score_lock() = 0;
  record.continue_flag() = 0;
  for (uint32_t kind = 0; kind < 4; ++kind) record.item_kind_tally(kind) = 0;
  record.protection_countdown() = kProtectionFrames;
  record->flags = 1;
  record.x() = kStartX;
  record.y() = kStartY;
  record.own_move_x() = 0;
  record.own_move_y() = 0;
  // The status panel draws at most six entries: a larger count from the
  // launch options is held there.
  record->panel_columns = static_cast<int8_t>(std::min(launch.entry_count, kMostPanelEntries));
  record.hit_count() = 0;
  record.stock() = launch.start_stock;
  record.highest_stock() = launch.start_stock;
  std::memset(record.score_digits(), 0, kScoreDigits);
  record.cleared_word_100() = 0;
  record.set_up_word_192() = kNoRecordWord;

  const GameBlock block(record.game_block());
  const uint32_t mode = block->mode.get();
  const StartEntry& entry = *StartEntryOf(c, mode);
  record.cleared_word_120() = 0;
  for (uint32_t k = 0; k < 4; ++k) record.start_entry_word(k) = entry.words[k].get();

  record.counter_c() = 0;
  record.gauge() = 0;
  if (static_cast<int32_t>(block->mode.get()) >= 1) record.counter_c() = 1;
  record.gauge_alert() = 0;
  record.counter_a() = 0;
  record.cleared_word_188() = 0;
  record.set_up_word_60() = 1;
  record->ranking_byte = record->pick;
  return record->pick;
}

}  // namespace orvane::module
