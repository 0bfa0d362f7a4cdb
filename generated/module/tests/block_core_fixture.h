#pragma once
// Fixture of the block-built cores' tests: their four per-mode set-up tables
// over one synthetic node list of two nodes (node 0 on block 0, slot 3; node
// 1 on block 1, slot 11), their score words 1000, 2000 and 3000, doubles of
// the collision list, the kill score and the request words, a bullet
// manager, the defeat switch on, and the hitter: player record 0 with its
// words +20, +164, +168, +176, +184 and +196 set apart (0x1000 + offset).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// What sets one core apart for the fixture: its set-up tables (mode 0, 1, 2
// and 2 with the player-state byte at 0), its score words, the hit routine
// its tables name and where its work area keeps its task manager.
struct BlockCoreTables {
  DataSymbol set_ups[4];
  DataSymbol scores;
  CodeSymbol hit_routine;
  uint32_t manager_word;
};

class BlockCoreTest : public EnemyTest {
 protected:
  // A fixture with only the node list, for cores that set up their own
  // tables and doubles.
  explicit BlockCoreTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    nodes_ = Alloc(2 * 32);
  }
  BlockCoreTest(const BuildDescriptor& build, const BlockCoreTables& tables) : EnemyTest(build), tables_(tables) {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      kinds_.push_back(static_cast<uint32_t>(c.r4));
      c.r3 = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    for (CodeSymbol s : {sym::AwardKillScore, sym::SetRequestWord, sym::ApplyRequestWord}) {
      RegisterRoutine(ThisImage(), s);
    }
    nodes_ = Alloc(2 * 32);
    SetNode(0, 0, 3, 0x11, 0xFFF0);
    SetNode(1, 1, 11, 0x12, 4);
    SetTable(tables.set_ups[0], 0, 40000);
    SetTable(tables.set_ups[1], 1, 30000);
    SetTable(tables.set_ups[2], 0, 20000);
    SetTable(tables.set_ups[3], 0, 10000);
    for (uint32_t m = 0; m < 3; ++m) SetWord(tables.scores, 1000 * (m + 1), m);
    SetDefeatSwitch(1);
    SetWord(sym::BulletManagerPtr, Alloc(BulletManager::Size()));
    player_ = PlayerRecord(0);
    for (uint32_t w : {20u, 164u, 168u, 176u, 184u, 196u}) Poke<uint32_t>(player_ + w, 0x1000 + w);
  }

  void SetNode(uint32_t k, uint32_t block, uint32_t slot, uint32_t mode, uint16_t extent) {
    const uint32_t n = nodes_ + 32 * k;
    Poke<uint32_t>(n, block);
    Poke<uint32_t>(n + 4, slot);
    Poke<uint32_t>(n + 8, mode);
    Poke<uint32_t>(n + 12, 0x50000);
    Poke<uint32_t>(n + 16, 0x60000);
    for (uint32_t i = 0; i < 4; ++i) Poke<uint16_t>(n + 20 + 2 * i, extent);
    Poke<uint32_t>(n + 28, 0x77);
  }
  // A set-up row at `row`: its block, hit points and hit routine, with the
  // two nodes of the list.
  void SetRow(uint32_t row, uint32_t block, int32_t health, CodeSymbol hit) {
    Poke<uint32_t>(row, block);
    Poke<int32_t>(row + 4, health);
    Poke<uint32_t>(row + 8, Addr(hit));
    Poke<uint32_t>(row + 12, nodes_);
    Poke<uint32_t>(row + 16, 2);
  }
  void SetTable(DataSymbol table, uint32_t block, int32_t health) {
    SetRow(Addr(table), block, health, tables_.hit_routine);
  }
  // The heaps free again, so that each row of a table sets up a fresh core.
  void Fresh() { FreeHeaps(); }
  // The collision group of the block at `block` (its work-area offset), and
  // its node k.
  uint32_t Entry(uint32_t block) { return WorkWord(block); }
  uint32_t Node(uint32_t block, uint32_t k) { return NodeOf(Entry(block), k); }
  // Node k of a collision group.
  uint32_t NodeOf(uint32_t entry, uint32_t k) {
    uint32_t node = Peek<uint32_t>(entry + 28);
    for (uint32_t i = 0; i < k; ++i) node = Peek<uint32_t>(node);
    return node;
  }
  // The set-up's collision group from mode 0's table, on the block at
  // `block0` (the other block, at `block1`, has none): its owner and hit
  // routine, its nodes laid out from the node list and following their
  // blocks' slots.
  void ExpectMode0Group(uint32_t block0, uint32_t block1) {
    ASSERT_NE(Entry(block0), 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry(block0) + 36), object_);
    EXPECT_EQ(Peek<uint32_t>(Entry(block0) + 32), Addr(tables_.hit_routine));
    const uint32_t node = Node(block0, 0);
    EXPECT_EQ(Peek<uint32_t>(node + 24), 0x11u);
    EXPECT_EQ(Peek<int32_t>(node + 32), -16);
    EXPECT_EQ(Peek<uint32_t>(node + 48), 0x77u);
    EXPECT_EQ(Peek<uint32_t>(node + 52), 0x50000u);
    EXPECT_EQ(Peek<uint32_t>(node + 56), 0x60000u);
    EXPECT_EQ(Peek<uint32_t>(node + 60), work_ + block0 + 4 + 8 * 3);
    EXPECT_EQ(Peek<uint32_t>(Node(block0, 1) + 60), work_ + block1 + 4 + 8 * 11);
    EXPECT_EQ(Entry(block1), 0u);
  }
  uint32_t HitRecordOf(int32_t damage, uint32_t source, uint32_t flags = 0) {
    return Words({flags, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0});
  }
  uint32_t Gauge(uint32_t offset) { return Peek<uint32_t>(Addr(sym::GaugeBlock) + offset); }
  // The routines of the core's running 5-pool tasks.
  std::vector<uint32_t> Tasks5() { return Tasks5Of(WorkWord(tables_.manager_word)); }
  // The routines of the manager's running 5-pool tasks, in pool order.
  std::vector<uint32_t> Tasks5Of(uint32_t manager) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; manager != 0 && i < 5; ++i) {
      const uint32_t record = manager + 104 * i;
      if (Peek<uint16_t>(record + 6) != 0) out.push_back(Peek<uint32_t>(record + 12));
    }
    return out;
  }

  BlockCoreTables tables_{};
  uint32_t nodes_ = 0, player_ = 0;
  bool list_full_ = false;
  std::vector<uint32_t> kinds_;  // the kinds of the collision groups taken
};

}  // namespace orvane::module
