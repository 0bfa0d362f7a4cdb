#pragma once
// Fixture of the phase cycles' tests: an owner object with a work area and
// a task manager whose 5-pool runs the cycle under the module's own task
// tick, and recording doubles at the routines of the other subsystems that
// the cycles start and call.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class PhaseCycleTest : public ModuleTest {
 protected:
  // A task, a main-task restart or an object that the cycle started, with
  // the frame on which it did and the first words of its parameter block.
  struct Started {
    int frame;
    uint32_t routine;  // the started routine, or the object type
    std::vector<uint32_t> words;
    uint32_t handle = 0;
    bool given_block = false;  // a task started with a parameter block (not 0)
  };

  explicit PhaseCycleTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    owner_ = Addr(sym::ObjectTable) + 2 * kObjectRecordSize;
    Poke<uint32_t>(owner_, 1);
    // Room for the largest owner whose cycles run here: the three-phase
    // core's work area (a write past the block would fault where the
    // heap commits only what it hands out).
    work_ = Alloc(kOwnerWorkBytes);
    Poke<uint32_t>(owner_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_, 0u);
    for (CodeSymbol symbol : {sym::StartTask20, sym::StartTask30}) {
      RegisterRoutine(ThisImage(), symbol, [this](PPCContext& ctx, uint8_t*) {
        const uint32_t handle = next_handle_++;
        tasks_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 4), handle,
                          ctx.r5 != 0});
        ctx.r3 = handle;
      });
    }
    RegisterRoutine(ThisImage(), sym::HasRunningTask30, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = running_.count(static_cast<uint32_t>(ctx.r4)) ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& ctx, uint8_t*) {
      moves_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 3)});
      Manager()->main.routine = static_cast<uint32_t>(ctx.r4);
    });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words = {static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)};
      for (uint32_t w : Block(static_cast<uint32_t>(ctx.r6), 11)) words.push_back(w);
      objects_.push_back({frame_, static_cast<uint32_t>(ctx.r3), words});
      ctx.r3 = 0;
    });
    for (CodeSymbol symbol : {sym::KillTask30, sym::PushSoundCommand}) RegisterRoutine(ThisImage(), symbol);
  }

  gp<TaskManager> Manager() { return gp<TaskManager>(manager_); }
  uint32_t StartCycle(CodeSymbol first_init) { return Call<uint32_t>(sym::StartTask5, manager_, Addr(first_init), 0u); }
  // One frame of the owner's task tick.
  void Frame() {
    ++frame_;
    Call(sym::RunTasks, owner_, manager_);
    SetWord(sym::StageFrameCounter, WordAt(sym::StageFrameCounter) + 1);
  }
  // Lets the mover come to rest at its holding routine.
  void Arrive(CodeSymbol resting_routine) { Manager()->main.routine = Addr(resting_routine); }
  // The routines the running 5-pool records hold.
  std::vector<uint32_t> Pool5Routines() {
    std::vector<uint32_t> out;
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0) out.push_back(r.routine);
    }
    return out;
  }
  // The task memory of the running 5-pool task with `routine`.
  template <typename Block>
  gp<Block> BlockOf(CodeSymbol routine) {
    for (const TaskRecord& r : Manager()->pool5) {
      if (r.state.get() != 0 && r.routine.get() == Addr(routine)) return gp<Block>(r.memory.address.get());
    }
    return gp<Block>(0u);
  }
  // The module seed after `steps` draws from `seed`.
  static uint32_t SeedAfter(uint32_t seed, uint32_t steps) {
    for (uint32_t i = 0; i < steps; ++i) seed = seed * 1103515245u + 12345u;
    return seed;
  }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // The arguments of the recorded calls of `symbol`, r3 upward.
  std::vector<std::vector<uint32_t>> ArgumentsOf(CodeSymbol symbol, uint32_t count) const {
    std::vector<std::vector<uint32_t>> out;
    for (const auto& call : CallsOf(symbol)) {
      std::vector<uint32_t> args;
      for (uint32_t i = 0; i < count; ++i) args.push_back(static_cast<uint32_t>(call.r[i]));
      out.push_back(args);
    }
    return out;
  }
  std::vector<uint32_t> Block(uint32_t address, uint32_t words) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < words; ++i) out.push_back(address ? Peek<uint32_t>(address + 4 * i) : 0);
    return out;
  }
  std::vector<Started> TasksOf(CodeSymbol routine) const {
    std::vector<Started> out;
    for (const Started& s : tasks_) {
      if (s.routine == const_cast<PhaseCycleTest*>(this)->Addr(routine)) out.push_back(s);
    }
    return out;
  }
  // Frames until `done` holds, at most `limit`.
  template <typename Done>
  int RunUntil(Done done, int limit = 5000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return frame_;
      Frame();
    }
    return -1;
  }
  // Keeps the first task started with `held` running for `frames` frames
  // and then lets it end: how many frames after its end the first task with
  // `next` starts, or -1 when that one started while `held` still ran.
  int FramesAfterEnd(CodeSymbol held, CodeSymbol next, int frames) {
    RunUntil([&] { return !TasksOf(held).empty(); });
    const uint32_t handle = TasksOf(held)[0].handle;
    running_.insert(handle);
    for (int i = 0; i < frames; ++i) Frame();
    if (!TasksOf(next).empty()) return -1;
    running_.erase(handle);
    const int ended = frame_;
    RunUntil([&] { return !TasksOf(next).empty(); });
    return TasksOf(next)[0].frame - ended;
  }
  // Fills the guest stack below the current frame with a pattern.
  void SoilStack() {
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xDEADBEEF);
  }

  static constexpr uint32_t kOwnerWorkBytes = 51200;
  uint32_t owner_ = 0, work_ = 0, manager_ = 0;
  int frame_ = 0;
  uint32_t next_handle_ = 100;
  std::set<uint32_t> running_;
  std::vector<Started> tasks_, moves_, objects_;
};

}  // namespace orvane::module
