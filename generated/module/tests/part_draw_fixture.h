#pragma once
// Fixture of the part-drawing tests: doubles at the draw list's sprite
// routine (each sprite a fresh command, or none for refused ids), the random
// generator (scripted results), the particle spawn and its velocity, and
// what they were given.

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class PartDrawTest : public ModuleTest {
 protected:
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    int32_t layer;
    uint32_t entry;  // 0 when refused
  };
  struct Spawned {
    uint32_t kind, layer, phase;
    uint32_t entry;  // 0 when the pool was full
  };

  PartDrawTest();

  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t Header(const Drawn& d) { return Peek<uint32_t>(d.entry); }
  uint32_t Colour(const Drawn& d) { return Peek<uint32_t>(d.entry + 48); }
  // The arguments the random generator was called with, in order.
  std::vector<uint32_t> RandomRanges() const;
  // The (entry, speed, angle) triples given to the velocity routine.
  std::vector<std::vector<uint32_t>> Velocities() const;

  std::vector<Drawn> drawn_;
  std::set<uint32_t> refused_ids_;
  std::deque<uint32_t> random_results_;  // then 0
  std::vector<Spawned> spawned_;
  bool particles_full_ = false;
};

}  // namespace orvane::module
