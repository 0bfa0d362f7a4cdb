// The aimed gun shots, fired from the player's guns (a group per player and
// gun): each member starts at its offset turned by the request's heading and
// flies straight on it, with a launch flash ahead of the gun for its first two
// frames; a shot whose hit points run out breaks into eight frames of debris.

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace aimed_gun_shots {

constexpr uint32_t kBodyColour = 0x0090A080;
constexpr uint32_t kNearTrailMode = 0x0221C000, kFarTrailMode = 0x02218000;
constexpr uint32_t kNearTrailColour = 0x00608030, kFarTrailColour = 0x00608090;
constexpr uint32_t kLaunchGlowSprite = 402;
constexpr uint32_t kLaunchGlowColour = 0x00308020;
constexpr uint32_t kDebrisEchoMode = 0x02138000;
constexpr uint32_t kDebrisEchoColour = 0x00A0B070;
constexpr uint32_t kDebrisGlowSprite = 387;
constexpr uint32_t kDebrisGlowColour = 0x00208020;

// Returns 1 whether or not a shot was placed, so the result does not tell the caller how many
// members got a slot.
uint32_t Spawn(GuestContext& c, gp<ShotRequest> request) {
  // A gun number that names no group of the pool places nothing.
  const std::optional<GunShotPicks> batch =
      PickGunShotSlots(c, kAimedGunShotShape, request, sym::AimedGunShotBatchSizes, sym::AimedGunShotMembers);
  if (!batch) return 1;
  const auto& [group, picks, phase, spread] = *batch;
  const int32_t gun = request->member;
  const uint32_t level = request->level;

  for (uint32_t k = 0; k < picks.members; ++k) {
    // A negative pick means this member has no slot. The others are still placed, and k keeps
    // counting so that each one reads its own table entries.
    if (picks.slot[k] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[k]));
    ClaimShotSlot(group, slot, k, phase,
                  Word(c, sym::AimedGunShotSpreadTable, static_cast<uint32_t>(spread)).get(),
                  ShotLevelEntry(c, sym::AimedGunShotSpriteSets, level, k, 8), request);
    slot->gun = gun;
    slot->level = static_cast<uint8_t>(level);

    PlaceTurnedShot(c, slot, request, ShotLevelEntry(c, sym::AimedGunShotOffsets, level, k, 12));
    const int32_t speed = ShotEntryHalf(ShotLevelEntry(c, sym::AimedGunShotMembers, level, k, 4), 0);
    slot->speed = speed;
    // The heading is wrapped before it is stored, because the flash, the flight and the debris all
    // read it back from the slot later.
    const uint32_t heading = static_cast<uint32_t>(request->heading.get()) & kAngleMask;
    slot->heading = static_cast<int32_t>(heading);
    SetShotDamage(slot, ShotLevelEntry(c, sym::AimedGunShotDamagePairs, level, k, 8));
    SetShotVelocity(c, slot, speed, heading);
    AttachShotBody(c, slot, 0, sym::AimedGunShotHit, sym::AimedGunShotStart);
  }
  return 1;
}

// Runs as the slot's first step and then points the slot at Flight. The damage copied into the box
// is the one Spawn set, so Spawn has to have filled the slot before this.
uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  if (const gp<HitShape> box = FirstShotBox(slot)) {
    const uint32_t sizes = ShotLevelEntry(c, sym::AimedGunShotHitBoxes, slot->level, slot->member, 8);
    // Two words serve four sides: the first is used for both right and left, the second for both
    // down and up.
    box->params.extent_right = ShotEntryWord(sizes, 0);
    box->params.extent_left = ShotEntryWord(sizes, 0);
    box->params.extent_down = ShotEntryWord(sizes, 1);
    box->params.extent_up = ShotEntryWord(sizes, 1);
    box->params.value = static_cast<uint32_t>(slot->damage.get());
    // The box receives a guest address 8 bytes into the slot, not a coordinate, so this line
    // depends on the slot's layout.
    box->params.position = slot.address() + 8;
    box->params.copy_word = 0;
  }
  if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 1;
  slot->routine = c.Address(sym::AimedGunShotFlight);
  slot->flash_x = slot->x.get();
  slot->flash_y = slot->y.get();
  // Zero marks the first call of the next routine: Flight and Spent both do their one-time setup
  // on seeing it and then set it to 1.
  slot->started = 0;
  slot->flash_sprite = static_cast<uint16_t>(ShotSpriteBase(c, sym::AimedGunShotFlashSprites, slot->sprite_set) +
                                             static_cast<int8_t>(slot->variant));
  return 1;
}

void LaunchFlash(GuestContext& c, gp<ShotSlot> slot) {
  const ShotDirection direction = ShotDirectionOf(c, slot->heading);
  // Adding 4 and masking with 504 rounds the heading to the nearest multiple of 8 on a circle of
  // 512 steps: 11 gives 8, 13 gives 16, and 510 wraps round to 0.
  const uint32_t d = static_cast<uint32_t>(AddWrap(slot->heading, 4)) & 504;
  // Sine gives the x part, and the same table a quarter turn (128 steps) further on gives the y
  // part, which puts the flash ahead of the gun along the rounded heading.
  const int32_t x = AddWrap(slot->flash_x.get(), MulWrap(256, Sine(c, d)));
  const int32_t y = AddWrap(slot->flash_y.get(), MulWrap(256, Sine(c, d + 128)));
  MirrorSprite(DrawSprite(c, Build().aimed_gun_flash_sprite + 3 * direction.row + slot->variant, x, y,
                          kShotFlashLayer),
               direction.flip);
  FlagSprite(c, DrawSprite(c, kLaunchGlowSprite, x, y, kShotFlashLayer), kShotGlowMode, kLaunchGlowColour);
}

// Returns 0 once the shot has left the field and 1 while it flies. The new position is stored
// before that test, but nothing more is drawn for a shot that is out.
uint32_t Flight(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    slot->state = kShotFlying;
    slot->started = 1;
    slot->launch_countdown = kShotLaunchFrames;
  }
  if (slot->launch_countdown != 0) {
    // The gun's position is read again on each launch frame, so the flash stays with the gun and
    // not with the shot. It must be stored before LaunchFlash, which takes its origin from the
    // slot.
    const ShotGunPosition gun = ShotGunOf(c, slot, Build().type1_option_block_size);
    slot->flash_x = gun.x;
    slot->flash_y = gun.y;
    LaunchFlash(c, slot);
    slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
  }
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  // The player's scroll word is added to the position only, never to vx. From x 1000 with vx 50
  // and drift 10 the shot moves to 1060; when Spent then takes back vx alone, it lands on 1010, so
  // the scroll is kept.
  const int32_t drift = static_cast<int32_t>(Word(c, sym::SceneScrollWords, slot->player).get());
  const int32_t x = AddWrap(slot->x.get(), AddWrap(slot->vx.get(), drift));
  slot->x = x;
  slot->y = y;
  if (!(kShotFieldTop < y && ShotInsideField(x, y))) return 0;

  StepShotFlightFrame(slot);

  const ShotDirection direction = ShotDirectionOf(c, slot->heading);
  const int32_t set = slot->sprite_set;
  const gp<SpriteCommand> body = DrawSprite(
      c, ShotSpriteBase(c, sym::AimedGunShotBodySprites, set) + 3 * direction.row + static_cast<uint32_t>(slot->frame),
      x, y, kShotLayer);
  MirrorSprite(body, direction.flip);
  // The colour is written straight through the pointer, so a draw that gave no command has to be
  // skipped here.
  if (body) body->colour = kBodyColour;

  const uint32_t trail = ShotSpriteBase(c, sym::AimedGunShotTrailSprites, set) + direction.row;
  // Subtracting 256 turns the direction by half a circle, so the trail lies behind the shot. Index
  // 10 is angle 80, and 80 - 256 wraps to 336, which is 80 + 256.
  const uint32_t angle = (8 * direction.index - 256) & 504;
  const int32_t sine = Sine(c, angle), cosine = Sine(c, angle + 128);
  // The mirror flag is shifted into place and merged with the mode word, so both trail sprites get
  // flip and mode in a single FlagSprite call.
  const uint32_t flip = direction.flip << kTopBitsShift;
  FlagSprite(c, DrawSprite(c, trail, AddWrap(x, MulWrap(128, sine)), AddWrap(y, MulWrap(128, cosine)), kShotLayer),
             flip | kNearTrailMode, kNearTrailColour);
  // The far trail sprite sits three times as far back as the near one, 384 against 128, along the
  // same line.
  FlagSprite(c, DrawSprite(c, trail, AddWrap(x, MulWrap(384, sine)), AddWrap(y, MulWrap(384, cosine)), kShotLayer),
             flip | kFarTrailMode, kFarTrailColour);
  return 1;
}

// The shared hit handling does the work; this only names Spent as the routine for a shot that is
// used up.
uint32_t Hit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ShotSlot> slot) {
  return TakeShotHit(c, hit, slot, sym::AimedGunShotSpent, ShotAward::kMarked);
}

// The first call sets the debris up and draws it without moving it; later calls move it first.
// Returns 1 while StepShotDebrisFrame reports more to show, then 0.
uint32_t Spent(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    // The box is switched off at once, so the debris itself hits nothing.
    if (const gp<HitShape> box = FirstShotBox(slot)) box->enabled = 0;
    // The draws are separate declarations, which fixes their order: the first turns the heading,
    // the other two place the spark. Swapping them would change the outcome for the same random
    // sequence.
    const uint32_t d1 = ShotRandomDraw(c);
    const uint32_t d2 = ShotRandomDraw(c), d3 = ShotRandomDraw(c);
    // Back to where the hit found it, then off at a quarter of the speed on
    // a heading turned a little.
    slot->x = SubWrap(slot->x.get(), slot->vx.get());
    slot->y = SubWrap(slot->y.get(), slot->vy.get());
    slot->speed = slot->speed / 4;
    slot->started = 1;
    // The turn is an even number from -8 to 10: a draw of 27 leaves 7, and 2 * 7 - 8 is 6. Only
    // the velocity uses it; the slot's stored heading stays as it was.
    const uint32_t jittered =
        static_cast<uint32_t>(AddWrap(slot->heading.get(), 2 * static_cast<int32_t>(d1 % 10) - 8));
    // This replaces vx and vy, so it has to come after the step back above, which needs the flight
    // velocity.
    SetShotVelocity(c, slot, slot->speed, jittered & kAngleMask);
    slot->state = kShotSpent;
    // Debris sprites are picked by frame, so a frame left over from flight would start the
    // break-up partway through.
    slot->frame = 0;
    slot->countdown = 0;
    slot->reload = 0;
    // The first offset runs from -12 to 12, the second from 0 to 8.
    SpawnShotSpark(c, slot, static_cast<int32_t>(d2 % 25) - 12, static_cast<int32_t>(d3 % 9), true);
  } else {
    // Unlike Flight, no scroll word is added here; the debris moves by its own velocity alone.
    slot->x = AddWrap(slot->x.get(), slot->vx.get());
    slot->y = AddWrap(slot->y.get(), slot->vy.get());
  }

  const int32_t x = slot->x, y = slot->y;
  const uint32_t id =
      ShotSpriteBase(c, sym::AimedGunShotDebrisSprites, slot->sprite_set) + static_cast<uint32_t>(slot->frame);
  DrawSprite(c, id, x, y, kShotDebrisLayer);
  // The echo is the same sprite one velocity step ahead, where the next call will move the debris.
  FlagSprite(c, DrawSprite(c, id, AddWrap(x, slot->vx.get()), AddWrap(y, slot->vy.get()), kShotDebrisLayer),
             kDebrisEchoMode, kDebrisEchoColour);
  FlagSprite(c, DrawSprite(c, kDebrisGlowSprite, x, y, kShotDebrisLayer), kShotGlowMode, kDebrisGlowColour);

  return StepShotDebrisFrame(slot) ? 1 : 0;
}

}  // namespace aimed_gun_shots

ORVANE_ROUTINE_VERSIONS(sym::SpawnAimedGunShots, &BuildDescriptor::aimed_gun_shot_spawn, &aimed_gun_shots::Spawn,
                        kNotBuilt);
// A slot keeps its next step as a guest address looked up by symbol, as Start does for Flight, so
// the step routines are registered under those same symbols.
XRT_GUEST_ROUTINE(sym::AimedGunShotStart, aimed_gun_shots::Start);
XRT_GUEST_ROUTINE(sym::AimedGunShotFlight, aimed_gun_shots::Flight);
XRT_GUEST_ROUTINE(sym::AimedGunShotLaunchFlash, aimed_gun_shots::LaunchFlash);
XRT_GUEST_ROUTINE(sym::AimedGunShotHit, aimed_gun_shots::Hit);
XRT_GUEST_ROUTINE(sym::AimedGunShotSpent, aimed_gun_shots::Spent);

}  // namespace orvane::module
