// The large unit's six attack patterns, each a starter and a worker on the
// unit's 30-record pool: three that end after one counted burst (twin fixed
// aim, single aimed fan, cross sweep) and three that repeat until something
// ends them (side volleys, mirrored spiral, alternating muzzles).
//
// All six count with the same frame: while no volleys are left (+16) the
// pause countdown (+0) runs, and when it runs out the burst is armed; then
// the shot countdown (+8) runs and each time it goes below 0 a volley
// fires. The starters flip the owner's target player and draw one random
// bit, whether their pattern uses it or not.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/group5_aimed_fans.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/fourth_character_task_starters.h"
#include "generated/module/composites/unit5_fan_workers.h"
#include "generated/module/composites/unit5_pair_workers.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace large_unit_patterns {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPauseReload = 128;

struct TwinFixedAimRecord {
  SubTaskSchedule s;
  be<int32_t> left_direction;   // +24
  be<int32_t> right_direction;  // +28
  uint8_t unused_32[20];
  be<int32_t> kind;          // +52
  be<int32_t> term;          // +56
  be<int32_t> term_reload;   // +60
};
XRT_CHECK_OFFSET(TwinFixedAimRecord, kind, 52);
XRT_CHECK_SIZE(TwinFixedAimRecord, 64);

struct SingleAimedFanRecord {
  SubTaskSchedule s;
  uint8_t unused_24[20];
  be<int32_t> kind;         // +44
  be<int32_t> term;         // +48
  be<int32_t> term_reload;  // +52
};
XRT_CHECK_OFFSET(SingleAimedFanRecord, kind, 44);
XRT_CHECK_SIZE(SingleAimedFanRecord, 56);

struct CrossSweepRecord {
  SubTaskSchedule s;
  be<int32_t> left_direction;   // +24
  be<int32_t> right_direction;  // +28
  uint8_t unused_32[12];
  be<int32_t> kind;         // +44
  be<int32_t> term;         // +48
  be<int32_t> term_reload;  // +52
};
XRT_CHECK_OFFSET(CrossSweepRecord, kind, 44);
XRT_CHECK_SIZE(CrossSweepRecord, 56);

struct SideVolleyRecord {
  SubTaskSchedule s;
  uint8_t unused_24[12];
  be<int32_t> side;       // +36: even fires the left muzzle, odd the right
  be<int32_t> spread;     // +40
  be<int32_t> aim;        // +44
  uint8_t unused_48[4];
  be<int32_t> fan_count;  // +52
  be<int32_t> kind;       // +56
  be<int32_t> fan_term;   // +60
  be<int32_t> term_base;  // +64: the volleys' term and the fan term's reload
};
XRT_CHECK_OFFSET(SideVolleyRecord, side, 36);
XRT_CHECK_OFFSET(SideVolleyRecord, fan_count, 52);
XRT_CHECK_SIZE(SideVolleyRecord, 68);

struct MirrorSpiralRecord {
  SubTaskSchedule s;
  be<int32_t> right_index;  // +24 into the offset tables
  be<int32_t> left_index;   // +28
  be<int32_t> parity;       // +32: a pair fires when odd
  be<int32_t> spread;       // +36
  uint8_t unused_40[8];
  be<int32_t> aim;  // +48: turns toward the player by 1 a volley
  uint8_t unused_52[8];
  be<int32_t> term;         // +60
  be<int32_t> term_reload;  // +64
};
XRT_CHECK_OFFSET(MirrorSpiralRecord, parity, 32);
XRT_CHECK_OFFSET(MirrorSpiralRecord, aim, 48);
XRT_CHECK_OFFSET(MirrorSpiralRecord, term, 60);
XRT_CHECK_SIZE(MirrorSpiralRecord, 68);

struct AlternateMuzzleRecord {
  SubTaskSchedule s;
  uint8_t unused_24[8];
  be<int32_t> side;  // +32: bit 0 picks the muzzle, +1 each burst
  uint8_t unused_36[44];
  be<int32_t> term;  // +80: 7 more each volley
  uint8_t unused_84[12];
};
XRT_CHECK_OFFSET(AlternateMuzzleRecord, side, 32);
XRT_CHECK_OFFSET(AlternateMuzzleRecord, term, 80);
XRT_CHECK_SIZE(AlternateMuzzleRecord, 96);

// The mirrored spiral's source offsets (whole pixels) and direction offsets.
struct SpiralOffset {
  int8_t dx, dy;
};
XRT_CHECK_SIZE(SpiralOffset, 2);

constexpr int32_t Px(int32_t whole) { return whole * kUnit; }

// One run of a pattern's task, with the unit it fires from.
struct PatternRun {
  GuestContext& c;
  gp<ObjectRecord> owner;
  TaskRun run;
  gp<TimedCoreWork> work;

  PatternRun(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle)
      : c(c), owner(owner), run(SubTaskRun(c, owner, manager, handle)), work(owner->work_address.get()) {}

  int32_t X(int32_t dx = 0) const { return AddWrap(work->x.get(), dx); }
  int32_t Y(int32_t dy = 0) const { return AddWrap(work->y.get(), dy); }
  int32_t Aim(int32_t x, int32_t y) const { return static_cast<int32_t>(SubTaskAim(c, owner, x, y)); }
  void Shot(int32_t kind, int32_t x, int32_t y, int32_t term, int32_t direction) const {
    c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(kind), x, y,
           static_cast<uint32_t>(term), static_cast<uint32_t>(direction), 0u);
  }
  void Fan(int32_t kind, int32_t x, int32_t y, int32_t term, int32_t direction, int32_t count, int32_t spacing) const {
    FireSubTaskFan(c, owner, SubTaskFan{kind, x, y, term, direction, count, spacing, 0});
  }
  bool EndRequested() const { return SubTaskStopRequested(run); }
};

// A starter: its record filled by `fill` with the player-state byte and
// the drawn bit (the words it doesn't write keep what the task memory held;
// each worker writes its own before it reads them), then the owner's target
// flipped and the worker switched in. Without task memory the task ends and
// writes nothing.
template <typename Record, typename Fill>
uint32_t StartPattern(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                      Fill&& fill) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<Record> r = run.Take<Record>();
  if (!r) return run.End();
  const bool set = PlayerStateSet(c);
  const int32_t bit = static_cast<int32_t>(SubTaskRandomBit(c));
  fill(*r, set, bit);
  ToggleTargetPlayer(owner);
  return run.SwitchTo(worker);
}

// The schedule words every starter writes: no pause, shot or volley
// pending, with the pause reload, the shot period and the volleys a burst.
void FillSchedule(SubTaskSchedule& s, int32_t pause, int32_t period, int32_t volleys) {
  s.wait = 0;
  s.pause = pause;
  s.step_countdown = 0;
  s.step_interval = period;
  s.steps_left = 0;
  s.steps = volleys;
}

// The pause and the shot countdown of the frame; true when a volley is due
// (the shot countdown then reloaded with the period plus `extra`). `arm`
// runs when a pause runs out.
template <typename Arm>
bool VolleyDue(SubTaskSchedule& s, int32_t extra, Arm&& arm) {
  if (s.steps_left.get() == 0) {
    if (CountDown(s.wait)) {
      s.wait = s.pause.get();
      s.steps_left = s.steps.get();
      arm();
    }
    return false;
  }
  if (!CountDown(s.step_countdown)) return false;
  s.step_countdown = AddWrap(s.step_interval.get(), extra);
  return true;
}

// The end of a volley of the counted patterns: the last volley of the
// burst ends the task (the test follows the volley, so a burst below 0
// still fires once).
uint32_t CountVolley(const PatternRun& p, SubTaskSchedule& s) {
  s.steps_left = SubWrap(s.steps_left.get(), 1);
  if (s.steps_left.get() < 1) return p.run.End();
  return 1;
}

gp<be<int32_t>> Params(uint32_t parameters) { return gp<be<int32_t>>(parameters); }

// ---- the counted patterns -------------------------------------------------------

uint32_t TwinFixedAimWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const PatternRun p(c, owner, manager, handle);
  return RunWorker<TwinFixedAimRecord>(p.run, [&](gp<TwinFixedAimRecord> rp) -> uint32_t {
    TwinFixedAimRecord& r = *rp;
    if (!VolleyDue(r.s, 0, [&] { r.term = r.term_reload.get(); })) return 1;
    const bool set = PlayerStateSet(c);
    const bool first = r.s.steps_left.get() == r.s.steps.get();
    const int32_t term = set ? r.term.get() : SubWrap(r.term.get(), 10);
    // Both directions are taken at the burst's first volley; later aims
    // are made and dropped.
    const int32_t y = p.Y(-Px(68));
    const int32_t a = p.Aim(p.X(Px(64)), y);
    if (first) r.right_direction = a;
    p.Shot(r.kind.get(), p.X(Px(64)), y, term, r.right_direction.get());
    const int32_t b = p.Aim(p.X(-Px(64)), y);
    if (first) r.left_direction = b;
    p.Shot(r.kind.get(), p.X(-Px(64)), y, term, r.left_direction.get());
    return CountVolley(p, r.s);
  });
}

uint32_t TwinFixedAimStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             uint32_t parameters) {
  const gp<be<int32_t>> params = Params(parameters);
  return StartPattern<TwinFixedAimRecord>(c, owner, manager, handle, sym::TwinFixedAimWorker,
                                          [&](TwinFixedAimRecord& r, bool set, int32_t) {
                                            const int32_t p0 = params[0].get();
                                            FillSchedule(r.s, kPauseReload, params[2].get(), set ? p0 : SubWrap(p0, 4));
                                            r.kind = 40;
                                            r.term = -2;
                                            r.term_reload = -2;
                                          });
}

// The single aimed fan: in this build only while the byte is set, and the
// burst of one volley ends the task on its second frame either way.
uint32_t SingleAimedFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const PatternRun p(c, owner, manager, handle);
  return RunWorker<SingleAimedFanRecord>(p.run, [&](gp<SingleAimedFanRecord> rp) -> uint32_t {
    SingleAimedFanRecord& r = *rp;
    const bool set = PlayerStateSet(c);
    if (!VolleyDue(r.s, set ? 0 : 20, [&] { r.term = r.term_reload.get(); })) return 1;
    const int32_t a = p.Aim(p.X(), p.Y(-Px(40)));
    if (set) p.Fan(r.kind.get(), p.X(), p.Y(-Px(40)), r.term.get(), a, 11, 18);
    return CountVolley(p, r.s);
  });
}

// The other libraries' form: no byte, and the fan is asked of the bullet
// pool directly, without the height rule or the fan service's halving.
uint32_t SingleAimedFanDirectWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    uint32_t) {
  const PatternRun p(c, owner, manager, handle);
  return RunWorker<SingleAimedFanRecord>(p.run, [&](gp<SingleAimedFanRecord> rp) -> uint32_t {
    SingleAimedFanRecord& r = *rp;
    if (!VolleyDue(r.s, 0, [&] { r.term = r.term_reload.get(); })) return 1;
    const int32_t x = p.X(), y = p.Y(-Px(40));
    const int32_t a = p.Aim(x, y);
    if (Word(c, sym::NoFireWord).get() == 0) {
      const gp<BulletRequest> fan(c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(r.kind.get()), x, y,
                                                   static_cast<uint32_t>(r.term.get()), static_cast<uint32_t>(a)));
      if (fan) {
        fan->state = 2;
        fan->fan_count = 11;
        fan->fan_spacing = 18;
        xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
        const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
        shot->owner = owner.address();
        c.Call(sym::CopyBulletTemplate, fan.address(), shot.address());
      }
    }
    return CountVolley(p, r.s);
  });
}

uint32_t SingleAimedFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               uint32_t parameters) {
  const gp<be<int32_t>> params = Params(parameters);
  return StartPattern<SingleAimedFanRecord>(c, owner, manager, handle, sym::SingleAimedFanWorker,
                                            [&](SingleAimedFanRecord& r, bool, int32_t) {
                                              FillSchedule(r.s, kPauseReload, 4, 1);
                                              r.kind = 46;
                                              r.term = AddWrap(params[0].get(), 2);
                                              r.term_reload = AddWrap(params[0].get(), 2);
                                            });
}

// Each muzzle starts 54 units outside the aim, turns toward it by at most s
// a volley and is pushed 18 units inward after each shot: the two streams
// cross in front of the unit.
uint32_t CrossSweepWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const PatternRun p(c, owner, manager, handle);
  return RunWorker<CrossSweepRecord>(p.run, [&](gp<CrossSweepRecord> rp) -> uint32_t {
    CrossSweepRecord& r = *rp;
    const bool set = PlayerStateSet(c);
    if (!VolleyDue(r.s, set ? 0 : 10, [&] { r.term = r.term_reload.get(); })) return 1;
    const uint32_t turn = set ? 2 : 6;
    const bool first = r.s.steps_left.get() == r.s.steps.get();
    const int32_t y = p.Y(-Px(28));

    const int32_t a = p.Aim(p.X(Px(12)), y);
    if (first) r.right_direction = SubWrap(a, 54);
    r.right_direction = TurnSubTaskAngle(c, static_cast<uint32_t>(a), r.right_direction.get(), turn) & 0xFFFF;
    p.Shot(r.kind.get(), p.X(Px(12)), y, SubWrap(r.term.get(), set ? 4 : 24), r.right_direction.get());
    r.right_direction = AddWrap(r.right_direction.get(), 18);

    const int32_t b = p.Aim(p.X(-Px(12)), y);
    if (first) r.left_direction = AddWrap(b, 54);
    r.left_direction = TurnSubTaskAngle(c, static_cast<uint32_t>(b), r.left_direction.get(), turn) & 0xFFFF;
    p.Shot(r.kind.get(), p.X(-Px(12)), y, set ? r.term.get() : SubWrap(r.term.get(), 20), r.left_direction.get());
    r.left_direction = SubWrap(r.left_direction.get(), 18);
    return CountVolley(p, r.s);
  });
}

uint32_t CrossSweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           uint32_t parameters) {
  const gp<be<int32_t>> params = Params(parameters);
  return StartPattern<CrossSweepRecord>(c, owner, manager, handle, sym::CrossSweepWorker,
                                        [&](CrossSweepRecord& r, bool set, int32_t) {
                                          const int32_t p0 = params[0].get();
                                          FillSchedule(r.s, kPauseReload, set ? 3 : 9, set ? p0 : SubWrap(p0, 3));
                                          r.kind = 58;
                                          r.term = -3;
                                          r.term_reload = -3;
                                        });
}

// ---- the repeating patterns -----------------------------------------------------

// Seven-bullet volleys from alternating side muzzles; every volley from the
// right muzzle adds an aimed fan that grows by two while the spread closes.
uint32_t SideVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const PatternRun p(c, owner, manager, handle);
  return RunWorker<SideVolleyRecord>(p.run, [&](gp<SideVolleyRecord> rp) -> uint32_t {
    SideVolleyRecord& r = *rp;
    // The volleys are never counted down, so one burst lasts for good.
    if (!VolleyDue(r.s, 0, [&] { r.fan_term = r.term_base.get(); })) return 1;
    const bool set = PlayerStateSet(c);
    const int32_t y = p.Y(-Px(74));
    const int32_t a = p.Aim(p.X(), y);
    r.aim = a;
    const bool right = (r.side.get() & 1) != 0;
    const int32_t x = p.X(right ? Px(20) : -Px(20));
    const int32_t term = SubWrap(r.term_base.get(), set ? 16 : 26);
    const int32_t step = set ? 8 : 16;
    const int32_t offset = set ? r.spread.get() : AddWrap(r.spread.get(), 30);
    for (int32_t k = 0; k < 7; ++k) {
      const int32_t turn = AddWrap(MulWrap(step, k), offset);
      p.Shot(r.kind.get(), x, y, term, right ? SubWrap(a, turn) : AddWrap(a, turn));
    }
    const int32_t b = p.Aim(p.X(), p.Y(-Px(40)));
    if (right) {
      if (set) {
        p.Fan(19, p.X(), p.Y(-Px(40)), AddWrap(r.fan_term.get(), 248), b, r.fan_count.get(), 16);
      } else {
        p.Fan(19, p.X(), p.Y(-Px(40)), AddWrap(r.fan_term.get(), 238), b, SubWrap(r.fan_count.get(), 3), 36);
      }
      r.fan_count = AddWrap(r.fan_count.get(), 2);
      r.fan_term = AddWrap(r.fan_term.get(), 5);
      const int32_t spread = SubWrap(r.spread.get(), 4);
      r.spread = spread <= 0 ? 0 : spread;
    }
    r.side = AddWrap(r.side.get(), 1);
    if (p.EndRequested()) return p.run.End();
    return 1;
  });
}

uint32_t SideVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartPattern<SideVolleyRecord>(c, owner, manager, handle, sym::SideVolleyWorker,
                                        [](SideVolleyRecord& r, bool, int32_t bit) {
                                          FillSchedule(r.s, kPauseReload, 14, 1);
                                          r.side = bit;
                                          r.spread = 12;
                                          r.fan_count = 3;
                                          r.kind = 46;
                                          r.fan_term = 0;
                                          r.term_base = 0;
                                        });
}

// Mirrored pairs about the vertical through the unit, around an aim that
// turns by at most 1 a volley: one pair every other volley, the source
// points and offsets cycling through the two tables.
uint32_t MirrorSpiralWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const PatternRun p(c, owner, manager, handle);
  return RunWorker<MirrorSpiralRecord>(p.run, [&](gp<MirrorSpiralRecord> rp) -> uint32_t {
    MirrorSpiralRecord& r = *rp;
    const bool set = PlayerStateSet(c);
    if (!VolleyDue(r.s, set ? 0 : 5, [&] { r.term = r.term_reload.get(); })) return 1;
    const int32_t a = p.Aim(p.X(), p.Y(-Px(40)));
    r.aim = TurnSubTaskAngle(c, static_cast<uint32_t>(a), r.aim.get(), 1) & 0xFFFF;
    if ((r.parity.get() & 1) != 0) {
      const gp<SpiralOffset> offsets = c.Data<SpiralOffset>(sym::MirrorSpiralOffsets);
      const gp<be<int32_t>> turns = c.Data<be<int32_t>>(sym::MirrorSpiralDirections);
      const int32_t term = set ? r.term.get() : SubWrap(r.term.get(), 10);
      const int32_t slant = set ? 0 : 25;
      // The indices only ever hold 0..3.
      const uint32_t i = static_cast<uint32_t>(r.right_index.get()) & 3;
      const uint32_t j = static_cast<uint32_t>(r.left_index.get()) & 3;
      p.Shot(19, p.X(Px(offsets[i].dx)), p.Y(Px(offsets[i].dy)), term,
             AddWrap(SubWrap(AddWrap(r.aim.get(), r.spread.get()), turns[i].get()), slant));
      r.right_index = (r.right_index.get() + 1) & 3;
      p.Shot(19, p.X(-Px(offsets[j].dx)), p.Y(Px(offsets[j].dy)), term,
             SubWrap(AddWrap(SubWrap(r.aim.get(), r.spread.get()), turns[j].get()), slant));
      r.left_index = (r.left_index.get() + 1) & 3;
    }
    if (TimedCoreLate(p.work)->spread_widening.get() != 0) r.spread = std::min(AddWrap(r.spread.get(), 1), 32);
    r.parity = AddWrap(r.parity.get(), 1);
    return 1;
  });
}

uint32_t MirrorSpiralStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartPattern<MirrorSpiralRecord>(c, owner, manager, handle, sym::MirrorSpiralWorker,
                                          [](MirrorSpiralRecord& r, bool set, int32_t bit) {
                                            FillSchedule(r.s, 96, set ? 1 : 2, set ? 4 : 3);
                                            r.right_index = 0;
                                            r.left_index = 0;
                                            r.parity = bit;
                                            r.spread = 0;
                                            r.aim = 256;
                                            r.term = -2;
                                            r.term_reload = -2;
                                          });
}

// One-volley bursts from alternating muzzles, each volley's term 7 above
// the one before; the end request is seen while pausing and after a burst.
uint32_t AlternateMuzzleBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    uint32_t) {
  const PatternRun p(c, owner, manager, handle);
  return RunWorker<AlternateMuzzleRecord>(p.run, [&](gp<AlternateMuzzleRecord> rp) -> uint32_t {
    AlternateMuzzleRecord& r = *rp;
    if (r.s.steps_left.get() == 0 && p.EndRequested()) return p.run.End();
    const bool set = PlayerStateSet(c);
    if (!VolleyDue(r.s, set ? 0 : 15, [&] { r.side = AddWrap(r.side.get(), 1); })) return 1;
    p.Aim(p.X(), p.Y(-Px(64)));
    const bool right = (r.side.get() & 1) != 0;
    const int32_t mx = p.X(right ? Px(20) : -Px(20)), my = p.Y(-Px(74));
    const int32_t b = p.Aim(mx, my);
    const int32_t term = r.term.get();
    if (set) {
      p.Shot(19, mx, my, term, b);
      p.Shot(18, mx, my, SubWrap(term, 4), b);
    } else {
      p.Shot(18, mx, my, SubWrap(term, 9), b);
    }
    const int32_t fx = p.X(right ? Px(24) : -Px(24)), fy = p.Y(-Px(96));
    if (set) {
      p.Fan(19, fx, fy, term, b, 2, 80);
      p.Fan(18, fx, fy, SubWrap(term, 4), b, 2, 80);
    } else {
      p.Fan(18, fx, fy, SubWrap(term, 19), b, 2, 100);
    }
    r.term = AddWrap(term, 7);
    r.s.steps_left = SubWrap(r.s.steps_left.get(), 1);
    if (r.s.steps_left.get() < 1 && p.EndRequested()) return p.run.End();
    return 1;
  });
}

uint32_t AlternateMuzzleBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     uint32_t parameters) {
  const gp<be<int32_t>> params = Params(parameters);
  return StartPattern<AlternateMuzzleRecord>(c, owner, manager, handle, sym::AlternateMuzzleBurstWorker,
                                             [&](AlternateMuzzleRecord& r, bool, int32_t bit) {
                                               FillSchedule(r.s, 20, 2, 1);
                                               r.s.wait = params[0].get();
                                               r.side = bit;
                                               r.term = SubWrap(params[1].get(), 23);
                                             });
}

}  // namespace large_unit_patterns
}  // namespace

using namespace large_unit_patterns;

// In the common build's libraries the side stream fan, the twin-muzzle aimed
// pair, the mirror point stream and the swinging pair take the place of the
// side volleys, the twin fixed aim, the mirror spiral and the cross sweep:
// they run at these symbols, which the sway sequences start. The fourth
// character's libraries start the swinging pair with a starter of their own.
ORVANE_ROUTINE_VERSIONS(sym::SideVolleyWorker, &BuildDescriptor::unit5_fan_tasks, &SideVolleyWorker,
                        &SideStreamFanWorker);
ORVANE_ROUTINE_VERSIONS(sym::TwinFixedAimWorker, &BuildDescriptor::unit5_fan_tasks, &TwinFixedAimWorker,
                        &CommonTwinMuzzleAimedPairWorker);
ORVANE_ROUTINE_VERSIONS(sym::MirrorSpiralWorker, &BuildDescriptor::unit5_fan_tasks, &MirrorSpiralWorker,
                        &MirrorPointStreamWorker);
ORVANE_ROUTINE_VERSIONS(sym::CrossSweepWorker, &BuildDescriptor::unit5_fan_tasks, &CrossSweepWorker,
                        &SwingingPairWorker);
ORVANE_ROUTINE_VERSIONS(sym::SideVolleyStarter, &BuildDescriptor::unit5_fan_tasks, &SideVolleyStarter,
                        &SideStreamFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::TwinFixedAimStarter, &BuildDescriptor::unit5_fan_tasks, &TwinFixedAimStarter,
                        &CommonTwinMuzzleAimedPairStarter);
ORVANE_ROUTINE_VERSIONS(sym::MirrorSpiralStarter, &BuildDescriptor::unit5_fan_tasks, &MirrorSpiralStarter,
                        &MirrorPointStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::CrossSweepStarter, &BuildDescriptor::common_sub_tasks, &CrossSweepStarter,
                        &SwingingPairStarter, &Group5AttackStarter);
// The base library fires the fan only while the byte is set; the others ask
// the pool for it directly.
ORVANE_ROUTINE_VERSIONS(sym::SingleAimedFanWorker, &BuildDescriptor::large_unit_fan_direct, &SingleAimedFanWorker,
                        &SingleAimedFanDirectWorker);
XRT_GUEST_ROUTINE(sym::SingleAimedFanStarter, SingleAimedFanStarter);
// The common build's side-switch volley takes the alternate-muzzle burst's
// place.
ORVANE_ROUTINE_VERSIONS(sym::AlternateMuzzleBurstWorker, &BuildDescriptor::group5_side_tasks,
                        &AlternateMuzzleBurstWorker, &SideSwitchVolleyWorker);
ORVANE_ROUTINE_VERSIONS(sym::AlternateMuzzleBurstStarter, &BuildDescriptor::group5_side_tasks,
                        &AlternateMuzzleBurstStarter, &SideSwitchVolleyStarter);

}  // namespace orvane::module
