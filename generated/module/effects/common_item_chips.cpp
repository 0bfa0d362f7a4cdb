// The first character's normal module's own item hit routines and score
// chip start. A drain item (one spawned for a player) scores a tenth of its
// value times its multiplier and, while the second mode word is below 2,
// takes its cost (times the mode's multiplier) off the player's gauge and
// counts the pickup in the player's tally; any other item is tallied and
// scored once and turns into a score chip that flies to the player's
// corner of the score panel, one chip per guard period. A touch without a
// player reads the player's words as 0 and leaves them alone.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/collected_item_steps.h"
#include "generated/module/effects/score_items.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {
namespace common_item_chips {

constexpr uint32_t kSoundGuardFrames = 3;

// The drain's gauge multiplier by the game's mode copied at the start
// (modes 0, 1 and 2); any other mode takes the gauge itself.
constexpr int32_t kModeMultipliers[] = {1, 2, 3};
// While the second mode word is this or more, a drain leaves the player's
// words alone.
constexpr int32_t kTallyModeWord = 2;
// The pickup tally stops here.
constexpr int32_t kTallyTop = 999999;

// Item kinds 4 and 5 count in the tally as kinds of their own (6 and 7).
constexpr int32_t kFirstCollectedFormKind = 4;
constexpr int32_t kLastCollectedFormKind = 5;
constexpr int32_t kCollectedFormShift = 2;

// The chip's start: layer, speed, frame reload, the chip's cost mark, and
// the frames the guard holds further chips back.
constexpr int32_t kChipLayer = 125;
constexpr int32_t kChipSpeed = 56;
constexpr int32_t kChipCostMark = -1;
constexpr int32_t kChipGuardFrames = 1;

int32_t GaugeOf(uint32_t player) { return player != 0 ? PlayerBlock(player).common_gauge().get() : 0; }
int32_t TallyOf(uint32_t player) { return player != 0 ? PlayerBlock(player).common_tally().get() : 0; }

uint32_t CollectDrainItemCommon(GuestContext& c, gp<HitReport> hit, uint32_t, uint32_t item) {
  const EffectRecord r(item);
  const uint32_t player = hit->side_record;
  r.player() = player;
  c.Call(sym::AddScore, player, static_cast<uint32_t>(MulWrap(r->value, r.target_number()) / 10));

  if (player != 0 && static_cast<int32_t>(Word(c, sym::ModeWordB).get()) < kTallyModeWord) {
    const PlayerBlock p(player);
    const int32_t mode = r.mode_copy();
    const int32_t multiplier = mode >= 0 && mode <= 2 ? kModeMultipliers[mode] : p.common_gauge().get();
    const int32_t gauge = SubWrap(p.common_gauge(), MulWrap(multiplier, r.pickup_mode()));
    p.common_gauge() = gauge < 0 ? 0 : gauge;
    const int32_t tally = AddWrap(p.common_tally(), 1);
    p.common_tally() = tally > kTallyTop || tally < p.common_tally() ? kTallyTop : tally;
  }

  be<uint32_t>& guard = Word(c, sym::PickupSoundGuard);
  if (guard == 0) {
    guard = kSoundGuardFrames;
    c.Call(sym::PushSoundCommandB, 6u, 112u, 24u, 17u);
  }

  r->value = GaugeOf(player);
  DisableItemHitEntry(r);
  r->in_use = -1;
  return 0;
}

uint32_t CollectItemCommon(GuestContext& c, gp<HitReport> hit, uint32_t, uint32_t item) {
  const EffectRecord r(item);
  const uint32_t player = hit->side_record;
  r.player() = player;

  be<uint32_t>& cooldown = Word(c, sym::SoundCooldownWord);
  if (cooldown == 0 && Word(c, sym::PickupSoundGuard) == 0) {
    cooldown = kSoundGuardFrames;
    c.Call(sym::PushSoundCommandB, 6u, 111u, 24u, 16u);
  }

  if (r->kind >= kFirstCollectedFormKind && r->kind <= kLastCollectedFormKind) {
    r->kind = r->kind + kCollectedFormShift;
  }
  // The library's pickup counter stands at the course-0 tally.
  TallyPickup(c, 0, player, static_cast<uint32_t>(r->kind.get()), static_cast<uint32_t>(r.early_countdown().get()),
              static_cast<uint32_t>(r.sprite_set()));
  c.Call(sym::AddScore, player, static_cast<uint32_t>(r->value.get()));
  r->value = TallyOf(player);

  if (StartItemCollectPhase(c, r.address(), 0) == 0) r->in_use = -1;
  return 0;
}

// The chip starts where the item was caught and flies to the player's
// corner; while the guard runs the item makes no chip.
uint32_t TurnItemIntoScoreChip(GuestContext& c, uint32_t item) {
  const EffectRecord r(item);
  DisableItemHitEntry(r);
  be<int32_t>& guard = EffectManager::Block(c).collect_guard();
  if (guard != 0) return 0;

  r->motion_state = 0;
  r->anim_reload = 1;
  r->anim_frame = 0;
  r->anim_countdown = 0;
  r.layer() = kChipLayer;
  r.mirrored() = 0;
  r->speed = kChipSpeed;
  r.pickup_mode() = kChipCostMark;
  guard = kChipGuardFrames;

  r.display_x() = r->x.get();
  r.display_y() = r->y.get();
  AimDisplayAtCorner(c, r, ItemPlayerNumber(r.player()), r->x, r->y);

  r.shown_number() = 0;
  r.routine() = c.Address(sym::StepScoreChipFlight);
  r.target_number() = r->value.get();
  return 1;
}


// ---- The score chip's number

// The chip display window: the chips started while the second countdown
// word is 0 or 4 (the frame that opened the window) show their numbers; any
// other chip goes out at once.
constexpr uint32_t kChipWindowFrames = 4;
constexpr uint32_t kNumberLayer = 154;
constexpr int32_t kNumberFadeStep = 16;
constexpr uint32_t kFirstDivisor = 100000;
// The corner's height, the distance from it within which a chip no longer
// counts as travelling, and the frame tally that counts those on their way.
constexpr int32_t kChipCornerY = 0x1180000;     // 280.0
constexpr int32_t kChipEndDistance = 0x200000;  // 32.0
constexpr uint32_t kTravellingChipTally = 4;

// The sprites of a number by its size: the prefix and how far it is raised,
// the digit 0 and where the first digit stands and how far apart they are.
struct ChipSprites {
  uint32_t prefix;
  int32_t raise;
  uint32_t digit_base;
  int32_t first_offset, step;
};
constexpr ChipSprites kSmallChip = {1742, 0x30000, 1712, 0xA0000, 0x80000};  // 3.0; 10.0, 8.0
constexpr ChipSprites kWideChip = {1742, 0x30000, 1722, 0xB0000, 0xC0000};   // 3.0; 11.0, 12.0
constexpr ChipSprites kLargeChip = {1744, 0x50000, 1732, 0xF0000, 0x100000};  // 5.0; 15.0, 16.0

uint32_t ChipGrey(uint32_t level) { return level << 16 | level << 8 | level; }

// The number reached fades out; until then a chip still far from the
// corner counts as travelling.
uint32_t EndChipFrame(GuestContext& c, const EffectRecord& r) {
  if (r.shown_number() == r.target_number()) {
    r.fade() = SubWrap(r.fade(), kNumberFadeStep);
    if (r.fade() <= 0) {
      r.fade() = 0;
      return 0;
    }
  } else if (EstimatedDistance(r.corner_x(), kChipCornerY, r->x, r->y) > kChipEndDistance) {
    be<uint32_t>& travelling = Word(c, sym::FrameTallies, kTravellingChipTally);
    travelling = travelling.get() + 1;
  }
  return 1;
}

uint32_t StepScoreChipDisplay(GuestContext& c, uint32_t record) {
  const EffectRecord r(record);
  be<int32_t>& frame_count = EffectManager::Block(c).popup_draw_count();
  frame_count = AddWrap(frame_count, 1);
  be<uint32_t>& window = Creation(c).extra;
  if (window == 0) window = kChipWindowFrames;
  if (window != kChipWindowFrames) {
    r.fade() = 0;
    return 0;
  }
  r.chip_flag() = 1;
  if (r.fade() == 0) {
    EndChipFrame(c, r);
    return 0;
  }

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

  const uint32_t number = static_cast<uint32_t>(r.shown_number().get());
  const ChipSprites& sprites = number < 1000 ? kSmallChip : number < 100000 ? kWideChip : kLargeChip;
  const int32_t x = r.display_x(), y = r.display_y();
  const int32_t fade = r.fade();
  const uint32_t pattern = kAdditivePatternB | (static_cast<uint32_t>(fade) & 255) << kFadeShift;
  const uint32_t colour = ChipGrey(static_cast<uint32_t>(fade / 2 + 32));
  FlagSprite(c, DrawSprite(c, sprites.prefix, x, SubWrap(y, sprites.raise), kNumberLayer), pattern, colour);
  // Leading zeros are left out and take no room; a number of a million or
  // more gives a first digit above 9.
  int32_t offset = sprites.first_offset;
  uint32_t rest = number;
  bool leading = true;
  for (uint32_t divisor = kFirstDivisor; divisor != 0; divisor /= 10) {
    const uint32_t digit = rest / divisor;
    rest -= digit * divisor;
    if (leading && digit == 0) continue;
    leading = false;
    FlagSprite(c, DrawSprite(c, sprites.digit_base + digit, AddWrap(x, offset), y, kNumberLayer), pattern, colour);
    offset = AddWrap(offset, sprites.step);
  }
  r.display_x() = AddWrap(x, r.display_vx());
  r.display_y() = AddWrap(y, r.display_vy());
  return EndChipFrame(c, r);
}

// The chip's flight: every frame its number counts, shows and moves on
// toward the player's corner, and the chip itself goes where its number is,
// so that it stops counting as travelling once it is near the corner. The
// chip ends when its number has gone out.
uint32_t StepScoreChipFlight(GuestContext& c, uint32_t record) {
  const uint32_t result = StepScoreChipDisplay(c, record);
  if (result == 0) return 0;
  const EffectRecord r(record);
  r->x = r.display_x().get();
  r->y = r.display_y().get();
  return result;
}

}  // namespace common_item_chips
}  // namespace

uint32_t CollectDrainItemCommon(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item) {
  return common_item_chips::CollectDrainItemCommon(c, hit, second, item);
}
uint32_t CollectItemCommon(GuestContext& c, gp<HitReport> hit, uint32_t second, uint32_t item) {
  return common_item_chips::CollectItemCommon(c, hit, second, item);
}
uint32_t StepScoreChipDisplayCommon(GuestContext& c, uint32_t record) {
  return common_item_chips::StepScoreChipDisplay(c, record);
}
uint32_t TurnItemIntoScoreChipCommon(GuestContext& c, uint32_t item, int32_t) {
  return common_item_chips::TurnItemIntoScoreChip(c, item);
}

ORVANE_ROUTINE_VERSIONS(sym::StepScoreChipFlight, &BuildDescriptor::item_routines, kNotBuilt,
                        &common_item_chips::StepScoreChipFlight, kNotBuilt, kNotBuilt);

}  // namespace orvane::module
