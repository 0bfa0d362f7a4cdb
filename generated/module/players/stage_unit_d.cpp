// `StageUnitD`, the shots the ship fires in ship type 3: a group of sixteen
// per side. They fly straight from the ship with a two-frame muzzle flash,
// mark what they hit for the side's ship-type-3 option unit, and burst into
// two sparks and eight break-up frames once their hit points are gone.
//
//   [spawn]   SpawnStageObjectsD
//   [flight]  StartStageObjectD, FlyStageObjectD, DrawStageObjectDFlash
//   [hits]    HitStageObjectD, BreakStageObjectD
//   [pool]    ResetStageUnitD, StepStageUnitD

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/stage_unit_d.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace stage_unit_d {

constexpr int32_t kCapWithTwoPlayers = 8;
// These bounds go to AdvanceShotCounter for the group's phase and spread. The spread value then
// indexes StageUnitDVariants, so raising kLastVariant needs a matching entry in that table.
constexpr int32_t kLastCycle = 7, kLastVariant = 13;
constexpr uint8_t kAnimationReload = 3;
constexpr int32_t kStartExtent = 16;
// Headings count 512 steps to the turn: 0 to 255 draw plain, 256 to 511 draw mirrored.
constexpr int32_t kHalfTurn = 256;

constexpr uint32_t kTrailColour = 0x00404080;
constexpr uint32_t kGlowColour = 0x00102080;
constexpr uint32_t kBreakColour = 0x00808080;
constexpr uint32_t kFlashGlowMode = 0x0221E000;
constexpr uint32_t kBreakMode = 0x0223C000;
constexpr uint32_t kFlashGlowSprite = 401;
constexpr uint32_t kBreakGlowSprite = 413;
constexpr int32_t kGlowRise = 2 * kUnit;
constexpr ShotSound kLaunchSound{83, 14, 16};
constexpr ShotSound kBreakSound{84, 22, 17};

// The shots heading into the second half turn are drawn mirrored.
uint32_t MirrorOf(gp<ShotSlot> slot) { return slot->heading >= kHalfTurn ? 1 : 0; }

}  // namespace stage_unit_d

// ---- [spawn] ----------------------------------------------------------------

uint32_t SpawnStageObjectsD(GuestContext& c, gp<ShotRequest> request) {
  using namespace stage_unit_d;
  const uint32_t side = static_cast<uint32_t>(static_cast<int32_t>(PlayerBlock(request->player_record)->number));
  const ShotGroup group = ShotGroupOf(c, kStageUnitDShape, side);
  const uint32_t p = request->level;
  // The count is a signed byte, so a table value of 0x80 or above reaches the slot search as a
  // negative number.
  const int32_t n = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::StageUnitDSlotCounts) + p));
  // Both gates are sampled before the loop and decide the launch sound alone. Shots are placed
  // whether or not the gates are open.
  const bool gates_open = LaunchGate(c) == 0 && KillGate(c) == 0;

  // The group keeps one slot counter and one frame selector: a pattern of
  // more slots places its first slot only.
  auto cap = [&](uint32_t i) {
    // A speed entry is four bytes: halfword 0 is the speed read in the loop below, halfword 1 is
    // the shot limit used here.
    return CappedShotLimit(c, ShotEntryHalf(ShotLevelEntry(c, sym::StageUnitDSpeeds, p, i, 4), 1),
                           kCapWithTwoPlayers);
  };
  const ShotPicks picks = SearchShotSlots(group, n, cap);
  // Both counters advance once per call, before any slot is checked, so they move on even when no
  // shot is placed. The shots of one call share the same cycle and variant.
  const int32_t cycle = AdvanceShotCounter(group.phase(), kLastCycle);
  const int32_t variant = AdvanceShotCounter(group.spread(), kLastVariant);

  bool sounded = false;
  for (uint32_t k = 0; k < picks.members; ++k) {
    // A negative pick means no slot was found for this member; the remaining members are still
    // tried.
    if (picks.slot[k] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[k]));
    ClaimShotSlot(group, slot, k, cycle, Word(c, sym::StageUnitDVariants, static_cast<uint32_t>(variant)).get(),
                  ShotLevelEntry(c, sym::StageUnitDSpriteSets, p, k, 8), request);
    slot->countdown = static_cast<int8_t>(kAnimationReload);
    slot->reload = kAnimationReload;
    slot->level = static_cast<uint8_t>(p);

    // An offset entry is three words: x offset, y offset and heading. The position is relative to
    // the request's, and the additions wrap on overflow.
    const uint32_t offsets = ShotLevelEntry(c, sym::StageUnitDOffsets, p, k, 12);
    slot->x = AddWrap(request->x.get(), ShotEntryWord(offsets, 0));
    slot->y = AddWrap(request->y.get(), ShotEntryWord(offsets, 1));
    // Masking brings a negative table heading into the turn: -16 becomes 496, which MirrorOf then
    // treats as the second half.
    const uint32_t heading = static_cast<uint32_t>(ShotEntryWord(offsets, 2)) & kAngleMask;
    slot->heading = static_cast<int32_t>(heading);
    const int32_t speed = ShotEntryHalf(ShotLevelEntry(c, sym::StageUnitDSpeeds, p, k, 4), 0);
    slot->speed = speed;
    SetShotDamage(slot, ShotLevelEntry(c, sym::StageUnitDValues, p, k, 8));
    SetShotVelocity(c, slot, speed, heading);

    AttachShotBody(c, slot, 0, sym::HitStageObjectD, sym::StartStageObjectD);
    // The slot has to be claimed before a body can be attached to it, so a failed attachment must
    // undo the claim or the slot would stay taken without a working shot. The counters advanced
    // above are not rolled back.
    if (!slot->body) {
      GiveBackShotSlot(group, slot, k);
      continue;
    }
    FetchShotBox(slot);

    // This sits after the body check, so a call whose shots all fail stays silent and leaves the
    // gate alone. Several shots placed together give one sound.
    if (gates_open && !sounded) {
      LaunchGate(c) = kShotGateHold;
      PlayShotSound(c, side, kLaunchSound);
      sounded = true;
    }
  }
  return 1;
}

// ---- [flight] ---------------------------------------------------------------

uint32_t StartStageObjectD(GuestContext& c, gp<ShotSlot> slot) {
  using namespace stage_unit_d;
  if (const gp<HitShape> box = FetchShotBox(slot)) {
    SizeShotBox(box, kStartExtent, kStartExtent, slot->launch_damage);
    // The box stores an address inside the slot, not a copy of the coordinates, so it follows the
    // shot as it moves. The position fields must therefore stay at byte 8 of ShotSlot.
    box->params.position = slot.address() + 8;
  }
  if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 1;
  // Zero here makes the first call of FlyStageObjectD swap the starting box extents for those of
  // the flight and enable the box.
  slot->started = 0;
  slot->routine = c.Address(sym::FlyStageObjectD);
  // The flash keeps its own copy of the launch position, so it stays at the muzzle while x and y
  // move on.
  slot->flash_x = slot->x.get();
  slot->flash_y = slot->y.get();
  slot->flash_sprite = static_cast<uint16_t>(ShotSpriteBase(c, sym::StageUnitDFlashSprites, slot->sprite_set) +
                                             static_cast<uint32_t>(slot->variant));
  return 1;
}

// Draws the flash and, two units higher, a glow that is not mirrored. The glow sprite steps by two
// per level: level 3 gives 401 + 6 = 407. FlyStageObjectD passes this function as a template
// argument, so its signature must fit StepShotLaunchAndMove.
void DrawStageObjectDFlash(GuestContext& c, gp<ShotSlot> slot) {
  using namespace stage_unit_d;
  FlagSprite(c, DrawSprite(c, slot->flash_sprite, slot->flash_x, slot->flash_y, kShotFlashLayer),
             MirrorOf(slot) << kTopBitsShift | kShotGlowMode);
  FlagSprite(c,
             DrawSprite(c, kFlashGlowSprite + 2u * slot->level, slot->flash_x,
                        SubWrap(slot->flash_y.get(), kGlowRise), kShotFlashLayer),
             kFlashGlowMode, kGlowColour);
}

uint32_t FlyStageObjectD(GuestContext& c, gp<ShotSlot> slot) {
  using namespace stage_unit_d;
  if (slot->started == 0) {
    if (const gp<HitShape> box = FetchShotBox(slot)) {
      SizeShotFlightBox(c, sym::StageUnitDExtents, slot, box);
      box->enabled = 1;
    }
  }
  OpenShotFlightFrame(c, slot, kShotLaunchFrames);
  // A zero result ends the frame before the flight sprites are drawn. The position is read after
  // this call so that drawing uses the moved shot.
  if (!StepShotLaunchAndMove<&DrawStageObjectDFlash>(c, slot)) return 0;
  const int32_t x = slot->x, y = slot->y;

  StepShotFlightFrame(slot, 7);

  const uint32_t mirror = MirrorOf(slot);
  const uint32_t sprite = ShotSpriteBase(c, sym::StageUnitDFlightSprites, slot->sprite_set) +
                          static_cast<uint32_t>(slot->frame);
  MirrorSprite(DrawSprite(c, sprite, x, y, kShotLayer), mirror);
  // The trail repeats the sprite one and a half times vy behind, along y alone. The division
  // truncates toward zero: vy = -5 gives -15 / 2 = -7, so the trail lies at y + 7.
  const int32_t trail_y = SubWrap(y, MulWrap(3, slot->vy.get()) / 2);
  FlagSprite(c, DrawSprite(c, sprite, x, trail_y, kShotLayer), mirror << kTopBitsShift | kShotGlowMode, kTrailColour);
  return 1;
}

// ---- [hits] -----------------------------------------------------------------

uint32_t HitStageObjectD(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ShotSlot> slot) {
  using namespace stage_unit_d;
  // Every hit marks the first thing it touched for the side's option unit,
  // while that unit takes marks.
  const gp<Type3OptionBlock> options = Type3BlockOf(c, slot->player);
  // Marking precedes TakeShotHit, so a hit that uses up the shot still leaves its mark. A nonzero
  // hold leaves the lock untouched.
  if (options->hold == 0) LockType3Word(options, gp<HitEntry>(hit->other_body.get()), 0);
  return TakeShotHit(c, hit, slot, sym::BreakStageObjectD, ShotAward::kMarked);
}

uint32_t BreakStageObjectD(GuestContext& c, gp<ShotSlot> slot) {
  using namespace stage_unit_d;
  // The setup runs once, on the burst's first frame, and relies on started being 0 when this
  // routine takes over.
  if (slot->started == 0) {
    // With its box disabled, the bursting shot no longer takes part in hits while its frames play.
    if (const gp<HitShape> box = FirstShotBox(slot)) box->enabled = 0;
    // The flight leaves its own animation values in these fields; the break sprite is base plus
    // frame, so the burst must begin at 0.
    slot->frame = 0;
    slot->countdown = 0;
    slot->reload = 0;
    slot->started = 1;
    slot->state = kShotSpent;
    for (bool whole : {false, true}) {
      // Two separate statements fix the order of the random draws; as call arguments their order
      // would be unspecified.
      const uint32_t s1 = ShotRandomDraw(c);
      const uint32_t s2 = ShotRandomDraw(c);
      // The first offset spans -12 to 12, the second 0 to 8: draws of 30 and 30 give 5 - 12 = -7
      // and 3. The cast comes before the subtraction, so it cannot wrap as unsigned.
      SpawnShotSpark(c, slot, static_cast<int32_t>(s1 % 25) - 12, static_cast<int32_t>(s2 % 9), whole);
    }
    // When several shots break together, the first closes the gate and the others stay silent. A
    // closed kill gate also mutes the launch sound in SpawnStageObjectsD, but the launch gate does
    // not mute this one.
    if (KillGate(c) == 0) {
      KillGate(c) = kShotGateHold;
      PlayShotSound(c, slot->player, kBreakSound);
    }
  }

  // The burst stays where the shot broke.
  const int32_t x = slot->x, y = slot->y;
  FlagSprite(c,
             DrawSprite(c, ShotSpriteBase(c, sym::StageUnitDBreakSprites, slot->sprite_set) +
                               static_cast<uint32_t>(slot->frame),
                        x, y, kShotDebrisLayer),
             kBreakMode, kBreakColour);
  FlagSprite(c,
             DrawSprite(c, kBreakGlowSprite + 2u * static_cast<uint32_t>(slot->sprite_set.get()), x,
                        SubWrap(y, kGlowRise), kShotDebrisLayer),
             kShotGlowMode, kGlowColour);
  // Stepping follows drawing, so frame 0 is shown before the animation advances.
  return StepShotDebrisFrame(slot) ? 1 : 0;
}

// ---- [pool] -----------------------------------------------------------------

void ResetStageUnitD(GuestContext& c) { ResetShotPool(c, kStageUnitDShape); }
void StepStageUnitD(GuestContext& c) { WalkShotPool(c, kStageUnitDShape); }

// These five group fields lie four bytes apart at fixed offsets. A change to the shape that moves
// them stops the build here.
static_assert(kStageUnitDShape.next_slot_offset() == 2628 && kStageUnitDShape.variants_offset() == 2632 &&
              kStageUnitDShape.phase_offset() == 2636 && kStageUnitDShape.spread_offset() == 2640 &&
              kStageUnitDShape.in_use_offset() == 2644);

// The modules without the unit keep its reset only.
XRT_GUEST_ROUTINE(sym::ResetStageUnitD, ResetStageUnitD);
ORVANE_ROUTINE_VERSIONS(sym::StepStageUnitD, &BuildDescriptor::stage_unit_d, &StepStageUnitD, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SpawnStageObjectsD, &BuildDescriptor::stage_unit_d, &SpawnStageObjectsD, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::StartStageObjectD, &BuildDescriptor::stage_unit_d, &StartStageObjectD, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::FlyStageObjectD, &BuildDescriptor::stage_unit_d, &FlyStageObjectD, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::DrawStageObjectDFlash, &BuildDescriptor::stage_unit_d, &DrawStageObjectDFlash,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::HitStageObjectD, &BuildDescriptor::stage_unit_d, &HitStageObjectD, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::BreakStageObjectD, &BuildDescriptor::stage_unit_d, &BreakStageObjectD, kNotBuilt);

}  // namespace orvane::module
