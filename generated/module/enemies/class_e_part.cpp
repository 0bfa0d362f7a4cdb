// The pulsing part of the boss core: it flies straight at a random speed,
// scrolls with the stage, animates an eight-frame cycle and pulses its size
// and its two hit boxes between 10 and 15. Only the larger box takes damage.
// Shot down it leaves a follow-up object, a burst of movers or a mover and
// bullets by the game mode; when the core starts its end, every part bursts.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/batch1_hit_point_enemy.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_a_to_d.h"
#include "generated/module/enemies/class_children.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace pulsing_part {
namespace {

struct PulsingPartWork {
  be<uint32_t> core_work;
  be<int32_t> x, y;  // both hit boxes follow this pair
  be<uint32_t> unread_12;
  be<uint32_t> unread_16;
  uint8_t unused_20[20];
  be<uint32_t> unread_40;
  uint8_t unused_44[4];
  be<uint32_t> unread_48;
  uint8_t unused_52[8];
  be<int32_t> speed;
  be<uint32_t> unread_64;
  be<uint32_t> direction;
  uint8_t unused_72[8];
  be<uint32_t> unread_80;
  be<uint32_t> unread_84;
  uint8_t unused_88[44];
  be<int32_t> pulse;  // 0 at the start, then 10 .. 15
  be<uint32_t> pulse_shrinking;
  be<int32_t> frame_timer, frame_reload;
  be<uint32_t> frame;  // 0 .. 7
  be<int32_t> hit_points;
  be<uint32_t> object;
  be<uint32_t> core;  // the core's record
  uint8_t unused_164[4];
  be<uint32_t> tint;
  be<uint32_t> flash_count;
  be<uint32_t> seen;
  be<uint32_t> layer;  // never set
  uint8_t unused_184[8];
  be<int32_t> timer, timer_reload;
  be<int32_t> pulse_timer, pulse_reload;
  be<uint32_t> entry;

  static constexpr uint32_t kSize = 212;
};
XRT_CHECK_OFFSET(PulsingPartWork, unread_40, 40);
XRT_CHECK_OFFSET(PulsingPartWork, speed, 60);
XRT_CHECK_OFFSET(PulsingPartWork, direction, 68);
XRT_CHECK_OFFSET(PulsingPartWork, unread_84, 84);
XRT_CHECK_OFFSET(PulsingPartWork, pulse, 132);
XRT_CHECK_OFFSET(PulsingPartWork, hit_points, 152);
XRT_CHECK_OFFSET(PulsingPartWork, tint, 168);
XRT_CHECK_OFFSET(PulsingPartWork, layer, 180);
XRT_CHECK_OFFSET(PulsingPartWork, timer, 192);
XRT_CHECK_OFFSET(PulsingPartWork, pulse_timer, 200);
XRT_CHECK_OFFSET(PulsingPartWork, entry, 208);
XRT_CHECK_SIZE(PulsingPartWork, PulsingPartWork::kSize);

// The follow-up object's spawn parameters.
struct FollowUpParameters {
  uint8_t unused_0[12];
  be<uint32_t> core;
  be<int32_t> speed;
  be<uint32_t> direction;
  be<int32_t> pulse;
  uint8_t unused_28[16];
};
XRT_CHECK_OFFSET(FollowUpParameters, core, 12);
XRT_CHECK_SIZE(FollowUpParameters, 44);

constexpr int32_t kDepth = 130;
constexpr uint32_t kHitGroup = 0;
constexpr int32_t kHitPoints = 32;
// Box 0 takes no damage; box 1 does.
constexpr ClassBox kBoxes[] = {{1, 6, 1}, {0, 8, 0}};
constexpr int32_t kSmallestPulse = 10, kLargestPulse = 15;
constexpr uint32_t kNeutral = 0x00808080, kFlash = 0x00C0C000;
constexpr uint32_t kFlashingHits = 0xC3F;

constexpr uint32_t kSmallMover = 18;
constexpr uint32_t kMoverHigh = 135, kMoverLow = 127;
constexpr uint32_t kCoreEndEffect = 140;
constexpr uint32_t kFollowUpType = 130;

constexpr uint32_t kShotTemplate = 17;
constexpr int32_t kCalmShotLine = 144 * 0x10000, kEngagedShotLine = 80 * 0x10000;
constexpr int32_t kCalmShotSpeed = -50;
constexpr int32_t kEngagedShotSpeeds[] = {-8, -13, -18, -23};

constexpr uint32_t kBodyStrip = 10750;
constexpr uint32_t kGlowStrip = 10878;
constexpr uint32_t kGlowPattern = 0x0221F000;

gp<PulsingPartWork> WorkOf(gp<ObjectRecord> object) { return gp<PulsingPartWork>(object->work_address); }

// The core's end words while the core is still the object whose work area
// the part took; 0 once it has gone.
gp<UnitCCoreWork> LiveCore(const PulsingPartWork& w) { return gp<UnitCCoreWork>(LiveParentWork(w.core, w.core_work)); }

gp<DelayedEffectRecord> SpawnMover(GuestContext& c, uint32_t kind, uint32_t priority, int32_t speed, uint32_t angle) {
  const gp<DelayedEffectRecord> mover(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, priority));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, mover, speed, angle);
  return mover;
}

// The burst at the part's place: two small movers along its own flight
// and two of a random kind, faster and spread a little.
void Burst(GuestContext& c, const PulsingPartWork& w) {
  CreationWords& spawn = Creation(c);
  spawn.x = w.x.get();
  spawn.y = w.y.get();

  const uint32_t b1 = ClassRandom(c, 1);
  if (const auto m = SpawnMover(c, kSmallMover, kMoverHigh, w.speed, w.direction); m) {
    m->mirror = b1;
    m->alpha = 128;
    m->flags = 10;
  }
  if (const auto m = SpawnMover(c, kSmallMover, kMoverLow, w.speed, w.direction); m) {
    m->mirror = b1;
    m->flags = 8;
  }

  const uint32_t kind = 20 + ClassRandom(c, 1);
  const uint32_t b2 = ClassRandom(c, 1);
  const int32_t spread = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 15) - 8;
  const uint32_t angle = w.direction.get() + static_cast<uint32_t>(4 * spread);
  const int32_t speed = MulWrap(3, w.speed) / 2;
  if (const auto m = SpawnMover(c, kind, kMoverHigh, speed, angle); m) {
    m->mirror = b2;
    m->alpha = 128;
    m->flags = 2;
  }
  spawn.kind = kind;
  spawn.number = kMoverLow;
  if (const auto m = SpawnMover(c, kind, kMoverLow, speed, angle); m) m->mirror = b2;
}

void SetBoxExtents(gp<HitShape> shape, int32_t extent) {
  if (!shape) return;
  shape->params.extent_right = extent;
  shape->params.extent_left = extent;
  shape->params.extent_down = extent;
  shape->params.extent_up = extent;
}

void Leave(GuestContext& c, gp<ObjectRecord> object, const PulsingPartWork& w) {
  gp<HitEntry>(w.entry)->enabled = 0;
  c.Call(sym::EnlistObject, object);
}

// ---- routines ------------------------------------------------------------------

void UnitEInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PulsingPartWork> work(TakeWorkOrLeave(c, object, PulsingPartWork::kSize, sym::UnitEInit));
  if (!work) return;
  PulsingPartWork& w = *work;
  w.object = object.address();
  object->draw_order = kDepth;
  w.x = object->x.get();
  w.y = object->y.get();
  w.core = SpawnParameter(object, 3).get();
  // A part spawned without a core has no core work area.
  w.core_work = w.core != 0 ? gp<ObjectRecord>(w.core)->work_address.get() : 0;
  w.direction = SpawnParameter(object, 4).get();
  w.unread_16 = w.direction.get();

  w.timer = static_cast<int32_t>(3 + ClassRandom(c, 8));
  w.speed = static_cast<int32_t>(56 + ClassRandom(c, 16));
  w.timer_reload = 3;

  const gp<HitEntry> entry = TakeClassHitEntry(c, object, kBoxes, kHitGroup, c.Address(sym::UnitEHit), 1,
                                               work.address() + offsetof(PulsingPartWork, x));
  if (!entry) return;
  w.entry = entry.address();

  const uint32_t h3 = AdvanceRandomSeed(c) >> 16;
  const uint32_t h4 = AdvanceRandomSeed(c) >> 16;
  w.unread_12 = h4 & kAngleMask;
  w.pulse_timer = static_cast<int32_t>(h3 % 5);

  w.unread_40 = 8;
  w.unread_64 = 8;
  w.unread_48 = 384;
  w.pulse_reload = 1;
  w.hit_points = kHitPoints;
  w.unread_84 = 2;

  SetClassRoutines(c, object, sym::UnitEUpdate, sym::UnitEDraw, sym::UnitERelease);
}

void UnitEUpdate(GuestContext& c, gp<ObjectRecord> object) {
  PulsingPartWork& w = *WorkOf(object);

  // A core that has gone has ended for its parts too: they burst, without
  // the core's end effect, whose words went with it.
  const gp<UnitCCoreWork> core = LiveCore(w);
  if (!core || core->end_task_started != 0) {
    Burst(c, w);
    if (core && core->end_task_started == 1 && core->hitter_word == 0) {
      CreationWords& spawn = Creation(c);
      spawn.kind = 0;
      spawn.number = kCoreEndEffect;
      c.Call(sym::SpawnEffect, 0u, kCoreEndEffect, 0u);
    }
    Leave(c, object, w);
    return;
  }

  const gp<HitEntry> entry(w.entry);
  w.tint = kNeutral;
  if ((TakeHitContactFlags(entry) & kFlashingHits) != 0) {
    w.flash_count = w.flash_count + 1;
    if ((w.flash_count & 1) != 0) w.tint = kFlash;
  }

  w.timer = SubWrap(w.timer, 1);
  if (w.timer <= 0) w.timer = w.timer_reload.get();

  w.pulse_timer = SubWrap(w.pulse_timer, 1);
  if (w.pulse_timer <= 0) {
    w.pulse_timer = w.pulse_reload.get();
    if (w.pulse_shrinking == 1) {
      w.pulse = w.pulse - 1;
      if (w.pulse < kSmallestPulse + 1) {
        w.pulse = kSmallestPulse;
        w.pulse_shrinking = 0;
      }
    } else {
      w.pulse = w.pulse + 1;
      if (w.pulse > kLargestPulse - 1) {
        w.pulse = kLargestPulse;
        w.pulse_shrinking = 1;
      }
    }
    const gp<HitShape> inner(entry->first_shape);
    SetBoxExtents(inner, w.pulse / 2 - 4);
    if (inner) SetBoxExtents(gp<HitShape>(inner->next), w.pulse + 5);
  }

  const uint32_t a = w.direction & kAngleMask;
  w.x = AddWrap(w.x, MulWrap(w.speed, Sine(c, a)));
  w.y = AddWrap(w.y, MulWrap(w.speed, Sine(c, a + 128)));
  if (!ModulePaused(c)) w.x = AddWrap(w.x, GameBlock::Current(c).layer_step(w.layer).get());

  if (InsideEnemyField(c, object, w.x, w.y)) {
    w.seen = 1;
  } else if (w.seen == 1) {
    Leave(c, object, w);
  }

  w.frame_timer = SubWrap(w.frame_timer, 1);
  if (w.frame_timer < 0) {
    w.frame_timer = w.frame_reload.get();
    w.frame = (w.frame + 1) & 7;
  }
}

void UnitEDraw(GuestContext& c, gp<ObjectRecord> object) {
  const PulsingPartWork& w = *WorkOf(object);
  const uint32_t d = static_cast<uint32_t>(BaseDrawOrder(object));
  const uint32_t pulse = static_cast<uint32_t>(w.pulse.get());
  const uint32_t frame = w.frame;

  const PixelOffset body = OffsetPairAt(c, sym::UnitEBodyOffsets, 8 * pulse + frame);
  DrawSprite(c, kBodyStrip + 8 * pulse + frame, AddWrap(w.x, body.dx), AddWrap(w.y, body.dy), d);

  const PixelOffset glow = OffsetPairAt(c, sym::UnitEGlowOffsets, pulse);
  FlagSprite(c, DrawSprite(c, kGlowStrip + pulse, AddWrap(w.x, glow.dx), AddWrap(w.y, glow.dy), d), kGlowPattern,
             w.tint);
}

void UnitERelease(GuestContext& c, gp<ObjectRecord> object) {
  // With the removal queue full the entry is switched off all the same, so
  // that no hit reaches the freed work area.
  RetireHitEntry(c, gp<HitEntry>(WorkOf(object)->entry));
}

uint32_t UnitEHit(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box, gp<ObjectRecord> object) {
  PulsingPartWork& w = *WorkOf(object);
  if (box->copy_word != 0 || w.hit_points <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points > 0) return 1;

  switch (GameBlock::Current(c)->mode.get()) {
    case 0: {
      StackFrame frame(c.ctx, c.base, sizeof(FollowUpParameters));
      const gp<FollowUpParameters> p = frame.Alloc<FollowUpParameters>();
      *p = FollowUpParameters{};
      p->core = w.core.get();
      p->speed = w.speed.get();
      p->direction = w.direction.get();
      p->pulse = w.pulse.get();
      c.Call<uint32_t>(sym::StartListedObject, kFollowUpType, w.x.get(), w.y.get(), p);
      break;
    }
    case 1:
      Burst(c, w);
      break;
    case 2: {
      const uint32_t priority = static_cast<uint32_t>(BaseDrawOrder(object) + 1);
      CreationWords& spawn = Creation(c);
      spawn.x = w.x.get();
      spawn.y = w.y.get();
      spawn.kind = kSmallMover;
      spawn.number = priority;
      c.Call<uint32_t>(sym::SpawnDelayedEffect, kSmallMover, priority);
      const uint8_t state = GameBlock::Current(c)->fire_anywhere;
      if (state == 0 && w.y >= kCalmShotLine) {
        const uint32_t angle = c.Call<uint32_t>(sym::RandomInt, 511u);
        c.Call(sym::FireEnemyBullet, object, kShotTemplate, w.x.get(), w.y.get(), kCalmShotSpeed, angle, 32u, 16u, 0u);
      } else if (state != 0 && w.y >= kEngagedShotLine) {
        const uint32_t r = c.Call<uint32_t>(sym::RandomInt, 511u);
        for (size_t i = 0; i < std::size(kEngagedShotSpeeds); ++i) {
          c.Call(sym::FireEnemyBullet, object, kShotTemplate, w.x.get(), w.y.get(), kEngagedShotSpeeds[i],
                 r + (i % 2 != 0 ? 8u : 0u), 32u, 16u, 0u);
        }
      }
      break;
    }
    default:
      break;
  }

  Leave(c, object, w);
  return 0;
}

}  // namespace
}  // namespace pulsing_part

XRT_GUEST_ROUTINE(sym::UnitEInit, pulsing_part::UnitEInit);
XRT_GUEST_ROUTINE(sym::UnitEUpdate, pulsing_part::UnitEUpdate);
// The libraries of the common build draw and hit the part with the common
// build's own routines (their sprite ids and their mode-2 shots), which take
// the place of these two there; the update is the same everywhere.
ORVANE_ROUTINE_VERSIONS(sym::UnitEDraw, &BuildDescriptor::common_batch_enemies, &pulsing_part::UnitEDraw,
                        &Batch1EnemyEDraw);
XRT_GUEST_ROUTINE(sym::UnitERelease, pulsing_part::UnitERelease);
ORVANE_ROUTINE_VERSIONS(sym::UnitEHit, &BuildDescriptor::common_batch_enemies, &pulsing_part::UnitEHit,
                        &Batch1EnemyEHit);

}  // namespace orvane::module
