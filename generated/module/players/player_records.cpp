// The player records' life in a game: set-up for a new game, the respawn
// after a loss, the loss itself, the continue wait, the special stock and
// the controls as the game flow filters them.
//
// Sections: set-up | respawn and loss | continues and joins | special |
// controls | readers.

#include "generated/module/flow/slot_flow.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/players/player_records.h"

#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_counters.h"
#include "generated/module/players/ambrel_mode_state.h"
#include "generated/module/players/player_score.h"
#include "generated/module/players/player_side_routines.h"
#include "generated/module/players/slot_records.h"
#include "generated/module/stage/demo_input.h"
#include "generated/module/stage/launch_options.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace player_records {

constexpr int32_t kStartX = 120 * kUnit;
constexpr int32_t kStartY = 50 * kUnit;
constexpr int32_t kTwoPlayerStartX[2] = {60 * kUnit, 180 * kUnit};
constexpr uint32_t kFreshCountdown = 256;
constexpr int32_t kNoRank = -1;
constexpr uint32_t kKinds = 4;
constexpr uint32_t kCourses = 3;
constexpr uint8_t kSpecialCap = 6;
constexpr uint32_t kJoinCap = 9;
constexpr uint32_t kLostFireHold = 224;
constexpr int32_t kLockOutFrames = 64;
constexpr uint32_t kCountdownHeld = 0x7FFFFFFF;
constexpr uint8_t kContinueSeconds = 9;
constexpr uint8_t kContinueFrames = 90;

// The extend settings: five per course, each three thresholds and the
// extend mode.
struct ExtendSetting {
  be<uint32_t> thresholds[3];
  be<uint32_t> mode;
};
XRT_CHECK_SIZE(ExtendSetting, 16);
constexpr uint32_t kExtendSettings = 5;

// The controls' buttons the flow takes away.
constexpr uint32_t kAutoFire = 0x40;
constexpr uint32_t kMoveAndFire = 0x30F0;
constexpr uint32_t kAllButtons = 0x30FF;
constexpr uint32_t kDirections = 0xF;
constexpr int32_t kHomeReach = 2 * kUnit;
// The direction bits toward home, by eighth of a turn.
constexpr uint32_t kHomeDirections[8] = {0x1, 0x9, 0x8, 0xA, 0x2, 0x6, 0x4, 0x5};

// The respawn cue: ship 0, ship 1, one higher from segment 2 on.
constexpr uint32_t kRespawnCueCommand = 5;
constexpr uint32_t kRespawnCues[2] = {242, 202};
constexpr uint32_t kRespawnCueLevels[2] = {95, 105};
constexpr uint32_t kRespawnCueTail = 254;
constexpr int32_t kLateCueSegment = 2;

GameBlock OwnerOf(PlayerBlock record) { return GameBlock(record.game_block()); }
GameBlock FixedBlock(const GuestContext& c) { return GameBlock(c.Address(sym::PlayerBlock)); }
uint32_t PlayerNumber(PlayerBlock record) { return record->number != 0 ? 1 : 0; }

// What a fresh game and a respawn both clear.
void ClearLifeWords(PlayerBlock record) {
  record->end_signal = 0;
  record.countdown() = kFreshCountdown;
  record.continue_wait() = 0;
  record.event_hold() = 0;
  for (uint32_t kind = 0; kind < kKinds; ++kind) record.kind_count(kind) = 0;
}

// ---- set-up ----------------------------------------------------------------

void LoadExtendSetting(GuestContext& c, PlayerBlock record, GameBlock owner) {
  const uint32_t course = owner->mode.get();
  // Any other course value reads course 0's settings.
  const uint32_t table = course < kCourses ? course : 0;
  // The index byte comes from the launch options: a value past the five
  // settings reads the last one rather than the next course's table.
  const uint32_t index = std::min<uint32_t>(Launch(c).extend_setting[table], kExtendSettings - 1);
  const ExtendSetting& setting =
      c.Data<ExtendSetting>(sym::ExtendSettingTables)[kExtendSettings * table + index];
  record.extend_index() = 0;
  for (uint32_t i = 0; i < 3; ++i) record.extend_threshold(i) = setting.thresholds[i].get();
  record.extend_mode() = setting.mode.get();
}

void InitPlayerRecord(GuestContext& c, PlayerBlock record) {
  if (slot_records::SlotRecords()) return slot_records::InitPlayerRecord(c, record.address());
  // The third character's records have a layout and a set-up of their own.
  if (Build().ambrel_mode_routines == OwnRoutineVersion::kCarried) {
    AmbrelInitPlayerRecord(c, record.address());
    return;
  }
  const LaunchOptions& launch = Launch(c);
  // The owner is read before the record's words are cleared: in the builds
  // whose records keep it among them, it is one of the cleared words.
  const GameBlock owner = OwnerOf(record);
  record.aimed_item_level() = launch.start_special;
  ClearLifeWords(record);
  record->flags = 1;
  record.x() = kStartX;
  record.y() = kStartY;
  record.own_move_x() = 0;
  record.own_move_y() = 0;
  record.loss_counter() = 0;
  record.score() = 0;
  record.setup_word_80() = 0;
  record.stock() = launch.start_stock;
  record.highest_stock() = launch.start_stock;
  record.high_score_rank() = kNoRank;
  LoadExtendSetting(c, record, owner);
  record.chain_counter() = 0;
  record.tally_value() = owner->mode.get() == 1 ? 1 : 0;
  record.gauge_shadow() = 0;
  record.tally_total() = 0;
  record.tally_countdown() = 0;
  record.setup_word_40() = 1;
  record->ranking_byte = record->pick;
}

void ClearPlayerRecords(GuestContext& c) {
  const GameBlock block = FixedBlock(c);
  const BuildDescriptor& build = Build();
  const uint32_t size = build.player_block_b - build.player_block_a;
  for (uint32_t k = 0; k < 2; ++k) {
    const PlayerBlock record = block.player(k);
    c.Call(sym::memset, record.address(), 0u, size);
    record.game_block() = block.address();
    record->number = static_cast<int8_t>(k);
  }
}

// ---- respawn and loss -------------------------------------------------------

// Two thirds of a tally, toward zero.
int32_t TwoThirds(int32_t value) { return MulWrap(2, value) / 3; }

void RespawnPlayer(GuestContext& c, PlayerBlock record, int32_t x) {
  if (slot_records::SlotRecords()) return slot_records::RestartPlayerRecord(c, record.address(), x);
  const GameBlock block = OwnerOf(record);
  ClearLifeWords(record);
  record.aimed_item_level() = Launch(c).respawn_special;

  record.x() = x;
  record.y() = kStartY;
  record.own_move_x() = 0;
  record.own_move_y() = 0;
  record->ranking_byte = record->pick;

  const int32_t value = TwoThirds(record.tally_value());
  record.tally_value() = value == 0 && block->mode.get() == 1 ? 1 : value;
  record.tally_total() = TwoThirds(record.tally_total());

  record.chain_counter() = 0;
  record.gauge_shadow() = 0;

  const uint32_t ship = record->kind != 0 ? 1 : 0;
  const uint32_t late = block->stage.get() >= kLateCueSegment ? 1 : 0;
  c.Call(sym::PushSoundCommand, kRespawnCueCommand + PlayerNumber(record), kRespawnCues[ship] + late,
         kRespawnCueLevels[ship], kRespawnCueTail);
}

void ResetPlayerForRespawn(GuestContext& c, PlayerBlock record) {
  if (slot_records::SlotRecords()) return slot_records::ResetPlayerCounters(c, record.address());
  ClearLifeWords(record);
  record.aimed_item_level() = Launch(c).respawn_special;
}

uint32_t MarkPlayerLost(GuestContext& c, PlayerBlock record) {
  if (slot_records::SlotRecords()) return slot_records::StartPlayerMiss(c, record.address());
  record.loss_counter() = record.loss_counter().get() + 1;
  record.event_hold() = 1;
  record.segment_word_32() = 1;
  Word(c, sym::NoFireTimer) = kLostFireHold;
  ShortenLevelFrames(OwnerOf(record));
  return 1;
}

// ---- continues and joins ----------------------------------------------------

void StartContinueCountdown(GuestContext&, PlayerBlock record) {
  uint8_t* countdown = OwnerOf(record).continue_countdown();
  countdown[1] = kContinueFrames;
  countdown[2] = kContinueFrames;
  countdown[0] = kContinueSeconds;
}

void StartContinueWait(GuestContext& c, PlayerBlock record) {
  record.continue_wait() = 1;
  StartContinueCountdown(c, record);
}

uint32_t CountContinueWaiters(GuestContext& c, gp<be<uint32_t>> waiting_0, gp<be<uint32_t>> waiting_1) {
  const gp<be<uint32_t>> waiting[2] = {waiting_0, waiting_1};
  for (const gp<be<uint32_t>>& word : waiting) {
    if (word) *word = 0;
  }
  const GameBlock block = FixedBlock(c);
  uint32_t count = 0;
  for (uint32_t k = 0; k < 2; ++k) {
    const PlayerBlock record = block.player(k);
    if (!record.present() || record.continue_wait().get() == 0) continue;
    if (waiting[k]) *waiting[k] = 1;
    ++count;
  }
  return count;
}

void CountSegmentJoin(GuestContext&, GameBlock block) {
  // One count per segment: a segment number past them counts nothing.
  const uint32_t segment = static_cast<uint32_t>(block->stage.get());
  if (segment >= GameBlock::kFlowBytes) return;
  uint8_t& joins = block.flow_bytes()[segment];
  joins = static_cast<uint8_t>(std::min<uint32_t>(joins + 1u, kJoinCap));
}

void CountPlayerJoin(GuestContext& c, PlayerBlock record) {
  be<uint32_t>& joins = record.continues();
  joins = std::min(joins.get() + 1, kJoinCap);
  CountSegmentJoin(c, OwnerOf(record));
}

void SetPlayerStartPosition(GuestContext&, PlayerBlock record, GameBlock block) {
  const uint32_t k = PlayerNumber(record);
  const PlayerBlock start = block.player(k);
  start.start_y() = kStartY;
  start.start_x() = block.player_choice_mode().get() == 2 ? kTwoPlayerStartX[k] : kStartX;
}

// ---- special ----------------------------------------------------------------

uint32_t TriggerSpecial(GuestContext& c, PlayerBlock record, uint32_t kind, uint32_t extra) {
  const GameBlock block = OwnerOf(record);
  uint8_t& stock = record.aimed_item_level();
  if (stock == 0 || block.play_countdown().get() != 0) return 0;
  const uint32_t started = c.Call<uint32_t>(sym::StartPlayerSpecial, record.address(),
                                            static_cast<int32_t>(record->number), kind, record.x().get(),
                                            record.y().get(), extra);
  if (started == 0) return 0;
  if (block.unlimited_stock().get() == 0) --stock;
  block.play_countdown() = kLockOutFrames;
  block->body_leave_word = kCountdownHeld;
  return 1;
}

uint32_t AddSpecialStock(GuestContext&, PlayerBlock record) {
  uint8_t& stock = record.aimed_item_level();
  if (OwnerOf(record).unlimited_stock().get() == 0) ++stock;
  if (static_cast<int8_t>(stock) >= static_cast<int8_t>(kSpecialCap)) stock = kSpecialCap;
  return 1;
}

// ---- controls ---------------------------------------------------------------

int32_t Magnitude(int32_t value) { return value < 0 ? SubWrap(0, value) : value; }

// The direction bits that steer the ship back to its start position, or
// none once it is there (then it is put there exactly).
uint32_t SteerHome(GuestContext& c, PlayerBlock record) {
  const int32_t dx = Magnitude(SubWrap(record.start_x(), record.x()));
  const int32_t dy = Magnitude(SubWrap(record.start_y(), record.y()));
  const int32_t d = AddWrap(std::max(dx, dy), std::min(dx, dy) >> 1);
  if (d <= kHomeReach) {
    record.x() = record.start_x().get();
    record.y() = record.start_y().get();
    return 0;
  }
  const uint32_t a = c.Call<uint32_t>(sym::AngleStep, record.start_x().get(), record.start_y().get(),
                                      record.x().get(), record.y().get());
  const uint32_t eighth = (a >> 6) & 0x3FF;
  return eighth < 8 ? kHomeDirections[eighth] : 0;
}

void ReadPlayerControls(GuestContext& c, PlayerBlock record, gp<be<uint32_t>> held, gp<be<uint32_t>> pressed) {
  ReadPlayerPad(c, record.address(), held, pressed);
  const GameBlock block = OwnerOf(record);
  const auto take_away = [&](uint32_t buttons) {
    *held = held->get() & ~buttons;
    *pressed = pressed->get() & ~buttons;
  };
  if (Launch(c).keeps_button_40 == 0) take_away(kAutoFire);
  if (block->flow_word_128.get() == 0) take_away(kMoveAndFire);
  if (block->flow_word_136.get() != 0) take_away(kAllButtons);
  if (block->flow_word_132.get() != 0) {
    take_away(kDirections);
    *held = held->get() | SteerHome(c, record);
  }
}

// ---- readers ----------------------------------------------------------------

uint32_t GetOptionByte7(GuestContext&, PlayerBlock record, gp<be<int32_t>> out) {
  const int8_t b = record->setup_byte;
  if (out) *out = b;
  return b <= 6 ? 1 : 0;
}

uint32_t GetCountdownSum(GuestContext&, PlayerBlock record) {
  return record.countdown().get() + OwnerOf(record)->body_leave_word.get();
}

uint32_t GetIndexedBlockWord(GuestContext&, PlayerBlock record) {
  if (record.own_move_x().get() != 0 || record.own_move_y().get() != 0) return 0;
  const GameBlock block = OwnerOf(record);
  return static_cast<uint32_t>(block.layer_step(block.segment_job_word().get()).get());
}

// The entries take the record's guest address.
void InitPlayerRecordRoutine(GuestContext& c, uint32_t r) { InitPlayerRecord(c, PlayerBlock(r)); }
void LoadExtendSettingRoutine(GuestContext& c, uint32_t r) {
  LoadExtendSetting(c, PlayerBlock(r), OwnerOf(PlayerBlock(r)));
}
void RespawnPlayerRoutine(GuestContext& c, uint32_t r, int32_t x) { RespawnPlayer(c, PlayerBlock(r), x); }
void ResetPlayerForRespawnRoutine(GuestContext& c, uint32_t r) { ResetPlayerForRespawn(c, PlayerBlock(r)); }
uint32_t MarkPlayerLostRoutine(GuestContext& c, uint32_t r) { return MarkPlayerLost(c, PlayerBlock(r)); }
void StartContinueWaitRoutine(GuestContext& c, uint32_t r) { StartContinueWait(c, PlayerBlock(r)); }
void StartContinueCountdownRoutine(GuestContext& c, uint32_t r) { StartContinueCountdown(c, PlayerBlock(r)); }
uint32_t TriggerSpecialRoutine(GuestContext& c, uint32_t r, uint32_t kind, uint32_t extra) {
  return TriggerSpecial(c, PlayerBlock(r), kind, extra);
}
uint32_t AddSpecialStockRoutine(GuestContext& c, uint32_t r) { return AddSpecialStock(c, PlayerBlock(r)); }
void CountPlayerJoinRoutine(GuestContext& c, uint32_t r) { CountPlayerJoin(c, PlayerBlock(r)); }
void CountSegmentJoinRoutine(GuestContext& c, uint32_t b) { CountSegmentJoin(c, GameBlock(b)); }
void SetPlayerStartPositionRoutine(GuestContext& c, uint32_t r, uint32_t b) {
  SetPlayerStartPosition(c, PlayerBlock(r), GameBlock(b));
}
void ReadPlayerControlsRoutine(GuestContext& c, uint32_t r, gp<be<uint32_t>> held, gp<be<uint32_t>> pressed) {
  ReadPlayerControls(c, PlayerBlock(r), held, pressed);
}
uint32_t GetOptionByte7Routine(GuestContext& c, uint32_t r, gp<be<int32_t>> out) {
  return GetOptionByte7(c, PlayerBlock(r), out);
}
uint32_t GetCountdownSumRoutine(GuestContext& c, uint32_t r) { return GetCountdownSum(c, PlayerBlock(r)); }
uint32_t GetIndexedBlockWordRoutine(GuestContext& c, uint32_t r) { return GetIndexedBlockWord(c, PlayerBlock(r)); }

}  // namespace player_records

ORVANE_ROUTINE_VERSIONS(sym::InitPlayerRecord, &BuildDescriptor::ambrel_mode_routines,
                        &player_records::InitPlayerRecordRoutine, &AmbrelInitPlayerRecord);
XRT_GUEST_ROUTINE(sym::LoadExtendSetting, player_records::LoadExtendSettingRoutine);
XRT_GUEST_ROUTINE(sym::ClearPlayerRecords, player_records::ClearPlayerRecords);
// The fourth character's modules keep other shares of the pickup value and
// total. The third character's restart set-up is its segment reset, not a
// respawn (it places no ship and reduces no tallies), and what a respawn
// does on that character's own record layout is not given: the shared
// respawn works on the common record, whose pick-up counts (+144 to +156)
// and hold word (+180) are the third character's player block address and
// counter C. So its libraries register nothing here.
ORVANE_ROUTINE_VERSIONS(sym::RespawnPlayer, &BuildDescriptor::player_counters, &player_records::RespawnPlayerRoutine,
                        &player_records::RespawnPlayerRoutine, kNotBuilt, &ResetPlayerEntry);
ORVANE_ROUTINE_VERSIONS(sym::ResetPlayerForRespawn, &BuildDescriptor::player_counters,
                        &player_records::ResetPlayerForRespawnRoutine, &player_records::ResetPlayerForRespawnRoutine,
                        &ResetPlayerCounters, &player_records::ResetPlayerForRespawnRoutine);
XRT_GUEST_ROUTINE(sym::MarkPlayerLost, player_records::MarkPlayerLostRoutine);
// The libraries of the two-side and the third character's records start the
// wait on their own layout.
ORVANE_ROUTINE_VERSIONS(sym::StartContinueWait, &BuildDescriptor::player_words_routines,
                        &player_records::StartContinueWaitRoutine, &PresetEntryBytes);
XRT_GUEST_ROUTINE(sym::StartContinueCountdown, player_records::StartContinueCountdownRoutine);
XRT_GUEST_ROUTINE(sym::CountContinueWaiters, player_records::CountContinueWaiters);
// The first character's normal module spends the current slot's stock.
ORVANE_ROUTINE_VERSIONS(sym::TriggerSpecial, &BuildDescriptor::game_flow, &player_records::TriggerSpecialRoutine, &slot_flow::UsePlayerStock);
// The record with two slots keeps a stock in each slot.
ORVANE_ROUTINE_VERSIONS(sym::AddSpecialStock, &BuildDescriptor::player_records, &player_records::AddSpecialStockRoutine,
                        &slot_records::AddSlotStock);
XRT_GUEST_ROUTINE(sym::CountPlayerJoin, player_records::CountPlayerJoinRoutine);
XRT_GUEST_ROUTINE(sym::CountSegmentJoin, player_records::CountSegmentJoinRoutine);
XRT_GUEST_ROUTINE(sym::SetPlayerStartPosition, player_records::SetPlayerStartPositionRoutine);
XRT_GUEST_ROUTINE(sym::ReadPlayerControls, player_records::ReadPlayerControlsRoutine);
XRT_GUEST_ROUTINE(sym::GetOptionByte7, player_records::GetOptionByte7Routine);
XRT_GUEST_ROUTINE(sym::GetCountdownSum, player_records::GetCountdownSumRoutine);
XRT_GUEST_ROUTINE(sym::GetIndexedBlockWord, player_records::GetIndexedBlockWordRoutine);

}  // namespace orvane::module
