// The fused carrier shots (a group per player and request offset): each
// member flies straight on its heading turned by the request's angle, shows
// a one-frame launch flash and is drawn as a body under two glows; when its
// fuse runs out it hands its place, player, level, member and a mirrored
// spread angle to the follow-up shots and ends. A member whose hit points
// run out breaks into eight frames of debris.

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

namespace fused_carrier_shots {

constexpr int32_t kPhaseLast = 7, kGlowLast = 23;
constexpr int8_t kLastFrame = 7;
// The body's frame advances every 17 frames.
constexpr uint8_t kFrameReload = 16;
constexpr int8_t kLaunchFrames = 1;
constexpr int32_t kBackHeading = 256;

// The launch box: 8 to every side, following the flash 4 pixels above the
// shot.
constexpr int32_t kLaunchExtent = 8;
constexpr int32_t kFlashRise = 0x40000;

constexpr uint32_t kBodyLayer = 149;
constexpr uint32_t kInnerGlowColour = 0x00000080;
constexpr uint32_t kOuterGlowSprite = 377;
constexpr uint32_t kOuterGlowMode = 0x0221FF00;
constexpr uint32_t kOuterGlowColour = 0x00707080;
constexpr uint32_t kSparkKind = 0;

// ---- Spawn ---------------------------------------------------------------------

// The heading: the member's table heading turned by the request's angle,
// toward it up to half a turn and away from it past that; or (the common
// build) the table heading alone.
uint32_t TurnedHeading(uint32_t table_heading, int32_t angle) {
  const int32_t h0 = static_cast<int32_t>(table_heading);
  return static_cast<uint32_t>(h0 <= kBackHeading ? AddWrap(h0, angle) : SubWrap(h0, angle)) & kAngleMask;
}
uint32_t TableHeading(uint32_t table_heading, int32_t) { return table_heading; }

uint32_t Spawn(GuestContext& c, gp<ShotRequest> request) {
  // A group past the pool places nothing.
  const int64_t group_index = CarrierShotOwnerOf(c, request) + request->member.get();
  if (group_index < 0 || group_index >= kFusedCarrierShotShape.groups) return 1;
  const ShotGroup group = ShotGroupOf(c, kFusedCarrierShotShape, static_cast<uint32_t>(group_index));
  const uint32_t level = request->level;
  const int32_t angle = request->heading;

  const int32_t batch = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::FusedCarrierShotBatchSizes) + level));
  auto limit = [&](uint32_t k) {
    return ShotEntryHalf(ShotLevelEntry(c, sym::FusedCarrierShotMembers, level, k, 6), 1);
  };
  const ShotPicks picks = SearchShotSlots(group, batch, limit);
  const int32_t phase = AdvanceShotCounter(group.phase(), kPhaseLast);
  const int32_t glow = AdvanceShotCounter(group.spread(), kGlowLast);

  for (uint32_t k = 0; k < picks.members; ++k) {
    if (picks.slot[k] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[k]));
    const uint32_t member = ShotLevelEntry(c, sym::FusedCarrierShotMembers, level, k, 6);
    // The member's fuse takes the spread table byte's place.
    ClaimShotSlot(group, slot, k, phase, static_cast<uint32_t>(ShotEntryHalf(member, 2)),
                  ShotLevelEntry(c, sym::FusedCarrierShotSpriteSets, level, k, 8), request);
    slot->countdown = static_cast<int8_t>(kFrameReload);
    slot->reload = kFrameReload;
    slot->glow_row = static_cast<uint8_t>(Word(c, sym::FusedCarrierShotGlowTable, static_cast<uint32_t>(glow)).get());
    slot->level = static_cast<uint8_t>(level);

    const uint32_t offset = ShotLevelEntry(c, sym::FusedCarrierShotOffsets, level, k, 12);
    slot->x = AddWrap(request->x.get(), ShotEntryWord(offset, 0));
    slot->y = AddWrap(request->y.get(), ShotEntryWord(offset, 1));
    const int32_t speed = ShotEntryHalf(member, 0);
    slot->speed = speed;
    slot->request_angle = static_cast<int16_t>(angle);
    const uint32_t heading = RunVersion<&TurnedHeading, &TableHeading>(
        Build().carrier_shots, static_cast<uint32_t>(ShotEntryWord(offset, 2)) & kAngleMask, angle);
    slot->heading = static_cast<int32_t>(heading);
    SetShotDamage(slot, ShotLevelEntry(c, sym::FusedCarrierShotDamagePairs, level, k, 8));
    SetShotVelocity(c, slot, speed, heading);
    AttachShotBody(c, slot, 1, sym::FusedCarrierShotHit, sym::FusedCarrierShotStart);
    slot->spawn_cleared = 0;
  }
  return 1;
}

// The body stays inactive: the collision pass skips it until other code
// switches it on.
uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  if (const gp<HitShape> box = FirstShotBox(slot)) {
    SizeShotBox(box, kLaunchExtent, kLaunchExtent, slot->launch_damage);
    box->params.position = slot.address() + 32;
    box->params.copy_word = 1;
  }
  if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 0;
  slot->flash_x = slot->x.get();
  slot->flash_y = SubWrap(slot->y.get(), kFlashRise);
  slot->started = 0;
  slot->routine = c.Address(sym::FusedCarrierShotFlight);
  slot->flash_sprite = static_cast<uint16_t>(
      ShotSpriteBase(c, sym::FusedCarrierShotFlashSprites, slot->sprite_set) + static_cast<int8_t>(slot->variant));
  return 1;
}

// ---- Flight --------------------------------------------------------------------

void LaunchFlash(GuestContext& c, gp<ShotSlot> slot) {
  MirrorSprite(DrawSprite(c, slot->flash_sprite, slot->flash_x, slot->flash_y, kShotFlashLayer),
               slot->heading >= kBackHeading ? 1u : 0u);
}


// What the follow-up request carries beyond the shot's own words: nothing,
// or (the common build) the shot's owner in its word +32.
void KeepRequestOwner(gp<ShotRequest>, gp<ShotSlot>) {}
void NameRequestPlayer(gp<ShotRequest> request, gp<ShotSlot> slot) { request->unit = slot->player; }

// The follow-up request: the shot's place, player, level and member; the
// spread angle, negated with side 2 for a shot heading back, halved for a
// two-member level and for the back pair of a four-member one, whose front
// pair splits instead.
void HandOnFuse(GuestContext& c, gp<ShotSlot> slot) {
  constexpr int8_t kPairBatch = 2, kFourBatch = 4;
  constexpr uint8_t kBackPair = 2;
  constexpr uint16_t kBackSide = 2;
  StackFrame frame(c.ctx, c.base, sizeof(ShotRequest));
  const gp<ShotRequest> request = frame.Alloc<ShotRequest>();
  request->player_record = slot->player_record.get();
  request->level = slot->level;
  request->member = slot->member;
  request->x = slot->x.get();
  request->y = slot->y.get();
  request->split = 0;
  const int16_t angle = slot->request_angle;
  int16_t spread = angle;
  if (slot->heading > kBackHeading) {
    request->side = kBackSide;
    spread = static_cast<int16_t>(-angle);
  } else {
    request->side = 0;
  }
  const int8_t batch = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::FusedCarrierShotBatchSizes) + slot->level));
  if (angle > 0 && (batch == kPairBatch || (batch == kFourBatch && slot->member >= kBackPair))) {
    spread = static_cast<int16_t>(spread / 2);
  }
  if (batch == kFourBatch && slot->member < kBackPair) request->split = 1;
  request->heading = spread;
  RunVersion<&KeepRequestOwner, &NameRequestPlayer>(Build().carrier_shots, request, slot);
  c.Call<uint32_t>(sym::SpawnFollowUpShots, request.address());
}

uint32_t Flight(GuestContext& c, gp<ShotSlot> slot) {
  BeginCarrierShotFrame(c, slot, kLaunchFrames);

  // One launch frame with the flash; once it is over the box follows the
  // shot at its flight size.
  if (slot->launch_countdown != 0 && StepCarrierShotLaunch<&LaunchFlash, &LaunchFlash>(c, slot)) {
    if (const gp<HitShape> box = FirstShotBox(slot)) {
      box->params.position = slot.address() + 8;
      SizeShotFlightBox(c, sym::FusedCarrierShotHitBoxes, slot, box);
      box->params.copy_word = 0;
    }
  }

  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  slot->y = y;
  slot->x = x;
  if (!ShotInsideField(x, y)) return 0;

  StepShotFlightFrame(slot, kLastFrame);

  slot->fuse = static_cast<int8_t>(slot->fuse - 1);
  if (slot->fuse < 0) {
    // The follow-up shots' group may still be busy: the carrier ends all the
    // same.
    HandOnFuse(c, slot);
    return 0;
  }

  const int32_t set = slot->sprite_set;
  const uint32_t frame_offset = ShotSpriteBase(c, sym::FusedCarrierShotBodyFrames, slot->frame);
  DrawSprite(c, ShotSpriteBase(c, sym::FusedCarrierShotBodySprites, set) + frame_offset, x, y, kBodyLayer);
  const uint32_t glow = ShotSpriteBase(c, sym::FusedCarrierShotGlowSprites, slot->glow_row);
  FlagSprite(c, DrawSprite(c, glow + ShotSpriteBase(c, sym::FusedCarrierShotInnerGlowSprites, set), x, y, kBodyLayer),
             kShotGlowMode, kInnerGlowColour);
  FlagSprite(c, DrawSprite(c, glow + kOuterGlowSprite, x, y, kShotLayer), kOuterGlowMode, kOuterGlowColour);
  return 1;
}

// ---- Hit and spent ----------------------------------------------------------------

uint32_t Hit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ShotSlot> slot) {
  return TakeShotHit(c, hit, slot, sym::FusedCarrierShotSpent, ShotAward::kMarked);
}

uint32_t Spent(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    if (const gp<HitShape> box = FirstShotBox(slot)) box->enabled = 0;
    const uint32_t d1 = ShotRandomDraw(c);
    const uint32_t d2 = ShotRandomDraw(c), d3 = ShotRandomDraw(c);
    // Off at a quarter of the speed on a heading turned a little; the shot
    // keeps its old heading.
    slot->speed = slot->speed / 4;
    slot->started = 1;
    const uint32_t jittered =
        static_cast<uint32_t>(AddWrap(slot->heading.get(), 2 * static_cast<int32_t>(d1 % 10) - 8));
    SetShotVelocity(c, slot, slot->speed, jittered & kAngleMask);
    slot->frame = 0;
    slot->countdown = 0;
    slot->reload = 0;
    slot->state = kShotSpent;
    SpawnShotSpark(c, slot, static_cast<int32_t>(d2 % 9) - 4, static_cast<int32_t>(d3 % 9), true, kSparkKind);
  }
  slot->x = AddWrap(slot->x.get(), slot->vx.get());
  slot->y = AddWrap(slot->y.get(), slot->vy.get());
  const uint32_t id =
      ShotSpriteBase(c, sym::FusedCarrierShotDebrisSprites, slot->sprite_set) + static_cast<uint32_t>(slot->frame);
  FlagSprite(c, DrawSprite(c, id, slot->x, slot->y, kShotDebrisLayer), kShotGlowMode);

  return StepShotDebrisFrame(slot) ? 1 : 0;
}

}  // namespace fused_carrier_shots

XRT_GUEST_ROUTINE(sym::SpawnFusedCarrierShots, fused_carrier_shots::Spawn);
XRT_GUEST_ROUTINE(sym::FusedCarrierShotStart, fused_carrier_shots::Start);
XRT_GUEST_ROUTINE(sym::FusedCarrierShotFlight, fused_carrier_shots::Flight);
XRT_GUEST_ROUTINE(sym::FusedCarrierShotLaunchFlash, fused_carrier_shots::LaunchFlash);
XRT_GUEST_ROUTINE(sym::FusedCarrierShotHit, fused_carrier_shots::Hit);
XRT_GUEST_ROUTINE(sym::FusedCarrierShotSpent, fused_carrier_shots::Spent);

}  // namespace orvane::module
