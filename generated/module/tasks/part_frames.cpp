// The part frame runs of the composite enemy with the tinted picture A: a
// starter puts one part into a state and points a worker at it; the worker
// steps the part's frame at a fixed period and, at the end of its run,
// leaves the part in a follow-up state. A worker ends at once when anything
// else has changed its part's state, so a newer animation on the same part
// replaces an older one.
#include "generated/module/enemies/tinted_unit_a.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::part_frames {
namespace {

struct PartFrameBlock {
  be<uint32_t> unused_0;
  be<uint32_t> frame_part;  // the UnitPartRecord
  be<int32_t> frame_countdown;
  be<int32_t> frame_period;
};
XRT_CHECK_SIZE(PartFrameBlock, 16);

// A worker: the state it runs in, its step, the frame that ends a rising
// run (a falling run ends at 0), and the frame and state it leaves.
struct PartFrameRun {
  int32_t state;
  int32_t step;  // +1 or -1
  int32_t end;
  int32_t final_frame;
  int32_t follow_up;
  bool signals;  // the end also raises the work area's part signal
  bool slows;    // the frames after 8 and after 11 last one frame longer each
};

//                                state step end final follow-up signals slows
constexpr PartFrameRun kFrameRunA{6, +1, 8, 0, 7, false, false};
constexpr PartFrameRun kFrameRunB{4, +1, 16, 0, 5, false, false};
constexpr PartFrameRun kFrameRunC{4, +1, 16, 0, 0, false, false};
constexpr PartFrameRun kFrameRunD{3, +1, 4, 0, 0, false, false};
constexpr PartFrameRun kFrameRunE{1, +1, 8, 0, 2, false, false};
constexpr PartFrameRun kFrameRunF{1, +1, 23, 23, 2, false, false};
constexpr PartFrameRun kFrameRunG{1, +1, 15, 15, 2, false, false};
constexpr PartFrameRun kFrameRunH{5, -1, 0, 0, 2, false, false};
constexpr PartFrameRun kFrameRunI{3, +1, 11, 11, 4, false, false};
constexpr PartFrameRun kFrameRunJ{3, -1, 0, 0, 0, false, false};
constexpr PartFrameRun kFrameRunK{1, +1, 11, 11, 2, true, false};
constexpr PartFrameRun kFrameRunL{1, +1, 15, 15, 2, false, true};

template <const PartFrameRun& R>
uint32_t PartFrameRunTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartFrameBlock>(run, [&](gp<PartFrameBlock> b) -> uint32_t {
    const gp<UnitPartRecord> part(b->frame_part.get());
    if (part->anim_state.get() != R.state) return run.End();

    const int32_t countdown = SubWrap(b->frame_countdown.get(), 1);
    b->frame_countdown = countdown;
    if (countdown > 0) return 1;

    const int32_t frame = part->anim_frame.get();
    int32_t reload = b->frame_period.get();
    if constexpr (R.slows) reload += (frame > 8 ? 1 : 0) + (frame > 11 ? 1 : 0);
    b->frame_countdown = reload;

    const int32_t next = AddWrap(frame, R.step);
    part->anim_frame = next;
    if (R.step > 0 ? next < R.end : next > 0) return 1;

    part->anim_frame = R.final_frame;
    part->anim_state = R.follow_up;
    if constexpr (R.signals) TintedUnitAWorkOf(owner)->part_signal = 1;
    return run.End();
  });
}

// When a starter puts its part back at frame 0, by the part's state before.
enum class FrameReset : uint8_t { kUnlessSameState, kFromState2, kFromState0 };

// The owner's sound choice picks the voice of the run's cue; other values
// start the run silently.
enum class FrameSound : uint8_t { kNone, kBySoundSelect };

struct PartFrameStarter {
  uint32_t part;
  FrameReset reset;
  int32_t state;
  int32_t period;
  const CodeSymbol* worker;
  FrameSound sound;
};

constexpr CodeSymbol kFrameWorkerA = sym::PartFrameRunA, kFrameWorkerB = sym::PartFrameRunB,
                     kFrameWorkerC = sym::PartFrameRunC, kFrameWorkerD = sym::PartFrameRunD,
                     kFrameWorkerE = sym::PartFrameRunE, kFrameWorkerF = sym::PartFrameRunF,
                     kFrameWorkerG = sym::PartFrameRunG, kFrameWorkerH = sym::PartFrameRunH,
                     kFrameWorkerI = sym::PartFrameRunI, kFrameWorkerJ = sym::PartFrameRunJ,
                     kFrameWorkerK = sym::PartFrameRunK, kFrameWorkerL = sym::PartFrameRunL;

using enum FrameReset;
//                                    part reset             state period worker sound
constexpr PartFrameStarter kFrameStartA{22, kUnlessSameState, 6, 3, &kFrameWorkerA, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartB{22, kUnlessSameState, 4, 3, &kFrameWorkerB, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartC{22, kUnlessSameState, 4, 2, &kFrameWorkerC, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartD{22, kUnlessSameState, 3, 2, &kFrameWorkerD, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartE{22, kUnlessSameState, 1, 2, &kFrameWorkerE, FrameSound::kBySoundSelect};
constexpr PartFrameStarter kFrameStartF{4, kUnlessSameState, 1, 2, &kFrameWorkerF, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartG{0, kUnlessSameState, 1, 2, &kFrameWorkerK, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartH{2, kUnlessSameState, 1, 2, &kFrameWorkerG, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartI{1, kUnlessSameState, 1, 2, &kFrameWorkerG, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartJ{18, kFromState2, 5, 2, &kFrameWorkerH, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartK{18, kFromState2, 3, 2, &kFrameWorkerI, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartL{14, kFromState0, 1, 1, &kFrameWorkerL, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartM{13, kFromState0, 1, 1, &kFrameWorkerL, FrameSound::kNone};
// N and O are the four-attack loop's close and open sequences of part 7
// (StartCloseSequenceC and StartOpenSequenceC, which keep their handles and
// wait for them to end): the same part record, the same reset from state 0,
// state, period and run. The loop is a routine of the first task-routine
// family, not of the second as the starters' own list of callers has it;
// a second caller family would not make them two routines, so one body
// serves both names.
constexpr PartFrameStarter kFrameStartN{7, kFromState0, 3, 2, &kFrameWorkerJ, FrameSound::kNone};
constexpr PartFrameStarter kFrameStartO{7, kFromState0, 1, 2, &kFrameWorkerG, FrameSound::kNone};

bool ResetsFrame(FrameReset reset, int32_t current, int32_t state) {
  switch (reset) {
    case kUnlessSameState:
      return current != state;
    case kFromState2:
      return current == 2;
    case kFromState0:
      return current == 0;
  }
  return false;
}

constexpr uint32_t kFrameCue = 6;

template <const PartFrameStarter& S>
uint32_t PartFrameStarterTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return StartWorker<PartFrameBlock>(run, *S.worker, [&](gp<PartFrameBlock> b) {
    const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
    const gp<UnitPartRecord> part = TintedUnitAPart(work, S.part);
    b->frame_part = part.address();

    if (ResetsFrame(S.reset, part->anim_state.get(), S.state)) part->anim_frame = 0;

    part->anim_state = S.state;
    b->frame_period = S.period;
    b->frame_countdown = S.period;

    if constexpr (S.sound == FrameSound::kBySoundSelect) {
      const int32_t select = work->sound_select.get();
      if (select == 0) c.Call(sym::PushSoundCommand, kFrameCue, 216u, 125u, 254u);
      if (select == 1) c.Call(sym::PushSoundCommand, kFrameCue, 215u, 125u, 254u);
    }
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::PartFrameRunA, PartFrameRunTask<kFrameRunA>);
XRT_GUEST_ROUTINE(sym::PartFrameRunB, PartFrameRunTask<kFrameRunB>);
XRT_GUEST_ROUTINE(sym::PartFrameRunC, PartFrameRunTask<kFrameRunC>);
XRT_GUEST_ROUTINE(sym::PartFrameRunD, PartFrameRunTask<kFrameRunD>);
XRT_GUEST_ROUTINE(sym::PartFrameRunE, PartFrameRunTask<kFrameRunE>);
XRT_GUEST_ROUTINE(sym::PartFrameRunF, PartFrameRunTask<kFrameRunF>);
XRT_GUEST_ROUTINE(sym::PartFrameRunG, PartFrameRunTask<kFrameRunG>);
XRT_GUEST_ROUTINE(sym::PartFrameRunGTwin, PartFrameRunTask<kFrameRunG>);
XRT_GUEST_ROUTINE(sym::PartFrameRunH, PartFrameRunTask<kFrameRunH>);
XRT_GUEST_ROUTINE(sym::PartFrameRunI, PartFrameRunTask<kFrameRunI>);
XRT_GUEST_ROUTINE(sym::PartFrameRunJ, PartFrameRunTask<kFrameRunJ>);
XRT_GUEST_ROUTINE(sym::PartFrameRunJTwin, PartFrameRunTask<kFrameRunJ>);
XRT_GUEST_ROUTINE(sym::PartFrameRunK, PartFrameRunTask<kFrameRunK>);
XRT_GUEST_ROUTINE(sym::PartFrameRunL, PartFrameRunTask<kFrameRunL>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterA, PartFrameStarterTask<kFrameStartA>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterB, PartFrameStarterTask<kFrameStartB>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterC, PartFrameStarterTask<kFrameStartC>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterD, PartFrameStarterTask<kFrameStartD>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterE, PartFrameStarterTask<kFrameStartE>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterF, PartFrameStarterTask<kFrameStartF>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterG, PartFrameStarterTask<kFrameStartG>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterH, PartFrameStarterTask<kFrameStartH>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterI, PartFrameStarterTask<kFrameStartI>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterJ, PartFrameStarterTask<kFrameStartJ>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterK, PartFrameStarterTask<kFrameStartK>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterL, PartFrameStarterTask<kFrameStartL>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterM, PartFrameStarterTask<kFrameStartM>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterN, PartFrameStarterTask<kFrameStartN>);
XRT_GUEST_ROUTINE(sym::PartFrameStarterO, PartFrameStarterTask<kFrameStartO>);

}  // namespace orvane::module::part_frames
