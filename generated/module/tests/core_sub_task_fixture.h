#pragma once
// A composite core whose sub-tasks a test runs one frame at a time: the
// composite owner's task manager and spawn doubles over a work area as large
// as the cores', doubles at the spark and fade-channel services, and the
// spawn position of every pool object thrown.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/composite_task_fixture.h"

namespace orvane::module {

class CoreSubTaskTest : public CompositeTaskTest {
 protected:
  explicit CoreSubTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeTaskTest(build) {
    work_ = Alloc(kWorkSize);
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(work_, object_);
    Poke<uint32_t>(work_ + 24, manager_);
    for (CodeSymbol s : {sym::PushSoundCommandC, sym::SpawnParticleB, sym::ResumeControllerB, sym::StartFadeChannel,
                         sym::StopFadeChannel}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    }
    RegisterRoutine(ThisImage(), sym::SpawnPoolObject, [this](PPCContext& ctx, uint8_t*) {
      thrown_.push_back({Peek<int32_t>(Addr(sym::CreationWords)), Peek<int32_t>(Addr(sym::CreationWords) + 8)});
      ctx.r3 = 0;
      if (ring_full_) return;
      records_.push_back(Alloc(176));
      ctx.r3 = records_.back();
    });
  }

  // Runs the task until its routine returns 0 (at most `limit` runs); the
  // run that returned 0, or 0 when none did.
  int RunToEnd(uint32_t handle, int limit = 80) {
    for (int run = 1; run <= limit; ++run) {
      if (RunTask(handle) == 0) return run;
    }
    return 0;
  }
  // The task's block, as its worker fetches it.
  uint32_t BlockOf(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 0u); }
  // Leaves a dirty unit at the head of the task memory, which the next
  // block taken gets; its address.
  uint32_t DirtyTaskMemory() {
    const uint32_t hog = Start(sym::GuestReturnOne);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, hog, 16u);
    for (uint32_t i = 0; i < 16; ++i) Poke<uint32_t>(block + 4 * i, 0xDEADBEEF);
    Call<uint32_t>(sym::KillTask20, manager_, hog);
    return block;
  }
  // The seed after `draws` steps of the generator from `seed`.
  static uint32_t SeedAfter(uint32_t seed, int draws) {
    HostSeed s{seed};
    for (int i = 0; i < draws; ++i) s.Next();
    return s.seed;
  }

  static constexpr uint32_t kWorkSize = 26100;
  struct Thrown {
    int32_t x, y;
  };
  std::vector<Thrown> thrown_;
};

}  // namespace orvane::module
