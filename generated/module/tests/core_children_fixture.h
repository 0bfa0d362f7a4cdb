#pragma once
// Fixture of the composite cores' small children: the child fixture's parent
// and child records and doubles, with doubles of the pool spawners (pool
// objects come from scratch memory and record the spawn words they were
// made at), the velocity routine, the sounds, the aim and the attached
// entries.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "generated/module/tests/child_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {

class CoreChildTest : public ChildTest {
 protected:
  static constexpr uint32_t kAim = 200;
  static constexpr uint32_t kSerial = 7;

  CoreChildTest() {
    RegisterRoutine(ThisImage(), sym::SpawnPoolObject, [this](PPCContext& ctx, uint8_t*) {
      thrown.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                        Peek<int32_t>(Addr(sym::CreationWords)), Peek<int32_t>(Addr(sym::CreationWords) + 8),
                        pool_full ? 0 : Alloc(192)});
      ctx.r3 = thrown.back().record;
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kAim; });
    RegisterRoutine(ThisImage(), sym::AttachObjectEntry, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kSerial; });
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletVariant3, [this](PPCContext& ctx, uint8_t* base) {
      for (int slot : {8, 9}) {
        stack_words.push_back(
            static_cast<uint32_t>(xrt::LoadBE<uint64_t>(base, xrt::kit::detail::StackSlot(ctx, slot))));
      }
    });
    for (CodeSymbol s : {sym::SpawnPooledEffect, sym::SetVelocityFromAngle, sym::PushSoundCommandB}) {
      RegisterRoutine(ThisImage(), s);
    }
    SetWord(sym::RandomSeed, kSeed);
    for (uint32_t a = 0; a < 512; ++a) {
      const double v = std::sin(2 * std::numbers::pi * a / 512);
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536))), a);
    }
  }
  int32_t SineAt(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }

  // The first n arguments of a recorded call, as 32-bit words.
  static std::vector<uint32_t> ArgsOf(const xrt::testkit::RecordedCall& call, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint32_t>(call.r[i]));
    return out;
  }
  // The three-block core's link slot at `offset` of its work area: the
  // signal, the hitter word and three further link words.
  void SetCoreSignal(uint32_t offset, uint32_t signal, uint32_t value) {
    const uint32_t words[5] = {signal, value, 0x5000, 0xC, 0xD};
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(parent_work() + offset + 4 * i, words[i]);
  }
  // A fresh work-block heap, so that each set-up takes its own blocks.
  void FreshHeap(uint8_t fill = 0) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), fill, 1500);
    Poke<uint32_t>(child() + 2304, 0);
  }
  uint32_t Node(uint32_t i) { return Cell(entries.back(), i); }
  // A 32-byte hit record of `damage`.
  uint32_t HitOf(int32_t damage) { return Words({0x9, static_cast<uint32_t>(damage), 0x4444, 1, 2, 3, 4, 5}); }
  uint32_t ObjectWord(uint32_t offset) { return Peek<uint32_t>(child() + offset); }
  // Fills the release queue up to its last free place, or full.
  void SetReleaseCount(uint32_t n) { SetWord(sym::HitRemovalCount, n); }

  struct Thrown {
    uint32_t kind, layer;
    int32_t x, y;  // the spawn words when it was made
    uint32_t record;
  };
  std::vector<Thrown> thrown;
  // The two stack words of each FireEnemyBulletVariant3 call.
  std::vector<uint32_t> stack_words;
  bool pool_full = false;
  static constexpr uint32_t kSeed = 0x2468ACE1;
};

}  // namespace orvane::module
