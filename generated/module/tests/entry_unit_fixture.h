#pragma once
// Fixture of the paired units' tests that run each unit through its entries
// in one library a row: the enemy fixture's object with its view record, a
// hit target, named spawner doubles that keep what they were asked for, and
// the work-area, hit and attacker helpers both units of a pair use.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class EntryUnitTest : public EnemyTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  EntryUnitTest() : EnemyTest(GetParam() ? *GetParam() : kSelaRuzareraBuild) {
    Poke<uint32_t>(object_ + 2300, game_block_);
  }

  // A named spawner's call and the record it handed out.
  struct Spawned {
    std::string spawner;
    uint32_t kind;
    int32_t depth;
    int32_t x, y;
    uint32_t record;
    uint32_t seed;  // the seed when the spawner was called
  };

  // A spawner double that hands out fresh records of `size` bytes (none
  // while spawns_fail_), filled by `fill` where given, and records what it
  // was asked for.
  void Spawner(CodeSymbol symbol, const char* name, uint32_t size, std::function<void(uint32_t)> fill = {}) {
    RegisterRoutine(ThisImage(), symbol, [this, name, size, fill](PPCContext& c, uint8_t*) {
      const uint32_t record = spawns_fail_ ? 0 : Alloc(size);
      if (record && fill) fill(record);
      spawned_.push_back({name, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                          static_cast<int32_t>(WordAt(sym::CreationWords, 0)),
                          static_cast<int32_t>(WordAt(sym::CreationWords, 2)), record, WordAt(sym::RandomSeed)});
      c.r3 = record;
    });
  }
  std::vector<Spawned> SpawnedBy(const std::string& name) const {
    std::vector<Spawned> out;
    for (const Spawned& s : spawned_) {
      if (s.spawner == name) out.push_back(s);
    }
    return out;
  }

  // The object's work area and its words.
  uint32_t Work() { return Peek<uint32_t>(object_ + 2304); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(Work() + offset)); }
  void SetW(uint32_t offset, int32_t value) { Poke<uint32_t>(Work() + offset, static_cast<uint32_t>(value)); }
  uint32_t Slot(uint32_t offset) { return Peek<uint32_t>(object_ + offset); }
  bool Hittable() { return Peek<uint32_t>(target_ + 8) != 0; }
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  uint32_t Hit(int32_t damage, uint32_t attacker, uint32_t flags = 0) {
    return Words({flags, static_cast<uint32_t>(damage), attacker});
  }
  // An attacker record with its chain word and the build's two words.
  uint32_t Attacker(uint32_t chain_word) {
    const uint32_t a = Alloc(400);
    Poke<uint32_t>(a + 20, chain_word);
    Poke<uint32_t>(a + Build().hit_source_words.b, 0x1111);
    Poke<uint32_t>(a + Build().hit_source_words.c, 0x2222);
    return a;
  }
  void SetLayerOffset(uint32_t layer, int32_t value) {
    SetGameWord(Build().layer_x_offsets + 4 * layer, static_cast<uint32_t>(value));
  }

  uint32_t target_ = 0;
  bool spawns_fail_ = false;
  std::vector<Spawned> spawned_;
};

}  // namespace orvane::module
