#pragma once
// Fixture of the child object types' tests: a game block, parent and child
// records in the object table, and doubles at the neighbours the children
// call (display list, ring pool, target link, effects, sprites, bullets,
// sound) that record their calls; display entries and sprite commands come
// from scratch memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"
#include "generated/module/tests/pixel.h"

namespace orvane::module {

// A multi-phase parent's phase-end records in its work area, and the words
// of one.
inline constexpr uint32_t kPhaseEndA = 1584, kPhaseEndB = 1612;
inline constexpr uint32_t kEndWordA = 0, kEndWordB = 4, kEndKind = 8, kEndWordC = 12, kEndSource = 16;

class ChildTest : public ModuleTest {
 protected:
  static constexpr uint32_t kParentWorkSize = 16000;
  static constexpr uint32_t kRingEntry = 0x00C0FFEE;

  explicit ChildTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  uint32_t ObjectAt(uint32_t index) { return Addr(sym::ObjectTable) + index * kObjectRecordSize; }
  // A live parent record (object 0) with a work area of its own.
  uint32_t parent() { return ObjectAt(0); }
  uint32_t parent_work() { return parent_work_; }
  // The ways a parent can be gone while its child still runs, and the
  // parent back as it was.
  enum class ParentGone { kFreed, kOtherWorkArea, kNoBlocks };
  static constexpr ParentGone kParentGoneWays[] = {ParentGone::kFreed, ParentGone::kOtherWorkArea,
                                                  ParentGone::kNoBlocks};
  void LoseParent(ParentGone how);
  void RestoreParent();
  // A child record (object 1) as StartListedObject leaves it, with its
  // parent in spawn parameter 3 and parameters 4 to 6.
  uint32_t MakeChild(int32_t x, int32_t y, uint32_t p4, uint32_t p5, uint32_t p6 = 0);
  uint32_t child() { return ObjectAt(1); }
  uint32_t ChildWork() { return Peek<uint32_t>(child() + 2304); }
  uint32_t ChildWord(uint32_t offset) { return Peek<uint32_t>(ChildWork() + offset); }
  void SetChildWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(ChildWork() + offset, value); }
  // Runs a routine of the child's record.
  void Run(CodeSymbol routine) { Call(routine, child()); }
  void RunSlot(uint32_t slot) {
    GuestContext c = Guest();
    c.Call(Peek<uint32_t>(child() + slot), child());
  }
  bool Enlisted() { return Peek<uint32_t>(child() + 112) != 0; }

  uint32_t game_block() { return game_block_; }
  void SetMode(uint32_t mode) { Poke<uint32_t>(game_block_ + 84, mode); }
  void SetPlayerState(uint8_t state) { Poke<uint8_t>(game_block_ + 144, state); }
  void SetLayerStep(uint32_t layer, int32_t step) { Poke<int32_t>(game_block_ + 208 + 4 * layer, step); }
  void SetLayerOffset(uint32_t index, int32_t x) { Poke<int32_t>(game_block_ + 224 + 4 * index, x); }

  // Display entries that the AddSpriteToList double handed out, and the
  // number of calls the display list may still answer (-1: all).
  std::vector<uint32_t> entries;
  int entries_left = -1;
  uint32_t Cell(uint32_t entry, uint32_t i);
  // Sprite commands the DrawSpriteById double made, with their ids,
  // positions and layers.
  struct Sprite {
    uint32_t command, id;
    int32_t x, y;
    uint32_t layer;
  };
  std::vector<Sprite> sprites;
  uint32_t SpriteMode(const Sprite& s) { return Peek<uint32_t>(s.command); }
  uint32_t SpriteColour(const Sprite& s) { return Peek<uint32_t>(s.command + 48); }

  // The recorded calls to one routine.
  std::vector<xrt::testkit::RecordedCall> CallsOf(CodeSymbol routine);
  // Argument 9 of a recorded call, from the caller's parameter area.
  std::vector<uint32_t> ninth_arguments;

  // Checks the calls of one burst at (x, y) since the calls were cleared: a
  // ring entry on `number`, the target link with the source words (source
  // 0x5000, words A 0xA and B 0xB) handed `object_word`, and the effect.
  struct Burst {
    uint32_t number, object_word, word_c;
    bool target, effect;
  };
  void ExpectBurst(const Burst& burst, int32_t x, int32_t y);

  // Fills the guest stack below r1 with a pattern that a block handed on
  // without being zeroed would carry.
  void DirtyStack() {
    const auto sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }

  uint32_t Seed() { return WordAt(sym::RandomSeed); }
  // The state after n steps of the module's generator.
  static uint32_t SeedAfter(uint32_t seed, int n);

  uint32_t ReleaseCount() { return Peek<uint32_t>(Addr(sym::HitRemovalCount)); }
  uint32_t Released(uint32_t i) { return WordAt(sym::HitRemovalQueue, i); }

 private:
  uint32_t game_block_ = 0;
  uint32_t parent_work_ = 0;
};

}  // namespace orvane::module
