// The pod unit's attack cycle, in two variants (the unit's selector values
// 1 and 2). Four 5-pool routines follow each other without end:
//
//  1. the root sends the unit home to (120, 360) and switches its task to
//     the barrage;
//  2. the barrage, 96 frames later, makes both pods appear and sends them
//     100 pixels out to either side and up; 32 frames on, each pod fires
//     volleys, which are told to stop after 192 frames; once both volley
//     tasks have ended and 16 more frames have passed, it starts the sortie
//     set-up and ends;
//  3. the sortie set-up picks the side of the first sortie from where the
//     target lies and sends the unit home again unless it is on its way;
//  4. the launcher sends the pods out on sorties, sides alternating, at
//     shrinking intervals, and 96 frames after the last starts a new root.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block. A hand-over into a full pool still ends the
// current task: the cycle stops there.
#include <algorithm>
#include <cstdint>

#include "generated/module/composites/composite_part_entry.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace pod_attack_cycles {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kHomeProfile = 4;
constexpr int32_t kHomeX = 0x780000;   // 120.0
constexpr int32_t kHomeY = 0x1680000;  // 360.0
constexpr int32_t kPodReach = 0x640000;  // 100.0
constexpr int32_t kPodSpeed = 8;
constexpr int32_t kPodPacing = 4;

struct PodBarrageMemory {
  be<int32_t> state;  // 0, 10, 20, 30, 40
  be<int32_t> countdown;
  be<uint32_t> volleys[2];  // the volley tasks of slots 0 and 1
};
XRT_CHECK_OFFSET(PodBarrageMemory, volleys, 8);
XRT_CHECK_SIZE(PodBarrageMemory, 16);

struct PodSortieMemory {
  be<int32_t> state;  // 0 launching, 10 the last wait
  be<int32_t> delay;  // a pause while launching, the last wait's countdown
  be<int32_t> next_sortie;
  be<int32_t> interval;
  be<int32_t> sorties_left;
  be<int32_t> side_counter;  // bit 0: the slot of the next sortie
  be<uint32_t> sorties[2];   // the latest sortie task of each slot
};
XRT_CHECK_OFFSET(PodSortieMemory, interval, 12);
XRT_CHECK_OFFSET(PodSortieMemory, side_counter, 20);
XRT_CHECK_OFFSET(PodSortieMemory, sorties, 24);
XRT_CHECK_SIZE(PodSortieMemory, 32);

enum BarrageState : int32_t { kAppear = 0, kVolleysDue = 10, kFiring = 20, kVolleysEnd = 30, kSortiesDue = 40 };
enum SortieState : int32_t { kLaunching = 0, kLastWait = 10 };

struct PodVariant {
  CodeSymbol barrage, sortie_setup, launcher, root;
  CodeSymbol volley, sortie;
  bool by_player_byte;  // variant 2: a longer, sparser series while the byte is clear
};
const PodVariant kPods[2] = {
    {sym::PatternPodBarrage1, sym::PatternPodSortieSetup1, sym::PatternPodSortieLaunch1, sym::PatternPodRoot1,
     sym::PodVolleyStart1, sym::PodSortieStart1, false},
    {sym::PatternPodBarrage2, sym::PatternPodSortieSetup2, sym::PatternPodSortieLaunch2, sym::PatternPodRoot2,
     sym::PodVolleyStart2, sym::PodSortieStart2, true},
};

// The sortie series: the first interval and count, the interval's step per
// sortie and its lowest value.
struct SortieSeries {
  int32_t interval, sorties, step, lowest;
};
SortieSeries SeriesOf(const GuestContext& c, const PodVariant& v) {
  if (v.by_player_byte && !StepPlayerStateSet(c)) return {160, 6, 16, 96};
  return {112, 8, 32, 64};
}

bool CountDown(be<int32_t>& w) {
  w = SubWrap(w.get(), 1);
  return w.get() <= 0;
}

struct PodTask : PhaseTask {
  template <typename Memory>
  gp<Memory> Take(uint32_t size) const {
    return gp<Memory>(c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle, size));
  }
  void MoveHome() const { MoveOwner(sym::MoveOwnerToPoint, kHomeProfile, kHomeX, kHomeY); }
  // Starts the next stage, then ends this task whether or not the pool had
  // room for it.
  uint32_t HandOver(CodeSymbol next) const {
    Start(sym::StartTask5, next);
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 1;
  }
};

PodTask PodTaskOf(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return PodTask{{c, owner, manager, handle}};
}

uint32_t Root(const PodTask& t, const PodVariant& v) {
  const gp<PodBarrageMemory> m = t.Take<PodBarrageMemory>(sizeof(PodBarrageMemory));
  if (!m) return t.EndWithoutMemory();
  m->state = kAppear;
  m->countdown = 96;
  // Every root restarts the way home, whatever the unit was doing.
  t.MoveHome();
  t.SwitchTo(v.barrage);
  return 1;
}

// A move order for a pod: its destination, speed 8, pacing 4; its mover
// reports mode 4 once there.
void OrderPod(CompositePartEntry& pod, int32_t x, int32_t y) {
  pod.target_x = x;
  pod.target_y = y;
  pod.move_speed = kPodSpeed;
  pod.mode = 0;
  pod.move_pacing = kPodPacing;
}

uint32_t Barrage(const PodTask& t, const PodVariant& v) {
  const gp<PodBarrageMemory> block = t.Take<PodBarrageMemory>(0);
  if (!block) return t.EndWithoutMemory();
  PodBarrageMemory& m = *block;
  switch (m.state.get()) {
    case kAppear: {
      if (!CountDown(m.countdown)) return 1;
      t.Start(sym::StartTask20, sym::PartSlotAppear0);
      t.Start(sym::StartTask20, sym::PartSlotAppear1);
      const gp<CompositePartArea> area = CompositePartAreaOf(t.owner);
      const int32_t x = area->body_x.get(), y = area->body_y.get();
      const int32_t up = SubWrap(y, kPodReach);
      OrderPod(area->parts[0], SubWrap(x, kPodReach), up);
      OrderPod(area->parts[1], AddWrap(x, kPodReach), up);
      m.countdown = 32;
      m.state = kVolleysDue;
      return 1;
    }
    case kVolleysDue:
      if (!CountDown(m.countdown)) return 1;
      m.volleys[0] = t.StartWithWords(sym::StartTask30, v.volley, {0});
      m.volleys[1] = t.StartWithWords(sym::StartTask30, v.volley, {1});
      m.state = kFiring;
      m.countdown = 192;
      return 1;
    case kFiring:
      if (!CountDown(m.countdown)) return 1;
      // Each volley task finishes its set of three volleys, then ends.
      t.c.Call<uint32_t>(sym::SignalTask30, t.manager, m.volleys[0].get());
      t.c.Call<uint32_t>(sym::SignalTask30, t.manager, m.volleys[1].get());
      m.state = kVolleysEnd;
      return 1;
    case kVolleysEnd:
      if (t.Runs30(m.volleys[0].get()) || t.Runs30(m.volleys[1].get())) return 1;
      m.countdown = 16;
      m.state = kSortiesDue;
      return 1;
    case kSortiesDue:
      if (!CountDown(m.countdown)) return 1;
      return t.HandOver(v.sortie_setup);
    default:
      return 1;
  }
}

uint32_t SortieSetup(const PodTask& t, const PodVariant& v) {
  const gp<PodSortieMemory> m = t.Take<PodSortieMemory>(sizeof(PodSortieMemory));
  if (!m) return t.EndWithoutMemory();
  const SortieSeries series = SeriesOf(t.c, v);
  m->state = kLaunching;
  m->delay = 0;
  m->next_sortie = 8;
  m->interval = series.interval;
  m->sorties_left = series.sorties;
  // The first sortie comes from slot 1 when the target lies in the half
  // turn below 256, from slot 0 otherwise (and without a target).
  const gp<CompositePartArea> area = CompositePartAreaOf(t.owner);
  const uint32_t toward = t.c.Call<uint32_t>(sym::AimAtTargetPlayer, t.owner, area->body_x.get(), area->body_y.get());
  m->side_counter = (toward & 0xFFFF) < 256 ? 1 : 0;
  // A move home still under way is left alone.
  if (t.manager->main.initial.get() != t.c.Address(sym::MoveOwnerToPoint)) t.MoveHome();
  m->sorties[0] = 0;
  m->sorties[1] = 0;
  t.SwitchTo(v.launcher);
  return 1;
}

uint32_t Launcher(const PodTask& t, const PodVariant& v) {
  const gp<PodSortieMemory> block = t.Take<PodSortieMemory>(0);
  if (!block) return t.EndWithoutMemory();
  PodSortieMemory& m = *block;
  switch (m.state.get()) {
    case kLaunching: {
      if (m.delay.get() != 0) {
        const int32_t next = SubWrap(m.delay.get(), 1);
        m.delay = next <= 0 ? 0 : next;
        return 1;
      }
      const uint32_t side = static_cast<uint32_t>(m.side_counter.get()) & 1;
      m.next_sortie = SubWrap(m.next_sortie.get(), 1);
      if (m.next_sortie.get() >= 0) return 1;
      const SortieSeries series = SeriesOf(t.c, v);
      m.interval = std::max(SubWrap(m.interval.get(), series.step), series.lowest);
      m.next_sortie = m.interval.get();
      m.sorties[side] = t.StartWithWords(sym::StartTask30, v.sortie, {side});
      m.sorties_left = SubWrap(m.sorties_left.get(), 1);
      m.side_counter = AddWrap(m.side_counter.get(), 1);
      if (m.sorties_left.get() <= 0) {
        m.delay = 96;
        m.state = kLastWait;
      }
      return 1;
    }
    case kLastWait:
      if (!CountDown(m.delay)) return 1;
      return t.HandOver(v.root);
    default:
      return 1;
  }
}

#define POD_TASK(Name, Body, variant)                                                               \
  uint32_t Name(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) { \
    return Body(PodTaskOf(c, owner, manager, handle), kPods[variant]);                                \
  }

POD_TASK(Root1, Root, 0)
POD_TASK(Barrage1, Barrage, 0)
POD_TASK(SortieSetup1, SortieSetup, 0)
POD_TASK(Launcher1, Launcher, 0)
POD_TASK(Root2, Root, 1)
POD_TASK(Barrage2, Barrage, 1)
POD_TASK(SortieSetup2, SortieSetup, 1)
POD_TASK(Launcher2, Launcher, 1)

#undef POD_TASK

}  // namespace pod_attack_cycles
}  // namespace

XRT_GUEST_ROUTINE(sym::PatternPodRoot1, pod_attack_cycles::Root1);
XRT_GUEST_ROUTINE(sym::PatternPodBarrage1, pod_attack_cycles::Barrage1);
XRT_GUEST_ROUTINE(sym::PatternPodSortieSetup1, pod_attack_cycles::SortieSetup1);
XRT_GUEST_ROUTINE(sym::PatternPodSortieLaunch1, pod_attack_cycles::Launcher1);
XRT_GUEST_ROUTINE(sym::PatternPodRoot2, pod_attack_cycles::Root2);
XRT_GUEST_ROUTINE(sym::PatternPodBarrage2, pod_attack_cycles::Barrage2);
XRT_GUEST_ROUTINE(sym::PatternPodSortieSetup2, pod_attack_cycles::SortieSetup2);
XRT_GUEST_ROUTINE(sym::PatternPodSortieLaunch2, pod_attack_cycles::Launcher2);

}  // namespace orvane::module
