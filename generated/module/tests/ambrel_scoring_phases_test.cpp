// The third character's player-side contact callback and the burst phase of
// its scoring objects: how contacts are sorted, and the burst's set-up
// (seed steps, heading, speed, effect and sound), its eight-frame life, and
// an owner with no linked record.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/ship_routines.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Checks a contact callback and a burst phase by filling their records by hand and recording the
// routines they call. The callback reads flag bits and a kind from the entry, then level, lock and
// protection words, and the recorded names show which reaction it chose, in order. The burst is
// called once per frame on one record: its byte +2 tells whether set-up has run, and later calls
// only move and draw. Tests that want a second set-up clear that byte first. A last suite checks
// which builds carry these routines.
class AmbrelContactTest : public ModuleTest {
 protected:
  explicit AmbrelContactTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    game_ = Alloc(4096);
    player_ = game_ + 1700;
    Poke<uint32_t>(player_ + 148, game_);
    work_ = Alloc(128);
    Poke<uint32_t>(work_ + 80, player_);
    entry_ = Alloc(64);
    Probe(sym::ApplyPlayerLevelStep, "level step");
    Probe(sym::PlayContactSoundA, "sound A");
    Probe(sym::PlayContactSoundB, "sound B");
    Probe(sym::StartPlayerHit, "hit");
  }
  // The name is captured by value, because the recorder outlives this call. Each probe also checks
  // that the reaction was handed the work record and not the entry or the player.
  void Probe(CodeSymbol symbol, std::string name) {
    RegisterRoutine(ThisImage(), symbol, [this, name](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(static_cast<uint32_t>(ctx.r3), work_);
      calls_.push_back(name);
    });
  }

  uint32_t game_ = 0, player_ = 0, work_ = 0, entry_ = 0;
  std::vector<std::string> calls_;
};

// Two separate protections are listed because they live in different places, the game block at
// +120 and the player record at +132. Either one alone is enough to stop a hit.
struct ContactRow {
  const char* what;
  uint32_t flags, kind, level;
  uint8_t lock;
  uint32_t block_protection, record_protection;
  std::vector<std::string> calls;
};

// The pick-up bit 0x40 is decided first, so a pick-up that also carries 0x08 causes no hit. The
// level step stops at 7, while sound A still plays there. 0x13A7 holds the low 13 bits except 0x40
// and the four hit bits, so it shows that none of those others counts as a hit.
TEST_F(AmbrelContactTest, ContactsAreSortedIntoPickUpsAndHits) {
  const std::vector<ContactRow> rows = {
      {"pick-up kind 0 at level 6", 0x40, 0, 6, 0, 0, 0, {"level step", "sound A"}},
      {"pick-up kind 0 at level 7", 0x40, 0, 7, 0, 0, 0, {"sound A"}},
      {"pick-up kind 1", 0x40, 1, 0, 0, 0, 0, {"sound B"}},
      {"pick-up of another kind", 0x40, 2, 0, 0, 0, 0, {}},
      {"pick-up with hit bits", 0x40 | 0x8, 2, 0, 0, 0, 0, {}},
      {"hit bit 0x08", 0x08, 0, 0, 0, 0, 0, {"hit"}},
      {"hit bit 0x10", 0x10, 0, 0, 0, 0, 0, {"hit"}},
      {"hit bit 0x400", 0x400, 0, 0, 0, 0, 0, {"hit"}},
      {"hit bit 0x800", 0x800, 0, 0, 0, 0, 0, {"hit"}},
      {"no hit bit", 0x13A7, 0, 0, 0, 0, 0, {}},
      {"hit with the lock set", 0x08, 0, 0, 1, 0, 0, {}},
      {"hit in the block's protection", 0x08, 0, 0, 0, 5, 0, {}},
      {"hit in the record's protection", 0x08, 0, 0, 0, 0, 256, {}},
  };
  // The kind-1 pick-up's sound of this library is not described.
  ExpectKnownUnreached(sym::PlayContactSoundB);
  for (const ContactRow& row : rows) {
    SCOPED_TRACE(row.what);
    calls_.clear();
    Poke<uint32_t>(entry_, row.flags);
    Poke<uint32_t>(entry_ + 4, row.kind);
    Poke<uint32_t>(work_ + 56, row.level);
    Poke<uint8_t>(work_ + 84, row.lock);
    Poke<uint32_t>(game_ + 120, row.block_protection);
    Poke<uint32_t>(player_ + 132, row.record_protection);
    // The result must be 1 in every row, including those where nothing happens. The second
    // argument is a filler word with no matching memory behind it.
    EXPECT_EQ(Call<uint32_t>(sym::AmbrelPlayerContactCallback, entry_, 0xDEADu, work_), 1u);
    EXPECT_EQ(calls_, row.calls);
  }
}

// A fixed seed lets a test repeat the routine's draws with NextSeed and work out the expected
// values itself.
constexpr uint32_t kSeed = 0x12345678;

class AmbrelBurstPhaseTest : public ModuleTest {
 protected:
  explicit AmbrelBurstPhaseTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    // The table gets a rising ramp in place of real sines. Every index holds a different value, so
    // a step read from a wrong index cannot match by chance.
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, Sine(a));
    for (uint32_t s = 0; s < 4; ++s) Poke<uint16_t>(Addr(sym::AmbrelBurstSpriteBases) + 2 * s, 700 + 20 * s);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    SetWord(sym::RandomSeed, kSeed);
    SetWord(sym::SoundRepeatGuardA, 0);
    record_ = Alloc(160);
    owner_ = Alloc(64);
    linked_ = Alloc(64);
    Poke<uint8_t>(record_ + 1, 2);  // kind
    Poke<int32_t>(record_ + 8, 100 << 16);
    Poke<int32_t>(record_ + 12, 50 << 16);
    Poke<int32_t>(record_ + 68, 300);
    Poke<uint32_t>(record_ + 120, 1);
    Poke<uint32_t>(record_ + 128, owner_);
    Poke<uint32_t>(owner_ + 28, linked_);
    Poke<uint32_t>(linked_ + 8, 7);
    // The returned item is what the burst writes its draw word into. With refuse_ set it returns
    // 0, which stands for a sprite that could not be made; the attempt is still recorded.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t item = refuse_ ? 0 : NewDrawCommand();
      sprites_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                          static_cast<uint32_t>(ctx.r6), item});
      ctx.r3 = item;
    });
    // Returns 0, so the burst always sees its effect refused and must carry on regardless. The
    // creation words are copied at the time of the call.
    RegisterRoutine(ThisImage(), sym::AllocEffectEntry64, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t block = Addr(sym::CreationWords);
      effects_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                          Peek<int32_t>(block), Peek<uint32_t>(block + 4), Peek<int32_t>(block + 8),
                          Peek<uint32_t>(block + 12), Peek<uint32_t>(block + 16), Peek<uint32_t>(block + 20)});
      ctx.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::PushSoundCommandB, [this](PPCContext& ctx, uint8_t*) {
      sounds_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                         static_cast<uint32_t>(ctx.r6)});
    });
  }
  // The mask wraps the angle to the 512 entries, so 512 gives the same value as 0. The expected
  // values depend on this matching the table filled in the constructor.
  static int32_t Sine(uint32_t a) { return 1000 + static_cast<int32_t>(a & 511); }
  // Advances the caller's seed and returns its upper 16 bits, so successive calls give the
  // routine's draws in order.
  static uint32_t NextDraw(uint32_t& seed) {
    seed = NextSeed(seed);
    return seed >> 16;
  }
  uint32_t Burst() { return Call<uint32_t>(sym::AmbrelBurstPhase, record_); }

  struct Sprite {
    uint32_t id;
    int32_t x, y;
    uint32_t priority, item;
  };
  // Filled by position: three registers, then the creation words from +0 to +20 in order. That is
  // why the block's direction lies between x and y.
  struct Effect {
    uint32_t kind, layer, direction;
    int32_t x;
    uint32_t block_direction;
    int32_t y;
    uint32_t block_layer, block_kind, extra;
  };
  uint32_t record_ = 0, owner_ = 0, linked_ = 0;
  bool refuse_ = false;
  std::vector<Sprite> sprites_;
  std::vector<Effect> effects_;
  std::vector<std::vector<uint32_t>> sounds_;
};

TEST_F(AmbrelBurstPhaseTest, TheFirstCallSetsUpTheFlightEffectAndSound) {
  uint32_t seed = kSeed;
  // The order of the draws is part of the check: the first sets the heading, the second the
  // effect's x and the third its y. Declarators are evaluated from left to right, so the three
  // stay in step with the routine.
  const uint32_t r1 = NextDraw(seed), r2 = NextDraw(seed), r3 = NextDraw(seed);
  const uint32_t heading = 8 * (r1 % 65);
  ASSERT_EQ(Burst(), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed) << "three seed steps";
  EXPECT_EQ(Peek<uint8_t>(record_ + 2), 1u);
  EXPECT_EQ(Peek<uint8_t>(record_), 3u);
  EXPECT_EQ(Peek<uint32_t>(record_ + 76), heading);
  EXPECT_EQ(Peek<int32_t>(record_ + 68), 100);
  EXPECT_EQ(Peek<uint32_t>(linked_ + 8), 0u);
  // The second lookup is 128 entries on, a quarter of the 512-entry turn. The speed used is the
  // one already divided, 300 / 3 = 100, not the value the record started with.
  const int32_t step_x = Sine(heading) * 100, step_y = Sine(heading + 128) * 100;
  EXPECT_EQ(Peek<int32_t>(record_ + 16), step_x);
  EXPECT_EQ(Peek<int32_t>(record_ + 20), step_y);
  ASSERT_EQ(effects_.size(), 1u);
  const Effect& e = effects_[0];
  EXPECT_EQ(e.kind, 1u);
  EXPECT_EQ(e.layer, 153u);
  // The x offset runs from -12 to 12 and the y offset from 0 to 8, in whole units before the shift
  // to 16.16 fixed point. Both start from the position before the first step.
  EXPECT_EQ(e.x, (100 + static_cast<int32_t>(r2 % 25) - 12) << 16);
  EXPECT_EQ(e.y, (50 + static_cast<int32_t>(r3 % 9)) << 16);
  EXPECT_EQ(e.block_direction, heading);
  EXPECT_EQ(e.block_layer, 153u);
  EXPECT_EQ(e.block_kind, 1u);
  EXPECT_EQ(e.extra, 64u);
  ASSERT_EQ(sounds_.size(), 1u);
  EXPECT_EQ(sounds_[0], (std::vector<uint32_t>{5, 80, 24, 17}));
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 3u);
  // The object has moved one step and is drawn at its new place.
  ASSERT_EQ(sprites_.size(), 1u);
  // 720 is the sprite base at index 1 of the filled table, 700 + 20, with nothing added on the
  // first frame.
  EXPECT_EQ(sprites_[0].id, 720u);
  EXPECT_EQ(sprites_[0].x, (100 << 16) + step_x);
  EXPECT_EQ(sprites_[0].y, (50 << 16) + step_y);
  EXPECT_EQ(sprites_[0].priority, 152u);
  EXPECT_EQ(Peek<uint32_t>(sprites_[0].item), 0x02218000u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
}

// The eighth call returns 0 yet still moves and draws, so there are eight sprites, 720 to 727, and
// eight steps of travel. One effect and one sound show that set-up was not repeated.
TEST_F(AmbrelBurstPhaseTest, TheBurstLastsEightCallsAndSetsUpOnce) {
  std::vector<uint32_t> results;
  for (int i = 0; i < 8; ++i) results.push_back(Burst());
  EXPECT_EQ(results, (std::vector<uint32_t>{1, 1, 1, 1, 1, 1, 1, 0}));
  ASSERT_EQ(sprites_.size(), 8u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(sprites_[i].id, 720 + i);
  EXPECT_EQ(effects_.size(), 1u);
  EXPECT_EQ(sounds_.size(), 1u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 8u);
  const int32_t step_x = Peek<int32_t>(record_ + 16);
  EXPECT_EQ(Peek<int32_t>(record_ + 8), (100 << 16) + 8 * step_x);
}

// The throttle is the sound gate that every step of the sound ring counts
// down: three steps after a burst sound the next burst sounds again.
TEST_F(AmbrelBurstPhaseTest, SpeedsDivideTowardZeroAndTheThrottleHoldsTheSound) {
  struct Row {
    int32_t speed, third;
    uint32_t throttle, ring_steps;
    size_t sounds;
    uint32_t throttle_after;
  };
  // -5 tells the rounding apart: a third toward zero is -1, while rounding down would give -2. A
  // guard of 3 after two ring steps is 1 and still holds the sound; after three it is 0, so the
  // sound plays and the guard returns to 3.
  for (const Row row : {Row{5, 1, 0, 0, 1, 3}, Row{-5, -1, 0, 0, 1, 3}, Row{300, 100, 2, 0, 0, 2},
                        Row{300, 100, 3, 2, 0, 1}, Row{300, 100, 3, 3, 1, 3}}) {
    SCOPED_TRACE(row.speed);
    SCOPED_TRACE(row.ring_steps);
    sounds_.clear();
    // Clearing the set-up byte makes the next call start a new burst. The speed must be written
    // again too, since set-up replaces it with its third.
    Poke<uint8_t>(record_ + 2, 0);
    Poke<int32_t>(record_ + 68, row.speed);
    SetWord(sym::SoundRepeatGuardA, row.throttle);
    for (uint32_t i = 0; i < row.ring_steps; ++i) Call(sym::SoundRingStep);
    Burst();
    EXPECT_EQ(Peek<int32_t>(record_ + 68), row.third);
    EXPECT_EQ(sounds_.size(), row.sounds);
    EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), row.throttle_after);
  }
}

TEST_F(AmbrelBurstPhaseTest, TheLastHeadingStepIsAFullTurn) {
  // A seed whose first draw is 64 in 65 steps gives the heading 512.
  uint32_t start = 1;
  for (;; ++start) {
    // The draw works on a copy, so start keeps the seed from before the step, which is the value
    // the routine must be given.
    uint32_t s = start;
    if (NextDraw(s) % 65 == 64) break;
  }
  SetWord(sym::RandomSeed, start);
  Burst();
  EXPECT_EQ(Peek<uint32_t>(record_ + 76), 512u);
  // The record keeps 512 as it is, but the lookups must wrap: 512 becomes 0 and 512 + 128 becomes
  // 128. Unwrapped, they would read beyond the table.
  EXPECT_EQ(Peek<int32_t>(record_ + 16), Sine(0) * 100);
  EXPECT_EQ(Peek<int32_t>(record_ + 20), Sine(128) * 100);
}

// Two breaks in the chain are tried, first an owner whose link is 0, then no owner at all. Set-up
// must finish in both, as the two effects show. The refused sprite must not be counted, so the
// tally stays 0.
TEST_F(AmbrelBurstPhaseTest, AnOwnerWithoutALinkedRecordAndAMissingSpriteAreSkipped) {
  Poke<uint32_t>(owner_ + 28, 0);
  refuse_ = true;
  EXPECT_EQ(Burst(), 1u);
  EXPECT_EQ(Peek<uint8_t>(record_), 3u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 0u);
  Poke<uint8_t>(record_ + 2, 0);
  Poke<uint32_t>(record_ + 128, 0);
  EXPECT_EQ(Burst(), 1u);
  EXPECT_EQ(effects_.size(), 2u);
}

class AmbrelScoringBuildTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelScoringBuildTest() : ModuleTest(*GetParam()) {}
};

// The callback is compared with a particular entry, since other builds may have a different
// routine at that symbol, while for the burst it is enough that one is present.
TEST_P(AmbrelScoringBuildTest, OnlyTheThirdCharactersLibrariesCarryTheirOwnRoutines) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  // The contact callback runs at the ship's hit entry's routine.
  EXPECT_EQ((ThisImage().RoutineOf(sym::AmbrelPlayerContactCallback) == &xrt::kit::Entry<&AmbrelShipContact, &ThisImage>),
            ambrel);
  EXPECT_EQ(ThisImage().RoutineOf(sym::AmbrelBurstPhase) != nullptr, ambrel);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelScoringBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
