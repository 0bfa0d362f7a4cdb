// The fixed turret: a turret that stands on its scroll layer, turns toward
// the target player and now and then fires one aimed shot from its snapped
// direction, the turret recoiling with it. One box, one strength; it
// blinks while hit and leaves once it has been seen and goes out of sight.
//
//   [set-up]   FixedTurretInit
//   [frame]    FixedTurretUpdate, FixedTurretDraw
//   [attack]   the three mode routines (base build only)
//   [hit]      FixedTurretHitHandler
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/common_unit_volleys.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/heavy_light_turrets.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/enemies/unit_kill_effects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The turret keeps its words where the light turret keeps them.
using FixedTurretWork = LightTurretWork;

constexpr int32_t kFixedTurretBox = 18;
constexpr int32_t kFixedTurretDepth = 70, kFixedTurretMiddleDepth = 100, kFixedTurretLowDepth = 120;
constexpr int32_t kFixedTurretStrength = 768;
constexpr int32_t kFixedTurretFirstShot = 80, kFixedTurretPause = 72, kFixedTurretRetry = 4;
constexpr uint32_t kFixedTurretTurn = 4;
constexpr int32_t kFixedTurretRecoil = 32, kFixedTurretRecoilStep = 8;
constexpr int32_t kFixedTurretLowestShot = 160 * kUnit;
constexpr uint32_t kFixedTurretBullet = 15;
constexpr uint32_t kFixedTurretHoldSpawnWord = 2;
constexpr uint32_t kFixedTurretBaseSprite = 403;
constexpr uint32_t kFixedTurretBaseFlags = 0x02070000, kFixedTurretBaseColour = 0x00505050;
constexpr int32_t kFixedTurretBaseDx = 4 * kUnit, kFixedTurretBaseDy = -10 * kUnit;
constexpr int32_t kFixedTurretScore = 580;
constexpr int32_t kFixedTurretDebrisDy = -2 * kUnit;
constexpr uint32_t kFixedTurretChips = 4;
constexpr int32_t kFixedTurretShardSpeed = 12;
constexpr uint32_t kFixedTurretEffectKind = 2;

gp<FixedTurretWork> FixedTurretOf(gp<ObjectRecord> object) { return gp<FixedTurretWork>(object->work_address); }

// The pause after a shot and while fire is held: shortened by a quarter of
// the level.
int32_t FixedTurretPause(const GuestContext& c, int32_t base) {
  return SubWrap(base, static_cast<int32_t>((Word(c, sym::DifficultyLevel).get() >> 2) & 0x0FFFFFFF));
}

// A countdown runs out when it goes below 0.
bool FixedTurretRunsOut(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

// ---- [set-up] -----------------------------------------------------------------

void FixedTurretInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitHead> head = TakeUnitWork(c, object, FixedTurretWork::kSize, sym::FixedTurretEnemy_Init);
  if (!head) return;
  const gp<FixedTurretWork> work(head.address());
  FixedTurretWork& w = *work;
  const int32_t e = kFixedTurretBox;
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, 0, sym::FixedTurretEnemy_HitHandler, {e, e, e, e});
  if (!entry) return;
  entry->context = object.address();  // the hit handler is handed the record
  w.hit_target = entry.address();

  object->draw_order = kFixedTurretDepth;
  w.t.head.x = object->x.get();
  w.t.head.y = object->y.get();
  w.t.layer = StartLayer(object);
  if (w.t.layer == 2) object->draw_order = kFixedTurretMiddleDepth;
  if (w.t.layer == 3) object->draw_order = kFixedTurretLowDepth;

  // A step of the shared seed whose value the turret does not use.
  StepUnitSeed(c);
  w.t.turret_direction = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.t.head.x.get(), w.t.head.y.get());
  w.t.aim_countdown = 1;
  w.t.aim_interval = 1;

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  if (mode < 3) {
    w.t.shots_left = 1;
    w.t.strength = kFixedTurretStrength;
    w.t.shot_countdown = FixedTurretPause(c, kFixedTurretFirstShot);
  }
  SetModeRoutine(c, object, mode, sym::FixedTurretEnemy_AttackMode0, sym::FixedTurretEnemy_AttackMode1,
                 sym::FixedTurretEnemy_AttackMode2);
  w.t.max_strength = w.t.strength.get();
  SetClassRoutines(c, object, sym::FixedTurretEnemy_Update, sym::FixedTurretEnemy_Draw,
                   sym::FixedTurretEnemy_MessageHandler);
}

// ---- [frame] ------------------------------------------------------------------

void FixedTurretUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<FixedTurretWork> work = FixedTurretOf(object);
  FixedTurretWork& w = *work;
  const gp<HitEntry> entry(w.hit_target);
  // The flash alone: the turret does not blink when low.
  TintFromFirstHitFrame(c, entry, w.t.colour, w.t.hit_count, w.t.strength, w.t.max_strength, kDamageHitFlags, false);

  const uint32_t x = UnitXAddress(gp<UnitHead>(work.address()));
  c.Call(sym::ApplyLayerScroll, w.t.layer.get(), x, x, x + 4);
  if (LeaveWhenOutOfSight(c, object, entry, w.t.seen, w.t.head.x, w.t.head.y,
                          static_cast<uint32_t>(LayerIndex(object)))) {
    return;
  }

  if (w.t.burst == 0 && FixedTurretRunsOut(w.t.aim_countdown)) {
    w.t.aim_countdown = w.t.aim_interval.get();
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.t.head.x.get(), w.t.head.y.get());
    w.t.turret_direction =
        c.Call<uint32_t>(sym::TurnAngleToward, aim, w.t.turret_direction.get(), kFixedTurretTurn) & 0xFFFF;
  }

  if (w.recoil_length != 0) {
    const int32_t length = SubWrap(w.recoil_length.get(), kFixedTurretRecoilStep);
    w.recoil_length = length <= 0 ? 0 : length;
  }
}

void FixedTurretDraw(GuestContext& c, gp<ObjectRecord> object) {
  const FixedTurretWork& w = *FixedTurretOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const ScreenPoint at = ToScreen(object, w.t.head.x, w.t.head.y);

  FlagSprite(c,
             DrawSprite(c, kFixedTurretBaseSprite, AddWrap(at.x, kFixedTurretBaseDx), AddWrap(at.y, kFixedTurretBaseDy),
                        static_cast<uint32_t>(SubWrap(depth, 1))),
             kFixedTurretBaseFlags, kFixedTurretBaseColour);

  // The turret, pushed back along the recoil direction by the recoil length
  // (whole pixels).
  const uint32_t r = w.recoil_direction.get() & kAngleMask;
  const int32_t length = w.recoil_length.get();
  const int32_t dx = MulWrap(Sine(c, r), length) / kUnit;
  const int32_t dy = MulWrap(Sine(c, r + 128), length) / kUnit;
  c.Call<uint32_t>(sym::DrawDirectionSpriteA, AddWrap(at.x, MulWrap(dx, kUnit)), AddWrap(at.y, MulWrap(dy, kUnit)),
                   w.t.turret_direction.get(), depth, w.t.colour.get());
}

// ---- [attack] -----------------------------------------------------------------

// The speed word of a mode's shot, and the draw (RandomInt(n) = 0) that
// lets the shot go while the player-state byte is 0 (none: n = 0).
struct FixedTurretShot {
  int32_t speed_byte_set, speed_byte_clear;
  uint32_t clear_draw;
};
constexpr FixedTurretShot kFixedTurretShots[] = {
    {-16, -16, 3},
    {-4, -14, 2},
    {-16, -16, 0},
};

void FixedTurretAttack(GuestContext& c, gp<ObjectRecord> object, const FixedTurretShot& mode) {
  FixedTurretWork& w = *FixedTurretOf(object);
  if (gp<HitEntry>(w.hit_target)->enabled == 0) return;
  if (Word(c, sym::SpawnVetoWord).get() == kFixedTurretHoldSpawnWord || Word(c, sym::Unit29_132Word).get() != 0) {
    w.t.shot_countdown = FixedTurretPause(c, kFixedTurretPause);
    return;
  }
  if (!FixedTurretRunsOut(w.t.shot_countdown)) return;
  w.t.shot_countdown = kFixedTurretRetry;
  if (w.t.head.y < kFixedTurretLowestShot) return;
  if (c.Call<uint32_t>(sym::IsClearOfPlayers, w.t.head.x.get(), w.t.head.y.get()) == 0) return;

  const uint32_t a = (w.t.turret_direction.get() + 8) & 0x1F0;
  w.recoil_length = kFixedTurretRecoil;
  w.recoil_direction = a ^ 256;
  const int32_t muzzle_x = AddWrap(w.t.head.x.get(), MulWrap(Sine(c, a), 128));
  const int32_t muzzle_y = AddWrap(w.t.head.y.get(), MulWrap(Sine(c, a + 128), 128));

  const bool byte_set = !PlayerStateHoldsFire(c);
  const bool fires = byte_set || mode.clear_draw == 0 || c.Call<uint32_t>(sym::RandomInt, mode.clear_draw) == 0;
  if (fires) {
    c.Call(sym::FireEnemyBulletChecked, object, kFixedTurretBullet, muzzle_x, muzzle_y,
           byte_set ? mode.speed_byte_set : mode.speed_byte_clear, a, 0u);
  }

  // One shot per burst: the burst ends in the frame it starts, fired or not.
  w.t.burst = 1;
  w.t.shots_left = SubWrap(w.t.shots_left.get(), 1);
  if (w.t.shots_left <= 0) {
    w.t.shots_left = 1;
    w.t.burst = 0;
    w.t.shot_countdown = FixedTurretPause(c, kFixedTurretPause);
  }
}

void FixedTurretAttackMode0(GuestContext& c, gp<ObjectRecord> object) {
  FixedTurretAttack(c, object, kFixedTurretShots[0]);
}
void FixedTurretAttackMode1(GuestContext& c, gp<ObjectRecord> object) {
  FixedTurretAttack(c, object, kFixedTurretShots[1]);
}
void FixedTurretAttackMode2(GuestContext& c, gp<ObjectRecord> object) {
  FixedTurretAttack(c, object, kFixedTurretShots[2]);
}

// ---- [hit] --------------------------------------------------------------------

uint32_t FixedTurretHitHandler(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> /*box*/,
                               gp<ObjectRecord> object) {
  const gp<FixedTurretWork> work = FixedTurretOf(object);
  FixedTurretWork& w = *work;
  if (!TakeFatalHit(object, hit, w.t.strength, w.killer_word, w.killer)) return 1;

  const int32_t d = DrawOrderOverride(object, 0);
  const int32_t x = w.t.head.x.get(), y = w.t.head.y.get();
  const int32_t debris_y = AddWrap(y, kFixedTurretDebrisDy);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, kFixedTurretScore);

  for (uint32_t i = 0; i < kFixedTurretChips; ++i) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, static_cast<uint32_t>(AddWrap(d, 1)));
  }

  SetSpawnPosition(c, x, debris_y);
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, 5u, AddWrap(d, 2)));
  if (piece) {
    piece->flags = 2;
    piece->alpha = 112;
    piece->anchor = static_cast<int32_t>(w.t.layer.get());
  }
  LinkEffectToKill(c, piece, object, w.killer_word, w.killer);

  SetSpawnPosition(c, x, debris_y);
  const gp<DelayedEffectRecord> shard(c.Call<uint32_t>(sym::SpawnDelayedEffect, 4u, AddWrap(d, 2)));
  if (shard) shard->anchor = static_cast<int32_t>(w.t.layer.get());
  // The shard's direction is drawn whether or not there is a shard.
  const int32_t direction = static_cast<int32_t>(((AdvanceRandomSeed(c) >> 16) & 63) * 8);
  if (shard) {
    SetEffectCourse(c, shard, kFixedTurretShardSpeed, direction);
    shard->start_delay = 2;
    shard->flags = 2;
    shard->alpha = 96;
  }

  SpawnKillExplosion(c, object, x, debris_y, w.t.layer, 0);
  SetEntryActive(gp<HitEntry>(w.hit_target), 0);
  // In mode 1 a kill that carries a chain word makes no effect (in every
  // library: the ones that chain in every mode test mode 1 here too).
  if (!(GameBlock::Current(c)->mode.get() == 1 && w.killer_word != 0)) {
    const auto depth = static_cast<uint32_t>(SubWrap(BaseDrawOrder(object), 1));
    CreationWords& spawn = Creation(c);
    spawn.kind = kFixedTurretEffectKind;
    SetSpawnPosition(c, x, y);
    spawn.number = depth;
    if (const gp<EffectRecordFixed> effect{c.Call<uint32_t>(sym::SpawnEffect, kFixedTurretEffectKind, depth, 0u)}) {
      effect->shift_index = w.t.layer.get();
    }
  }
  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FixedTurretEnemy_Init, FixedTurretInit);
XRT_GUEST_ROUTINE(sym::FixedTurretEnemy_Update, FixedTurretUpdate);
XRT_GUEST_ROUTINE(sym::FixedTurretEnemy_Draw, FixedTurretDraw);
XRT_GUEST_ROUTINE(sym::FixedTurretEnemy_HitHandler, FixedTurretHitHandler);
// The other libraries carry the common build's burst-fire shots.
ORVANE_ROUTINE_VERSIONS(sym::FixedTurretEnemy_AttackMode0, &BuildDescriptor::fixed_turret_attacks,
                        &FixedTurretAttackMode0, &BurstFireShotB, &BurstFireShotB);
ORVANE_ROUTINE_VERSIONS(sym::FixedTurretEnemy_AttackMode1, &BuildDescriptor::fixed_turret_attacks,
                        &FixedTurretAttackMode1, &BurstFireShotC, &BurstFireShotC);
ORVANE_ROUTINE_VERSIONS(sym::FixedTurretEnemy_AttackMode2, &BuildDescriptor::fixed_turret_attacks,
                        &FixedTurretAttackMode2, &BurstFireShotA, &BurstFireShotA);

}  // namespace orvane::module
