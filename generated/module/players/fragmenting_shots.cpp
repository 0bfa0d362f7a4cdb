// The fragmenting shot, fired with the releasing shot. After a two-frame
// launch flash it flies straight at a constant velocity and takes hits until
// its hit points run out; then it bursts: a random heading in steps of 8, a
// third of its speed for its debris, a spark, a kill sound and two shot
// fragments thrown out around the burst point.

#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

namespace fragmenting_shots {

// Drives a shot through routines stored in its slot. Spawn claims slots from the player's group
// and attaches Hit and Start to them; Start hands over to Flight, and Hit hands over to Spent once
// the hit points are gone. Both hand-overs clear started, which the next routine tests to do its
// set-up on its first frame. Flight returns 0 as soon as the launch-and-move step fails, while
// Spent goes on for as long as the debris step does. The sounds go through two gates shared beyond
// a single shot.
constexpr int32_t kLimitCap = 8;
constexpr int32_t kSpreadLast = 13;
constexpr int32_t kStartExtent = 32;
constexpr int32_t kHalfTurn = 256;
constexpr uint32_t kBodyMode = 0x0221D000;
constexpr uint32_t kBodyColour = 0x008040A0;
constexpr uint32_t kOverlayMode = 0x0213E000;
constexpr uint32_t kOverlayColour = 0x00D0E0D0;
constexpr ShotSound kLaunchSound{0x4F, 0x14, 0x10};
constexpr ShotSound kKillSound{0x50, 0x18, 0x11};
// The burst: headings 0, 8, ... 512, a third of the speed, and fragments
// within 8 pixels of the burst point in steps of 2.
constexpr uint32_t kBurstHeadings = 65;
constexpr int32_t kBurstHeadingStep = 8;
constexpr int32_t kBurstSpeedDivisor = 3;
constexpr uint32_t kFragments = 2;
constexpr uint32_t kFragmentPlaces = 9;
constexpr int32_t kFragmentPlaceShift = 17;

// Returns 1 whether or not a shot was placed, so the result tells the caller nothing about free
// slots.
uint32_t Spawn(GuestContext& c, gp<ShotRequest> request) {
  const uint32_t p = static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
  // A player number past the pool's groups places nothing.
  if (p >= kFragmentingShotShape.groups) return 1;
  const ShotGroup group = ShotGroupOf(c, kFragmentingShotShape, p);
  uint32_t launch_gate = LaunchGate(c);
  const uint32_t kill_gate = KillGate(c);
  const uint32_t level = request->level;
  const int32_t batch = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::FragmentingShotBatchSizes) + level));
  // The second half of a member's 4-byte entry is its limit and the first half, read further down,
  // its speed. The limit goes through CappedShotLimit with a cap of 8 before the slot search uses
  // it.
  auto limit = [&](uint32_t k) {
    return CappedShotLimit(c, ShotEntryHalf(ShotLevelEntry(c, sym::FragmentingShotMembers, level, k, 4), 1),
                           kLimitCap);
  };
  const ShotPicks picks = SearchShotSlots(group, batch, limit);
  // Both counters step once a call, even when no slot was found, and members placed together share
  // the same phase and spread.
  const int32_t phase = AdvanceShotCounter(group.phase(), 2);
  const int32_t spread = AdvanceShotCounter(group.spread(), kSpreadLast);

  for (uint32_t k = 0; k < picks.members; ++k) {
    // A negative pick means this member found no slot; the others are still placed.
    if (picks.slot[k] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[k]));
    ClaimShotSlot(group, slot, k, phase, Word(c, sym::FragmentingShotSpreadTable, static_cast<uint32_t>(spread)),
                  ShotLevelEntry(c, sym::FragmentingShotSpriteSets, level, k, 8), request);
    // An offset entry is 12 bytes: x, y and heading. The first two are added to the request's
    // place, while the heading is taken from the table alone and masked to the angle range.
    const uint32_t offset = ShotLevelEntry(c, sym::FragmentingShotOffsets, level, k, 12);
    slot->x = AddWrap(ShotEntryWord(offset, 0), request->x.get());
    slot->y = AddWrap(ShotEntryWord(offset, 1), request->y.get());
    slot->level = static_cast<uint8_t>(level);
    const int32_t speed = ShotEntryHalf(ShotLevelEntry(c, sym::FragmentingShotMembers, level, k, 4), 0);
    const uint32_t heading = static_cast<uint32_t>(ShotEntryWord(offset, 2)) & kAngleMask;
    slot->speed = speed;
    slot->heading = static_cast<int32_t>(heading);
    SetShotDamage(slot, ShotLevelEntry(c, sym::FragmentingShotDamagePairs, level, k, 8));
    SetShotVelocity(c, slot, speed, heading);

    AttachShotBody(c, slot, 0, sym::FragmentingShotHit, sym::FragmentingShotStart);

    // One launch sound a call, and none while either gate is held.
    if (launch_gate == 0 && kill_gate == 0) {
      // The local copy is raised along with the shared gate, because the loop tests the copy:
      // without it a second member would sound again.
      launch_gate = kShotGateHold;
      LaunchGate(c) = kShotGateHold;
      PlayShotSound(c, p, kLaunchSound);
    }
  }
  return 1;
}

uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  if (const gp<HitShape> box = FirstShotBox(slot)) {
    SizeShotBox(box, kStartExtent, kStartExtent, slot->launch_damage);
    // The box is given the address of the slot's position words, not their values, so it follows
    // the shot without being rewritten as the shot moves.
    box->params.position = slot.address() + 8;
  }
  if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 1;
  slot->started = 0;
  slot->routine = c.Address(sym::FragmentingShotFlight);
  // A copy of the launch point, separate from x and y, which change once the shot moves.
  slot->flash_x = slot->x.get();
  slot->flash_y = slot->y.get();
  slot->flash_sprite =
      static_cast<uint16_t>(ShotSpriteBase(c, sym::FragmentingShotFlashSprites, slot->sprite_set) + slot->variant);
  return 1;
}

// Heading 255 is drawn as it is, 256 and above mirrored.
bool Mirrored(gp<ShotSlot> slot) { return slot->heading >= kHalfTurn; }

void LaunchFlash(GuestContext& c, gp<ShotSlot> slot) { DrawMirroredShotFlash(c, slot); }

uint32_t Flight(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    if (const gp<HitShape> box = FirstShotBox(slot)) {
      box->enabled = 1;
      SizeShotFlightBox(c, sym::FragmentingShotHitBoxes, slot, box);
    }
  }
  OpenShotFlightFrame(c, slot, kShotLaunchFrames);

  if (!StepShotLaunchAndMove<&LaunchFlash>(c, slot)) return 0;
  // Read after the move, so body and overlay are drawn at this frame's place.
  const int32_t x = slot->x, y = slot->y;

  StepShotFlightFrame(slot);

  const uint32_t mirror = Mirrored(slot) ? kMirrorBit : 0;
  const int32_t set = slot->sprite_set;
  FlagSprite(c, DrawSprite(c, ShotSpriteBase(c, sym::FragmentingShotBodySprites, set), x, y, kShotLayer),
             mirror | kBodyMode, kBodyColour);
  FlagSprite(c,
             DrawSprite(c,
                        ShotSpriteBase(c, sym::FragmentingShotOverlaySprites, set) +
                            static_cast<uint32_t>(slot->frame),
                        x, y, kShotLayer),
             mirror | kOverlayMode, kOverlayColour);
  return 1;
}

uint32_t Hit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ShotSlot> slot) {
  // Spent changes the state on its first frame, so hits arriving after that give no award and take
  // no hit points.
  if (slot->state != kShotFlying) return 1;
  AwardShotHit(c, hit, slot, ShotAward::kPlain);
  slot->hit_points = SubWrap(slot->hit_points.get(), hit->damage.get());
  // Exactly zero counts as spent: 3 hit points less 3 damage ends the flight.
  if (slot->hit_points < 1) {
    // The whole body stops taking hits, not just its first box.
    if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 0;
    slot->started = 0;
    slot->routine = c.Address(sym::FragmentingShotSpent);
  }
  return 1;
}

// A draw of the module seed as an offset of -4..4 steps of 2 pixels.
int32_t FragmentPlace(const GuestContext& c) {
  // A draw of 10 gives 10 % 9 = 1, less 4 is -3, and shifted by 17 that is -6 pixels in 16.16
  // fixed point. The shift is done unsigned because the step count can be negative.
  const int32_t steps = static_cast<int32_t>(ShotRandomDraw(c) % kFragmentPlaces) - 4;
  return static_cast<int32_t>(static_cast<uint32_t>(steps) << kFragmentPlaceShift);
}

void ThrowFragments(GuestContext& c, gp<ShotSlot> slot) {
  for (uint32_t i = 0; i < kFragments; ++i) {
    // Separate statements fix the order of the draws, x before y; as arguments of one call their
    // order would be unspecified.
    const int32_t dx = FragmentPlace(c);
    const int32_t dy = FragmentPlace(c);
    StackFrame frame(c.ctx, c.base, sizeof(ShotRequest));
    const gp<ShotRequest> request = frame.Alloc<ShotRequest>();
    // Clears the stack memory first, so request fields not set below reach the fragment spawner as
    // zero.
    c.Call(sym::memset, request.address(), 0u, static_cast<uint32_t>(sizeof(ShotRequest)));
    request->player_record = slot->player_record.get();
    request->level = slot->level;
    request->heading = static_cast<int16_t>(slot->heading.get());
    // The member field carries the speed here. Speed and heading are the burst's new values, so
    // Spent must set both before it calls this.
    request->member = static_cast<int16_t>(slot->speed.get());
    request->x = AddWrap(slot->x.get(), dx);
    request->y = AddWrap(slot->y.get(), dy);
    SpawnShotFragments(c, request);
  }
}

uint32_t Spent(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    if (const gp<HitShape> box = FirstShotBox(slot)) box->enabled = 0;
    const uint32_t d1 = ShotRandomDraw(c);
    const uint32_t d2 = ShotRandomDraw(c), d3 = ShotRandomDraw(c);
    slot->started = 1;
    // Integer division drops the remainder: a speed of 100 becomes 33.
    slot->speed = slot->speed / kBurstSpeedDivisor;
    // A draw of 200 gives 200 % 65 = 5, so heading 40.
    const int32_t heading = kBurstHeadingStep * static_cast<int32_t>(d1 % kBurstHeadings);
    slot->heading = heading;
    SetShotVelocity(c, slot, slot->speed, static_cast<uint32_t>(heading));
    slot->frame = 0;
    slot->countdown = 0;
    slot->reload = 0;
    slot->state = kShotSpent;
    // The two offsets range over -12..12 and 0..8.
    SpawnShotSpark(c, slot, static_cast<int32_t>(d2 % 25) - 12, static_cast<int32_t>(d3 % 9), true);
    // Only the kill gate is tested here, so a launch sound does not hold back a kill sound,
    // whereas Spawn stays silent while either gate is held.
    if (KillGate(c) == 0) {
      KillGate(c) = kShotGateHold;
      PlayShotSound(c, slot->player, kKillSound);
    }
    ThrowFragments(c, slot);
  }

  return RunShotDebrisFrame(c, slot, sym::FragmentingShotDebrisSprites, kShotGlowMode) ? 1 : 0;
}

}  // namespace fragmenting_shots

XRT_GUEST_ROUTINE(sym::SpawnFragmentingShots, fragmenting_shots::Spawn);
XRT_GUEST_ROUTINE(sym::FragmentingShotStart, fragmenting_shots::Start);
XRT_GUEST_ROUTINE(sym::FragmentingShotFlight, fragmenting_shots::Flight);
XRT_GUEST_ROUTINE(sym::FragmentingShotLaunchFlash, fragmenting_shots::LaunchFlash);
XRT_GUEST_ROUTINE(sym::FragmentingShotHit, fragmenting_shots::Hit);
XRT_GUEST_ROUTINE(sym::FragmentingShotSpent, fragmenting_shots::Spent);

}  // namespace orvane::module
