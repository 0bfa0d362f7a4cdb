#pragma once
// The attack steps' fixture: an owner with a work area the test fills, one
// block of task memory that every task gets (dirty, as the heap leaves it),
// doubles for the task manager, the aim and the random draws, and a log of
// every bullet, listed object and part task a step starts, with the
// worker's run it came on and the block it was handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace attack_step_tests {

using Ints = std::vector<int32_t>;

// What the task memory holds before a starter writes it.
inline constexpr uint32_t kDirty = 0xABABABAB;
inline constexpr int32_t kDirtyWord = static_cast<int32_t>(kDirty);

struct Logged {
  int run;
  uint32_t routine;
  Ints args;   // the arguments in order, the parameter area's too
  Ints block;  // the words of the template or parameter block handed over
};

inline Ints Every(int first, int gap, int count) {
  Ints out;
  for (int i = 0; i < count; ++i) out.push_back(first + gap * i);
  return out;
}
inline Ints Join(std::initializer_list<Ints> parts) {
  Ints out;
  for (const Ints& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class AttackStepTest : public ModuleTest {
 protected:
  static constexpr uint32_t kHandle = 7;
  static constexpr uint32_t kManager = 0x100;  // only handed on to the doubles
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit AttackStepTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    owner_ = Alloc(2400);
    work_ = Alloc(26500);
    Poke<uint32_t>(owner_ + 2304, work_);
    block_ = Alloc(kBlockBytes);
    std::memset(gp<uint8_t>(block_).get(), 0xAB, kBlockBytes);
    parameters_ = Alloc(80);
    SetWord(sym::GameBlockPointer, Alloc(2048));
    SetWord(sym::RandomSeed, kSeed);
    SetByte(true);
    aim_ = [](int32_t x, int32_t y) { return static_cast<uint32_t>(3 * (x >> 16) + (y >> 16)) & 511; };

    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = no_memory_ ? 0 : block_; });
    RegisterRoutine(ThisImage(), sym::GetTaskWord30,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = stop_from_ > 0 && run_ >= stop_from_ ? 1 : 0; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = aim_(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5));
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& ctx, uint8_t*) {
      draws_asked_.push_back(static_cast<int32_t>(ctx.r3));
      uint32_t value = 0;
      if (!draws_.empty()) {
        value = draws_.front();
        draws_.pop_front();
      }
      ctx.r3 = value;
    });
    for (CodeSymbol s : {sym::SetTaskRoutine30, sym::KillTask30}) RegisterRoutine(ThisImage(), s);
    Log(sym::FireEnemyBullet, 9);
    Log(sym::FireEnemyBulletAlt, 11);
    Log(sym::FireEnemyBulletChecked, 7);
    Log(sym::FireEnemyBulletBasic, 7, 6, 18);
    Log(sym::FireEnemyBulletKind2, 9, 8, 18);
    Log(sym::StartListedObject, 4, 3, 11);
    Log(sym::StartTask20, 3);
  }

  void SetByte(bool set) { GameBlock::Current(Guest())->fire_anywhere = set ? 1 : 0; }

  // Calls `starter` with the parameter words, as the task's first run.
  uint32_t Start(CodeSymbol starter, const Ints& words = {}) {
    for (uint32_t i = 0; i < 20; ++i) Poke<int32_t>(parameters_ + 4 * i, i < words.size() ? words[i] : 0);
    return Call<uint32_t>(starter, owner_, kManager, kHandle, parameters_);
  }
  // Runs the worker from run 1 until it returns 0 (that run) or `limit`
  // runs have passed (0); `each` runs before every run.
  int RunWorker(
      CodeSymbol worker, int limit, const std::function<void(int)>& each = [](int) {}) {
    for (run_ = 1; run_ <= limit; ++run_) {
      each(run_);
      if (Call<uint32_t>(worker, owner_, kManager, kHandle) == 0) return run_;
    }
    return 0;
  }

  // The log of one routine (of one kind or type, for the bullets and
  // objects).
  std::vector<Logged> Of(CodeSymbol routine, int32_t kind = -1) const {
    std::vector<Logged> out;
    for (const Logged& l : log_) {
      if (l.routine != ThisImage().Address(routine)) continue;
      // A listed object's type comes first, a bullet's kind after its owner.
      const bool object = l.routine == ThisImage().Address(sym::StartListedObject);
      const int32_t of_kind = object ? l.args[0] : l.args[1];
      if (kind < 0 || of_kind == kind) out.push_back(l);
    }
    return out;
  }
  // The runs on which `routine` was called, each once.
  Ints Runs(CodeSymbol routine, int32_t kind = -1) const {
    Ints out;
    for (const Logged& l : Of(routine, kind)) {
      if (out.empty() || out.back() != l.run) out.push_back(l.run);
    }
    return out;
  }
  // The part tasks started, by starter.
  Ints PartTaskRuns(CodeSymbol starter) const {
    Ints out;
    for (const Logged& l : Of(sym::StartTask20)) {
      if (static_cast<uint32_t>(l.args[1]) == ThisImage().Address(starter)) out.push_back(l.run);
    }
    return out;
  }

  int32_t BlockWord(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  uint32_t Target() { return Peek<uint32_t>(owner_ + 8); }
  void SetTarget(uint32_t target) { Poke<uint32_t>(owner_ + 8, target); }
  static uint32_t SeedAfter(uint32_t seed, uint32_t steps) {
    for (uint32_t i = 0; i < steps; ++i) seed = seed * 1103515245u + 12345u;
    return seed;
  }
  // Leaves garbage on the guest stack below the current frame, where the
  // steps build their blocks.
  void DirtyStack() {
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }
  // The words of a logged block other than those at `set`: all must be 0.
  static void ExpectZeroBut(const Ints& block, std::initializer_list<uint32_t> set) {
    for (uint32_t i = 0; i < block.size(); ++i) {
      if (std::find(set.begin(), set.end(), i) != set.end()) continue;
      EXPECT_EQ(block[i], 0) << "word " << i;
    }
  }

  static constexpr uint32_t kBlockBytes = 128;
  uint32_t owner_ = 0, work_ = 0, block_ = 0, parameters_ = 0;
  bool no_memory_ = false;
  int stop_from_ = 0;  // the task word reads 1 from this run on
  int run_ = 0;
  std::function<uint32_t(int32_t, int32_t)> aim_;
  std::deque<uint32_t> draws_;  // what RandomInt returns, 0 once used up
  Ints draws_asked_;            // the n of every RandomInt call
  std::vector<Logged> log_;

 private:
  // A double that logs `args` arguments and, when `block_arg` is given, the
  // first `block_words` words of the block that argument points at.
  void Log(CodeSymbol routine, int args, int block_arg = -1, uint32_t block_words = 0) {
    RegisterRoutine(ThisImage(), routine, [this, routine, args, block_arg, block_words](PPCContext& ctx, uint8_t* b) {
      Logged l{run_, ThisImage().Address(routine), {}, {}};
      for (int i = 0; i < args; ++i) {
        l.args.push_back(static_cast<int32_t>(xrt::kit::detail::ReadPosition(ctx, b, static_cast<unsigned>(i))));
      }
      if (block_arg >= 0) {
        const uint32_t at = static_cast<uint32_t>(l.args[static_cast<size_t>(block_arg)]);
        for (uint32_t i = 0; i < block_words; ++i) l.block.push_back(Peek<int32_t>(at + 4 * i));
      }
      log_.push_back(l);
      ctx.r3 = 0;
    });
  }
};

// The fixture under one library's descriptor, a row per library.
class AttackStepBuildTest : public AttackStepTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AttackStepBuildTest() : AttackStepTest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
};

}  // namespace attack_step_tests
}  // namespace orvane::module
