// The small routines of a player record and its two sides: the counter that
// stops at 9, the side switch with its sound and its selection test, the
// side word readers, the per-player reset and counter clear, the mark, the
// publication of the per-player words, and the two per-player steps an
// object runs over every active player (its gauge push and the level it
// takes from the side).
//
// Most are the first character's normal module's alone (its records carry
// the sides); the counter step, the publication and the entry preset are
// also the other characters' that the descriptor names, on their layouts.

#include "generated/module/players/player_side_routines.h"

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/stage/game_flow.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace player_side_routines {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The object a per-player step is handed: the amount it pushes a gauge by,
// the level it passes on, the flag raised when a gauge meets its limit, a
// delay per player and its enable word.
struct SideStepObject {
  uint8_t object_owned_0[4];
  be<int32_t> amount;
  uint8_t object_owned_8[4];
  be<int32_t> level;
  be<uint16_t> limit_flag;
  uint8_t object_owned_18[2];
  be<int32_t> delay[2];
  uint8_t object_owned_28[8];
  be<uint32_t> enabled;
};
XRT_CHECK_OFFSET(SideStepObject, amount, 4);
XRT_CHECK_OFFSET(SideStepObject, level, 12);
XRT_CHECK_OFFSET(SideStepObject, limit_flag, 16);
XRT_CHECK_OFFSET(SideStepObject, delay, 20);
XRT_CHECK_OFFSET(SideStepObject, enabled, 36);

// One entry of the course table, which has one per play mode: a reset keeps
// the power byte unless the mode's word +20 is 6.
struct CourseModeEntry {
  uint8_t entry_owned_0[20];
  be<int32_t> kind;
};
XRT_CHECK_SIZE(CourseModeEntry, 24);
constexpr uint32_t kPlayModes = 3;
constexpr int32_t kPowerResetKind = 6;

constexpr int32_t kCounterTop = 9;
constexpr int32_t kGaugeLow = 0x80000, kGaugeHigh = 0xE80000;  // 8.0 and 232.0
constexpr int32_t kTallyTop = 999999;
constexpr uint32_t kResetPresetState = 2;
constexpr uint32_t kSpendStopMode = 2;
constexpr uint8_t kSideSoundCommand = 5;
constexpr uint8_t kContinueCount = 9, kContinueFrames = 90;

gp<SlotPlayerRecord> Record(uint32_t address) { return gp<SlotPlayerRecord>(address); }
be<int32_t>& RecordWord(uint32_t record, uint32_t offset) { return *gp<be<int32_t>>(record + offset); }
uint32_t Other(uint32_t side) { return (side - 1) & 1; }

void IncrementPlayerCounter(GuestContext&, uint32_t record) {
  be<int32_t>& counter = RecordWord(record, Build().player_record_words.counter);
  counter = AddWrap(counter.get(), 1);
  if (counter.get() >= kCounterTop) counter = kCounterTop;
}

int32_t ReadSideWordC(GuestContext&, gp<SlotPlayerRecord> record, uint32_t side) {
  return record->slot(side).stock.get();
}

void SetSideCharges(GuestContext&, gp<SlotPlayerRecord> record, int32_t current, int32_t other) {
  if (record.address() == 0) return;
  const uint32_t i = record->current_slot;
  record->slot(i).gauge = current;
  record->slot(Other(i)).gauge = other;
}

// Side words A and B are the unit's velocity words.
void ReadWordsAB(PlayerSlotRecord& side, uint32_t a, uint32_t b) {
  if (a != 0) *gp<be<int32_t>>(a) = side.vx.get();
  if (b != 0) *gp<be<int32_t>>(b) = side.vy.get();
}

uint32_t ReadSideWordsAB(GuestContext&, gp<SlotPlayerRecord> record, uint32_t side, uint32_t a, uint32_t b) {
  ReadWordsAB(record->slot(side), a, b);
  return 1;
}

uint32_t ReadCurrentSideWordsAB(GuestContext&, gp<SlotPlayerRecord> record, uint32_t a, uint32_t b) {
  ReadWordsAB(record->current(), a, b);
  return 1;
}

void ClearCounters(SlotPlayerRecord& r) {
  r.miss_mark = 0;
  r.word_12 = 0;
  for (PlayerSlotRecord& side : r.slots) side.announcement_step() = 0;
  for (be<int32_t>& count : r.pickup_counts) count = 0;
  r.words_184[0] = 0;
  r.words_184[1] = 0;
  r.word_172 = 0;
  r.pickup_total = 0;
  r.lifetime_pickups = 0;
}

void ClearPlayerCounters(GuestContext&, gp<SlotPlayerRecord> record) { ClearCounters(*record); }

// The mark (+836) and its guard (+840).
uint32_t SetPlayerMark(GuestContext&, gp<SlotPlayerRecord> record) {
  if (record->words_836[1].get() != 0) return 0;
  record->words_836[0] = 1;
  GameBlock(record->game_block).second_stage_hold() = 1;
  return 1;
}

void ToggleSide(GuestContext& c, gp<SlotPlayerRecord> record) {
  const uint32_t i = ~record->current_slot.get() & 1;
  record->current_slot = i;
  const bool flagged = record->slot(i).flag.get() != 0;
  c.Call(sym::PushSoundCommand, kSideSoundCommand + i, flagged ? 182u : 222u, flagged ? 105u : 95u, 254u);
}

uint32_t CanSelectSide(GuestContext&, gp<SlotPlayerRecord> record, uint32_t side) {
  if (side == record->current_slot.get()) return 1;
  if (record->slot(side).gauge.get() == 0) return 1;
  return record->link_word.get() != 0 ? 1 : 0;
}

uint32_t Size(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

}  // namespace player_side_routines
}  // namespace

// Side words of the unit: x is the gauge (with y its companion), vx and vy
// are words A and B.
void ApplyObjectToSideGauge(GuestContext&, gp<SlotPlayerRecord> record, uint32_t object_address) {
  using namespace player_side_routines;
  const gp<SideStepObject> object(object_address);
  PlayerSlotRecord& side = record->current();
  const uint32_t p = static_cast<uint32_t>(record->player_index) & 1;
  int32_t g = side.x;
  const int32_t companion = side.y;
  if (object->enabled.get() == 0 || side.vx.get() != 0 || side.vy.get() != 0) {
    object->delay[p] = 1;
  } else if (object->delay[p].get() != 0) {
    object->delay[p] = SubWrap(object->delay[p].get(), 1);
  } else {
    g = SubWrap(g, object->amount.get());
    if (g >= kGaugeHigh) {
      g = kGaugeHigh;
      object->limit_flag = 1;
    } else if (g <= kGaugeLow) {
      g = kGaugeLow;
      object->limit_flag = 1;
    }
  }
  side.x = g;
  side.y = companion;
}

void PassSideWordAToObject(GuestContext&, gp<SlotPlayerRecord> record, uint32_t object_address) {
  using namespace player_side_routines;
  const gp<SideStepObject> object(object_address);
  if (object->enabled.get() == 0) return;
  const int32_t a = record->current().vx;
  const int32_t level = object->level;
  if (level == 0 || Size(level) < Size(a)) object->level = a;
}

// The start of a player's continue wait on this record's layout: the wait
// word and the game block's countdown bytes lie further on than the base
// layout's.
void PresetEntryBytes(GuestContext&, uint32_t record) {
  using namespace player_side_routines;
  *gp<be<uint32_t>>(record + offsetof(SlotPlayerRecord, word_144)) = 1;
  const GameBlock block(*gp<be<uint32_t>>(record + Build().player_game_block));
  block.entry_byte(0) = kContinueCount;
  block.entry_byte(1) = kContinueFrames;
  block.entry_byte(2) = kContinueFrames;
}

// The play step's count of a joined player on this record's layout: the
// game block counts it, and the player's flag, spendable value and tally go
// to the module's per-player words.
void PublishPlayerWords(GuestContext&, uint32_t record, uint32_t object) {
  using namespace player_side_routines;
  const PlayerRecordWordOffsets& words = Build().player_record_words;
  be<int32_t>& calls = RecordWord(object, words.publish_count);
  calls = AddWrap(calls.get(), 1);
  const uint32_t p = static_cast<uint32_t>(Record(record)->player_index) & 1;
  const gp<PublishedPlayerWords> published(ThisImage().Address(sym::PublishedPlayerWords));
  if (Record(record)->word_12.get() != 0) published->flag[p] = 1;
  published->tally[p] = RecordWord(record, words.tally).get();
  published->spendable[p] = RecordWord(record, words.spendable).get();
}

// The reset of a player at the start of a stage segment on this record's
// layout: the play-kind table's start values and the sides' charges.
void ResetPlayerRecord(GuestContext&, gp<SlotPlayerRecord> record, uint32_t block_address) {
  using namespace player_side_routines;
  SlotPlayerRecord& r = *record;
  const GameBlock block(block_address);
  ClearCounters(r);
  const gp<PlayKindTable> start(ThisImage().Address(sym::PlayKindTable));
  const uint32_t mode = block->mode;
  if (block.play_kind().get() == kResetPresetState) {
    block->level_frames = start->level_frames.get();
    r.lifetime_pickups = start->tally_total.get();
    // The play mode picks one of the three start amounts; a mode past them
    // leaves the cleared value.
    if (mode < kPlayModes) r.pickup_total = start->tally_value[mode].get();
    const uint32_t i = r.current_slot;
    r.slot(i).gauge = start->current_charge.get();
    r.slot(Other(i)).gauge = start->other_charge.get();
  }
  // The course table has an entry per play mode only.
  const gp<CourseModeEntry> modes(ThisImage().Address(sym::CourseTable));
  if (block->stage_segment.get() == 0 && mode < kPlayModes && modes[mode].kind.get() == kPowerResetKind) {
    r.record_owned_7 = 0;
  }
}

namespace {
namespace player_side_routines {

void ClampPlayerTally(GuestContext&, gp<SlotPlayerRecord> record) {
  if (record->lifetime_pickups.get() <= 0) record->lifetime_pickups = 0;
}

void SpendAndTally(GuestContext& c, gp<SlotPlayerRecord> record, int32_t amount) {
  // The first of the module's two gauge mode words.
  if (Word(c, sym::GaugeModeWordA).get() >= kSpendStopMode) return;
  SlotPlayerRecord& r = *record;
  const int32_t left = SubWrap(r.pickup_total.get(), amount);
  r.pickup_total = left <= 0 ? 0 : left;
  const int32_t tally = AddWrap(r.lifetime_pickups.get(), 1);
  r.lifetime_pickups = tally >= kTallyTop ? kTallyTop : tally;
}

// The fourth character's spend step, on its own layout's spendable word: no
// mode stop and no tally, and the value never drops below 1.
void SpendWithFloorOne(GuestContext&, uint32_t record, int32_t amount) {
  be<int32_t>& spendable = RecordWord(record, Build().player_record_words.spendable);
  const int32_t left = SubWrap(spendable.get(), amount);
  spendable = left <= 1 ? 1 : left;
}

}  // namespace player_side_routines
}  // namespace

#define ORVANE_SIDE_ROUTINE(name)                                                                 \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::player_side_routines, kNotBuilt, \
                          &player_side_routines::name)
ORVANE_SIDE_ROUTINE(ReadSideWordC);
ORVANE_SIDE_ROUTINE(SetSideCharges);
ORVANE_SIDE_ROUTINE(ReadSideWordsAB);
ORVANE_SIDE_ROUTINE(ReadCurrentSideWordsAB);
ORVANE_SIDE_ROUTINE(ClearPlayerCounters);
ORVANE_SIDE_ROUTINE(SetPlayerMark);
ORVANE_SIDE_ROUTINE(ToggleSide);
ORVANE_SIDE_ROUTINE(CanSelectSide);
ORVANE_SIDE_ROUTINE(ClampPlayerTally);
ORVANE_SIDE_ROUTINE(SpendAndTally);
#undef ORVANE_SIDE_ROUTINE
ORVANE_ROUTINE_VERSIONS(sym::IncrementPlayerCounter, &BuildDescriptor::player_counter_step, kNotBuilt,
                        &player_side_routines::IncrementPlayerCounter);
ORVANE_ROUTINE_VERSIONS(sym::SpendWithFloorOne, &BuildDescriptor::spend_floor_one, kNotBuilt,
                        &player_side_routines::SpendWithFloorOne);

}  // namespace orvane::module
