#pragma once
// Fixture of the parent-bound pods' tests: a game block, a parent object
// with its work area from the block heap, a child record started as the
// object table starts one, a sine table, and recording doubles at the
// neighbours the pods reach (hit areas, particles, target links, effects,
// bullets, aiming, sprites, the sound push, object starts).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/enemies/parent_pods.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// A sprite the draw double handed out.
struct PodSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t entry;  // 0 when refused
};

// A bullet the pool double handed out, with the template it was given.
struct PodBullet {
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t angle;
  uint32_t entry;             // 0 when the pool was full
  uint32_t template_object;   // word 0 of the template it was given, 0 = none copied
};

// One shot as a pod fires it: through a fire routine (r3 the object, then
// kind, x, y, speed, angle, the two spread words), or taken from the pool
// directly, marked with its spread words.
struct PodShot {
  uint32_t kind;
  int32_t speed;
  uint32_t angle;
  uint32_t spread_a, spread_b;
};
enum class ShotRoute : uint8_t { kFireEnemyBullet, kVariant8, kDirect };

class PodTest : public ModuleTest {
 protected:
  static constexpr uint32_t kParentWorkSize = 15760;

  explicit PodTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // The game block's mode and fire-anywhere byte.
  void SetMode(uint32_t mode, uint8_t fire_anywhere = 1);
  // A live object record with a work area of kParentWorkSize bytes from the heap.
  uint32_t NewParent();
  // A record as StartListedObject leaves it for `init`, with spawn
  // parameter words (number, value).
  uint32_t NewChild(CodeSymbol init,
                    std::initializer_list<std::pair<uint32_t, uint32_t>> parameters);
  gp<ObjectRecord> Record(uint32_t object) { return gp<ObjectRecord>(object); }
  uint32_t WorkOf(uint32_t object) { return Record(object)->work_address; }
  gp<PodParentWords> Parent() { return gp<PodParentWords>(parent_work_); }
  gp<PodEndRecord> End(uint32_t offset) { return gp<PodEndRecord>(parent_work_ + offset); }
  // Frees the parent's record as the frame step does.
  void FreeParent();

  // One frame step of an object as the object table runs it: the first
  // frame only its set-up; later frames, unless paused, update and then (not
  // removed) motion; then, paused or not, (not removed) draw.
  void Step(uint32_t object);
  void Steps(uint32_t object, int frames) {
    for (int i = 0; i < frames; ++i) Step(object);
  }
  bool Removed(uint32_t object) { return Record(object)->removal.get() != 0; }

  int32_t Work(uint32_t object, uint32_t offset) { return Peek<int32_t>(WorkOf(object) + offset); }
  void SetWork(uint32_t object, uint32_t offset, int32_t value) {
    Poke<int32_t>(WorkOf(object) + offset, value);
  }

  uint32_t Calls(CodeSymbol symbol) { return static_cast<uint32_t>(CallsOf(symbol).size()); }
  // Exactly one shot since the calls and bullets were last cleared, the way
  // `route` takes it.
  void ExpectOneShot(uint32_t object, ShotRoute route, const PodShot& shot);

  // The hit-area entries the list double handed out (their nodes chained),
  // and the node counts asked for; `entries_left_` 0 makes it refuse.
  std::vector<uint32_t> entries_;
  std::vector<uint32_t> asked_nodes_;
  int entries_left_ = 1 << 20;
  gp<HitShape> NodeOf(uint32_t entry, uint32_t k);

  std::vector<uint32_t> particles_a_;  // 0 for a refused one
  bool particles_a_full_ = false;
  std::vector<PodSprite> sprites_;
  std::vector<PodBullet> bullets_;
  bool bullets_full_ = false;
  uint32_t aim_ = 0;              // what the aiming double answers
  bool fails_work_blocks_ = false;

  uint32_t game_block_ = 0;
  uint32_t parent_ = 0;
  uint32_t parent_work_ = 0;
};

class PodBuildTest : public PodTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PodBuildTest() : PodTest(*GetParam()) {}
};

}  // namespace orvane::module
