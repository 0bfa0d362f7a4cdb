// The G2C core's two attack phases. Each throws out a burst tied to its
// phase's link, sends the core out on a move, starts the core's sub-tasks
// as its countdowns run out (phase B also retires parts 2 and 3), brings
// the core home to (120, 300), waits for a last sub-task and then hands
// over to the follow-up the work area's selector picks.
#include "generated/module/composites/g2c_phase_blocks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"

namespace orvane::module {
namespace {
namespace g2c_phase {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

enum State : int32_t { kOpen = 0, kCountdowns = 1, kOut = 2, kHome = 3, kLast = 4 };

constexpr uint32_t kMoveProfile = 4;
constexpr int32_t kHomeX = 0x780000, kHomeY = 0x12C0000;
constexpr int32_t kOpenLift = 0x200000;  // phase B's opening bursts start 32 pixels above the core
constexpr uint32_t kOpenEffect = 0, kOpenEffectOrder = 140;

// What a countdown does as it reaches 0: a burst of the phase table from
// the burst origin (when it `bursts`), a sub-task with its first parameter
// word, and a part retired (part 2 or 3; none for 0).
struct CountdownAction {
  bool bursts;
  CodeSymbol burst;
  CodeSymbol sub_task;
  uint32_t first_word;
  uint32_t part;
};

struct PhaseRow {
  uint32_t link;  // the stage whose link the bursts are tied to
  DataSymbol started_word;
  bool clears_final_task;
  CodeSymbol opening_burst;
  bool captured_origin;  // the opening bursts start from a pair captured at entry
  int32_t opening_order[3];
  CodeSymbol opening_tasks[2];  // none where `has_opening_tasks` is false
  bool has_opening_tasks;
  int32_t countdown_base[3], countdown_spread[3];  // a spread of 0: the countdown is the base
  uint32_t countdowns;
  int32_t speed;
  int32_t direction_base;  // drawn over 32 values
  bool masks_direction;
  CountdownAction actions[3];
  int32_t out_wait;
  int32_t out_mode, out_word;
  CodeSymbol final_task;
  CodeSymbol follow_ups[3];
};

const PhaseRow kPhaseA = {
    0,
    sym::BreakUpSignal,
    false,
    sym::G2CSpawnBurstB,
    false,
    {3, 2, 2},
    {},
    false,
    {7, 13, 0},
    {4, 4, 0},
    2,
    32,
    -16,
    true,
    {{true, sym::G2CSpawnBurst, sym::TwinBurstStarterE, 0, 0},
     {true, sym::G2CSpawnBurst, sym::TwinBurstStarterD, 0, 0},
     {}},
    75,
    4,
    256,
    sym::SideBurstStarter,
    {sym::PatternTriadRoot0, sym::PatternTriadRoot1, sym::PatternTriadRoot2},
};

const PhaseRow kPhaseB = {
    1,
    sym::EnemyStartWordA,
    true,
    sym::G2CSpawnBurst,
    true,
    {1, 0, 0},
    {sym::PartStepStarterH, sym::PartStepStarterG},
    true,
    {6, 22, 48},
    {4, 4, 0},
    3,
    48,
    496,
    false,
    {{false, {}, sym::TwinBurstStarterC, 1, 2},
     {false, {}, sym::TwinBurstStarterB, 1, 3},
     {true, sym::G2CSpawnBurstB, sym::TwinBurstStarterA, 1, 0}},
    50,
    12,
    0,
    sym::PartAnimSequenceStarter,
    {sym::PatternSwayRoot0, sym::PatternSwayRoot1, sym::PatternSwayRoot2},
};

// A burst of `count` entries of `table` tied to the phase's link, from the
// pair at `at`.
void PhaseBurst(const G2CPhaseRun& r, const PhaseRow& row, CodeSymbol spawner, DataSymbol table, uint32_t count,
                uint32_t at, int32_t order) {
  GuestContext& c = r.t.c;
  c.Call<uint32_t>(spawner, r.w.address(), TriBlockRequestOf(r.w, row.link).address(), c.Address(table), count, at,
                   order, r.w->start_layer.get());
}

uint32_t StartPhase(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
                    const PhaseRow& row, CodeSymbol task) {
  const G2CPhaseRun r(c, owner, manager, handle);
  const gp<G2CPhaseTaskBlock> b = r.t.TakeMemory<G2CPhaseTaskBlock>();
  if (!b) return r.t.EndWithoutMemory();
  b->state = kOpen;
  if (row.clears_final_task) b->final_task = 0;
  r.w->phase_task_active = 1;
  Word(c, row.started_word) = 1;
  SetTwinBlocksActive(TriBlockCoreBlocks(r.w), G2CWorkArea::kBlocks, 0);
  r.t.SwitchTo(task);
  return 1;
}

void Open(const G2CPhaseRun& r, const PhaseRow& row, G2CPhaseTaskBlock& b, int32_t order) {
  GuestContext& c = r.t.c;
  G2CWorkArea& w = *r.w;
  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  uint32_t at = r.w.address() + offsetof(G2CWorkArea, x);
  if (row.captured_origin) {
    const gp<BurstPosition> pair = frame.Alloc<BurstPosition>();
    pair->x = w.x;
    pair->y = SubWrap(w.y.get(), kOpenLift);
    at = pair.address();
  }
  const DataSymbol tables[3] = {sym::G2CPhaseBurst, sym::G2CSideBurstA, sym::G2CSideBurstB};
  const uint32_t counts[3] = {7, 6, 6};
  for (uint32_t i = 0; i < 3; ++i) {
    PhaseBurst(r, row, row.opening_burst, tables[i], counts[i], at, AddWrap(order, row.opening_order[i]));
  }
  if (row.has_opening_tasks) {
    for (CodeSymbol task : row.opening_tasks) r.StartSubTask(task);
  }
  for (uint32_t i = 0; i < row.countdowns; ++i) {
    b.countdowns[i] = row.countdown_spread[i] != 0 ? r.Random(row.countdown_spread[i]) + row.countdown_base[i]
                                                   : row.countdown_base[i];
  }
  b.state = kCountdowns;
  w.speed = row.speed;

  const int32_t d = r.Random(32) + row.direction_base;
  w.direction = row.masks_direction ? d & static_cast<int32_t>(kAngleMask) : d;
  w.word_16 = 4;
  w.motion_word = 256;
  const uint32_t a = static_cast<uint32_t>(d);
  r.t.MoveOwner(sym::StartMainTaskMoveToBodyB, kMoveProfile, AddWrap(w.x.get(), MulWrap(Sine(c, a), 512)),
                AddWrap(w.y.get(), MulWrap(Sine(c, a + 128), 512)));

  const DefeatRequest& link = *TriBlockRequestOf(r.w, row.link);
  if (link.kind.get() == kPhaseEndedByDamage && link.hitter_word_20.get() == 0) {
    CreationWords& spawn = Creation(c);
    spawn.x = w.x;
    spawn.y = w.y;
    spawn.kind = kOpenEffect;
    spawn.number = kOpenEffectOrder;
    c.Call<uint32_t>(sym::SpawnEffect, kOpenEffect, kOpenEffectOrder, 0u);
  }
}

void RunActions(const G2CPhaseRun& r, const PhaseRow& row, G2CPhaseTaskBlock& b, int32_t order) {
  int32_t sum = 0;
  for (uint32_t i = 0; i < row.countdowns; ++i) {
    if (CountDownToZero(b.countdowns[i])) {
      const CountdownAction& act = row.actions[i];
      if (act.bursts) {
        const uint32_t origin = r.w.address() + G2CWorkArea::BurstOriginOffset();
        PhaseBurst(r, row, act.burst, sym::G2CPhaseBurst, 7, origin, AddWrap(order, 1));
      }
      r.StartSubTask(act.sub_task, act.first_word);
      if (act.part != 0) {
        G2CPartRecord& part = r.w->blocks[act.part - 1];
        part.health = 0;
        part.no_blink = 1;
        SetTwinBlocksActive(TriBlockCoreBlocks(r.w) + static_cast<int32_t>(act.part - 1), 1, 0);
      }
    }
    sum = AddWrap(sum, b.countdowns[i].get());
  }
  if (sum != 0) return;
  b.state = kOut;
  b.countdowns[0] = row.out_wait;
}

uint32_t RunPhase(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
                  const PhaseRow& row) {
  const G2CPhaseRun r(c, owner, manager, handle);
  const gp<G2CPhaseTaskBlock> block = r.t.Memory5<G2CPhaseTaskBlock>();
  if (!block) return r.t.EndWithoutMemory();
  G2CPhaseTaskBlock& b = *block;
  G2CWorkArea& w = *r.w;
  const int32_t order = r.Order();
  be<int32_t>& timer = b.countdowns[0];
  switch (b.state.get()) {
    case kOpen:
      Open(r, row, b, order);
      break;
    case kCountdowns:
      RunActions(r, row, b, order);
      break;
    case kOut:
      timer = SubWrap(timer.get(), 1);
      if (timer.get() > 0) break;
      w.word_16 = row.out_mode;
      w.motion_word = row.out_word;
      r.t.MoveOwner(sym::StartMainTaskMoveToBodyB, kMoveProfile, kHomeX, kHomeY);
      timer = 0;
      b.state = kHome;
      break;
    case kHome:
      if (!r.t.MoverIdle(sym::MainTaskWanderBodyB)) break;
      timer = SubWrap(timer.get(), 1);
      if (timer.get() > 0) break;
      b.final_task = 0;
      b.final_task = r.StartSubTask(row.final_task);
      timer = 0;
      b.state = kLast;
      break;
    case kLast:
      if (c.Call<uint32_t>(sym::HasRunningTask20, manager, b.final_task.get()) != 0) break;
      timer = SubWrap(timer.get(), 1);
      if (timer.get() > 0) break;
      // The phase's flags fall after the follow-up has been started.
      r.HandOver(row.follow_ups, [&w] {
        w.stage_change = 0;
        w.stage_ended_notice = 0;
        w.phase_task_active = 0;
      });
      return 1;
    default:
      break;
  }
  return 1;
}

uint32_t G2CPhaseTaskAStarter(GuestContext& c, gp<ObjectRecord> o, gp<TaskManager> m, uint32_t h) {
  return StartPhase(c, o, m, h, kPhaseA, sym::G2CPhaseTaskA);
}
uint32_t G2CPhaseTaskA(GuestContext& c, gp<ObjectRecord> o, gp<TaskManager> m, uint32_t h) {
  return RunPhase(c, o, m, h, kPhaseA);
}
uint32_t G2CPhaseTaskBStarter(GuestContext& c, gp<ObjectRecord> o, gp<TaskManager> m, uint32_t h) {
  return StartPhase(c, o, m, h, kPhaseB, sym::G2CPhaseTaskB);
}
uint32_t G2CPhaseTaskB(GuestContext& c, gp<ObjectRecord> o, gp<TaskManager> m, uint32_t h) {
  return RunPhase(c, o, m, h, kPhaseB);
}

}  // namespace g2c_phase
}  // namespace

XRT_GUEST_ROUTINE(sym::G2CPhaseTaskAStarter, g2c_phase::G2CPhaseTaskAStarter);
XRT_GUEST_ROUTINE(sym::G2CPhaseTaskA, g2c_phase::G2CPhaseTaskA);
XRT_GUEST_ROUTINE(sym::G2CPhaseTaskBStarter, g2c_phase::G2CPhaseTaskBStarter);
XRT_GUEST_ROUTINE(sym::G2CPhaseTaskB, g2c_phase::G2CPhaseTaskB);

}  // namespace orvane::module
