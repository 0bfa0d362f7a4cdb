#pragma once
// Fixture of the enemy-bullet manager's tests: a game block with the two
// players, a sine table whose entries name their index, one bullet kind
// whose start routine is recorded and whose update moves the bullet (or ends
// it on request), and recording doubles at the hit registry, the sprite
// drawing, the effect spawner and the calls over the players.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class BulletManagerTest : public ModuleTest {
 protected:
  static constexpr uint32_t kKind = 5;
  static constexpr uint32_t kNoStartKind = 6;
  static constexpr uint32_t kHeader = 0x00000001;

  struct Drawn {
    uint32_t id;
    int32_t x, y, layer;
    uint32_t command;
  };
  struct Spawned {
    int32_t kind;
    uint32_t layer, argument;
    int32_t x, y;  // the spawn words at the call
    uint32_t kind_word, layer_word;
  };

  explicit BulletManagerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, 1000 * i + 7, i);
    game_block_ = Alloc(8192);
    SetWord(sym::GameBlockPointer, game_block_);

    start_ = NewRoutine([this](PPCContext& c, uint8_t*) { started_.push_back(static_cast<uint32_t>(c.r3)); });
    update_ = NewRoutine([this](PPCContext& c, uint8_t*) {
      const gp<LiveBullet> b(static_cast<uint32_t>(c.r3));
      b->x = b->x.get() + b->vx.get();
      b->y = b->y.get() + b->vy.get();
      c.r3 = b.address() == end_bullet_ ? 0 : 1;
    });
    Poke<uint32_t>(Addr(sym::BulletKindTable) + 8 * kKind, start_);
    Poke<uint32_t>(Addr(sym::BulletKindTable) + 8 * kKind + 4, update_);
    Poke<uint32_t>(Addr(sym::BulletKindTable) + 8 * kNoStartKind + 4, update_);

    RegisterRoutine(ThisImage(), sym::AddSpriteToList, [this](PPCContext& c, uint8_t*) {
      registered_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4)});
      c.r3 = registry_full_ ? 0 : NewEntry();
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const uint32_t command = NewDrawCommand();
      Poke<uint32_t>(command, kHeader);
      drawn_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), command});
      c.r3 = command;
    });
    RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& c, uint8_t*) {
      const CreationWords& spawn = Creation(Guest());
      spawned_.push_back({static_cast<int32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5), spawn.x,
                          spawn.y, spawn.kind, spawn.number});
      c.r3 = 0;
    });
    // Calls the routine for every present player with the argument.
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [this](PPCContext& c, uint8_t*) {
      const auto routine = static_cast<uint32_t>(c.r4), argument = static_cast<uint32_t>(c.r5);
      GuestContext g = Guest();
      for (uint32_t k = 0; k < 2; ++k) {
        if (present_[k]) g.Call(routine, Player(k).address(), argument);
      }
      c.r3 = 1;
    });
  }

  GameBlock Block() { return GameBlock(game_block_); }
  PlayerBlock Player(uint32_t k) { return Block().player(k); }
  BulletManager Manager() { return BulletManager(WordAt(sym::BulletManagerPtr)); }

  void Reset() { Call(sym::ResetBulletPool, game_block_); }
  // The mode and level words, then the pool configured for them.
  void Configure(uint32_t mode, uint32_t level) {
    Block()->mode = mode;
    Block()->stage = static_cast<int32_t>(level);
    Call(sym::ConfigureBulletPool);
  }
  uint32_t Request(int32_t x, int32_t y, uint32_t speed, uint32_t angle, uint32_t kind = kKind) {
    return Call<uint32_t>(sym::AllocBullet, kind, x, y, speed, angle);
  }
  void Frame() { Call(sym::UpdateBullets); }

  // The active list from the head, checking each back link.
  std::vector<gp<LiveBullet>> Active() {
    std::vector<gp<LiveBullet>> list;
    uint32_t previous = 0;
    for (gp<LiveBullet> b(Manager()->head); b; b = gp<LiveBullet>(b->next)) {
      EXPECT_EQ(b->previous.get(), previous);
      list.push_back(b);
      previous = b.address();
    }
    EXPECT_EQ(Manager()->tail.get(), previous);
    EXPECT_EQ(static_cast<size_t>(Manager()->count.get()), list.size());
    return list;
  }
  uint32_t Tally(uint32_t index) { return WordAt(sym::FrameTallies, index); }
  uint32_t RingSlot(uint32_t k) { return WordAt(sym::BulletFreeRing, k); }

  // A hit entry with one shape, as the registry hands them out.
  uint32_t NewEntry() {
    const gp<HitEntry> entry(Alloc(sizeof(HitEntry)));
    entry->in_use = 1;
    if (!entries_without_shape_) entry->first_shape = Alloc(sizeof(HitShape));
    entry->copy_word = entry_copy_word_;
    entries_.push_back(entry.address());
    return entry.address();
  }
  uint32_t Queued() { return WordAt(sym::HitRemovalCount); }

  uint32_t game_block_ = 0;
  uint32_t start_ = 0, update_ = 0;
  uint32_t end_bullet_ = 0;  // the bullet whose update ends it
  bool registry_full_ = false, entries_without_shape_ = false;
  uint32_t entry_copy_word_ = 0;
  bool present_[2] = {true, false};
  std::vector<uint32_t> started_;
  struct Registration {
    uint32_t shapes, group;
  };
  std::vector<Registration> registered_;
  std::vector<uint32_t> entries_;
  std::vector<Drawn> drawn_;
  std::vector<Spawned> spawned_;
};

// The same fixture under each library's descriptor.
class BulletManagerBuildTest : public BulletManagerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BulletManagerBuildTest() : BulletManagerTest(*GetParam()) {}
};

}  // namespace orvane::module
