#pragma once
// The seven-part-slot unit over synthetic layout tables: the default table
// lays out the body (slot 0, two boxes) and the four destructible slots
// 3 to 6 (one box each); mode 1's and mode 2's tables give the slots other
// hit points. Doubles stand at the hit-area list, the score, the requests,
// the event signal, the spawners, the velocity and target setters, the
// sound ring and the sequences' starters; the unit's tasks run on the landed
// task manager.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/composite_task_fixture.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// Work-area offsets the tests read.
namespace part_slot {
inline constexpr uint32_t kSlots = offsetof(PartSlotUnitWork, slots);
inline constexpr uint32_t kSlotSize = sizeof(PartSlot);
inline constexpr uint32_t kHealth = offsetof(PartSlot, health), kMax = offsetof(PartSlot, initial_health);
inline constexpr uint32_t kQuarter = offsetof(PartSlot, low_health), kHitMark = offsetof(PartSlot, hit_latch);
inline constexpr uint32_t kDestroyed = offsetof(PartSlot, no_blink), kColour = offsetof(PartSlot, colour);
inline constexpr uint32_t kInvulnerable = offsetof(PartSlot, invulnerable);
inline constexpr uint32_t kStrongest = offsetof(PartSlotUnitWork, strongest_damage);
inline constexpr uint32_t kHit = offsetof(PartSlotUnitWork, hit_and_links);
inline constexpr uint32_t kBodyLink = offsetof(PartSlotUnitWork, body_link);
inline constexpr uint32_t kMuzzles = offsetof(PartSlotUnitWork, muzzles);
inline constexpr uint32_t kSlotParts = offsetof(PartSlotUnitWork, slot_parts);
}  // namespace part_slot

class PartSlotUnitTest : public EnemyTest {
 protected:
  static constexpr int32_t kBodyHealth = 40000;
  static constexpr uint32_t kBoxWords = 8;

  struct Award {
    std::vector<uint32_t> args;
  };
  struct Spawn {
    uint32_t kind;
    int32_t depth, x, y;
    uint32_t record;
  };

  explicit PartSlotUnitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::AwardKillScore, [this](PPCContext& c, uint8_t*) {
      awards_.push_back({{static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5)}});
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      const uint32_t record = ring_full_ ? 0 : Alloc(188);
      spawns_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), CreationX(), CreationY(), record});
      c.r3 = record;
    });
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& c, uint8_t*) {
      const uint32_t record = ring_full_ ? 0 : Alloc(56);
      particles_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), CreationX(), CreationY(), record});
      c.r3 = record;
    });
    for (CodeSymbol s : {sym::SetRequestWord, sym::ApplyRequestWord, sym::SignalOneShotEvent, sym::SetVelocityFromAngle,
                         sym::SetObjectTarget, sym::PushSoundCommandC, sym::SuspendType1a1OverlayTask,
                         sym::EntranceTaskStarter, sym::TimeoutTaskStarter, sym::DefeatSequenceStarter}) {
      RegisterRoutine(ThisImage(), s);
    }
    boxes_ = Alloc(6 * 32);
    // The body's two boxes follow pairs 0 and 13 of slot 0 (the second runs
    // on into slot 1); the parts' boxes pair 2 of their slots.
    SetBox(0, {0, 0, 0x11, 0x1000, 0x2000, 16, 8, 8, 4, 0x21});
    SetBox(1, {0, 13, 0x12, 0, 0, 4, 4, 4, 4, 0x22});
    for (uint32_t k = 0; k < 4; ++k) SetBox(2 + k, {3 + k, 2, 0x13, 0, 0, 2, 2, 2, 2, 0x23});
    const DataSymbol tables[] = {sym::PartSlotLayoutDefault, sym::PartSlotLayoutMode1, sym::PartSlotLayoutMode2};
    for (uint32_t bonus = 0; bonus < 3; ++bonus) {
      const DataSymbol table = tables[bonus];
      SetEntry(table, 0, {0, static_cast<uint32_t>(kBodyHealth) + bonus, Addr(sym::KeepStrongestHitB), boxes_, 2});
      for (uint32_t k = 0; k < 4; ++k) {
        const CodeSymbol handlers[] = {sym::PartHitHandler3, sym::PartHitHandler4, sym::PartHitHandler5,
                                       sym::PartHitHandler6};
        SetEntry(table, 1 + k, {3 + k, 1000 * (k + 1) + bonus, Addr(handlers[k]), boxes_ + 32 * (2 + k), 1});
      }
    }
    for (uint32_t m = 0; m < 3; ++m) SetWord(sym::PartSlotDefeatScores, 100000 * (m + 1), m);
    SetDefeatSwitch(1);
    UseGameSineTable();
  }

  int32_t CreationX() { return static_cast<int32_t>(WordAt(sym::CreationWords, 0)); }
  int32_t CreationY() { return static_cast<int32_t>(WordAt(sym::CreationWords, 2)); }

  void SetBox(uint32_t k, std::vector<uint32_t> v) {
    const uint32_t t = boxes_ + 32 * k;
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(t + 4 * i, v[i]);
    for (uint32_t i = 0; i < 4; ++i) Poke<uint16_t>(t + 20 + 2 * i, static_cast<uint16_t>(v[5 + i]));
    Poke<uint32_t>(t + 28, v[9]);
  }
  void SetEntry(DataSymbol table, uint32_t i, std::vector<uint32_t> v) {
    for (uint32_t w = 0; w < 5; ++w) SetWord(table, v[w], 5 * i + w);
  }
  // The heaps and managers free again, so that each row sets up a fresh unit.
  void FreeHeaps() {
    EnemyTest::FreeHeaps();
    Poke<uint32_t>(object_ + 64, Addr(sym::PartSlotUnitInit));
  }
  void Init(uint32_t mode = 0) {
    FreeHeaps();
    SetGameWord(84, mode);
    Call(sym::PartSlotUnitInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
    manager_ = WorkWord(28);
  }

  uint32_t Slot(uint32_t s) const { return work_ + part_slot::kSlots + part_slot::kSlotSize * s; }
  int32_t SlotWord(uint32_t s, uint32_t offset) { return Peek<int32_t>(Slot(s) + offset); }
  void SetSlotWord(uint32_t s, uint32_t offset, int32_t v) { Poke<int32_t>(Slot(s) + offset, v); }
  uint32_t Entry(uint32_t s) { return Peek<uint32_t>(Slot(s)); }
  uint32_t Node(uint32_t s, uint32_t k) {
    uint32_t node = Peek<uint32_t>(Entry(s) + 28);
    for (uint32_t i = 0; i < k; ++i) node = Peek<uint32_t>(node);
    return node;
  }
  // Part link i, after the kept report of the build's size.
  uint32_t Link(uint32_t i) { return work_ + part_slot::kHit + PartSlotUnitWork::HitReportSize() + 20 * i; }
  // A hit report of `damage` with `flags` from `attacker`, its other words
  // marked.
  uint32_t Report(int32_t damage, uint32_t attacker = 0, uint32_t flags = 0) {
    return Words({flags, static_cast<uint32_t>(damage), attacker, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99});
  }
  // An attacker whose words carry their own offsets.
  uint32_t Attacker() {
    const uint32_t a = Alloc(256);
    for (uint32_t off = 0; off < 256; off += 4) Poke<uint32_t>(a + off, 0xA000 + off);
    return a;
  }
  // A 20-pool task of the unit running `routine`.
  uint32_t Start(CodeSymbol routine) { return Call<uint32_t>(sym::StartTask20, manager_, Addr(routine), 0u); }
  void Frame() { Call(sym::RunTasks, object_, manager_); }
  bool Running(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask20, manager_, handle) != 0; }
  // The routines of the running tasks of one pool (5 or 20).
  std::vector<uint32_t> Tasks(uint32_t pool) {
    std::vector<uint32_t> out;
    const TaskManager& m = *gp<TaskManager>(manager_);
    const TaskRecord* records = pool == 5 ? m.pool5 : m.pool20;
    for (uint32_t i = 0; i < pool; ++i) {
      if (records[i].state.get() != 0) out.push_back(records[i].routine.get());
    }
    return out;
  }
  void SetSeed(uint32_t seed) { SetWord(sym::RandomSeed, seed); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  uint32_t boxes_ = 0, manager_ = 0;
  bool list_full_ = false, ring_full_ = false;
  std::vector<Award> awards_;
  std::vector<Spawn> spawns_, particles_;
};

}  // namespace orvane::module
