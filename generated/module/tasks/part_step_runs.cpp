// The plain part animation tasks of unit C's picture: fifteen step rules
// and the twenty-eight starters that point a task at a part. The entrance,
// the attack cycle, the part sequence and the unit's driving routines start
// them; a newer starter on the same part takes over by giving the part its
// own state.
#include <type_traits>

#include "generated/module/tasks/part_steps.h"

namespace orvane::module {
namespace {
namespace step_runs {

constexpr int32_t kUnchanged = PartStepRule::kStateUnchanged;

// The rules, by state tested, step, limit, end frame, final state and quick
// start; J to O keep their words in the linked layout.
constexpr PartStepRule kRunA{2, -1, 0, 0, kUnchanged, false};
constexpr PartStepRule kRunB{1, +1, 17, 17, kUnchanged, false};
constexpr PartStepRule kRunC{1, +1, 11, 11, kUnchanged, false};
constexpr PartStepRule kRunD{2, -1, 0, 0, 0, false};
constexpr PartStepRule kRunE{1, +1, 15, 15, 3, false};
constexpr PartStepRule kRunF{4, +1, 15, 15, kUnchanged, false};
constexpr PartStepRule kRunG{1, +1, 11, 0, 3, false};  // ends at frame 0, not 11
constexpr PartStepRule kRunH{5, -1, 0, 0, 3, false};
constexpr PartStepRule kRunI{4, +1, 7, 7, kUnchanged, false};
constexpr PartStepRule kRunJ{2, -1, 0, 0, 0, false};
constexpr PartStepRule kRunK{1, +1, 38, 38, 3, true};
constexpr PartStepRule kRunL{2, -1, 0, 0, 0, false};
constexpr PartStepRule kRunM{1, +1, 27, 27, 3, true};
constexpr PartStepRule kRunN{2, -1, 0, 0, 0, false};
constexpr PartStepRule kRunO{1, +1, 13, 13, kUnchanged, false};

template <const PartStepRule& R, typename Block>
uint32_t PartStepRun(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return RunPartStep<Block>(TaskRun(c, owner, manager, handle), R, kNoStepWork, kNoStepWork);
}

// A starter: its block (whose size it asks of the task memory), its part
// and what it sets there, the linked part of the quick-start rules, and its
// worker.
struct StepStarter {
  PartStepStart start;
  CodeSymbol worker;
  uint32_t link_part = 0;  // 0: none
};

constexpr int32_t kAtOrAbove = PartStepStart::kResetAtOrAbove;

// part, reset when state, reset frame, state set, countdown, period
constexpr StepStarter kStartA0{{0, 0, 0, 2, 1, 1}, sym::PartStepRunA};
constexpr StepStarter kStartB0{{0, 0, 0, 1, 1, 1}, sym::PartStepRunB};
constexpr StepStarter kStartC3{{3, 0, 0, 1, 1, 1}, sym::PartStepRunC};
constexpr StepStarter kStartC2{{2, 0, 0, 1, 1, 1}, sym::PartStepRunC};
constexpr StepStarter kStartD5{{5, 0, 0, 2, 2, 2}, sym::PartStepRunD};
constexpr StepStarter kStartD4{{4, 0, 0, 2, 2, 2}, sym::PartStepRunD};
constexpr StepStarter kStartE5{{5, 0, 0, 1, 2, 2}, sym::PartStepRunE};
constexpr StepStarter kStartE4{{4, 0, 0, 1, 2, 2}, sym::PartStepRunE};
constexpr StepStarter kStartF9{{9, 3, 0, 4, 1, 1}, sym::PartStepRunF};
constexpr StepStarter kStartF8{{8, 3, 0, 4, 1, 1}, sym::PartStepRunF};
constexpr StepStarter kStartG9{{9, 0, 0, 1, 1, 1}, sym::PartStepRunG};
constexpr StepStarter kStartG8{{8, 0, 0, 1, 1, 1}, sym::PartStepRunG};
constexpr StepStarter kStartH30{{30, 3, 0, 5, 1, 1}, sym::PartStepRunH};
constexpr StepStarter kStartH29{{29, 3, 0, 5, 1, 1}, sym::PartStepRunH};
constexpr StepStarter kStartI30{{30, 3, 0, 4, 1, 1}, sym::PartStepRunI};
constexpr StepStarter kStartI29{{29, 3, 0, 4, 1, 1}, sym::PartStepRunI};
constexpr StepStarter kStartJ24{{24, 0, 0, 2, 2, 2}, sym::PartStepRunJ};
constexpr StepStarter kStartJ23{{23, 0, 0, 2, 2, 2}, sym::PartStepRunJ};
constexpr StepStarter kStartK24{{24, 0, 0, 1, 2, 2}, sym::PartStepRunK, 28};
constexpr StepStarter kStartK23{{23, 0, 0, 1, 2, 2}, sym::PartStepRunK, 27};
constexpr StepStarter kStartL22{{22, 0, 0, 2, 2, 2}, sym::PartStepRunL};
constexpr StepStarter kStartL21{{21, 0, 0, 2, 2, 2}, sym::PartStepRunL};
constexpr StepStarter kStartM22{{22, 0, 0, 1, 2, 2}, sym::PartStepRunM, 26};
constexpr StepStarter kStartM21{{21, 0, 0, 1, 2, 2}, sym::PartStepRunM, 25};
constexpr StepStarter kStartN15{{15, 3, 13, 2, 2, 2, kAtOrAbove}, sym::PartStepRunN};
constexpr StepStarter kStartN14{{14, 3, 13, 2, 2, 2, kAtOrAbove}, sym::PartStepRunN};
constexpr StepStarter kStartO15{{15, 0, 0, 1, 2, 2}, sym::PartStepRunO};
constexpr StepStarter kStartO14{{14, 0, 0, 1, 2, 2}, sym::PartStepRunO};

// Without task memory for its block the starter ends its own task and
// leaves the part as it was. The inner parts' starters ask for a 16-byte
// block, the outer parts' for 20 bytes of the same words, and J to O for
// the linked layout.
template <const StepStarter& S, typename Block>
uint32_t PartStepStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<Block>(run, S.worker, [&](gp<Block> b) {
    ClaimStepPart(run, b, S.start);
    if constexpr (std::is_same_v<Block, PartStepLinkedBlock>) {
      if (S.link_part != 0) b->link = UnitCPartAddress(G2AWorkAreaOf(owner), S.link_part);
    }
  });
}

XRT_GUEST_ROUTINE(sym::PartStepRunA, (PartStepRun<kRunA, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunB, (PartStepRun<kRunB, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunC, (PartStepRun<kRunC, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunD, (PartStepRun<kRunD, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunE, (PartStepRun<kRunE, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunF, (PartStepRun<kRunF, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunG, (PartStepRun<kRunG, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunH, (PartStepRun<kRunH, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunI, (PartStepRun<kRunI, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunJ, (PartStepRun<kRunJ, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunK, (PartStepRun<kRunK, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunL, (PartStepRun<kRunL, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunM, (PartStepRun<kRunM, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunN, (PartStepRun<kRunN, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepRunO, (PartStepRun<kRunO, PartStepLinkedBlock>));

XRT_GUEST_ROUTINE(sym::PartStepStarterA0, (PartStepStarter<kStartA0, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterB0, (PartStepStarter<kStartB0, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterC3, (PartStepStarter<kStartC3, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterC2, (PartStepStarter<kStartC2, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterD5, (PartStepStarter<kStartD5, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterD4, (PartStepStarter<kStartD4, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterE5, (PartStepStarter<kStartE5, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterE4, (PartStepStarter<kStartE4, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterF9, (PartStepStarter<kStartF9, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterF8, (PartStepStarter<kStartF8, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterG9, (PartStepStarter<kStartG9, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterG8, (PartStepStarter<kStartG8, PartStepBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterH30, (PartStepStarter<kStartH30, PartStepSideBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterH29, (PartStepStarter<kStartH29, PartStepSideBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterI30, (PartStepStarter<kStartI30, PartStepSideBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterI29, (PartStepStarter<kStartI29, PartStepSideBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterJ24, (PartStepStarter<kStartJ24, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterJ23, (PartStepStarter<kStartJ23, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterK24, (PartStepStarter<kStartK24, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterK23, (PartStepStarter<kStartK23, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterL22, (PartStepStarter<kStartL22, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterL21, (PartStepStarter<kStartL21, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterM22, (PartStepStarter<kStartM22, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterM21, (PartStepStarter<kStartM21, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterN15, (PartStepStarter<kStartN15, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterN14, (PartStepStarter<kStartN14, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterO15, (PartStepStarter<kStartO15, PartStepLinkedBlock>));
XRT_GUEST_ROUTINE(sym::PartStepStarterO14, (PartStepStarter<kStartO14, PartStepLinkedBlock>));

}  // namespace step_runs
}  // namespace
}  // namespace orvane::module
