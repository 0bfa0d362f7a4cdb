// The boss's twin-muzzle waves: fans from two muzzles 80 pixels either side
// of the unit, and pairs of aimed bullets from two muzzles 94 pixels either
// side; both 160 pixels above the unit's shifted y. The aims are taken at the
// task's first volley and held for the whole task, and every wave has one
// volley more than the one before. Also the shot the later tasks share.
#include <utility>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/common_sub_task_starters.h"
#include "generated/module/composites/group6_line_turret_volleys.h"
#include "generated/module/composites/turret_wave_tasks.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {

void FireCheckedTurretWaveShot(GuestContext& c, gp<ObjectRecord> owner, const TurretWaveShot& s) {
  if (s.moving && s.second_pair) {
    c.Call(sym::FireEnemyBulletAlt, owner.address(), s.kind, s.x, s.y, s.speed, s.direction, s.word_22, s.word_24,
           s.word_18, s.word_20, s.extra);
  } else if (s.moving) {
    c.Call(sym::FireEnemyBullet, owner.address(), s.kind, s.x, s.y, s.speed, s.direction, s.word_18, s.word_20,
           s.extra);
  } else {
    c.Call(sym::FireEnemyBulletChecked, owner.address(), s.kind, s.x, s.y, s.speed, s.direction, s.extra);
  }
}

// The other libraries' shot: the bullet is taken from the pool directly,
// with the words the firing services would give it under a set byte.
void FireShotWithoutPlayerState(GuestContext& c, gp<ObjectRecord> owner, const TurretWaveShot& s) {
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(s.kind) & 0xFF, s.x, s.y,
                       static_cast<int32_t>(static_cast<int16_t>(s.speed)), static_cast<uint32_t>(s.direction) & 0xFFFF);
  if (entry == 0) return;
  BulletRequest& bullet = *gp<BulletRequest>(entry);
  if (s.moving) {
    bullet.fan_count = static_cast<uint16_t>(s.word_18);
    bullet.fan_spacing = static_cast<uint16_t>(s.word_20);
    if (s.second_pair) {
      bullet.ways = static_cast<uint16_t>(s.word_22);
      bullet.way_spacing = static_cast<uint16_t>(s.word_24);
    }
    if (s.third_pair) {
      bullet.speed_steps = static_cast<uint16_t>(s.word_26);
      bullet.speed_increment = static_cast<int16_t>(s.word_28);
    }
    bullet.state = 2;
  }
  // The template is zeroed whole; only its owner word is set.
  WithParameterBlock(
      c, sizeof(BulletTemplate), [&](gp<be<int32_t>> t) { gp<BulletTemplate>(t.address())->owner = owner.address(); },
      [&](gp<be<int32_t>> t) { return c.Call<uint32_t>(sym::CopyBulletTemplate, entry, t.address()); });
  if (s.extra != 0) bullet.layer_offset = static_cast<int16_t>(s.extra);
}

void FireTurretWaveShot(GuestContext& c, gp<ObjectRecord> owner, const TurretWaveShot& shot) {
  RunVersion<&FireCheckedTurretWaveShot, &FireShotWithoutPlayerState>(Build().turret_wave_tasks, c, owner, shot);
}

namespace {
namespace twin_muzzle_waves {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPixel = 0x10000;
constexpr int32_t kMuzzleRise = 160 * kPixel;

// The twin-muzzle fan's block.
struct TwinMuzzleFanRecord {
  SubTaskSchedule schedule;  // +16 volleys left, +20 volleys per wave
  be<int32_t> waves_left;    // +24
  uint8_t unused_28[4];
  be<int32_t> left_aim, right_aim;  // +32, +36: taken at the task's first volley
  be<int32_t> offset;               // +40: the fans' side offset, 0 as a wave starts
  be<int32_t> fan_kind;             // +44
  be<int32_t> aimed_speed;          // +48: of the wave's aimed shots
  uint8_t unused_52[8];
  be<int32_t> side;  // +60: bit 0 puts the offset on the other side
  uint8_t unused_64[4];
  be<int32_t> aimed;    // +68: 1 once the aims are taken
  be<int32_t> bullets;  // +72: per fan
  be<int32_t> spacing;  // +76: between neighbouring bullets of a fan
};
XRT_CHECK_OFFSET(TwinMuzzleFanRecord, waves_left, 24);
XRT_CHECK_OFFSET(TwinMuzzleFanRecord, left_aim, 32);
XRT_CHECK_OFFSET(TwinMuzzleFanRecord, fan_kind, 44);
XRT_CHECK_OFFSET(TwinMuzzleFanRecord, side, 60);
XRT_CHECK_OFFSET(TwinMuzzleFanRecord, aimed, 68);
XRT_CHECK_SIZE(TwinMuzzleFanRecord, 80);

// The paired aimed wave's block.
struct PairedAimedWaveRecord {
  SubTaskSchedule schedule;  // +16 volleys left, +20 volleys per wave
  be<int32_t> waves_left;    // +24
  uint8_t unused_28[4];
  be<int32_t> left_aim, right_aim;  // +32, +36: taken at the task's first volley
  uint8_t unused_40[4];
  be<int32_t> kind;  // +44
  uint8_t unused_48[12];
  be<int32_t> wave;  // +60: bit 0 is added to the bullets' word +18
  uint8_t unused_64[4];
  be<int32_t> template_12;  // +68: the template's word +12
  be<int32_t> aimed;        // +72: 1 once the aims are taken
  be<int32_t> word_18;      // +76: base of the bullets' word +18
  be<int32_t> word_20;      // +80
};
XRT_CHECK_OFFSET(PairedAimedWaveRecord, kind, 44);
XRT_CHECK_OFFSET(PairedAimedWaveRecord, wave, 60);
XRT_CHECK_OFFSET(PairedAimedWaveRecord, template_12, 68);
XRT_CHECK_SIZE(PairedAimedWaveRecord, 84);

int32_t LevelWord(const GuestContext& c) { return static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get()); }

// The muzzles `side` either side of the unit, 160 pixels above its shifted y.
struct Muzzles {
  int32_t left, right, y;
};
Muzzles MuzzlesOf(gp<ObjectRecord> owner, int32_t side) {
  const Attack3CArea& w = *Attack3CAreaOf(owner);
  return {SubWrap(w.x.get(), side), AddWrap(w.x.get(), side), SubWrap(AddWrap(w.y.get(), w.y_shift.get()), kMuzzleRise)};
}

// Both aims are taken at every volley (each refreshes the owner's target);
// only the first volley's are kept.
template <typename Record>
void TakeAims(GuestContext& c, gp<ObjectRecord> owner, const Muzzles& m, Record& r) {
  const int32_t left = static_cast<int32_t>(SubTaskAim(c, owner, m.left, m.y));
  const int32_t right = static_cast<int32_t>(SubTaskAim(c, owner, m.right, m.y));
  if (r.aimed.get() != 0) return;
  r.left_aim = left;
  r.right_aim = right;
  r.aimed = 1;
}

uint32_t TwinMuzzleFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  return StartSubTask<TwinMuzzleFanRecord>(c, owner, manager, handle, sym::TwinMuzzleFanWorker,
                                           [&](gp<TwinMuzzleFanRecord> block) {
                                             TwinMuzzleFanRecord& r = *block;
                                             const bool players = PlayerStateSet(c);
                                             FillSubTaskCounters(r.schedule, 4, 1, 2);
                                             r.waves_left = p[0].get();
                                             r.fan_kind = 40;
                                             r.aimed_speed = -4;
                                             r.side = static_cast<int32_t>(SubTaskRandomBit(c));
                                             r.aimed = 0;
                                             r.bullets = players ? 12 : 6;
                                             r.spacing = players ? 24 : 48;
                                           });
}

// One fan of the volley from `x` around `aim`, and on a wave's first volley
// the aimed shot after it.
void FireFan(GuestContext& c, gp<ObjectRecord> owner, const TwinMuzzleFanRecord& r, int32_t x, int32_t y, int32_t aim,
             int32_t template_16, int32_t offset, int32_t speed, int32_t template_20) {
  const int32_t n = r.bullets.get(), spacing = r.spacing.get();
  const int32_t half = MulWrap(spacing, n / 2);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t d = AddWrap(AddWrap(SubWrap(aim, half), MulWrap(i, spacing)), offset);
    c.Call(sym::FireEnemyBulletVariant4, owner.address(), r.fan_kind.get(), x, y, speed,
           static_cast<uint32_t>(d) & 0xFFFF, template_20, 16, template_16, 0);
  }
  if (r.schedule.steps_left.get() == r.schedule.steps.get()) {
    c.Call(sym::FireEnemyBullet, owner.address(), 46, x, y, r.aimed_speed.get(), aim, 9, 16, 0);
  }
}

uint32_t TwinMuzzleFanFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, TwinMuzzleFanRecord& r) {
  SubTaskSchedule& s = r.schedule;
  if (ScheduleWaits(s, [&] { r.offset = 0; })) return 1;
  if (!SubTaskStepDue(s, s.step_interval)) return 1;
  const Muzzles m = MuzzlesOf(owner, 80 * kPixel);
  TakeAims(c, owner, m, r);
  const int32_t shift = AddWrap(r.offset.get(), 8);
  const int32_t offset = (r.side.get() & 1) == 0 ? shift : SubWrap(0, shift);
  const int32_t speed = static_cast<int16_t>(SubWrap(0, LevelWord(c)));
  const int32_t template_20 = PlayerStateSet(c) ? -1 : 35;
  FireFan(c, owner, r, m.left, m.y, r.left_aim, 2, offset, speed, template_20);
  FireFan(c, owner, r, m.right, m.y, r.right_aim, 1, offset, speed, template_20);
  s.steps_left = SubWrap(s.steps_left.get(), 1);
  r.offset = AddWrap(r.offset.get(), SubWrap(s.steps.get(), 1));
  if (s.steps_left.get() > 0) return 1;
  // The wave is over: the next has one volley and one bullet a fan more, its
  // fans closer together and its offset on the other side.
  s.steps_left = 0;
  s.steps = AddWrap(s.steps.get(), 1);
  r.spacing = SubWrap(r.spacing.get(), 4);
  r.bullets = AddWrap(r.bullets.get(), 1);
  r.waves_left = SubWrap(r.waves_left.get(), 1);
  r.side = AddWrap(r.side.get(), 1);
  if (r.waves_left.get() < 1) run.End();
  return 1;
}

uint32_t TwinMuzzleFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return AttackTask3AWorkerFrame<TwinMuzzleFanRecord>(
      c, owner, manager, handle,
      [&](const TaskRun& run, TwinMuzzleFanRecord& r) { return TwinMuzzleFanFrame(c, owner, run, r); });
}

uint32_t PairedAimedWaveStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> p) {
  return StartSubTask<PairedAimedWaveRecord>(c, owner, manager, handle, sym::PairedAimedWaveWorker,
                                             [&](gp<PairedAimedWaveRecord> block) {
                                               PairedAimedWaveRecord& r = *block;
                                               const bool players = TurretWavePlayersSet(c);
                                               FillSubTaskCounters(r.schedule, 4, 1, 1);
                                               r.waves_left = p[0].get();
                                               r.kind = 37;
                                               r.wave = static_cast<int32_t>(SubTaskRandomBit(c));
                                               r.template_12 = players ? 32 : 16;
                                               r.aimed = 0;
                                               r.word_18 = players ? 10 : 5;
                                               r.word_20 = players ? 28 : 56;
                                             });
}

uint32_t PairedAimedWaveFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PairedAimedWaveRecord& r) {
  SubTaskSchedule& s = r.schedule;
  if (ScheduleWaits(s, [] {})) return 1;
  if (!SubTaskStepDue(s, s.step_interval)) return 1;
  const Muzzles m = MuzzlesOf(owner, 94 * kPixel);
  TakeAims(c, owner, m, r);
  const int32_t speed = SubWrap(2, LevelWord(c));
  const int32_t word_18 = AddWrap(r.word_18.get(), r.wave.get() & 1);
  for (const auto& [x, aim] : {std::pair<int32_t, int32_t>{m.left, r.left_aim}, {m.right, r.right_aim}}) {
    c.Call(sym::FireEnemyBulletVariant7, owner.address(), r.kind.get(), x, m.y, speed, aim, word_18, r.word_20.get(),
           1, r.template_12.get(), 2);
  }
  s.steps_left = SubWrap(s.steps_left.get(), 1);
  if (s.steps_left.get() > 0) return 1;
  // The wave is over: the later waves' bullets take template word 4, and
  // the next wave has one volley more.
  r.template_12 = 4;
  s.steps_left = 0;
  r.wave = AddWrap(r.wave.get(), 1);
  r.waves_left = SubWrap(r.waves_left.get(), 1);
  s.steps = AddWrap(s.steps.get(), 1);
  if (r.waves_left.get() < 1) run.End();
  return 1;
}

uint32_t PairedAimedWaveWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return AttackTask3AWorkerFrame<PairedAimedWaveRecord>(
      c, owner, manager, handle,
      [&](const TaskRun& run, PairedAimedWaveRecord& r) { return PairedAimedWaveFrame(c, owner, run, r); });
}

}  // namespace twin_muzzle_waves
}  // namespace

// The common build's libraries fire their sweeping line volley there.
ORVANE_ROUTINE_VERSIONS(sym::TwinMuzzleFanStarter, &BuildDescriptor::group6_sub_tasks,
                        &twin_muzzle_waves::TwinMuzzleFanStarter, &SweepingLineVolleyStarter,
                        &SweepingLineVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::TwinMuzzleFanWorker, &BuildDescriptor::group6_sub_tasks,
                        &twin_muzzle_waves::TwinMuzzleFanWorker, &SweepingLineVolleyWorker,
                        &SweepingLineVolleyWorker);
// The common build's sub-task starter F starts the paired wave there.
ORVANE_ROUTINE_VERSIONS(sym::PairedAimedWaveStarter, &BuildDescriptor::common_sub_tasks,
                        &twin_muzzle_waves::PairedAimedWaveStarter, &SubTaskStartF, &SubTaskStartF);
XRT_GUEST_ROUTINE(sym::PairedAimedWaveWorker, twin_muzzle_waves::PairedAimedWaveWorker);

}  // namespace orvane::module
