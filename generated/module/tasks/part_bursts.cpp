// The part bursts of the composite enemy with the tinted picture A: a task
// marks one part as burst and hidden and then, one phase every third frame,
// throws debris and particles off the part's position, one phase per entry
// of its burst table. The members differ in their table and phase count,
// how they scale and mirror the table's offsets, the extra debris object,
// the push they give the enemy and the parent link they aim by; one hands
// the enemy over to its swell when it ends.
#include "generated/module/build/build_descriptor.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/tinted_unit_a.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::part_bursts {
namespace {

constexpr int32_t kBurstRunning = 1;
constexpr int32_t kBurstPeriod = 2;  // a phase every third frame, the first at once
constexpr int32_t kBurstSpeed = 72;
constexpr int32_t kPushCount = 48;
constexpr int32_t kSecondDebrisDelay = 2;
constexpr int32_t kSecondDebrisLevel = 112;
constexpr int32_t kNoPartState = -1;
constexpr uint32_t kLiveLink = 1;

// A direction base a of base + side x turn + a draw of 0..spread.
struct BurstDirection {
  int32_t base, turn;
  uint32_t spread;
};

struct PartBurst {
  DataSymbol table;
  int32_t phases;
  int32_t divisor;     // of the table's offsets
  int32_t out_x;       // added to the scaled x offset before the side mirrors it
  int32_t drop_y;      // added to the scaled y offset
  bool mirrored;       // the x offset follows the task's side
  int32_t part_state;  // the part's state on the first frame, or kNoPartState
  bool hides_more;     // also hides parts 7, 19 and 20
  bool pushes;         // pushes the enemy, and the first debris rides one layer up with its spawn link
  BurstDirection direction;
  bool links;            // aims the first debris by the task's parent link
  int32_t second_value;  // the second debris object's value, or 0 for none
  bool starts_swell;     // its last phase also starts the enemy's swell
};

constexpr PartBurst kPartBurstA{.table = sym::PartBurstTableA,
                                .phases = 6,
                                .divisor = 1,
                                .out_x = 0,
                                .drop_y = 0,
                                .mirrored = false,
                                .part_state = 6,
                                .hides_more = false,
                                .pushes = false,
                                .direction = {240, 0, 32},
                                .links = false,
                                .second_value = 10,
                                .starts_swell = false};
constexpr PartBurst kPartBurstB{.table = sym::PartBurstTableBD,
                                .phases = 23,
                                .divisor = 2,
                                .out_x = 0x180000,  // 24 pixels out
                                .drop_y = 0,
                                .mirrored = true,
                                .part_state = kNoPartState,
                                .hides_more = false,
                                .pushes = true,
                                .direction = {248, -40, 16},
                                .links = false,
                                .second_value = 0,
                                .starts_swell = false};
constexpr PartBurst kPartBurstC{.table = sym::PartBurstTableC,
                                .phases = 12,
                                .divisor = 4,
                                .out_x = 0,
                                .drop_y = 0x400000,  // 64 pixels lower
                                .mirrored = false,
                                .part_state = 1,
                                .hides_more = true,
                                .pushes = false,
                                .direction = {248, -96, 16},
                                .links = true,
                                .second_value = 4,
                                .starts_swell = false};
constexpr PartBurst kPartBurstD{.table = sym::PartBurstTableBD,
                                .phases = 23,
                                .divisor = 4,
                                .out_x = 0x180000,
                                .drop_y = 0,
                                .mirrored = true,
                                .part_state = 1,
                                .hides_more = false,
                                .pushes = true,
                                .direction = {248, -40, 16},
                                .links = true,
                                .second_value = 0,
                                .starts_swell = false};

// The burst that hands over to the swell: the burst C once more.
constexpr PartBurst kPartBurstE = [] {
  PartBurst e = kPartBurstC;
  e.starts_swell = true;
  return e;
}();

constexpr uint32_t kHiddenWithC[] = {7, 19, 20};

uint32_t BurstDraw(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

// The parent link of the task, where it is live, aims the debris at the
// parent's target. The common build keeps its live mark in the link's second
// word and hands its target routine only the two words after it.
void LinkBurstDebris(GuestContext& c, gp<ObjectRecord> owner, gp<TintedUnitAWork> work, gp<PartBurstBlock> b,
                     gp<DelayedEffectRecord> debris) {
  const gp<ParentLinkRecord> link = TintedUnitAParentLink(work, b->burst_link_index.get());
  if (Build().part_burst_link == TargetLinkVersion::kTwoWords) {
    if (link->link_value.get() != kLiveLink) return;
    LinkKillByKillerWords(c, debris, link->link_a.get(), link->link_b.get());
    return;
  }
  if (link->enabled.get() != kLiveLink) return;
  LinkKill(c, debris, owner->class_word.get(), link->link_value.get(), link->link_a.get(),
                   link->link_b.get(), link->link_c.get());
}

template <const PartBurst& B>
void SetUpPartBurst(GuestContext& c, gp<TintedUnitAWork> work, gp<PartBurstBlock> b) {
  const gp<UnitPartRecord> part(b->burst_part.get());
  part->burst_flag = 1;
  part->hidden_flag = 1;
  if constexpr (B.part_state != kNoPartState) part->anim_state = B.part_state;
  if constexpr (B.hides_more) {
    for (uint32_t index : kHiddenWithC) TintedUnitAPart(work, index)->hidden_flag = 1;
  }

  b->burst_countdown = 0;
  b->burst_period = kBurstPeriod;
  b->burst_phase = 0;

  if constexpr (B.pushes) {
    work->push_count = kPushCount;
    work->push_angle = AddWrap(AddWrap(251, MulWrap(208, b->burst_side.get())), static_cast<int32_t>(BurstDraw(c, 16)));
  }

  b->burst_state = kBurstRunning;
}

template <const PartBurst& B>
void RunBurstPhase(GuestContext& c, gp<ObjectRecord> owner, gp<TintedUnitAWork> work, gp<PartBurstBlock> b) {
  const DebrisEntry& e = c.Data<DebrisEntry>(B.table)[b->burst_phase.get()];
  const gp<UnitPartRecord> part(b->burst_part.get());
  const int32_t side = b->burst_side.get();
  const int32_t depth = b->burst_depth.get();
  const int32_t raised = AddWrap(depth, 1);
  const uint32_t kind = e.kind.get();

  int32_t dx = AddWrap(e.offset_x.get() / B.divisor, B.out_x);
  if constexpr (B.mirrored) dx = MulWrap(side, dx);
  const int32_t x = AddWrap(part->pos_x.get(), dx);
  const int32_t y = AddWrap(part->pos_y.get(), AddWrap(e.offset_y.get() / B.divisor, B.drop_y));

  const gp<DelayedEffectRecord> first = SpawnDebrisAt(c, kind, B.pushes ? raised : depth, x, y);
  const int32_t a = AddWrap(AddWrap(B.direction.base, MulWrap(B.direction.turn, side)),
                            static_cast<int32_t>(BurstDraw(c, B.direction.spread)));
  const int32_t speed = kBurstSpeed + static_cast<int32_t>(BurstDraw(c, 16));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, first, speed, a);
  if (first) {
    first->flags = e.value.get() & 0xFFFF;
    if constexpr (B.pushes) first->anchor = static_cast<int32_t>(work->burst_copy_word.get());
  }

  if constexpr (B.links) LinkBurstDebris(c, owner, work, b, first);

  if constexpr (B.second_value != 0) {
    const gp<DelayedEffectRecord> second = SpawnDebrisAt(c, kind, raised, x, y);
    if (second) second->start_delay = kSecondDebrisDelay;
    const int32_t second_speed = (kBurstSpeed + static_cast<int32_t>(BurstDraw(c, 16))) * 2;
    const int32_t turned = AddWrap(SubWrap(a, 16), static_cast<int32_t>(BurstDraw(c, 32)));
    c.Call<uint32_t>(sym::SetVelocityFromAngle, second, second_speed, turned);
    if (second) {
      second->alpha = kSecondDebrisLevel;
      second->flags = static_cast<uint32_t>(B.second_value);
    }
  }

  ThrowTurnedParticles(c, x, y, raised, a);
}

template <const PartBurst& B>
uint32_t PartBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartBurstBlock>(run, [&](gp<PartBurstBlock> b) -> uint32_t {
    const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
    if (b->burst_state.get() == 0) SetUpPartBurst<B>(c, work, b);
    if (b->burst_state.get() != kBurstRunning) return 1;

    const int32_t countdown = SubWrap(b->burst_countdown.get(), 1);
    b->burst_countdown = countdown;
    if (countdown >= 0) return 1;
    b->burst_countdown = b->burst_period.get();

    RunBurstPhase<B>(c, owner, work, b);

    const int32_t phase = b->burst_phase.get() + 1;
    b->burst_phase = phase;
    if (phase < B.phases) return 1;
    b->burst_phase = 0;
    if constexpr (B.starts_swell) {
      c.Call<uint32_t>(sym::StartTask20, work->unit_task_manager.get(), c.Address(sym::SwellStarter), 0u);
    }
    return run.End();
  });
}

// A starter: the part that bursts, its depth above the owner, its side and
// the cue it pushes. The starters that take a parent link read its index
// from the first word of their parameters; those of them without a side
// also hand the work area's copy word along and clear the side.
struct PartBurstStarter {
  uint32_t part;
  int32_t depth_offset;
  int32_t side;  // 0: the burst has no side
  bool takes_link;
  uint32_t sound, volume, priority;
  const CodeSymbol* worker;
};

constexpr uint32_t kBurstCue = 5;
constexpr CodeSymbol kPartBurstWorkerA = sym::PartBurstA, kPartBurstWorkerB = sym::PartBurstB,
                     kPartBurstWorkerC = sym::PartBurstC, kPartBurstWorkerD = sym::PartBurstD,
                     kPartBurstWorkerDTwin = sym::PartBurstDTwin, kPartBurstWorkerE = sym::PartBurstE;
//                                       part depth side link  cue          worker
constexpr PartBurstStarter kPartBurstStartA{18, 7, 0, false, 94, 60, 33, &kPartBurstWorkerA};
constexpr PartBurstStarter kPartBurstStartB{14, 10, +1, false, 95, 50, 35, &kPartBurstWorkerB};
constexpr PartBurstStarter kPartBurstStartC{13, 10, -1, false, 95, 50, 35, &kPartBurstWorkerB};
constexpr PartBurstStarter kPartBurstStartD{6, 9, 0, true, 94, 60, 33, &kPartBurstWorkerC};
constexpr PartBurstStarter kPartBurstStartE{12, 10, +1, true, 95, 50, 35, &kPartBurstWorkerD};
constexpr PartBurstStarter kPartBurstStartF{11, 10, -1, true, 95, 50, 35, &kPartBurstWorkerD};
constexpr PartBurstStarter kPartBurstStartG{16, 10, +1, true, 95, 50, 35, &kPartBurstWorkerDTwin};
constexpr PartBurstStarter kPartBurstStartH{15, 10, -1, true, 95, 50, 35, &kPartBurstWorkerDTwin};
constexpr PartBurstStarter kPartBurstStartI{21, 9, 0, true, 94, 60, 33, &kPartBurstWorkerE};

template <const PartBurstStarter& S>
uint32_t PartBurstStarterTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<uint32_t>> parameters) {
  const TaskRun run(c, owner.address(), manager, handle);
  return StartWorker<PartBurstBlock>(run, *S.worker, [&](gp<PartBurstBlock> b) {
    const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
    b->burst_state = 0;
    b->burst_part = TintedUnitAPart(work, S.part).address();
    b->burst_depth = AddWrap(BaseDrawOrder(owner), S.depth_offset);
    if constexpr (S.takes_link) b->burst_link_index = parameters[0].get();
    if constexpr (S.takes_link && S.side == 0) {
      b->copied_word = work->burst_copy_word.get();
      b->burst_side = 0;
    }
    if constexpr (S.side != 0) b->burst_side = S.side;
    c.Call(sym::PushSoundCommandC, kBurstCue, S.sound, S.volume, S.priority);
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::PartBurstStarterA, PartBurstStarterTask<kPartBurstStartA>);
XRT_GUEST_ROUTINE(sym::PartBurstStarterB, PartBurstStarterTask<kPartBurstStartB>);
XRT_GUEST_ROUTINE(sym::PartBurstStarterC, PartBurstStarterTask<kPartBurstStartC>);
XRT_GUEST_ROUTINE(sym::PartBurstStarterD, PartBurstStarterTask<kPartBurstStartD>);
XRT_GUEST_ROUTINE(sym::PartBurstStarterE, PartBurstStarterTask<kPartBurstStartE>);
XRT_GUEST_ROUTINE(sym::PartBurstStarterF, PartBurstStarterTask<kPartBurstStartF>);
XRT_GUEST_ROUTINE(sym::PartBurstStarterG, PartBurstStarterTask<kPartBurstStartG>);
XRT_GUEST_ROUTINE(sym::PartBurstStarterH, PartBurstStarterTask<kPartBurstStartH>);
XRT_GUEST_ROUTINE(sym::PartBurstStarterI, PartBurstStarterTask<kPartBurstStartI>);
XRT_GUEST_ROUTINE(sym::PartBurstA, PartBurstTask<kPartBurstA>);
XRT_GUEST_ROUTINE(sym::PartBurstB, PartBurstTask<kPartBurstB>);
XRT_GUEST_ROUTINE(sym::PartBurstC, PartBurstTask<kPartBurstC>);
XRT_GUEST_ROUTINE(sym::PartBurstD, PartBurstTask<kPartBurstD>);
XRT_GUEST_ROUTINE(sym::PartBurstDTwin, PartBurstTask<kPartBurstD>);
XRT_GUEST_ROUTINE(sym::PartBurstE, PartBurstTask<kPartBurstE>);

}  // namespace orvane::module::part_bursts
