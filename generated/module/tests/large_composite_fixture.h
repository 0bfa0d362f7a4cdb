#pragma once
// The large composite for the tests of its sub-tasks: a work area of the
// composite's size on the owner of the composite owner fixture, the game's
// sine table and block, and doubles at the spawners, the velocity setter,
// the sound ring, the aiming routine, the attachment routines and the
// colour-effect switches. The spawners hand out zeroed records, or 0 once
// `pools_full_` is set.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/composite_owner_fixture.h"
#include "generated/module/tests/composite_task_fixture.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

struct SpawnedRecord {
  uint32_t record;  // 0 when the pool was full
  uint32_t kind, depth;
  int32_t x, y;  // the creation words when it was asked for
};

class LargeCompositeTest : public CompositeOwnerTest {
 protected:
  static constexpr uint32_t kWorkSize = 36000;

  explicit LargeCompositeTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeOwnerTest(build) {
    work_ = Alloc(kWorkSize);
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(work_, object_);
    Poke<uint32_t>(work_ + 36, manager_);
    SetWord(sym::GameBlockPointer, game_block_);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(GameSine(a)), a);
    Spawner(sym::SpawnDelayedEffect, 160, movers_);
    Spawner(sym::SpawnPooledEffect, 64, particles_);
    Spawner(sym::SpawnParticleB, 64, sparks_);
    for (CodeSymbol s : {sym::SetVelocityFromAngle, sym::PushSoundCommandC, sym::DetachObjectEntry,
                         sym::SetPriorityEffectOn, sym::SetPriorityEffectOff, sym::SetPriorityEffectOffB}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::AttachObjectEntry, [this](PPCContext& c, uint8_t*) {
      std::vector<uint32_t> block;
      for (uint32_t i = 0; i < 9; ++i) block.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + 4 * i));
      attached_.push_back(block);
      c.r3 = attach_full_ ? 0 : ++serial_;
    });
  }

  void SetSeed(uint32_t seed) { SetWord(sym::RandomSeed, seed); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  uint32_t Ramp(uint32_t r) const { return work_ + 33020 + 88 * r; }
  uint32_t Part(uint32_t p) const { return work_ + 76 + 804 * p; }

  // A task whose block a routine outside these tasks filled: started at
  // `routine`, its block of `bytes` holding `words`.
  uint32_t StartWithBlock(CodeSymbol routine, uint32_t bytes, std::vector<uint32_t> words) {
    const uint32_t handle = Start(routine);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, bytes);
    EXPECT_NE(block, 0u);
    for (uint32_t i = 0; i < words.size(); ++i) Poke<uint32_t>(block + 4 * i, words[i]);
    return handle;
  }
  // Runs the task until it ends (at most `limit` runs); the number of runs.
  uint32_t RunsToEnd(uint32_t handle, uint32_t limit = 200) {
    for (uint32_t n = 1; n <= limit; ++n) {
      if (RunTask(handle) == 0) {
        EXPECT_FALSE(Running(handle));
        return n;
      }
    }
    ADD_FAILURE() << "the task did not end";
    return 0;
  }

  std::vector<SpawnedRecord> movers_, particles_, sparks_;
  bool pools_full_ = false, attach_full_ = false;
  uint32_t aim_ = 0, serial_ = 0;
  std::vector<std::vector<uint32_t>> attached_;  // the blocks attached, word by word

 private:
  void Spawner(CodeSymbol symbol, uint32_t size, std::vector<SpawnedRecord>& out) {
    RegisterRoutine(ThisImage(), symbol, [this, size, &out](PPCContext& c, uint8_t*) {
      const uint32_t record = pools_full_ ? 0 : Alloc(size);
      out.push_back({record, static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                     Peek<int32_t>(Addr(sym::CreationWords)), Peek<int32_t>(Addr(sym::CreationWords) + 8)});
      c.r3 = record;
    });
  }
};

}  // namespace orvane::module
