// The dropping launcher: a large ground enemy that waits out of play while
// only its shadow shows, falls from 320 pixels, lands with dust, debris and
// a sound, settles and stands armed, moving only with its layer. From its
// landing it sends out sixteen swarm drones, one every 8 frames, to
// alternate sides. In mode 2 it stays invulnerable for a while and answers
// hits with bullet rings. Destroyed, it runs a long explosion sequence and
// leaves a wreck that rides on until it has scrolled out above the screen.
//
// Sections: set-up · update · death sequence · landing · ring fire · hit ·
// drawing · release.
#include "generated/module/enemies/dropping_launcher.h"

#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/core_children.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

void StartDrone(GuestContext& c, int32_t x, int32_t y, const DroneStartBlock& block) {
  // The words the block doesn't name go out as 0, not as stack leftovers.
  StackFrame frame(c.ctx, c.base, sizeof(DroneStartBlock));
  const gp<DroneStartBlock> guest = frame.Alloc<DroneStartBlock>();
  *guest = block;
  c.Call<uint32_t>(sym::StartListedObject, kDroneType, x, y, guest);
}

namespace dropping_launcher {
namespace {

// One step of the explosion sequence.
struct LauncherBlast {
  be<uint32_t> kind;
  be<uint32_t> variant;  // low 16 bits
  be<int32_t> dx, dy;    // 16.16
  be<int32_t> speed;
  be<uint32_t> angle;
  be<uint32_t> delay;  // high 16 bits
  uint8_t unused_28[8];
  be<uint32_t> link;
};
XRT_CHECK_SIZE(LauncherBlast, 40);

// One piece of a landing's debris.
struct LauncherDebris {
  be<uint32_t> kind;
  uint8_t unused_4[4];
  be<int32_t> dx, dy;  // 16.16
  be<int32_t> speed;
  be<int32_t> direction;  // in steps of 8 angle units
  be<int32_t> frame_base;
  uint8_t unused_28[8];
};
XRT_CHECK_SIZE(LauncherDebris, 36);

struct LauncherPoint {
  be<int32_t> x, y;
};

constexpr int32_t kDrawOrder = 120;
constexpr int32_t kStartHeight = 320 * kUnit;
constexpr int32_t kStartSpeed = -4 * kUnit, kFallStep = 0x2000, kSettleStep = 2 * kUnit;
constexpr int32_t kWaitFrames = 272;
constexpr int32_t kInvulnerableFrames = 160;
constexpr int32_t kModeStrength[] = {5376, 5376, 8064};
constexpr int32_t kPointSpan = 200 * kUnit, kPointStep = 0x8C000;
constexpr int32_t kFirstDelay = 120, kDelayStep = 8;
constexpr int32_t kLeaveHeight = -256 * kUnit;
constexpr int32_t kLeaveFrames = 16;
constexpr UnitBox kBox{48, 48, 160, 0};
constexpr uint32_t kBoxOffsetY = 64 * kUnit;
constexpr int32_t kScore = 6810;
constexpr uint32_t kBulletRequest = 32;

constexpr uint32_t kBodyColour = 0x00947ED0, kFlashColour = 0x00FF3030;
constexpr uint32_t kBlasts = 31, kBlastEffectPattern = 24;
constexpr int32_t kPauseFrames = 32, kSoundInterval = 8;
constexpr uint32_t kSparkKind = 36;
constexpr uint32_t kWreckKind = 12, kBlastEffectKind = 3;
constexpr int32_t kBlastSpread = 19 * kUnit;
constexpr uint32_t kLandingPattern = 6, kWreckPattern = 5;

constexpr uint32_t kRingBulletKind = 46;
constexpr int32_t kRingHeldSpeed = -25;
// The ring's centre lies 224 pixels below the launcher (0xE00000). The
// common build's description gives the same 0xE00000 twice and once calls it
// "14.0"; the hex word, which the base description also gives as 224 pixels,
// holds.
constexpr int32_t kRingReachX = 384, kRingReachY = 192, kRingDrop = 224 * kUnit;
constexpr uint32_t kRingBullets = 16, kRingStep = 32, kRingShots = 3;

constexpr uint32_t kShadowBase = 419, kPointSprite = 11038;
constexpr uint32_t kShadowBits = 0x02070000;
constexpr uint32_t kLitBits = 0x02238000, kWreckBits = 0x02234000;

gp<DropLauncherWork> LauncherWorkOf(gp<ObjectRecord> object) { return gp<DropLauncherWork>(object->work_address); }
gp<HitEntry> LauncherTarget(const DropLauncherWork& w) { return gp<HitEntry>(w.hit_target); }

// ---- set-up -----------------------------------------------------------------

void DropLauncherInit(GuestContext& c, gp<ObjectRecord> object) {
  // The launcher keeps its record's score link: it hands it to its blasts.
  const gp<DropLauncherWork> work(
      TakeUnitWork(c, object, DropLauncherWork::kSize, sym::DropLauncher_Init, ScoreLink::kKeep).address());
  if (!work) return;
  DropLauncherWork& w = *work;
  const gp<UnitHead> head(work.address());

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, 0u));
  // Without a hit target the launcher leaves at once.
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  w.hit_target = entry.address();
  entry->context = object.address();
  entry->handler = c.Address(sym::DropLauncher_OnHit);
  entry->enabled = 0;
  if (const gp<HitShape> box = LayoutCell(entry, 0)) {
    HitShapeParams& p = box->params;
    p.flags = 0;
    p.extent_right = kBox.right;
    p.extent_left = kBox.left;
    p.extent_down = kBox.down;
    p.extent_up = kBox.up;
    p.offset_word_y = kBoxOffsetY;
    p.position = UnitXAddress(head);
  }

  w.layer = static_cast<uint32_t>(LayerIndex(object));
  object->draw_order = kDrawOrder;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::DropLauncher_AnimEvent);

  w.settle_offset = 0;
  w.height = kStartHeight;
  w.invulnerability = 1;
  w.vertical_speed = kStartSpeed;
  w.wait_timer = kWaitFrames;
  w.side_counter = static_cast<int32_t>(StepUnitSeed(c) & 1);
  w.launch_parameter = object->spawn_word_b.get();

  for (uint32_t k = 0; k < kLaunchPoints; ++k) {
    LaunchPoint& point = w.points[k];
    const int32_t i = static_cast<int32_t>(k);
    point.present = 1;
    point.x = w.head.x.get();
    point.y = AddWrap(w.head.y.get(), kPointSpan - i * kPointStep);
    point.delay = kFirstDelay - kDelayStep * i;
  }
  w.word_832 = 0;
  w.word_836 = 16;

  const uint32_t mode = GameBlock::Current(c)->mode;
  w.game_mode = mode;
  if (mode <= 1) {
    w.strength = kModeStrength[mode];
    object->second_update = c.Address(sym::EmptyRoutineDropLauncher);
  } else if (mode == 2) {
    w.invulnerability = kInvulnerableFrames;
    w.strength = kModeStrength[mode];
    object->second_update = c.Address(sym::DropLauncher_RingFire);
  }

  w.ring_counter = 0;
  w.max_strength = w.strength.get();
  SetClassRoutines(c, object, sym::DropLauncher_Update, sym::DropLauncher_Draw, sym::DropLauncher_OnRelease);
}

// ---- update -----------------------------------------------------------------

void LauncherDeathStep(GuestContext& c, gp<ObjectRecord> object, DropLauncherWork& w);
void LandLauncher(GuestContext& c, gp<ObjectRecord> object, DropLauncherWork& w);
void LaunchFromPoints(GuestContext& c, gp<ObjectRecord> object, DropLauncherWork& w);

void DropLauncherUpdate(GuestContext& c, gp<ObjectRecord> object) {
  DropLauncherWork& w = *LauncherWorkOf(object);
  if (w.removal_state.get() == kLauncherLeaving) {
    w.removal_countdown = SubWrap(w.removal_countdown, 1);
    if (w.removal_countdown.get() <= 0) c.Call(sym::EnlistObject, object);
    return;
  }

  // The hit flash: the body's own colours, kept while it can't be hurt;
  // every second hit frame also asks for a ring.
  const uint32_t bits = TakeHitContactFlags(LauncherTarget(w));
  w.ring_shots = 0;
  w.colour = kBodyColour;
  if ((bits & kCellHitFlags) != 0) {
    const int32_t old = w.hit_count;
    w.hit_count = AddWrap(old, 1);
    if ((old & 1) != 0) {
      w.colour = w.invulnerability.get() != 0 ? kBodyColour : kFlashColour;
      w.ring_shots = kRingShots;
    }
  } else if (UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }

  LauncherDeathStep(c, object, w);

  be<uint32_t>& hold = Word(c, sym::Unit29_132Word);
  switch (w.motion_state.get()) {
    case 0:
      if (w.wait_timer.get() != 0) {
        w.wait_timer = SubWrap(w.wait_timer, 1);
        break;
      }
      w.height = AddWrap(w.height, w.vertical_speed);
      w.vertical_speed = SubWrap(w.vertical_speed, kFallStep);
      if (w.height.get() <= 0) LandLauncher(c, object, w);
      break;
    case 1:
      hold = 1;
      w.vertical_speed = AddWrap(w.vertical_speed, kSettleStep);
      w.settle_offset = AddWrap(w.settle_offset, w.vertical_speed);
      if (w.vertical_speed.get() >= 0) {
        w.armed = 1;
        w.armed_word_40 = 16;
        w.vertical_speed = 0;
        w.motion_state = 2;
        w.armed_word_44 = 8;
      }
      break;
    case 2:
      hold = 1;
      break;
    default:
      break;
  }

  const uint32_t x = UnitXAddress(gp<UnitHead>(LauncherWorkOf(object).address()));
  c.Call(sym::ApplyLayerScroll, w.layer.get(), x, x, x + 4);
  if (w.ground_state.get() != 0 && w.invulnerability.get() != 0) w.invulnerability = SubWrap(w.invulnerability, 1);

  LaunchFromPoints(c, object, w);

  if (AddWrap(w.head.y, w.height) <= kLeaveHeight) {
    w.removal_countdown = kLeaveFrames;
    w.removal_state = kLauncherLeaving;
    hold = 0;
    object->draw = 0;
    object->second_update = 0;
    if (const gp<HitEntry> entry = LauncherTarget(w)) entry->enabled = 0;
  }
}

void LaunchFromPoints(GuestContext& c, gp<ObjectRecord> object, DropLauncherWork& w) {
  for (uint32_t k = 0; k < kLaunchPoints; ++k) {
    LaunchPoint& point = w.points[k];
    if (point.present.get() == 0) continue;
    const uint32_t px = LauncherWorkOf(object).address() + offsetof(DropLauncherWork, points) +
                        k * sizeof(LaunchPoint) + offsetof(LaunchPoint, x);
    c.Call(sym::ApplyLayerScroll, w.layer.get(), px, px, px + 4);
    if (w.launching.get() != 1) continue;
    point.delay = SubWrap(point.delay, 1);
    if (point.delay.get() > 0) continue;

    // Odd sides go to the right of straight down, even ones to the left.
    const uint32_t r = StepUnitSeed(c) % 33;
    const int32_t direction = (w.side_counter.get() & 1) != 0
                                  ? 2 * static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 32u)) + 96
                                  : 2 * static_cast<int32_t>(r) + 352;
    DroneStartBlock block{};
    block.depth = BaseDrawOrder(object);
    block.direction = direction;
    block.child_parameter = w.launch_parameter.get();
    block.launch_mode = 1;
    block.speed_factor = 15 - static_cast<int32_t>(k);
    block.children = 4;
    block.parent = object.address();
    StartDrone(c, point.x, point.y, block);
    w.side_counter = AddWrap(w.side_counter, 1);
    point.present = 0;
  }
}

// ---- death sequence ---------------------------------------------------------

void LauncherFinalBlast(GuestContext& c, gp<ObjectRecord> object, DropLauncherWork& w);

void LauncherBlastStep(GuestContext& c, gp<ObjectRecord> object, DropLauncherWork& w) {
  const LauncherBlast& r = *gp<LauncherBlast>(c.Address(sym::DropLauncherBlasts) +
                                              static_cast<uint32_t>(w.explosion_step.get()) * sizeof(LauncherBlast));
  const int32_t d = BaseDrawOrder(object);
  w.explosion_delay = static_cast<int16_t>(r.delay.get() >> 16);
  const int32_t px = AddWrap(w.head.x, r.dx), py = AddWrap(w.head.y, r.dy);

  const int32_t jx = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 7u)) - 4;
  const int32_t jy = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 7u)) - 4;
  SetSpawnPosition(c, AddWrap(px, jx * kUnit), AddWrap(py, jy * kUnit));
  if (const auto p = gp<PooledEffectRecord>(c.Call<uint32_t>(sym::SpawnPooledEffect, kSparkKind, d + 6))) {
    p->word_26 = static_cast<uint16_t>(c.Call<uint32_t>(sym::RandomInt, 63u) * 8);
  }

  SetSpawnPosition(c, px, py);
  Creation(c).number = static_cast<uint32_t>(d + 6);
  Creation(c).kind = r.kind;
  const gp<DelayedEffectRecord> e(c.Call<uint32_t>(sym::SpawnDelayedEffect, r.kind.get(), d + 6));
  if (e) e->alpha = 192;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, e, r.speed.get(), r.angle.get());
  if (e) {
    e->mirror = r.link.get();
    e->flags = r.variant.get() & 0xFFFF;
    e->anchor = static_cast<int32_t>(w.layer.get());
  }
  LinkEffectToKill(c, e, object, w.killer_word.get(), w.killer.get());

  w.explosion_step = AddWrap(w.explosion_step, 1);
  if (w.explosion_step.get() == static_cast<int32_t>(kBlastEffectPattern)) StartEffectPattern(c, kWreckPattern);
  if (w.explosion_step.get() >= static_cast<int32_t>(kBlasts)) LauncherFinalBlast(c, object, w);
}

void LauncherFinalBlast(GuestContext& c, gp<ObjectRecord> object, DropLauncherWork& w) {
  const int32_t d = BaseDrawOrder(object);
  const int32_t x = w.head.x, y = w.head.y;
  Creation(c).kind = kWreckKind;
  SetSpawnPosition(c, x, y);
  const int32_t e = DrawOrderOverride(object, 1) - 2;
  Creation(c).number = static_cast<uint32_t>(e);
  if (const auto wreck = gp<LayerSpriteEntry>(c.Call<uint32_t>(sym::SpawnLayerSprite, kWreckKind, e))) {
    wreck->layer = static_cast<uint8_t>(w.layer.get());
  }
  w.ground_state = 2;
  w.death_phase = 4;
  // A chain kill in mode 1 leaves no blasts: the chain makes its own.
  if (w.game_mode.get() == 1 && w.killer_word.get() != 0) return;
  const int32_t s = kBlastSpread;
  const int32_t offsets[5][2] = {{0, 0}, {-s, s}, {-s, -s}, {s, s}, {s, -s}};
  for (uint32_t i = 0; i < 5; ++i) {
    SetSpawnPosition(c, AddWrap(x, offsets[i][0]), AddWrap(y, offsets[i][1]));
    if (i == 4) {
      Creation(c).kind = kBlastEffectKind;
      Creation(c).number = static_cast<uint32_t>(d - 1);
    }
    const uint32_t effect = c.Call<uint32_t>(sym::SpawnEffect, kBlastEffectKind, d - 1, 0u);
    if (effect != 0) *gp<be<uint32_t>>(effect + 16) = w.layer.get();
  }
}

void LauncherDeathStep(GuestContext& c, gp<ObjectRecord> object, DropLauncherWork& w) {
  switch (w.death_phase.get()) {
    case 1:
      w.death_phase = 2;
      w.sound_timer = 0;
      w.pause_countdown = kPauseFrames;
      w.sound_interval = kSoundInterval;
      c.Call(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);
      [[fallthrough]];
    case 2:
      w.pause_countdown = SubWrap(w.pause_countdown, 1);
      if (w.pause_countdown.get() < 0) {
        w.pause_countdown = 0;
        w.death_phase = 3;
      }
      break;
    case 3: {
      w.sound_timer = SubWrap(w.sound_timer, 1);
      if (w.sound_timer.get() < 0) {
        w.sound_timer = w.sound_interval.get();
        const bool first = c.Call<uint32_t>(sym::RandomInt, 1u) == 0;
        c.Call(sym::PushSoundCommandC, 5u, first ? 94u : 91u, first ? 50u : 30u, 33u);
      }
      w.explosion_delay = static_cast<int16_t>(w.explosion_delay.get() - 1);
      if (w.explosion_delay.get() < 0) LauncherBlastStep(c, object, w);
      break;
    }
    default:
      break;
  }
}

// ---- landing ----------------------------------------------------------------

void DropLauncherDebrisBurst(GuestContext& c, uint32_t table, uint32_t count, gp<LauncherPoint> at, int32_t depth,
                             uint32_t layer) {
  Creation(c).number = static_cast<uint32_t>(depth);
  const LauncherPoint p = *at;
  for (uint32_t i = 0; i < count; ++i) {
    const LauncherDebris& r = *gp<LauncherDebris>(table + i * sizeof(LauncherDebris));
    SetSpawnPosition(c, AddWrap(p.x, r.dx), AddWrap(p.y, r.dy));
    const gp<DelayedEffectRecord> e(c.Call<uint32_t>(sym::SpawnDelayedEffect, r.kind.get(), depth));
    const uint32_t angle = static_cast<uint32_t>((r.direction.get() + 1) * 8) + StepUnitSeed(c) % 17;
    SetFragmentFlight(c, e, r.speed, angle);
    const uint32_t look = StepUnitSeed(c);
    if (e) {
      e->anchor = static_cast<int32_t>(layer);
      e->alpha = 112;
      e->colour = 0x00808090;
      e->start_delay = r.frame_base.get() + 2 * static_cast<int32_t>(look & 1);
    }

    Creation(c).kind = 16;
    SetSpawnPosition(c, p.x, p.y);
    const gp<DelayedEffectRecord> s(c.Call<uint32_t>(sym::SpawnDelayedEffect, 16u, depth));
    if (s) s->anchor = static_cast<int32_t>(layer);
    const uint32_t turn = static_cast<uint32_t>(static_cast<int32_t>(StepUnitSeed(c) % 257) - 128);
    SetFragmentFlight(c, s, 40, turn);
    const uint32_t smoke = StepUnitSeed(c);
    if (s) {
      s->alpha = 112;
      s->colour = 0x00808090;
      s->start_delay = r.frame_base.get() + 2 + 2 * static_cast<int32_t>(smoke & 1);
    }
  }
}

void LandLauncher(GuestContext& c, gp<ObjectRecord> object, DropLauncherWork& w) {
  const int32_t d = BaseDrawOrder(object);
  w.motion_state = 1;
  w.height = 0;
  w.ground_state = 1;
  w.launching = 1;
  if (const gp<HitEntry> entry = LauncherTarget(w)) entry->enabled = 1;

  const int32_t ground = AddWrap(w.head.y, 16 * kUnit);
  CreationWords& spawn = Creation(c);
  spawn.kind = 0;
  spawn.y = ground;
  spawn.number = static_cast<uint32_t>(d + 6);
  for (uint32_t k = 0; k < 4; ++k) {
    const int32_t dx = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) - 8;
    spawn.x = AddWrap(w.head.x, dx * kUnit);
    const gp<DelayedEffectRecord> e(c.Call<uint32_t>(sym::SpawnDelayedEffect, 0u, d + 6));
    if (e) e->anchor = static_cast<int32_t>(w.layer.get());
    const uint32_t speed = c.Call<uint32_t>(sym::RandomInt, 32u) + 24;
    const uint32_t m = c.Call<uint32_t>(sym::RandomInt, 64u);
    // Odd puffs go to one side, even ones to the other, mirrored.
    const bool odd = (k & 1) != 0;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, e, speed, (odd ? m : 0 - m) & kAngleMask);
    if (!e) continue;
    if (!odd) e->mirror = 1;
    e->alpha = 255;
    e->flags = 4;
    e->start_delay = static_cast<int32_t>(2 * k);
    e->colour = 0x004040FF;
  }

  StackFrame frame(c.ctx, c.base, sizeof(LauncherPoint));
  const gp<LauncherPoint> at = frame.Alloc<LauncherPoint>();
  at->x = w.head.x.get();
  at->y = ground;
  DropLauncherDebrisBurst(c, c.Address(sym::DropLauncherDebrisA), 3, at, d + 1, w.layer);
  DropLauncherDebrisBurst(c, c.Address(sym::DropLauncherDebrisB), 6, at, d + 5, w.layer);

  StartEffectPattern(c, kLandingPattern);
  c.Call(sym::PushSoundCommandC, 6u, 126u, 72u, 50u);
}

// ---- ring fire --------------------------------------------------------------

// One ring of sixteen bullets round the launcher, from a start angle.
void FireRing(GuestContext& c, gp<ObjectRecord> object, const DropLauncherWork& w, uint32_t start, bool held) {
  for (uint32_t k = 0; k < kRingBullets; ++k) {
    const uint32_t angle = start + kRingStep * k;
    const int32_t x = AddWrap(w.head.x, MulWrap(kRingReachX, Sine(c, angle)));
    const int32_t y = AddWrap(AddWrap(w.head.y, MulWrap(kRingReachY, Sine(c, (angle & kAngleMask) + 128))), kRingDrop);
    if (held) {
      c.Call(sym::FireEnemyBulletChecked, object, kRingBulletKind, x, y, kRingHeldSpeed, angle, 0u);
    } else {
      MakeUnitBullet(c, object, {kRingBulletKind, x, y, 0, angle});
    }
  }
}

// Each armed hit-flash frame uses one of the ring shots and draws a start
// angle. The base build and the third character's modules fire the ring
// while the player-state byte is set; with it clear they fire a slower
// ring, from a start on a 16-unit step, on every second such frame. The
// other modules never read the byte: they always fire the ring, straight
// from the bullet pool.
void RingFireSteps(GuestContext& c, gp<ObjectRecord> object, bool by_player_state) {
  DropLauncherWork& w = *LauncherWorkOf(object);
  // The common build's steps hold back while the armed word or the shot
  // count is 0, the base build's unless the armed word is 1 and the count
  // above 0; the common one is described as differing from the base only in
  // where its bullets go, so the base test holds for both. The launcher sets
  // the armed word to 1 only and counts the shots from 3 down, so both tests
  // agree on every value they meet.
  if (w.armed.get() != 1 || w.ring_shots.get() <= 0) return;
  w.ring_shots = SubWrap(w.ring_shots, 1);
  const uint32_t a = c.Call<uint32_t>(sym::RandomInt, 511u);
  if (!by_player_state || GameBlock::Current(c)->fire_anywhere != 0) {
    FireRing(c, object, w, a, false);
    return;
  }
  w.ring_counter = AddWrap(w.ring_counter, 1);
  if ((w.ring_counter.get() & 1) != 0) return;
  FireRing(c, object, w, (a + 8) & 0x1F0, true);
}

void DropLauncherRingFireWithStateRules(GuestContext& c, gp<ObjectRecord> object) { RingFireSteps(c, object, true); }
void DropLauncherRingFireDirect(GuestContext& c, gp<ObjectRecord> object) { RingFireSteps(c, object, false); }

// ---- hit --------------------------------------------------------------------

uint32_t DropLauncherOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  DropLauncherWork& w = *LauncherWorkOf(object);
  if (w.strength.get() <= 0) return 1;
  if (w.invulnerability.get() == 0) w.strength = SubWrap(w.strength, hit->damage);
  if (w.strength.get() > 0) return 1;

  Word(c, sym::Unit29_132Word) = 0;
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  w.killer_words[0] = object->free_words[0].get();
  w.killer_words[1] = object->free_words[1].get();
  AwardKill(c, object, hit, static_cast<uint32_t>(kScore));
  if (const gp<HitEntry> entry = LauncherTarget(w)) entry->enabled = 0;
  w.death_phase = 1;
  w.explosion_step = 0;
  w.explosion_delay = 0;
  CancelEnemyBullets(c, kBulletRequest, kPhaseEndedByDamage, w.killer_word, w.killer, w.killer_words[1]);
  w.removal_state = kLauncherDestroyed;
  w.removal_countdown = 0;
  return 0;
}

uint32_t DropLauncherAnimEvent(GuestContext&, uint32_t event, uint32_t speed, int32_t angle, uint32_t,
                               gp<ObjectRecord> object) {
  DropLauncherWork& w = *LauncherWorkOf(object);
  w.script_angle = static_cast<uint32_t>(angle);
  w.script_speed = angle < 512 ? speed : 0;
  if (const gp<HitEntry> entry = LauncherTarget(w)) {
    if (event == 4) entry->enabled = 1;
    if (event == 5) entry->enabled = 0;
  }
  return 1;
}

// ---- drawing ----------------------------------------------------------------

// A body sprite with its look: drawn at its reference corner, counted
// among the flagged sprites.
void DrawLauncherPart(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t depth, uint32_t bits,
                      uint32_t colour) {
  const gp<SpriteCommand> s = DrawSprite(c, BuildSpriteId(id), x, y, static_cast<uint32_t>(depth));
  if (!s) return;
  FlagSprite(c, s, bits);
  s->colour = colour;
  PlaceByCorner(s);
}

void DropLauncherDrawBody(GuestContext& c, gp<ObjectRecord> object, int32_t addend) {
  const DropLauncherWork& w = *LauncherWorkOf(object);
  const GameBlock block = GameBlock::Current(c);
  const int32_t cx = block.view_x().get() / kUnit, cy = block.view_y().get() / kUnit;
  const int32_t depth = BaseDrawOrder(object) + addend;
  const int32_t x = SubWrap(w.head.x, (cx + 32) * kUnit);
  const int32_t b = AddWrap(AddWrap(AddWrap(w.head.y, w.settle_offset), w.height), (128 - cy) * kUnit);
  const int32_t t = SubWrap(AddWrap(w.head.y, w.height), cy * kUnit);
  const int32_t ground = w.ground_state;
  constexpr int32_t kTop = -0x600000, kBottom = 0x1400000;
  const auto standing = [&](int32_t py) { return ground <= 1 && kTop < py && py <= kBottom; };

  if (ground != 0 && AddWrap(t, 0x180000) >= kTop) {
    DrawLauncherPart(c, 1002, SubWrap(x, 0x100000), AddWrap(t, 0x180000), depth, kWreckBits, kBodyColour);
  }
  if (standing(b)) {
    DrawLauncherPart(c, 996, x, b, depth, kLitBits, w.colour);
    DrawLauncherPart(c, 997, AddWrap(x, 0x80000), SubWrap(b, 0x400000), depth, kLitBits, w.colour);
  }
  struct Upper {
    uint32_t id;
    int32_t dx, dy;
  };
  constexpr Upper kUpper[] = {{998, 0x100000, 0x600000}, {999, 0x180000, 0x700000}, {1000, 0x1C0000, 0x800000}};
  for (const Upper& u : kUpper) {
    const int32_t py = SubWrap(b, u.dy);
    if (standing(py) && py >= w.head.y.get()) {
      DrawLauncherPart(c, u.id, AddWrap(x, u.dx), py, depth, kLitBits, w.colour);
    }
  }
  if (ground != 0)
    DrawLauncherPart(c, 1001, SubWrap(x, 0x180000), SubWrap(t, 0x100000), depth, kWreckBits, kBodyColour);
}

void DropLauncherDraw(GuestContext& c, gp<ObjectRecord> object) {
  const DropLauncherWork& w = *LauncherWorkOf(object);
  const int32_t d = BaseDrawOrder(object);
  const int32_t h = w.height.get() >> 16;
  if (w.height.get() > 0) {
    // The shadow grows and lightens as the launcher comes down.
    const uint32_t id = BuildSpriteId(static_cast<uint32_t>(static_cast<int32_t>(kShadowBase) - 22 * h / 320));
    const gp<SpriteCommand> s = DrawSprite(c, id, w.head.x, w.head.y, static_cast<uint32_t>(d - 1));
    if (s) {
      FlagSprite(c, s, kShadowBits);
      s->colour = static_cast<uint32_t>(80 - 64 * h / 320) * 0x010101u;
    }
  }
  DropLauncherDrawBody(c, object, 0);
  for (const LaunchPoint& point : w.points) {
    if (point.present.get() == 0) continue;
    DrawSprite(c, BuildSpriteId(kPointSprite), point.x, AddWrap(point.y, w.height), static_cast<uint32_t>(d));
  }
  DropLauncherDrawBody(c, object, 4);
}

// ---- release ----------------------------------------------------------------

void DropLauncherOnRelease(GuestContext& c, gp<ObjectRecord> object) {
  // With the release stack full the target is switched off where it stands.
  RetireHitEntry(c, LauncherTarget(*LauncherWorkOf(object)));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DropLauncher_Init, DropLauncherInit);
XRT_GUEST_ROUTINE(sym::DropLauncher_OnRelease, DropLauncherOnRelease);
XRT_GUEST_ROUTINE(sym::DropLauncher_DebrisBurst, DropLauncherDebrisBurst);
XRT_GUEST_ROUTINE(sym::DropLauncher_AnimEvent, DropLauncherAnimEvent);
XRT_GUEST_ROUTINE(sym::DropLauncher_DrawBody, DropLauncherDrawBody);
XRT_GUEST_ROUTINE(sym::DropLauncher_OnHit, DropLauncherOnHit);
XRT_GUEST_ROUTINE(sym::DropLauncher_Draw, DropLauncherDraw);
XRT_GUEST_ROUTINE(sym::DropLauncher_Update, DropLauncherUpdate);
// The ring fire, by the library's descriptor: under the player-state byte's
// rules, or always straight from the pool.
ORVANE_ROUTINE_VERSIONS(sym::DropLauncher_RingFire, &BuildDescriptor::ring_burst_step,
                        &DropLauncherRingFireWithStateRules, &DropLauncherRingFireDirect);

}  // namespace dropping_launcher
}  // namespace orvane::module
