// A player touching a score item: the items' two hit routines and the
// switch into the collect phase. A collected item is counted for the player
// and scored by the game's mode, then shows a number flying to the player's
// corner of the score panel or a value flying off; a drain item (one of
// kinds C and D spawned for a player) scores, lowers the player's item
// value and vanishes. One collect phase starts per guard period: an item
// that the guard refuses still counts and scores, and is removed.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/collected_item_steps.h"
#include "generated/module/effects/score_items.h"
#include "generated/module/enemies/enemy_records.h"

namespace orvane::module {
namespace {

// The collect phase's modes: a flying number that counts up to the
// player's item total (the game's modes 0 and 2) or item value (mode 1).
// Mode 0 flies the value off while it brightens, any other mode while it
// fades.
constexpr int32_t kNumberOfTotal = -1;
constexpr int32_t kNumberOfValue = -2;
constexpr int32_t kBrighteningFlyOff = 0;

// The frames the guard holds further phases back after each phase.
constexpr int32_t kGuardAfterTotal = 3;
constexpr int32_t kGuardAfterValue = 1;
constexpr int32_t kGuardAfterFlyOff = 3;
constexpr int32_t kCollectSpeed = 56;

// Where a fly-off starts (the second player's from the right), its alpha
// and heading.
struct FlyOffStart {
  int32_t x, second_x, y, alpha, heading;
};
constexpr FlyOffStart kBrighteningStart = {-0x1F0000, 0xDC0000, 0x1420000, 40, 180};  // -31.0, 220.0, 322.0
constexpr FlyOffStart kFadingStart = {0x80000, 0xB50000, 0x1060000, 240, 264};        // 8.0, 181.0, 262.0

// An early pickup (before the early-pickup countdown ran out) raises this
// event.
constexpr uint32_t kEarlyPickupEvent = 24;

// The game's modes, as the game block's mode word holds them: modes 0 and
// 2 score the player's item value and show the total (each with its own
// tally), mode 1 scores the item's own value and shows the player's value.
constexpr uint32_t kModeByTotal = 0;
constexpr uint32_t kModeByValue = 1;
constexpr uint32_t kModeByTotalA = 2;

// The sounds and the frames their guard words hold them.
constexpr uint32_t kSoundGuardFrames = 3;

uint32_t StartCollectPhase(GuestContext& c, uint32_t item, int32_t mode) {
  const EffectRecord r(item);
  DisableItemHitEntry(r);
  be<int32_t>& guard = EffectManager::Block(c).collect_guard();
  if (guard != 0) return 0;

  r.pickup_mode() = mode;
  r->motion_state = 0;
  r->anim_frame = 0;
  r->anim_countdown = 0;
  r->anim_reload = 1;
  r.layer() = static_cast<int32_t>(Build().collect_phase_layer);
  r.mirrored() = 0;
  r->speed = kCollectSpeed;
  const int32_t number = ItemPlayerNumber(r.player());

  if (mode == kNumberOfTotal || mode == kNumberOfValue) {
    guard = mode == kNumberOfTotal ? kGuardAfterTotal : kGuardAfterValue;
    r.display_x() = r->x.get();
    r.display_y() = r->y.get();
    AimDisplayAtCorner(c, r, number, r->x, r->y);
    r.shown_number() = 0;
    r.target_number() = r->value.get();
    r.routine() = c.Address(mode == kNumberOfTotal ? sym::UpdatePickupNumberB : sym::UpdatePickupNumberA);
    return 1;
  }

  guard = kGuardAfterFlyOff;
  const FlyOffStart& start = mode == kBrighteningFlyOff ? kBrighteningStart : kFadingStart;
  r->x = start.x;
  r->y = start.y;
  r.alpha() = start.alpha;
  r->heading = start.heading;
  if (number != 0) {
    r->x = start.second_x;
    r.mirrored() = 1;
    r->heading = static_cast<int32_t>(static_cast<uint32_t>(-start.heading) & kAngleMask);
  }
  r.fly_off() = 1;
  r.routine() = c.Address(sym::UpdateFlyingValue);
  return 1;
}

// A collected item the guard refuses a phase is removed on its next frame.
void StartPhaseOrRemove(GuestContext& c, const EffectRecord& r, int32_t mode) {
  if (StartItemCollectPhase(c, r.address(), mode) == 0) r->in_use = -1;
}

// The item was collected by `player` (its record, 0 for none: then the
// player's words read as 0 and are left alone).
uint32_t CollectScoreItem(GuestContext& c, gp<HitReport> hit, uint32_t, uint32_t item) {
  const EffectRecord r(item);
  const uint32_t player = hit->side_record;
  r.player() = player;

  be<uint32_t>& cooldown = Word(c, sym::SoundCooldownWord);
  if (cooldown == 0 && Word(c, sym::PickupSoundGuard) == 0) {
    cooldown = kSoundGuardFrames;
    c.Call(sym::PushSoundCommandB, 6u, 111u, 24u, 16u);
  }

  const uint32_t kind = static_cast<uint32_t>(r->kind.get());
  const uint32_t early = static_cast<uint32_t>(r.early_countdown().get());
  const uint32_t game_mode = GameBlock(r.game_block())->mode;
  if (game_mode == kModeByTotal || game_mode == kModeByTotalA) {
    TallyPickup(c, game_mode, player, kind, early, 0);
    r->value = ItemValueOf(player);
    c.Call(sym::AddScore, player, static_cast<uint32_t>(ItemValueOf(player)));
    if (early != 0) c.Call(sym::AddScore, player, static_cast<uint32_t>(r->value.get()));
    r->value = ItemTotalOf(player);
    StartPhaseOrRemove(c, r, kNumberOfTotal);
  } else if (game_mode == kModeByValue) {
    TallyPickup(c, game_mode, player, kind, early, 0);
    c.Call(sym::AddScore, player, static_cast<uint32_t>(r->value.get()));
    r->value = ItemValueOf(player);
    StartPhaseOrRemove(c, r, kNumberOfValue);
  }

  if (early != 0) RaiseOneShotEvent(c, kEarlyPickupEvent);
  return 0;
}

// The drain item scores its value times the multiplier it was spawned with
// and takes its drain amount off the player's item value: never below 1 in
// the game's mode 1, never below 0 otherwise.
uint32_t CollectDrainItem(GuestContext& c, gp<HitReport> hit, uint32_t, uint32_t item) {
  const EffectRecord r(item);
  const uint32_t player = hit->side_record;
  r.player() = player;
  c.Call(sym::AddScore, player, static_cast<uint32_t>(MulWrap(r->value.get(), r.target_number().get())));

  // A touch without a player record has no item value to lower: nothing is
  // written through address 0, and the item still scores and vanishes.
  if (player != 0) {
    const PlayerBlock p(player);
    int32_t value = SubWrap(p.item_value(), r.pickup_mode());
    if (GameBlock(p.game_block())->mode == kModeByValue) {
      if (value < 2) value = 1;
    } else if (value <= 0) {
      value = 0;
    }
    p.item_value() = value;
  }

  be<uint32_t>& guard = Word(c, sym::PickupSoundGuard);
  if (guard == 0) {
    guard = kSoundGuardFrames;
    c.Call(sym::PushSoundCommandB, 6u, 112u, 24u, 17u);
  }

  r->value = ItemValueOf(player);
  DisableItemHitEntry(r);
  r->in_use = -1;
  return 0;
}

}  // namespace

// The first character's normal module has its own hit routines and score
// chip start (effects/common_item_chips.cpp); the third and fourth
// characters' modules have hit routines of their own
// (effects/item_collection_variants.cpp).
//
// The third character's drain item has two accounts. The score items' list
// of the routines each library has of its own names only the pickup's hit
// routine (and the pop-up) for the third character's modules, which would
// leave them the shared drain routine above. The account of the items' hit
// routines, library by library, gives those modules a drain routine of their
// own: the shared drain's score, and a cost that grows with the player's
// item value, held at 1 in every game mode but 0. That account is the one
// that tells what the routine does in those modules, so they run their own
// drain (CollectDrainItemThird). Both accounts agree on the rest: the pickup's hit
// routine is the library's own in the third and fourth characters' modules,
// both hit routines are in the fourth's, and the collect phase is the shared
// one outside the first character's normal module, on layer 125 in the third
// character's modules; the fourth character's effect frame holds the guard
// at 1, so there it always refuses and the item ends.
ORVANE_ROUTINE_VERSIONS(sym::StartCollectPhase, &BuildDescriptor::item_routines, &StartCollectPhase,
                        &TurnItemIntoScoreChipCommon, &StartCollectPhase, &StartCollectPhase);
ORVANE_ROUTINE_VERSIONS(sym::CollectItem, &BuildDescriptor::item_routines, &CollectScoreItem, &CollectItemCommon,
                        &CollectItemThird, &CollectItemFourth);
ORVANE_ROUTINE_VERSIONS(sym::CollectDrainItem, &BuildDescriptor::item_routines, &CollectDrainItem,
                        &CollectDrainItemCommon, &CollectDrainItemThird, &CollectDrainItemFourth);

}  // namespace orvane::module
