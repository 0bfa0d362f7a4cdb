// The score items' hit routines of the third and fourth characters'
// modules. A drain item (kinds C and D spawned for a player) scores, takes
// its cost off the player's item value and vanishes (the fourth
// character's flies off to the player's corner instead); any other item is
// tallied and scored by the game's mode and then starts its collect phase
// (or is removed when the collect guard refuses one). A touch without a
// player reads the player's words as 0 and leaves them alone.
#include "generated/module/effects/collected_item_steps.h"
#include "generated/module/effects/score_items.h"

namespace orvane::module {
namespace {
namespace item_collection_variants {

// The collect phase's modes: a flying number of the player's total or of
// the item value.
constexpr int32_t kNumberOfTotal = -1;
constexpr int32_t kNumberOfValue = -2;
// The fly-off that fades as it goes.
constexpr int32_t kFadingFlyOff = 1;

constexpr uint32_t kModeByTotal = 0;
constexpr uint32_t kModeByValue = 1;
constexpr uint32_t kModeByTotalA = 2;

constexpr uint32_t kSoundGuardFrames = 3;

// The third character's drain grows with the player's item value: one more
// cost for every 3,000 of it in mode 1, for every 5,000 otherwise.
constexpr uint32_t kValueDrainStep = 3000;
constexpr uint32_t kOtherDrainStep = 5000;
// Items of kinds 4 and up count as kind 0 and score a tenth of the value.
constexpr int32_t kLastPlainKind = 3;
constexpr int32_t kTenthKinds = 4;

// A fourth character's drain scores five times the item's multiplier.
constexpr int32_t kFourthDrainPoints = 5;

// The drain sound, held off by its guard.
void PlayDrainSound(GuestContext& c) {
  be<uint32_t>& guard = Word(c, sym::PickupSoundGuard);
  if (guard != 0) return;
  guard = kSoundGuardFrames;
  c.Call(sym::PushSoundCommandB, 6u, 112u, 24u, 17u);
}

// The pickup sound, held off by its own cool-down and the drain's guard.
void PlayPickupSound(GuestContext& c) {
  be<uint32_t>& cooldown = Word(c, sym::SoundCooldownWord);
  if (cooldown != 0 || Word(c, sym::PickupSoundGuard) != 0) return;
  cooldown = kSoundGuardFrames;
  c.Call(sym::PushSoundCommandB, 6u, 111u, 24u, 16u);
}

void EndDrainItem(GuestContext& c, const EffectRecord& r, uint32_t player) {
  PlayDrainSound(c);
  r->value = ItemValueOf(player);
  DisableItemHitEntry(r);
  r->in_use = -1;
}

// A collected item the guard refuses a phase is removed on its next frame.
void StartPhaseOrRemove(GuestContext& c, const EffectRecord& r, int32_t mode) {
  if (StartItemCollectPhase(c, r.address(), mode) == 0) r->in_use = -1;
}

// ---- The third character's modules

uint32_t CollectDrainItemThird(GuestContext& c, gp<HitReport> hit, uint32_t, uint32_t item) {
  const EffectRecord r(item);
  const uint32_t player = hit->side_record;
  r.player() = player;
  c.Call(sym::AddScore, player, static_cast<uint32_t>(MulWrap(r->value, r.target_number())));

  if (player != 0) {
    const PlayerBlock p(player);
    const uint32_t step = r.mode_copy() == static_cast<int32_t>(kModeByValue) ? kValueDrainStep : kOtherDrainStep;
    const int32_t times = static_cast<int32_t>(static_cast<uint32_t>(p.item_value().get()) / step + 1);
    const int32_t floor = GameBlock(p.game_block())->mode != kModeByTotal ? 1 : 0;
    const int32_t value = SubWrap(p.item_value(), MulWrap(r.pickup_mode(), times));
    p.item_value() = value < floor ? floor : value;
  }
  EndDrainItem(c, r, player);
  return 0;
}

// A mode-0 pickup scores its value times 1, 2, 4 or 8: the sprite set word
// counts twice, the item's early word and the game block's bonus word once
// each (capped at 8 and 4 with the sprite set).
int32_t ModeZeroMultiplier(const EffectRecord& r) {
  const bool sprite_set = r.second_countdown() != 0;
  const bool early = r.early_countdown() != 0;
  const bool bonus = GameBlock(r.game_block()).pickup_bonus_word() != 0;
  if (sprite_set) return bonus ? 8 : 4;
  if (early && bonus) return 4;
  return early || bonus ? 2 : 1;
}

uint32_t CollectItemThird(GuestContext& c, gp<HitReport> hit, uint32_t, uint32_t item) {
  const EffectRecord r(item);
  const uint32_t player = hit->side_record;
  r.player() = player;
  PlayPickupSound(c);

  // A toucher without a player record has no one to tally or score for:
  // its pop-up shows nothing and ends.
  const bool scores = player != 0;
  const uint32_t mode = static_cast<uint32_t>(r.mode_copy().get());
  const uint32_t early = static_cast<uint32_t>(r.early_countdown().get());
  const uint32_t sprite_set = static_cast<uint32_t>(r.second_countdown().get());
  if (mode == kModeByValue || mode == kModeByTotalA) {
    if (scores) {
      TallyPickup(c, mode, player, static_cast<uint32_t>(r->kind.get()), early, sprite_set);
      c.Call(sym::AddScore, player, static_cast<uint32_t>(r->value.get()));
    }
    r->value = ItemValueOf(player);
    StartPhaseOrRemove(c, r, kNumberOfValue);
  } else if (mode == kModeByTotal) {
    // The category is unsigned: anything above 3 counts as 0.
    const auto kind = static_cast<uint32_t>(r->kind.get());
    if (kind > static_cast<uint32_t>(kLastPlainKind)) r->kind = 0;
    if (scores) TallyPickup(c, mode, player, static_cast<uint32_t>(r->kind.get()), early, sprite_set);
    const int32_t value = ItemValueOf(player);
    r->value = kind >= static_cast<uint32_t>(kTenthKinds) ? static_cast<int32_t>(static_cast<uint32_t>(value) / 10)
                                                          : value;
    if (scores) c.Call(sym::AddScore, player, static_cast<uint32_t>(MulWrap(r->value, ModeZeroMultiplier(r))));
    r->value = ItemTotalOf(player);
    StartPhaseOrRemove(c, r, kNumberOfTotal);
  }
  return 0;
}

// ---- The fourth character's modules

uint32_t CollectDrainItemFourth(GuestContext& c, gp<HitReport> hit, uint32_t, uint32_t item) {
  const EffectRecord r(item);
  const uint32_t player = hit->side_record;
  r.player() = player;
  c.Call(sym::AddScore, player, static_cast<uint32_t>(MulWrap(kFourthDrainPoints, r.target_number())));
  if (player != 0) {
    const PlayerBlock p(player);
    const int32_t value = SubWrap(p.item_value(), r.pickup_mode());
    p.item_value() = value < 1 ? 1 : value;
  }
  // The item then flies to the player's corner as the fading number of the
  // player's item value, unless another number is on its way: then it is
  // removed.
  PlayDrainSound(c);
  r->value = ItemValueOf(player);
  DisableItemHitEntry(r);
  StartPhaseOrRemove(c, r, kFadingFlyOff);
  return 0;
}

uint32_t CollectItemFourth(GuestContext& c, gp<HitReport> hit, uint32_t, uint32_t item) {
  const EffectRecord r(item);
  const uint32_t player = hit->side_record;
  r.player() = player;
  PlayPickupSound(c);

  const uint32_t mode = GameBlock(r.game_block())->mode;
  const uint32_t kind = static_cast<uint32_t>(r->kind.get());
  const uint32_t early = static_cast<uint32_t>(r.early_countdown().get());
  if (mode == kModeByValue) {
    const int32_t before = ItemValueOf(player);
    c.Call(sym::AddScore, player, static_cast<uint32_t>(r->value.get()));
    // Mode 1 counts through the character's own pickup counters.
    c.Call(sym::AddPickupCounters, player, kind, early);
    r->value = before;
    StartPhaseOrRemove(c, r, kNumberOfValue);
  } else if (mode == kModeByTotal || mode == kModeByTotalA) {
    r->value = ItemValueOf(player);
    c.Call(sym::AddScore, player, static_cast<uint32_t>(ItemValueOf(player)));
    TallyPickup(c, mode, player, kind, early, 0);
    StartPhaseOrRemove(c, r, kNumberOfTotal);
  }
  return 0;
}

}  // namespace item_collection_variants
}  // namespace

uint32_t CollectDrainItemThird(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item) {
  return item_collection_variants::CollectDrainItemThird(c, hit, second, item);
}
uint32_t CollectItemThird(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item) {
  return item_collection_variants::CollectItemThird(c, hit, second, item);
}
uint32_t CollectDrainItemFourth(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item) {
  return item_collection_variants::CollectDrainItemFourth(c, hit, second, item);
}
uint32_t CollectItemFourth(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item) {
  return item_collection_variants::CollectItemFourth(c, hit, second, item);
}

}  // namespace orvane::module
