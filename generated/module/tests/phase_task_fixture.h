#pragma once
// A large composite whose phase tasks a test runs one at a time: a work area
// as large as the composites', the owner's own task manager, and doubles at
// the routines its tasks start and the services they call.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/composite_task_fixture.h"

namespace orvane::module {
namespace phase_task_tests {

constexpr uint32_t kPhaseWorkSize = 36000;
constexpr uint32_t kAtLimbs = 1692, kAtLimbSize = 2216;
constexpr uint32_t kAtRamps = 33020, kAtRampSize = 88;
constexpr int32_t kOne = 0x10000;

inline uint32_t Limb(uint32_t k) { return kAtLimbs + kAtLimbSize * k; }
inline uint32_t Ramp(uint32_t r) { return kAtRamps + kAtRampSize * r; }

// An object started by StartListedObject: its kind, position and the eleven
// words of its spawn parameter block.
struct Listed {
  uint32_t kind;
  int32_t x, y;
  std::vector<int32_t> words;
};

// A large composite whose phase tasks a test runs one at a time, with
// doubles at the routines its tasks start and the services they call.
class PhaseTaskTest : public CompositeOwnerTest {
 protected:
  explicit PhaseTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeOwnerTest(build) {
    work_ = Alloc(kPhaseWorkSize);
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(work_, object_);
    Poke<uint32_t>(work_ + 36, manager_);
    for (CodeSymbol s : {sym::LimbReachShotStart,   sym::LimbReachShotStartVariant,
                         sym::LimbRetractShotStart, sym::LimbRetractShotStartVariant,
                         sym::SparkBurstA,          sym::StartEffectFadeA,
                         sym::EffectFadeTaskA,      sym::StartSweepOffsetA,
                         sym::StartSweepOffsetB,    sym::StartSweepOffsetC,
                         sym::StartSweepOffsetD,    sym::PartSparkTask,
                         sym::StartLevelRamp01,     sym::ColourEffectTaskA,
                         sym::SetupCoreHitBoxes,    sym::SwingShotStart1,
                         sym::SwingShotStart2,      sym::StartPartThrowA,
                         sym::StartPartThrowB,      sym::StartTurnPartTask,
                         sym::UnitAccessorC,        sym::PushSoundCommandC,
                         sym::SetVelocityFromAngle, sym::SetObjectTarget}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    }
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = angle_; });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
      Listed l{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), {}};
      for (uint32_t i = 0; i < 11; ++i) l.words.push_back(Peek<int32_t>(static_cast<uint32_t>(ctx.r6) + 4 * i));
      listed_.push_back(l);
      ctx.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& ctx, uint8_t*) {
      movers_.push_back({Peek<int32_t>(Addr(sym::CreationWords)), Peek<int32_t>(Addr(sym::CreationWords) + 8)});
      ctx.r3 = pools_full_ ? 0 : Alloc(176);
      mover_records_.push_back(static_cast<uint32_t>(ctx.r3));
    });
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = pools_full_ ? 0 : Alloc(64);
      particles_.push_back(static_cast<uint32_t>(ctx.r3));
    });
  }

  void SetSeed(uint32_t seed) { SetWord(sym::RandomSeed, seed); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  uint32_t Block(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 0u); }
  // A task of `routine` with a block of `words` taken for it, as its
  // starter elsewhere would leave it.
  uint32_t StartWithBlock(CodeSymbol routine, std::vector<int32_t> words) {
    const uint32_t handle = Start(routine);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 64u);
    for (uint32_t i = 0; i < words.size(); ++i) Poke<int32_t>(block + 4 * i, words[i]);
    return handle;
  }
  // The parameter words of the running 30-pool task `handle`.
  std::vector<uint32_t> Params30(uint32_t handle, uint32_t words) {
    const uint32_t record = Call<uint32_t>(sym::FindTaskRecord30, manager_, handle);
    std::vector<uint32_t> out;
    if (record == 0) return out;
    for (uint32_t i = 0; i < words; ++i) out.push_back(Peek<uint32_t>(record + 16 + 4 * i));
    return out;
  }
  uint32_t Routine30(uint32_t handle) {
    const uint32_t record = Call<uint32_t>(sym::FindTaskRecord30, manager_, handle);
    return record ? Peek<uint32_t>(record + offsetof(TaskRecord, routine)) : 0;
  }
  // The first `words` parameter words of the first running 20-pool task of
  // `routine`.
  std::vector<int32_t> Params20(CodeSymbol routine, uint32_t words) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) == 0 ||
          Peek<uint32_t>(record + offsetof(TaskRecord, routine)) != Addr(routine)) {
        continue;
      }
      for (uint32_t w = 0; w < words; ++w) out.push_back(Peek<int32_t>(record + 16 + 4 * w));
      break;
    }
    return out;
  }
  // The routines of the running 20-pool tasks, in pool order.
  std::vector<uint32_t> Routines20() {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) != 0) {
        out.push_back(Peek<uint32_t>(record + offsetof(TaskRecord, routine)));
      }
    }
    return out;
  }
  void SetSine(uint32_t a, int32_t v) { SetWord(sym::SineTable512, static_cast<uint32_t>(v), a & 511); }
  // The module's limb tables: the limbs, the same control points for all
  // four (whole pixels plus 512) and the start delays.
  void SetLimbTables(DataSymbol tables, std::vector<int32_t> controls, std::vector<int32_t> delays,
                     std::vector<uint32_t> limbs = {0, 1, 2, 3}) {
    for (uint32_t i = 0; i < 4; ++i) {
      SetWord(tables, limbs[i], i);
      for (uint32_t w = 0; w < 8; ++w) SetWord(tables, static_cast<uint32_t>(controls[w]), 4 + 8 * i + w);
      SetWord(tables, static_cast<uint32_t>(delays[i]), 36 + i);
    }
  }
  std::vector<uint8_t> PeekBytes(uint32_t address, uint32_t size) {
    const uint8_t* p = base() + address;
    return std::vector<uint8_t>(p, p + size);
  }
  static uint32_t SeedAfter(uint32_t seed, int draws) {
    HostSeed s{seed};
    for (int i = 0; i < draws; ++i) s.Next();
    return s.seed;
  }

  uint32_t angle_ = 0;
  bool pools_full_ = false;
  std::vector<Listed> listed_;
  struct Point {
    int32_t x, y;
  };
  std::vector<Point> movers_;
  std::vector<uint32_t> mover_records_, particles_;
};

// ---- [limb reach] -----------------------------------------------------------

}  // namespace phase_task_tests
}  // namespace orvane::module
