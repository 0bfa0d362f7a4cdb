// The three-pattern unit's part motions: 20-pool tasks that send one of its
// part records out or take it back in by stepping the record's pose word one
// unit every second frame up or down to an end pose. A motion runs only while
// the record's state word holds the state its starter set (1 out, 2 in);
// another routine that changes the state ends the motion at once, pose as it
// stands. Some motions settle the record at their end (its state and two of
// its words); the others leave it in their state.
#include <cstdint>

#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace trio_part_motions {

// The unit's part records, 88 bytes each from this work-area offset.
constexpr uint32_t kPartRecords = 0x7654, kPartRecordSize = 88;

struct PartRecord {
  be<int32_t> pose;
  uint8_t others_4[44];
  be<int32_t> word_48;
  be<int32_t> word_52;
  uint8_t others_56[12];
  be<int32_t> state;
  uint8_t others_72[4];
  be<int32_t> out;
  uint8_t others_80[8];
};
XRT_CHECK_OFFSET(PartRecord, word_48, 48);
XRT_CHECK_OFFSET(PartRecord, state, 68);
XRT_CHECK_OFFSET(PartRecord, out, 76);
XRT_CHECK_SIZE(PartRecord, kPartRecordSize);

// The motion's task memory: the first 16 bytes are used; the motions of
// records 0 and 1 take 36 bytes.
template <uint32_t kSize>
struct MotionBlock {
  uint8_t unused_0[4];
  be<uint32_t> record;
  be<int32_t> tick;    // counts down; a step when it goes below 0
  be<int32_t> reload;  // and then starts again from here
  uint8_t unused_16[kSize - 16];
};
XRT_CHECK_OFFSET(MotionBlock<16>, reload, 12);
XRT_CHECK_SIZE(MotionBlock<16>, 16);
XRT_CHECK_SIZE(MotionBlock<36>, 36);

constexpr int32_t kOutState = 1, kInState = 2;
// A tick and reload of 1: a step on every second frame.
constexpr int32_t kStepEvery = 1;
constexpr int32_t kSettledWord = 256;

// What a step does to its record at the end pose: the state it leaves (or
// none), and which of the words +48 and +52 become 256.
enum class Settle : uint8_t { kNothing, kState, kStateAnd48, kStateAnd48And52 };

// A motion's per-frame step. It finds its record through its task memory,
// so the motions of two records share one step.
struct Step {
  int32_t state;     // the state it runs in
  int32_t step;      // +1 out, -1 in
  int32_t end_pose;  // a rising pose stops on reaching it; a falling one on
                     // reaching it or passing below, and is stored as 0
  int32_t settled_state;
  Settle settle;
  uint32_t memory;  // bytes of task memory
  CodeSymbol routine;
};

constexpr Step kOut01{kOutState, 1, 10, 3, Settle::kStateAnd48, 36, sym::PartMotionOutStep01};
constexpr Step kIn01{kInState, -1, 0, 0, Settle::kStateAnd48And52, 36, sym::PartMotionInStep01};
// Part 2 goes out with a falling pose that ends below 0, and in with a
// rising one.
constexpr Step kOut2{kOutState, -1, -1, 0, Settle::kNothing, 16, sym::PartMotionOutStep2};
constexpr Step kIn2{kInState, 1, 7, 0, Settle::kState, 16, sym::PartMotionInStep2};
constexpr Step kOut3{kOutState, 1, 10, 0, Settle::kNothing, 16, sym::PartMotionOutStep3};
constexpr Step kIn3{kInState, -1, 0, 0, Settle::kState, 16, sym::PartMotionInStep3};
constexpr Step kOut1213{kOutState, 1, 11, 0, Settle::kNothing, 16, sym::PartMotionOutStep1213};
constexpr Step kIn1213{kInState, -1, 0, 0, Settle::kState, 16, sym::PartMotionInStep1213};

// A motion's starter: its record and step; the motions of records 0 and 1
// also set the record's +76 to 1.
struct Motion {
  uint32_t record;
  const Step& step;
  bool marks_out;
};

constexpr Motion kA0{0, kOut01, true}, kA1{1, kOut01, true}, kB0{0, kIn01, true}, kB1{1, kIn01, true};
constexpr Motion kA2{2, kOut2, false}, kB2{2, kIn2, false}, kA3{3, kOut3, false}, kB3{3, kIn3, false};
constexpr Motion kA12{12, kOut1213, false}, kA13{13, kOut1213, false};
constexpr Motion kB12{12, kIn1213, false}, kB13{13, kIn1213, false};

gp<PartRecord> RecordOf(gp<ObjectRecord> owner, uint32_t k) {
  return gp<PartRecord>(owner->work_address.get() + kPartRecords + kPartRecordSize * k);
}

template <const Motion& kMotion>
uint32_t StartMotion(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  using Block = MotionBlock<kMotion.step.memory>;
  return StartWorker<Block>(TaskRun(c, owner.address(), manager, handle), kMotion.step.routine, [&](gp<Block> m) {
    const gp<PartRecord> record = RecordOf(owner, kMotion.record);
    m->record = record.address();
    m->tick = kStepEvery;
    m->reload = kStepEvery;
    record->state = kMotion.step.state;
    if (kMotion.marks_out) record->out = 1;
  });
}

template <const Step& kStep>
uint32_t StepMotion(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  using Block = MotionBlock<kStep.memory>;
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> m) -> uint32_t {
    PartRecord& record = *gp<PartRecord>(m->record.get());
    if (record.state.get() != kStep.state) return run.End();
    m->tick = xrt::kit::SubWrap(m->tick.get(), 1);
    if (m->tick.get() >= 0) return 1;
    m->tick = m->reload.get();
    const int32_t pose = xrt::kit::AddWrap(record.pose.get(), kStep.step);
    if (kStep.step > 0 ? pose < kStep.end_pose : pose > kStep.end_pose) {
      record.pose = pose;
      return 1;
    }
    record.pose = kStep.step > 0 ? kStep.end_pose : 0;
    if (kStep.settle != Settle::kNothing) record.state = kStep.settled_state;
    if (kStep.settle == Settle::kStateAnd48 || kStep.settle == Settle::kStateAnd48And52) {
      record.word_48 = kSettledWord;
    }
    if (kStep.settle == Settle::kStateAnd48And52) record.word_52 = kSettledWord;
    return run.End();
  });
}

}  // namespace trio_part_motions
}  // namespace

using namespace trio_part_motions;

XRT_GUEST_ROUTINE(sym::PartMotionA0, StartMotion<kA0>);
XRT_GUEST_ROUTINE(sym::PartMotionA1, StartMotion<kA1>);
XRT_GUEST_ROUTINE(sym::PartMotionA2, StartMotion<kA2>);
XRT_GUEST_ROUTINE(sym::PartMotionA3, StartMotion<kA3>);
XRT_GUEST_ROUTINE(sym::PartMotionA12, StartMotion<kA12>);
XRT_GUEST_ROUTINE(sym::PartMotionA13, StartMotion<kA13>);
XRT_GUEST_ROUTINE(sym::PartMotionB0, StartMotion<kB0>);
XRT_GUEST_ROUTINE(sym::PartMotionB1, StartMotion<kB1>);
XRT_GUEST_ROUTINE(sym::PartMotionB2, StartMotion<kB2>);
XRT_GUEST_ROUTINE(sym::PartMotionB3, StartMotion<kB3>);
XRT_GUEST_ROUTINE(sym::PartMotionB12, StartMotion<kB12>);
XRT_GUEST_ROUTINE(sym::PartMotionB13, StartMotion<kB13>);
XRT_GUEST_ROUTINE(sym::PartMotionOutStep01, StepMotion<kOut01>);
XRT_GUEST_ROUTINE(sym::PartMotionInStep01, StepMotion<kIn01>);
XRT_GUEST_ROUTINE(sym::PartMotionOutStep2, StepMotion<kOut2>);
XRT_GUEST_ROUTINE(sym::PartMotionInStep2, StepMotion<kIn2>);
XRT_GUEST_ROUTINE(sym::PartMotionOutStep3, StepMotion<kOut3>);
XRT_GUEST_ROUTINE(sym::PartMotionInStep3, StepMotion<kIn3>);
XRT_GUEST_ROUTINE(sym::PartMotionOutStep1213, StepMotion<kOut1213>);
XRT_GUEST_ROUTINE(sym::PartMotionInStep1213, StepMotion<kIn1213>);

}  // namespace orvane::module
