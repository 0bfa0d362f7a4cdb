#pragma once
// Fixture of the item pool's tests: a game block the pool follows, a sine
// table, a seeded random word, and doubles of the sprite list, the sprite
// drawing and the player and sound routines that the items call.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/effects/item_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class ItemTest : public ModuleTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit ItemTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    block_ = Alloc(4096);
    for (uint32_t i = 0; i < 512; ++i) {
      const double s = std::sin(2 * std::numbers::pi * i / 512) * 65536;
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s))), i);
    }
    SetWord(sym::RandomSeed, kSeed);

    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
      list_requests.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
      if (no_list_room) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t entry = Alloc(40);
      Poke<uint32_t>(entry + 24, cell_word);
      const uint32_t box = Alloc(100);
      Poke<uint32_t>(box + 64, box_word);
      Poke<uint32_t>(entry + 28, box);
      list_entries.push_back(entry);
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t command = no_sprites ? 0 : NewDrawCommand();
      if (command) Poke<uint32_t>(command, 0x11);
      sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                         static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), command});
      ctx.r3 = command;
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      angle_steps.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                             static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6)});
      ctx.r3 = angle;
    });
    for (CodeSymbol routine : {sym::ReleaseListEntry, sym::PushSoundCommandB, sym::PushSoundCommandC,
                               sym::AddScoreB, sym::AddCappedCount, sym::SignalOneShotEvent}) {
      RegisterRoutine(ThisImage(), routine);
    }
    Call(sym::ResetItemPool, block_);
  }

  struct Sprite {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
    uint32_t command;
  };
  struct AngleRequest {
    int32_t x1, y1, x2, y2;
  };

  uint32_t block() const { return block_; }
  uint32_t Item(uint32_t index) { return Addr(sym::ItemPool) + 152 * index; }
  uint32_t InUse() { return Peek<uint32_t>(Addr(sym::ItemPool) + Build().routine_entry_count_offset); }
  void SetInUse(uint32_t n) { Poke<uint32_t>(Addr(sym::ItemPool) + Build().routine_entry_count_offset, n); }

  // An entry in use at (x, y) with `routine`, counted in the pool.
  uint32_t PlaceItem(uint32_t index, int32_t x, int32_t y, uint32_t routine = 0) {
    const uint32_t item = Item(index);
    Poke<uint8_t>(item, 1);
    Poke<int32_t>(item + 12, x);
    Poke<int32_t>(item + 16, y);
    Poke<uint32_t>(item + 20, 180);
    Poke<uint32_t>(item + 140, block_);
    Poke<uint32_t>(item + 148, routine);
    SetInUse(InUse() + 1);
    return item;
  }
  // A list entry of the item's own, live.
  uint32_t GiveListEntry(uint32_t item) {
    const uint32_t entry = Alloc(40);
    Poke<uint32_t>(entry + 8, 1);
    Poke<uint32_t>(item + 144, entry);
    return entry;
  }

  // The list's release stack.
  uint32_t Released() { return Peek<uint32_t>(Addr(sym::HitRemovalCount)); }
  void SetReleased(uint32_t n) { Poke<uint32_t>(Addr(sym::HitRemovalCount), n); }
  uint32_t ReleasedEntry(uint32_t k) { return WordAt(sym::HitRemovalQueue, k); }
  void FillReleaseStack() { SetReleased(Build().sprite_list_entries); }

  uint32_t BlendCount() { return WordAt(sym::FrameTallies, 9); }
  int32_t S(uint32_t i) { return static_cast<int32_t>(WordAt(sym::SineTable512, i & 511)); }
  // The seed's next upper half, as the items draw it.
  static uint32_t Draw(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }

  std::vector<Sprite> sprites;
  std::vector<uint32_t> list_entries;
  struct ListRequest {
    uint32_t boxes, group;
  };
  std::vector<ListRequest> list_requests;
  std::vector<AngleRequest> angle_steps;
  uint32_t angle = 0;
  // The list entry's word +24 and what its box record's word +64 holds as
  // the list hands it out.
  uint32_t cell_word = 0;
  uint32_t box_word = 0;
  bool no_list_room = false;
  bool no_sprites = false;

 private:
  uint32_t block_ = 0;
};

}  // namespace orvane::module
