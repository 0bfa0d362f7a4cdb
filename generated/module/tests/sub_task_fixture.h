#pragma once
// The attack sub-tasks' fixture: an owner with a work area whose trail and
// anchor are set, the player-state byte, and doubles that log every call
// as (worker frame, routine, arguments).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/composite_task_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace sub_task_tests {

using Args = std::vector<int32_t>;

// The trail the body's layout would leave: segment j at (10 + j, 100 + 10 j)
// pixels, direction 300 + j; the head's anchor at (50, 60).
inline int32_t SegX(int32_t j) { return (10 + j) * kPx; }
inline int32_t SegY(int32_t j) { return (100 + 10 * j) * kPx; }
constexpr int32_t kAnchorX = 50 * kPx, kAnchorY = 60 * kPx;
// The aim the double gives from (x, y): different for every point used.
inline int32_t Aim(int32_t x, int32_t y) { return (3 * (x >> 16) + (y >> 16)) & 511; }
inline int32_t AimAt(int32_t j) { return Aim(SegX(j), SegY(j)); }

// A call a double received: the worker frame it came on and its arguments
// (a listed object's spawn block words and a bullet template's words after
// them).
struct Logged {
  int frame;
  uint32_t routine;
  Args args;
};

class SubTaskTest : public CompositeOwnerTest {
 protected:
  explicit SubTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeOwnerTest(build) {
    area_ = Alloc(10240);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_ + 8, kAnchorX);
    Poke<int32_t>(area_ + 12, kAnchorY);
    for (int32_t j = 0; j < 21; ++j) {
      Poke<int32_t>(Segment(j), SegX(j));
      Poke<int32_t>(Segment(j) + 4, SegY(j));
      Poke<int32_t>(Segment(j) + 8, 300 + j);
    }
    state_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, state_);
    SetPlayers(true);

    Record(sym::FireEnemyBullet, 9);
    Record(sym::FireEnemyBulletVariant6, 11);
    Record(sym::FireEnemyBulletKind2, 9, [this](Logged& l) {
      for (uint32_t i = 0; i < 18; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[8]) + 4 * i));
    });
    Record(sym::StartListedObject, 4, [this](Logged& l) {
      for (uint32_t i = 0; i < 11; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[3]) + 4 * i));
      if (after_spawn_) after_spawn_();
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::AimAtTargetPlayer),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)}});
      ctx.r3 = static_cast<uint32_t>(Aim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
    });
  }

  // A sine table whose entries all differ: 1000 a - 256000, negative below
  // 256.
  static int32_t Sin(uint32_t a) { return 1000 * static_cast<int32_t>(a & 511) - 256000; }
  static int32_t Cos(uint32_t a) { return Sin(a + 128); }
  void SetRampSine() {
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);
  }

  uint32_t Segment(int32_t j) const { return area_ + 9628 + 20 * static_cast<uint32_t>(j); }
  void SetPlayers(bool set) { Poke<uint8_t>(state_ + 144, set ? 1 : 0); }
  void SetSeed(uint32_t seed) { SetWord(sym::RandomSeed, seed); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  static uint32_t SeedAfter(uint32_t seed, int draws) {
    HostSeed s{seed};
    for (int i = 0; i < draws; ++i) s.Next();
    return s.seed;
  }

  // A double at `routine` that logs its first `args` arguments, then lets
  // `more` add to the row.
  template <typename More = void (*)(Logged&)>
  void Record(
      CodeSymbol routine, int args, More more = [](Logged&) {}) {
    RegisterRoutine(ThisImage(), routine, [this, routine, args, more](PPCContext& ctx, uint8_t* b) {
      Logged l{frame_, Addr(routine), {}};
      for (int i = 0; i < args; ++i) {
        l.args.push_back(static_cast<int32_t>(xrt::kit::detail::ReadPosition(ctx, b, static_cast<unsigned>(i))));
      }
      more(l);
      log_.push_back(l);
      ctx.r3 = 0;
    });
  }
  std::vector<Logged> Of(CodeSymbol routine) const {
    std::vector<Logged> out;
    for (const Logged& l : log_) {
      if (l.routine == ThisImage().Address(routine)) out.push_back(l);
    }
    return out;
  }

  // Starts `starter` on the 30-pool with the parameter words and runs its
  // first frame; the frames after it are the worker's, counted from 1.
  uint32_t Launch(CodeSymbol starter, std::vector<uint32_t> words = {}) {
    const uint32_t block = Alloc(80);
    for (uint32_t i = 0; i < words.size(); ++i) Poke<uint32_t>(block + 4 * i, words[i]);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(starter), block);
    EXPECT_NE(handle, 0u);
    starter_result_ = Run(handle);
    frame_ = 0;
    return handle;
  }
  // The seed the starter tests launch with.
  static constexpr uint32_t kStarterSeed = 4321;
  // Launches `starter` on a dirty block of task memory, with the byte as
  // `players` says and the owner's target player `target`, and checks its
  // frame: it returns 1, switches to `worker`, flips the target player and
  // draws `draws` times. The task's handle.
  uint32_t LaunchStarter(CodeSymbol starter, CodeSymbol worker, const std::vector<uint32_t>& params, bool players,
                         uint32_t target, int draws) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    SetPlayers(players);
    Poke<uint32_t>(object_ + 8, target);
    SetSeed(kStarterSeed);
    const uint32_t handle = Launch(starter, params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1 - target);
    EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, draws));
    return handle;
  }
  uint32_t Record30(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord30, manager_, handle); }
  uint32_t Run(uint32_t handle) {
    const uint32_t record = Record30(handle);
    EXPECT_NE(record, 0u);
    if (record == 0) return 0;
    ++frame_;
    GuestContext c = Guest();
    return c.Call<uint32_t>(Peek<uint32_t>(record + offsetof(TaskRecord, routine)), object_, manager_, handle,
                            record + offsetof(TaskRecord, parameters));
  }
  // Runs the worker until it returns 0; that frame, or 0 within `limit`.
  int RunToEnd(uint32_t handle, int limit = 3000) {
    while (frame_ < limit) {
      if (Run(handle) == 0) return frame_;
    }
    return 0;
  }
  // Frames of the owner's whole task manager, counted from 1.
  void RunFrames(int frames) {
    for (frame_ = 1; frame_ <= frames; ++frame_) Frame();
  }
  uint32_t Block(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, 0u); }
  int32_t BlockWord(uint32_t handle, uint32_t offset) { return Peek<int32_t>(Block(handle) + offset); }
  // The parameter words of the running 30-pool tasks of `routine`, in pool
  // order.
  std::vector<Args> TasksOf(CodeSymbol routine, uint32_t words) {
    std::vector<Args> out;
    for (uint32_t i = 0; i < 30; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool30) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) == 0 ||
          Peek<uint32_t>(record + offsetof(TaskRecord, routine)) != Addr(routine)) {
        continue;
      }
      Args w;
      for (uint32_t k = 0; k < words; ++k) w.push_back(Peek<int32_t>(record + 16 + 4 * k));
      out.push_back(w);
    }
    return out;
  }
  // Leaves a dirty block at the head of the task memory, which the next
  // block taken gets.
  static constexpr uint32_t kTaskMemoryGarbage = 0xDEADBEEF;
  void DirtyTaskMemory() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 120u);
    for (uint32_t i = 0; i < 32; ++i) Poke<uint32_t>(block + 4 * i, kTaskMemoryGarbage);
    Call<uint32_t>(sym::KillTask30, manager_, hog);
  }
  // Leaves garbage on the guest stack below the current frame.
  void DirtyStack() {
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }

  uint32_t area_ = 0, state_ = 0;
  int frame_ = 0;
  uint32_t starter_result_ = 0;
  std::vector<Logged> log_;
  std::function<void()> after_spawn_;
};

}  // namespace sub_task_tests
}  // namespace orvane::module
