// The timed twin-block core's element step tasks: a starter claims one
// element record with its mode and hands its task to a worker, which moves
// the record's step value by one on its timer until the value reaches its
// end, or until another starter has claimed the record.
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/tasks/sub_task_records.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module {
namespace {

struct ElementStepBlock {
  be<uint32_t> unused;
  be<uint32_t> record;
  be<int32_t> countdown;
  be<int32_t> period;
};
XRT_CHECK_SIZE(ElementStepBlock, 16);

// A worker: the mode it serves, its step (+1 rising, -1 falling, down to 0),
// the limit of a rising one, the value it leaves, whether it leaves the
// record idle, and whether it steps only once its countdown has gone below 0.
struct ElementStepWorker {
  int32_t mode;
  int32_t step;
  int32_t limit;
  int32_t end_value;
  bool clears_mode;
  bool past_zero;
};

constexpr ElementStepWorker kElementStepA{2, 1, 5, 5, true, false};
constexpr ElementStepWorker kElementStepB{1, -1, 0, 0, false, false};
constexpr ElementStepWorker kElementStepC{2, -1, 0, 0, true, false};
constexpr ElementStepWorker kElementStepD{1, 1, 7, 7, false, false};
// Worker E comes round to 0 at 12, and its small period counts one more
// frame than the others'.
constexpr ElementStepWorker kElementStepE{2, 1, 12, 0, true, true};
constexpr ElementStepWorker kElementStepF{1, 1, 7, 7, false, true};
constexpr ElementStepWorker kElementStepG{2, -1, 0, 0, true, false};
constexpr ElementStepWorker kElementStepH{1, 1, 11, 11, false, false};

template <const ElementStepWorker& S>
uint32_t StepElement(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<ElementStepBlock>(run, [&](gp<ElementStepBlock> m) -> uint32_t {
    ElementRecord& p = *gp<ElementRecord>(m->record.get());
    // Another starter has taken the record: leave it as it is.
    if (p.mode.get() != S.mode) return run.End();

    const bool due =
        S.past_zero ? IntervalStepPastZero(m->countdown, m->period) : IntervalStep(m->countdown, m->period);
    if (!due) return 1;

    const int32_t value = AddWrap(p.step.get(), S.step);
    p.step = value;
    if (S.step > 0 ? value < S.limit : value > 0) return 1;
    p.step = S.end_value;
    if (S.clears_mode) p.mode = 0;
    return run.End();
  });
}

// A starter: the element it claims, the value it starts an idle element at,
// the mode it writes, the first countdown and the period, its worker, and
// whether it clears the block's first word.
struct ElementStepStarter {
  uint32_t element;
  int32_t idle_value;
  int32_t mode;
  int32_t first_countdown;
  int32_t period;
  const CodeSymbol* worker;
  bool clears_first_word;
};

constexpr CodeSymbol kStepWorkerA = sym::ElementStepWorkerA;
constexpr CodeSymbol kStepWorkerB = sym::ElementStepWorkerB;
constexpr CodeSymbol kStepWorkerD = sym::ElementStepWorkerD;
constexpr CodeSymbol kStepWorkerE = sym::ElementStepWorkerE;
constexpr CodeSymbol kStepWorkerF = sym::ElementStepWorkerF;
constexpr CodeSymbol kStepWorkerH = sym::ElementStepWorkerH;

constexpr ElementStepStarter kElementStarterA{9, 5, 2, 2, 2, &kStepWorkerA, true};
constexpr ElementStepStarter kElementStarterB{9, 5, 1, 2, 2, &kStepWorkerB, true};
constexpr ElementStepStarter kElementStarterC{17, 0, 1, 8, 2, &kStepWorkerD, false};
constexpr ElementStepStarter kElementStarterD{16, 0, 1, 8, 2, &kStepWorkerD, false};
constexpr ElementStepStarter kElementStarterE{15, 0, 1, 2, 2, &kStepWorkerD, false};
constexpr ElementStepStarter kElementStarterF{14, 0, 1, 2, 2, &kStepWorkerD, false};
constexpr ElementStepStarter kElementStarterG{13, 0, 2, 1, 1, &kStepWorkerE, false};
constexpr ElementStepStarter kElementStarterH{12, 0, 2, 1, 1, &kStepWorkerE, false};
constexpr ElementStepStarter kElementStarterI{13, 0, 1, 2, 2, &kStepWorkerF, false};
constexpr ElementStepStarter kElementStarterJ{12, 0, 1, 2, 2, &kStepWorkerF, false};
constexpr ElementStepStarter kElementStarterK{5, 0, 1, 2, 2, &kStepWorkerH, true};
constexpr ElementStepStarter kElementStarterL{4, 0, 1, 2, 2, &kStepWorkerH, true};

template <const ElementStepStarter& S>
uint32_t StartElementStep(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  const gp<TimedCoreWork> work(gp<ObjectRecord>(owner)->work_address.get());
  return StartWorker<ElementStepBlock>(run, *S.worker, [&](gp<ElementStepBlock> m) {
    if (S.clears_first_word) m->unused = 0;
    const gp<ElementRecord> p = CoreElement(work, S.element);
    m->record = p.address();
    // A record another action owns goes on from where that action left it.
    if (p->mode.get() == 0) p->step = S.idle_value;
    p->mode = S.mode;
    m->countdown = S.first_countdown;
    m->period = S.period;
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ElementStepWorkerA, StepElement<kElementStepA>);
XRT_GUEST_ROUTINE(sym::ElementStepWorkerB, StepElement<kElementStepB>);
XRT_GUEST_ROUTINE(sym::ElementStepWorkerC, StepElement<kElementStepC>);
XRT_GUEST_ROUTINE(sym::ElementStepWorkerD, StepElement<kElementStepD>);
XRT_GUEST_ROUTINE(sym::ElementStepWorkerE, StepElement<kElementStepE>);
XRT_GUEST_ROUTINE(sym::ElementStepWorkerF, StepElement<kElementStepF>);
XRT_GUEST_ROUTINE(sym::ElementStepWorkerG, StepElement<kElementStepG>);
XRT_GUEST_ROUTINE(sym::ElementStepWorkerH, StepElement<kElementStepH>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterA, StartElementStep<kElementStarterA>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterB, StartElementStep<kElementStarterB>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterC, StartElementStep<kElementStarterC>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterD, StartElementStep<kElementStarterD>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterE, StartElementStep<kElementStarterE>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterF, StartElementStep<kElementStarterF>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterG, StartElementStep<kElementStarterG>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterH, StartElementStep<kElementStarterH>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterI, StartElementStep<kElementStarterI>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterJ, StartElementStep<kElementStarterJ>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterK, StartElementStep<kElementStarterK>);
XRT_GUEST_ROUTINE(sym::ElementStepStarterL, StartElementStep<kElementStarterL>);

}  // namespace orvane::module
