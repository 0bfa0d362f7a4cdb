// The score item kinds. Kinds A and B (500 and 200 points) drift with the
// stage until a player comes near, tremble, and home in once the player is
// closer still. Kinds C and D (10 and 5 points) are launched upward, fall
// back and speed up, and home in on a player within their catch distance;
// one spawned for a player also shows its value pop-up. Each kind's set-up
// runs as the record's first routine and installs the kind's update, which
// returns 0 when the record is done.
//
// Sections:
//   [shared]         target player, animation (the hit entry and velocity
//                    are in score_items.h)
//   [homing items]   kinds A and B
//   [falling items]  kinds C and D
//   [value pop-up]   and the third and fourth characters' counting numbers
//                    of a mode-0 pickup, which draw the same way
//   [registration]
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/score_items.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {

// ---- [shared] ---------------------------------------------------------------

constexpr int32_t kDrifting = 0;
constexpr int32_t kHoming = 1;

// The colours and draw-mode patterns of the items' sprites.
constexpr uint32_t kEarlyGlowColour = 0x00288028;
constexpr uint32_t kEarlyGlowPattern = 0x02217000;
constexpr uint32_t kItemPattern = 0x02130000;

void MoveByVelocity(const EffectRecord& r) {
  r->x = AddWrap(r->x, r->vx);
  r->y = AddWrap(r->y, r->vy);
}

// Turns the item toward its target player and moves it a frame that way.
void SteerAtTarget(GuestContext& c, const EffectRecord& r) {
  const uint32_t angle = c.Call<uint32_t>(sym::AimItemAtTargetPlayer, r.address(), r->x.get(), r->y.get());
  r->heading = static_cast<int32_t>(angle);
  SetItemVelocity(c, r, angle);
  MoveByVelocity(r);
}

// The item's target player, in the module's game block.
PlayerBlock TargetPlayer(const GuestContext& c, const EffectRecord& r) {
  return GameBlock(c.Address(sym::PlayerBlock)).player(static_cast<uint32_t>(r.target_player().get()));
}

void CountDown(be<int32_t>& countdown) {
  if (countdown != 0) countdown = SubWrap(countdown, 1);
}

// The frame advances every (reload + 1) frames, through 0 to 15.
void AdvanceItemFrame(const EffectRecord& r) {
  r->anim_countdown = SubWrap(r->anim_countdown, 1);
  if (r->anim_countdown >= 0) return;
  r->anim_countdown = r->anim_reload.get();
  r->anim_frame = AddWrap(r->anim_frame, 1) & 15;
}

uint32_t Grey(uint32_t level) { return level << 16 | level << 8 | level; }

// ---- [homing items] ---------------------------------------------------------

// The frames during which a pickup counts as early.
constexpr int32_t kHomingEarlyFrames = 80;
constexpr int32_t kHomingSpeed = 72;
constexpr uint32_t kHomingLayer = 140;
constexpr uint32_t kTrembleReload = 7;

constexpr uint32_t kLateColour = 0x00606060;
constexpr uint32_t kLatePattern = 0x02136000;
constexpr uint32_t kEarlyPattern = 0x02137000;

// What tells kinds A and B apart. Kind A trembles by -2.0 to 1.0 on the
// frames its countdown runs out; kind B by -1.0 or 0 on every near frame.
struct HomingItemKind {
  int32_t value;
  int32_t extent;
  int32_t homing_distance;   // starts homing at or below
  int32_t tremble_distance;  // trembles at or below
  bool tremble_countdown;
  uint32_t tremble_range;  // the offsets are (RandomInt(range) - lowering) whole units
  int32_t tremble_lowering;
  uint32_t glow_sprite;
  uint32_t main_sprite;  // plus the frame
  CodeSymbol update;
};

constexpr HomingItemKind kItemKindA = {500, 24, 0x400000, 0x700000, true, 3, 2, 413, 827, sym::UpdateItemKindA};
constexpr HomingItemKind kItemKindB = {200, 16, 0x300000, 0x600000, false, 1, 1, 403, 875, sym::UpdateItemKindB};

uint32_t SetUpHomingItem(GuestContext& c, uint32_t record, const HomingItemKind& kind, bool early_countdown) {
  const EffectRecord r(record);
  r->value = kind.value;
  r->anim_frame = static_cast<int32_t>(AdvanceRandomSeed(c) >> 16 & 15);
  GiveItemHitBox(c, r, sym::CollectItem, kind.extent);
  if (early_countdown) r.early_countdown() = kHomingEarlyFrames;

  if (kind.tremble_countdown) {
    r->jitter_countdown = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % kTrembleReload);
    r->jitter_reload = static_cast<int32_t>(kTrembleReload);
  }
  r->anim_reload = 1;
  r->anim_countdown = 1;

  r.routine() = c.Address(kind.update);
  return 1;
}

// Where the library has the second countdown, it runs while the item
// drifts, the homing layer is 125, and while the early-pickup countdown
// runs the homing item's colours tell whether the second countdown and the
// colour variant are set.
struct HomingItemRules {
  bool second_countdown;
  uint32_t homing_layer;
};

constexpr HomingItemRules kSharedHoming = {false, kHomingLayer};
constexpr HomingItemRules kSecondCountdownHoming = {true, 125};

struct EarlyColours {
  uint32_t glow, main;
};

EarlyColours HomingEarlyColours(const EffectRecord& r, const HomingItemRules& rules) {
  if (!rules.second_countdown) return {kEarlyGlowColour, kEarlyGlowColour};
  if (r.second_countdown() == 0) return {0x088008, 0x088008};
  if (r.colour_variant() != 0) return {0xF00000, 0x808080};
  return {0x282880, 0x2040C0};
}

uint32_t TrembleOffset(GuestContext& c, const HomingItemKind& kind) {
  const int32_t steps = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kind.tremble_range));
  return static_cast<uint32_t>(SubWrap(steps, kind.tremble_lowering)) << 16;
}

void Tremble(GuestContext& c, const EffectRecord& r, const HomingItemKind& kind) {
  if (kind.tremble_countdown) {
    r->jitter_countdown = SubWrap(r->jitter_countdown, 1);
    if (r->jitter_countdown >= 0) return;
    r->jitter_countdown = r->jitter_reload.get();
  }
  r->jitter_x = static_cast<int32_t>(TrembleOffset(c, kind));
  r->jitter_y = static_cast<int32_t>(TrembleOffset(c, kind));
  r->anim_reload = 0;
}

void DriftHomingItem(GuestContext& c, const EffectRecord& r, const HomingItemKind& kind, const HomingItemRules& rules) {
  CountDown(r.early_countdown());
  if (rules.second_countdown) CountDown(r.second_countdown());

  const uint32_t searched = SearchNearestPlayer(c, r, sym::PickNearerPlayerA);
  if (searched != 0 && r->nearest_distance <= kind.homing_distance) {
    r->motion_state = kHoming;
    r->anim_reload = 0;
    r->speed = kHomingSpeed;
    r.layer() = static_cast<int32_t>(rules.homing_layer);
    return;
  }

  if (r->nearest_distance <= kind.tremble_distance) {
    Tremble(c, r, kind);
  } else {
    r->anim_reload = 1;
  }
}

// The stage's layers move the item by its shift table pair, and the pair
// the item follows moves it too (neither while the game is paused).
void ShiftItem(const GuestContext& c, const EffectRecord& r) {
  if (Word(c, sym::ModulePauseWord) != 0) return;
  const EffectManager m = EffectManager::Block(c);
  const uint32_t pair = 2 * r->shift_index;
  r->x = SubWrap(r->x, m.item_shift(pair));
  r->y = SubWrap(r->y, m.item_shift(pair + 1));
  if (const uint32_t offset = r.offset_pair()) {
    r->x = AddWrap(r->x, *gp<be<int32_t>>(offset));
    r->y = AddWrap(r->y, *gp<be<int32_t>>(offset + 4));
  }
}

// The glow shows while a homing item can still be picked up early. The main
// sprite trembles by the item's offsets and follows the view; the glow does
// neither.
void DrawHomingItem(GuestContext& c, const EffectRecord& r, const HomingItemKind& kind, const HomingItemRules& rules) {
  const GameBlock stage(c.Address(sym::PlayerBlock));
  const uint32_t layer = static_cast<uint32_t>(r.layer().get());
  const uint32_t main = kind.main_sprite + static_cast<uint32_t>(r->anim_frame.get());
  const int32_t x = SubWrap(AddWrap(r->x, r->jitter_x), stage.view_x());
  const int32_t y = SubWrap(AddWrap(r->y, r->jitter_y), stage.view_y());

  if (r->motion_state == kHoming && r.early_countdown() != 0) {
    const EarlyColours colours = HomingEarlyColours(r, rules);
    FlagSprite(c, DrawSprite(c, kind.glow_sprite, r->x, r->y, layer), kEarlyGlowPattern, colours.glow);
    FlagSprite(c, DrawSprite(c, main, x, y, layer), kEarlyPattern, colours.main);
    return;
  }
  FlagSprite(c, DrawSprite(c, main, x, y, layer), kLatePattern, kLateColour);
}

uint32_t UpdateHomingItem(GuestContext& c, uint32_t record, const HomingItemKind& kind, const HomingItemRules& rules) {
  const EffectRecord r(record);
  if (r->in_use == -1) return 0;
  r->jitter_x = 0;
  r->jitter_y = 0;

  if (r->motion_state == kDrifting) {
    DriftHomingItem(c, r, kind, rules);
  } else if (r->motion_state == kHoming) {
    // A busy target player sends the item back to drifting, at rest.
    if (TargetPlayer(c, r).item_busy() == 0) {
      SteerAtTarget(c, r);
    } else {
      r->motion_state = kDrifting;
      r->speed = 0;
    }
  }

  ShiftItem(c, r);
  AdvanceItemFrame(r);
  DrawHomingItem(c, r, kind, rules);
  return 1;
}

// The fourth character's homing items: they home in at speed 80 and have
// no early pickup. While an item drifts its glow level rises by 2 a near
// frame (to 128) and falls by 1 a far one (to 0), and a near frame forgets
// the distance it found. Only the main sprite is drawn.
constexpr int32_t kFourthHomingSpeed = 80;
constexpr int32_t kFourthGlowRise = 2;
constexpr int32_t kFourthGlowTop = 128;

void DriftHomingItemFourth(GuestContext& c, const EffectRecord& r, const HomingItemKind& kind) {
  const uint32_t searched = SearchNearestPlayer(c, r, sym::PickNearerPlayerA);
  if (searched != 0 && r->nearest_distance <= kind.homing_distance) {
    r->motion_state = kHoming;
    r->anim_reload = 0;
    r->speed = kFourthHomingSpeed;
    r.layer() = static_cast<int32_t>(kHomingLayer);
    r.alpha() = 0;
    return;
  }

  if (r->nearest_distance <= kind.tremble_distance) {
    r->nearest_distance = kItemSearchStart;
    Tremble(c, r, kind);
    const int32_t glow = AddWrap(r.alpha(), kFourthGlowRise);
    r.alpha() = glow > kFourthGlowTop ? kFourthGlowTop : glow;
  } else {
    r->anim_reload = 1;
    const int32_t glow = SubWrap(r.alpha(), 1);
    r.alpha() = glow < 0 ? 0 : glow;
  }
}

uint32_t UpdateHomingItemFourth(GuestContext& c, uint32_t record, const HomingItemKind& kind) {
  const EffectRecord r(record);
  if (r->in_use == -1) return 0;
  r->jitter_x = 0;
  r->jitter_y = 0;

  if (r->motion_state == kDrifting) {
    DriftHomingItemFourth(c, r, kind);
  } else if (r->motion_state == kHoming) {
    // A player who may not score sends the item back to drifting, at rest.
    if (TargetPlayer(c, r).item_busy() == 0) {
      SteerAtTarget(c, r);
    } else {
      r->motion_state = kDrifting;
      r->speed = 0;
    }
  }

  ShiftItem(c, r);
  AdvanceItemFrame(r);

  const GameBlock stage(c.Address(sym::PlayerBlock));
  const int32_t x = SubWrap(AddWrap(r->x, r->jitter_x), stage.view_x());
  const int32_t y = SubWrap(AddWrap(r->y, r->jitter_y), stage.view_y());
  // The fourth character's kind B differs from its kind A only in its
  // distances and its tremble, so it draws kind A's sprites (827 + frame),
  // not the 875 + frame of the other libraries' kind B.
  const uint32_t main = kItemKindA.main_sprite + static_cast<uint32_t>(r->anim_frame.get());
  FlagSprite(c, DrawSprite(c, main, x, y, static_cast<uint32_t>(r.layer().get())), kLatePattern, kLateColour);
  return 1;
}

// The kinds' set-ups and updates as the routine entries take them.
template <const HomingItemKind& Kind, bool EarlyCountdown>
uint32_t SetUpHoming(GuestContext& c, uint32_t record) {
  return SetUpHomingItem(c, record, Kind, EarlyCountdown);
}
template <const HomingItemKind& Kind, const HomingItemRules& Rules>
uint32_t UpdateHoming(GuestContext& c, uint32_t record) {
  return UpdateHomingItem(c, record, Kind, Rules);
}
template <const HomingItemKind& Kind>
uint32_t UpdateHomingFourth(GuestContext& c, uint32_t record) {
  return UpdateHomingItemFourth(c, record, Kind);
}

// ---- [falling items] --------------------------------------------------------

constexpr int32_t kFallingEarlyFrames = 48;
constexpr int32_t kFallPull = 0x30000;             // 3.0 a frame
constexpr int32_t kSideMotionSpeed = 48;           // below it the item also moves sideways
constexpr int32_t kSearchSpeed = 80;               // above it the item looks for a player
constexpr uint32_t kSearchFrameMask = 7;           // on every eighth frame
constexpr int32_t kOwnedCatchDistance = 0xF00000;  // 240.0, spawned for a player
constexpr int32_t kCatchDistance = 0xA80000;       // 168.0
constexpr int32_t kFixedCatchDistance = 0x900000;  // 144.0
// A launch: a speed from 3 to 33 and a heading within 32 units of straight up.
constexpr int32_t kLaunchSpeedBase = 3;
constexpr int32_t kLaunchHeadingBase = 224;

constexpr uint32_t kOwnedGlowColour = 0x00101080;
constexpr uint32_t kOwnedHomingLevel = 192;
constexpr uint32_t kOwnedDriftingLevel = 96;

// What tells kinds C and D apart. The drain is what a pickup of an item
// spawned for a player takes off that player's item value (the libraries
// that catch at a fixed distance drain less).
struct FallingItemKind {
  int32_t value;
  int32_t drain;
  int32_t low_drain;
  int32_t start_alpha;
  int32_t catch_alpha;
  int32_t anim_reload;
  int32_t extent;
  int32_t speed_cap;
  uint32_t glow_sprite;
  uint32_t main_sprite;  // plus the frame
  CodeSymbol update;
};

constexpr FallingItemKind kItemKindC = {10, 30, 16, 80, 112, 1, 20, 84, 413, 843, sym::UpdateItemKindC};
constexpr FallingItemKind kItemKindD = {5, 15, 8, 64, 80, 0, 10, 88, 403, 859, sym::UpdateItemKindD};

// The upper half of the seed's next step.
uint32_t NextSeedHalf(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

uint32_t SetUpFallingItem(GuestContext& c, uint32_t record, const FallingItemKind& kind, int32_t drain) {
  const EffectRecord r(record);
  r->speed = static_cast<int32_t>(NextSeedHalf(c) % 31) + kLaunchSpeedBase;
  r->heading = static_cast<int32_t>(NextSeedHalf(c) % 64) + kLaunchHeadingBase;
  SetItemVelocity(c, r, static_cast<uint32_t>(r->heading.get()));
  r->anim_frame = static_cast<int32_t>(NextSeedHalf(c) % 16);
  r->value = kind.value;
  r.early_countdown() = kFallingEarlyFrames;
  r.alpha() = kind.start_alpha;
  r->anim_reload = kind.anim_reload;
  r->anim_countdown = kind.anim_reload;

  // An item spawned for a player drains that player's item value when it
  // is picked up, and catches from further away.
  const bool owned = r.player() != 0;
  if (owned) r.pickup_mode() = drain;
  if (EffectRecord::has_catch_distance()) r.catch_distance() = owned ? kOwnedCatchDistance : kCatchDistance;
  GiveItemHitBox(c, r, owned ? sym::CollectDrainItem : sym::CollectItem, kind.extent);

  r.routine() = c.Address(kind.update);
  return 1;
}

// Where the library has the second countdown, it runs while the item falls
// and widens the catch distance as it runs out, and an item not spawned for
// a player shows its glow only while it can still be picked up early. Where
// the library catches at a fixed distance, the record has no catch
// distance. A library may give both kinds one alpha level on catching a
// player (0: each kind its own).
struct FallingItemRules {
  bool second_countdown;
  int32_t late_catch_distance;
  bool fixed_catch;
  int32_t catch_alpha;
};

constexpr FallingItemRules kSharedFalling = {false, 0, false, 0};
constexpr FallingItemRules kSecondCountdownFalling = {true, 0xC80000, false, 0};  // 200.0
constexpr FallingItemRules kFixedCatchFalling = {false, 0, true, 0};
// The first character's normal module: 120.0 once the second countdown has
// run out, and alpha 144 on catching a player.
constexpr FallingItemRules kOwnFalling = {true, 0x780000, false, 144};

void SpeedUp(const EffectRecord& r, const FallingItemKind& kind) {
  const int32_t speed = AddWrap(r->speed, 2);
  r->speed = speed > kind.speed_cap ? kind.speed_cap : speed;
}

void FallItem(GuestContext& c, const EffectRecord& r, const FallingItemKind& kind, const FallingItemRules& rules) {
  r->y = AddWrap(r->y, kFallPull);
  if (r->speed < kind.speed_cap) {
    SpeedUp(r, kind);
    SetItemVelocity(c, r, static_cast<uint32_t>(r->heading.get()));
  }
  CountDown(r.early_countdown());
  if (rules.second_countdown && r.second_countdown() != 0) {
    r.second_countdown() = SubWrap(r.second_countdown(), 1);
    if (r.second_countdown() == 0) r.catch_distance() = rules.late_catch_distance;
  }

  r->y = AddWrap(r->y, r->vy);
  if (r->speed < kSideMotionSpeed) r->x = AddWrap(r->x, r->vx);

  if (r->speed <= kSearchSpeed || (Word(c, sym::StageFrameCounter) & kSearchFrameMask) != 0) return;
  const uint32_t searched = SearchNearestPlayer(c, r, sym::PickNearerPlayerB);
  const int32_t catch_distance = rules.fixed_catch ? kFixedCatchDistance : r.catch_distance().get();
  if (searched != 0 && r->nearest_distance <= catch_distance) {
    r->anim_reload = 0;
    r->motion_state = kHoming;
    r.alpha() = rules.catch_alpha != 0 ? rules.catch_alpha : kind.catch_alpha;
  }
}

// A busy target player lets the item go: it is launched anew, and its
// velocity follows on the next falling frame.
void HomeFallingItem(GuestContext& c, const EffectRecord& r, const FallingItemKind& kind) {
  if (TargetPlayer(c, r).item_busy() == 0) {
    SpeedUp(r, kind);
    SteerAtTarget(c, r);
    return;
  }
  r->motion_state = kDrifting;
  r->speed = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 30u)) + kLaunchSpeedBase;
  r->heading = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 63u)) + kLaunchHeadingBase;
}

void DrawFallingItem(GuestContext& c, const EffectRecord& r, const FallingItemKind& kind,
                     const FallingItemRules& rules) {
  const int32_t x = r->x, y = r->y;
  const uint32_t layer = static_cast<uint32_t>(r.layer().get());
  const uint32_t level = static_cast<uint32_t>(r.alpha().get());
  const uint32_t pattern = kItemPattern | (level & 255) << kFadeShift;
  const uint32_t main = kind.main_sprite + static_cast<uint32_t>(r->anim_frame.get());
  const bool homing = r->motion_state == kHoming;
  const auto draw = [&](uint32_t id) { return DrawSprite(c, id, x, y, layer); };

  if (r.player() != 0) {
    draw(main);
    const uint32_t glow_level = homing ? kOwnedHomingLevel : kOwnedDriftingLevel;
    FlagSprite(c, draw(kind.glow_sprite), kAdditivePattern | glow_level << kFadeShift, kOwnedGlowColour);
  } else if (homing && r.early_countdown() != 0) {
    if (rules.second_countdown) {
      draw(main);
      const bool second = r.second_countdown() != 0;
      const uint32_t glow_level = second ? 240 : 112;
      FlagSprite(c, draw(kind.glow_sprite), kAdditivePattern | glow_level << kFadeShift, second ? 0xF00000 : 0x088008);
      return;
    }
    FlagSprite(c, draw(kind.glow_sprite), kEarlyGlowPattern, kEarlyGlowColour);
    FlagSprite(c, draw(main), pattern, kEarlyGlowColour);
  } else if (homing) {
    FlagSprite(c, draw(main), pattern, Grey(level));
  } else if (rules.second_countdown) {
    draw(main);
  } else {
    // Green while the item can still be picked up early.
    const uint32_t green = static_cast<uint32_t>(AddWrap(r.early_countdown(), r.alpha()));
    FlagSprite(c, draw(main), pattern, level << 16 | green << 8 | level);
  }
}

uint32_t UpdateFallingItem(GuestContext& c, uint32_t record, const FallingItemKind& kind,
                           const FallingItemRules& rules) {
  const EffectRecord r(record);
  if (r->in_use == -1) return 0;
  // The pop-up is versioned apart from the items.
  if (r.player() != 0) c.Call(sym::DrawValuePopup, record);

  if (r->motion_state == kDrifting) {
    FallItem(c, r, kind, rules);
  } else if (r->motion_state == kHoming) {
    HomeFallingItem(c, r, kind);
  }

  AdvanceItemFrame(r);
  DrawFallingItem(c, r, kind, rules);
  return 1;
}

template <const FallingItemKind& Kind, bool LowDrain>
uint32_t SetUpFalling(GuestContext& c, uint32_t record) {
  return SetUpFallingItem(c, record, Kind, LowDrain ? Kind.low_drain : Kind.drain);
}
template <const FallingItemKind& Kind, const FallingItemRules& Rules>
uint32_t UpdateFalling(GuestContext& c, uint32_t record) {
  return UpdateFallingItem(c, record, Kind, Rules);
}

// ---- [value pop-up] ---------------------------------------------------------

// The pop-ups of a frame beyond this many count and fade but neither draw
// nor move.
constexpr int32_t kPopupDrawLimit = 450;
constexpr int32_t kPopupFadeStep = 16;
constexpr uint32_t kPopupLayer = 154;
constexpr uint32_t kPopupLabelSprite = 1742;
constexpr int32_t kPopupLabelRise = 0x30000;  // 3.0
// The corner's height, and the distance from it within which the pop-up
// ends.
constexpr int32_t kPopupCornerY = 0x1180000;     // 280.0
constexpr int32_t kPopupEndDistance = 0x200000;  // 32.0
// The frame tally that counts the pop-ups still on their way.
constexpr uint32_t kTravellingPopupTally = 4;

// The digits of a number: small ones for up to 999, wider ones above.
struct PopupDigits {
  uint32_t sprite_base;
  int32_t first_offset;
  int32_t step;
};
constexpr PopupDigits kSmallDigits = {1712, 0xA0000, 0x80000};  // 10.0, 8.0
constexpr PopupDigits kWideDigits = {1722, 0xB0000, 0xC0000};   // 11.0, 12.0
constexpr uint32_t kPopupFirstDivisor = 10000;

void DrawPopupNumber(GuestContext& c, uint32_t number, int32_t x, int32_t y, uint32_t pattern, uint32_t colour) {
  FlagSprite(c, DrawSprite(c, kPopupLabelSprite, x, SubWrap(y, kPopupLabelRise), kPopupLayer), pattern, colour);

  // Leading zeros are left out and take no room; a number of 100,000 or
  // more gives a first digit above 9.
  const PopupDigits& digits = number > 999 ? kWideDigits : kSmallDigits;
  int32_t offset = digits.first_offset;
  uint32_t rest = number;
  bool leading = true;
  for (uint32_t divisor = kPopupFirstDivisor; divisor != 0; divisor /= 10) {
    const uint32_t digit = rest / divisor;
    rest -= digit * divisor;
    if (leading && digit == 0) continue;
    leading = false;
    FlagSprite(c, DrawSprite(c, digits.sprite_base + digit, AddWrap(x, offset), y, kPopupLayer), pattern, colour);
    offset = AddWrap(offset, digits.step);
  }
}

// The pop-up counts toward the number it shows, moves by its velocity and,
// once the number is reached, fades; it ends as the fade runs out or as the
// item comes near its display corner. The callers ignore the result.
uint32_t DrawValuePopup(GuestContext& c, uint32_t record) {
  const EffectRecord r(record);
  be<int32_t>& drawn = EffectManager::Block(c).popup_draw_count();
  drawn = AddWrap(drawn, 1);
  const int32_t n = drawn;
  if (r.fade() == 0) return 1;

  const uint32_t target = static_cast<uint32_t>(r.target_number().get());
  const uint32_t shown = static_cast<uint32_t>(r.shown_number().get());
  if (shown < target) {
    const uint32_t next = shown + (target - shown) / 3 + 1;
    r.shown_number() = static_cast<int32_t>(next > target ? target : next);
  }

  if (n < kPopupDrawLimit) {
    const uint32_t number = static_cast<uint32_t>(r.shown_number().get());
    const int32_t x = r.display_x(), y = r.display_y();
    r.display_x() = AddWrap(x, r.display_vx());
    r.display_y() = AddWrap(y, r.display_vy());
    if (number == 0) return 0;
    const int32_t fade = r.fade();
    const uint32_t pattern = kAdditivePatternB | (static_cast<uint32_t>(fade) & 255) << kFadeShift;
    DrawPopupNumber(c, number, x, y, pattern, Grey(static_cast<uint32_t>(fade / 2 + 32)));
  }

  if (r.shown_number() == r.target_number()) {
    r.fade() = SubWrap(r.fade(), kPopupFadeStep);
    if (r.fade() <= 0) {
      r.fade() = 0;
      return 0;
    }
  }
  if (EstimatedDistance(r.corner_x(), kPopupCornerY, r->x, r->y) > kPopupEndDistance) {
    be<uint32_t>& travelling = Word(c, sym::FrameTallies, kTravellingPopupTally);
    travelling = travelling.get() + 1;
    return 1;
  }
  r.fade() = 0;
  return 0;
}

}  // namespace

// The fourth character's number of a mode-0 pickup: the pop-up's count,
// move and digits, with no frame limit and no end near the corner.
uint32_t UpdatePickupNumberFourth(GuestContext& c, uint32_t record) {
  const EffectRecord r(record);
  if (r.fade() == 0) return 1;
  const uint32_t target = static_cast<uint32_t>(r.target_number().get());
  const uint32_t shown = static_cast<uint32_t>(r.shown_number().get());
  if (shown < target) {
    const uint32_t next = shown + (target - shown) / 3 + 1;
    r.shown_number() = static_cast<int32_t>(next > target ? target : next);
  }
  const int32_t x = r.display_x(), y = r.display_y();
  r.display_x() = AddWrap(x, r.display_vx());
  r.display_y() = AddWrap(y, r.display_vy());
  const uint32_t number = static_cast<uint32_t>(r.shown_number().get());
  if (number == 0) return 0;
  const int32_t fade = r.fade();
  const uint32_t pattern = kAdditivePatternB | (static_cast<uint32_t>(fade) & 255) << kFadeShift;
  DrawPopupNumber(c, number, x, y, pattern, Grey(static_cast<uint32_t>(fade / 2 + 32)));

  if (r.shown_number() == r.target_number()) {
    r.fade() = SubWrap(r.fade(), kPopupFadeStep);
    if (r.fade() <= 0) {
      r.fade() = 0;
      return 0;
    }
  }
  return 1;
}

namespace {

// The third character's number of a mode-0 pickup. Below 30,000 it counts
// by half the distance left and one more and draws the prefix and digits;
// from 30,000 on it shows a cycling eight-frame banner instead, and a
// number of 30,000 waits 16 frames before it fades. Beyond the frame's
// pop-up limit it counts and fades without drawing or moving. It ends as its
// fade runs out or as the item nears its display corner.
//
// The pop-up limit: this display's own account compares the frame's count
// with a module word that the library's effect frame fills from a word
// table of its module data, a table whose place and words no account gives,
// while the effect frame's own account stores no such word (UpdateEffects).
// The display therefore keeps the shared pop-up's limit of 450 a frame.
constexpr int32_t kBannerNumber = 30000;
constexpr int32_t kBannerWait = 16;
constexpr uint32_t kThirdPrefixSprite = 1758;
constexpr uint32_t kBannerHeadSprite = 1750;
constexpr uint32_t kBannerSecondSprite = 1742;
constexpr uint32_t kBannerTailSprite = 1734;
constexpr int32_t kBannerStep = 0x100000;  // 16.0
constexpr uint32_t kBannerTailSprites = 4;
constexpr PopupDigits kThirdSmallDigits = {1714, 0xA0000, 0x80000};  // 10.0, 8.0
constexpr PopupDigits kThirdWideDigits = {1724, 0xB0000, 0xC0000};   // 11.0, 12.0

void DrawThirdNumber(GuestContext& c, const EffectRecord& r, uint32_t number, int32_t x, int32_t y) {
  const int32_t fade = r.fade();
  const uint32_t pattern = kAdditivePatternB | (static_cast<uint32_t>(fade) & 255) << kFadeShift;
  if (number < static_cast<uint32_t>(kBannerNumber)) {
    const uint32_t colour = Grey(static_cast<uint32_t>(fade / 2 + 32));
    FlagSprite(c, DrawSprite(c, kThirdPrefixSprite, x, SubWrap(y, kPopupLabelRise), kPopupLayer), pattern, colour);
    const PopupDigits& digits = number > 999 ? kThirdWideDigits : kThirdSmallDigits;
    int32_t offset = digits.first_offset;
    uint32_t rest = number;
    bool leading = true;
    for (uint32_t divisor = kPopupFirstDivisor; divisor != 0; divisor /= 10) {
      const uint32_t digit = rest / divisor;
      rest -= digit * divisor;
      if (leading && digit == 0) continue;
      leading = false;
      FlagSprite(c, DrawSprite(c, digits.sprite_base + digit, AddWrap(x, offset), y, kPopupLayer), pattern, colour);
      offset = AddWrap(offset, digits.step);
    }
    return;
  }
  r.catch_distance() = AddWrap(r.catch_distance(), 1);
  const uint32_t frame = static_cast<uint32_t>(r.catch_distance().get()) & 7;
  FlagSprite(c, DrawSprite(c, kBannerHeadSprite + frame, x, SubWrap(y, kPopupLabelRise), kPopupLayer), pattern);
  FlagSprite(c, DrawSprite(c, kBannerSecondSprite + frame, AddWrap(x, kBannerStep), y, kPopupLayer), pattern);
  for (uint32_t k = 0; k < kBannerTailSprites; ++k) {
    const int32_t at = AddWrap(x, MulWrap(static_cast<int32_t>(k + 2), kBannerStep));
    FlagSprite(c, DrawSprite(c, kBannerTailSprite + frame, at, y, kPopupLayer), pattern);
  }
}

}  // namespace

uint32_t UpdatePickupNumberThird(GuestContext& c, uint32_t record) {
  const EffectRecord r(record);
  be<int32_t>& drawn = EffectManager::Block(c).popup_draw_count();
  drawn = AddWrap(drawn, 1);
  const int32_t n = drawn;
  if (r.fade() == 0) return 1;

  const uint32_t target = static_cast<uint32_t>(r.target_number().get());
  const uint32_t shown = static_cast<uint32_t>(r.shown_number().get());
  if (shown < target) {
    const uint32_t next = shown + (target - shown) / 2 + 1;
    r.shown_number() = static_cast<int32_t>(next > target ? target : next);
    if (next >= target) {
      r->nearest_distance = 0;
      r.catch_distance() = 0;
    }
  }

  if (n < kPopupDrawLimit) {
    const uint32_t number = static_cast<uint32_t>(r.shown_number().get());
    if (number == 0) return 0;
    const int32_t x = r.display_x(), y = r.display_y();
    r.display_x() = AddWrap(x, r.display_vx());
    r.display_y() = AddWrap(y, r.display_vy());
    DrawThirdNumber(c, r, number, x, y);
  }

  if (r.shown_number() == r.target_number()) {
    bool fading = true;
    if (r.target_number() == kBannerNumber) {
      r->nearest_distance = AddWrap(r->nearest_distance, 1);
      fading = r->nearest_distance >= kBannerWait;
    }
    if (fading) {
      r.fade() = SubWrap(r.fade(), kPopupFadeStep);
      if (r.fade() <= 0) {
        r.fade() = 0;
        return 0;
      }
    }
  }
  if (EstimatedDistance(r.corner_x(), kPopupCornerY, r->x, r->y) > kPopupEndDistance) {
    be<uint32_t>& travelling = Word(c, sym::FrameTallies, kTravellingPopupTally);
    travelling = travelling.get() + 1;
    return 1;
  }
  return 0;
}

// ---- [registration] ---------------------------------------------------------

// Versions in the order kShared, kSecondCountdown, kFixedCatch, kOwn. The
// fourth character's modules keep the spawn's early-pickup countdown, and
// keep no pop-up count: their pop-up is their own. The first character's
// normal module sets its homing items up and moves them as the libraries
// with the second countdown do, in its own record.
ORVANE_ROUTINE_VERSIONS(sym::InitItemKindA, &BuildDescriptor::score_item_kinds, &SetUpHoming<kItemKindA, true>,
                        &SetUpHoming<kItemKindA, true>, &SetUpHoming<kItemKindA, false>,
                        &SetUpHoming<kItemKindA, true>);
ORVANE_ROUTINE_VERSIONS(sym::InitItemKindB, &BuildDescriptor::score_item_kinds, &SetUpHoming<kItemKindB, true>,
                        &SetUpHoming<kItemKindB, true>, &SetUpHoming<kItemKindB, false>,
                        &SetUpHoming<kItemKindB, true>);
ORVANE_ROUTINE_VERSIONS(sym::UpdateItemKindA, &BuildDescriptor::score_item_kinds,
                        &UpdateHoming<kItemKindA, kSharedHoming>, &UpdateHoming<kItemKindA, kSecondCountdownHoming>,
                        &UpdateHomingFourth<kItemKindA>, &UpdateHoming<kItemKindA, kSecondCountdownHoming>);
ORVANE_ROUTINE_VERSIONS(sym::UpdateItemKindB, &BuildDescriptor::score_item_kinds,
                        &UpdateHoming<kItemKindB, kSharedHoming>, &UpdateHoming<kItemKindB, kSecondCountdownHoming>,
                        &UpdateHomingFourth<kItemKindB>, &UpdateHoming<kItemKindB, kSecondCountdownHoming>);
// The common build's and the third character's kinds C and D start as
// launched items (effects/launched_items.cpp).
ORVANE_ROUTINE_VERSIONS(sym::InitItemKindC, &BuildDescriptor::score_item_kinds, &SetUpFalling<kItemKindC, false>,
                        &StartLaunchedItemC, &SetUpFalling<kItemKindC, true>, &StartLaunchedItemC);
ORVANE_ROUTINE_VERSIONS(sym::InitItemKindD, &BuildDescriptor::score_item_kinds, &SetUpFalling<kItemKindD, false>,
                        &StartLaunchedItemD, &SetUpFalling<kItemKindD, true>, &StartLaunchedItemD);
ORVANE_ROUTINE_VERSIONS(sym::UpdateItemKindC, &BuildDescriptor::score_item_kinds,
                        &UpdateFalling<kItemKindC, kSharedFalling>, &UpdateFalling<kItemKindC, kSecondCountdownFalling>,
                        &UpdateFalling<kItemKindC, kFixedCatchFalling>, &UpdateFalling<kItemKindC, kOwnFalling>);
ORVANE_ROUTINE_VERSIONS(sym::UpdateItemKindD, &BuildDescriptor::score_item_kinds,
                        &UpdateFalling<kItemKindD, kSharedFalling>, &UpdateFalling<kItemKindD, kSecondCountdownFalling>,
                        &UpdateFalling<kItemKindD, kFixedCatchFalling>, &UpdateFalling<kItemKindD, kOwnFalling>);
// The fourth character's pop-up counts, moves and draws as its number of a
// mode-0 pickup does; the first character's normal module's is its score
// chip's number, the routine it also runs as the pickup number's
// (effects/common_item_chips.cpp; why it has no alias is said at the
// pickup number's row, effects/pickup_numbers.cpp).
ORVANE_ROUTINE_VERSIONS(sym::DrawValuePopup, &BuildDescriptor::score_item_kinds, &DrawValuePopup, &DrawValuePopup,
                        &UpdatePickupNumberFourth, &StepScoreChipDisplayCommon);

}  // namespace orvane::module
