#pragma once
// Fixture of the parent-guided path follower's and the braking spinner's
// tests: a child object whose spawn words name a live parent record with a
// work area, a sine table of trunc(4096 sin), and doubles at the collision
// list, the piece and effect spawners, the target and velocity setters, the
// bullet routines, the angle routine, the kill score and EnlistObject.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class GuidedChildTest : public EnemyTest {
 protected:
  explicit GuidedChildTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // What a spawner was asked for, with the spawn words as they stood.
  struct Spawn {
    uint32_t kind, parameter;
    int32_t x, y;
    uint32_t kind_word, parameter_word;
    uint32_t record;  // 0 when the pool was full
  };
  // A bullet routine's call: its register words and its two stack words.
  struct Shot {
    uint32_t address;
    uint32_t shooter, kind;
    int32_t x, y;
    int32_t speed;
    uint32_t angle;
    uint32_t words[4];
  };

  void SetSpawnWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(object_ + offset, value); }
  uint32_t ParentWord(uint32_t offset) { return Peek<uint32_t>(parent_work_ + offset); }
  void SetParentWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(parent_work_ + offset, value); }
  // The parent record is freed: the child must not touch its work area.
  void FreeParent() { Poke<uint32_t>(parent_, 0); }
  // Fills the heap's usage map, so that no work area can be taken.
  void FillHeap();
  // The hit area the child took at its init, and its first node.
  uint32_t Entry() { return entries_.empty() ? 0 : entries_.back(); }
  uint32_t Node() { return Peek<uint32_t>(Entry() + 28); }
  // The entry the init took: one node in list `group`, hittable through
  // `hit` with the work area; its first node's four extents and the
  // position pair it follows.
  void ExpectHitArea(uint32_t group, CodeSymbol hit, uint32_t extent, uint32_t position);
  // The init's update, draw and release slots.
  void ExpectSlots(CodeSymbol update, CodeSymbol draw, CodeSymbol release);
  // The release stack's count word.
  uint32_t ReleaseCount() { return WordAt(sym::HitRemovalCount); }
  void SetReleaseCount(uint32_t n) { SetWord(sym::HitRemovalCount, n); }

  // The module generator's value for RandomInt(n) from `seed`, advancing it.
  static uint32_t RandomDraw(uint32_t& seed, uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % (n + 1);
  }
  int32_t SineOf(uint32_t a) const { return GameSine(a); }

  uint32_t parent_ = 0, parent_work_ = 0;
  bool list_full_ = false;   // the collision list has no entry left
  bool pool_full_ = false;   // the piece pool has no record left
  bool effects_full_ = false;
  uint32_t angle_ = 0;       // what the angle routine returns
  uint32_t aim_ = 0;         // what the aiming routine returns
  bool bullets_full_ = false;  // the bullet pool has no entry left
  uint32_t bullet_ = 0;        // the entry the pool hands out
  std::vector<uint32_t> entries_;
  std::vector<Spawn> pieces_, effects_;
  std::vector<Shot> shots_;
};

}  // namespace orvane::module
