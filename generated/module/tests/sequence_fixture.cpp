#include "generated/module/tests/sequence_fixture.h"

#include "generated/module/objects/creation_words.h"

namespace orvane::module {

SequenceTest::SequenceTest(const BuildDescriptor& build) : EnemyTest(build) {
  game_block_ = Alloc(kGameBlockSize);
  SetWord(sym::GameBlockPointer, game_block_);
  Poke<uint32_t>(object_ + 2300, game_block_);
  SetWord(sym::RandomSeed, kSeed);
  RegisterRoutine(ThisImage(), sym::EnlistObject);
  RegisterRoutine(ThisImage(), sym::PushSoundCommandB, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
  RegisterRoutine(ThisImage(), sym::FireEnemyBullet);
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
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
}

void SequenceTest::DirtyHeap() {
  for (uint32_t a = 0; a < 1024; a += 4) Poke<uint32_t>(Addr(sym::WorkBlockHeap) + a, 0xA5A5A5A5);
}

}  // namespace orvane::module
