/*
 * Prepares module memory in the constructor, then lets a test start a burst, run frames and read
 * the results back through typed views of that memory. The doubles append what they receive to
 * host vectors, and the public switches below decide what they answer, so a switch has to be set
 * before the call it should affect. The host seed starts equal to the module's and stays in step
 * only while a test repeats the module's draws in order.
 */
#pragma once
// Fixture of the object emitters' and the burst unit's tests: a sine table,
// a known seed, a game block with its two player records, a bullet manager,
// and recording doubles of the sprite drawing, the sprite effect spawn, the
// hit registry's registration, the bullet cancel, the sounds and the
// player's controls.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class BurstUnitTest : public ModuleTest {
 protected:
  static constexpr uint32_t kSeed = 0x13572468;
  static constexpr int32_t kStage = 3;
  // Positions are fixed point with 16 fraction bits, so this is one whole pixel.
  static constexpr int32_t kPixel = 0x10000;

  // One recorded draw. The entry is the address of the command handed back, or 0 if the draw was
  // refused.
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer;
    uint32_t entry;
  };

  explicit BurstUnitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t i = 0; i < 512; ++i) {
      SetWord(sym::SineTable512, static_cast<uint32_t>(SineOf(i)), i);
    }
    SetWord(sym::RandomSeed, kSeed);
    seed = kSeed;

    // The block has to exist before Player is used, since the player records are found through its
    // address.
    game_block_ = Alloc(8192);
    for (uint32_t n = 0; n < 2; ++n) {
      const PlayerBlock p = Player(n);
      p->number = static_cast<int8_t>(n);
      p.game_block() = game_block_;
    }
    Block()->stage = kStage;
    SetWord(sym::BurstPlayerBlock, game_block_);
    SetWord(sym::BulletManagerPtr, Alloc(BulletManager::Size()));

    // The arguments are read before r3 is overwritten, because that register carries both the
    // sprite id in and the command address out. Refused draws are recorded too.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = refuse_sprites ? 0 : NewDrawCommand();
      sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                         static_cast<uint32_t>(ctx.r6), entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
      if (registry_full) {
        ctx.r3 = 0;
        return;
      }
      // The extra 104 bytes hold one hit shape directly behind the entry, and first_shape points
      // there. The by-library test reads the last word of that space, at +100.
      const gp<HitEntry> entry(Alloc(sizeof(HitEntry) + 104));
      entry->first_shape = entry.address() + sizeof(HitEntry);
      entry->copy_word = entry_copy_word;
      entry->group = static_cast<uint32_t>(ctx.r4);
      hit_entries.push_back(entry.address());
      ctx.r3 = entry.address();
    });
    RegisterRoutine(ThisImage(), sym::ReadPlayerControls, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), held_buttons);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5), 0);
    });
    RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect);
    RegisterRoutine(ThisImage(), sym::ApplyRequestWord);
    RegisterRoutine(ThisImage(), sym::PushSoundCommandB);
  }

  // A full turn is 512 steps and the amplitude is 4096, so SineOf(128) is 4096 and SineOf(384) is
  // -4096. The mask lets callers pass angles beyond one turn.
  static int32_t SineOf(uint32_t a) {
    return static_cast<int32_t>(std::lround(4096 * std::sin(2 * std::numbers::pi * (a & 511) / 512)));
  }
  // The host copy of the module's generator: the upper half of the next seed.
  uint32_t NextHalf() {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }

  GameBlock Block() const { return GameBlock(game_block_); }
  PlayerBlock Player(uint32_t n) const { return Block().player(n); }

  // The stride comes from BurstRecordSize because the record length differs between libraries;
  // particle blocks use their plain size.
  gp<BurstRecord> Record(uint32_t k) { return gp<BurstRecord>(Addr(sym::BurstRecords) + k * BurstRecordSize()); }
  gp<ParticleBlock> Particles(uint32_t k) {
    return gp<ParticleBlock>(Addr(sym::BurstParticleBlocks) + k * sizeof(ParticleBlock));
  }
  BulletManager Manager() { return BulletManager(WordAt(sym::BulletManagerPtr)); }
  gp<HitShape> BoxOf(uint32_t entry) { return gp<HitShape>(gp<HitEntry>(entry)->first_shape); }
  gp<SpriteCommand> Command(const Drawn& d) { return gp<SpriteCommand>(d.entry); }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }

  // Gives the address of the record taken, or 0 if no burst could start.
  uint32_t Start(uint32_t mode, int32_t x, int32_t y, int32_t flag = 0, uint32_t player = 0) {
    return Call<uint32_t>(sym::StartBurst, Player(player).address(), player, mode, x, y, flag);
  }
  void Frame() { Call(sym::UpdateBursts); }

  // A sprite group of `count` sprites from `first`, with its offset pairs.
  uint32_t Group(uint32_t first, std::vector<std::pair<uint16_t, uint16_t>> offsets) {
    // The extra four bytes keep the allocation above zero size when there are no offsets. Pairs
    // are 16-bit here, so -1 is written as 0xFFFF.
    const uint32_t pairs = Alloc(4 * static_cast<uint32_t>(offsets.size()) + 4);
    for (size_t i = 0; i < offsets.size(); ++i) {
      Poke<uint16_t>(pairs + 4 * static_cast<uint32_t>(i), offsets[i].first);
      Poke<uint16_t>(pairs + 4 * static_cast<uint32_t>(i) + 2, offsets[i].second);
    }
    const uint32_t group = Alloc(8);
    Poke<uint16_t>(group, static_cast<uint16_t>(first));
    Poke<uint16_t>(group + 2, static_cast<uint16_t>(offsets.size()));
    Poke<uint32_t>(group + 4, pairs);
    return group;
  }

  // Grows with every draw until a test clears it.
  std::vector<Drawn> sprites;
  // Addresses in order of registration; a refused registration adds nothing.
  std::vector<uint32_t> hit_entries;
  bool refuse_sprites = false;
  bool registry_full = false;
  // Given to an entry when it is registered, so a later change does not reach entries already
  // made.
  uint32_t entry_copy_word = 0;
  uint32_t held_buttons = 0;
  uint32_t seed = 0;

 private:
  uint32_t game_block_ = 0;
};

class BurstUnitByLibraryTest : public BurstUnitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static, so it can be called here before the parameter interface base is
  // constructed.
  BurstUnitByLibraryTest() : BurstUnitTest(*GetParam()) {}
};

}  // namespace orvane::module
