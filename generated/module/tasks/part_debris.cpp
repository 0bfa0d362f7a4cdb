// The part debris tasks of unit C: when a part breaks or fires, a task
// throws, every third frame, one phase of a table in module data off the
// part: one or two flying objects at the entry's offset (the outer parts
// mirrored by their side), linked to a target while the member's link asks
// for it, and three particles about the first object's heading. The part's
// state and flags change once, on the first run. The six runs A to F are
// one family over a row of what each member does its own way.
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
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
  be<int32_t> copy;  // the unit's burst copy word (starters A and E), not read here
  be<int32_t> countdown;
  be<int32_t> period;
  be<uint32_t> phase;  // the next table entry
  be<int32_t> side;    // 0, +1 or -1; not set for E
  uint8_t unused_32[24];
  be<uint32_t> link_index;  // into the unit's parent links; not set for E
};
XRT_CHECK_OFFSET(PartDebrisBlock, side, 28);
XRT_CHECK_OFFSET(PartDebrisBlock, link_index, 56);
XRT_CHECK_SIZE(PartDebrisBlock, 60);

enum class PartDebris : uint8_t { kA, kB, kC, kD, kE, kF };

// What a member links its first object to.
enum class DebrisLink : uint8_t { kNone, kParentLink, kShotLink };
// The value word a member's second object takes, when it throws one.
enum class SecondDebris : uint8_t { kNone, kFixedValue, kEntryValue };

// How the members differ: the set-up of the first run, the spawn point, the
// first object's layer, heading, speed and words, the link, the second
// object and what the run that ends the task returns.
struct PartDebrisMember {
  DataSymbol table;
  uint32_t phases;
  bool lights_part7 = false;  // the set-up gives part 7 its state, not the debris part
  bool marks = false;         // the set-up's flags on the debris part besides its burst flag
  bool hides = true;
  int32_t set_up_state = 0;     // the part's state from the first run on
  bool pushes = false;          // the first run also pushes the unit away
  bool sided = true;            // reads the block's side (E and F never set it)
  bool quarter_offsets = true;  // the entry's offsets count a quarter
  bool mirrored = true;         // x := side x (offset + 24.0) + the part's x
  int32_t rise = 0;             // added to y
  int32_t first_layer = 1;      // added to the block's depth for the first object
  uint32_t heading_base = 248, heading_spread = 16;
  int32_t side_turn = 40;   // the heading turns back by this much per side
  int32_t speed_scale = 1;  // the first speed is this many times (a draw + 72)
  bool first_value = true;  // the first object takes the entry's value
  bool first_copy = true;   // the first object's link word takes the unit's burst copy word
  DebrisLink link = DebrisLink::kParentLink;
  SecondDebris second = SecondDebris::kNone;
  uint32_t second_value = 0;  // with kFixedValue
  uint32_t ended = 0;         // what the run that ends the task returns
};

constexpr uint32_t kLitPart = 7;  // member A lights this part

PartDebrisMember MemberOf(PartDebris m) {
  switch (m) {
    case PartDebris::kA:
      return {.table = sym::PartDebrisTableA,
              .phases = 12,
              .lights_part7 = true,
              .hides = false,
              .set_up_state = 1,
              .mirrored = false,
              .rise = 0x400000,  // 64.0
              .first_layer = 0,
              .side_turn = 96,
              .first_copy = false,
              .second = SecondDebris::kFixedValue,
              .second_value = 4};
    case PartDebris::kB:
      return {.table = sym::PartDebrisTableB, .phases = 23, .set_up_state = 3};
    case PartDebris::kC:
      return {.table = sym::PartDebrisTableB, .phases = 23, .set_up_state = 6, .pushes = true};
    case PartDebris::kD:
      return {.table = sym::PartDebrisTableD, .phases = 17, .set_up_state = 6, .pushes = true};
    case PartDebris::kE:
      return {.table = sym::PartBurstTableE,
              .phases = 6,
              .set_up_state = 1,
              .sided = false,
              .quarter_offsets = false,
              .mirrored = false,
              .first_layer = 0,
              .heading_base = 240,
              .heading_spread = 32,
              .side_turn = 0,
              .first_copy = false,
              .link = DebrisLink::kNone,
              .second = SecondDebris::kFixedValue,
              .second_value = 10,
              .ended = 1};
    default:
      return {.table = sym::PartBurstTableF,
              .phases = 10,
              .marks = true,
              .hides = false,
              .set_up_state = 1,
              .sided = false,
              .quarter_offsets = false,
              .mirrored = false,
              .heading_base = 240,
              .heading_spread = 32,
              .side_turn = 0,
              .speed_scale = 2,
              .first_value = false,
              .first_copy = false,
              .link = DebrisLink::kShotLink,
              .second = SecondDebris::kEntryValue,
              .ended = 1};
  }
}

constexpr int32_t kDebrisPeriod = 2;
constexpr int32_t kSideGap = 0x180000;  // 24.0
constexpr int32_t kSpeedBase = 72;
constexpr int32_t kSecondDelay = 2;
constexpr int32_t kSecondLevel = 112;
constexpr int32_t kPushCount = 48;
constexpr uint32_t kLinked = 1;

uint32_t DebrisRandomInt(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

// The first object's link: the block's parent link or the unit's shot link,
// when its first word is 1.
void LinkFirstDebris(GuestContext& c, gp<ObjectRecord> owner, const PartDebrisMember& member, const PartDebrisBlock& b,
                     gp<DelayedEffectRecord> first) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(owner.address());
  if (member.link == DebrisLink::kParentLink) {
    // The caller's index is used as it comes, as the game does.
    const ParentLinkRecord& link =
        *gp<ParentLinkRecord>(work.address() + G2AWorkArea::TailOffset(offsetof(G2ATail, parent_links)) +
                              static_cast<uint32_t>(sizeof(ParentLinkRecord)) * b.link_index.get());
    if (link.enabled.get() != kLinked) return;
    LinkKill(c, first, owner->class_word.get(), link.link_value.get(), link.link_a.get(),
                     link.link_b.get(), link.link_c.get());
  } else if (member.link == DebrisLink::kShotLink) {
    if (work->Tail().shot_link_enabled.get() != static_cast<int32_t>(kLinked)) return;
    LinkKill(c, first, owner->class_word.get(), work->Tail().shot_link_value.get(),
                     work->Tail().shot_link_a.get(), owner->free_words[0].get(), owner->free_words[1].get());
  }
}

void FirePartDebrisPhase(GuestContext& c, gp<ObjectRecord> owner, const PartDebrisMember& member, PartDebrisBlock& b) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(owner.address());
  const UnitPartRecord& part = *gp<UnitPartRecord>(b.part.get());
  const int32_t depth = b.depth.get();
  const int32_t side = member.sided ? b.side.get() : 0;
  const DebrisEntry& e = c.Data<DebrisEntry>(member.table)[b.phase.get()];
  const int32_t scale = member.quarter_offsets ? 4 : 1;
  const int32_t dx = e.offset_x.get() / scale, dy = e.offset_y.get() / scale;
  const int32_t x =
      member.mirrored ? AddWrap(MulWrap(side, AddWrap(dx, kSideGap)), part.pos_x.get()) : AddWrap(part.pos_x.get(), dx);
  const int32_t y = AddWrap(AddWrap(part.pos_y.get(), dy), member.rise);

  const gp<DelayedEffectRecord> first = SpawnDebrisAt(c, e.kind.get(), depth + member.first_layer, x, y);
  const uint32_t heading = member.heading_base + DebrisRandomInt(c, member.heading_spread) -
                           static_cast<uint32_t>(MulWrap(member.side_turn, side));
  const int32_t speed = member.speed_scale * (static_cast<int32_t>(DebrisRandomInt(c, 16)) + kSpeedBase);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, first, speed, heading);
  if (first) {
    if (member.first_value) first->flags = e.value.get() & 0xFFFF;
    if (member.first_copy) first->anchor = work->burst_copy_word.get();
  }
  LinkFirstDebris(c, owner, member, b, first);

  if (member.second != SecondDebris::kNone) {
    const gp<DelayedEffectRecord> second = SpawnDebrisAt(c, e.kind.get(), depth + 1, x, y);
    if (second) {
      second->start_delay = kSecondDelay;
      if (member.second == SecondDebris::kEntryValue) second->flags = e.value.get() & 0xFFFF;
    }
    const int32_t speed2 = 2 * (static_cast<int32_t>(DebrisRandomInt(c, 16)) + kSpeedBase);
    const uint32_t heading2 = heading + DebrisRandomInt(c, 32) - 16;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, second, speed2, heading2);
    if (second) {
      second->alpha = kSecondLevel;
      if (member.second == SecondDebris::kFixedValue) second->flags = member.second_value;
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
      const gp<G2AWorkArea> work = G2AWorkAreaOf(owner);
      if (member.lights_part7) {
        work->part_records[kLitPart].anim_state = member.set_up_state;
      } else {
        UnitPartRecord& part = *gp<UnitPartRecord>(b.part.get());
        if (member.marks) part.mark_flag = 1;
        part.burst_flag = 1;
        if (member.hides) part.hidden_flag = 1;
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
    FirePartDebrisPhase(c, gp<ObjectRecord>(owner), member, b);
    b.phase = b.phase.get() + 1;
    if (b.phase.get() < member.phases) return 1;
    b.phase = 0;
    run.End();
    return member.ended;
  });
}

// A starter: its part, the layer its debris takes above the unit's, its
// side, whether it keeps the unit's copy word, the sound it pushes, its
// worker and whether it hands on a side and a link index (E does not).
struct PartDebrisStart {
  uint32_t part;
  int32_t layer;
  int32_t side;
  bool copies;
  uint32_t sound_a, sound_b, sound_c;
  CodeSymbol worker;
  bool linked = true;
};

constexpr uint32_t kDebrisSound = 5;
constexpr PartDebrisStart kDebrisA{6, 6, 0, true, 94, 60, 33, sym::PartDebrisRunA};
constexpr PartDebrisStart kDebrisB32{32, 7, +1, false, 95, 50, 35, sym::PartDebrisRunB};
constexpr PartDebrisStart kDebrisB31{31, 7, -1, false, 95, 50, 35, sym::PartDebrisRunB};
constexpr PartDebrisStart kDebrisC30{30, 7, +1, false, 95, 50, 35, sym::PartDebrisRunC};
constexpr PartDebrisStart kDebrisC29{29, 7, -1, false, 95, 50, 35, sym::PartDebrisRunC};
constexpr PartDebrisStart kDebrisD15{15, 4, +1, false, 95, 50, 35, sym::PartDebrisRunD};
constexpr PartDebrisStart kDebrisD14{14, 4, -1, false, 95, 50, 35, sym::PartDebrisRunD};
constexpr PartDebrisStart kDebrisE{6, 2, 0, true, 94, 60, 33, sym::PartDebrisRunE, false};

// The link index comes in the task's first parameter word. Without task
// memory for its block the starter ends its own task: no debris and no
// sound.
template <const PartDebrisStart& S>
uint32_t PartDebrisStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                           gp<be<uint32_t>> parameters) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<PartDebrisBlock>(run, S.worker, [&](gp<PartDebrisBlock> b) {
    const gp<ObjectRecord> o(owner);
    const gp<G2AWorkArea> work = G2AWorkAreaOf(owner);
    b->state = 0;
    b->part = UnitCPartAddress(work, S.part);
    b->depth = BaseDrawOrder(o) + S.layer;
    if (S.copies) b->copy = work->burst_copy_word.get();
    if (S.linked) {
      b->side = S.side;
      b->link_index = parameters[0].get();
    }
    c.Call(sym::PushSoundCommandC, kDebrisSound, S.sound_a, S.sound_b, S.sound_c);
  });
}

XRT_GUEST_ROUTINE(sym::PartDebrisRunA, PartDebrisRun<PartDebris::kA>);
XRT_GUEST_ROUTINE(sym::PartDebrisRunB, PartDebrisRun<PartDebris::kB>);
XRT_GUEST_ROUTINE(sym::PartDebrisRunC, PartDebrisRun<PartDebris::kC>);
XRT_GUEST_ROUTINE(sym::PartDebrisRunD, PartDebrisRun<PartDebris::kD>);
XRT_GUEST_ROUTINE(sym::PartDebrisRunE, PartDebrisRun<PartDebris::kE>);
XRT_GUEST_ROUTINE(sym::PartDebrisRunF, PartDebrisRun<PartDebris::kF>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterA, PartDebrisStarter<kDebrisA>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterB32, PartDebrisStarter<kDebrisB32>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterB31, PartDebrisStarter<kDebrisB31>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterC30, PartDebrisStarter<kDebrisC30>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterC29, PartDebrisStarter<kDebrisC29>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterD15, PartDebrisStarter<kDebrisD15>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterD14, PartDebrisStarter<kDebrisD14>);
XRT_GUEST_ROUTINE(sym::PartDebrisStarterE, PartDebrisStarter<kDebrisE>);

}  // namespace part_debris
}  // namespace
}  // namespace orvane::module
