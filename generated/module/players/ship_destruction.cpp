// The player ship's destruction: the ship bursts into explosion objects and
// debris in one frame, the wreck rises while it keeps spraying debris until
// the pose's destruction sequence is over, and 29 frames later the ship's
// own event ends, which releases the ship. The first character's normal
// module raises the explosion and debris kinds by a word of its larger ship
// record.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/particles.h"
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/players/ship_routines.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace ship_destruction {

constexpr int32_t kPixel = 0x10000;

// The burst: its sound, the ring of explosion objects and the debris.
constexpr uint32_t kBurstSoundSlot = 3;
constexpr uint32_t kBurstSound[3] = {89, 40, 42};
constexpr uint32_t kExplosionSprite = 161;
constexpr uint32_t kBurstObjects = 64, kBurstObjectParameter = 192;
constexpr uint32_t kBurstDebris = 64;
constexpr uint32_t kDebrisLayer = 158;
// The debris kinds, a pair per ship-type pair.
constexpr uint32_t kDebrisKinds[2][2] = {{12, 11}, {14, 13}};

// The rising wreck: the explosion word it starts with, its speed, and the
// rise per speed unit.
constexpr uint16_t kExplosionWord = 128;
constexpr int32_t kRiseSpeed = 32;
constexpr int32_t kRiseScale = 4096;
constexpr uint32_t kRiseObjectParameter = 64;
constexpr uint32_t kRiseDebris = 2;
constexpr uint8_t kWaitFrames = 29;

// One draw of the sequence: the upper half of the advanced seed.
uint32_t Draw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

int32_t Sine(const GuestContext& c, uint32_t angle) {
  return static_cast<int32_t>(Word(c, sym::SineTable512, angle & 511).get());
}

// One piece of debris at the ship, up to 8 pixels off; its speed and angle
// draws come from `speed` and `angle`, which also give the angle stored and
// the angle the velocity follows.
struct DebrisMotion {
  uint32_t (*speed)(uint32_t draw);
  int32_t (*angle)(uint32_t draw);
  uint32_t velocity_mask;
};
constexpr DebrisMotion kBurstMotion{[](uint32_t d) { return d % 49 + 8; },
                                    [](uint32_t d) { return static_cast<int32_t>((d & 63) * 8); }, 511};
constexpr DebrisMotion kRiseMotion{[](uint32_t d) { return d % 33 + 4; },
                                   [](uint32_t d) { return static_cast<int32_t>(2 * (d % 65)) - 64; }, 510};

// `raise` is added to the explosion and debris kinds handed to the
// spawners (0 but in the first character's normal module).
void SpawnDebris(GuestContext& c, gp<PlayerShip> ship, const DebrisMotion& motion, bool keep_kind, uint32_t raise) {
  CreationWords& words = Creation(c);
  const uint32_t pair = ship->ship_type >= 2 ? 1 : 0;
  const uint32_t kind = kDebrisKinds[pair][Draw(c) & 1];
  if (keep_kind) words.kind = kind;
  words.x = AddWrap(ship->x, static_cast<int32_t>(Draw(c) & 15) * kPixel - 8 * kPixel);
  words.y = AddWrap(ship->y, static_cast<int32_t>(Draw(c) & 15) * kPixel - 8 * kPixel);
  const gp<SpriteEffectRecord> debris(c.Call<uint32_t>(sym::SpawnSpriteEffect, kind, kDebrisLayer + raise, 0u));

  // The draws advance the seed whether or not the pool had room.
  const int32_t speed = static_cast<int32_t>(motion.speed(Draw(c)));
  const int32_t angle = motion.angle(Draw(c));
  const uint32_t heading = static_cast<uint32_t>(angle) & motion.velocity_mask;
  if (debris) {
    debris->angle = static_cast<uint32_t>(angle);
    debris->speed = speed;
    debris->vy = MulWrap(speed, Sine(c, heading + 128));
    debris->vx = MulWrap(speed, Sine(c, heading));
    debris->colour = static_cast<uint32_t>(ship->exhaust_attribute.get());
  }
  const uint32_t attribute = Word(c, sym::ShipExhaustAttributes, Draw(c) & 3);
  if (attribute != 0 && debris) debris->mode_bits = attribute;
}

void Burst(GuestContext& c, gp<PlayerShip> ship, uint32_t raise) {
  c.Call(sym::PushSoundCommandC, kBurstSoundSlot + ship->player, kBurstSound[0], kBurstSound[1], kBurstSound[2]);
  CreationWords& words = Creation(c);
  words.value = 0;
  for (uint32_t i = 0; i < kBurstObjects; ++i) {
    words.x = ship->x;
    words.y = ship->y;
    c.Call<uint32_t>(sym::SpawnParticle, 0u, kExplosionSprite + raise, 0u, kBurstObjectParameter);
  }
  for (uint32_t i = 0; i < kBurstDebris; ++i) SpawnDebris(c, ship, kBurstMotion, false, raise);
  PlayShipLostSound(c, ship);
  ship->explosion = kExplosionWord;
  ship->special_state = kShipRising;
  ship->speed = kRiseSpeed;
}

// One explosion object near the wreck, thrown out in a fan about straight
// down.
void SpawnRiseExplosion(GuestContext& c, gp<PlayerShip> ship, uint32_t raise) {
  CreationWords& words = Creation(c);
  const int32_t dx = static_cast<int32_t>(Draw(c) % 11) - 5;
  const int32_t dy = static_cast<int32_t>(Draw(c) % 9) - 4;
  const int32_t m = static_cast<int32_t>(Draw(c) % 33);
  words.x = AddWrap(ship->x, dx * 2 * kPixel);
  words.y = AddWrap(ship->y, dy * 2 * kPixel);
  const int32_t direction = 2 * m - 32;
  words.value = static_cast<uint32_t>(direction);
  const Particle object(c.Call<uint32_t>(sym::SpawnParticle, 0u, kExplosionSprite + raise,
                                         static_cast<uint32_t>(direction), kRiseObjectParameter));
  if (object.address() == 0) return;
  const int32_t speed = static_cast<int32_t>(Draw(c) % 9) + 4;
  const int32_t angle = 4 * static_cast<int32_t>(Draw(c) % 33) - 64;
  const uint32_t heading = static_cast<uint32_t>(angle) & 508;
  object->vy = MulWrap(speed, Sine(c, heading + 128));
  object->vx = MulWrap(speed, Sine(c, heading));
  object.tail().speed = static_cast<uint16_t>(speed);
  object.tail().angle = static_cast<uint16_t>(angle);
  object->in_use = object->in_use | kParticleVelocityGiven;
}

void Rise(GuestContext& c, gp<PlayerShip> ship, uint32_t raise) {
  if (ship->explosion != 0) SpawnRiseExplosion(c, ship, raise);

  CreationWords& words = Creation(c);
  words.number = kDebrisLayer;
  words.extra = 0;
  for (uint32_t i = 0; i < kRiseDebris; ++i) SpawnDebris(c, ship, kRiseMotion, true, raise);

  // No clamp to the screen: the wreck may rise out of it.
  ship->vy = MulWrap(SubWrap(0, ship->speed), kRiseScale);
  ship->vx = 0;
  ship->x = AddWrap(ship->x, ship->vx);
  ship->y = AddWrap(ship->y, ship->vy);

  if (PoseOf(c, ship->player)->destruction.get() == 0) {
    c.Call(sym::CallTableEntryRoutine, ship->linked_entry.get());
    ship->linked_entry = 0;
    ship->special_step_timer = 0;
    ship->special_state = kShipWaiting;
  }
}

void Wait(GuestContext& c, gp<PlayerShip> ship) {
  ship->special_step_timer = static_cast<uint8_t>(ship->special_step_timer - 1);
  if (static_cast<int8_t>(ship->special_step_timer) < 0) {
    ship->special_step_timer = 0;
    ship->special_step_count = static_cast<uint8_t>(ship->special_step_count + 1);
  }
  if (ship->special_step_count == kWaitFrames) c.Call(sym::CallTableEntryRoutine, ship->key.get());
}

void SpecialStep(GuestContext& c, gp<PlayerShip> ship, uint32_t raise) {
  switch (ship->special_state) {
    case kShipDestroyed:
      Burst(c, ship, raise);
      break;
    case kShipRising:
      Rise(c, ship, raise);
      break;
    case kShipWaiting:
      Wait(c, ship);
      break;
    default:
      break;
  }
}

void PlayerSpecialStep(GuestContext& c, gp<PlayerShip> ship) { SpecialStep(c, ship, 0); }

// The first character's normal module: the kinds raised by the ship's
// word of its own.
void RaisedSpecialStep(GuestContext& c, gp<PlayerShip> ship) {
  SpecialStep(c, ship, TailOf(ship)->debris_raise);
}

}  // namespace ship_destruction

ORVANE_ROUTINE_VERSIONS(sym::PlayerSpecialStep, &BuildDescriptor::ship_special_step,
                        &ship_destruction::PlayerSpecialStep, &ship_destruction::RaisedSpecialStep);

}  // namespace orvane::module
