/*
 * Readies the module's memory so that tests can drive the three-phase core and read back what it
 * did. The constructor registers the doubles and fills the tables; InitCore() then runs the core's
 * set-up on the object and keeps the address of its work area, through which the word helpers read
 * and write. Those helpers and HitCore() therefore need InitCore() first. Two of the doubles log
 * their requests in groups_ and spawned_, and the flags list_full_ and spawn_fails_ make them
 * fail.
 */
#pragma once
// Fixture of the three-phase core's and segment ring's tests: a synthetic
// set-up table per mode (block 0, six nodes), phase timers and score tables,
// a collision list double that hands out groups of active nodes, doubles of
// the core's tasks and of the spawners, scores, requests and shots, and a
// hitter record with its words set apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// Work-area offsets of the core.
namespace core_words {
constexpr uint32_t kBlocks = 34308, kBlockSize = 144;
// These count from the start of a block, the later offsets from the start of the work area: block
// 1's health is at 34308 + 144 + 100 = 34552.
constexpr uint32_t kHealth = 100, kStart = 104, kThreshold = 108, kLatch = 112, kNoBlink = 116, kTint = 120,
                   kFlashes = 124, kJoined = 136;
constexpr uint32_t kDefeated = 35036, kPhaseChange = 35040, kPhase = 35044, kPhaseEnded = 35048, kPending = 35052,
                   kPendingHit = 35056;
constexpr uint32_t kT1 = 35088, kT2 = 35092, kShares = 35096, kTimers = 35112, kPhaseOver = 35124, kRequests = 35136,
                   kRandomBit = 35204, kSignal = 35244, kAttacks = 35296;
}  // namespace core_words

// Gauge block offsets.
constexpr uint32_t kGaugeMaxima = 0x28, kGaugeValues = 0x48, kGaugeHalves = 0x68, kGaugeFlag = 0x88;
// Mode 0's shares and total.
constexpr int32_t kShare0 = 179104, kShare1 = 163328, kShare2 = 124352, kTotal0 = 466784;

class ThreePhaseTest : public EnemyTest {
 protected:
  static constexpr uint32_t kSetUpNodes = 6;

  explicit ThreePhaseTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      // Logged before anything else, because r3 brings the node count in and takes the entry's
      // address out; the log also keeps requests that a full list turns down.
      groups_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4)});
      if (list_full_) {
        c.r3 = 0;
        return;
      }
      // With node_cap_ at 4 a request for six nodes gets four, while groups_ still says six.
      const uint32_t n = std::min(static_cast<uint32_t>(c.r3), node_cap_);
      const uint32_t entry = NewHitArea(n);
      Poke<uint32_t>(entry + 8, 1);
      Poke<uint32_t>(entry + 24, entry_word_);
      // The list hangs from the entry's word at 28; each node starts with the address of the next,
      // and 0 ends it.
      for (uint32_t node = Peek<uint32_t>(entry + 28); node != 0; node = Peek<uint32_t>(node)) {
        Poke<uint32_t>(node + 8, 1);
      }
      c.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
      c.r3 = spawn_fails_ ? 0 : Alloc(200);
      // A failed spawn is logged as 0, so the size of spawned_ counts attempts.
      spawned_.push_back(static_cast<uint32_t>(c.r3));
    });
    for (CodeSymbol s : {sym::StartTask5, sym::KillAllTasks5, sym::KillAllTasks20, sym::KillAllTasks30,
                         sym::CoreAttackStep, sym::AwardKillScore, sym::SetRequestWord, sym::ApplyRequestWord,
                         sym::StopSlot0AndFlagEntries, sym::SignalOneShotEvent, sym::SetVelocityFromAngle,
                         sym::SetObjectTarget, sym::SpawnEffect, sym::PushSoundCommandB, sym::FireEnemyBulletChecked}) {
      RegisterRoutine(ThisImage(), s);
    }
    nodes_ = Alloc(32 * kSetUpNodes);
    // Node 2, for example, gets slot 2, mode 0x12 and extents 6 to 9, so a mixed-up node shows in
    // its values.
    for (uint32_t k = 0; k < kSetUpNodes; ++k) SetNode(k, 0, k, 0x10 + k, static_cast<uint16_t>(4 + k));
    // The three modes share the same nodes and differ in their health alone; mode 0's is the sum
    // of its three shares.
    SetTable(sym::ThreePhaseCoreSetUpMode0, 0, kTotal0);
    SetTable(sym::ThreePhaseCoreSetUpMode1, 0, 619904);
    SetTable(sym::ThreePhaseCoreSetUpMode2, 0, 631040);
    for (uint32_t p = 0; p < 3; ++p) SetWord(sym::ThreePhaseCoreTimerValues, 600 - 100 * p, p);
    for (uint32_t p = 0; p < 3; ++p) {
      // Phase 2's entry 3 lands at index 11 and holds 3003, so a score tells its own place.
      for (uint32_t m = 0; m < 4; ++m) SetWord(sym::ThreePhaseCoreScores, 1000 * (p + 1) + m, 4 * p + m);
    }
    SetDefeatSwitch(1);
    SetWord(sym::BulletManagerPtr, Alloc(BulletManager::Size()));
    SetWord(sym::RandomSeed, 0x1234);
    player_ = PlayerRecord(0);
    for (uint32_t w : {20u, 160u, 164u, 176u}) Poke<uint32_t>(player_ + w, 0x1000 + w);
    Poke<int32_t>(object_ + 32, 0x500000);
    Poke<int32_t>(object_ + 36, 0x300000);
  }

  void SetNode(uint32_t k, uint32_t block, uint32_t slot, uint32_t mode, uint16_t extent) {
    const uint32_t n = nodes_ + 32 * k;
    Poke<uint32_t>(n, block);
    Poke<uint32_t>(n + 4, slot);
    Poke<uint32_t>(n + 8, mode);
    Poke<uint32_t>(n + 12, 0x50000 + k);
    Poke<uint32_t>(n + 16, 0x60000 + k);
    for (uint32_t i = 0; i < 4; ++i) Poke<uint16_t>(n + 20 + 2 * i, static_cast<uint16_t>(extent + i));
    Poke<uint32_t>(n + 28, 0x70 + k);
  }
  void SetTable(DataSymbol table, uint32_t block, int32_t health) {
    const uint32_t t = Addr(table);
    Poke<uint32_t>(t, block);
    Poke<int32_t>(t + 4, health);
    Poke<uint32_t>(t + 8, Addr(sym::ThreePhaseCoreHitAlt));
    Poke<uint32_t>(t + 12, nodes_);
    Poke<uint32_t>(t + 16, kSetUpNodes);
  }

  // The heaps and lists free again, so that each core set up is a fresh one.
  void Fresh() {
    FreeHeaps();
    // spawned_ isn't cleared here and keeps its entries from earlier set-ups.
    groups_.clear();
  }
  // The core set up in `mode` on the fixture's object record (after Fresh()
  // unless `fresh` is false).
  void InitCore(uint32_t mode = 0, bool fresh = true) {
    if (fresh) Fresh();
    // The mode has to be in place before the call, which is given only the object.
    SetGameWord(84, mode);
    Call(sym::ThreePhaseCoreInit, object_);
    core_ = object_;
    core_work_ = Peek<uint32_t>(object_ + 2304);
    work_ = core_work_;
  }
  uint32_t CoreWord(uint32_t offset) { return Peek<uint32_t>(core_work_ + offset); }
  void SetCoreWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(core_work_ + offset, value); }
  uint32_t BlockWord(uint32_t b, uint32_t offset) {
    return CoreWord(core_words::kBlocks + core_words::kBlockSize * b + offset);
  }
  int32_t Health() { return static_cast<int32_t>(BlockWord(0, core_words::kHealth)); }
  void SetHealth(int32_t h) { SetCoreWord(core_words::kBlocks + core_words::kHealth, static_cast<uint32_t>(h)); }
  // Requests lie 20 bytes apart: word 2 of request 1 is at 35136 + 20 + 8 = 35164.
  uint32_t Request(uint32_t p, uint32_t word) { return CoreWord(core_words::kRequests + 20 * p + 4 * word); }
  uint32_t Entry(uint32_t b = 0) { return BlockWord(b, 0); }
  uint32_t Node(uint32_t entry, uint32_t k) {
    uint32_t node = Peek<uint32_t>(entry + 28);
    // Past the list's end the walk stops and gives 0.
    for (uint32_t i = 0; i < k && node != 0; ++i) node = Peek<uint32_t>(node);
    return node;
  }
  uint32_t HitRecordOf(int32_t damage, uint32_t source) {
    // Damage is word 1 and source word 2; the filler words all differ, so a read of the wrong one
    // can be told apart.
    return Words({0, static_cast<uint32_t>(damage), source, 0x33, 0x44, 0x55, 0x66, 0x77});
  }
  uint32_t HitCore(int32_t damage, uint32_t source = 0) {
    return Call<uint32_t>(sym::ThreePhaseCoreHitAlt, HitRecordOf(damage, source), 0u, core_);
  }
  uint32_t Gauge(uint32_t offset) { return Peek<uint32_t>(Addr(sym::GaugeBlock) + offset); }
  std::vector<uint32_t> GaugeValues() {
    return {Gauge(kGaugeValues), Gauge(kGaugeValues + 4), Gauge(kGaugeValues + 8)};
  }
  // The tasks started, by their routine addresses.
  std::vector<uint32_t> Started() {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::StartTask5)) out.push_back(static_cast<uint32_t>(call.r[1]));
    return out;
  }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // The module generator's draw in [0, n] from seed s, advancing s.
  static uint32_t Draw(uint32_t& s, uint32_t n) {
    // The arithmetic wraps at 32 bits. Seed 0x1234 becomes 1305200733, whose upper half is 19915,
    // so n = 16 gives 19915 mod 17 = 8. n must stay below 0xFFFFFFFF, where n + 1 would be 0.
    s = s * 1103515245u + 12345u;
    return ((s >> 16) & 0xFFFF) % (n + 1);
  }

  uint32_t nodes_ = 0, player_ = 0, core_ = 0, core_work_ = 0;
  uint32_t node_cap_ = 64, entry_word_ = 0;
  bool list_full_ = false, spawn_fails_ = false;
  struct GroupRequest {
    uint32_t nodes, kind;
  };
  std::vector<GroupRequest> groups_;
  std::vector<uint32_t> spawned_;
};

}  // namespace orvane::module
