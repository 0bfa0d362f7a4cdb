// How enemy bullets end when they are hit or cancelled: they start dying,
// and the manager's frame runs the dying step on them until it frees them.
// A dying bullet either plays a 16-frame burst at half speed (its effect
// spawned as frame 12 begins) or, with its number mode set, flies on, spawns
// its effect when a countdown runs out and shows a four-place number that
// counts up and fades out the faster the nearer a player is.
//   Cancels         - SetRequestWord, the silent cancels, ApplyRequestWord
//   Starting to die - SetBulletDying, BulletHitRoutine
//   Dying step      - UpdateDyingBullet
//   The number      - GetNumberFadeStep, PickNumberFadeStep,
//                     HoldNumberNearPlayer, DrawBulletNumber

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/common_bullet_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace dying_bullets {

constexpr int32_t kSilentCancel = -1;  // the effect kind of a cancel that spawns nothing
constexpr uint32_t kSilentCancelFrames = 8;
// SetRequestWord's selector from which a player's cancel spawns effect 1.
constexpr int32_t kEffectSelector = 40;
// The hit flag that stops a bullet where it is hit.
constexpr uint32_t kStopOnHit = 0x400;
constexpr uint32_t kStopOnFlag8 = 0x8;  // the third character's too

constexpr uint32_t kEffectLayer = 140;
constexpr uint32_t kAmbrelEffectLayer = 125;
constexpr int8_t kEffectFrame = 12;
constexpr int8_t kLastBurstFrame = 15;

constexpr uint32_t kNumberLayer = 154;
constexpr uint32_t kNumberColour = 0x707070;
constexpr uint32_t kNumberMark = 0;  // the sprite before the first digit; digit d is d + 1
constexpr int32_t kDigitWidth = 8 << 16;
constexpr uint32_t kMaxNumbers = 500;  // numbers drawn in a frame beyond the first
constexpr int32_t kOpaque = 256;
constexpr int32_t kSlowestFade = 16;

// --- Cancels ----------------------------------------------------------------

void SetRequestWord(GuestContext& c, uint32_t frames, uint32_t record, uint32_t selector_a, int32_t selector_b) {
  // The first character's normal style posts its requests with three
  // arguments; the third character's modules keep the base's four.
  if (Build().bullet_pool == BulletPoolVersion::kCommon) return SetCommonRequestWord(c, frames, record, selector_a);
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  if (Build().bullet_pool == BulletPoolVersion::kVostik) {
    // Two arguments: no effect kind, and the player's record only while
    // its phase word is clear.
    manager->cancel_countdown = static_cast<int32_t>(frames);
    manager->cancel_value = 0;
    const bool tagged = record != 0 && PlayerBlock(record).phase_end_word_b() == 0;
    ApplyRequestWord(c, 0, tagged ? record : 0);
    return;
  }
  manager->cancel_countdown = static_cast<int32_t>(frames);
  manager->cancel_value = 0;

  // A cancel a player's record starts with a selector spawns its effects
  // for nobody; from selector 40 on (with the first selector set) they are
  // effect 1.
  uint32_t argument = record;
  if (record != 0 && selector_b != 0) {
    argument = 0;
    if (selector_b >= kEffectSelector && selector_a != 0) manager->cancel_value = 1;
  }
  ApplyRequestWord(c, static_cast<uint32_t>(manager->cancel_value.get()), argument);
}

void CancelBulletsSilentlyFor(GuestContext& c, uint32_t frames) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  manager->cancel_countdown = static_cast<int32_t>(frames);
  manager->cancel_value = kSilentCancel;
  ApplyRequestWord(c, static_cast<uint32_t>(kSilentCancel), 0);
}

void CancelBulletsSilently(GuestContext& c) { CancelBulletsSilentlyFor(c, kSilentCancelFrames); }

}  // namespace dying_bullets

void ApplyRequestWord(GuestContext& c, uint32_t kind, uint32_t argument) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager || manager->count == 0) return;
  for (gp<LiveBullet> b(manager->head); b; b = gp<LiveBullet>(b->next)) {
    const auto state = static_cast<int8_t>(b->state);
    if (state == kBulletNew || state == kBulletLive) SetBulletDying(c, b, kind, argument);
  }
}

// --- Starting to die
// ----------------------------------------------------------

void SetBulletDying(GuestContext& c, gp<LiveBullet> b, uint32_t kind, uint32_t argument) {
  // The entry is given up at once: queued for release, or, with the release
  // queue full, left registered but switched off, so a dying bullet is
  // never hit again.
  if (b->hit_entry != 0) RetireHitEntry(c, gp<HitEntry>(b->hit_entry));

  b->effect_argument = argument;
  b->hit_entry = 0;
  b->frame = 0;
  b->state = kBulletDying;
  b->sprite = b->sprite_mode.get();
  b->effect_kind = static_cast<int8_t>(kind);
  b->timer_reload = 1;
  b->timer = 1;
  be<uint32_t>& dying = Word(c, sym::FrameTallies, kDyingBulletTally);
  dying = dying + 1;
  if (Build().bullet_dying_mark) b->dying_mark = 1;
}

namespace dying_bullets {

uint32_t BulletHitRoutine(GuestContext& c, gp<be<uint32_t>> message, uint32_t, gp<LiveBullet> b) {
  if (Build().bullet_pool == BulletPoolVersion::kCommon) return CommonBulletMessage(c, message.address(), b);
  const uint32_t stops = Build().bullet_pool == BulletPoolVersion::kAmbrel ? kStopOnHit | kStopOnFlag8 : kStopOnHit;
  if ((message->get() & stops) != 0) {
    b->vx = 0;
    b->vy = 0;
  }
  SetBulletDying(c, b, static_cast<uint32_t>(kSilentCancel), 0);
  return 1;
}

// --- Dying step -------------------------------------------------------------

void SpawnBulletEffect(GuestContext& c, gp<LiveBullet> b, uint32_t argument) {
  const auto kind = static_cast<uint32_t>(static_cast<int32_t>(b->effect_kind));
  CreationWords& spawn = Creation(c);
  spawn.x = b->x.get();
  spawn.y = b->y.get();
  spawn.kind = kind;
  const uint32_t layer = Build().bullet_pool == BulletPoolVersion::kAmbrel ? kAmbrelEffectLayer : kEffectLayer;
  spawn.number = layer;
  c.Call<uint32_t>(sym::SpawnEffect, kind, layer, argument);
}

// The third character's burst in mode 0: one effect for each afterimage,
// effect i two frames' travel further back. Both coordinates step back by
// the x velocity, as that library does it.
void SpawnBurstRow(GuestContext& c, gp<LiveBullet> b) {
  const int32_t x = b->x.get(), y = b->y.get(), vx = b->vx.get();
  for (int32_t i = 0; i < b->trail_length; ++i) {
    const int32_t back = MulWrap(MulWrap(2, i), vx);
    CreationWords& spawn = Creation(c);
    spawn.x = SubWrap(x, back);
    spawn.y = SubWrap(y, back);
    const auto kind = static_cast<uint32_t>(static_cast<int32_t>(b->effect_kind));
    spawn.kind = kind;
    spawn.number = kAmbrelEffectLayer;
    c.Call<uint32_t>(sym::SpawnEffect, kind, kAmbrelEffectLayer, b->effect_argument.get());
  }
}

// With the countdown and its reload at 1, frame 0 shows for one step and
// frames 1 to 15 for two each; the bullet is freed where frame 16 would
// begin.
uint32_t UpdateBurst(GuestContext& c, gp<LiveBullet> b) {
  b->x = AddWrap(b->x.get(), b->vx.get() / 2);
  b->y = AddWrap(b->y.get(), b->vy.get() / 2);

  b->timer = static_cast<int8_t>(b->timer - 1);
  if (b->timer < 0) {
    b->timer = static_cast<int8_t>(b->timer_reload);
    b->frame = static_cast<int8_t>(b->frame + 1);
    if (b->frame == kEffectFrame && b->effect_kind >= 0) {
      if (Build().bullet_pool == BulletPoolVersion::kAmbrel && Word(c, sym::BulletModeWord) == 0) {
        SpawnBurstRow(c, b);
      } else {
        SpawnBulletEffect(c, b, b->effect_argument);
      }
    }
    if (b->frame > kLastBurstFrame) return 0;
  }

  DrawSprite(c, b->sprite.get() + static_cast<uint32_t>(b->frame), b->x, b->y,
             static_cast<uint32_t>(static_cast<int32_t>(b->layer.get())));
  return 1;
}

void DrawBulletNumber(GuestContext& c, gp<LiveBullet> b);

uint32_t UpdateNumber(GuestContext& c, gp<LiveBullet> b) {
  b->x = AddWrap(b->x.get(), b->vx.get());
  b->y = AddWrap(b->y.get(), b->vy.get());

  // The number's effect spawns as the flight ends, whatever its kind.
  bool holding = false;
  if (b->number_flight != 0) {
    b->number_flight = SubWrap(b->number_flight.get(), 1);
    if (b->number_flight > 0) {
      holding = true;
    } else {
      b->number_flight = 0;
      SpawnBulletEffect(c, b, 0);
    }
  }
  if (!holding && b->number_fade == 0) return 0;

  if (b->number_hold != 0) {
    b->number_hold = SubWrap(b->number_hold.get(), 1);
  } else {
    const auto step = static_cast<int32_t>(c.Call<uint32_t>(sym::GetNumberFadeStep, b));
    const int32_t fade = SubWrap(b->number_fade.get(), step);
    b->number_fade = fade > 0 ? fade : 0;
  }

  DrawBulletNumber(c, b);
  return 1;
}

}  // namespace dying_bullets

uint32_t UpdateDyingBullet(GuestContext& c, gp<LiveBullet> b) {
  if (Build().bullet_pool == BulletPoolVersion::kCommon) return StepCommonCancelledBullet(c, b);
  return b->number_mode == 0 ? dying_bullets::UpdateBurst(c, b) : dying_bullets::UpdateNumber(c, b);
}

// --- The number
// ---------------------------------------------------------------

namespace dying_bullets {

int32_t PlayerDistance(gp<LiveBullet> b, PlayerBlock player) {
  return EstimatedDistance(b->x, b->y, player.x(), player.y());
}

// Runs `routine` for each present, counting player with the bullet.
void ForEachPlayer(GuestContext& c, gp<LiveBullet> b, CodeSymbol routine) {
  c.Call<uint32_t>(sym::RunCallbackSlotD, b->game_block.get(), c.Address(routine), b);
}

uint32_t GetNumberFadeStep(GuestContext& c, gp<LiveBullet> b) {
  Word(c, sym::NumberFadeStep) = kSlowestFade;
  ForEachPlayer(c, b, sym::PickNumberFadeStep);
  return Word(c, sym::NumberFadeStep);
}

// The fade step by the player's distance; farther than 256 pixels leaves
// it. With two players the one handled last decides.
void PickNumberFadeStep(GuestContext& c, uint32_t player, gp<LiveBullet> b) {
  struct Band {
    int32_t below;
    uint32_t step;
  };
  static constexpr Band kBands[] = {{64 << 16, 32}, {128 << 16, 28}, {192 << 16, 24}, {256 << 16, 20}};
  const int32_t d = PlayerDistance(b, PlayerBlock(player));
  for (const Band& band : kBands) {
    if (d < band.below) {
      Word(c, sym::NumberFadeStep) = band.step;
      return;
    }
  }
}

// A player within 128 pixels ends the number's hold; the fade is at most
// opaque within 256 pixels and at most the distance beyond.
void HoldNumberNearPlayer(GuestContext&, uint32_t player, gp<LiveBullet> b) {
  const int32_t d = PlayerDistance(b, PlayerBlock(player));
  int32_t cap = d;
  if (d < (128 << 16)) {
    b->number_hold = 0;
    cap = kOpaque;
  } else if (d < (256 << 16)) {
    cap = kOpaque;
  }
  if (b->number_fade > cap) b->number_fade = cap;
}

void DrawNumberSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t fade) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, kNumberLayer);
  if (sprite) sprite->colour = kNumberColour;
  if (fade != kOpaque)
    FlagSprite(c, sprite, kAdditivePatternB | ((static_cast<uint32_t>(fade) << kFadeShift) & 0xFFFF));
}

// The number's frame: each player's hold callback may keep it near that
// player, then its digits are drawn and it counts up toward its target. The
// common pool's item step draws its number here too, with its own callback.
void DrawBulletNumber(GuestContext& c, gp<LiveBullet> b) {
  be<uint32_t>& numbers = Word(c, sym::BulletNumberCount);
  if (numbers > kMaxNumbers) return;
  numbers = numbers + 1;

  ForEachPlayer(c, b, sym::HoldNumberNearPlayer);
  int32_t v = b->shown_number;
  const int32_t fade = b->number_fade;
  if (v == 0) return;

  // Leading zero places draw nothing; the mark stands one place before the
  // first digit drawn.
  int32_t x = b->x;
  const int32_t y = b->y;
  bool leading = true;
  for (const int32_t place : {1000, 100, 10, 1}) {
    const int32_t digit = v / place;
    if (digit != 0 || !leading) {
      if (leading) DrawNumberSprite(c, kNumberMark, SubWrap(x, kDigitWidth), y, fade);
      leading = false;
      DrawNumberSprite(c, static_cast<uint32_t>(digit) + 1, x, y, fade);
    }
    v -= digit * place;
    x = AddWrap(x, kDigitWidth);
  }

  // Counting up: a fifth of the way and one more each drawn frame.
  const int32_t shown = b->shown_number, target = b->number_target;
  if (shown != target) {
    const int32_t next = AddWrap(AddWrap(shown, SubWrap(target, shown) / 5), 1);
    b->shown_number = next > target ? target : next;
  }
}

}  // namespace dying_bullets

XRT_GUEST_ROUTINE(sym::SetRequestWord, dying_bullets::SetRequestWord);
XRT_GUEST_ROUTINE(sym::CancelBulletsSilently, dying_bullets::CancelBulletsSilently);
XRT_GUEST_ROUTINE(sym::CancelBulletsSilentlyFor, dying_bullets::CancelBulletsSilentlyFor);
XRT_GUEST_ROUTINE(sym::ApplyRequestWord, ApplyRequestWord);
XRT_GUEST_ROUTINE(sym::SetBulletDying, SetBulletDying);
XRT_GUEST_ROUTINE(sym::BulletHitRoutine, dying_bullets::BulletHitRoutine);
XRT_GUEST_ROUTINE(sym::UpdateDyingBullet, UpdateDyingBullet);
XRT_GUEST_ROUTINE(sym::DrawBulletNumber, dying_bullets::DrawBulletNumber);
// The common pool's item mode measures from the source's current element.
ORVANE_ROUTINE_VERSIONS(sym::HoldNumberNearPlayer, &BuildDescriptor::bullet_pool, &dying_bullets::HoldNumberNearPlayer,
                        &TrackBulletClosestApproach, &dying_bullets::HoldNumberNearPlayer,
                        &dying_bullets::HoldNumberNearPlayer);
ORVANE_ROUTINE_VERSIONS(sym::PickNumberFadeStep, &BuildDescriptor::bullet_pool, &dying_bullets::PickNumberFadeStep,
                        &RateBulletProximity, &dying_bullets::PickNumberFadeStep, &dying_bullets::PickNumberFadeStep);
XRT_GUEST_ROUTINE(sym::GetNumberFadeStep, dying_bullets::GetNumberFadeStep);

}  // namespace orvane::module
