// The spread shots: a batch of shots per request, each member with its own
// offset, heading, speed, hit points and sprite set from the level's tables.
// The spread shot flies straight and turns its body sprite with its heading;
// the pulled spread shot is pulled sideways toward the player and takes its
// hit box in a start step. Both show a two-frame launch flash, score on
// every hit and end off the field or after eight debris frames.

#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace spread_shots {

constexpr uint32_t kTrailMode = 0x02138000;
constexpr uint32_t kFlashGlowColour = 0x00106080;
constexpr uint32_t kDebrisGlowColour = 0x00204080;
constexpr uint32_t kLaunchGlowSprite = 397;
constexpr uint32_t kDebrisGlowSprite = 401;
// Headings count 512 units to a full turn, so 256 is the half turn at which sprites start to be
// mirrored.
constexpr int32_t kHalfTurn = 256;

// What tells the two units apart.
struct SpreadUnit {
  ShotUnitShape shape;
  DataSymbol batch_sizes;   // s8 by level
  // Read only when pulled is false; kPulledShot leaves this and speeds empty because its members
  // table carries both values for each shot.
  DataSymbol limits;        // spread shot: s8 by level
  DataSymbol speeds;        // spread shot: u16 by level
  DataSymbol members;       // pulled shot: (s16 speed, s16 limit) per member, listed by level
  // Entry sizes, as Spawn steps through them: 8 bytes for damage_pairs and sprite_sets, and 12 for
  // offsets, which hold x, y and heading words. spread_table is indexed by the group's spread
  // counter instead of the level.
  DataSymbol damage_pairs, offsets, sprite_sets, hit_boxes, spread_table;
  DataSymbol flash_sprites, body_sprites, debris_sprites;  // u16 by sprite set
  int32_t spread_last;
  int32_t limit_cap;
  ShotSound launch_sound, kill_sound;
  // first_routine is what a new shot's body is attached with, and flight is what Start switches
  // to. The spread shot names its flight for both, so it never passes through Start.
  CodeSymbol first_routine, flight, spent, hit;
  bool turned_body;          // the body sprite turns with the heading (rows of 3 per 8 units)
  bool pulled;               // pulled toward the player's x; the start step takes the box
  int32_t spent_speed_divisor;
};

// The initialisers are positional: a field added to or moved in SpreadUnit must be matched in both
// tables. The empty braces stand for the members table, which is read only for pulled shots.
const SpreadUnit kSpreadShot{kSpreadShotShape,
                             sym::SpreadShotBatchSizes,
                             sym::SpreadShotLimits,
                             sym::SpreadShotSpeeds,
                             {},
                             sym::SpreadShotDamagePairs,
                             sym::SpreadShotOffsets,
                             sym::SpreadShotSpriteSets,
                             sym::SpreadShotHitBoxes,
                             sym::SpreadShotSpreadTable,
                             sym::SpreadShotFlashSprites,
                             sym::SpreadShotBodySprites,
                             sym::SpreadShotDebrisSprites,
                             7,
                             7,
                             {70, 30, 16},
                             {71, 25, 17},
                             sym::SpreadShotFlight,
                             sym::SpreadShotFlight,
                             sym::SpreadShotSpent,
                             sym::SpreadShotHit,
                             true,
                             false,
                             4};
const SpreadUnit kPulledShot{kPulledShotShape,
                             sym::PulledShotBatchSizes,
                             {},
                             {},
                             sym::PulledShotMembers,
                             sym::PulledShotDamagePairs,
                             sym::PulledShotOffsets,
                             sym::PulledShotSpriteSets,
                             sym::PulledShotHitBoxes,
                             sym::PulledShotSpreadTable,
                             sym::PulledShotFlashSprites,
                             sym::PulledShotBodySprites,
                             sym::PulledShotDebrisSprites,
                             13,
                             6,
                             {75, 24, 16},
                             {76, 23, 17},
                             sym::PulledShotStart,
                             sym::PulledShotFlight,
                             sym::PulledShotSpent,
                             sym::PulledShotHit,
                             false,
                             true,
                             2};

// The spread shot's body and flash rows: 3 sprites per 8 heading units,
// mirrored past half a turn.
uint32_t TurnedRows(const SpreadUnit& unit, int32_t heading) {
  if (!unit.turned_body) return 0;
  // Folds the far half of the turn onto the near half. Heading 300 becomes 512 - 300 = 212, row
  // 212 / 8 = 26, sprite offset 78. Heading 256 stays 256 and gives row 32, so a sprite set needs
  // 33 rows.
  const int32_t a = heading >= kHalfTurn ? 2 * kHalfTurn - heading : heading;
  return 3 * static_cast<uint32_t>(a / 8);
}
uint32_t FlipOf(int32_t heading) { return heading >= kHalfTurn ? 1 : 0; }

// Places one batch: slots are searched for all members first, then each slot found is claimed,
// filled from the level's tables and given its collision body. The answer is 1 even when nothing
// was placed, so it doesn't tell the caller how many shots there are.
uint32_t Spawn(GuestContext& c, const SpreadUnit& unit, gp<ShotRequest> request) {
  // The cast to an unsigned byte turns a negative number into a large one, so the single upper
  // check below covers both ends.
  const uint32_t p = static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
  // A player number past the pool's groups places nothing.
  if (p >= unit.shape.groups) return 1;
  const uint32_t level = request->level;
  const ShotGroup group = ShotGroupOf(c, unit.shape, p);
  // Read once before the loop. The loop raises LaunchGate itself, and this copy keeps the decision
  // as it was when the request came in.
  const bool gates_open = LaunchGate(c) == 0 && KillGate(c) == 0;
  const int32_t batch = static_cast<int8_t>(*gp<uint8_t>(c.Address(unit.batch_sizes) + level));

  // A pulled shot has a limit for each member, the second half word of its 4-byte entry; a spread
  // shot ignores k and uses one limit for the whole level. Either is then capped by limit_cap.
  auto limit = [&](uint32_t k) {
    const int32_t table = unit.pulled ? ShotEntryHalf(ShotLevelEntry(c, unit.members, level, k, 4), 1)
                                      : static_cast<int8_t>(*gp<uint8_t>(c.Address(unit.limits) + level));
    return CappedShotLimit(c, table, unit.limit_cap);
  };
  const ShotPicks picks = SearchShotSlots(group, batch, limit);
  // Both counters advance once per request, not per shot, so all shots of a batch share one phase
  // and one spread value. They advance even when no slot was found.
  const int32_t phase = AdvanceShotCounter(group.phase(), 2);
  const int32_t spread = AdvanceShotCounter(group.spread(), unit.spread_last);

  bool sounded = false;
  for (uint32_t k = 0; k < picks.members; ++k) {
    // A negative pick means this member got no slot. k still moves on, so the later members keep
    // their own offsets, speeds and damage instead of sliding into the gap.
    if (picks.slot[k] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[k]));
    ClaimShotSlot(group, slot, k, phase, Word(c, unit.spread_table, static_cast<uint32_t>(spread)).get(),
                  ShotLevelEntry(c, unit.sprite_sets, level, k, 8), request);

    const uint32_t offset = ShotLevelEntry(c, unit.offsets, level, k, 12);
    slot->x = AddWrap(request->x.get(), ShotEntryWord(offset, 0));
    slot->y = AddWrap(request->y.get(), ShotEntryWord(offset, 1));
    const int32_t speed = unit.pulled ? ShotEntryHalf(ShotLevelEntry(c, unit.members, level, k, 4), 0)
                                      : gp<be<uint16_t>>(c.Address(unit.speeds) + 2 * level)->get();
    slot->speed = speed;
    slot->level = static_cast<uint8_t>(level);
    // Masked before use, so the stored heading is in the range that TurnedRows and FlipOf expect.
    const uint32_t heading = static_cast<uint32_t>(ShotEntryWord(offset, 2)) & kAngleMask;
    slot->heading = static_cast<int32_t>(heading);
    SetShotDamage(slot, ShotLevelEntry(c, unit.damage_pairs, level, k, 8));
    SetShotVelocity(c, slot, speed, heading);
    // Comes last, once position, speed, damage and velocity are in the slot the body is attached
    // to.
    AttachShotBody(c, slot, 1, unit.hit, unit.first_routine);

    // One launch sound per batch, made by the first member that gets a slot. A batch that places
    // nothing stays silent and leaves the gate alone.
    if (gates_open && !sounded) {
      LaunchGate(c) = kShotGateHold;
      PlayShotSound(c, p, unit.launch_sound);
      sounded = true;
    }
  }
  return 1;
}

// The pulled shot's extra first step. It neither moves nor draws the shot: it sizes the box with a
// temporary extent, records where the flash belongs and hands the slot to the flight routine.
uint32_t Start(GuestContext& c, const SpreadUnit& unit, gp<ShotSlot> slot) {
  constexpr int32_t kStartExtent = 32;
  if (const gp<HitShape> box = FirstShotBox(slot)) {
    SizeShotBox(box, kStartExtent, kStartExtent, slot->launch_damage);
    // The box is given an address inside the slot, not a copy of coordinates, so the slot must
    // stay in place while the box refers to it.
    box->params.position = slot.address() + 8;
  }
  if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 1;
  // Has to be 0 here, because Flight does its own first-frame work, including enabling this box,
  // only while the flag is clear.
  slot->started = 0;
  slot->routine = c.Address(unit.flight);
  slot->flash_x = slot->x.get();
  slot->flash_y = slot->y.get();
  slot->flash_sprite = static_cast<uint16_t>(ShotSpriteBase(c, unit.flash_sprites, slot->sprite_set) + slot->variant);
  return 1;
}

// Draws at the flash position, which is kept apart from the shot's x and y so that the flash
// doesn't fly off with it. The glow goes 2 units of kUnit lower in y, and its sprite steps by 2
// per level: level 3 gives 397 + 6 = 403.
void LaunchFlash(GuestContext& c, const SpreadUnit& unit, gp<ShotSlot> slot) {
  const int32_t heading = slot->heading;
  const uint32_t flip = FlipOf(heading);
  FlagSprite(c, DrawSprite(c, slot->flash_sprite + TurnedRows(unit, heading), slot->flash_x, slot->flash_y, kShotFlashLayer),
             flip << kTopBitsShift | kTrailMode, kNeutralSpriteColour);
  FlagSprite(c,
             DrawSprite(c, kLaunchGlowSprite + 2u * slot->level, slot->flash_x,
                        SubWrap(slot->flash_y.get(), 2 * kUnit), kShotFlashLayer),
             kShotGlowMode, kFlashGlowColour);
}

// One frame of flight: first-frame set-up or drift, the launch flash, the move, the field check,
// then animation and drawing. Answers 0 once the shot has left the field and 1 otherwise.
uint32_t Flight(GuestContext& c, const SpreadUnit& unit, gp<ShotSlot> slot) {
  const PlayerBlock player(slot->player_record);
  if (slot->started == 0) {
    if (const gp<HitShape> box = FirstShotBox(slot)) {
      // Start has already given the pulled shot's box its position, so it only needs enabling. The
      // spread shot had no start step and gets the position here.
      if (unit.pulled) {
        box->enabled = 1;
      } else {
        box->params.position = slot.address() + 8;
      }
      SizeShotFlightBox(c, unit.hit_boxes, slot, box);
    }
    // The spread shot's share of what Start does for the pulled one: body enabled, flash position
    // and flash sprite taken before the first move.
    if (!unit.pulled) {
      if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 1;
      slot->flash_x = slot->x.get();
      slot->flash_y = slot->y.get();
      slot->flash_sprite = static_cast<uint16_t>(ShotSpriteBase(c, unit.flash_sprites, slot->sprite_set) + slot->variant);
    }
    slot->started = 1;
    slot->state = kShotFlying;
    slot->launch_countdown = kShotLaunchFrames;
  } else {
    DriftShot(c, slot);
  }

  if (slot->launch_countdown != 0) {
    // The first flash frame is drawn where the shot was launched; later ones shift sideways by the
    // player's flash step.
    if (slot->launch_countdown != kShotLaunchFrames) {
      slot->flash_x = AddWrap(slot->flash_x.get(), player.flash_step().get());
    }
    LaunchFlash(c, unit, slot);
    slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
  }

  int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  // Adds a sixteenth of the distance left to the player, measured after the normal move: with the
  // player at 1600 and x at 0, x gains 100. Division truncates toward zero, so a gap under 16
  // pulls nothing. The pull isn't added to vx and so doesn't build up from frame to frame.
  if (unit.pulled) x = AddWrap(x, SubWrap(player.x().get(), x) / 16);
  slot->x = x;
  slot->y = y;
  // Leaves before the animation step and the drawing, so a shot outside the field is not shown on
  // its last frame.
  if (!ShotInsideField(x, y)) return 0;

  StepShotFlightFrame(slot);

  const int32_t heading = slot->heading;
  const uint32_t flip = FlipOf(heading);
  const uint32_t body_sprite = ShotSpriteBase(c, unit.body_sprites, slot->sprite_set) + static_cast<uint32_t>(slot->frame);
  MirrorSprite(DrawSprite(c, body_sprite + TurnedRows(unit, heading), x, y, kShotLayer), flip);
  // A second copy in the trail mode, one velocity step behind the body.
  FlagSprite(c, DrawSprite(c, body_sprite, SubWrap(x, slot->vx.get()), SubWrap(y, slot->vy.get()), kShotLayer),
             flip << kTopBitsShift | kTrailMode, kNeutralSpriteColour);
  return 1;
}

// Hands over unit.spent, the routine for a shot that is used up, and asks for the plain award.
uint32_t Hit(GuestContext& c, const SpreadUnit& unit, gp<HitRecord> hit, gp<ShotSlot> slot) {
  return TakeShotHit(c, hit, slot, unit.spent, ShotAward::kPlain);
}

// The debris phase. Flight leaves started at 1, so the flag must be back at 0 when this routine
// takes over, or the slowdown, sparks and sound are skipped.
uint32_t Spent(GuestContext& c, const SpreadUnit& unit, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    if (const gp<HitShape> box = FirstShotBox(slot)) box->enabled = 0;
    slot->started = 1;
    // Separate draws keep the generator's order fixed: d1 for the heading, then pairs for the
    // sparks. A pulled shot takes three draws and a spread shot five; changing that count shifts
    // every later user of the generator.
    const uint32_t d1 = ShotRandomDraw(c);
    const uint32_t d2 = ShotRandomDraw(c), d3 = ShotRandomDraw(c);
    const uint32_t d4 = unit.pulled ? 0 : ShotRandomDraw(c);
    const uint32_t d5 = unit.pulled ? 0 : ShotRandomDraw(c);
    // Done once, under the started flag; repeated each frame it would bring the debris to a stop.
    // A speed of 90 becomes 22 for the spread shot and 45 for the pulled one.
    slot->speed = slot->speed / unit.spent_speed_divisor;
    const uint32_t jittered = static_cast<uint32_t>(slot->heading.get() + 2 * static_cast<int32_t>(d1 % 10) - 8);
    SetShotVelocity(c, slot, slot->speed, jittered & kAngleMask);
    // The debris animation starts from its own first frame, not from where the flight animation
    // stood.
    slot->frame = 0;
    slot->countdown = 0;
    slot->reload = 0;
    slot->state = kShotSpent;
    const uint32_t p = slot->player;
    if (unit.pulled) {
      // One spark, offset -12 to 12 and 0 to 8. The spread shot makes two instead, each -4 to 4
      // and 0 to 8.
      SpawnShotSpark(c, slot, static_cast<int32_t>(d2 % 25) - 12, static_cast<int32_t>(d3 % 9), true);
      // Looks at KillGate alone, so a recent launch sound doesn't suppress this one. While
      // KillGate is held, Spawn's launch sounds stay quiet too.
      if (KillGate(c) == 0) {
        KillGate(c) = kShotGateHold;
        PlayShotSound(c, p, unit.kill_sound);
      }
    } else {
      SpawnShotSpark(c, slot, static_cast<int32_t>(d2 % 9) - 4, static_cast<int32_t>(d3 % 9), false);
      SpawnShotSpark(c, slot, static_cast<int32_t>(d4 % 9) - 4, static_cast<int32_t>(d5 % 9), true);
      if (LaunchGate(c) == 0 && KillGate(c) == 0) {
        LaunchGate(c) = kShotGateHold;
        PlayShotSound(c, p, unit.kill_sound);
      }
    }
  }

  // Runs on the first debris frame as well, already with the reduced velocity. There is no field
  // check: the debris ends by its frame count only.
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  slot->y = y;
  slot->x = x;
  const int32_t set = slot->sprite_set;
  FlagSprite(c,
             DrawSprite(c, ShotSpriteBase(c, unit.debris_sprites, set) + static_cast<uint32_t>(slot->frame), x, y,
                        kShotDebrisLayer),
             kTrailMode, kNeutralSpriteColour);
  // Glow sprites are 4 apart per sprite set, so set 2 uses 401 + 8 = 409.
  FlagSprite(c,
             DrawSprite(c, kDebrisGlowSprite + 4u * static_cast<uint32_t>(set), x, SubWrap(y, 6 * kUnit),
                        kShotDebrisLayer),
             kShotGlowMode, kDebrisGlowColour);

  // Stepped after drawing, so frame 0 is shown on the first call.
  return StepShotDebrisFrame(slot) ? 1 : 0;
}

// Each wrapper binds one SpreadUnit at compile time, giving both shots their own function with the
// plain signature the registrations need. In these templates kUnit names that parameter and hides
// the coordinate unit of the same name used above.
template <const SpreadUnit& kUnit>
uint32_t SpawnOf(GuestContext& c, gp<ShotRequest> request) {
  return Spawn(c, kUnit, request);
}
template <const SpreadUnit& kUnit>
uint32_t FlightOf(GuestContext& c, gp<ShotSlot> slot) {
  return Flight(c, kUnit, slot);
}
template <const SpreadUnit& kUnit>
uint32_t SpentOf(GuestContext& c, gp<ShotSlot> slot) {
  return Spent(c, kUnit, slot);
}
// box_area stays in the signature to fit the hit routine's call, though neither shot uses it.
template <const SpreadUnit& kUnit>
uint32_t HitOf(GuestContext& c, gp<HitRecord> hit, uint32_t box_area, gp<ShotSlot> slot) {
  (void)box_area;
  return Hit(c, kUnit, hit, slot);
}
template <const SpreadUnit& kUnit>
void LaunchFlashOf(GuestContext& c, gp<ShotSlot> slot) {
  LaunchFlash(c, kUnit, slot);
}
uint32_t PulledStart(GuestContext& c, gp<ShotSlot> slot) { return Start(c, kPulledShot, slot); }

}  // namespace spread_shots

// These symbols are the ones the two SpreadUnit tables name as first_routine, flight, spent and
// hit. Slots store their addresses, so a routine renamed here must be renamed in the table too.
XRT_GUEST_ROUTINE(sym::SpawnSpreadShots, spread_shots::SpawnOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpreadShotFlight, spread_shots::FlightOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpreadShotSpent, spread_shots::SpentOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpreadShotHit, spread_shots::HitOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpreadShotLaunchFlash, spread_shots::LaunchFlashOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpawnPulledShots, spread_shots::SpawnOf<spread_shots::kPulledShot>);
XRT_GUEST_ROUTINE(sym::PulledShotStart, spread_shots::PulledStart);
XRT_GUEST_ROUTINE(sym::PulledShotFlight, spread_shots::FlightOf<spread_shots::kPulledShot>);
XRT_GUEST_ROUTINE(sym::PulledShotSpent, spread_shots::SpentOf<spread_shots::kPulledShot>);
XRT_GUEST_ROUTINE(sym::PulledShotHit, spread_shots::HitOf<spread_shots::kPulledShot>);
XRT_GUEST_ROUTINE(sym::PulledShotLaunchFlash, spread_shots::LaunchFlashOf<spread_shots::kPulledShot>);

}  // namespace orvane::module
