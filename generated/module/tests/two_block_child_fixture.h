#pragma once
// Fixture of the two-block core's children: the child's record with a live
// parent core and its defeat request, a collision list that hands out
// groups of a chosen node count (or none), and spawners that record where
// and on which layer each object, debris piece and effect was asked for.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/composite_task_fixture.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class TwoBlockChildTest : public EnemyTest {
 protected:
  struct Spawned {
    uint32_t kind, layer;  // the spawner's arguments
    int32_t x, y;          // the spawn position words
    uint32_t block_kind, block_layer;
    uint32_t record;  // 0 when the spawner gave none
  };

  static constexpr uint32_t kRequest = 9068;
  static constexpr uint32_t kParentWorkSize = 9088;

  explicit TwoBlockChildTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    parent_ = object_ + 2336;
    parent_work_ = Alloc(kParentWorkSize);
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<uint32_t>(parent_ + 2312, 1);  // the parent holds its blocks
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      group_requests_.push_back(static_cast<uint32_t>(c.r3));
      c.r3 = no_group_ ? 0 : NewHitArea(nodes_ >= 0 ? static_cast<uint32_t>(nodes_) : static_cast<uint32_t>(c.r3));
    });
    Record(sym::SpawnPoolObject, objects_, 176);
    Record(sym::SpawnEffect, effects_, 180);
    Record(sym::SpawnLayerSprite, debris_, 40);
    for (CodeSymbol s : {sym::SetObjectTarget, sym::PushSoundCommandC, sym::FireEnemyBullet}) {
      RegisterRoutine(ThisImage(), s);
    }
    SetWord(sym::RandomSeed, 0x2468ACE);
  }

  // A fresh work heap, so that every set-up takes its work area anew.
  void FreshWorkHeap() {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Poke<uint32_t>(object_ + 2304, 0);
    Poke<uint32_t>(object_ + 112, 0);
  }
  void SetRequest(uint32_t kind, uint32_t hitter_word_20 = 0) {
    Poke<uint32_t>(parent_work_ + kRequest, kind);
    Poke<uint32_t>(parent_work_ + kRequest + 4, hitter_word_20);
    for (uint32_t w = 1; w < 4; ++w) Poke<uint32_t>(parent_work_ + kRequest + 4 + 4 * w, 0x700 + w);
  }
  uint32_t Entry(uint32_t offset) { return WorkWord(offset); }
  uint32_t Node(uint32_t entry, uint32_t k) {
    uint32_t node = Peek<uint32_t>(entry + 28);
    for (uint32_t i = 0; i < k && node != 0; ++i) node = Peek<uint32_t>(node);
    return node;
  }
  uint32_t ReleaseCount() { return WordAt(sym::HitRemovalCount); }
  uint32_t Released(uint32_t i) { return WordAt(sym::HitRemovalQueue, i); }
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }

  uint32_t parent_ = 0, parent_work_ = 0;
  int nodes_ = -1;  // the node count of the groups handed out, -1 as asked
  bool no_group_ = false;
  bool spawns_fail_ = false;
  std::vector<uint32_t> group_requests_;
  std::vector<Spawned> objects_, effects_, debris_;

 private:
  void Record(CodeSymbol symbol, std::vector<Spawned>& into, uint32_t size) {
    RegisterRoutine(ThisImage(), symbol, [this, &into, size](PPCContext& c, uint8_t*) {
      const uint32_t words = Addr(sym::CreationWords);
      Spawned s{static_cast<uint32_t>(c.r3),
                static_cast<uint32_t>(c.r4),
                Peek<int32_t>(words),
                Peek<int32_t>(words + 8),
                Peek<uint32_t>(words + 16),
                Peek<uint32_t>(words + 12),
                0};
      if (!spawns_fail_) s.record = Alloc(size);
      into.push_back(s);
      c.r3 = s.record;
    });
  }
};

}  // namespace orvane::module
