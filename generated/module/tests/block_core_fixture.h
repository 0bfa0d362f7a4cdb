#pragma once
// Fixture of the block-built cores' tests: a node list and set-up rows in
// the module's table layout, fresh heaps for each row of a table, the nodes
// of a collision group, the 5-pool tasks of a core's manager, hit records
// and the module gauge.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class BlockCoreTest : public EnemyTest {
 protected:
  explicit BlockCoreTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    nodes_ = Alloc(2 * 32);
  }

  // Node k of the list: its block and slot, mode, offsets, box and value.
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
  // The heaps free again, so that each row of a table sets up a fresh core.
  void Fresh() {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    std::memset(HostOf(Addr(sym::TaskManagerArray)), 0, 88480);
    Poke<uint32_t>(object_ + 112, 0);
    Poke<uint32_t>(object_ + 2304, 0);
    SetWord(sym::RemovalCount, 0);
    SetWord(sym::HitRemovalCount, 0);
  }
  // Node k of a collision group.
  uint32_t NodeOf(uint32_t entry, uint32_t k) {
    uint32_t node = Peek<uint32_t>(entry + 28);
    for (uint32_t i = 0; i < k; ++i) node = Peek<uint32_t>(node);
    return node;
  }
  // The routines of the manager's running 5-pool tasks, in pool order.
  std::vector<uint32_t> Tasks5Of(uint32_t manager) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; manager != 0 && i < 5; ++i) {
      const uint32_t record = manager + 104 * i;
      if (Peek<uint16_t>(record + 6) != 0) out.push_back(Peek<uint32_t>(record + 12));
    }
    return out;
  }
  uint32_t HitRecordOf(int32_t damage, uint32_t source, uint32_t flags = 0) {
    return Words({flags, static_cast<uint32_t>(damage), source, 0, 0, 0, 0, 0});
  }
  uint32_t Gauge(uint32_t offset) { return Peek<uint32_t>(Addr(sym::GaugeBlock) + offset); }

  uint32_t nodes_ = 0;
};

}  // namespace orvane::module
