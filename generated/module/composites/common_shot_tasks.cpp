// Two shot workers of the composite units in the common build.
//
// The swing stream sweeps the gun 96 units to either side of its aim at 5
// units a frame, fires a stream bullet every fifth frame at the swept angle
// and an aimed extra bullet at its second and third swing ends, re-aims at
// every swing end and turns the unit's displayed gun with the sweep; after a
// set of swing ends it pauses, and the next set is one swing end longer.
//
// The rotating emitter turns an emission angle at a steady rate, spawns a
// listed object on a circle round the unit's centre at fixed intervals and
// hands the angle to the unit (starting its part sequence when that is
// idle); on a second timer that speeds up after every pair it fires two
// bullets to either side of the angle.
//
// The rotating launcher of the group-6 composite enemy is the same task
// with its own words: its launched objects' value climbs more slowly, and
// its pairs fly closer to the angle at a steady speed, in series of quick
// pairs with a long pause after each series.
//
// The three run at the base workers whose places they take: the swing
// stream at the emitter's sweeping volley worker and the emitter at the
// second sweeping turret's worker, on the blocks of the starters they share
// with the base build; the launcher at the first sweeping turret's worker,
// on its own starter's block.

#include <algorithm>
#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace common_shot_tasks {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;

bool Vostik() { return Build().common_sub_tasks == CommonSubTaskVersion::kVostik; }

// ---- the swing stream ---------------------------------------------------------------

// The words of the unit's work area the swing stream uses: the displayed gun
// angle and the gun part's position.
struct SwingStreamArea {
  uint8_t layout_owned_0[56];
  be<int32_t> gun_angle;  // +56: shown between 192 and 320
  be<int32_t> gun_shown;  // +60: 3 while the sweep drives it
  uint8_t layout_owned_64[7936];
  be<int32_t> gun_x, gun_y;  // +8000: the gun part's (+7988) +12 and +16
};
XRT_CHECK_OFFSET(SwingStreamArea, gun_angle, 56);
XRT_CHECK_OFFSET(SwingStreamArea, gun_shown, 60);
XRT_CHECK_OFFSET(SwingStreamArea, gun_x, 7988 + 12);
XRT_CHECK_OFFSET(SwingStreamArea, gun_y, 7988 + 16);

struct SwingStreamBlock {
  be<int32_t> unread_0;
  be<int32_t> unread_4;          // +4: 3
  be<int32_t> stream_countdown;  // +8
  be<int32_t> stream_reload;     // +12: a stream bullet every 5 frames
  be<int32_t> sweep;             // +16: off the aim
  be<int32_t> sweep_step;        // +20: reversed at each swing end
  be<int32_t> aim;               // +24
  be<int32_t> pause;             // +28
  be<int32_t> ends_left;         // +32: in the set
  be<int32_t> ends_per_set;      // +36
  be<int32_t> ends_done;         // +40: picks the extra shots
  be<int32_t> sets_left;         // +44
  be<int32_t> unread_48;
  be<int32_t> late_speed_steps;  // +52: the late stream bullets' +26
  be<int32_t> unread_56[3];
  be<int32_t> stream_speed;      // +68
  be<int32_t> unread_72[3];
};
XRT_CHECK_OFFSET(SwingStreamBlock, stream_countdown, 8);
XRT_CHECK_OFFSET(SwingStreamBlock, sets_left, 44);
XRT_CHECK_OFFSET(SwingStreamBlock, late_speed_steps, 52);
XRT_CHECK_OFFSET(SwingStreamBlock, stream_speed, 68);
XRT_CHECK_SIZE(SwingStreamBlock, 84);

constexpr int32_t kSwing = 96, kGunMuzzle = 8 * kPx;
constexpr int32_t kGunShownLow = 192, kGunShownHigh = 320;

void StreamBullet(GuestContext& c, gp<ObjectRecord> owner, const SwingStreamBlock& m, int32_t x, int32_t y) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
  const PoolShot shot = {26, x, SubWrap(y, kGunMuzzle), m.stream_speed.get(),
                         AddWrap(m.aim.get(), m.sweep.get())};
  if (m.ends_done.get() == 2) {
    // The third swing's stream comes in steps, and comes even while fire
    // is held.
    const gp<BulletRequest> r = AttachedPoolShot(c, shot, t);
    if (r) {
      r->state = 2;
      r->speed_steps = static_cast<uint16_t>(m.late_speed_steps.get());
      r->speed_increment = 4;
    }
    return;
  }
  if (!PoolNoFire(c)) PlainPoolShot(c, shot, t);
}

// The aimed extra bullet of the second and third swing ends.
void SwingEndShot(GuestContext& c, gp<ObjectRecord> owner, const SwingStreamBlock& m, int32_t x, int32_t y,
                  int32_t speed) {
  const int32_t my = SubWrap(y, kGunMuzzle);
  const uint32_t a = SubTaskAim(c, owner, x, my);
  const int32_t done = m.ends_done.get();
  if (done != 1 && done != 2) return;
  c.Call(sym::FireEnemyBullet, owner.address(), 52u, x, my, static_cast<uint32_t>(speed), a,
         done == 1 ? 5u : 7u, done == 1 ? 24u : 20u, 1u);
}

// The count of a swing end; true when it was the task's last.
bool CountSwingEnd(SwingStreamBlock& m) {
  m.ends_done = AddWrap(m.ends_done.get(), 1);
  m.pause = 0;
  m.ends_left = SubWrap(m.ends_left.get(), 1);
  if (m.ends_left.get() > 0) return false;
  m.pause = 64;
  m.ends_per_set = AddWrap(m.ends_per_set.get(), 1);
  m.ends_left = m.ends_per_set.get();
  m.sets_left = SubWrap(m.sets_left.get(), 1);
  return m.sets_left.get() <= 0;
}

uint32_t SwingStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<SwingStreamBlock> block = run.Resume<SwingStreamBlock>();
  if (!block) return run.End();
  SwingStreamBlock& m = *block;
  if (m.pause.get() != 0) {
    m.pause = SubWrap(m.pause.get(), 1);
    return 1;
  }
  const gp<SwingStreamArea> area(owner->work_address);
  const int32_t x = area->gun_x.get(), y = area->gun_y.get();
  if (CountDown(m.stream_countdown)) {
    m.stream_countdown = m.stream_reload.get();
    StreamBullet(c, owner, m, x, y);
  }
  m.sweep = AddWrap(m.sweep.get(), m.sweep_step.get());
  const int32_t shown = AddWrap(m.sweep.get(), m.aim.get()) & 511;
  area->gun_angle = shown < kGunShownLow ? kGunShownLow : shown > kGunShownHigh ? kGunShownHigh : shown;
  area->gun_shown = 3;
  if (m.sweep.get() >= kSwing) {
    m.sweep_step = SubWrap(0, m.sweep_step.get());
    m.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    SwingEndShot(c, owner, m, x, y, -10);
    if (CountSwingEnd(m)) {
      run.End();
      return 1;
    }
  }
  if (m.sweep.get() <= -kSwing) {
    SwingEndShot(c, owner, m, x, y, 4);
    m.sweep_step = SubWrap(0, m.sweep_step.get());
    m.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    if (CountSwingEnd(m)) run.End();
  }
  return 1;
}

// ---- the rotating emitter -------------------------------------------------------------

struct EmitterArea {
  uint8_t layout_owned_0[36];
  be<uint32_t> sequence_manager;  // +36: the part sequence's task manager
  uint8_t layout_owned_40[36];
  be<int32_t> emission_angle;     // +76: handed over at every emission
  be<int32_t> emitted;            // +80: 1 at every emission
  uint8_t layout_owned_84[6728];
  be<int32_t> x, y;               // +6812: the unit's centre
  uint8_t layout_owned_6820[44];
  be<int32_t> sequence_state;     // +6864: 0 or 2 while idle
};
XRT_CHECK_OFFSET(EmitterArea, sequence_manager, 36);
XRT_CHECK_OFFSET(EmitterArea, emission_angle, 76);
XRT_CHECK_OFFSET(EmitterArea, emitted, 80);
XRT_CHECK_OFFSET(EmitterArea, x, 6812);
XRT_CHECK_OFFSET(EmitterArea, y, 6816);
XRT_CHECK_OFFSET(EmitterArea, sequence_state, 6864);

struct EmitterBlock {
  be<int32_t> emit_countdown;  // +0
  be<int32_t> emit_reload;     // +4
  be<int32_t> pairs_to_pause;  // +8: the launcher's pairs left in the series
  be<int32_t> short_pause;     // +12: the launcher's reload within a series
  be<int32_t> emissions_left;  // +16
  be<int32_t> unread_20;
  be<int32_t> shot_countdown;  // +24
  be<int32_t> shot_reload;     // +28: the emitter's shortens after every pair; the launcher's long pause
  be<int32_t> turn_countdown;  // +32
  be<int32_t> turn_reload;     // +36
  be<int32_t> unread_40[2];
  be<int32_t> angle;      // +48
  be<int32_t> turn_step;  // +52
  be<int32_t> kind;       // +56
  be<int32_t> speed;      // +60
  be<int32_t> value;      // +64: handed to the spawned objects
  be<int32_t> unread_68;
  // +72: the emitter's bullets' +20 is the build's spacing less this. The
  // sweeping turret's starter B, which installs the emitter, takes 88 bytes
  // and never writes this word, and task memory is not cleared: the word is
  // what the memory last held, 0 where no earlier task used it, which gives
  // the build's own spacing (24; the fourth character's 14).
  be<int32_t> spacing_cut;
};
XRT_CHECK_OFFSET(EmitterBlock, pairs_to_pause, 8);
XRT_CHECK_OFFSET(EmitterBlock, emissions_left, 16);
XRT_CHECK_OFFSET(EmitterBlock, shot_countdown, 24);
XRT_CHECK_OFFSET(EmitterBlock, angle, 48);
XRT_CHECK_OFFSET(EmitterBlock, spacing_cut, 72);

// What sets the emitter and the launcher apart.
struct RotatingTaskWords {
  int32_t value_step;  // added to the spawned objects' value at every emission
  int32_t spawn_word;  // the spawned objects' parameter word +24
  bool series_pauses;  // pairs in series with a long pause after each, at a steady speed
  int32_t side;        // the pair's angles off the emission angle
  int32_t word_18, word_20;
  bool cut_spacing;     // the pair's +20 lowered by the block's +72
  bool ends_below_one;  // ends once the emissions left fall below 1, not only at 0
};

constexpr RotatingTaskWords kLauncherWords = {4, 1, true, 80, 7, 24, false, true};

// The fourth character's emitter pair flies closer to the angle, with its
// own words.
RotatingTaskWords EmitterWords() {
  if (Vostik()) return {8, 0, false, 72, 7, 14, true, false};
  return {8, 0, false, 96, 4, 24, true, false};
}

constexpr uint32_t kEmittedType = 162;
constexpr int32_t kEmitRadius = 512, kShotDrop = 24 * kPx;
constexpr int32_t kValueCap = 128, kSpeedStep = 8, kSpeedCap = 32;
constexpr int32_t kReloadCut = 3, kShortestReload = 8, kPairsPerSeries = 4;

void Emit(GuestContext& c, gp<EmitterArea> area, EmitterBlock& m, const RotatingTaskWords& words) {
  const uint32_t a = static_cast<uint32_t>(m.angle.get()) & 511;
  const int32_t x = AddWrap(area->x.get(), MulWrap(kEmitRadius, Sine(c, a)));
  const int32_t y = AddWrap(area->y.get(), MulWrap(kEmitRadius, Sine(c, a + 128)));
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> w) {
        w[3] = static_cast<int32_t>(area.address());
        w[4] = m.angle.get();
        w[5] = m.value.get();
        w[6] = words.spawn_word;
      },
      [&](gp<be<int32_t>> w) { return c.Call<uint32_t>(sym::StartListedObject, kEmittedType, x, y, w.address()); });
  m.value = std::min(AddWrap(m.value.get(), words.value_step), kValueCap);
  area->emission_angle = m.angle.get();
  area->emitted = 1;
  const int32_t state = area->sequence_state.get();
  if (state == 0 || state == 2) {
    c.Call<uint32_t>(sym::StartTask20, area->sequence_manager.get(), c.Address(sym::StartPartSequenceTask), 0u);
  }
}

void ShotPair(GuestContext& c, gp<ObjectRecord> owner, gp<EmitterArea> area, const EmitterBlock& m,
              const RotatingTaskWords& words) {
  const int32_t word_20 = words.cut_spacing ? SubWrap(words.word_20, m.spacing_cut.get()) : words.word_20;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
  const int32_t y = AddWrap(area->y.get(), kShotDrop);
  for (const int32_t angle : {AddWrap(m.angle.get(), words.side), SubWrap(m.angle.get(), words.side)}) {
    const gp<BulletRequest> r = TakePoolRequest(c, {m.kind.get(), area->x.get(), y, m.speed.get(), angle});
    if (r) CarryWords(words.word_18, word_20)(r);
    c.Call(sym::CopyBulletTemplate, r.address(), t.address());
  }
}

// The pair timer's reload: the emitter's shortens after every pair while
// its speed climbs; the launcher's runs a series of quick pairs, then one
// long pause.
void ReloadPairs(EmitterBlock& m, const RotatingTaskWords& words) {
  if (!words.series_pauses) {
    m.shot_countdown = m.shot_reload.get();
    m.shot_reload = std::max(SubWrap(m.shot_reload.get(), kReloadCut), kShortestReload);
    m.speed = std::min(AddWrap(m.speed.get(), kSpeedStep), kSpeedCap);
    return;
  }
  m.shot_countdown = m.short_pause.get();
  if (CountDown(m.pairs_to_pause)) {
    m.pairs_to_pause = kPairsPerSeries;
    m.shot_countdown = m.shot_reload.get();
  }
}

uint32_t RotatingTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                      const RotatingTaskWords& words) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<EmitterBlock> block = run.Resume<EmitterBlock>();
  if (!block) return run.End();
  EmitterBlock& m = *block;
  const gp<EmitterArea> area(owner->work_address);
  if (CountDown(m.turn_countdown)) {
    m.turn_countdown = m.turn_reload.get();
    m.angle = AddWrap(m.angle.get(), m.turn_step.get());
  }
  bool last = false;
  if (CountDown(m.emit_countdown)) {
    m.emit_countdown = m.emit_reload.get();
    Emit(c, area, m, words);
    m.emissions_left = SubWrap(m.emissions_left.get(), 1);
    last = words.ends_below_one ? m.emissions_left.get() < 1 : m.emissions_left.get() == 0;
  }
  // The last emission's frame still fires its pair when one is due; the
  // task ends after it.
  if (CountDown(m.shot_countdown)) {
    ReloadPairs(m, words);
    if (!PoolNoFire(c)) ShotPair(c, owner, area, m, words);
  }
  if (last) run.End();
  return 1;
}

}  // namespace common_shot_tasks
}  // namespace

uint32_t SwingStreamShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  return common_shot_tasks::SwingStream(c, owner, manager, handle);
}

uint32_t RotatingEmitterTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  using namespace common_shot_tasks;
  return RotatingTask(c, owner, manager, handle, EmitterWords());
}

uint32_t RotatingLauncherTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  using namespace common_shot_tasks;
  return RotatingTask(c, owner, manager, handle, kLauncherWords);
}


}  // namespace orvane::module
