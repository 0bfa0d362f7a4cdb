// Sub-tasks the composite enemies run on their own task managers: the level
// ramp and its setter, the two-block core's glow and the opening and closing
// of its core element, the swing of a 288-byte record, and the trio steps of
// three element records. Each starter fills its block and the claim word of
// what it works on and switches to its worker; a worker ends itself once
// its action is done, or on its first run after another action claimed the
// record.
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/two_block_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
// Names of this file's own, apart from the folder's other sources.
namespace composite_sub_tasks {

// A block's countdown: decremented on each run, due at 0 or below, and then
// reloaded with the period.
bool SubTaskDue(be<int32_t>& countdown, int32_t period) {
  countdown = SubWrap(countdown, 1);
  if (countdown.get() > 0) return false;
  countdown = period;
  return true;
}

gp<LevelRampWords> OwnerLevelWords(uint32_t object) {
  return gp<LevelRampWords>(gp<ObjectRecord>(object)->work_address + kOwnerLevelWords);
}
uint32_t OwnerTaskManager(uint32_t object) {
  return *gp<be<uint32_t>>(gp<ObjectRecord>(object)->work_address + kOwnerTaskManagerWord);
}

// ---- level ramp --------------------------------------------------------------

// A rising ramp never lifts the level above this, whatever its target.
constexpr int32_t kLevelRampTop = 31;

struct LevelRampBlock {
  uint8_t unused_0[4];
  be<int32_t> countdown;
  be<int32_t> period;
  be<int32_t> target;  // the setting it runs for
};
XRT_CHECK_SIZE(LevelRampBlock, 16);

void LevelRampSet(GuestContext& c, uint32_t object, int32_t target, int32_t period) {
  LevelRampWords& words = *OwnerLevelWords(object);
  if (words.target.get() == target && words.period.get() == period) return;
  words.target = target;
  words.period = period;
  // An owner without a task manager has nowhere to run the ramp.
  const uint32_t manager = OwnerTaskManager(object);
  if (manager != 0) c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::LevelRampStarter), 0u);
}

uint32_t LevelRampStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const LevelRampWords& words = *OwnerLevelWords(object);
  const CodeSymbol worker = words.level.get() < words.target.get() ? sym::LevelRampUpWorker : sym::LevelRampDownWorker;
  return StartWorker<LevelRampBlock>(TaskRun(c, object, manager, handle), worker, [&](gp<LevelRampBlock> m) {
    m->countdown = words.period.get();
    m->period = words.period.get();
    m->target = words.target.get();
  });
}

// One run of a ramp: `step` moves the level and says whether the ramp goes
// on. A newer setting of the target or period ends it untouched.
template <typename Step>
uint32_t RunLevelRamp(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<LevelRampBlock>(run, [&](gp<LevelRampBlock> m) -> uint32_t {
    LevelRampWords& words = *OwnerLevelWords(object);
    if (words.target.get() != m->target.get() || words.period.get() != m->period.get()) return run.End();
    if (!SubTaskDue(m->countdown, m->period)) return 1;
    return step(words) ? 1 : run.End();
  });
}

uint32_t LevelRampUpWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunLevelRamp(c, object, manager, handle, [](LevelRampWords& w) {
    const int32_t level = AddWrap(w.level, 1);
    if (level >= w.target.get()) {
      w.level = w.target.get();
      return false;
    }
    w.level = level < kLevelRampTop ? level : kLevelRampTop;
    return level < kLevelRampTop;
  });
}

uint32_t LevelRampDownWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunLevelRamp(c, object, manager, handle, [](LevelRampWords& w) {
    const int32_t level = SubWrap(w.level, 1);
    w.level = level > w.target.get() ? level : w.target.get();
    return level > w.target.get();
  });
}

// ---- glow ----------------------------------------------------------------------

constexpr int32_t kGlowTop = 240;
constexpr int32_t kGlowFastFrom = 128;
constexpr int32_t kGlowFall = 4, kGlowRise = 5, kGlowFastRise = 2;

struct GlowBlock {
  uint8_t unused_0[4];
  be<int32_t> countdown;
  be<int32_t> period;  // 0: every frame
  uint8_t unused_12[4];
};
XRT_CHECK_SIZE(GlowBlock, 16);

uint32_t StartGlow(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t rising,
                   CodeSymbol worker) {
  return StartWorker<GlowBlock>(TaskRun(c, object, manager, handle), worker, [&](gp<GlowBlock> m) {
    TwinBlockCoreWorkOf(object)->glow_rising = rising;
    m->countdown = 0;
    m->period = 0;
  });
}

// One run of a glow change: ends once another direction claimed the glow.
template <typename Step>
uint32_t RunGlow(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t rising, Step&& step) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<GlowBlock>(run, [&](gp<GlowBlock> m) -> uint32_t {
    TwinBlockCoreWork& w = *TwinBlockCoreWorkOf(object);
    if (w.glow_rising.get() != rising) return run.End();
    if (!SubTaskDue(m->countdown, m->period)) return 1;
    return step(w.glow) ? 1 : run.End();
  });
}

uint32_t GlowDownStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartGlow(c, object, manager, handle, 0, sym::GlowDownWorker);
}
uint32_t GlowDownWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunGlow(c, object, manager, handle, 0, [](be<int32_t>& glow) {
    const int32_t value = SubWrap(glow, kGlowFall);
    glow = value > 0 ? value : 0;
    return value > 0;
  });
}

uint32_t GlowUpStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartGlow(c, object, manager, handle, 1, sym::GlowUpWorker);
}
uint32_t GlowUpWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunGlow(c, object, manager, handle, 1, [](be<int32_t>& glow) {
    int32_t value = glow;
    if (value >= kGlowFastFrom) value = AddWrap(value, kGlowFastRise);
    value = AddWrap(value, kGlowRise);
    glow = value < kGlowTop ? value : kGlowTop;
    return value < kGlowTop;
  });
}

// ---- core open and close ---------------------------------------------------------

// The core element's modes and values: opening (1) to fully open (7), open
// (3, ready for closing while its ready word is 256), closing (2) to shut
// (0).
enum CoreElementMode : int32_t { kCoreShut = 0, kCoreOpening = 1, kCoreClosing = 2, kCoreOpen = 3 };
constexpr int32_t kCoreFullyOpen = 7;
constexpr int32_t kCoreReady = 256;
constexpr int32_t kCoreClosePeriod = 4, kCoreOpenPeriod = 2;
// The course the core takes while it closes.
constexpr int32_t kCoreCloseCourseAngle = 256, kCoreCloseCourseSpeed = 2;

struct CoreElementBlock {
  uint8_t unused_0[4];
  be<uint32_t> record;  // the ElementRecord
  be<int32_t> countdown;
  be<int32_t> period;
  uint8_t unused_16[20];
};
XRT_CHECK_SIZE(CoreElementBlock, 36);

gp<ElementRecord> CoreElementOf(uint32_t object) {
  return TwinBlockCoreWorkOf(object).at<ElementRecord>(offsetof(TwinBlockCoreWork, elements) +
                                                       sizeof(ElementRecord) * TwinBlockCoreWork::kCoreElement);
}

uint32_t CoreCloseStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return StartWorker<CoreElementBlock>(run, sym::CoreCloseWorker, [&](gp<CoreElementBlock> m) {
    const gp<ElementRecord> r = CoreElementOf(object);
    m->record = r.address();
    r->mode = r->ready.get() == kCoreReady ? kCoreClosing : kCoreOpen;
    m->countdown = kCoreClosePeriod;
    m->period = kCoreClosePeriod;
    TwinBlockCoreWork& w = *TwinBlockCoreWorkOf(object);
    w.course_angle = kCoreCloseCourseAngle;
    w.course_speed = kCoreCloseCourseSpeed;
    c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::GlowDownStarter), 0u);
  });
}

uint32_t CoreCloseWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<CoreElementBlock>(run, [&](gp<CoreElementBlock> m) -> uint32_t {
    ElementRecord& r = *gp<ElementRecord>(m->record);
    if (r.mode.get() == kCoreOpen) {
      // Closing begins once the opening has let go of the record.
      if (r.ready.get() != kCoreReady) return 1;
      r.mode = kCoreClosing;
    }
    if (r.mode.get() != kCoreClosing) return run.End();
    if (!SubTaskDue(m->countdown, m->period)) return 1;
    const int32_t value = SubWrap(r.step, 1);
    if (value > 0) {
      r.step = value;
      return 1;
    }
    r.step = 0;
    r.mode = kCoreShut;
    return run.End();
  });
}

uint32_t CoreOpenStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return StartWorker<CoreElementBlock>(run, sym::CoreOpenWorker, [&](gp<CoreElementBlock> m) {
    const gp<ElementRecord> r = CoreElementOf(object);
    m->record = r.address();
    r->mode = kCoreOpening;
    m->countdown = kCoreOpenPeriod;
    m->period = kCoreOpenPeriod;
    c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::GlowUpStarter), 0u);
  });
}

uint32_t CoreOpenWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<CoreElementBlock>(run, [&](gp<CoreElementBlock> m) -> uint32_t {
    ElementRecord& r = *gp<ElementRecord>(m->record);
    if (r.mode.get() != kCoreOpening) return run.End();
    if (!SubTaskDue(m->countdown, m->period)) return 1;
    const int32_t value = AddWrap(r.step, 1);
    if (value < kCoreFullyOpen) {
      r.step = value;
      return 1;
    }
    r.step = kCoreFullyOpen;
    r.mode = kCoreOpen;
    r.ready = kCoreReady;
    return run.End();
  });
}

// ---- swing -----------------------------------------------------------------------

// A record a swing moves: its offsets and the claim the swing holds.
struct SwingRecord {
  uint8_t owner_0[32];
  be<int32_t> x_offset, y_offset;  // 16.16
  uint8_t owner_40[4];
  be<uint32_t> claim;  // 1 while a swing owns it
  uint8_t owner_48[240];
};
XRT_CHECK_OFFSET(SwingRecord, x_offset, 32);
XRT_CHECK_OFFSET(SwingRecord, claim, 44);
XRT_CHECK_SIZE(SwingRecord, 288);

enum SwingState : uint32_t { kSwinging = 0, kShaking = 1 };
constexpr int32_t kSwingStartAngle = 128, kSwingAngleStep = 4;
constexpr int32_t kSwingReachX = 384, kSwingReachY = 128;
constexpr uint32_t kShakeSteps = 2;

struct SwingBlock {
  be<uint32_t> state;  // SwingState
  be<uint32_t> record;
  be<int32_t> countdown;
  be<int32_t> period;  // 0: every frame
  be<int32_t> angle;   // while swinging; then the shake step
};
XRT_CHECK_SIZE(SwingBlock, 20);

uint32_t StartSwing(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t offset) {
  return StartWorker<SwingBlock>(TaskRun(c, object, manager, handle), sym::SwingWorker, [&](gp<SwingBlock> m) {
    const gp<SwingRecord> s(gp<ObjectRecord>(object)->work_address + offset);
    m->state = kSwinging;
    m->record = s.address();
    s->claim = 1;
    m->countdown = 0;
    m->period = 0;
    m->angle = kSwingStartAngle;
  });
}

uint32_t SwingStarterA(GuestContext& c, uint32_t o, uint32_t m, uint32_t h) { return StartSwing(c, o, m, h, 5852); }
uint32_t SwingStarterB(GuestContext& c, uint32_t o, uint32_t m, uint32_t h) { return StartSwing(c, o, m, h, 5564); }
uint32_t SwingStarterC(GuestContext& c, uint32_t o, uint32_t m, uint32_t h) { return StartSwing(c, o, m, h, 5276); }
uint32_t SwingStarterD(GuestContext& c, uint32_t o, uint32_t m, uint32_t h) { return StartSwing(c, o, m, h, 4988); }
uint32_t SwingStarterE(GuestContext& c, uint32_t o, uint32_t m, uint32_t h) { return StartSwing(c, o, m, h, 4700); }
uint32_t SwingStarterF(GuestContext& c, uint32_t o, uint32_t m, uint32_t h) { return StartSwing(c, o, m, h, 4412); }

// A quarter turn of the record's offsets down to rest, then two shakes of
// its x offset from the shake table and rest again.
uint32_t SwingWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<SwingBlock>(run, [&](gp<SwingBlock> m) -> uint32_t {
    SwingRecord& s = *gp<SwingRecord>(m->record);
    if (s.claim.get() != 1) return run.End();
    if (m->state.get() == kShaking) {
      const uint32_t step = static_cast<uint32_t>(m->angle.get());
      if (step >= kShakeSteps) {
        s.x_offset = 0;
        return run.End();
      }
      s.x_offset = static_cast<int32_t>(Word(c, sym::SwingShakeTable, step).get());
      m->angle = static_cast<int32_t>(step + 1);
      return 1;
    }
    if (!SubTaskDue(m->countdown, m->period)) return 1;
    const uint32_t a = static_cast<uint32_t>(m->angle.get()) & kAngleMask;
    s.x_offset = MulWrap(kSwingReachX, Sine(c, a));
    s.y_offset = MulWrap(kSwingReachY, SubWrap(4096, Sine(c, a + 128)));
    const int32_t angle = SubWrap(m->angle, kSwingAngleStep);
    if (angle > 0) {
      m->angle = angle;
      return 1;
    }
    m->angle = 0;
    m->state = kShaking;
    s.x_offset = 0;
    s.y_offset = 0;
    return 1;
  });
}

// ---- element trio ----------------------------------------------------------------

enum TrioMode : int32_t { kTrioIdle = 0, kTrioUp = 1, kTrioDown = 2 };
constexpr int32_t kTrioPeriod = 2;
constexpr int32_t kTrioTop = 7;

struct TrioBlock {
  uint8_t unused_0[4];
  be<uint32_t> records[3];  // A, B and C; A's mode claims the trio
  be<int32_t> countdown;
  be<int32_t> period;
  uint8_t unused_24[16];
};
XRT_CHECK_SIZE(TrioBlock, 40);

// The three records of a trio by their offsets in the owner's work area.
struct TrioRecords {
  uint32_t a, b, c;
};
constexpr TrioRecords kTrioA{6392, 6812, 6896};
constexpr TrioRecords kTrioB{6308, 6644, 6728};
constexpr TrioRecords kTrioC{6224, 6476, 6560};

uint32_t StartTrio(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t params,
                   const TrioRecords& at, TrioMode mode, CodeSymbol worker) {
  return StartWorker<TrioBlock>(TaskRun(c, object, manager, handle), worker, [&](gp<TrioBlock> m) {
    const uint32_t work = gp<ObjectRecord>(object)->work_address;
    m->records[0] = work + at.a;
    m->records[1] = work + at.b;
    m->records[2] = work + at.c;
    gp<ElementRecord>(work + at.a)->mode = mode;
    m->countdown = AddWrap(gp<be<int32_t>>(params)->get(), kTrioPeriod);
    m->period = kTrioPeriod;
  });
}

uint32_t TrioDownStarterA(GuestContext& c, uint32_t o, uint32_t m, uint32_t h, uint32_t p) {
  return StartTrio(c, o, m, h, p, kTrioA, kTrioDown, sym::TrioDownWorker);
}
uint32_t TrioDownStarterB(GuestContext& c, uint32_t o, uint32_t m, uint32_t h, uint32_t p) {
  return StartTrio(c, o, m, h, p, kTrioB, kTrioDown, sym::TrioDownWorker);
}
uint32_t TrioDownStarterC(GuestContext& c, uint32_t o, uint32_t m, uint32_t h, uint32_t p) {
  return StartTrio(c, o, m, h, p, kTrioC, kTrioDown, sym::TrioDownWorker);
}
uint32_t TrioUpStarterA(GuestContext& c, uint32_t o, uint32_t m, uint32_t h, uint32_t p) {
  return StartTrio(c, o, m, h, p, kTrioA, kTrioUp, sym::TrioUpWorker);
}
uint32_t TrioUpStarterB(GuestContext& c, uint32_t o, uint32_t m, uint32_t h, uint32_t p) {
  return StartTrio(c, o, m, h, p, kTrioB, kTrioUp, sym::TrioUpWorker);
}
uint32_t TrioUpStarterC(GuestContext& c, uint32_t o, uint32_t m, uint32_t h, uint32_t p) {
  return StartTrio(c, o, m, h, p, kTrioC, kTrioUp, sym::TrioUpWorker);
}

// One run of a trio: `step` moves one record and says whether it is done;
// the trio ends when all three are.
template <typename Step>
uint32_t RunTrio(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, TrioMode mode, Step&& step) {
  const TaskRun run(c, object, manager, handle);
  return RunWorker<TrioBlock>(run, [&](gp<TrioBlock> m) -> uint32_t {
    if (gp<ElementRecord>(m->records[0])->mode.get() != mode) return run.End();
    if (!SubTaskDue(m->countdown, m->period)) return 1;
    bool all_done = true;
    for (uint32_t i = 0; i < 3; ++i) {
      if (!step(*gp<ElementRecord>(m->records[i]), i == 0)) all_done = false;
    }
    return all_done ? run.End() : 1;
  });
}

uint32_t TrioDownWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunTrio(c, object, manager, handle, kTrioDown, [](ElementRecord& r, bool first) {
    const int32_t value = SubWrap(r.step, 1);
    if (value > 0) {
      r.step = value;
      return false;
    }
    r.step = 0;
    // The first record's mode lets go of the trio as it reaches 0.
    if (first) r.mode = kTrioIdle;
    return true;
  });
}

uint32_t TrioUpWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunTrio(c, object, manager, handle, kTrioUp, [](ElementRecord& r, bool) {
    const int32_t value = AddWrap(r.step, 1);
    r.step = value < kTrioTop ? value : kTrioTop;
    return value >= kTrioTop;
  });
}

}  // namespace composite_sub_tasks
using namespace composite_sub_tasks;
}  // namespace

XRT_GUEST_ROUTINE(sym::LevelRampSet, LevelRampSet);
XRT_GUEST_ROUTINE(sym::LevelRampStarter, LevelRampStarter);
XRT_GUEST_ROUTINE(sym::LevelRampUpWorker, LevelRampUpWorker);
XRT_GUEST_ROUTINE(sym::LevelRampDownWorker, LevelRampDownWorker);
XRT_GUEST_ROUTINE(sym::GlowDownStarter, GlowDownStarter);
XRT_GUEST_ROUTINE(sym::GlowDownWorker, GlowDownWorker);
XRT_GUEST_ROUTINE(sym::GlowUpStarter, GlowUpStarter);
XRT_GUEST_ROUTINE(sym::GlowUpWorker, GlowUpWorker);
XRT_GUEST_ROUTINE(sym::CoreCloseStarter, CoreCloseStarter);
XRT_GUEST_ROUTINE(sym::CoreCloseWorker, CoreCloseWorker);
XRT_GUEST_ROUTINE(sym::CoreOpenStarter, CoreOpenStarter);
XRT_GUEST_ROUTINE(sym::CoreOpenWorker, CoreOpenWorker);
XRT_GUEST_ROUTINE(sym::SwingStarterA, SwingStarterA);
XRT_GUEST_ROUTINE(sym::SwingStarterB, SwingStarterB);
XRT_GUEST_ROUTINE(sym::SwingStarterC, SwingStarterC);
XRT_GUEST_ROUTINE(sym::SwingStarterD, SwingStarterD);
XRT_GUEST_ROUTINE(sym::SwingStarterE, SwingStarterE);
XRT_GUEST_ROUTINE(sym::SwingStarterF, SwingStarterF);
XRT_GUEST_ROUTINE(sym::SwingWorker, SwingWorker);
XRT_GUEST_ROUTINE(sym::TrioDownStarterA, TrioDownStarterA);
XRT_GUEST_ROUTINE(sym::TrioDownStarterB, TrioDownStarterB);
XRT_GUEST_ROUTINE(sym::TrioDownStarterC, TrioDownStarterC);
XRT_GUEST_ROUTINE(sym::TrioUpStarterA, TrioUpStarterA);
XRT_GUEST_ROUTINE(sym::TrioUpStarterB, TrioUpStarterB);
XRT_GUEST_ROUTINE(sym::TrioUpStarterC, TrioUpStarterC);
XRT_GUEST_ROUTINE(sym::TrioDownWorker, TrioDownWorker);
XRT_GUEST_ROUTINE(sym::TrioUpWorker, TrioUpWorker);

}  // namespace orvane::module
