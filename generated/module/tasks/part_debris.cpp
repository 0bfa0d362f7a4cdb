// The part debris tasks of unit C: when a part breaks or fires, a task
// throws, every third frame, one phase of a table in module data off the
// part: one or two flying objects at the entry's offset (the outer parts
// mirrored by their side), linked to the hitter's target while the phase's
// parent link asks for it, and three particles about the first object's
// heading. The part's state and flags change once, on the first run.
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/part_steps.h"

namespace orvane::module {
namespace {
namespace part_debris {

struct PartDebrisBlock {
  be<int32_t> state;  // 0 before the first run, then 1
  be<uint32_t> part;  // the UnitPartRecord the debris comes from
  be<int32_t> depth;
  be<int32_t> copy;  // the unit's burst copy word (starter A only), not read here
  be<int32_t> countdown;
  be<int32_t> period;
  be<uint32_t> phase;  // the next table entry
  be<int32_t> side;    // 0, +1 or -1
  uint8_t unused_32[24];
  be<uint32_t> link_index;  // into the unit's parent links
};
XRT_CHECK_OFFSET(PartDebrisBlock, side, 28);
XRT_CHECK_OFFSET(PartDebrisBlock, link_index, 56);
XRT_CHECK_SIZE(PartDebrisBlock, 60);

enum class PartDebris : uint8_t { kA, kB, kC, kD };

struct PartDebrisMember {
  DataSymbol table;
  uint32_t phases;
  int32_t set_up_state;  // the part's state from the first run on (A: part 7's)
  bool pushes;           // the first run also pushes the unit away
};
PartDebrisMember MemberOf(PartDebris m) {
  switch (m) {
    case PartDebris::kA:
      return {sym::PartDebrisTableA, 12, 1, false};
    case PartDebris::kB:
      return {sym::PartDebrisTableB, 23, 3, false};
    case PartDebris::kC:
      return {sym::PartDebrisTableB, 23, 6, true};
    default:
      return {sym::PartDebrisTableD, 17, 6, true};
  }
}

constexpr uint32_t kLitPart = 7;  // member A lights this part
constexpr int32_t kDebrisPeriod = 2;
constexpr int32_t kRiseA = 0x400000;    // 64.0
constexpr int32_t kSideGap = 0x180000;  // 24.0
constexpr uint32_t kHeadingBase = 248;
constexpr int32_t kSpeedBase = 72;
constexpr int32_t kSecondDelay = 2;
constexpr int32_t kSecondLevel = 112;
constexpr uint32_t kSecondValue = 4;
constexpr int32_t kPushCount = 48;
constexpr uint32_t kLinked = 1;

uint32_t DebrisRandomInt(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

gp<DelayedEffectRecord> NewDebrisObject(GuestContext& c, uint32_t kind, int32_t depth, int32_t x, int32_t y) {
  CreationWords& args = Creation(c);
  args.x = x;
  args.y = y;
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::NewSpawnedObject, kind, depth));
}

void FirePartDebrisPhase(GuestContext& c, gp<ObjectRecord> owner, PartDebris m, PartDebrisBlock& b) {
  const gp<UnitCWork> work = StepOwnerWork(owner.address());
  const UnitPartRecord& part = *gp<UnitPartRecord>(b.part.get());
  const int32_t depth = b.depth.get();
  const int32_t side = b.side.get();
  const DebrisEntry& e = c.Data<DebrisEntry>(MemberOf(m).table)[b.phase.get()];
  const int32_t dx = e.offset_x.get() / 4, dy = e.offset_y.get() / 4;
  const bool a = m == PartDebris::kA;
  const int32_t x = a ? AddWrap(part.pos_x.get(), dx) : AddWrap(MulWrap(side, AddWrap(dx, kSideGap)), part.pos_x.get());
  const int32_t y = a ? AddWrap(AddWrap(part.pos_y.get(), dy), kRiseA) : AddWrap(part.pos_y.get(), dy);

  const gp<DelayedEffectRecord> first = NewDebrisObject(c, e.kind.get(), a ? depth : depth + 1, x, y);
  const uint32_t heading = kHeadingBase + DebrisRandomInt(c, 16) - static_cast<uint32_t>((a ? 96 : 40) * side);
  const int32_t speed = static_cast<int32_t>(DebrisRandomInt(c, 16)) + kSpeedBase;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, first, speed, heading);
  if (first) {
    first->flags = e.value.get() & 0xFFFF;
    if (!a) first->anchor = work->burst_copy_word.get();
  }

  // The caller's index is used as it comes, as the game does.
  const ParentLinkRecord& link =
      *gp<ParentLinkRecord>(work.address() + static_cast<uint32_t>(offsetof(UnitCWork, parent_links)) +
                            static_cast<uint32_t>(sizeof(ParentLinkRecord)) * b.link_index.get());
  if (link.enabled.get() == kLinked) {
    c.Call<uint32_t>(sym::SetObjectTarget, first, owner->class_word.get(), link.link_value.get(), link.link_a.get(),
                     link.link_b.get(), link.link_c.get());
  }

  if (a) {
    const gp<DelayedEffectRecord> second = NewDebrisObject(c, e.kind.get(), depth + 1, x, y);
    if (second) second->start_delay = kSecondDelay;
    const int32_t speed2 = 2 * (static_cast<int32_t>(DebrisRandomInt(c, 16)) + kSpeedBase);
    const uint32_t heading2 = heading + DebrisRandomInt(c, 32) - 16;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, second, speed2, heading2);
    if (second) {
      second->alpha = kSecondLevel;
      second->flags = kSecondValue;
    }
  }

  ThrowTurnedParticles(c, x, y, depth + 1, static_cast<int32_t>(heading));
}

template <PartDebris M>
uint32_t PartDebrisRun(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<PartDebrisBlock>(run, [&](gp<PartDebrisBlock> block) -> uint32_t {
    PartDebrisBlock& b = *block;
    const PartDebrisMember member = MemberOf(M);
    if (b.state.get() == 0) {
      const gp<UnitCWork> work = StepOwnerWork(owner);
      if constexpr (M == PartDebris::kA) {
        work->part_records[kLitPart].anim_state = member.set_up_state;
      } else {
        UnitPartRecord& part = *gp<UnitPartRecord>(b.part.get());
        part.burst_flag = 1;
        part.hidden_flag = 1;
        part.anim_state = member.set_up_state;
      }
      if (member.pushes) {
        work->push_count = kPushCount;
        work->push_angle = 208 * b.side.get() + static_cast<int32_t>(DebrisRandomInt(c, 16)) + 251;
      }
      b.countdown = 0;
      b.period = kDebrisPeriod;
      b.phase = 0;
      b.state = 1;
    } else if (b.state.get() != 1) {
      return 1;
    }
    if (!IntervalStepPastZero(b.countdown, b.period)) return 1;
    FirePartDebrisPhase(c, gp<ObjectRecord>(owner), M, b);
    b.phase = b.phase.get() + 1;
    if (b.phase.get() < member.phases) return 1;
    b.phase = 0;
    return run.End();
  });
}

// A starter: its part, the layer its debris takes above the unit's, its
// side, whether it keeps the unit's copy word, the sound it pushes and its
// worker.
struct PartDebrisStart {
  uint32_t part;
  int32_t layer;
  int32_t side;
  bool copies;
  uint32_t sound_a, sound_b, sound_c;
  CodeSymbol worker;
};

constexpr uint32_t kDebrisSound = 5;
constexpr PartDebrisStart kDebrisA{6, 6, 0, true, 94, 60, 33, sym::PartDebrisRunA};
constexpr PartDebrisStart kDebrisB32{32, 7, +1, false, 95, 50, 35, sym::PartDebrisRunB};
constexpr PartDebrisStart kDebrisB31{31, 7, -1, false, 95, 50, 35, sym::PartDebrisRunB};
constexpr PartDebrisStart kDebrisC30{30, 7, +1, false, 95, 50, 35, sym::PartDebrisRunC};
constexpr PartDebrisStart kDebrisC29{29, 7, -1, false, 95, 50, 35, sym::PartDebrisRunC};
constexpr PartDebrisStart kDebrisD15{15, 4, +1, false, 95, 50, 35, sym::PartDebrisRunD};
constexpr PartDebrisStart kDebrisD14{14, 4, -1, false, 95, 50, 35, sym::PartDebrisRunD};

// The link index comes in the task's first parameter word. Without task
// memory for its block the starter ends its own task: no debris and no
// sound.
template <const PartDebrisStart& S>
uint32_t PartDebrisStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                           gp<be<uint32_t>> parameters) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<PartDebrisBlock>(run, S.worker, [&](gp<PartDebrisBlock> b) {
    const gp<ObjectRecord> o(owner);
    const gp<UnitCWork> work = StepOwnerWork(owner);
    b->state = 0;
    b->part = UnitCPartAddress(work, S.part);
    b->depth = BaseDrawOrder(o) + S.layer;
    if (S.copies) b->copy = work->burst_copy_word.get();
    b->side = S.side;
    b->link_index = parameters[0].get();
    c.Call(sym::PushSoundCommandC, kDebrisSound, S.sound_a, S.sound_b, S.sound_c);
  });
}

XRT_GUEST_ROUTINE(sym::PartDebrisRunA, PartDebrisRun<PartDebris::kA>);
XRT_GUEST_ROUTINE(sym::PartDebrisRunB, PartDebrisRun<PartDebris::kB>);
XRT_GUEST_ROUTINE(sym::PartDebrisRunC, PartDebrisRun<PartDebris::kC>);
XRT_GUEST_ROUTINE(sym::PartDebrisRunD, PartDebrisRun<PartDebris::kD>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterA, PartDebrisStarter<kDebrisA>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterB32, PartDebrisStarter<kDebrisB32>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterB31, PartDebrisStarter<kDebrisB31>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterC30, PartDebrisStarter<kDebrisC30>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterC29, PartDebrisStarter<kDebrisC29>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterD15, PartDebrisStarter<kDebrisD15>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterD14, PartDebrisStarter<kDebrisD14>);

}  // namespace part_debris
}  // namespace
}  // namespace orvane::module
