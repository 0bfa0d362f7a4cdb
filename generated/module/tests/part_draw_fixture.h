#pragma once
// Fixture of the part-drawing tests: doubles at the draw list's sprite
// routine (each sprite a fresh command, or none for refused ids), the random
// generator and the point direction (scripted results), the particle spawn
// and its velocity, and what they were given.

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"
#include "generated/module/tests/pixel.h"

namespace orvane::module {

// A sprite command's header and colour as the draw list makes it.
inline constexpr uint32_t kMadeHeader = kSpriteCommandHeader;
inline constexpr uint32_t kMadeColour = kNeutralSpriteColour;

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

  explicit PartDrawTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  uint32_t Header(const Drawn& d) { return Peek<uint32_t>(d.entry); }
  uint32_t Colour(const Drawn& d) { return Peek<uint32_t>(d.entry + 48); }
  // The arguments the random generator was called with, in order.
  std::vector<uint32_t> RandomRanges() const;
  // The (entry, speed, angle) triples given to the velocity routine.
  std::vector<std::vector<uint32_t>> Velocities() const;
  // The (x1, y1, x0, y0) quadruples the point direction was asked for.
  std::vector<std::vector<int32_t>> Directions() const;

  std::vector<Drawn> drawn_;
  std::set<uint32_t> refused_ids_;
  std::deque<uint32_t> random_results_;     // then 0
  std::deque<uint32_t> direction_results_;  // then 0
  std::vector<Spawned> spawned_;
  bool particles_full_ = false;
};

}  // namespace orvane::module
