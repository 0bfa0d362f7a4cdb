// The routines of the objects the type-3 options launch: the start, the
// flight along the option's path with its launch marker, the hit that scores
// and sparks, and the break-up that fades the object out.

#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"

namespace orvane::module {

namespace stage_unit_a_objects {

// The start box: 8 to every side on the launch marker.
constexpr int32_t kStartExtent = 8;
constexpr uint32_t kStartBoxWord = 1;
constexpr int8_t kMarkerFrames = 2;
constexpr int32_t kPathEnd = 128;
// An object that reaches this y (344 pixels) has left the field.
constexpr int32_t kFieldFloor = 0x1580000;
constexpr int8_t kLastFlightFrame = 3;
constexpr uint32_t kFramesPerDirection = 4;
constexpr uint32_t kBodyFrameBias = 3;
constexpr uint32_t kMarkerMode = 0x0221FF00;
constexpr uint32_t kGlowMode = 0x0221FF00;
constexpr uint32_t kDimGlowMode = 0x0221C000;
constexpr uint32_t kGlowColour = 0x008080A0;
// Patterns above this one glow dimmer.
constexpr uint32_t kLastBrightGlowPattern = 5;

// The hit spark: set once per object, on an even frame only.
constexpr int32_t kSparked = 4;
constexpr uint32_t kSparkKind = 0;
constexpr uint32_t kSparkSpread = 104;
constexpr int32_t kSparkTurns = 4, kSparkTurnStep = 8, kSparkTurnBias = 16;
constexpr uint32_t kSparkScatter = 8;

// The break-up: a quarter of the speed, its heading jittered by -8 to +10,
// its frames faded out; a marked object (one that destroyed its option's
// lock target) shows its marks over the fading body.
constexpr int32_t kBreakSlowdown = 4;
constexpr uint32_t kBreakSprite = 403;
constexpr uint32_t kBreakGlowSprite = 387;
constexpr uint32_t kBreakMarkMode = 0x02218000;
constexpr uint32_t kBreakGlowMode = 0x0221C000;
constexpr int32_t kFadeFrames = 8;
constexpr uint32_t kFadeStep = 16;
// Patterns below this one tint the break mark dimmer.
constexpr uint32_t kFirstStrongMarkPattern = 5;
constexpr ShotSound kBreakSound{87, 22, 17};
constexpr uint32_t kBreakSoundHold = 3;

// What the break-up draws and how long it lasts, by the module's version.
struct BreakLook {
  uint32_t weak_mark, strong_mark, glow;
  int8_t last_frame;
  bool sounds;
};
constexpr BreakLook kSharedBreak{0x00202080, 0x002020FF, 0x00707080, 8, false};
constexpr BreakLook kModuleOwnBreak{0x00800000, 0x00FF0000, 0x00807070, 7, true};
const BreakLook& BreakLookOfBuild() {
  return Build().stage_unit_a == StageUnitAVersion::kModuleOwn ? kModuleOwnBreak : kSharedBreak;
}

gp<OptionLink> OptionLinkOf(gp<ShotSlot> slot) { return gp<OptionLink>(slot->option_link.get()); }
bool SideHoldsLock(const GuestContext& c, gp<ShotSlot> slot) { return Type3BlockOf(c, slot->player)->lock[0] != 0; }

// A point of the object's path at t, in whole pixels; `curve` false when
// the option has no curve set up.
struct PathPoint {
  bool curve;
  int32_t x, y;
};
PathPoint EvalPath(GuestContext& c, gp<ShotSlot> slot, int32_t t) {
  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> point = frame.Alloc<be<int32_t>>(2);
  const uint32_t curve = c.Call<uint32_t>(sym::EvalPathSegment, slot->player_record.get(),
                                          static_cast<uint32_t>(OptionLinkOf(slot)->option_index.get()),
                                          static_cast<uint32_t>(t), point.address());
  return {curve != 0, point->get(), gp<be<int32_t>>(point.address() + 4)->get()};
}
int32_t WholeToFixed(int32_t pixels) { return static_cast<int32_t>(static_cast<uint32_t>(pixels) << 16); }

uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  return StartShot(c, slot,
                   ShotStart{kStartExtent, offsetof(ShotSlot, flash_x), kStartBoxWord, sym::FlyStageObjectA,
                             sym::MarkerSpriteBase, 0});
}

// The launch marker: shown on the object's first two flight frames, the
// second time trailing the owner's sideways step; as it goes the box moves
// onto the object with the pattern's flight size and power.
void DrawMarker(GuestContext& c, gp<ShotSlot> slot, const ShotDirection& direction) {
  if (slot->launch_countdown == kMarkerFrames) {
    slot->flash_x = slot->x.get();
    slot->flash_y = slot->y.get();
  } else if (slot->launch_countdown == 1) {
    FollowShotFlash(slot);
  }
  const gp<SpriteCommand> marker =
      DrawSprite(c, slot->flash_sprite + kFramesPerDirection * direction.row, slot->flash_x, slot->flash_y,
                 kShotFlashLayer);
  MirrorSprite(marker, direction.flip);
  FlagSprite(c, marker, kMarkerMode);
  slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
  if (slot->launch_countdown != 0) return;
  if (const gp<HitShape> box = FirstShotBox(slot)) {
    box->params.position = slot.address() + offsetof(ShotSlot, x);
    const uint32_t sizes = ShotLevelEntry(c, sym::PatternHitBoxA, slot->level, slot->member, 8);
    SizeShotBox(box, ShotEntryWord(sizes, 0), ShotEntryWord(sizes, 1), slot->damage);
    box->params.copy_word = 0;
  }
}

uint32_t Fly(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    slot->started = 1;
    slot->state = kShotFlying;
    slot->launch_countdown = kMarkerFrames;
  }

  const PathPoint previous = EvalPath(c, slot, slot->path_t);
  const int32_t t = AddWrap(slot->path_t.get(), slot->speed / 16 / 2);
  slot->path_t = t;
  if (t > kPathEnd) {
    if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 0;
    slot->started = 0;
    slot->routine = c.Address(sym::BreakStageObjectA);
    return 1;
  }

  // On a curve the object sits on its path and faces along it; without one
  // it flies straight on with its side's drift.
  const PathPoint current = EvalPath(c, slot, t);
  if (current.curve) {
    slot->x = WholeToFixed(current.x);
    slot->y = WholeToFixed(current.y);
    slot->heading = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, WholeToFixed(current.x),
                                                          WholeToFixed(current.y), WholeToFixed(previous.x),
                                                          WholeToFixed(previous.y)));
  } else {
    DriftShot(c, slot);
    SetShotVelocity(c, slot, slot->speed, static_cast<uint32_t>(slot->heading.get()));
    slot->y = AddWrap(slot->y.get(), slot->vy.get());
    slot->x = AddWrap(slot->x.get(), slot->vx.get());
  }

  const ShotDirection direction = ShotDirectionOf(c, slot->heading);
  if (slot->launch_countdown != 0) DrawMarker(c, slot, direction);

  // The entry takes contacts every other frame.
  if (const gp<HitEntry> body = ShotBodyOf(slot)) {
    const uint8_t phase = static_cast<uint8_t>((slot->hit_phase - 1) & 1);
    slot->hit_phase = phase;
    body->enabled = phase;
  }
  if (slot->y >= kFieldFloor) return 0;

  StepShotFlightFrame(slot, kLastFlightFrame);
  const uint32_t frame = static_cast<uint32_t>(slot->frame);
  const uint32_t offset = kFramesPerDirection * direction.row - frame + kBodyFrameBias;
  MirrorSprite(DrawSprite(c, ShotSpriteBase(c, sym::BodySpriteBase, slot->sprite_set) + offset, slot->x, slot->y,
                          kShotLayer),
               direction.flip);
  if (((Word(c, sym::StageFrameCounter).get() + slot->player + frame) & 1) != 0) {
    const gp<SpriteCommand> glow =
        DrawSprite(c, ShotSpriteBase(c, sym::GlowSpriteBase, slot->sprite_set) + offset, slot->x, slot->y, kShotLayer);
    MirrorSprite(glow, direction.flip);
    FlagSprite(c, glow, slot->level > kLastBrightGlowPattern ? kDimGlowMode : kGlowMode, kGlowColour);
  }
  return 1;
}

// The lock word that the object's option shares with its neighbour, 0 for
// an option number past the block's two words.
uint32_t OptionLockOf(const GuestContext& c, gp<ShotSlot> slot) {
  const int32_t word = OptionLinkOf(slot)->option_index / 2;
  if (word < 0 || word >= static_cast<int32_t>(kType3LockWords)) return 0;
  return Type3BlockOf(c, slot->player)->lock[word];
}

uint32_t Hit(GuestContext& c, gp<HitReport> report, uint32_t, gp<ShotSlot> slot) {
  if (slot->state == kShotFlying) {
    c.Call(sym::AwardHitScore, report.address(), slot->player_record.get(), static_cast<uint32_t>(slot->level));
    slot->hit_points = SubWrap(slot->hit_points.get(), static_cast<int32_t>(report->value.get()));
    if (slot->hit_points <= 0) {
      // Destroyed on its option's lock target: marked.
      const uint32_t lock = OptionLockOf(c, slot);
      if (lock == report->other_entry.get()) slot->mark = lock;
      if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 0;
      slot->started = 0;
      slot->routine = c.Address(sym::BreakStageObjectA);
    }
  }
  if (slot->state != kShotSpent && slot->hit_effect == 0) {
    slot->hit_effect = kSparked;
    if ((Word(c, sym::StageFrameCounter).get() & 1) == 0) {
      const int32_t turn = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, static_cast<uint32_t>(kSparkTurns)));
      const int32_t direction = AddWrap(slot->heading.get(), kSparkTurnStep * turn - kSparkTurnBias);
      const int32_t x =
          AddWrap(slot->x.get(), WholeToFixed(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kSparkScatter))));
      const int32_t y =
          AddWrap(slot->y.get(), WholeToFixed(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kSparkScatter))));
      SpawnShotEffect(c, ShotEffect{kSparkKind, x, y, static_cast<uint32_t>(direction), kSparkSpread});
    }
  }
  return 1;
}

// The break-up's first frame: out of collision (or, while the side holds a
// lock, in it with the pattern's break power), slowed and jittered.
void BeginBreak(GuestContext& c, gp<ShotSlot> slot, const BreakLook& look) {
  const gp<HitEntry> body = ShotBodyOf(slot);
  if (body) body->enabled = 0;
  const int32_t r = static_cast<int32_t>(ShotRandomDraw(c) % 10);
  slot->speed = slot->speed / kBreakSlowdown;
  slot->started = 1;
  const uint32_t heading = static_cast<uint32_t>(AddWrap(slot->heading.get(), 2 * r - 8)) & kAngleMask;
  SetShotVelocity(c, slot, slot->speed, heading);
  slot->state = kShotSpent;
  slot->frame = 0;
  slot->countdown = 0;
  slot->reload = 0;
  if (SideHoldsLock(c, slot)) {
    if (const gp<HitShape> box = FirstShotBox(slot)) {
      const DataSymbol power = slot->mark != 0 ? sym::PatternMarkedPowerA : sym::PatternBreakPowerA;
      box->params.value = Word(c, power, slot->level).get();
    }
    if (body) body->enabled = 1;
  }
  if (look.sounds && OptionLinkOf(slot)->option_index == 0) {
    be<uint32_t>& hold = Word(c, sym::StageUnitABreakSoundCooldown);
    if (hold == 0) {
      hold = kBreakSoundHold;
      PlayShotSound(c, slot->player, kBreakSound);
    }
  }
}

void DrawFadingFrame(GuestContext& c, gp<ShotSlot> slot, uint32_t id) {
  if ((slot->frame & 1) != 0) return;
  const uint32_t fade = static_cast<uint32_t>(kFadeFrames - slot->frame) * kFadeStep;
  FlagSprite(c, DrawSprite(c, id, slot->x, slot->y, kShotDebrisLayer), kAdditivePattern | fade << kFadeShift);
}

uint32_t Break(GuestContext& c, gp<ShotSlot> slot) {
  const BreakLook& look = BreakLookOfBuild();
  if (slot->started == 0) BeginBreak(c, slot, look);

  slot->x = AddWrap(slot->x.get(), slot->vx.get());
  slot->y = AddWrap(slot->y.get(), slot->vy.get());
  const uint32_t id = ShotSpriteBase(c, sym::BreakSpriteBase, slot->sprite_set) + static_cast<uint32_t>(slot->frame);
  if (slot->mark == 0) {
    DrawFadingFrame(c, slot, id);
  } else {
    FlagSprite(c, DrawSprite(c, kBreakSprite, slot->x, slot->y, kShotDebrisLayer), kBreakMarkMode,
               slot->level < kFirstStrongMarkPattern ? look.weak_mark : look.strong_mark);
    DrawFadingFrame(c, slot, id);
    FlagSprite(c, DrawSprite(c, kBreakGlowSprite, slot->x, slot->y, kShotDebrisLayer), kBreakGlowMode, look.glow);
  }

  slot->countdown = static_cast<int8_t>(slot->countdown - 1);
  if (slot->countdown < 0) {
    if (slot->frame == 1) {
      if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 0;
    }
    slot->countdown = static_cast<int8_t>(slot->reload);
    slot->frame = static_cast<int8_t>(slot->frame + 1);
    if (slot->frame > look.last_frame) return 0;
  }
  return 1;
}

}  // namespace stage_unit_a_objects

XRT_GUEST_ROUTINE(sym::StartStageObjectA, stage_unit_a_objects::Start);
ORVANE_ROUTINE_VERSIONS(sym::FlyStageObjectA, &BuildDescriptor::stage_unit_a, &stage_unit_a_objects::Fly, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::HitStageObjectA, &BuildDescriptor::stage_unit_a, &stage_unit_a_objects::Hit, kNotBuilt);
XRT_GUEST_ROUTINE(sym::BreakStageObjectA, stage_unit_a_objects::Break);

}  // namespace orvane::module
