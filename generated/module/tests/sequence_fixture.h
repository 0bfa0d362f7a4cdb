#pragma once
// Fixture of the scenery sequence's tests: the enemy fixture with the
// game's sine table of 4096ths, a game block large enough for every
// library's layout (also in the object's own game block word), a debris
// pool double that hands out records until a given number is in use and
// records where each was asked for, a sprite drawing double that can refuse
// one id, and recording doubles at the removal list, the sound ring, the
// layer scroll and the enemy bullets.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"
#include "generated/module/tests/pixel.h"

namespace orvane::module {

// The module generator, to follow the draws a routine takes.
struct SequenceDraws {
  uint32_t seed;
  uint32_t Next() { return seed = seed * 1103515245u + 12345u; }
  uint32_t operator()(uint32_t n) { return (Next() >> 16) % (n + 1); }
};

struct DebrisSpawn {
  uint32_t routine, parameter;
  int32_t x, y;          // the creation words at the call
  uint32_t creation_kind;
  uint32_t record;       // 0 when the pool was full
};

class SequenceTest : public EnemyTest {
 protected:
  static constexpr uint32_t kGameBlockSize = 4096;
  static constexpr uint32_t kDebrisRecordSize = 188;
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit SequenceTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // A base-build game block offset from +156 on, in the build in force.
  static uint32_t Late(uint32_t offset) { return offset - Build().late_words_shift; }
  void SetLateWord(uint32_t offset, uint32_t value) { SetGameWord(Late(offset), value); }
  uint32_t GameWord(uint32_t offset) { return Peek<uint32_t>(game_block_ + offset); }

  // Fills the heap's block map, so that the next work area finds no room.
  void FillHeap();
  // Fills the heap's first blocks with a pattern, so that a work area the
  // routine under test leaves uncleared would show it.
  void DirtyHeap();
  uint32_t Removals() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }

  // The debris pool double hands out records while fewer than
  // `debris_free_` were handed out.
  uint32_t debris_free_ = 128;
  std::vector<DebrisSpawn> debris_;
  // The layer scroll double adds the drift to its first word and takes the
  // shifts off the other two.
  int32_t layer_drift_ = 0, layer_shift_x_ = 0, layer_shift_y_ = 0;
  // The sprite drawing double draws nothing for this id.
  uint32_t refused_sprite_ = 0xFFFFFFFF;
};

}  // namespace orvane::module
