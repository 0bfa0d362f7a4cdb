// `StageUnitC`, the objects the type-3 options send off: four groups of
// sixteen per side (side x 4 + the firing option's sub-group). An object
// leaves from its option's anchor, whose place its box follows for two
// frames; it flies straight on, or, when the pattern bends it, turns and
// speeds up toward the point (owner's x, 480) while easing toward the
// anchor's x; with its hit points gone it breaks up with three sparks, a
// sound and eight break-up steps.
//
//   [spawn]   SpawnStageObjectsC
//   [flight]  StartStageObjectC, FlyStageObjectC
//   [hits]    HitStageObjectC, BreakStageObjectC
//   [pool]    StepStageUnitC (the table is cleared by the stage-object reset)

#include "generated/module/players/stage_unit_c.h"

#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/scatter_burst_effect.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_flight_phases.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace stage_unit_c {

constexpr uint32_t kGroupsPerSide = 4;
constexpr int32_t kCapWithTwoPlayers = 8;
constexpr int32_t kLastCycle = 3, kLastVariant = 13;
constexpr uint8_t kAnimationReload = 3;
constexpr int8_t kLastFlightFrame = 3;
constexpr uint32_t kFramesPerDirection = 4;

// The contact values in percent of the pattern's: while anchored and after.
constexpr uint32_t kStraightAnchoredPercent = 400, kStraightFlightPercent = 150;

constexpr int32_t kStartExtent = 16;
constexpr int8_t kAnchoredFrames = 2;
constexpr uint32_t kAnchoredBoxWord = 1;

// The bend: toward (owner x, 480.0), 12 units a frame, the speed term
// growing by 6 while below 161, 2.0 a frame of lift and a sixteenth of the
// way toward the anchor's x.
constexpr int32_t kBendPointY = 480 * kUnit;
constexpr uint32_t kBendTurn = 12;
constexpr int32_t kLastGrowingTerm = 160, kTermGrowth = 6, kBendSpeedBias = 32;
constexpr int32_t kBendLift = 2 * kUnit;
constexpr int32_t kAnchorPull = 16;
// A straight object flies at its base speed plus this term.
constexpr int32_t kStraightTerm = 96;

constexpr int32_t kFieldTop = -24 * kUnit, kFieldBottom = 344 * kUnit;
constexpr int32_t kFieldLeft = -24 * kUnit, kFieldRight = 264 * kUnit;

constexpr uint32_t kBendColour = 0x00FFFF80;
constexpr uint32_t kTrailMode = 0x02234000, kBendTrailMode = 0x02238000;
constexpr uint32_t kTrailColour = 0x00008060, kBendTrailColour = 0x00008080;
constexpr uint32_t kGlowSprite = 388;
constexpr uint32_t kGlowMode = 0x02212000, kBendGlowMode = 0x02216000;
constexpr uint32_t kGlowColour = 0x00007050, kBendGlowColour = 0x00002080;

constexpr int32_t kHalfTurn = 256;
constexpr uint32_t kSparks = 3;
constexpr uint32_t kBreakBendColour = 0x001080FF;
constexpr uint32_t kBreakGlowSprite = 403, kLowPatternBreakGlowSprite = 393;
constexpr uint32_t kLastLowPattern = 3;
constexpr uint32_t kAnchoredBreakGlowStep = 10, kBreakGlowStep = 5;
constexpr ShotSound kBreakSound{85, 22, 17};

// The anchor of an object: the place of the option its link names in the
// side's type-3 block.
gp<OptionEntry> AnchorOf(const GuestContext& c, gp<ShotSlot> slot) {
  const gp<OptionLink> link(slot->option_link.get());
  const uint32_t k = static_cast<uint32_t>(link->option_index.get());
  return gp<OptionEntry>(Type3BlockOf(c, slot->player).address() + static_cast<uint32_t>(sizeof(OptionEntry)) * k);
}

// The contact values of a new object: four times the pattern's while
// anchored and one and a half times after when it flies straight, the
// pattern's own when it bends (32-bit unsigned arithmetic).
void SetContactValues(gp<ShotSlot> slot, uint32_t values) {
  if (slot->bends != 0) {
    SetShotDamage(slot, values);
    return;
  }
  const uint32_t v = static_cast<uint32_t>(ShotEntryWord(values, 0));
  slot->launch_damage = static_cast<int32_t>(v * kStraightAnchoredPercent / 100u);
  slot->damage = static_cast<int32_t>(v * kStraightFlightPercent / 100u);
  slot->hit_points = ShotEntryWord(values, 1);
}

}  // namespace stage_unit_c

// ---- [spawn] ----------------------------------------------------------------

namespace stage_unit_c {

// The spawn. The common build's (`kNamedSide`) takes its group's side from
// the request, with the option's link a word further on, examines its groups
// of 24, keeps the slots' caps with two players in play and also gives the
// side to the shape; the collision list is the owner's side in every build.
template <bool kNamedSide>
uint32_t SpawnObjects(GuestContext& c, gp<ShotRequest> request) {
  const ShotUnitShape& shape = kNamedSide ? kWideStageUnitCShape : kStageUnitCShape;
  const gp<OwnerBlockShotRequest> named(request.address());
  const int32_t side = kNamedSide ? static_cast<int32_t>(request->owner_side.get())
                                  : static_cast<int8_t>(PlayerBlock(request->player_record)->number);
  const uint32_t link = kNamedSide ? named->option_link.get() : request->option_link.get();
  const int64_t group_index = static_cast<int64_t>(kGroupsPerSide) * side + request->member.get();
  const uint32_t p = request->level;
  // A group past the table places nothing.
  if (group_index < 0 || group_index >= shape.groups) return 1;
  const ShotGroup group = ShotGroupOf(c, shape, static_cast<uint32_t>(group_index));
  const int32_t n = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::StageUnitCSlotCounts) + p));

  // The group keeps one slot counter: a pattern of more slots places its
  // first slot only.
  auto cap = [&](uint32_t i) {
    const int32_t own = ShotEntryHalf(ShotLevelEntry(c, sym::StageUnitCSpeeds, p, i, 4), 1);
    return kNamedSide ? own : CappedShotLimit(c, own, kCapWithTwoPlayers);
  };
  const ShotPicks picks = SearchShotSlots(group, n, cap);
  const int32_t cycle = AdvanceShotCounter(group.variant(0), kLastCycle);
  const int32_t variant = AdvanceShotCounter(group.phase(), kLastVariant);

  for (uint32_t i = 0; i < picks.members; ++i) {
    if (picks.slot[i] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[i]));
    slot->option_link = link;
    TakeShotSlot(group, slot, i, cycle, Word(c, sym::StageUnitCVariants, static_cast<uint32_t>(variant)).get(),
                 ShotLevelEntry(c, sym::StageUnitCSpriteSets, p, i, 8), request);
    slot->countdown = static_cast<int8_t>(kAnimationReload);
    slot->reload = kAnimationReload;
    slot->level = static_cast<uint8_t>(p);

    PlaceTurnedShot(c, slot, request, ShotLevelEntry(c, sym::StageUnitCOffsets, p, i, 12));
    const uint32_t heading = static_cast<uint16_t>(request->heading.get()) & kAngleMask;
    slot->speed_term = 0;
    slot->heading = static_cast<int32_t>(heading);
    const int32_t speed = ShotEntryHalf(ShotLevelEntry(c, sym::StageUnitCSpeeds, p, i, 4), 0);
    slot->speed = speed;
    // An object fired below the option unit's charge threshold bends.
    slot->bends = static_cast<int16_t>(request->low_charge.get());
    SetContactValues(slot, ShotLevelEntry(c, sym::StageUnitCValues, p, i, 8));
    SetShotVelocity(c, slot, speed, heading);

    AttachShotBody(c, slot, 0, sym::HitStageObjectC, sym::StartStageObjectC);
    // A full registry gives no entry: the slot goes back free and uncounted
    // rather than flying without one.
    if (!slot->body) {
      GiveBackShotSlot(group, slot, i);
      continue;
    }
    const gp<HitShape> box = FetchShotBox(slot);
    if (kNamedSide) {
      slot->player = static_cast<uint8_t>(side);
      if (box) gp<LongHitShape>(box.address())->side = static_cast<uint32_t>(side);
    }
    slot->mark = 0;
  }
  return 1;
}

}  // namespace stage_unit_c

// ---- [flight] ---------------------------------------------------------------

uint32_t StartStageObjectC(GuestContext& c, gp<ShotSlot> slot) {
  using namespace stage_unit_c;
  if (const gp<HitShape> box = FirstShotBox(slot)) {
    SizeShotBox(box, kStartExtent, kStartExtent, slot->launch_damage);
    box->params.position = slot.address() + offsetof(ShotSlot, flash_x);
    box->params.copy_word = kAnchoredBoxWord;
  }
  if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 1;
  slot->started = 0;
  slot->routine = c.Address(sym::FlyStageObjectC);
  slot->flash_y = slot->y.get();
  slot->flash_x = slot->x.get();
  return 1;
}

namespace stage_unit_c {

// The two anchored frames: the box sits on the anchor; as they end it moves
// onto the object with the pattern's size and the flight's contact value.
void FollowAnchor(const GuestContext& c, gp<ShotSlot> slot) {
  const gp<OptionEntry> anchor = AnchorOf(c, slot);
  slot->flash_x = anchor->x.get();
  slot->flash_y = anchor->y.get();
  slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
  if (slot->launch_countdown != 0) return;
  if (const gp<HitShape> box = FetchShotBox(slot)) {
    box->params.position = slot.address() + offsetof(ShotSlot, x);
    SizeShotFlightBox(c, sym::StageUnitCExtents, slot, box);
    box->params.copy_word = 0;
  }
}

void Steer(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->bends == 0) {
    if (slot->speed_term <= kStraightTerm) {
      slot->speed_term = kStraightTerm;
      SetShotVelocity(c, slot, AddWrap(slot->speed.get(), kStraightTerm), static_cast<uint32_t>(slot->heading.get()));
    }
    return;
  }
  const uint32_t target = c.Call<uint32_t>(sym::AngleStep, PlayerBlock(slot->player_record).x().get(), kBendPointY,
                                           slot->x.get(), slot->y.get());
  slot->heading = static_cast<int32_t>(
      c.Call<uint32_t>(sym::TurnAngleToward, target, static_cast<uint32_t>(slot->heading.get()), kBendTurn));
  if (slot->speed_term <= kLastGrowingTerm) slot->speed_term = slot->speed_term + kTermGrowth;
  const int32_t speed = AddWrap(AddWrap(slot->speed_term.get(), slot->speed.get()), kBendSpeedBias);
  SetShotVelocity(c, slot, speed, static_cast<uint32_t>(slot->heading.get()));
  slot->vy = SubWrap(slot->vy.get(), kBendLift);
  slot->x = AddWrap(slot->x.get(), SubWrap(AnchorOf(c, slot)->x.get(), slot->x.get()) / kAnchorPull);
}

bool InsideField(int32_t x, int32_t y) {
  return y < kFieldBottom && y > kFieldTop && x < kFieldRight && x > kFieldLeft;
}

void DrawFlight(GuestContext& c, gp<ShotSlot> slot) {
  const bool bends = slot->bends != 0;
  const ShotDirection d = ShotDirectionOf(c, slot->heading);
  const uint32_t turned = d.flip << kTopBitsShift;
  const uint32_t sprite = ShotSpriteBase(c, sym::StageUnitCFlightSprites, slot->sprite_set) +
                          kFramesPerDirection * d.row + static_cast<uint32_t>(slot->frame);
  const int32_t x = slot->x, y = slot->y;
  const gp<SpriteCommand> body = DrawSprite(c, sprite, x, y, kShotLayer);
  MirrorSprite(body, d.flip);
  if (body && bends) body->colour = kBendColour;

  const int32_t trail_x = SubWrap(x, MulWrap(2, slot->vx.get()));
  const int32_t trail_y = SubWrap(y, MulWrap(2, slot->vy.get()));
  FlagSprite(c, DrawSprite(c, sprite, trail_x, trail_y, kShotLayer), turned | (bends ? kBendTrailMode : kTrailMode),
             bends ? kBendTrailColour : kTrailColour);
  FlagSprite(c, DrawSprite(c, kGlowSprite, trail_x, trail_y, kShotLayer), turned | (bends ? kBendGlowMode : kGlowMode),
             bends ? kBendGlowColour : kGlowColour);
}

}  // namespace stage_unit_c

uint32_t FlyStageObjectC(GuestContext& c, gp<ShotSlot> slot) {
  using namespace stage_unit_c;
  if (slot->started == 0) {
    slot->state = kShotFlying;
    slot->started = 1;
    slot->launch_countdown = kAnchoredFrames;
  }
  if (slot->launch_countdown != 0) FollowAnchor(c, slot);
  Steer(c, slot);

  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  const int32_t x = AddWrap(AddWrap(slot->x.get(), slot->vx.get()),
                            static_cast<int32_t>(Word(c, sym::SideStepX, slot->player).get()));
  slot->y = y;
  slot->x = x;
  if (!InsideField(x, y)) return 0;

  StepShotFlightFrame(slot, kLastFlightFrame);
  DrawFlight(c, slot);
  return 1;
}

// ---- [flight of the slot units' homing shots] --------------------------------
//
// In the first character's normal module the shot belongs to a unit (its
// byte +1): it homes on the unit's slot in the player record instead of the
// player, waits ten frames on its work slot, and is drawn with a trail of
// four copies of its body (behind a straight shot, a dimmer trail with a
// glow beside each copy) rather than the tint and one copy.
namespace stage_unit_c {

constexpr int8_t kHomingAnchoredFrames = 10;
constexpr uint32_t kTrailCopies = 4;
constexpr uint32_t kTrailLayer = 149;
constexpr uint32_t kHomingTrailFade = 128, kHomingTrailFadeStep = 8;
constexpr uint32_t kStraightTrailFade = 64, kStraightTrailFadeStep = 2;
constexpr uint32_t kStraightGlowFade = 32, kStraightGlowFadeStep = 4;
constexpr uint32_t kSlotTrailColour = 0x00807090, kSlotGlowColour = 0x00204080;

void SteerToSlot(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->bends == 0) {
    if (slot->speed_term <= kStraightTerm) {
      slot->speed_term = kStraightTerm;
      SetShotVelocity(c, slot, AddWrap(slot->speed.get(), kStraightTerm), static_cast<uint32_t>(slot->heading.get()));
    }
    return;
  }
  const int32_t slot_x = gp<SlotPlayerRecord>(slot->player_record.get())->slot(slot->player).x.get();
  const uint32_t target = c.Call<uint32_t>(sym::AngleStep, slot_x, kBendPointY, slot->x.get(), slot->y.get());
  slot->heading = static_cast<uint16_t>(
      c.Call<uint32_t>(sym::TurnAngleToward, target, static_cast<uint32_t>(slot->heading.get()), kBendTurn));
  if (slot->speed_term <= kLastGrowingTerm) slot->speed_term = slot->speed_term + kTermGrowth;
  const int32_t speed = AddWrap(AddWrap(slot->speed_term.get(), slot->speed.get()), kBendSpeedBias);
  SetShotVelocity(c, slot, speed, static_cast<uint32_t>(slot->heading.get()) & kAngleMask);
  slot->vy = SubWrap(slot->vy.get(), kBendLift);
  slot->x = AddWrap(slot->x.get(), SubWrap(AnchorOf(c, slot)->x.get(), slot->x.get()) / kAnchorPull);
}

void DrawSlotFlight(GuestContext& c, gp<ShotSlot> slot) {
  const bool homing = slot->bends != 0;
  const ShotDirection d = ShotDirectionOf(c, slot->heading);
  const uint32_t turned = d.flip << kTopBitsShift;
  const uint32_t sprite = ShotSpriteBase(c, sym::StageUnitCFlightSprites, slot->sprite_set) +
                          kFramesPerDirection * d.row + static_cast<uint32_t>(slot->frame);
  const int32_t x = slot->x, y = slot->y, vx = slot->vx, vy = slot->vy;
  MirrorSprite(DrawSprite(c, sprite, x, y, kShotLayer), d.flip);
  for (uint32_t n = 0; n < kTrailCopies; ++n) {
    // A homing shot's copies sit 1 to 4 steps behind it, a straight one's 2 to 5.
    const int32_t k = static_cast<int32_t>(n) + (homing ? 1 : 2);
    const int32_t tx = SubWrap(x, MulWrap(k, vx)), ty = SubWrap(y, MulWrap(k, vy));
    if (homing) {
      const uint32_t fade = kHomingTrailFade - kHomingTrailFadeStep * n;
      FlagSprite(c, DrawSprite(c, sprite, tx, ty, kTrailLayer), turned | fade << kFadeShift | kAdditivePatternB,
                 kSlotTrailColour);
    } else {
      const uint32_t fade = kStraightTrailFade - kStraightTrailFadeStep * n;
      const uint32_t glow = kStraightGlowFade - kStraightGlowFadeStep * n;
      FlagSprite(c, DrawSprite(c, sprite, tx, ty, kShotLayer), turned | fade << kFadeShift | kAdditivePatternB,
                 kSlotTrailColour);
      FlagSprite(c, DrawSprite(c, kGlowSprite, tx, ty, kShotLayer), turned | glow << kFadeShift | kAdditivePattern,
                 kSlotGlowColour);
    }
  }
}

uint32_t StepHomingShot(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    slot->launch_countdown = kHomingAnchoredFrames;
    slot->started = 1;
    slot->state = kShotFlying;
  }
  if (slot->launch_countdown != 0) FollowAnchor(c, slot);
  SteerToSlot(c, slot);

  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  const int32_t x = AddWrap(AddWrap(slot->x.get(), static_cast<int32_t>(Word(c, sym::SideStepX, slot->player).get())),
                            slot->vx.get());
  slot->y = y;
  slot->x = x;
  if (!InsideField(x, y)) return 0;

  StepShotFlightFrame(slot, kLastFlightFrame);
  DrawSlotFlight(c, slot);
  return 1;
}

}  // namespace stage_unit_c

// ---- [hits] -----------------------------------------------------------------

uint32_t HitStageObjectC(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ShotSlot> slot) {
  return TakeShotHit(c, hit, slot, sym::BreakStageObjectC, ShotAward::kMarked);
}

namespace stage_unit_c {

// The break-up's first frame: a bending object slows to half and breaks in
// one-frame steps; a straight one breaks in two-frame steps, at twice its
// speed (half in the modules whose break-up halves it on both paths) and,
// once off its anchor, turned back. Then the debris heading, the sparks and
// the sound.
template <bool kHalvesStraight>
void StartBreakUp(GuestContext& c, gp<ShotSlot> slot) {
  constexpr int32_t kSlowdown = 2;
  const bool bends = slot->bends != 0;
  int32_t divisor = kSlowdown;
  if (!bends) {
    if (!kHalvesStraight) {
      slot->speed = MulWrap(slot->speed.get(), 2);
      divisor = 1;
    }
    if (slot->launch_countdown == 0) {
      slot->heading = static_cast<int32_t>(static_cast<uint32_t>(slot->heading - kHalfTurn) & kAngleMask);
    }
  }
  StartShotDebris(c, slot, divisor, ShotRandomDraw(c));
  if (!bends) {
    slot->countdown = 1;
    slot->reload = 1;
  }
  for (uint32_t k = 0; k < kSparks; ++k) {
    const uint32_t s1 = ShotRandomDraw(c);
    const uint32_t s2 = ShotRandomDraw(c);
    SpawnShotSpark(c, slot, static_cast<int32_t>(s1 % 25) - 12, static_cast<int32_t>(s2 % 9), k + 1 == kSparks);
  }
  if (KillGate(c) == 0) {
    KillGate(c) = kShotGateHold;
    PlayShotSound(c, slot->player, kBreakSound);
  }
}

template <bool kHalvesStraight>
uint32_t BreakUp(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) StartBreakUp<kHalvesStraight>(c, slot);
  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  slot->x = x;
  slot->y = y;
  const gp<SpriteCommand> body = DrawSprite(
      c, ShotSpriteBase(c, sym::StageUnitCBreakSprites, slot->sprite_set) + static_cast<uint32_t>(slot->frame), x, y,
      kShotDebrisLayer);
  uint32_t glow = kBreakGlowSprite;
  if (slot->bends != 0) {
    if (body) body->colour = kBreakBendColour;
  } else {
    glow = (slot->level > kLastLowPattern ? kBreakGlowSprite : kLowPatternBreakGlowSprite) +
           (slot->launch_countdown != 0 ? kAnchoredBreakGlowStep : kBreakGlowStep);
  }
  FlagSprite(c, DrawSprite(c, glow, x, y, kShotDebrisLayer), kShotGlowMode);
  return StepShotDebrisFrame(slot) ? 1 : 0;
}

}  // namespace stage_unit_c

// ---- [pool] -----------------------------------------------------------------

const ShotUnitShape& StageUnitCShapeOfBuild() {
  return Build().stage_unit_c == StageUnitCVersion::kWideGroups ? kWideStageUnitCShape : kStageUnitCShape;
}
void StepStageUnitC(GuestContext& c) { WalkShotPool(c, StageUnitCShapeOfBuild()); }

static_assert(kStageUnitCShape.next_slot_offset() == 2628 && kStageUnitCShape.variants_offset() == 2632 &&
              kStageUnitCShape.phase_offset() == 2636 && kStageUnitCShape.in_use_offset() == 2640 &&
              8 * kStageUnitCShape.group_size == 21152);
static_assert(kWideStageUnitCShape.next_slot_offset() == 3940 && kWideStageUnitCShape.variants_offset() == 3944 &&
              kWideStageUnitCShape.phase_offset() == 3948 && kWideStageUnitCShape.in_use_offset() == 3952 &&
              8 * kWideStageUnitCShape.group_size == 31648);

using stage_unit_c::BreakUp;
using stage_unit_c::SpawnObjects;
XRT_GUEST_ROUTINE(sym::StepStageUnitC, StepStageUnitC);
ORVANE_ROUTINE_VERSIONS(sym::SpawnStageObjectsC, &BuildDescriptor::stage_unit_c, &SpawnObjects<false>,
                        &SpawnObjects<true>, kNotBuilt, &SpawnObjects<false>);
XRT_GUEST_ROUTINE(sym::StartStageObjectC, StartStageObjectC);
// The third character's objects fly its homing flight.
ORVANE_ROUTINE_VERSIONS(sym::FlyStageObjectC, &BuildDescriptor::stage_unit_c, &FlyStageObjectC,
                        &stage_unit_c::StepHomingShot, &ambrel_flight_phases::HomingFlight, &FlyStageObjectC);
XRT_GUEST_ROUTINE(sym::HitStageObjectC, HitStageObjectC);
// The fourth character's modules break their objects up with their own
// burst effect. That effect's notes on how the first character's normal
// module differs (a wider ring, a brightness byte, a third sprite) fit no
// break-up of this unit: that module halves the speed on both paths of the
// break-up above and draws two sprites, and so it runs here.
ORVANE_ROUTINE_VERSIONS(sym::BreakStageObjectC, &BuildDescriptor::stage_unit_c, &BreakUp<false>, &BreakUp<true>,
                        &BreakUp<true>, &UpdateBurstEffect);

}  // namespace orvane::module
