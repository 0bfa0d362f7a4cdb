#pragma once
// Fixture of the shot units' tests: a sine table, a seeded random word, a
// game block with one player in play, player 1's record, and doubles of the
// collision entries, the sprite drawing, the sounds, the hit score, the
// sparks and the gun lock that the shot routines reach.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// A row of a spawn's live-limit table: players in play, the table's limit,
// the live count before the spawn and whether the spawn places a shot.
struct ShotLimitCase {
  const char* name;
  uint32_t players;
  int16_t limit;
  int32_t live;
  bool placed;
};

// The rows of a live limit that two players in play lower to a cap of 8.
inline const std::vector<ShotLimitCase>& CapOfEightRows() {
  static const std::vector<ShotLimitCase> rows{ShotLimitCase{"OnePlayerBelowCap", 1, 12, 11, true},
                                               ShotLimitCase{"OnePlayerAtCap", 1, 12, 12, false},
                                               ShotLimitCase{"TwoPlayersCapOfTwelveIsEight", 2, 12, 8, false},
                                               ShotLimitCase{"TwoPlayersBelowEight", 2, 12, 7, true},
                                               ShotLimitCase{"TwoPlayersCapOfEightStands", 2, 8, 7, true},
                                               ShotLimitCase{"TwoPlayersSmallCapStands", 2, 4, 4, false}};
  return rows;
}
// A table row's test name: its `name`.
template <typename T>
std::string RowName(const ::testing::TestParamInfo<T>& info) {
  return std::string(info.param.name);
}

// The members of the stage-object hubs ahead of units D, B, C and A, in
// hub order: their resets and their per-frame routines.
inline const std::vector<CodeSymbol>& LeadingResets() {
  static const std::vector<CodeSymbol> kResets = {
      sym::SceneGroup2Setup,   sym::ResetSpreadShots,      sym::SceneGroup1Setup,   sym::ResetSpreadingShots,
      sym::ResetPulledShots,   sym::ResetAimedGunShots,    sym::ResetGunShots,      sym::ResetFragmentingShots,
      sym::ResetShotFragments, sym::ResetReleasingShots,   sym::ResetReleasedShots, sym::SceneGroup4Setup,
      sym::ResetFusedCarrierShots, sym::SceneGroup3Setup};
  return kResets;
}
inline const std::vector<CodeSymbol>& LeadingSteps() {
  static const std::vector<CodeSymbol> kSteps = {
      sym::SceneGroup2Update,  sym::WalkSpreadShots,       sym::SceneGroup1Update,  sym::WalkSpreadingShots,
      sym::WalkPulledShots,    sym::WalkAimedGunShots,     sym::WalkGunShots,       sym::WalkFragmentingShots,
      sym::WalkShotFragments,  sym::WalkReleasingShots,    sym::WalkReleasedShots,  sym::SceneGroup4Update,
      sym::WalkFusedCarrierShots, sym::SceneGroup3Update};
  return kSteps;
}

class ShotUnitTest : public ModuleTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit ShotUnitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t i = 0; i < 512; ++i) {
      const double s = std::sin(2 * std::numbers::pi * i / 512) * 4096;
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s))), i);
    }
    SetWord(sym::RandomSeed, kSeed);
    game_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_);
    GameBlock(game_).player_choice_mode() = 1;
    player_ = Alloc(512);
    Poke<uint8_t>(player_ + 1, 1);

    RegisterRoutine(ThisImage(), sym::AddCollisionBody, [this](PPCContext& ctx, uint8_t*) {
      body_requests.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4)});
      if (no_bodies) {
        ctx.r3 = 0;
        return;
      }
      // Boxes with room for the common build's longer shapes.
      const uint32_t body = Alloc(40);
      Poke<uint32_t>(body + 28, Alloc(104));
      ctx.r3 = body;
    });
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t command = NewDrawCommand();
      sprites.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                         static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), command});
      ctx.r3 = command;
    });
    for (CodeSymbol routine :
         {sym::PushSoundCommandB, sym::AwardHitScore, sym::SpawnParticle, sym::LockGunOnTarget}) {
      RegisterRoutine(ThisImage(), routine);
    }
  }

  // The host copy of the module's generator: the seed after `seed`; and a
  // draw, which steps `seed` on and gives the new seed's upper half.
  static uint32_t NextSeed(uint32_t seed) { return seed * 1103515245u + 12345u; }
  static uint32_t NextDraw(uint32_t& seed) {
    seed = NextSeed(seed);
    return seed >> 16;
  }

  // Collision entries whose copy word is `copy_word` and whose first box
  // has the tag `tag`.
  void GiveBodiesCopyWord(uint32_t copy_word, uint32_t tag) {
    RegisterRoutine(ThisImage(), sym::AddCollisionBody, [this, copy_word, tag](PPCContext& ctx, uint8_t*) {
      const uint32_t body = Alloc(40), box = Alloc(104);
      Poke<uint32_t>(body + 24, copy_word);
      Poke<uint32_t>(body + 28, box);
      Poke<uint32_t>(box + 28, tag);
      ctx.r3 = body;
    });
  }

  int32_t SineAt(uint32_t angle) { return static_cast<int32_t>(WordAt(sym::SineTable512, angle & 511)); }
  uint32_t Box(gp<ShotSlot> slot) { return Peek<uint32_t>(slot->body + 28); }
  std::vector<xrt::testkit::RecordedCall> Sounds() { return CallsOf(sym::PushSoundCommandB); }
  // A spawn's one collision entry of one box in list `list`, with `hit` and
  // the slot as its handler and context, and `start` as the slot's first
  // routine.
  void ExpectAttachedBody(gp<ShotSlot> slot, CodeSymbol hit, CodeSymbol start, uint32_t list) {
    EXPECT_EQ(slot->routine.get(), Addr(start));
    EXPECT_EQ(slot->started, 0);
    ASSERT_EQ(body_requests.size(), 1u);
    EXPECT_EQ(body_requests[0].boxes, 1u);
    EXPECT_EQ(body_requests[0].list, list);
    EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(hit));
    EXPECT_EQ(Peek<uint32_t>(slot->body + 36), slot.address());
  }
  // Exactly one sound command went out, with these bytes.
  void ExpectOneSound(uint32_t slot, uint32_t sound, uint32_t volume, uint32_t priority) {
    const std::vector<xrt::testkit::RecordedCall> sounds = Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].r[0], slot);
    EXPECT_EQ(sounds[0].r[1], sound);
    EXPECT_EQ(sounds[0].r[2], volume);
    EXPECT_EQ(sounds[0].r[3], priority);
  }
  uint32_t Header(uint32_t command) { return Peek<uint32_t>(command); }
  // Fills a 16-bit sprite id table: entry q is base + 10q.
  void SpriteTable(DataSymbol table, uint32_t base) {
    for (uint32_t q = 0; q < 2; ++q) Poke<uint16_t>(Addr(table) + 2 * q, static_cast<uint16_t>(base + 10 * q));
  }

  // A spawn request of player `owner` (player 1 by default) for pattern
  // `pattern` at (100, 300), handed to `spawn`.
  uint32_t SpawnPattern(CodeSymbol spawn, uint32_t pattern, uint32_t owner = 0) {
    const uint32_t request = Alloc(sizeof(ShotRequest));
    Poke<uint32_t>(request, owner != 0 ? owner : player_);
    Poke<uint16_t>(request + 4, static_cast<uint16_t>(pattern));
    Poke<int32_t>(request + 16, 100 * 0x10000);
    Poke<int32_t>(request + 20, 300 * 0x10000);
    return Call<uint32_t>(spawn, request);
  }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  // The address of word `offset` of player 1's type-3 option block.
  uint32_t Type3(uint32_t offset) { return Addr(sym::Type3OptionBlock) + sizeof(Type3OptionBlock) + offset; }
  // A collision report of `damage` with the other entry `other`.
  uint32_t Report(uint32_t damage, uint32_t other) { return Words({0, damage, 0, other}); }

  // `slot` as a flying shot of player 1 past its first frame, of sprite set
  // 1, at (100, 200) and rising a pixel a frame.
  gp<ShotSlot> FlyingShot(gp<ShotSlot> slot, uint32_t level, int32_t heading) {
    slot->state = kShotFlying;
    slot->started = 1;
    slot->player = 1;
    slot->player_record = player_;
    slot->level = static_cast<uint8_t>(level);
    slot->sprite_set = 1;
    slot->heading = heading;
    slot->x = 100 * 0x10000;
    slot->y = 200 * 0x10000;
    slot->vx = 0;
    slot->vy = -0x10000;
    return slot;
  }

  // A hit on a flying shot in its launch: the hit score gets the hit, the
  // player's record and the level, and, where the library's award takes
  // them, also the shot's position and, with `launch_form`, 1 (without it,
  // 0: an ordinary hit). Where the award takes three, the two further words
  // stay as the handler's caller had them. `box_area` is the struck box's
  // words as the collision pass hands them.
  void ExpectLaunchHitScore(CodeSymbol hit_handler, gp<ShotSlot> slot, uint32_t box_area = 0,
                            bool launch_form = true) {
    constexpr uint32_t kCallersPosition = 0x5EA5EA, kCallersFlag = 0xF1A6;
    slot->state = kShotFlying;
    slot->launch_countdown = 1;
    const uint32_t hit = Words({0, 1});
    GuestContext c = Guest();
    c.ctx.r6 = kCallersPosition;
    c.ctx.r7 = kCallersFlag;
    EXPECT_EQ(c.Call<uint32_t>(hit_handler, hit, box_area, slot.address()), 1u);
    const auto awards = CallsOf(sym::AwardHitScore);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0].r[0], hit);
    EXPECT_EQ(awards[0].r[1], slot->player_record.get());
    EXPECT_EQ(awards[0].r[2], static_cast<uint32_t>(slot->level));
    if (Build().slot_unit_shots != SlotUnitShotsVersion::kBase) {
      EXPECT_EQ(awards[0].r[3], slot.address() + 8);
      EXPECT_EQ(awards[0].r[4], launch_form ? 1u : 0u);
    } else {
      EXPECT_EQ(awards[0].r[3], kCallersPosition);
      EXPECT_EQ(awards[0].r[4], kCallersFlag);
    }
  }

  struct Sprite {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, command;
  };
  struct BodyRequest {
    uint32_t boxes, list;
  };
  uint32_t game_ = 0, player_ = 0;
  bool no_bodies = false;
  std::vector<Sprite> sprites;
  std::vector<BodyRequest> body_requests;
};

}  // namespace orvane::module
