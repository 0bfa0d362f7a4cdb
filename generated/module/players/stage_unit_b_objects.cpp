// The routines of unit B's objects: the start, the straight flight with its
// launch marker, glowing body and two-image trail, the hit that captures
// lock targets for the side's type-3 options and scores, and the break-up
// with its sparks, sound and eight fading frames.
//
//   [flight]  StartStageObjectB, MoveStageObjectB, DrawStageObjectB
//   [hits]    HitStageObjectB, BreakStageObjectB

#include <algorithm>
#include <cstddef>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/stage_unit_b.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {

namespace stage_unit_b_objects {

// The start box: 32 to every side on the object's own position.
constexpr int32_t kStartExtent = 32;
constexpr int8_t kMarkerFrames = 2;
// An object that reaches this y (344 pixels) has left the field.
constexpr int32_t kFieldFloor = 0x1580000;
constexpr int8_t kLastFlightFrame = 7;
constexpr int32_t kHalfTurn = 256;

constexpr uint32_t kMarkerMode = 0x0221FF00;
constexpr uint32_t kMarkerColour = 0x00202080;
constexpr uint32_t kSecondBodyMode = 0x0221CF00;
constexpr uint32_t kSecondBodyColour = 0x00606060;
constexpr uint32_t kTrailLayer = 149;
constexpr uint32_t kTrailSprite = 403;
constexpr uint32_t kTrailColour = 0x00104080;
constexpr uint32_t kTrailIntensity[] = {128, 112};

// The break-up: a third of the speed for the first four patterns, half for
// the others; its glow sprite dimmed for pattern 7; the frames fade by 32
// a frame and show their four echoes on even frames.
constexpr uint32_t kFirstHalfSpeedPattern = 4;
constexpr uint32_t kDimGlowPattern = 7;
constexpr int32_t kFullIntensity = 255;
constexpr int32_t kFadeStep = 32;
constexpr uint32_t kBreakFrames = 8;
constexpr uint32_t kEchoTurns[] = {64, 192, 320, 448};
constexpr uint32_t kEchoColour = 0x00808080;
constexpr uint32_t kBreakColour = 0x00FFFFFF;
constexpr ShotSound kBreakSound{87, 22, 17};

// ---- [flight] ---------------------------------------------------------------

uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  return StartShot(
      c, slot,
      ShotStart{kStartExtent, offsetof(ShotSlot, x), std::nullopt, sym::MoveStageObjectB, sym::MarkerSpriteBaseB, 0});
}

// The launch marker, mirrored while the object heads into the second half
// turn.
void DrawMarker(GuestContext& c, gp<ShotSlot> slot) {
  const uint32_t mirror = slot->heading >= kHalfTurn ? 1 : 0;
  FlagSprite(c, DrawSprite(c, slot->flash_sprite, slot->flash_x, slot->flash_y, kShotFlashLayer),
             mirror << kTopBitsShift | kMarkerMode, kMarkerColour);
}

// A marker frame: on the last one the marker trails the owner's sideways
// step.
void StepMarker(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->launch_countdown == 1) FollowShotFlash(slot);
  DrawMarker(c, slot);
}

// The glow steps up to the type's last step, one step per reload.
uint32_t StepGlow(gp<ShotSlot> slot, gp<TypeGlowRecord> glow) {
  slot->glow_countdown = static_cast<int8_t>(slot->glow_countdown - 1);
  if (slot->glow_countdown < 0) {
    slot->glow_countdown = static_cast<int8_t>(glow->reload.get());
    int32_t step = slot->glow_step + 1;
    if (step >= glow->steps) step = glow->steps - 1;
    slot->glow_step = static_cast<uint8_t>(step);
  }
  return gp<be<uint32_t>>(glow->sprites + 4u * slot->glow_step)->get();
}

uint32_t Move(GuestContext& c, gp<ShotSlot> slot) {
  if (BeginCarrierShotFrame(c, slot, kMarkerFrames)) {
    if (const gp<HitShape> box = FirstShotBox(slot)) {
      box->enabled = 1;
      SizeShotFlightBox(c, sym::PatternHitBoxB, slot, box);
    }
  }
  if (slot->launch_countdown != 0) StepCarrierShotLaunch<&StepMarker, &DrawMarker>(c, slot);

  const int32_t vx = slot->vx, vy = slot->vy;
  const int32_t x = AddWrap(slot->x.get(), vx);
  const int32_t y = AddWrap(slot->y.get(), vy);
  slot->x = x;
  slot->y = y;
  if (y >= kFieldFloor) return 0;

  StepShotFlightFrame(slot, kLastFlightFrame);
  const uint32_t glow_sprite = StepGlow(slot, TypeGlowRecordOf(c, slot->sprite_set));
  const uint32_t frame = static_cast<uint32_t>(slot->frame);
  const uint32_t type = static_cast<uint32_t>(slot->sprite_set.get());

  DrawSprite(c, glow_sprite + frame, x, y, kShotLayer);
  FlagSprite(c, DrawSprite(c, ShotSpriteBase(c, sym::SideSpriteBaseB, slot->sprite_set) + frame, x, y, kShotLayer),
             kSecondBodyMode, kSecondBodyColour);
  for (int32_t k = 1; k <= 2; ++k) {
    const uint32_t sprite = kTrailSprite + 2 * type - 2 * static_cast<uint32_t>(k - 1);
    FlagSprite(c, DrawSprite(c, sprite, SubWrap(x, MulWrap(k, vx)), SubWrap(y, MulWrap(k, vy)), kTrailLayer),
               kAdditivePattern | kTrailIntensity[k - 1] << kFadeShift, kTrailColour);
  }
  return 1;
}

// ---- [hits] -----------------------------------------------------------------

uint32_t Hit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ShotSlot> slot) {
  // While the side's type-3 options hold their fire, every contact keeps
  // both lock timers up and fills the empty lock words with what it
  // touched, while that still takes contacts.
  const gp<Type3OptionBlock> options = Type3BlockOf(c, slot->player);
  const gp<HitEntry> other(hit->other_body.get());
  if (options->hold == 1) {
    for (uint32_t j = 0; j < kType3LockWords; ++j) LockType3Word(options, other, j);
  }
  return TakeShotHit(c, hit, slot, sym::BreakStageObjectB, ShotAward::kMarked);
}

// The break-up's first frame: out of collision, slowed, on a jittered
// course, the frame offset taken from the flight's frame; three sparks and
// the break sound.
void BeginBreak(GuestContext& c, gp<ShotSlot> slot) {
  uint32_t u[7];
  for (uint32_t& draw : u) draw = ShotRandomDraw(c);
  slot->spread = static_cast<uint8_t>(slot->frame);
  StartShotDebris(c, slot, slot->level < kFirstHalfSpeedPattern ? 3 : 2, u[0]);
  SpawnShotSpark(c, slot, static_cast<int32_t>(u[1] % 25) - 12, static_cast<int32_t>(u[2] % 9), false);
  SpawnShotSpark(c, slot, static_cast<int32_t>(u[3] % 25) - 12, static_cast<int32_t>(u[4] % 9), false);
  SpawnShotSpark(c, slot, static_cast<int32_t>(u[5] % 25) - 12, static_cast<int32_t>(u[6] % 9), true);
  if (KillGate(c) == 0) {
    KillGate(c) = kShotGateHold;
    PlayShotSound(c, slot->player, kBreakSound);
  }
}

uint32_t Break(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) BeginBreak(c, slot);

  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  slot->x = x;
  slot->y = y;
  const int32_t f = slot->frame;
  const uint32_t a = static_cast<uint32_t>(std::max(0, kFullIntensity - kFadeStep * f));
  const uint32_t id = ShotSpriteBase(c, sym::BreakSpriteBaseB, slot->sprite_set) +
                      static_cast<uint32_t>(slot->spread + f) % kBreakFrames;

  const uint32_t glow = slot->level == kDimGlowPattern ? a / 2 : a;
  FlagSprite(c, DrawSprite(c, kTrailSprite + 2u * slot->level, x, y, kShotFlashLayer),
             kAdditivePattern | glow << kFadeShift, kTrailColour);
  if ((f & 1) == 0) {
    for (uint32_t g : kEchoTurns) {
      FlagSprite(c,
                 DrawSprite(c, id, AddWrap(x, MulWrap(Sine(c, g), 256)), AddWrap(y, MulWrap(Sine(c, g + 128), 256)),
                            kShotDebrisLayer),
                 kAdditivePattern | (a / 2) << kFadeShift, kEchoColour);
    }
    FlagSprite(c, DrawSprite(c, id, x, y, kShotDebrisLayer), kAdditivePattern | a << kFadeShift, kBreakColour);
  }
  return StepShotDebrisFrame(slot) ? 1 : 0;
}

}  // namespace stage_unit_b_objects

XRT_GUEST_ROUTINE(sym::StartStageObjectB, stage_unit_b_objects::Start);
XRT_GUEST_ROUTINE(sym::MoveStageObjectB, stage_unit_b_objects::Move);
XRT_GUEST_ROUTINE(sym::DrawStageObjectB, stage_unit_b_objects::DrawMarker);
XRT_GUEST_ROUTINE(sym::HitStageObjectB, stage_unit_b_objects::Hit);
XRT_GUEST_ROUTINE(sym::BreakStageObjectB, stage_unit_b_objects::Break);

}  // namespace orvane::module
