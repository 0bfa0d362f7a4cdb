// The burst sub-tasks of the composite cores: after a core is defeated (or
// while its parts break away) they throw pool objects and effects out of one
// element or part record, one step of a burst table at a time. The timed
// twin-block core's element bursts and the three-block core's twin bursts
// share the worker's frame, its timing, the second object and the effects.
//
// Sections: [shared throws] [element bursts] [twin bursts]
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/burst_worker.h"

namespace orvane::module {

// ---- [shared throws] ------------------------------------------------------

namespace burst_worker {

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

gp<DebrisRecord> ThrowObject(const BurstStep& s, int32_t layer) {
  return SpawnDebrisAt<DebrisRecord>(s.c, s.e.kind.get(), layer, s.x, s.y);
}

void SetVelocity(GuestContext& c, gp<DebrisRecord> o, int32_t speed, int32_t direction) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, o, speed, direction);
}

gp<DebrisRecord> ThrowSecond(const BurstStep& s, int32_t d, bool doubled, bool entry_value) {
  GuestContext& c = s.c;
  const gp<DebrisRecord> o = ThrowObject(s, s.m->layer.get() + 1);
  if (o) {
    o->look = 2;
    if (entry_value) o->value = EntryValue(s.e);
  }
  const int32_t speed = doubled ? 2 * (Draw(c, 16) + 72) : 72 + Draw(c, 16);
  const int32_t direction = d + Draw(c, 32) - 16;
  SetVelocity(c, o, speed, direction);
  return o;
}

void ThrowEffects(const BurstStep& s, int32_t d) { ThrowTurnedParticles(s.c, s.x, s.y, s.m->layer.get() + 1, d); }

void MarkElementBursting(GuestContext&, gp<BurstBlock>, gp<ElementRecord> p, uint32_t) {
  p->burst_flag_a = 1;
  p->burst_flag_b = 1;
}

constexpr uint32_t kBurstSoundCommand = 5;

void PushBurstSound(GuestContext& c, uint8_t a, uint8_t b, uint8_t priority) {
  c.Call<uint32_t>(sym::PushSoundCommandC, kBurstSoundCommand, uint32_t{a}, uint32_t{b}, uint32_t{priority});
}

}  // namespace burst_worker

namespace {

using namespace burst_worker;

// ---- [element bursts] -------------------------------------------------------

// Links the first object to the player who defeated the core; a library
// whose target routine takes only the hitter's pair passes just that.
void LinkToDefeatingPlayer(GuestContext& c, uint32_t work, gp<DebrisRecord> o) {
  const gp<TimedCoreWork> w(work);
  const gp<TimedCoreLateWords> hitter = TimedCoreLate(w);
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    LinkKillByKillerWords(c, o, hitter->hitter_word_20.get(), hitter->hitter.get());
    return;
  }
  const gp<ObjectRecord> core(w->object.get());
  LinkKill(c, o, core->class_word.get(), hitter->hitter_word_20.get(), hitter->hitter.get(),
                   core->free_words[0].get(), core->free_words[1].get());
}

// A side element also takes mode 3 and turns the core's sway outward.
void MarkSideElementBursting(GuestContext& c, gp<BurstBlock> m, gp<ElementRecord> p, uint32_t work) {
  MarkElementBursting(c, m, p, work);
  p->mode = 3;
  const gp<TimedCoreWork> w(work);
  w->burst_sway = 48;
  w->burst_heading = 208 * m->direction.get() + Draw(c, 16) + 251;
}

void ElementStepA(const BurstStep& s) {
  GuestContext& c = s.c;
  const gp<DebrisRecord> first = ThrowObject(s, s.m->layer.get() + 1);
  const int32_t d = 240 + Draw(c, 32);
  const int32_t speed = 144 + 2 * Draw(c, 16);
  SetVelocity(c, first, speed, d);
  LinkToDefeatingPlayer(c, s.work, first);

  const gp<DebrisRecord> second = ThrowSecond(s, d, true, true);
  if (second) second->alpha = 112;

  ThrowEffects(s, d);
}

void ElementStepB(const BurstStep& s) {
  GuestContext& c = s.c;
  const gp<DebrisRecord> first = ThrowObject(s, s.m->layer.get() + 1);
  const int32_t d = 240 + Draw(c, 32) - 96 * s.m->direction.get();
  const int32_t speed = 72 + Draw(c, 16);
  SetVelocity(c, first, speed, d);
  LinkToDefeatingPlayer(c, s.work, first);

  const gp<DebrisRecord> second = ThrowSecond(s, d, false, true);
  if (second) second->alpha = 112;

  ThrowEffects(s, d);
}

constexpr BurstPlan<ElementRecord> kElementBurstA{
    sym::ElementBurstTableA, 10, 2, MarkElementBursting, ElementStepA, false, 0};
constexpr BurstPlan<ElementRecord> kElementBurstB{
    sym::ElementBurstTableB, 13, 2, MarkSideElementBursting, ElementStepB, true, 0};

// A starter: the element that bursts, its direction (0 for none), whether
// it keeps the core's burst word, its sound and its worker.
struct ElementBurstStarter {
  uint32_t element;
  int32_t direction;
  bool copies_word;
  uint8_t sound_a, sound_b, sound_c;
  const CodeSymbol* worker;
};

constexpr CodeSymbol kElementBurstWorkerA = sym::ElementBurstWorkerA;
constexpr CodeSymbol kElementBurstWorkerB = sym::ElementBurstWorkerB;
constexpr ElementBurstStarter kElementBurstStarterA{11, 0, true, 94, 60, 33, &kElementBurstWorkerA};
constexpr ElementBurstStarter kElementBurstStarterB{5, 1, false, 95, 50, 35, &kElementBurstWorkerB};
constexpr ElementBurstStarter kElementBurstStarterC{4, -1, false, 95, 50, 35, &kElementBurstWorkerB};

template <const ElementBurstStarter& S>
uint32_t StartElementBurst(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  const gp<ObjectRecord> object(owner);
  const gp<TimedCoreWork> work(object->work_address.get());
  return StartWorker<BurstBlock>(run, *S.worker, [&](gp<BurstBlock> m) {
    m->state = 0;
    m->record = CoreElement(work, S.element).address();
    if (S.direction != 0) m->direction = S.direction;
    m->layer = AddWrap(BaseDrawOrder(object), 3);
    if (S.copies_word) m->work_copy = work->start_layer.get();
    PushBurstSound(c, S.sound_a, S.sound_b, S.sound_c);
  });
}

// ---- [twin bursts] ----------------------------------------------------------

// Links the first object to the player of the step's link slot, when the
// slot asks for it.
void LinkToSlot(const BurstStep& s, gp<DebrisRecord> o) {
  const gp<PartCoreWork> w(s.work);
  const gp<ParentLinkRecord> slot =
      w.at<ParentLinkRecord>(offsetof(PartCoreWork, link_slots) + sizeof(ParentLinkRecord) * s.link_slot);
  if (slot->enabled.get() != 1) return;
  const gp<ObjectRecord> core(w->object.get());
  LinkKill(s.c, o, core->class_word.get(), slot->link_value.get(), slot->link_a.get(),
                     slot->link_b.get(), slot->link_c.get());
}

void MarkTwinPartBursting(GuestContext&, gp<BurstBlock>, gp<UnitPartRecord> p, uint32_t work) {
  p->anim_state = 2;
  const gp<PartCoreWork> w(work);
  CorePart(w, 14)->hidden_flag = 1;
  CorePart(w, 15)->hidden_flag = 1;
}

// The twin bursts' first object, on the step's own layer: its direction is
// `base` turned by a draw of 0 to `spread` and by `turn`, drawn once it is
// thrown, and it takes the entry's value once it flies. The direction, for
// the rest of the step.
int32_t ThrowTwinFirst(const BurstStep& s, int32_t base, uint32_t spread, int32_t turn) {
  GuestContext& c = s.c;
  const gp<DebrisRecord> first = ThrowObject(s, s.m->layer.get());
  const int32_t d = base + Draw(c, spread) + turn;
  const int32_t speed = 72 + Draw(c, 16);
  SetVelocity(c, first, speed, d);
  if (first) first->value = EntryValue(s.e);
  LinkToSlot(s, first);
  return d;
}

void TwinStepA(const BurstStep& s) {
  const int32_t d = ThrowTwinFirst(s, 240, 32, 0);

  const gp<DebrisRecord> second = ThrowSecond(s, d, true, false);
  if (second) {
    second->value = 2;
    second->alpha = 112;
  }

  ThrowEffects(s, d);
}

void TwinStepB(const BurstStep& s) {
  const int32_t d = ThrowTwinFirst(s, 248, 16, -96 * s.m->direction.get());

  const gp<DebrisRecord> second = ThrowSecond(s, d, true, false);
  if (second) {
    second->alpha = 112;
    second->value = (s.e.value.get() & 1) == 0 ? 10 : 2;
  }

  ThrowEffects(s, d);
}

// 20 pixels to the side per lane.
constexpr int32_t kTwinLaneX = 0x140000;

constexpr BurstPlan<UnitPartRecord> kTwinBurstA{sym::TwinBurstTableA, 8, 1, MarkTwinPartBursting, TwinStepA, false, 0};
constexpr BurstPlan<UnitPartRecord> kTwinBurstB{sym::TwinBurstTableB, 12, 2, nullptr, TwinStepB, false, kTwinLaneX};

// A starter: its part record, its lane (0 for none) and what it marks.
enum class TwinMark : uint8_t { kNone, kSidePart, kLowerRight, kLowerLeft };
struct TwinBurstStarter {
  uint32_t part;
  int32_t lane;
  TwinMark mark;
  const CodeSymbol* worker;
};

constexpr CodeSymbol kTwinBurstWorkerA = sym::TwinBurstWorkerA;
constexpr CodeSymbol kTwinBurstWorkerB = sym::TwinBurstWorkerB;
constexpr TwinBurstStarter kTwinStarterA{1, 0, TwinMark::kNone, &kTwinBurstWorkerA};
constexpr TwinBurstStarter kTwinStarterB{30, -1, TwinMark::kSidePart, &kTwinBurstWorkerB};
constexpr TwinBurstStarter kTwinStarterC{29, 1, TwinMark::kSidePart, &kTwinBurstWorkerB};
constexpr TwinBurstStarter kTwinStarterD{1, 1, TwinMark::kLowerRight, &kTwinBurstWorkerB};
constexpr TwinBurstStarter kTwinStarterE{1, -1, TwinMark::kLowerLeft, &kTwinBurstWorkerB};

template <const TwinBurstStarter& S>
uint32_t StartTwinBurst(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                        gp<be<uint32_t>> parameters) {
  const TaskRun run(c, owner, manager, handle);
  const gp<ObjectRecord> object(owner);
  const gp<PartCoreWork> work(object->work_address.get());
  return StartWorker<TwinBurstBlock>(run, *S.worker, [&](gp<TwinBurstBlock> t) {
    const gp<BurstBlock> m = t.template at<BurstBlock>();
    const gp<UnitPartRecord> p = CorePart(work, S.part);
    m->state = 0;
    m->record = p.address();
    m->layer = AddWrap(BaseDrawOrder(object), 5);
    m->work_copy = work->burst_word.get();
    t->link_slot = parameters[0].get();
    if (S.lane != 0) m->direction = S.lane;
    switch (S.mark) {
      case TwinMark::kSidePart:
        p->anim_frame = 0;
        p->burst_flag = 1;
        p->anim_state = 5;
        break;
      case TwinMark::kLowerRight:
        p->anim_state = 1;
        CorePart(work, 13)->hidden_flag = 1;
        break;
      case TwinMark::kLowerLeft:
        p->anim_state = 1;
        CorePart(work, 12)->hidden_flag = 1;
        break;
      case TwinMark::kNone:
        break;
    }
    PushBurstSound(c, 94, 60, 33);
    // The side parts also swing the core outward, by a spread drawn inline.
    if (S.mark == TwinMark::kSidePart) {
      work->burst_sway = 48;
      work->burst_heading = 208 * S.lane + static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 17) + 251;
    }
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ElementBurstStarterA, StartElementBurst<kElementBurstStarterA>);
XRT_GUEST_ROUTINE(sym::ElementBurstStarterB, StartElementBurst<kElementBurstStarterB>);
XRT_GUEST_ROUTINE(sym::ElementBurstStarterC, StartElementBurst<kElementBurstStarterC>);
XRT_GUEST_ROUTINE(sym::ElementBurstWorkerA, (RunBurst<BurstBlock, ElementRecord, kElementBurstA>));
XRT_GUEST_ROUTINE(sym::ElementBurstWorkerB, (RunBurst<BurstBlock, ElementRecord, kElementBurstB>));
XRT_GUEST_ROUTINE(sym::TwinBurstStarterA, StartTwinBurst<kTwinStarterA>);
XRT_GUEST_ROUTINE(sym::TwinBurstStarterB, StartTwinBurst<kTwinStarterB>);
XRT_GUEST_ROUTINE(sym::TwinBurstStarterC, StartTwinBurst<kTwinStarterC>);
XRT_GUEST_ROUTINE(sym::TwinBurstStarterD, StartTwinBurst<kTwinStarterD>);
XRT_GUEST_ROUTINE(sym::TwinBurstStarterE, StartTwinBurst<kTwinStarterE>);
XRT_GUEST_ROUTINE(sym::TwinBurstWorkerA, (RunBurst<TwinBurstBlock, UnitPartRecord, kTwinBurstA>));
XRT_GUEST_ROUTINE(sym::TwinBurstWorkerB, (RunBurst<TwinBurstBlock, UnitPartRecord, kTwinBurstB>));

}  // namespace orvane::module
