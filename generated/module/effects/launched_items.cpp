// The first frame of the launched score items (kinds C and D, 10 and 5
// points) in the common build and the third character's modules: a random
// upward launch, the sprite set and catch distance by the game's mode, a
// sprite-list box that collects the item, and a random draw layer. The item
// then falls with the kind's update.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/score_items.h"

namespace orvane::module {
namespace {
namespace launched_items {

// A launch: a speed from 3 to 33 and a heading within 32 units of straight up.
constexpr uint32_t kLaunchSpeeds = 31;
constexpr int32_t kLaunchSpeedBase = 3;
constexpr uint32_t kLaunchHeadings = 64;
constexpr int32_t kLaunchHeadingBase = 224;
constexpr int32_t kBoxExtent = 20;
// The draw layer: one of two at random.
constexpr int32_t kLowLayer = 125;
constexpr int32_t kHighLayer = 140;

// The game's modes that choose the sprite set and the catch distances.
constexpr uint32_t kModeZero = 0;
constexpr uint32_t kModeTwo = 2;

// What one kind gives the item.
struct LaunchedKind {
  int32_t value;        // at the start
  int32_t owned_value;  // for an item spawned for a player
  int32_t owned_cost;   // what a pickup takes off that player's item value
  int32_t alpha;
  int32_t anim_reload;
  CodeSymbol update;
};

// What a library gives both kinds: the kinds, the early-pickup frames and
// the catch distances of a loose item by mode (0, 2, any other) and of one
// spawned for a player (mode 2, any other).
struct LaunchedRules {
  LaunchedKind c, d;
  int32_t early_frames;
  int32_t loose_catch_zero, loose_catch_two, loose_catch_other;
  int32_t owned_catch_two, owned_catch_other;
};

constexpr LaunchedRules kCommonRules = {
    {10, 10, 15, 144, 1, sym::UpdateItemKindC},
    {5, 1, 8, 144, 0, sym::UpdateItemKindD},
    42,
    0x480000,  // 72.0
    0x600000,  // 96.0
    0x519999,  // 81.6
    0x1180000, // 280.0
    0xF00000,  // 240.0
};
// The third character's items: a longer early pickup, dimmer sprites,
// costlier owned items (a 5-point item keeps its value) and wider catches.
constexpr LaunchedRules kThirdCharacterRules = {
    {10, 10, 30, 80, 1, sym::UpdateItemKindC},
    {5, 5, 15, 64, 0, sym::UpdateItemKindD},
    48,
    0x780000,  // 120.0
    0x900000,  // 144.0
    0x819999,  // 129.6
    0x1180000, // 280.0
    0xF00000,  // 240.0
};

const LaunchedRules& Rules() {
  return Build().score_item_kinds == ScoreItemKindVersion::kSecondCountdown ? kThirdCharacterRules : kCommonRules;
}

uint32_t NextRandom(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// The sprite set by the game's mode.
uint8_t SpriteSetOf(uint32_t mode) {
  if (mode == kModeZero) return 38;
  return mode == kModeTwo ? 36 : 35;
}

int32_t CatchDistance(const LaunchedRules& rules, bool owned, uint32_t mode) {
  if (owned) return mode == kModeTwo ? rules.owned_catch_two : rules.owned_catch_other;
  if (mode == kModeTwo) return rules.loose_catch_two;
  return mode == kModeZero ? rules.loose_catch_zero : rules.loose_catch_other;
}

uint32_t StartLaunchedItem(GuestContext& c, uint32_t record, const LaunchedRules& rules, const LaunchedKind& kind) {
  const EffectRecord r(record);
  r->speed = static_cast<int32_t>(NextRandom(c) % kLaunchSpeeds) + kLaunchSpeedBase;
  r->heading = static_cast<int32_t>(NextRandom(c) / 256 % kLaunchHeadings) + kLaunchHeadingBase;
  SetItemVelocity(c, r, static_cast<uint32_t>(r->heading.get()));

  r->anim_frame = static_cast<int32_t>(NextRandom(c) & 15);
  r->value = kind.value;
  const uint32_t mode = GameBlock(c.Address(sym::PlayerBlock))->mode;
  r.mode_copy() = static_cast<int32_t>(mode);
  r.sprite_set() = SpriteSetOf(mode);
  r.early_countdown() = rules.early_frames;
  r.alpha() = kind.alpha;

  // An item spawned for a player costs that player's item value when it is
  // picked up. A full sprite list leaves the item without a box: it can
  // never be collected, but still falls and leaves the screen.
  const bool owned = r.player() != 0;
  if (owned) {
    r->value = kind.owned_value;
    r.pickup_mode() = kind.owned_cost;
  }
  r.catch_distance() = CatchDistance(rules, owned, mode);
  GiveItemHitBox(c, r, owned ? sym::CollectDrainItem : sym::CollectItem, kBoxExtent);
  r->anim_reload = kind.anim_reload;
  r->anim_countdown = kind.anim_reload;

  r.layer() = (NextRandom(c) & 1) != 0 ? kHighLayer : kLowLayer;
  r.routine() = c.Address(kind.update);
  return 1;
}

}  // namespace launched_items
}  // namespace

uint32_t StartLaunchedItemC(GuestContext& c, uint32_t record) {
  return launched_items::StartLaunchedItem(c, record, launched_items::Rules(), launched_items::Rules().c);
}
uint32_t StartLaunchedItemD(GuestContext& c, uint32_t record) {
  return launched_items::StartLaunchedItem(c, record, launched_items::Rules(), launched_items::Rules().d);
}

}  // namespace orvane::module
