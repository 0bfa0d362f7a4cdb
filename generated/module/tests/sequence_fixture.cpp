/*
 * Prepares a simulated game state around the enemy under test and registers doubles for the
 * routines its code calls. The constructor makes one game block reachable through both the global
 * pointer and the object's own word, fixes the random seed, and hooks up doubles that tests steer
 * through members such as layer_drift_, debris_free_ and refused_sprite_. The sprite and debris
 * doubles log each request, refused ones included, and return either a newly allocated record or
 * 0. Two helpers then spoil the work heap's block map or its contents before a routine runs.
 */
#include "generated/module/tests/sequence_fixture.h"

#include "generated/module/objects/creation_words.h"

namespace orvane::module {

SequenceTest::SequenceTest(const BuildDescriptor& build) : EnemyTest(build) {
  game_block_ = Alloc(kGameBlockSize);
  SetWord(sym::GameBlockPointer, game_block_);
  Poke<uint32_t>(object_ + 2300, game_block_);
  SetWord(sym::RandomSeed, kSeed);
  UseGameSineTable();
  RegisterRoutine(ThisImage(), sym::EnlistObject);
  RegisterRoutine(ThisImage(), sym::PushSoundCommandB, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
  RegisterRoutine(ThisImage(), sym::FireEnemyBullet);
  RegisterRoutine(ThisImage(), sym::ApplyLayerScroll, [this](PPCContext& c, uint8_t*) {
    const auto add = [this](uint64_t address, int32_t value) {
      if (address != 0) {
        const auto a = static_cast<uint32_t>(address);
        // The sum is unsigned so that negative values wrap correctly: adding -3 adds 0xFFFFFFFD,
        // which lowers the word by 3.
        Poke<uint32_t>(a, Peek<uint32_t>(a) + static_cast<uint32_t>(value));
      }
    };
    add(c.r4, layer_drift_);
    add(c.r5, -layer_shift_x_);
    add(c.r6, -layer_shift_y_);
  });
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
    DrawnSprite s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                  static_cast<int32_t>(c.r5), static_cast<uint32_t>(c.r6), 0};
    if (s.id != refused_sprite_) {
      s.entry = Alloc(52);
      Poke<uint32_t>(s.entry, kEntryHeader);
      Poke<uint32_t>(s.entry + 4, 0xBAD);
      Poke<uint32_t>(s.entry + 8, 0xBAD);
      Poke<uint32_t>(s.entry + 12, static_cast<uint32_t>(s.x));
      Poke<uint32_t>(s.entry + 16, static_cast<uint32_t>(s.y));
      Poke<uint32_t>(s.entry + 40, 0x70000);
      Poke<uint32_t>(s.entry + 48, kEntryColour);
    }
    drawn_.push_back(s);
    c.r3 = s.entry;
  });
  RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [this](PPCContext& c, uint8_t*) {
    const uint32_t words = Addr(sym::CreationWords);
    DebrisSpawn s{static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                  static_cast<int32_t>(Peek<uint32_t>(words + offsetof(CreationWords, x))),
                  static_cast<int32_t>(Peek<uint32_t>(words + offsetof(CreationWords, y))),
                  Peek<uint32_t>(words + offsetof(CreationWords, kind)), 0};
    if (debris_free_ > 0) {
      --debris_free_;
      s.record = Alloc(kDebrisRecordSize);
    }
    debris_.push_back(s);
    c.r3 = s.record;
  });
}

void SequenceTest::FillHeap() {
  // A nonzero map byte marks its block as taken; zeroing the same bytes frees the heap again.
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
}

void SequenceTest::DirtyHeap() {
  for (uint32_t a = 0; a < 1024; a += 4) Poke<uint32_t>(Addr(sym::WorkBlockHeap) + a, 0xA5A5A5A5);
}

}  // namespace orvane::module
