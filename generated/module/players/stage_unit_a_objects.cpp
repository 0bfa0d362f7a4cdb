// The routines of the objects the type-3 options launch: the start, the
// flight along the option's path with its launch marker, the hit that scores
// and sparks, and the break-up that fades the object out.

#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_flight_phases.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/score_award.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/work_table_accessors.h"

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
    AwardHit(c, report, slot->player_record.get(), static_cast<uint32_t>(slot->level), slot.address() + 8,
             slot->launch_countdown != 0 ? 1u : 0u);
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

// ---- The slot units' curve shots -------------------------------------------
//
// In the first character's normal module a curve shot belongs to a unit
// (its byte +1), whose table B record holds its curve; a shot whose curve
// flag is clear flies straight and stays on its work slot's x. The launch
// flash lasts ten frames and trails the unit's slot, and the shot is drawn
// in layers: a halo that fades in while the unit's first list word is set,
// the body tinted by the halo level, the glow on alternate frames and an
// overlay by level.
constexpr int8_t kCurveFlashFrames = 10;
constexpr uint32_t kCurveFlashLayer = 151, kHaloLayer = 149, kOverlayLayer = 154;
constexpr uint8_t kHaloTop = 64, kHaloRise = 6, kHaloFall = 12;
constexpr uint32_t kHaloSprite = 403, kStraightMarkSprite = 397;
constexpr uint32_t kPlainOverlayMode = 0x02138000, kStraightMarkMode = 0x02214000;
constexpr uint32_t kPlainOverlayColour = 0x00808080, kStraightMarkColour = 0x00807030;
constexpr uint32_t kCurveOverlayColour = 0x00C0C0C0, kStraightOverlayColour = 0x005050E0;
constexpr uint32_t kCurveOverlayFade = 192, kStraightOverlayFade = 160;
constexpr uint32_t kBrightGlowFade = 255, kDimGlowFade = 192;
constexpr uint32_t kLastPlainOverlayLevel = 4;
constexpr uint32_t kFirstDimGlowLevel = 6;

gp<Type3OptionBlock> UnitRecordB(const GuestContext& c, gp<ShotSlot> shot) { return Type3BlockOf(c, shot->player); }
// The work slot the shot's descriptor names (its curve entry has the same
// number); the descriptor's number is taken as the record has four.
uint32_t CurveSlotNumber(gp<ShotSlot> shot) {
  return static_cast<uint32_t>(OptionLinkOf(shot)->option_index.get()) & (kOptionsPerSide - 1);
}
PlayerSlotRecord& UnitSlot(gp<ShotSlot> shot) {
  return gp<SlotPlayerRecord>(shot->player_record.get())->slot(shot->player);
}

struct CurvePoint {
  int32_t x, y;
};
CurvePoint CurveAt(GuestContext& c, gp<OptionPath> curve, int32_t t) {
  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> point = frame.Alloc<be<int32_t>>(2);
  EvaluateCurve(c, static_cast<uint32_t>(t), point.address(), curve);
  return {point->get(), gp<be<int32_t>>(point.address() + 4)->get()};
}

// A curve shot that has flown its path or been spent goes on as its own
// ending burst.
void EndCurveFlight(GuestContext& c, gp<ShotSlot> shot) {
  if (const gp<HitEntry> body = ShotBodyOf(shot)) body->enabled = 0;
  shot->started = 0;
  shot->routine = c.Address(sym::EndCurveShot);
}

// The flash trails the unit's slot after its first frame; as it ends the
// first shape (where the entry has one) moves onto the shot with its
// hand-over entry's sizes and the shot's value.
void DrawCurveFlash(GuestContext& c, gp<ShotSlot> shot, const ShotDirection& direction) {
  if (shot->launch_countdown == kCurveFlashFrames) {
    shot->flash_x = shot->x.get();
    shot->flash_y = shot->y.get();
  } else {
    shot->flash_x = AddWrap(shot->flash_x.get(), UnitSlot(shot).vx.get());
  }
  FlagSprite(c,
             DrawSprite(c, shot->flash_sprite + kFramesPerDirection * direction.row, shot->flash_x, shot->flash_y,
                        kCurveFlashLayer),
             direction.flip << kTopBitsShift | kMarkerMode);
  shot->launch_countdown = static_cast<int8_t>(shot->launch_countdown - 1);
  if (shot->launch_countdown > 0) return;
  if (const gp<HitShape> box = FirstShotBox(shot)) {
    box->params.position = shot.address() + offsetof(ShotSlot, x);
    const uint32_t sizes = ShotLevelEntry(c, sym::PatternHitBoxA, shot->level, shot->member, 8);
    SizeShotBox(box, ShotEntryWord(sizes, 0), ShotEntryWord(sizes, 1), shot->damage);
    box->params.copy_word = 0;
  }
}

void DrawCurveShot(GuestContext& c, gp<ShotSlot> shot, const ShotDirection& direction) {
  const uint32_t turned = direction.flip << kTopBitsShift;
  const uint32_t frame = static_cast<uint32_t>(shot->frame);
  const uint32_t offset = kFramesPerDirection * direction.row - frame + kBodyFrameBias;
  const uint32_t body_id = ShotSpriteBase(c, sym::BodySpriteBase, shot->sprite_set) + offset;
  const uint32_t glow_id = ShotSpriteBase(c, sym::GlowSpriteBase, shot->sprite_set) + offset;
  const int32_t x = shot->x, y = shot->y;
  const bool curve = shot->curve_flag != 0;

  if (UnitRecordB(c, shot)->lock[0].get() != 0) {
    if (shot->halo < kHaloTop) {
      shot->halo = shot->halo >= kHaloTop - kHaloRise ? kHaloTop : static_cast<uint8_t>(shot->halo + kHaloRise);
    }
    FlagSprite(c, DrawSprite(c, kHaloSprite, x, y, kHaloLayer), kAdditivePattern | uint32_t{shot->halo} << kFadeShift,
               Word(c, sym::CurveShotLevelColours, shot->level).get());
  } else if (shot->halo > 0) {
    shot->halo = shot->halo > kHaloFall ? static_cast<uint8_t>(shot->halo - kHaloFall) : 0;
  }

  const gp<SpriteCommand> body = DrawSprite(c, body_id, x, y, kShotLayer);
  if (body) {
    body->header = body->header.get() | turned;
    body->colour = Word(c, sym::StageUnitARampA, shot->halo).get();
  }
  if (((Word(c, sym::StageFrameCounter).get() + shot->player + frame) & 1) != 0) {
    const uint32_t fade = shot->level < kFirstDimGlowLevel ? kBrightGlowFade : kDimGlowFade;
    FlagSprite(c, DrawSprite(c, glow_id, x, y, kShotLayer), turned | kAdditivePattern | fade << kFadeShift,
               Word(c, sym::StageUnitARampB, shot->halo).get());
  }

  const gp<SpriteCommand> overlay = DrawSprite(c, body_id, x, y, kOverlayLayer);
  MirrorSprite(overlay, direction.flip);
  if (shot->level <= kLastPlainOverlayLevel) {
    FlagSprite(c, overlay, kPlainOverlayMode, kPlainOverlayColour);
    if (!curve) {
      FlagSprite(c, DrawSprite(c, kStraightMarkSprite, x, y, kOverlayLayer), kStraightMarkMode, kStraightMarkColour);
    }
  } else {
    const uint32_t fade = curve ? kCurveOverlayFade : kStraightOverlayFade;
    FlagSprite(c, overlay, kAdditivePattern | fade << kFadeShift, curve ? kCurveOverlayColour : kStraightOverlayColour);
  }
  FlagSprite(c, DrawSprite(c, glow_id, x, y, kOverlayLayer), turned | kGlowMode, kGlowColour);
}

uint32_t StepCurveShot(GuestContext& c, gp<ShotSlot> shot) {
  if (shot->started == 0) {
    shot->started = 1;
    shot->state = kShotFlying;
    shot->launch_countdown = kCurveFlashFrames;
  }
  const gp<Type3OptionBlock> record = UnitRecordB(c, shot);
  const uint32_t k = CurveSlotNumber(shot);
  const gp<OptionPath> curve(record.address() + offsetof(Type3OptionBlock, paths) + sizeof(OptionPath) * k);

  bool on_curve = false;
  if (shot->curve_flag != 0) {
    const bool active = curve->curve.get() == 1;
    CurvePoint from{};
    if (active) from = CurveAt(c, curve, shot->path_t);
    const int32_t t = AddWrap(shot->path_t.get(), shot->speed / 16 / 2);
    shot->path_t = t;
    if (t > kPathEnd) {
      EndCurveFlight(c, shot);
      return 1;
    }
    if (active) {
      const CurvePoint to = CurveAt(c, curve, t);
      shot->heading = static_cast<uint16_t>(c.Call<uint32_t>(sym::AngleStep, WholeToFixed(to.x), WholeToFixed(to.y),
                                                             WholeToFixed(from.x), WholeToFixed(from.y)));
      shot->x = WholeToFixed(to.x);
      shot->y = WholeToFixed(to.y);
      on_curve = true;
    }
  }
  if (!on_curve) {
    DriftShot(c, shot);
    SetShotVelocity(c, shot, shot->speed, static_cast<uint32_t>(shot->heading.get()) & kAngleMask);
    shot->y = AddWrap(shot->y.get(), shot->vy.get());
    shot->x = AddWrap(shot->x.get(), shot->vx.get());
  }

  const ShotDirection direction = ShotDirectionOf(c, shot->heading);
  if (shot->launch_countdown != 0) DrawCurveFlash(c, shot, direction);
  if (const gp<HitEntry> body = ShotBodyOf(shot)) {
    const uint8_t phase = static_cast<uint8_t>(~shot->hit_phase & 1);
    shot->hit_phase = phase;
    body->enabled = phase;
  }
  if (shot->y >= kFieldFloor) return 0;

  StepShotFlightFrame(shot, kLastFlightFrame);
  if (shot->halo != 0) shot->halo = static_cast<uint8_t>(shot->halo - 1);
  DrawCurveShot(c, shot, direction);
  // A straight shot keeps to its work slot's x.
  if (shot->curve_flag == 0) shot->x = record->options[k].x.get();
  return 1;
}

// A hit on a flying curve shot scores with the award's effect (shown while
// the halo is up) and spends the shot once its power is gone, marked when
// it fell on its pair's lock target. No spark.
uint32_t HitCurveShot(GuestContext& c, gp<HitRecord> report, uint32_t, gp<ShotSlot> shot) {
  if (shot->state == kShotFlying) {
    AwardHit(c, report, shot->player_record.get(), shot->level, shot.address() + offsetof(ShotSlot, x),
             shot->halo != 0 ? 1u : 0u);
    shot->hit_points = SubWrap(shot->hit_points.get(), report->damage.get());
    if (shot->hit_points <= 0) {
      const uint32_t lock = OptionLockOf(c, shot);
      if (lock == report->other_body.get()) shot->mark = lock;
      EndCurveFlight(c, shot);
    }
  }
  if (shot->state != kShotSpent && shot->hit_effect == 0) shot->hit_effect = kSparked;
  return 1;
}

}  // namespace stage_unit_a_objects

XRT_GUEST_ROUTINE(sym::StartStageObjectA, stage_unit_a_objects::Start);
// The third character's objects fly its curve flight.
ORVANE_ROUTINE_VERSIONS(sym::FlyStageObjectA, &BuildDescriptor::slot_unit_shots, &stage_unit_a_objects::Fly,
                        &ambrel_flight_phases::CurveFlight, &stage_unit_a_objects::StepCurveShot);
ORVANE_ROUTINE_VERSIONS(sym::HitStageObjectA, &BuildDescriptor::slot_unit_shots, &stage_unit_a_objects::Hit, kNotBuilt,
                        &stage_unit_a_objects::HitCurveShot);
XRT_GUEST_ROUTINE(sym::BreakStageObjectA, stage_unit_a_objects::Break);

}  // namespace orvane::module
