#pragma once
// Fixture of the drifting shooter pod's and the shadowed drifters' tests:
// the enemy fixture with the game's sine table of 4096-scaled sines,
// recording doubles at the collision list, the spawners, the kill-credit
// link, the score, the bullet routines, the aiming and the sound, and a
// model of the module's random generator to follow its draws.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// The module's generator, stepped as RandomInt steps it.
struct SeedModel {
  uint32_t seed;
  uint32_t Step() { return seed = seed * 1103515245u + 12345u; }
  uint32_t Draw(uint32_t n) { return n == 0 ? 0 : (Step() >> 16) % (n + 1); }
};

struct SpawnedPiece {
  uint32_t kind, parameter;
  int32_t x, y;          // the spawn point when it was asked for
  uint32_t routine_word, parameter_word;  // the spawn words then
  uint32_t record;       // 0 when the pool was full
};

struct FiredBullet {
  uint32_t routine;  // the symbol's address
  uint32_t shooter, kind;
  int32_t x, y, speed;
  uint32_t angle;
  uint32_t words[4];  // r9, r10 and the two stack words, as far as given
};

class DrifterTest : public EnemyTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit DrifterTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // The object's work area as its init left it.
  uint32_t Work() { return Peek<uint32_t>(object_ + 2304); }
  uint32_t HitEntry(uint32_t offset) { return Peek<uint32_t>(Work() + offset); }
  uint32_t Node(uint32_t entry, uint32_t k);
  // Game block words at their base-build offsets, moved as the build moves
  // the words from +156 on.
  void SetLateWord(uint32_t offset, uint32_t value) {
    SetGameWord(offset - Build().late_words_shift, value);
  }
  void SetLayerStep(uint32_t layer, int32_t v) {
    SetGameWord(Build().layer_step_words + 4 * layer, static_cast<uint32_t>(v));
  }
  void SetLayerOffset(uint32_t index, int32_t v) {
    SetGameWord(Build().layer_x_offsets + 4 * index, static_cast<uint32_t>(v));
  }
  void FillHeap();
  // The release stack's count and its first entries.
  uint32_t Released() { return Peek<uint32_t>(Addr(sym::HitRemovalCount)); }
  void SetReleased(uint32_t n) { Poke<uint32_t>(Addr(sym::HitRemovalCount), n); }
  uint32_t ReleasedEntry(uint32_t i) { return WordAt(sym::HitRemovalQueue, i); }
  uint32_t FlaggedSprites() { return WordAt(sym::FrameTallies, 9); }

  size_t Calls(CodeSymbol s) const { return CallsOf(s).size(); }

  bool list_full_ = false;
  bool pool_full_ = false;
  uint32_t players_outside_ = 1;
  uint32_t aim_ = 0;
  bool bullet_pool_full_ = false;
  std::vector<SpawnedPiece> pieces_;
  std::vector<FiredBullet> bullets_;
  std::vector<uint32_t> templates_;  // copies of each template handed on, 18 words each
};

}  // namespace orvane::module
