// The gun shots, fired from the player's guns (a group per player and gun).
// Firing mode 1 fires real shots: they start at the member's offset turned by
// the request's heading, fly on it (pulled toward the gun's x while the
// heading is 0) and queue a launch sound. Every other mode places probes: a
// hit area on the gun for the two launch frames, with a fifth of the damage,
// that locks the gun onto what it touches.

#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/type1_option_lock.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace gun_shots {

constexpr uint32_t kRealShotMode = 1;
constexpr uint32_t kOnRequestMode = 2;  // probes exactly at the request position
constexpr int32_t kStartExtent = 25;
constexpr uint32_t kProbeDamageDivisor = 5;
constexpr uint32_t kLockingBox = 1;  // the box word that lets a hit lock the gun

constexpr uint32_t kTrailMode = 0x0221C000;
constexpr uint32_t kLaunchHitMode = 0x02216000;
constexpr uint32_t kTrailColour = 0x00408060;
constexpr uint32_t kGlowColour = 0x00308020;
constexpr uint32_t kLaunchGlowSprite = 402;
constexpr int32_t kLaunchHitOffset = 0x5A800;
constexpr ShotSound kLaunchSound{77, 20, 16};
constexpr ShotSound kKillSound{78, 28, 17};

constexpr uint32_t kPlayerGunsSize = 3768;

bool IsProbe(gp<ShotSlot> slot) { return slot->hit_points == 0; }

uint32_t Spawn(GuestContext& c, gp<ShotRequest> request) {
  // A gun number that names no group of the pool places nothing.
  const std::optional<GunShotPicks> batch =
      PickGunShotSlots(c, kGunShotShape, request, sym::GunShotBatchSizes, sym::GunShotMembers);
  if (!batch) return 1;
  const auto& [group, picks, phase, spread] = *batch;
  const uint32_t p = static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
  const int32_t gun = request->member;
  const uint32_t level = request->level;
  const uint32_t mode = request->mode;

  for (uint32_t k = 0; k < picks.members; ++k) {
    if (picks.slot[k] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[k]));
    ClaimShotSlot(group, slot, k, phase, Word(c, sym::GunShotSpreadTable, static_cast<uint32_t>(spread)).get(),
                  ShotLevelEntry(c, sym::GunShotSpriteSets, level, k, 8), request);
    slot->gun = gun;
    slot->gun_record = FiringOptionLink(request);

    const uint16_t heading = static_cast<uint16_t>(request->heading.get());
    if (mode == kOnRequestMode) {
      slot->x = request->x.get();
      slot->y = request->y.get();
    } else {
      PlaceTurnedShot(c, slot, request, ShotLevelEntry(c, sym::GunShotOffsets, level, k, 12));
    }
    slot->level = static_cast<uint8_t>(level);
    slot->heading = heading;
    const int32_t speed = ShotEntryHalf(ShotLevelEntry(c, sym::GunShotMembers, level, k, 4), 0);
    slot->speed = speed;
    const uint32_t first = static_cast<uint32_t>(ShotEntryWord(ShotLevelEntry(c, sym::GunShotDamagePairs, level, k, 8), 0));
    const bool real = mode == kRealShotMode;
    const int32_t damage = static_cast<int32_t>(real ? first : first / kProbeDamageDivisor);
    slot->launch_damage = damage;
    slot->damage = damage;
    slot->hit_points = real ? 1 : 0;
    SetShotVelocity(c, slot, speed, heading & kAngleMask);

    AttachShotBody(c, slot, 1, sym::GunShotHit, sym::GunShotStart);
  }

  if (mode == kRealShotMode && LaunchGate(c) == 0 && KillGate(c) == 0) {
    LaunchGate(c) = kShotGateHold;
    PlayShotSound(c, p, kLaunchSound);
  }
  return 1;
}

uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  // The box sits on the launch flash.
  return StartShot(c, slot, ShotStart{kStartExtent, 32, kLockingBox, sym::GunShotFlight, sym::GunShotFlashSprites, 0});
}

void LaunchFlash(GuestContext& c, gp<ShotSlot> slot) {
  const ShotDirection direction = ShotDirectionOf(c, slot->heading);
  const uint32_t e = static_cast<uint32_t>(AddWrap(slot->heading, 4)) & 504;
  const int32_t x = AddWrap(slot->flash_x.get(), MulWrap(192, Sine(c, e)));
  const int32_t y = AddWrap(slot->flash_y.get(), MulWrap(192, Sine(c, e + 128)));
  FlagSprite(c, DrawSprite(c, slot->flash_sprite + 3 * direction.row, x, y, kShotFlashLayer),
             direction.flip << kTopBitsShift | kShotGlowMode);
  FlagSprite(c, DrawSprite(c, kLaunchGlowSprite, x, y, kShotFlashLayer), kShotGlowMode, kGlowColour);
}

uint32_t Flight(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    slot->state = kShotFlying;
    slot->started = 1;
    slot->launch_countdown = kShotLaunchFrames;
  }
  DriftShot(c, slot);
  const ShotGunPosition gun = ShotGunOf(c, slot, kPlayerGunsSize);

  if (slot->launch_countdown != 0) {
    if (IsProbe(slot)) {
      slot->flash_x = gun.x;
      slot->flash_y = gun.y;
    }
    LaunchFlash(c, slot);
    slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
    if (slot->launch_countdown == 0) {
      if (IsProbe(slot)) return 0;
      // The launch is over: the box follows the shot with the level's sizes.
      if (const gp<HitShape> box = FirstShotBox(slot)) {
        box->params.position = slot.address() + 8;
        SizeShotFlightBox(c, sym::GunShotHitBoxes, slot, box);
        box->params.copy_word = 0;
      }
    }
  }
  if (IsProbe(slot)) return 1;

  int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  if (slot->heading == 0) x = AddWrap(x, SubWrap(gun.x, x) / 8);
  slot->x = x;
  slot->y = y;
  if (!(kShotFieldTop < y && ShotInsideField(x, y))) return 0;

  StepShotFlightFrame(slot);

  const ShotDirection direction = ShotDirectionOf(c, slot->heading);
  const int32_t set = slot->sprite_set;
  MirrorSprite(DrawSprite(c, ShotSpriteBase(c, sym::GunShotBodySprites, set) + 3 * direction.row +
                                 static_cast<uint32_t>(slot->frame),
                          x, y, kShotLayer),
               direction.flip);
  const uint32_t trail_angle = (8 * direction.index - 256) & 504;
  FlagSprite(c,
             DrawSprite(c, ShotSpriteBase(c, sym::GunShotTrailSprites, set) + direction.row,
                        AddWrap(x, static_cast<int32_t>(static_cast<uint32_t>(Sine(c, trail_angle)) << 8)),
                        AddWrap(y, static_cast<int32_t>(static_cast<uint32_t>(Sine(c, trail_angle + 128)) << 8)),
                        kShotLayer),
             direction.flip << kTopBitsShift | kTrailMode, kTrailColour);
  return 1;
}

uint32_t Hit(GuestContext& c, gp<HitRecord> hit, uint32_t box_area, gp<ShotSlot> slot) {
  // A box still on the launch flash locks the gun onto what it touched (a
  // shot without its gun's record has nothing to lock).
  const uint32_t box_word = gp<be<uint32_t>>(box_area + 40)->get();
  if (box_word == kLockingBox && slot->gun_record != 0) {
    LockType1OptionOnTarget(c, slot->player_record, gp<OptionLink>(slot->gun_record), hit->other_body);
  }
  return TakeShotHit(c, hit, slot, sym::GunShotSpent, ShotAward::kPlain);
}

uint32_t Spent(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    const uint32_t d1 = ShotRandomDraw(c);
    const uint32_t d2 = ShotRandomDraw(c), d3 = ShotRandomDraw(c);
    StartShotDebris(c, slot, 4, d1);
    SpawnShotSpark(c, slot, static_cast<int32_t>(d2 % 25) - 12, static_cast<int32_t>(d3 % 9), true);
    if (KillGate(c) == 0) {
      KillGate(c) = kShotGateHold;
      PlayShotSound(c, slot->player, kKillSound);
    }
  }

  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  slot->x = x;
  slot->y = y;
  const int32_t set = slot->sprite_set;
  const uint32_t frame = static_cast<uint32_t>(slot->frame);
  uint32_t id = ShotSpriteBase(c, sym::GunShotDebrisSprites, set) + frame;
  if (slot->launch_countdown != 0) {
    // Struck during its launch.
    id = ShotSpriteBase(c, sym::GunShotLaunchHitSprites, set) + frame;
    FlagSprite(c, DrawSprite(c, id, AddWrap(x, kLaunchHitOffset), SubWrap(y, kLaunchHitOffset), kShotDebrisLayer),
               kLaunchHitMode);
  }
  FlagSprite(c, DrawSprite(c, id, x, y, kShotDebrisLayer), kShotGlowMode);

  return StepShotDebrisFrame(slot) ? 1 : 0;
}

}  // namespace gun_shots

XRT_GUEST_ROUTINE(sym::SpawnGunShots, gun_shots::Spawn);
XRT_GUEST_ROUTINE(sym::GunShotStart, gun_shots::Start);
XRT_GUEST_ROUTINE(sym::GunShotFlight, gun_shots::Flight);
XRT_GUEST_ROUTINE(sym::GunShotLaunchFlash, gun_shots::LaunchFlash);
XRT_GUEST_ROUTINE(sym::GunShotHit, gun_shots::Hit);
XRT_GUEST_ROUTINE(sym::GunShotSpent, gun_shots::Spent);

}  // namespace orvane::module
