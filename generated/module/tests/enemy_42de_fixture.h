#pragma once
// Fixture of the small walker's and the jointed giant's tests: the enemy
// fixture with logging doubles at the four spawners (each hands out a record,
// or 0 while the pools are full), the seed's generator, and the arguments of
// a recorded call.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

inline uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// The module generator's step (the upper half of the new seed), and its
// RandomInt(n).
inline uint32_t NextSeedHalf(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 16;
}
inline uint32_t RandomDraw(uint32_t& seed, uint32_t n) { return NextSeedHalf(seed) % (n + 1); }

// The first n arguments (r3 on) of a recorded call.
inline std::vector<uint32_t> Args(const xrt::testkit::RecordedCall& call, size_t n) {
  std::vector<uint32_t> out;
  for (size_t k = 0; k < n; ++k) out.push_back(static_cast<uint32_t>(call.r[k]));
  return out;
}

class SpawningEnemyTest : public EnemyTest {
 protected:
  // A spawn: the spawner, its kind and layer arguments, the creation words
  // it read, its r8, the record it handed out and the fixture's frame then.
  struct Spawn {
    uint32_t routine, kind;
    int32_t depth, x, y;
    uint32_t number_word, kind_word, r8;
    uint32_t record;
    int frame;
  };

  explicit SpawningEnemyTest(const BuildDescriptor& build) : EnemyTest(build) {
    for (CodeSymbol s : {sym::SpawnDelayedEffect, sym::SpawnPooledEffect, sym::SpawnLayerSprite, sym::SpawnEffect}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        const uint32_t creation = Addr(sym::CreationWords);
        const Spawn spawn{Addr(s),
                          static_cast<uint32_t>(c.r3),
                          static_cast<int32_t>(c.r4),
                          Peek<int32_t>(creation),
                          Peek<int32_t>(creation + 8),
                          Peek<uint32_t>(creation + 12),
                          Peek<uint32_t>(creation + 16),
                          static_cast<uint32_t>(c.r8),
                          pools_full_ ? 0 : Alloc(200),
                          frame_};
        spawns_.push_back(spawn);
        c.r3 = spawn.record;
      });
    }
  }

  std::vector<Spawn> SpawnsOf(CodeSymbol routine) const {
    std::vector<Spawn> out;
    for (const Spawn& s : spawns_) {
      if (s.routine == ThisImage().Address(routine)) out.push_back(s);
    }
    return out;
  }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  uint32_t Enlisted() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }
  // The first box of the unit's hit entry.
  uint32_t Box() { return Peek<uint32_t>(entry_ + 28); }

  // A frame of the tint: the contact flags on the first box, the flash
  // count, the strength and its full value and the frame counter before the
  // update, and the tint and count after it.
  struct TintRow {
    uint32_t flags;
    int32_t count, strength, max;
    uint32_t frame;
    uint32_t tint;
    int32_t count_after;
  };
  // The work words of a unit's tint.
  struct TintWords {
    uint32_t tint, count, strength, max;
  };
  // Runs `update` once on each row; the box's flags are cleared.
  void CheckTint(CodeSymbol update, const TintWords& at, const std::vector<TintRow>& rows) {
    for (const TintRow& r : rows) {
      SCOPED_TRACE(testing::Message() << "flags " << r.flags << " strength " << r.strength << " frame " << r.frame);
      SetWorkWord(at.count, U(r.count));
      SetWorkWord(at.strength, U(r.strength));
      SetWorkWord(at.max, U(r.max));
      SetWord(sym::StageFrameCounter, r.frame);
      Poke<uint32_t>(Box() + 20, r.flags);
      Call(update, object_);
      EXPECT_EQ(WorkWord(at.tint), r.tint);
      EXPECT_EQ(WorkWord(at.count), U(r.count_after));
      EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
    }
  }

  bool pools_full_ = false;
  int frame_ = 0;
  uint32_t entry_ = 0;
  std::vector<Spawn> spawns_;
};

}  // namespace orvane::module
