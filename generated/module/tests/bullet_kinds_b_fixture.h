#pragma once
// Fixture of the emitter and shooter bullet kinds' tests: one bullet in
// scratch memory, a sine table and direction table whose entries name their
// index, and recording doubles at the bullet system's start steps and
// drawing, the sprite drawing, the bullet pool and the firing family.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "generated/module/bullets/kind_steps.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class BulletKindsBTest : public ModuleTest {
 protected:
  static constexpr uint32_t kOwner = 0x4000;
  static constexpr uint32_t kHeader = 0x00000001;
  static constexpr uint16_t kDirectionStep = 7;  // what the start step leaves at +12

  struct Drawn {
    uint32_t id;
    int32_t x, y, layer;
    uint32_t command;
  };
  // One bullet the pool was asked for, with the template copied into it.
  struct Requested {
    uint32_t kind;
    int32_t x, y, speed;
    uint32_t direction;
    uint32_t request;
    std::array<uint8_t, 72> copy;  // the template as it was handed on
    bool copied;
  };
  // One call of the firing family: the routine and its arguments.
  struct Fired {
    uint32_t routine;
    std::vector<uint32_t> args;
  };

  explicit BulletKindsBTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, 1000 * i + 7, i);
    game_block_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, game_block_);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const uint32_t command = refuse_sprites_ ? 0 : NewDrawCommand();
      if (command) Poke<uint32_t>(command, kHeader);
      drawn_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), command});
      c.r3 = command;
    });
    RegisterRoutine(ThisImage(), sym::DrawPoolEntrySprite);
    for (CodeSymbol start : {sym::InitBulletCommon, sym::InitBulletCommonAbove}) {
      RegisterRoutine(ThisImage(), start, [this](PPCContext& c, uint8_t*) {
        Poke<uint16_t>(static_cast<uint32_t>(c.r3) + 12, kDirectionStep);
      });
    }
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t request = pool_full_ ? 0 : Alloc(108);
      requested_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                            static_cast<int32_t>(c.r6), static_cast<uint32_t>(c.r7), request, {}, false});
      c.r3 = request;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t* base) {
      ASSERT_FALSE(requested_.empty());
      Requested& last = requested_.back();
      EXPECT_EQ(static_cast<uint32_t>(c.r3), last.request);
      std::memcpy(last.copy.data(), base + static_cast<uint32_t>(c.r4), last.copy.size());
      last.copied = true;
    });
    // The accelerating member takes eight arguments, the third variant ten
    // (the last two on the stack).
    for (const bool stacked : {false, true}) {
      const CodeSymbol s = stacked ? sym::FireEnemyBulletVariant3 : sym::FireEnemyBulletAccel;
      RegisterRoutine(ThisImage(), s, [this, s, stacked](PPCContext& c, uint8_t*) {
        std::vector<uint32_t> args;
        for (const uint64_t r : {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10}) {
          args.push_back(static_cast<uint32_t>(r));
        }
        if (stacked) {
          const uint32_t sp = static_cast<uint32_t>(c.r1);
          args.push_back(Peek<uint32_t>(sp + 84));
          args.push_back(Peek<uint32_t>(sp + 92));
        }
        fired_.push_back({Addr(s), args});
      });
    }
    bullet_ = gp<LiveBullet>(Alloc(sizeof(LiveBullet)));
    entry_ = gp<HitEntry>(Alloc(sizeof(HitEntry)));
    entry_->enabled = 1;
    bullet_->x = 0x100000;
    bullet_->y = 0x200000;
    bullet_->layer = 213;
    bullet_->owner = kOwner;
    bullet_->game_block = game_block_;
    bullet_->hit_entry = entry_.address();
  }

  uint32_t Run(CodeSymbol routine) { return Call<uint32_t>(routine, bullet_.address()); }
  gp<BulletKindWords> Words() { return KindWordsOf(bullet_); }
  void SetFullFire(bool full) { GameBlock(game_block_)->fire_anywhere = full ? 1 : 0; }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  // A word of a copied template (big-endian in guest memory).
  static int32_t TemplateWord(const Requested& r, uint32_t offset) {
    return static_cast<int32_t>(uint32_t{r.copy[offset]} << 24 | uint32_t{r.copy[offset + 1]} << 16 |
                                uint32_t{r.copy[offset + 2]} << 8 | r.copy[offset + 3]);
  }

  uint32_t game_block_ = 0;
  gp<LiveBullet> bullet_;
  gp<HitEntry> entry_;
  std::vector<Drawn> drawn_;
  std::vector<Requested> requested_;
  std::vector<Fired> fired_;
  bool refuse_sprites_ = false;
  bool pool_full_ = false;
};

}  // namespace orvane::module
