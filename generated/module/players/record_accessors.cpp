// The accessor routines of the player records and the game block: tiny
// routines that read or set one field (or a pair) and that the game's data
// tables call by guest address. One table describes them all: each row
// names the routine, what its first argument is, what it does and the
// fields it does it to; one entry runs every row.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/slot_records.h"

namespace orvane::module {
namespace record_accessors {

// A field as the routines see it: its guest address and its width.
struct Slot {
  uint32_t address;
  uint8_t width;
};

uint32_t GuestAddressOf(const GuestContext& c, const void* host) {
  return static_cast<uint32_t>(static_cast<const uint8_t*>(host) - c.base);
}
Slot SlotOf(const GuestContext& c, const be<uint32_t>& word) { return {GuestAddressOf(c, &word), 4}; }
Slot SlotOf(const GuestContext& c, const be<int32_t>& word) { return {GuestAddressOf(c, &word), 4}; }
Slot SlotOf(const GuestContext& c, const be<int16_t>& half) { return {GuestAddressOf(c, &half), 2}; }
Slot SlotOf(const GuestContext& c, const uint8_t& byte) { return {GuestAddressOf(c, &byte), 1}; }
Slot SlotOf(const GuestContext& c, const int8_t& byte) { return {GuestAddressOf(c, &byte), 1}; }

uint32_t Load(Slot slot, bool sign) {
  switch (slot.width) {
    case 4:
      return gp<be<uint32_t>>(slot.address)->get();
    case 2: {
      const uint16_t half = gp<be<uint16_t>>(slot.address)->get();
      return sign ? static_cast<uint32_t>(static_cast<int16_t>(half)) : half;
    }
    default: {
      const uint8_t byte = *gp<uint8_t>(slot.address);
      return sign ? static_cast<uint32_t>(static_cast<int8_t>(byte)) : byte;
    }
  }
}

void Store(Slot slot, uint32_t value) {
  switch (slot.width) {
    case 4:
      *gp<be<uint32_t>>(slot.address) = value;
      break;
    case 2:
      *gp<be<uint16_t>>(slot.address) = static_cast<uint16_t>(value);
      break;
    default:
      *gp<uint8_t>(slot.address) = static_cast<uint8_t>(value);
      break;
  }
}

// What the routine's first argument is: a player record, the game block,
// or neither (the routine uses the game block's fixed address, or a table of
// the game's own).
enum class Base : uint8_t { kRecord, kBlock, kFixedBlock, kTable };

enum class Op : uint8_t {
  kRead,             // returns field 0
  kReadSigned,       // returns field 0, sign-extended
  kReadOrDefault,    // returns field 0; `value` when the first argument is 0
  kReadBit0,         // returns bit 0 of field 0
  kReadNegated,      // returns minus field 0
  kWrite,            // field 0 = the argument
  kWriteUnlessNull,  // field 0 = the argument, unless the first argument is 0
  kWriteWithByte,    // field 0 = the argument, field 1 = its low byte
  kStore,            // each field = `value`
  kStorePair,        // fields 0 and 1 = the two arguments
  kCopyOut,          // fields 0 and 1 to the words at the two pointer arguments, each when non-zero
  kCopyOutUntested,  // fields 0 and 1 to the words at the two pointer arguments
  kCopyOutSigned,    // as kCopyOut, sign-extended; returns field 2
  kCopyOutAdjacent,  // fields 0 and 1 to the word at the pointer argument and the word after it
  kRaiseWhenSet,     // field 1 = 1 when field 0 is non-zero
  kRaiseAndWrite,    // field 0 = 1, field 1 = the argument
  kKindCount,        // returns field 0 for the kinds 1 to 3, else 0
  kAnySegmentState,  // 1 when either player record's segment state word is non-zero
  kRecordAddress,    // returns the address of player record k
  kLowerByWholeUnits,  // the words at the two pointer arguments lowered by the whole units of fields 0 and 1
};

// What the routine leaves in r3 where its operation gives no result: its
// first argument untouched, or 1.
enum class Result : uint8_t { kKept, kOne };

using Field = Slot (*)(const GuestContext& c, uint32_t base, uint32_t index);
constexpr int8_t kNoIndex = -1;

struct Accessor {
  CodeSymbol symbol;
  Base base;
  Op op;
  Field fields[3];
  int8_t index_argument;  // the argument (after the record or block) that indexes the fields
  Result result = Result::kKept;
  uint32_t value = 0;
};

// The game's course table: 24-byte entries, one per course.
struct CourseEntry {
  uint8_t course_owned_0[4];
  be<uint32_t> word_4;
  uint8_t course_owned_8[8];
  be<uint32_t> word_16;
  be<uint32_t> word_20;
};
XRT_CHECK_OFFSET(CourseEntry, word_4, 4);
XRT_CHECK_OFFSET(CourseEntry, word_16, 16);
XRT_CHECK_SIZE(CourseEntry, 24);

gp<CourseEntry> CourseOf(const GuestContext& c, uint32_t course) {
  return gp<CourseEntry>(c.Address(sym::CourseTable) + static_cast<uint32_t>(sizeof(CourseEntry)) * course);
}
// A job slot or spawn request of the game block, by player number.
Slot PlayerWordOf(uint32_t block, size_t member, uint32_t k) {
  return {block + static_cast<uint32_t>(member) + 4 * k, 4};
}

// The fields, through the records' views.
#define RECORD_FIELD(expr) \
  [](const GuestContext& c, uint32_t r, [[maybe_unused]] uint32_t i) { return SlotOf(c, PlayerBlock(r).expr); }
#define BLOCK_FIELD(expr) \
  [](const GuestContext& c, uint32_t b, [[maybe_unused]] uint32_t i) { return SlotOf(c, GameBlock(b).expr); }
#define OWNER_FIELD(expr)                                                            \
  [](const GuestContext& c, uint32_t r, [[maybe_unused]] uint32_t i) {               \
    return SlotOf(c, GameBlock(PlayerBlock(r).game_block()).expr);                 \
  }
#define GUEST_FIELD(expr) \
  [](const GuestContext& c, [[maybe_unused]] uint32_t b, [[maybe_unused]] uint32_t i) { return SlotOf(c, expr); }
#define PLAYER_WORD(member) \
  [](const GuestContext&, uint32_t b, uint32_t k) { return PlayerWordOf(b, offsetof(GameBlockFixed, member), k); }

constexpr Field kNone = nullptr;

// clang-format off
constexpr Accessor kAccessors[] = {
    // The player records (the first argument is the record).
    {sym::ClearRecordIdleCounter, Base::kRecord, Op::kStore, {RECORD_FIELD(idle_counter())}, kNoIndex},
    {sym::GetRecordWord52, Base::kRecord, Op::kRead, {RECORD_FIELD(word_52())}, kNoIndex},
    {sym::SetRecordSegmentState, Base::kRecord, Op::kWrite, {RECORD_FIELD(operator->()->end_signal)}, kNoIndex},
    {sym::GetRecordSegmentWord, Base::kRecord, Op::kRead, {RECORD_FIELD(segment_word_32())}, kNoIndex},
    {sym::GetRecordJoinCount, Base::kRecord, Op::kRead, {RECORD_FIELD(continues())}, kNoIndex},
    {sym::GetRecordOutOfPlay, Base::kRecord, Op::kReadOrDefault, {RECORD_FIELD(event_hold())}, kNoIndex, Result::kKept, 1},
    {sym::GetRecordSpecialStock, Base::kRecord, Op::kReadSigned, {RECORD_FIELD(aimed_item_level())}, kNoIndex},
    {sym::GetRecordGaugeHold, Base::kRecord, Op::kRead, {RECORD_FIELD(gauge_shadow())}, kNoIndex},
    {sym::GetRecordGauge, Base::kRecord, Op::kReadOrDefault, {RECORD_FIELD(chain_counter())}, kNoIndex},
    {sym::SetRecordTallyTotal, Base::kRecord, Op::kWriteUnlessNull, {RECORD_FIELD(tally_total())}, kNoIndex},
    {sym::GetRecordTallyTotal, Base::kRecord, Op::kReadOrDefault, {RECORD_FIELD(tally_total())}, kNoIndex},
    {sym::SetRecordTallyValue, Base::kRecord, Op::kWriteUnlessNull, {RECORD_FIELD(tally_value())}, kNoIndex},
    {sym::GetRecordTallyValue, Base::kRecord, Op::kRead, {RECORD_FIELD(tally_value())}, kNoIndex},
    {sym::GetRecordTallyValueTwin, Base::kRecord, Op::kRead, {RECORD_FIELD(tally_value())}, kNoIndex},
    {sym::GetRecordKindCount, Base::kRecord, Op::kKindCount, {RECORD_FIELD(kind_count(i))}, 0},
    {sym::SetRecordOptionByte7, Base::kRecord, Op::kWrite, {RECORD_FIELD(operator->()->setup_byte)}, kNoIndex, Result::kOne},
    {sym::GetRecordPick, Base::kRecord, Op::kRead, {RECORD_FIELD(operator->()->pick)}, kNoIndex},
    {sym::SetRecordPick, Base::kRecord, Op::kWrite, {RECORD_FIELD(operator->()->pick)}, kNoIndex, Result::kOne},
    {sym::GetRecordRankingByte, Base::kRecord, Op::kRead, {RECORD_FIELD(operator->()->ranking_byte)}, kNoIndex},
    {sym::SetRecordRankingByte, Base::kRecord, Op::kWrite, {RECORD_FIELD(operator->()->ranking_byte)}, kNoIndex, Result::kOne},
    {sym::SetRecordChainHold, Base::kRecord, Op::kWrite, {RECORD_FIELD(operator->()->chain_hold)}, kNoIndex},
    {sym::GetRecordChainHold, Base::kRecord, Op::kReadOrDefault, {RECORD_FIELD(operator->()->chain_hold)}, kNoIndex},
    {sym::SetRecordFrameFlag, Base::kRecord, Op::kWrite, {RECORD_FIELD(frame_flag())}, kNoIndex},
    {sym::GetRecordShip, Base::kRecord, Op::kRead, {RECORD_FIELD(operator->()->kind)}, kNoIndex},
    {sym::SetRecordShip, Base::kRecord, Op::kWrite, {RECORD_FIELD(operator->()->kind)}, kNoIndex, Result::kOne},
    {sym::GetRecordStock, Base::kRecord, Op::kReadSigned, {RECORD_FIELD(stock())}, kNoIndex},
    {sym::GetRecordScore, Base::kRecord, Op::kRead, {RECORD_FIELD(score())}, kNoIndex},
    {sym::SetRecordCountdown, Base::kRecord, Op::kWrite, {RECORD_FIELD(countdown())}, kNoIndex},
    {sym::SetRecordCountdownTwin, Base::kRecord, Op::kWrite, {RECORD_FIELD(countdown())}, kNoIndex},
    {sym::GetRecordOwnMove, Base::kRecord, Op::kCopyOut, {RECORD_FIELD(own_move_x()), RECORD_FIELD(own_move_y())}, kNoIndex, Result::kOne},
    {sym::SetRecordOwnMove, Base::kRecord, Op::kStorePair, {RECORD_FIELD(own_move_x()), RECORD_FIELD(own_move_y())}, kNoIndex, Result::kOne},
    {sym::GetRecordPosition, Base::kRecord, Op::kCopyOutUntested, {RECORD_FIELD(x()), RECORD_FIELD(y())}, kNoIndex, Result::kOne},
    {sym::SetRecordPosition, Base::kRecord, Op::kStorePair, {RECORD_FIELD(x()), RECORD_FIELD(y())}, kNoIndex, Result::kOne},
    {sym::GetRecordIndex, Base::kRecord, Op::kReadSigned, {RECORD_FIELD(operator->()->number)}, kNoIndex},
    {sym::IsRecordInPlay, Base::kRecord, Op::kReadBit0, {RECORD_FIELD(operator->()->flags)}, kNoIndex},
    {sym::ClearRecordFlags, Base::kRecord, Op::kStore, {RECORD_FIELD(operator->()->flags)}, kNoIndex},
    {sym::ClearRecordFlagsTwin, Base::kRecord, Op::kStore, {RECORD_FIELD(operator->()->flags)}, kNoIndex},
    {sym::ClearRecordOptionByte7, Base::kRecord, Op::kStore, {RECORD_FIELD(operator->()->setup_byte)}, kNoIndex},
    // The shot flag and the auto-fire pulse that the fire control stores for
    // the option units: +44 and +48 in the base layout, where the library's
    // status layout keeps them in the others.
    {sym::SetRecordWordPair44, Base::kRecord, Op::kStorePair, {RECORD_FIELD(option_shot_word()), RECORD_FIELD(option_fire_pulse())}, kNoIndex},
    {sym::GetRecordWord48, Base::kRecord, Op::kRead, {RECORD_FIELD(option_fire_pulse())}, kNoIndex},
    {sym::GetRecordWord44, Base::kRecord, Op::kRead, {RECORD_FIELD(option_shot_word())}, kNoIndex},
    {sym::GetRecordOwner, Base::kRecord, Op::kRead, {RECORD_FIELD(game_block())}, kNoIndex},
    {sym::GetRecordContinueWait, Base::kRecord, Op::kCopyOutSigned,
     {OWNER_FIELD(continue_count()), OWNER_FIELD(continue_frames()), RECORD_FIELD(continue_wait())}, kNoIndex},

    // The game block (the first argument is the block, or there is none).
    {sym::GetPlayKindFlag2, Base::kBlock, Op::kRead, {BLOCK_FIELD(late_phases())}, kNoIndex},
    {sym::GetPlayKindFlag1, Base::kBlock, Op::kRead, {BLOCK_FIELD(unlimited_stock())}, kNoIndex},
    {sym::GetPlayKindFlag0, Base::kBlock, Op::kRead, {BLOCK_FIELD(stock_frozen())}, kNoIndex},
    {sym::GetPlayKind, Base::kBlock, Op::kRead, {BLOCK_FIELD(play_kind())}, kNoIndex},
    {sym::RaisePlayingWord, Base::kBlock, Op::kRaiseWhenSet, {BLOCK_FIELD(item_near_screen()), BLOCK_FIELD(playing_word())}, kNoIndex},
    {sym::SetPlayingPairWord, Base::kBlock, Op::kWrite, {BLOCK_FIELD(item_near_screen())}, kNoIndex},
    {sym::GetPlayerStateByte, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->fire_anywhere)}, kNoIndex},
    {sym::GetSegmentJobWord, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(segment_job_word())}, kNoIndex},
    {sym::GetHighTallyFlag, Base::kBlock, Op::kRead, {BLOCK_FIELD(high_tally())}, kNoIndex},
    {sym::GetContinueFrames, Base::kBlock, Op::kRead, {BLOCK_FIELD(continue_frames())}, kNoIndex},
    {sym::ReloadContinueFrames, Base::kBlock, Op::kStore, {BLOCK_FIELD(continue_countdown()[2])}, kNoIndex, Result::kKept, 90},
    {sym::SetContinueFrames, Base::kBlock, Op::kWrite, {BLOCK_FIELD(continue_frames())}, kNoIndex},
    {sym::GetContinueCount, Base::kBlock, Op::kRead, {BLOCK_FIELD(continue_count())}, kNoIndex},
    {sym::ResetContinueCount, Base::kBlock, Op::kStore, {BLOCK_FIELD(continue_count())}, kNoIndex, Result::kKept, 9},
    {sym::GetLevelFrames, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->level_frames)}, kNoIndex},
    {sym::GetTopDimRequest, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(top_dim_request())}, kNoIndex},
    {sym::ClearTopDimRequest, Base::kFixedBlock, Op::kStore, {BLOCK_FIELD(top_dim_request())}, kNoIndex},
    {sym::RaiseTopDimRequest, Base::kFixedBlock, Op::kStore, {BLOCK_FIELD(top_dim_request())}, kNoIndex, Result::kKept, 1},
    {sym::GetSpecialLockOut, Base::kBlock, Op::kRead, {BLOCK_FIELD(play_countdown())}, kNoIndex},
    {sym::StartSpecialLockOut, Base::kBlock, Op::kStore, {BLOCK_FIELD(play_countdown())}, kNoIndex, Result::kKept, 64},
    {sym::AnyPlayerSegmentState, Base::kBlock, Op::kAnySegmentState, {}, kNoIndex},
    {sym::GetScrollY, Base::kBlock, Op::kReadNegated, {BLOCK_FIELD(view_y())}, kNoIndex},
    {sym::GetScrollX, Base::kBlock, Op::kReadNegated, {BLOCK_FIELD(view_x())}, kNoIndex},
    {sym::SetScroll, Base::kBlock, Op::kStorePair, {BLOCK_FIELD(view_x()), BLOCK_FIELD(view_y())}, kNoIndex},
    {sym::GetPlayerMode, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->player_mode)}, kNoIndex},
    {sym::GetRespawnHold, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->respawn_hold)}, kNoIndex},
    {sym::RaiseRespawnHold, Base::kBlock, Op::kStore, {BLOCK_FIELD(operator->()->respawn_hold)}, kNoIndex, Result::kKept, 1},
    {sym::GetJoinMask, Base::kBlock, Op::kRead, {BLOCK_FIELD(join_mask())}, kNoIndex},
    {sym::GetMainPlayer, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->current_player)}, kNoIndex},
    {sym::GetPlayersInPlay, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(player_choice_mode())}, kNoIndex},
    {sym::GetJoinedPlayers, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(players_in_game())}, kNoIndex},
    {sym::ClearDemoWord, Base::kFixedBlock, Op::kStore, {BLOCK_FIELD(sound_hold())}, kNoIndex},
    {sym::GetDemoWord, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(sound_hold())}, kNoIndex},
    {sym::SetSegmentEntryReload, Base::kFixedBlock, Op::kRaiseAndWrite, {BLOCK_FIELD(segment_entry_word()), BLOCK_FIELD(meter_reload())}, kNoIndex},
    {sym::SetSegmentEntryPresent, Base::kFixedBlock, Op::kWrite, {BLOCK_FIELD(segment_entry_present())}, kNoIndex},
    {sym::GetSteerHome, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(operator->()->flow_word_132)}, kNoIndex},
    {sym::GetControlLock, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(operator->()->flow_word_136)}, kNoIndex},
    {sym::SetControlLock, Base::kFixedBlock, Op::kWrite, {BLOCK_FIELD(operator->()->flow_word_136)}, kNoIndex},
    {sym::GetControlEnable, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(operator->()->flow_word_128)}, kNoIndex},
    {sym::SetControlEnable, Base::kFixedBlock, Op::kWrite, {BLOCK_FIELD(operator->()->flow_word_128)}, kNoIndex},
    {sym::SetEndingWord, Base::kFixedBlock, Op::kWrite, {BLOCK_FIELD(lead_in_started())}, kNoIndex},
    {sym::GetPanelsShown, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(panels_shown())}, kNoIndex},
    {sym::GetStartGate, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(operator->()->start_gate)}, kNoIndex},
    {sym::SetTopScore, Base::kFixedBlock, Op::kWrite, {BLOCK_FIELD(top_score())}, kNoIndex},
    {sym::GetTopScore, Base::kFixedBlock, Op::kRead, {BLOCK_FIELD(top_score())}, kNoIndex},
    {sym::GetFlowCountdown, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->body_leave_word)}, kNoIndex},
    {sym::ClearSegmentFlags, Base::kFixedBlock, Op::kStore,
     {BLOCK_FIELD(segment_flag_byte()), BLOCK_FIELD(operator->()->start_gate), BLOCK_FIELD(segment_word_320())}, kNoIndex},
    {sym::RequestPlayerSpawn, Base::kFixedBlock, Op::kStore, {PLAYER_WORD(spawn_requests)}, 0, Result::kKept, 1},
    {sym::SetSegmentJobWord, Base::kBlock, Op::kWrite, {BLOCK_FIELD(segment_job_word())}, kNoIndex},
    {sym::GetFixedPlayerRecord, Base::kFixedBlock, Op::kRecordAddress, {}, 0},
    {sym::GetPlayerJobSlot, Base::kBlock, Op::kRead, {PLAYER_WORD(player_jobs)}, 0},
    {sym::LowerByScrollUnits, Base::kBlock, Op::kLowerByWholeUnits, {BLOCK_FIELD(view_x()), BLOCK_FIELD(view_y())}, kNoIndex},
    {sym::GetSegmentClock, Base::kBlock, Op::kCopyOut, {BLOCK_FIELD(segment_clock(i))}, 1, Result::kOne},
    {sym::SetSegmentClock, Base::kBlock, Op::kWrite, {BLOCK_FIELD(segment_clock(i))}, 1, Result::kOne},
    {sym::SetSoundsStopped, Base::kBlock, Op::kWrite, {BLOCK_FIELD(operator->()->sounds_stopped)}, kNoIndex},
    {sym::SetFlowCountdown, Base::kBlock, Op::kWrite, {BLOCK_FIELD(operator->()->body_leave_word)}, kNoIndex},
    {sym::GetScrollStepY, Base::kBlock, Op::kRead, {BLOCK_FIELD(scroll_y(i))}, 0},
    {sym::GetScrollStepX, Base::kBlock, Op::kRead, {BLOCK_FIELD(scroll_x(i))}, 0},
    {sym::GetLayerPosition, Base::kBlock, Op::kCopyOutAdjacent, {BLOCK_FIELD(layer_x(i)), BLOCK_FIELD(layer_y(i))}, 1, Result::kOne},
    {sym::SetLayerPosition, Base::kBlock, Op::kStorePair, {BLOCK_FIELD(layer_x(i)), BLOCK_FIELD(layer_y(i))}, 2, Result::kOne},
    {sym::SetScrollStep, Base::kBlock, Op::kStorePair, {BLOCK_FIELD(scroll_x(i)), BLOCK_FIELD(scroll_y(i))}, 2, Result::kOne},
    {sym::SetLayerXOffset, Base::kBlock, Op::kWrite, {BLOCK_FIELD(layer_x_offset(i))}, 1, Result::kOne},
    {sym::SetGameLayerStep, Base::kBlock, Op::kWrite, {BLOCK_FIELD(layer_step(i))}, 1, Result::kOne},
    {sym::GetLayerXOffset, Base::kBlock, Op::kRead, {BLOCK_FIELD(layer_x_offset(i))}, 0},
    {sym::GetGameLayerStep, Base::kBlock, Op::kRead, {BLOCK_FIELD(layer_step(i))}, 0},
    {sym::SetSegmentWord104, Base::kBlock, Op::kWriteWithByte,
     {BLOCK_FIELD(operator->()->segment_word_104), GUEST_FIELD(c.Data<FlowStatusBlock>(sym::FlowStatusBlock)->bytes[2])}, kNoIndex},
    {sym::GetSegmentWord104, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->segment_word_104)}, kNoIndex},
    {sym::SetStageSegment, Base::kBlock, Op::kWrite, {BLOCK_FIELD(operator->()->stage_segment)}, kNoIndex},
    {sym::GetStageSegment, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->stage_segment)}, kNoIndex},
    {sym::GetSegmentPairB, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->segment_pair[1])}, kNoIndex},
    {sym::SetSegmentPairB, Base::kBlock, Op::kWrite, {BLOCK_FIELD(operator->()->segment_pair[1])}, kNoIndex},
    {sym::GetSegmentPairA, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->segment_pair[0])}, kNoIndex},
    {sym::GetSegmentInForce, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->stage)}, kNoIndex},
    {sym::GetPlayerRecordOf, Base::kBlock, Op::kRecordAddress, {}, 0},
    {sym::GetCourseIndex, Base::kBlock, Op::kRead, {BLOCK_FIELD(operator->()->mode)}, kNoIndex},
    {sym::SetCourseIndex, Base::kBlock, Op::kWriteWithByte,
     {BLOCK_FIELD(operator->()->mode), GUEST_FIELD(c.Data<FlowStatusBlock>(sym::FlowStatusBlock)->bytes[3])}, kNoIndex},

    // The course table (the first argument is the course).
    {sym::GetCourseWord20, Base::kTable, Op::kRead, {GUEST_FIELD(CourseOf(c, i)->word_20)}, 0},
    {sym::GetCourseWord16, Base::kTable, Op::kRead, {GUEST_FIELD(CourseOf(c, i)->word_16)}, 0},
    {sym::GetCourseWord4, Base::kTable, Op::kRead, {GUEST_FIELD(CourseOf(c, i)->word_4)}, 0},
};
// clang-format on

#undef RECORD_FIELD
#undef BLOCK_FIELD
#undef OWNER_FIELD
#undef GUEST_FIELD
#undef PLAYER_WORD

uint32_t RunAccessor(GuestContext& c, const Accessor& row, uint32_t r3, uint32_t r4, uint32_t r5, uint32_t r6) {
  const bool fixed = row.base == Base::kFixedBlock || row.base == Base::kTable;
  const uint32_t base = row.base == Base::kFixedBlock ? c.Address(sym::PlayerBlock) : fixed ? 0 : r3;
  const uint32_t args[3] = {fixed ? r3 : r4, fixed ? r4 : r5, fixed ? r5 : r6};
  const uint32_t index = row.index_argument == kNoIndex ? 0 : args[row.index_argument];
  const auto field = [&](uint32_t n) { return row.fields[n](c, base, index); };
  const uint32_t kept = row.result == Result::kOne ? 1 : r3;

  switch (row.op) {
    case Op::kRead:
      return Load(field(0), false);
    case Op::kReadSigned:
      return Load(field(0), true);
    case Op::kReadOrDefault:
      return base == 0 ? row.value : Load(field(0), false);
    case Op::kReadBit0:
      return Load(field(0), false) & 1;
    case Op::kReadNegated:
      return 0u - Load(field(0), false);
    case Op::kWrite:
      Store(field(0), args[0]);
      return kept;
    case Op::kWriteUnlessNull:
      if (base != 0) Store(field(0), args[0]);
      return kept;
    case Op::kWriteWithByte:
      Store(field(0), args[0]);
      Store(field(1), args[0] & 0xFF);
      return kept;
    case Op::kStore:
      for (uint32_t n = 0; n < std::size(row.fields) && row.fields[n] != kNone; ++n) Store(field(n), row.value);
      return kept;
    case Op::kStorePair:
      Store(field(0), args[0]);
      Store(field(1), args[1]);
      return kept;
    case Op::kCopyOut:
    case Op::kCopyOutSigned: {
      const bool sign = row.op == Op::kCopyOutSigned;
      for (uint32_t n = 0; n < 2; ++n) {
        if (args[n] != 0 && row.fields[n] != kNone) *gp<be<uint32_t>>(args[n]) = Load(field(n), sign);
      }
      return sign ? Load(field(2), false) : kept;
    }
    case Op::kCopyOutUntested:
      *gp<be<uint32_t>>(args[0]) = Load(field(0), false);
      *gp<be<uint32_t>>(args[1]) = Load(field(1), false);
      return kept;
    case Op::kCopyOutAdjacent:
      *gp<be<uint32_t>>(args[0]) = Load(field(0), false);
      *gp<be<uint32_t>>(args[0] + 4) = Load(field(1), false);
      return kept;
    case Op::kRaiseWhenSet:
      if (Load(field(0), false) != 0) Store(field(1), 1);
      return kept;
    case Op::kRaiseAndWrite:
      Store(field(0), 1);
      Store(field(1), args[0]);
      return kept;
    case Op::kKindCount:
      // Kind 0's count is kept too, but this reader gives 0 for it.
      return index >= 1 && index <= 3 ? Load(field(0), false) : 0;
    case Op::kAnySegmentState: {
      const GameBlock block(base);
      return block.player(0)->end_signal.get() != 0 || block.player(1)->end_signal.get() != 0 ? 1 : 0;
    }
    case Op::kRecordAddress:
      return GameBlock(base).player(index).address();
    case Op::kLowerByWholeUnits:
      for (uint32_t n = 0; n < 2; ++n) {
        if (args[n] == 0) continue;
        be<uint32_t>& word = *gp<be<uint32_t>>(args[n]);
        word = word.get() - static_cast<uint32_t>(WholeUnits(static_cast<int32_t>(Load(field(n), false))));
      }
      return kept;
  }
  return kept;
}

template <size_t I>
uint32_t AccessorRoutine(GuestContext& c, uint32_t r3, uint32_t r4, uint32_t r5, uint32_t r6) {
  return RunAccessor(c, kAccessors[I], r3, r4, r5, r6);
}

template <size_t... I>
bool RegisterAccessors(std::index_sequence<I...>) {
  (ThisImage().AddRoutine(kAccessors[I].symbol, &::xrt::kit::Entry<&AccessorRoutine<I>, &ThisImage>), ...);
  return true;
}

[[maybe_unused]] const bool kAccessorsRegistered = RegisterAccessors(std::make_index_sequence<std::size(kAccessors)>{});

// The row of `symbol` in the table.
constexpr size_t RowOf(CodeSymbol symbol) {
  size_t row = 0;
  while (row < std::size(kAccessors) && kAccessors[row].symbol.index != symbol.index) ++row;
  return row;
}

}  // namespace record_accessors

// The record with two slots sets the slots' flags with its slot choice; the
// row's version takes the place of the table's setter there.
ORVANE_ROUTINE_VERSIONS(sym::SetRecordShip, &BuildDescriptor::player_records,
                        &record_accessors::AccessorRoutine<record_accessors::RowOf(sym::SetRecordShip)>,
                        &slot_records::SetSlotChoice);
// It keeps the player's position and second pair in its current slot (where
// the other records keep the position pair and the own-move pair), and the
// current slot's accessors take the place of the table's accessors of those
// pairs there. Read by the record's layout alone, these accessors would copy
// the record's own position words (+72/+76 there) and the words after them;
// read by the slot routines, whose position and second-pair accessors stand
// for the base accessors of these two pairs, they copy the current slot's.
// The slot routines hold: everywhere else this record's code takes the
// player's position from the current slot where the base record's code
// reads its position pair. No current-slot setter of the second pair is
// given, so the own-move setter keeps the table's form.
ORVANE_ROUTINE_VERSIONS(sym::GetRecordPosition, &BuildDescriptor::player_records,
                        &record_accessors::AccessorRoutine<record_accessors::RowOf(sym::GetRecordPosition)>,
                        &slot_records::GetCurrentSlotPosition);
ORVANE_ROUTINE_VERSIONS(sym::SetRecordPosition, &BuildDescriptor::player_records,
                        &record_accessors::AccessorRoutine<record_accessors::RowOf(sym::SetRecordPosition)>,
                        &slot_records::SetCurrentSlotPosition);
ORVANE_ROUTINE_VERSIONS(sym::GetRecordOwnMove, &BuildDescriptor::player_records,
                        &record_accessors::AccessorRoutine<record_accessors::RowOf(sym::GetRecordOwnMove)>,
                        &slot_records::GetCurrentSlotSecondPair);

}  // namespace orvane::module
