// The fourth character's player routines around its plain 32-bit score:
// the kill bonus that a player's pickup value adds, the pickup counters of
// the four pickup kinds with the value and total they raise, and the
// respawn, which keeps its own shares of the pickup value and total.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/players/player_score.h"
#include "generated/module/stage/launch_options.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace pickup_player_routines {

// A kill is worth 100 points more for each unit of the pickup value.
constexpr uint32_t kBonusScale = 100;
constexpr int32_t kValueCap = 9999;
constexpr int32_t kTotalCap = 99999;
constexpr uint32_t kLastKind = 3;
// The play mode in which kills score no pickup bonus and an entering
// player keeps at least one unit of pickup value.
constexpr uint32_t kBonuslessMode = 1;

constexpr int32_t kEntryY = 0x320000;  // 50 pixels down
constexpr uint32_t kEntryCountdown = 256;
// The entry sound: a command per player, two pitches by the player's kind
// byte, each a step higher from level 2 on.
constexpr uint32_t kSoundCommandBase = 5;
constexpr uint32_t kSoundLowKind = 0xF2, kSoundHighKind = 0xCA;
constexpr uint32_t kVolumeLowKind = 95, kVolumeHighKind = 105;
constexpr uint32_t kSoundPan = 254;
constexpr int32_t kHigherSoundLevel = 2;

// The KillRecord's word that names the credited player.
struct KillRecordView {
  be<uint32_t> flags;
  be<uint32_t> owned_4;
  be<uint32_t> player;
};
XRT_CHECK_OFFSET(KillRecordView, player, 8);

struct PickupStep {
  int32_t counter, counter_doubled;
  int32_t value, value_doubled;
};
constexpr PickupStep kPickupSteps[kLastKind + 1] = {
    {1, 2, 1, 2},
    {1, 2, 3, 6},
    {1, 1, 10, 10},
    {1, 1, 20, 20},
};

uint32_t AddPickupCounters(GuestContext&, uint32_t record, uint32_t kind, uint32_t doubled) {
  if (kind > kLastKind) return 0;
  const PlayerBlock player(record);
  const PickupStep& step = kPickupSteps[kind];
  const bool twice = doubled != 0;
  be<int32_t>& counter = player.kind_count(kind);
  counter = AddWrap(counter.get(), twice ? step.counter_doubled : step.counter);
  const int32_t rise = twice ? step.value_doubled : step.value;
  const int32_t value = AddWrap(player.item_value().get(), rise);
  const int32_t total = AddWrap(player.item_total().get(), rise);
  player.item_value() = value >= kValueCap ? kValueCap : value;
  player.item_total() = total >= kTotalCap ? kTotalCap : total;
  return 1;
}

}  // namespace pickup_player_routines
}  // namespace

uint32_t AwardKillScoreBonus(GuestContext& c, uint32_t object, uint32_t kill, uint32_t points) {
  using namespace pickup_player_routines;
  if (GameBlock::Current(c)->mode.get() != kBonuslessMode) {
    const uint32_t player = gp<KillRecordView>(kill)->player.get();
    if (player != 0) {
      const uint32_t value = static_cast<uint32_t>(PlayerBlock(player).item_value().get());
      points = AddWrap(points, MulWrap(kBonusScale, value));
    }
  }
  return AwardKill(c, object, kill, points);
}

void ResetPlayerEntry(GuestContext& c, uint32_t record, int32_t x) {
  using namespace pickup_player_routines;
  const PlayerBlock player(record);
  player.event_word() = 0;
  player.own_move_x() = 0;
  player.own_move_y() = 0;
  player.event_hold() = 0;
  player.continue_wait() = 0;
  for (uint32_t kind = 0; kind <= kLastKind; ++kind) player.kind_count(kind) = 0;
  player.phase_end_word_b() = 0;
  player.gauge_shadow() = 0;
  player.countdown() = kEntryCountdown;
  player.x() = x;
  player.y() = kEntryY;
  player->ranking_byte = player->pick;
  player->panel_columns = static_cast<int8_t>(Launch(c).respawn_special);

  // An entering player keeps three quarters of the pickup value and half
  // the total; in the bonusless mode at least one unit of value.
  const GameBlock block(player.game_block());
  int32_t value = MulWrap(player.item_value().get(), 3) / 4;
  if (block->mode.get() == kBonuslessMode && value == 0) value = 1;
  player.item_value() = value;
  player.item_total() = player.item_total().get() / 2;

  const bool high_kind = player->kind != 0;
  const uint32_t step = static_cast<uint32_t>(block->stage.get()) >= kHigherSoundLevel ? 1 : 0;
  c.Call(sym::PushSoundCommand, static_cast<uint32_t>(static_cast<int32_t>(player->number)) + kSoundCommandBase,
         (high_kind ? kSoundHighKind : kSoundLowKind) + step, high_kind ? kVolumeHighKind : kVolumeLowKind, kSoundPan);
}

// Its description gives the base build's routine of this role the amounts
// and caps of the base course-2 tally (1/2, 2/4, 7/14, 13/26; 99,999 and
// 999,999), while the pickup handler of these libraries runs it for the
// by-value mode, whose pickups the base build counts with its course-1
// tally, the one of this shape (kinds 2 and 3 counted once, caps 9,999 and
// 99,999); the handler's two further builds stand for the other courses.
// Nothing decides between the two tallies, so it keeps its own symbol,
// which that handler calls.
ORVANE_ROUTINE_VERSIONS(sym::AddPickupCounters, &BuildDescriptor::pickup_player_routines, kNotBuilt,
                        &pickup_player_routines::AddPickupCounters);

}  // namespace orvane::module
