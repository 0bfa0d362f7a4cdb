// Attack steps of the group 1a enemies, each a starter and a worker on the
// owner's 30-record pool:
// - the centred fans with a sub-gun (two sister steps of enemy B): a main
//   gun walks waves of single shots across a fan centred on the target while
//   a sub-gun below it fires short aimed bursts;
// - the snipe-then-stream (enemy B): a series of slow aimed shots, then an
//   endless straight stream that speeds up from shot to shot;
// - the orbit pairs (enemy B): mirrored pairs from a point circling the
//   orbit centre, a closing shot, one aimed shot, then the enemy wanders;
// - the spin entries (enemy A): orbiting emitters added to the enemy's list
//   at a turning angle, and the fade that follows.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/group1a_gun_points.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace group1a_steps {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- the blocks ---------------------------------------------------------------

// The main gun's words, the same in both fan steps.
struct FanMainGun {
  be<int32_t> countdown;   // +0
  be<int32_t> interval;    // +4: the reload after a shot
  be<int32_t> wave_pause;  // +8: the reload after a wave
  uint8_t unused_12[4];
  be<int32_t> shots_left;    // +16
  be<int32_t> wave_length;   // +20
  be<int32_t> waves_left;    // +24
  be<int32_t> series_waves;  // +28
  be<int32_t> series_left;   // +32: the main gun stops when negative
  be<int32_t> fan_base;      // +36
  be<int32_t> kind;          // +40
  be<int32_t> speed;         // +44
  be<int32_t> next_speed;    // +48
  be<int32_t> word_a;        // +52
  be<int32_t> word_b;        // +56
  be<int32_t> fan_step;      // +60: its sign is the sense the wave walks
};
XRT_CHECK_OFFSET(FanMainGun, shots_left, 16);
XRT_CHECK_OFFSET(FanMainGun, fan_base, 36);
XRT_CHECK_OFFSET(FanMainGun, fan_step, 60);
XRT_CHECK_SIZE(FanMainGun, 64);

struct FanBlockA {
  FanMainGun main;
  uint8_t spare_byte;  // +64
  uint8_t unused_65[3];
  be<int32_t> sub_countdown;  // +68
  uint8_t unused_72[4];
  be<int32_t> sub_shots_left;  // +76
  be<int32_t> sub_direction;   // +80
  be<int32_t> sub_step;        // +84
  be<int32_t> sub_word_a;      // +88
  be<int32_t> sub_word_b;      // +92
};
XRT_CHECK_OFFSET(FanBlockA, spare_byte, 64);
XRT_CHECK_OFFSET(FanBlockA, sub_countdown, 68);
XRT_CHECK_OFFSET(FanBlockA, sub_shots_left, 76);
XRT_CHECK_OFFSET(FanBlockA, sub_word_b, 92);
XRT_CHECK_SIZE(FanBlockA, 96);

struct FanBlockB {
  FanMainGun main;
  be<int32_t> step_growth;  // +64: added to the fan step after each series
  uint8_t spare_byte;       // +68
  uint8_t unused_69[3];
  be<int32_t> sub_countdown;  // +72
  uint8_t unused_76[4];
  be<int32_t> sub_shots_left;  // +80
  be<int32_t> sub_direction;   // +84
  be<int32_t> sub_step;        // +88
};
XRT_CHECK_OFFSET(FanBlockB, step_growth, 64);
XRT_CHECK_OFFSET(FanBlockB, spare_byte, 68);
XRT_CHECK_OFFSET(FanBlockB, sub_countdown, 72);
XRT_CHECK_OFFSET(FanBlockB, sub_step, 88);
XRT_CHECK_SIZE(FanBlockB, 92);

struct SnipeBlock {
  be<int32_t> countdown;     // +0
  be<int32_t> series_pause;  // +4
  be<int32_t> interval;      // +8
  be<int32_t> shots_left;    // +12
  be<int32_t> wave_length;   // +16
  be<int32_t> waves_left;    // +20
  be<int32_t> series_waves;  // +24
  be<int32_t> direction;     // +28
  uint8_t unused_32[4];
  be<int32_t> snipe_speed;       // +36
  be<int32_t> snipe_word_a2;     // +40
  be<int32_t> streaming;         // +44: 0 the snipes, 1 the stream
  be<int32_t> stream_countdown;  // +48
  be<int32_t> word_52;           // not read
  be<int32_t> stream_interval;   // +56
  uint8_t unused_60[4];
  be<int32_t> marker_countdown;  // +64: stream shots to the next marked bullet
  be<int32_t> marker_reload;     // +68
  be<int32_t> stream_speed;      // +72
  be<int32_t> word_76;           // not read
  be<int32_t> stream_word_b;     // +80
  be<int32_t> phase_countdown;   // +84
  be<int32_t> phase;             // +88: 0..6
};
XRT_CHECK_OFFSET(SnipeBlock, snipe_speed, 36);
XRT_CHECK_OFFSET(SnipeBlock, stream_interval, 56);
XRT_CHECK_OFFSET(SnipeBlock, marker_countdown, 64);
XRT_CHECK_OFFSET(SnipeBlock, phase, 88);
XRT_CHECK_SIZE(SnipeBlock, 92);

// The stream's bullet record: the marker word and the phase word on top of
// what the firing routine fills.
struct StreamRecord {
  uint8_t filled_by_firing_0[28];
  be<int32_t> marked;  // +28
  uint8_t unused_32[36];
  be<int32_t> phase;  // +68
};
XRT_CHECK_OFFSET(StreamRecord, marked, 28);
XRT_CHECK_OFFSET(StreamRecord, phase, 68);
XRT_CHECK_SIZE(StreamRecord, 72);

struct OrbitBlock {
  be<int32_t> countdown;     // +0
  be<int32_t> interval;      // +4
  be<int32_t> volleys_left;  // +8
  be<int32_t> speed_steps;   // +12: volleys until the speed steps up
  be<int32_t> opening;       // +16: the pairs' half-opening, then the aim
  be<int32_t> speed;         // +20
  be<int32_t> angle;         // +24
  be<int32_t> angle_step;    // +28
  be<int32_t> word_a;        // +32
  be<int32_t> word_b;        // +36
  be<int32_t> aiming;        // +40: 0 the orbit, 1 the aimed shot
};
XRT_CHECK_OFFSET(OrbitBlock, aiming, 40);
XRT_CHECK_SIZE(OrbitBlock, 44);

struct SpinBlock {
  be<int32_t> countdown;       // +0
  be<int32_t> direction;       // +4
  be<int32_t> turn;            // +8
  be<int32_t> fade_countdown;  // +12
};
XRT_CHECK_SIZE(SpinBlock, 16);

// The wander the orbit pairs leave the enemy in: its speed, the box's
// centre and its extents +x, -x, +y, -y.
struct WanderParameters {
  be<int32_t> speed;
  be<int32_t> centre_x, centre_y;
  be<int32_t> plus_x, minus_x, plus_y, minus_y;
  uint8_t unused_28[52];
};
XRT_CHECK_SIZE(WanderParameters, kTaskParameterBytes);

// ---- constants ----------------------------------------------------------------

constexpr int32_t kSubGunDrop = 0x180000;  // the sub-gun hangs 24 pixels below its base
constexpr int32_t kSubKindA = 15;
constexpr int32_t kSubKindB = 34;
constexpr int32_t kSnipeKind = 139;
constexpr int32_t kStreamKind = 137;
constexpr int32_t kStreamDirection = 256;  // straight down the screen
constexpr int32_t kOrbitKind = 35;
constexpr int32_t kOrbitAimKind = 138;
constexpr int32_t kSpinKind = 1;  // an orbiting emitter
constexpr int32_t kSpinX = 0x12C0000, kSpinY = 0x1900000;
constexpr uint32_t kSpinLayer = 130;
constexpr int32_t kSpinRadius = 1024;

// ---- shared steps -------------------------------------------------------------

int32_t RandomBit(GuestContext& c) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u)); }

// The stage counter, for the thinned-out shots of the clear mode byte.
bool CounterMultipleOf(const GuestContext& c, int32_t n) {
  return static_cast<int32_t>(Word(c, sym::StageFrameCounter).get()) % n == 0;
}

void Fire(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t direction,
          int32_t a, int32_t b, int32_t extra) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, x, y, speed, direction, a, b, extra);
}

// The worker of a step that asks for its block with the block's size, as
// its starter did; the block is the one the task already owns.
template <typename Block, typename Step>
uint32_t RunSizedWorker(const TaskRun& run, Step&& step) {
  const gp<Block> block = run.Take<Block>();
  if (!block) return run.End();
  return step(block);
}

// ---- the centred fans ---------------------------------------------------------

enum class FanMember { kA, kB };

// One frame of the main gun; nothing once its last series is over.
template <FanMember M, typename Block>
void MainGunFrame(GuestContext& c, gp<ObjectRecord> owner, const Type1a10Point& gun, Block& block) {
  FanMainGun& m = block.main;
  if (m.series_left.get() < 0) return;
  if (!CountDown(m.countdown)) return;
  m.countdown = m.interval.get();
  if (m.shots_left.get() == m.wave_length.get()) {
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, gun.x, gun.y));
    m.fan_base = SubWrap(aim, MulWrap(m.fan_step.get(), m.wave_length.get()) / 2);
  }
  const int32_t direction = AddWrap(m.fan_base.get(), MulWrap(m.fan_step.get(), m.shots_left.get()));
  if (PlayerStateSet(c)) {
    Fire(c, owner, m.kind, gun.x, gun.y, m.speed, direction, m.word_a, m.word_b, 0);
  } else if (M == FanMember::kA) {
    if (CounterMultipleOf(c, 5)) {
      Fire(c, owner, m.kind, gun.x, gun.y, SubWrap(m.speed.get(), 10), direction, m.word_a.get() / 2,
           MulWrap(m.word_b.get(), 2), 0);
    }
  } else if (CounterMultipleOf(c, 3)) {
    Fire(c, owner, m.kind, gun.x, gun.y, m.speed, direction, m.word_a, m.word_b, 0);
  }
  m.shots_left = SubWrap(m.shots_left.get(), 1);
  if (m.shots_left.get() >= 0) return;

  // The wave is over: the next aims at the other player and walks back.
  ToggleTargetPlayer(owner);
  m.waves_left = SubWrap(m.waves_left.get(), 1);
  m.shots_left = m.wave_length.get();
  m.countdown = m.wave_pause.get();
  m.fan_step = SubWrap(0, m.fan_step.get());
  if constexpr (M == FanMember::kA) {
    m.speed = m.next_speed.get();
  } else {
    m.next_speed = AddWrap(m.next_speed.get(), 1);
    m.speed = m.next_speed.get();
    block.step_growth = SubWrap(0, block.step_growth.get());
  }
  if (m.waves_left.get() >= 0) return;

  // The series is over: longer waves with other motion words.
  if constexpr (M == FanMember::kA) {
    m.wave_length = std::min(AddWrap(m.wave_length.get(), 5), 29);
    m.word_a = std::min(AddWrap(m.word_a.get(), 1), 19);
    m.word_b = std::max(SubWrap(m.word_b.get(), 2), 4);
  } else {
    m.wave_length = std::min(AddWrap(m.wave_length.get(), 2), 9);
    m.fan_step = AddWrap(m.fan_step.get(), block.step_growth.get());
    m.word_a = std::min(AddWrap(m.word_a.get(), 4), 19);
    m.word_b = std::max(SubWrap(m.word_b.get(), 2), 5);
  }
  m.shots_left = m.wave_length.get();
  m.waves_left = m.series_waves.get();
  m.countdown = 16;
  m.wave_pause = SubWrap(m.wave_pause.get(), 1);
  m.series_left = SubWrap(m.series_left.get(), 1);
}

// Member A's sub-gun: cycles of 12 shots, the first aimed, the next ones
// swinging out by the step and back. False when the task has ended.
bool SubGunFrameA(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, const Type1a10Point& gun_base,
                  FanBlockA& b) {
  if (!CountDown(b.sub_countdown)) return true;
  b.sub_countdown = 4;
  const int32_t x = gun_base.x, y = AddWrap(gun_base.y.get(), kSubGunDrop);
  const int32_t left = b.sub_shots_left;
  if (left == 11) {
    b.sub_direction = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  } else if (left < 7) {
    b.sub_direction = SubWrap(b.sub_direction.get(), b.sub_step.get());
  } else {
    b.sub_direction = AddWrap(b.sub_direction.get(), b.sub_step.get());
  }
  if (PlayerStateSet(c)) {
    Fire(c, owner, kSubKindA, x, y, MulWrap(2, SubWrap(-8, left)), b.sub_direction, b.sub_word_a, b.sub_word_b, 1);
  } else {
    Fire(c, owner, kSubKindA, x, y, SubWrap(MulWrap(-2, left), 21), b.sub_direction, b.sub_word_a.get() / 3,
         b.sub_word_b.get() / 2, 1);
  }
  b.sub_shots_left = SubWrap(left, 1);
  if (b.sub_shots_left.get() >= 0) return true;
  b.sub_word_a = std::min(AddWrap(b.sub_word_a.get(), 1), 21);
  b.sub_word_b = std::max(SubWrap(b.sub_word_b.get(), 1), 8);
  if (b.main.series_left.get() < 0) {
    run.End();
    return false;
  }
  b.sub_shots_left = 11;
  b.sub_countdown = 48;
  b.sub_step = SubWrap(0, b.sub_step.get());
  return true;
}

// Member B's sub-gun: cycles of 6 shots, the first aimed, the next ones
// stepped from it.
bool SubGunFrameB(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, const Type1a10Point& gun_base,
                  FanBlockB& b) {
  if (!CountDown(b.sub_countdown)) return true;
  b.sub_countdown = 3;
  const int32_t x = gun_base.x, y = AddWrap(gun_base.y.get(), kSubGunDrop);
  if (b.sub_shots_left.get() == 5) {
    b.sub_direction = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  } else {
    b.sub_direction = AddWrap(b.sub_direction.get(), b.sub_step.get());
  }
  Fire(c, owner, kSubKindB, x, y, SubWrap(SubWrap(0, b.sub_shots_left.get()), 16), b.sub_direction,
       PlayerStateSet(c) ? 9 : 10, 16, 1);
  b.sub_shots_left = SubWrap(b.sub_shots_left.get(), 1);
  if (b.sub_shots_left.get() >= 0) return true;
  if (b.main.series_left.get() < 0) {
    run.End();
    return false;
  }
  b.sub_shots_left = 5;
  b.sub_countdown = 48;
  b.sub_step = SubWrap(0, b.sub_step.get());
  return true;
}

void FillMainGun(FanMainGun& m, int32_t interval, int32_t pause, int32_t wave, int32_t waves, int32_t series,
                 int32_t kind, int32_t speed, int32_t a, int32_t b, int32_t step) {
  m.countdown = 48;
  m.interval = interval;
  m.wave_pause = pause;
  m.shots_left = wave;
  m.wave_length = wave;
  m.waves_left = waves;
  m.series_waves = waves;
  m.series_left = series;
  m.kind = kind;
  m.speed = speed;
  m.next_speed = speed;
  m.word_a = a;
  m.word_b = b;
  m.fan_step = step;
}

// The fans' starters: the block, the part's opening animation, the other
// player as target and the linked part made hittable.
template <typename Block, typename Fill>
uint32_t StartFans(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, CodeSymbol worker,
                   Fill&& fill) {
  const gp<ObjectRecord> owner(object);
  return StartWorker<Block>(SubTaskRun(c, owner, manager, handle), worker, [&](gp<Block> b) {
    fill(*b);
    StartPartAnimation(c, manager, sym::StartPartModeAnimC);
    ToggleTargetPlayer(owner);
    ArmLinkedHitEntry(*Type1a10WorkOf(owner));
  });
}

template <typename Block, typename SubGun, typename MainGun>
uint32_t RunFans(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, SubGun&& sub_gun,
                 MainGun&& main_gun) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) -> uint32_t {
    const Type1a11Anchors& guns = Type1a10WorkOf(owner)->Tail().anchors;
    // The task ends with a sub-gun cycle; the main gun then skips the frame.
    if (!sub_gun(c, owner, run, guns.part6, *b)) return 1;
    main_gun(c, owner, guns.part5_tip, *b);
    return 1;
  });
}

uint32_t StartCenteredFansA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartFans<FanBlockA>(c, object, manager, handle, sym::CenteredFansAWorker, [&](FanBlockA& b) {
    FillMainGun(b.main, 5, 9, 34, 1, 1, 45, -32, 14, 15, RandomBit(c) == 1 ? -7 : 7);
    b.spare_byte = 0;
    b.sub_countdown = 48;
    b.sub_shots_left = 11;
    b.sub_step = RandomBit(c) == 1 ? -1 : 1;
    b.sub_word_a = 16;
    b.sub_word_b = 13;
  });
}

uint32_t CenteredFansAWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunFans<FanBlockA>(c, object, manager, handle, SubGunFrameA, MainGunFrame<FanMember::kA, FanBlockA>);
}

uint32_t StartCenteredFansB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartFans<FanBlockB>(c, object, manager, handle, sym::CenteredFansBWorker, [&](FanBlockB& b) {
    // The common build takes the set byte's three series without reading it.
    const int32_t series = CommonG4Attacks() || PlayerStateSet(c) ? 3 : 2;
    const int32_t speed = Build().g4_sweep_b_parameter;
    FillMainGun(b.main, Build().g4_sweep_b_period, 13, 7, 2, series, 18, speed, 7, 24, RandomBit(c) == 1 ? -9 : 9);
    b.step_growth = 0;
    b.spare_byte = 0;
    b.sub_countdown = 48;
    b.sub_shots_left = 5;
    RandomBit(c);  // drawn, and the sub-gun's step stays 0
    b.sub_step = 0;
  });
}

uint32_t CenteredFansBWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunFans<FanBlockB>(c, object, manager, handle, SubGunFrameB, MainGunFrame<FanMember::kB, FanBlockB>);
}

// ---- the snipe-then-stream ----------------------------------------------------

void SnipeFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, const Type1a10Point& gun, SnipeBlock& b) {
  if (!CountDown(b.countdown)) {
    // The gun's part opens a little before the series' first shot.
    if (b.countdown.get() == 32 && b.waves_left.get() == b.series_waves.get()) {
      StartPartAnimation(c, run.manager(), sym::StartPartModeAnimF);
    }
    return;
  }
  if (b.shots_left.get() == b.wave_length.get()) {
    b.direction = static_cast<int32_t>(SubTaskAim(c, owner, gun.x, gun.y));
  }
  b.countdown = b.interval.get();
  c.Call(sym::FireEnemyBulletAlt, owner.address(), kSnipeKind, gun.x.get(), gun.y.get(), b.snipe_speed.get(),
         b.direction.get(), b.snipe_word_a2.get(), PlayerStateSet(c) ? 8 : 2, 4, 128, 0);
  b.shots_left = SubWrap(b.shots_left.get(), 1);
  if (b.shots_left.get() >= 0) return;
  ToggleTargetPlayer(owner);
  b.countdown = 168;
  b.shots_left = b.wave_length.get();
  b.snipe_word_a2 = std::min(AddWrap(b.snipe_word_a2.get(), 2), 11);
  b.waves_left = SubWrap(b.waves_left.get(), 1);
  if (b.waves_left.get() >= 0) return;
  // The series is over: the stream begins, straight down, and the enemy's
  // glow switches to the stream's.
  b.countdown = b.series_pause.get();
  b.waves_left = b.series_waves.get();
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  w->Tail().glow_switch = 1;
  w->Tail().glow_selector = 11;
  b.streaming = 1;
  b.direction = kStreamDirection;
}

void StreamFrame(GuestContext& c, gp<ObjectRecord> owner, const Type1a10Point& gun, SnipeBlock& b) {
  if (!CountDown(b.stream_countdown)) return;
  b.stream_countdown = b.stream_interval.get();
  {
    // The record goes out zeroed but for its marker and phase words.
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(StreamRecord));
    const gp<StreamRecord> record = frame.Alloc<StreamRecord>();
    record->marked = b.marker_countdown.get() == 0 ? 1 : 0;
    record->phase = b.phase.get();
    c.Call(sym::FireEnemyBulletKind2, owner.address(), kStreamKind, gun.x.get(), gun.y.get(), b.stream_speed.get(),
           b.direction.get(), 8, b.stream_word_b.get(), record.address());
  }
  b.phase_countdown = SubWrap(b.phase_countdown.get(), 1);
  if (b.phase_countdown.get() < 0) {
    b.phase_countdown = 2;
    b.phase = AddWrap(b.phase.get(), 1);
    if (b.phase.get() > 6) b.phase = 0;
  }
  b.stream_word_b = std::max(SubWrap(b.stream_word_b.get(), 1), 64);
  b.stream_speed = std::min(AddWrap(b.stream_speed.get(), 1), 0);
  b.marker_countdown = SubWrap(b.marker_countdown.get(), 1);
  if (b.marker_countdown.get() < 0) {
    b.marker_reload = std::max(SubWrap(b.marker_reload.get(), 8), 95);
    b.marker_countdown = b.marker_reload.get();
  }
}

uint32_t StartSnipeThenStream(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return StartWorker<SnipeBlock>(SubTaskRun(c, owner, manager, handle), sym::SnipeThenStreamWorker,
                                 [&](gp<SnipeBlock> block) {
                                   SnipeBlock& b = *block;
                                   b.countdown = 176;
                                   b.series_pause = 128;
                                   b.interval = 4;
                                   b.shots_left = 0;
                                   b.wave_length = 0;
                                   b.waves_left = 4;
                                   b.series_waves = 4;
                                   b.snipe_speed = -1;
                                   b.snipe_word_a2 = 5;
                                   b.streaming = 0;
                                   b.stream_countdown = 256;
                                   b.word_52 = 256;
                                   b.stream_interval = 2;
                                   b.marker_countdown = 69;
                                   b.marker_reload = 119;
                                   b.stream_speed = -30;
                                   b.word_76 = 16;
                                   b.stream_word_b = 128;
                                   b.phase_countdown = 0;
                                   b.phase = 0;
                                   ArmLinkedHitEntry(*Type1a10WorkOf(owner));
                                 });
}

uint32_t SnipeThenStreamWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunSizedWorker<SnipeBlock>(run, [&](gp<SnipeBlock> b) -> uint32_t {
    const Type1a10Point& gun = Type1a10WorkOf(owner)->Tail().anchors.part20;
    if (b->streaming.get() == 0) {
      SnipeFrame(c, owner, run, gun, *b);
    } else {
      StreamFrame(c, owner, gun, *b);
    }
    return 1;
  });
}

// ---- the orbit pairs ----------------------------------------------------------

void OrbitFrame(GuestContext& c, gp<ObjectRecord> owner, const Type1a10Point& centre, OrbitBlock& b) {
  // The firing point runs on an ellipse twice as tall as it is wide.
  const uint32_t a = static_cast<uint32_t>(b.angle.get());
  const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(Sine(c, a)) << 8) >> 1;
  const int32_t x = AddWrap(centre.x.get(), dx);
  const int32_t y = AddWrap(centre.y.get(), MulWrap(Sine(c, a + 128), 256));
  b.angle = static_cast<int32_t>((a + static_cast<uint32_t>(b.angle_step.get())) & kAngleMask);
  const int32_t opening = b.opening;
  if (b.volleys_left.get() == 0) {
    c.Call(sym::FireEnemyBulletChecked, owner.address(), kOrbitKind, x, y, b.speed.get(), kStreamDirection, 0);
  } else if (PlayerStateSet(c)) {
    Fire(c, owner, kOrbitKind, x, y, b.speed, opening, 16, 32, 0);
    Fire(c, owner, kOrbitKind, x, y, b.speed, SubWrap(0, opening), 16, 32, 0);
  } else if (CounterMultipleOf(c, 5)) {
    const int32_t slow = SubWrap(b.speed.get(), 15);
    Fire(c, owner, kOrbitKind, x, y, slow, opening, 8, 64, 0);
    Fire(c, owner, kOrbitKind, x, y, slow, SubWrap(0, opening), 8, 64, 0);
  }
  b.speed_steps = SubWrap(b.speed_steps.get(), 1);
  if (b.speed_steps.get() < 0) {
    b.speed_steps = 13;
    b.speed = std::min(AddWrap(b.speed.get(), 1), 45);
  }
  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  b.opening = AddWrap(opening, 5);
  if (b.volleys_left.get() >= 0) return;
  // After the closing shot: one aimed shot from the centre.
  b.volleys_left = 0;
  b.countdown = 40;
  b.interval = 16;
  b.speed = 10;
  b.word_a = 56;
  b.word_b = 9;
  b.aiming = 1;
}

// The aimed shot; false when the task has ended.
bool OrbitAimFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, const Type1a10Point& centre,
                   OrbitBlock& b) {
  if (b.volleys_left.get() == 0) b.opening = static_cast<int32_t>(SubTaskAim(c, owner, centre.x, centre.y));
  if (PlayerStateSet(c)) {
    Fire(c, owner, kOrbitAimKind, centre.x, centre.y, b.speed, b.opening, b.word_a, b.word_b, 0);
  } else {
    Fire(c, owner, kOrbitAimKind, centre.x, centre.y, b.speed, b.opening, b.word_a.get() / 2,
         MulWrap(b.word_b.get(), 2), 0);
  }
  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  if (b.volleys_left.get() >= 0) return true;
  // Done: the enemy wanders in a box around (120, 270) and the task ends.
  WithParameterBlock(
      c, kTaskParameterBytes,
      [](gp<be<int32_t>> words) {
        WanderParameters& p = *gp<WanderParameters>(words.address());
        p.speed = 8;
        p.centre_x = 0x780000;
        p.centre_y = 0x10E0000;
        p.plus_x = 0x100000;
        p.minus_x = -0x100000;
        p.plus_y = 0x40000;
        p.minus_y = -0x40000;
      },
      [&](gp<be<int32_t>> words) {
        return c.Call<uint32_t>(sym::InitMainTaskRecord, run.manager(), c.Address(sym::StartWanderInBox),
                                words.address());
      });
  Type1a10WorkOf(owner)->Tail().grey_switch = 0;
  run.End();
  return false;
}

uint32_t StartOrbitPairs(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return StartWorker<OrbitBlock>(SubTaskRun(c, owner, manager, handle), sym::OrbitPairsWorker,
                                 [&](gp<OrbitBlock> block) {
                                   OrbitBlock& b = *block;
                                   b.countdown = 60;
                                   b.interval = 1;
                                   b.volleys_left = 233;
                                   b.speed_steps = 13;
                                   b.opening = 4;
                                   b.speed = -25;
                                   b.angle = 0;
                                   b.angle_step = RandomBit(c) == 1 ? -10 : 10;
                                   b.aiming = 0;
                                   const gp<Type1a10Work> w = Type1a10WorkOf(owner);
                                   w->Tail().grey_switch = 1;
                                   ToggleTargetPlayer(owner);
                                   ArmLinkedHitEntry(*w);
                                 });
}

uint32_t OrbitPairsWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunSizedWorker<OrbitBlock>(run, [&](gp<OrbitBlock> b) -> uint32_t {
    if (!CountDown(b->countdown)) return 1;
    b->countdown = b->interval.get();
    const Type1a10Point& centre = Type1a10WorkOf(owner)->Tail().anchors.head;
    if (b->aiming.get() == 0) {
      OrbitFrame(c, owner, centre, *b);
    } else {
      OrbitAimFrame(c, owner, run, centre, *b);
    }
    return 1;
  });
}

// ---- the spin entries ---------------------------------------------------------

uint32_t StartSpinEntries(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return StartSubTask<SpinBlock>(c, owner, manager, handle, sym::SpinEntriesWorker, [&](gp<SpinBlock> b) {
    b->countdown = 80;
    b->direction = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 511u));
    b->turn = 15;
    if (RandomBit(c) == 1) b->turn = -15;
    b->fade_countdown = 432;
    Type1a3WorkOf(object)->fire_hold = 272;
  });
}

uint32_t SpinEntriesWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, gp<ObjectRecord>(object), manager, handle);
  return RunWorker<SpinBlock>(run, [&](gp<SpinBlock> b) -> uint32_t {
    const gp<Type1a3Work> w = Type1a3WorkOf(object);
    if (CountDown(b->countdown)) {
      b->countdown = 2;
      c.Call(sym::AddWorkArrayARecord, w->object.get(), kSpinKind, kSpinX, kSpinY, kSpinLayer, b->direction.get(),
             kSpinRadius, b->turn.get());
      b->direction = AddWrap(b->direction.get(), b->turn.get()) & static_cast<int32_t>(kAngleMask);
    }
    if (w->fire_hold.get() != 0) w->fire_hold = w->fire_hold.get() - 1;
    if (b->fade_countdown.get() != 0) {
      b->fade_countdown = SubWrap(b->fade_countdown.get(), 1);
      if (b->fade_countdown.get() == 0) {
        // The fade starts; the body's hit entry is switched on and the
        // shield's off.
        StartPartAnimation(c, manager, sym::StartFadeFromFull);
        const uint32_t body = w->parts[kBodyPart].entry.get();
        if (body != 0) gp<HitEntry>(body)->enabled = 1;
        const uint32_t shield = w->parts[kShieldPart].entry.get();
        if (shield != 0) gp<HitEntry>(shield)->enabled = 0;
      }
    }
    return 1;
  });
}

}  // namespace group1a_steps
}  // namespace

XRT_GUEST_ROUTINE(sym::StartCenteredFansA, group1a_steps::StartCenteredFansA);
ORVANE_ROUTINE_VERSIONS(sym::CenteredFansAWorker, &BuildDescriptor::g4_attacks, &group1a_steps::CenteredFansAWorker,
                        &CommonSweepBurstAttackA, &CommonSweepBurstAttackA);
XRT_GUEST_ROUTINE(sym::StartCenteredFansB, group1a_steps::StartCenteredFansB);
ORVANE_ROUTINE_VERSIONS(sym::CenteredFansBWorker, &BuildDescriptor::g4_attacks, &group1a_steps::CenteredFansBWorker,
                        &CommonSweepBurstAttackB, &CommonSweepBurstAttackB);
// The other libraries alternate rotating spreads with aimed fans instead.
ORVANE_ROUTINE_VERSIONS(sym::StartSnipeThenStream, &BuildDescriptor::step_worker_copies,
                        &group1a_steps::StartSnipeThenStream, &StartCommonAlternatingSpreads);
ORVANE_ROUTINE_VERSIONS(sym::SnipeThenStreamWorker, &BuildDescriptor::step_worker_copies,
                        &group1a_steps::SnipeThenStreamWorker, &CommonAlternatingSpreadAttackA);
XRT_GUEST_ROUTINE(sym::StartOrbitPairs, group1a_steps::StartOrbitPairs);
ORVANE_ROUTINE_VERSIONS(sym::OrbitPairsWorker, &BuildDescriptor::g4_attacks, &group1a_steps::OrbitPairsWorker,
                        &CommonOrbitPairAttackA, &CommonOrbitPairAttackA);
XRT_GUEST_ROUTINE(sym::StartSpinEntries, group1a_steps::StartSpinEntries);
XRT_GUEST_ROUTINE(sym::SpinEntriesWorker, group1a_steps::SpinEntriesWorker);

}  // namespace orvane::module
