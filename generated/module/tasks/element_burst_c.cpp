// The two-block core's element burst: once the core is defeated, element 6
// throws ten steps of objects and effects as the timed core's first element
// burst does; both objects of every step follow the player who defeated the
// core.
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/two_block_children.h"
#include "generated/module/tasks/burst_worker.h"

namespace orvane::module {
namespace {

using namespace burst_worker;

constexpr uint32_t kBurstingElement = 6;

// Links a thrown object to the hitter of the core's defeat request.
void LinkToCoreHitter(const BurstStep& s, gp<DebrisRecord> o) {
  const gp<TwinBlockCoreWork> w(s.work);
  const DefeatRequest& r = w->request;
  const gp<ObjectRecord> core(w->object.get());
  LinkKill(s.c, o, core->class_word.get(), r.hitter_word_20.get(), r.hitter.get(),
                     r.hitter_word_164.get(), r.hitter_word_176.get());
}

void ElementStepC(const BurstStep& s) {
  GuestContext& c = s.c;
  const gp<DebrisRecord> first = ThrowObject(s, s.m->layer.get() + 1);
  const int32_t d = 240 + Draw(c, 32);
  const int32_t speed = 144 + 2 * Draw(c, 16);
  SetVelocity(c, first, speed, d);
  LinkToCoreHitter(s, first);

  const gp<DebrisRecord> second = ThrowSecond(s, d, true, true);
  LinkToCoreHitter(s, second);
  if (second) second->alpha = 112;

  ThrowEffects(s, d);
}

constexpr BurstPlan<ElementRecord> kElementBurstC{
    sym::ElementBurstTableC, 10, 2, MarkElementBursting, ElementStepC, false, 0};

uint32_t ElementBurstStarterD(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  const gp<ObjectRecord> object(owner);
  const gp<TwinBlockCoreWork> work(object->work_address.get());
  return StartWorker<BurstBlock>(run, sym::ElementBurstWorkerC, [&](gp<BurstBlock> m) {
    m->state = 0;
    m->record = work.address() +
                static_cast<uint32_t>(offsetof(TwinBlockCoreWork, elements) + sizeof(ElementRecord) * kBurstingElement);
    m->layer = AddWrap(BaseDrawOrder(object), 3);
    m->work_copy = work->start_layer.get();
    PushBurstSound(c, 94, 60, 33);
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ElementBurstStarterD, ElementBurstStarterD);
XRT_GUEST_ROUTINE(sym::ElementBurstWorkerC, (RunBurst<BurstBlock, ElementRecord, kElementBurstC>));

}  // namespace orvane::module
