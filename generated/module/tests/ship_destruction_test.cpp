/*
 * Steps a ship already marked destroyed through PlayerSpecialStep, one call a frame, and checks
 * the burst, the rising wreck and the wait. Doubles of the two effect spawners log their requests
 * in explosions and debris and hand back guest memory, which the step then fills. The expected
 * debris is worked out by running the same random sequence from host_seed_, so the checks must
 * draw in the guest's order and number. Comparing host_seed_ with the RandomSeed word afterwards
 * catches a draw too many or too few.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/effects/particles.h"
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/ship_fire_fixture.h"

namespace orvane::module::ship_destruction_test {
namespace {

constexpr uint32_t kAttributes[4] = {0, 0x10, 0x20, 0x30};
constexpr uint32_t kColour = 0x445566;
// Unlike numbers, because the rise ends the linked entry and the wait ends the ship's own through
// the same CallTableEntryRoutine; only the argument tells them apart.
constexpr uint32_t kLinkedEntry = 31, kShipKey = 77;

class ShipDestructionTest : public ShipFireTest {
 protected:
  explicit ShipDestructionTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShipFireTest(build) {
    ship_->special_state = kShipDestroyed;
    ship_->exhaust_attribute = static_cast<int32_t>(kColour);
    ship_->linked_entry = kLinkedEntry;
    ship_->key = kShipKey;
    for (uint32_t i = 0; i < 4; ++i) SetWord(sym::ShipExhaustAttributes, kAttributes[i], i);
    // A nonzero destruction keeps the wreck rising; the rise test later sets it to 0 to let the
    // wait begin.
    PoseOf(Guest(), kPlayer)->destruction = 1;

    RegisterRoutine(ThisImage(), sym::SpawnParticle, [this](PPCContext& ctx, uint8_t*) {
      // The creation words are one shared block that the next spawn overwrites, so they are copied
      // here, at the moment of the call.
      const CreationWords& words = Creation(Guest());
      explosions.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                            static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), words.x, words.y,
                            static_cast<int32_t>(words.value.get()), 0});
      // A refused request is logged all the same, with record 0, and the caller gets 0 instead of
      // an address.
      if (effects_full) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t object = Alloc(64);
      Poke<uint8_t>(object, 1);
      explosions.back().record = object;
      ctx.r3 = object;
    });
    RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect, [this](PPCContext& ctx, uint8_t*) {
      const CreationWords& words = Creation(Guest());
      debris.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                        words.x, words.y, words.kind, 0});
      if (effects_full) {
        ctx.r3 = 0;
        return;
      }
      debris.back().record = Alloc(84);
      ctx.r3 = debris.back().record;
    });
  }

  void Step() { Call(sym::PlayerSpecialStep, ship_.address()); }

  // One piece of debris as the draws give it; `rising` for the wreck's
  // debris (speed mod 33, angle 2 x (draw mod 65) - 64).
  void ExpectDebris(size_t index, bool rising) {
    // Six draws belong to a piece, in the order kind, x, y, speed, angle, attribute, so pieces
    // must be checked in spawn order and once each. A failed ASSERT leaves only this helper, not
    // the calling test.
    ASSERT_LT(index, debris.size());
    const DebrisCall& call = debris[index];
    const uint32_t pair = ship_->ship_type >= 2 ? 2 : 0;
    // Types 2 and 3 use kinds two higher: an odd draw gives 11 or 13, an even one 12 or 14.
    const uint32_t kind = (NextDraw() & 1) ? 11 + pair : 12 + pair;
    const int32_t x = ship_->x + (static_cast<int32_t>(NextDraw() & 15) - 8) * kPx;
    const int32_t y = ship_->y + (static_cast<int32_t>(NextDraw() & 15) - 8) * kPx;
    EXPECT_EQ(call.kind, kind) << index;
    EXPECT_EQ(call.layer, 158u);
    EXPECT_EQ(call.frame, 0u);
    EXPECT_EQ(call.x, x) << index;
    EXPECT_EQ(call.y, y) << index;
    if (rising) {
      EXPECT_EQ(call.creation_kind, kind);
    }
    // Burst pieces get speeds 8 to 56 and angles 0 to 504 in steps of 8; the wreck's get 4 to 36
    // and -64 to 64 in steps of 2.
    const int32_t speed = rising ? static_cast<int32_t>(NextDraw() % 33) + 4 : static_cast<int32_t>(NextDraw() % 49) + 8;
    const int32_t angle =
        rising ? 2 * static_cast<int32_t>(NextDraw() % 65) - 64 : static_cast<int32_t>((NextDraw() & 63) * 8);
    // The mask folds a negative angle into the table's 512 steps: -64 becomes 448. vy reads 128
    // steps further on, a quarter turn, while the record keeps the angle unfolded.
    const uint32_t heading = static_cast<uint32_t>(angle) & (rising ? 510u : 511u);
    const uint32_t attribute = kAttributes[NextDraw() & 3];
    // No record means a full pool. The attribute draw above has been made by then, so the host
    // sequence stays in step for the next piece.
    if (call.record == 0) return;
    const gp<SpriteEffectRecord> record(call.record);
    EXPECT_EQ(record->angle.get(), static_cast<uint32_t>(angle)) << index;
    EXPECT_EQ(record->speed.get(), speed) << index;
    EXPECT_EQ(record->vy.get(), speed * SineAt(heading + 128)) << index;
    EXPECT_EQ(record->vx.get(), speed * SineAt(heading)) << index;
    EXPECT_EQ(record->colour.get(), kColour);
    EXPECT_EQ(record->mode_bits.get(), attribute) << index;
  }

  struct ExplosionCall {
    uint32_t kind, sprite;
    int32_t direction;
    uint32_t parameter;
    int32_t x, y, creation_value;
    uint32_t record;
  };
  struct DebrisCall {
    uint32_t kind, layer, frame;
    int32_t x, y;
    uint32_t creation_kind;
    uint32_t record;
  };
  // Read by both doubles at each call, so a test can let the burst succeed and fill the pools only
  // afterwards.
  bool effects_full = false;
  std::vector<ExplosionCall> explosions;
  std::vector<DebrisCall> debris;
};

// ---- The burst -------------------------------------------------------------

class ShipBurstTest : public ShipDestructionTest, public ::testing::WithParamInterface<int8_t> {};

TEST_P(ShipBurstTest, TheShipBurstsIntoSixtyFourObjectsAndSixtyFourPiecesInOneFrame) {
  ship_->ship_type = GetParam();
  Step();

  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{sounds[0].r[0], sounds[0].r[1], sounds[0].r[2], sounds[0].r[3]}),
            (std::vector<uint64_t>{3 + kPlayer, 89, 40, 42}));
  ASSERT_EQ(explosions.size(), 64u);
  for (const ExplosionCall& call : explosions) {
    // The burst's objects all start at the ship's own place and cost no draw, which is why only
    // the debris is replayed before the seed check.
    EXPECT_EQ((std::vector<int64_t>{call.kind, call.sprite, call.direction, call.parameter, call.x, call.y,
                                    call.creation_value}),
              (std::vector<int64_t>{0, 161, 0, 192, 100 * kPx, 200 * kPx, 0}));
  }
  ASSERT_EQ(debris.size(), 64u);
  for (size_t i = 0; i < debris.size(); ++i) ExpectDebris(i, false);
  EXPECT_EQ(WordAt(sym::RandomSeed), host_seed_);

  // The lost-ship sound of the ship's pair comes last, then the wreck
  // starts to rise.
  const auto lost = CallsOf(sym::PushSoundCommand);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(CalledAddresses().back(), Addr(sym::PushSoundCommand));
  const bool first_pair = GetParam() < 2;
  EXPECT_EQ((std::vector<uint64_t>{lost[0].r[0], lost[0].r[1], lost[0].r[2], lost[0].r[3]}),
            (std::vector<uint64_t>{5 + kPlayer, first_pair ? 245u : 205u, first_pair ? 95u : 105u, 254}));
  EXPECT_EQ(ship_->explosion, 128);
  EXPECT_EQ(ship_->special_state, kShipRising);
  EXPECT_EQ(ship_->speed.get(), 32);
}

INSTANTIATE_TEST_SUITE_P(ShipTypes, ShipBurstTest, ::testing::Values(int8_t{0}, int8_t{3}),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

TEST_F(ShipDestructionTest, FullEffectPoolsStillAdvanceTheRandomSequence) {
  effects_full = true;
  Step();
  EXPECT_EQ(debris.size(), 64u);
  for (int i = 0; i < 64 * 6; ++i) NextDraw();
  EXPECT_EQ(WordAt(sym::RandomSeed), host_seed_);
  EXPECT_EQ(ship_->special_state, kShipRising);
}

// ---- The rising wreck ------------------------------------------------------

struct RiseCase {
  const char* name;
  uint16_t explosion;
  bool full;
};

class ShipRiseTest : public ShipDestructionTest, public ::testing::WithParamInterface<RiseCase> {};

TEST_P(ShipRiseTest, TheWreckRisesAndSpraysUntilThePoseIsDone) {
  const RiseCase& row = GetParam();
  Step();
  // The burst's draws are not replayed here, so the host sequence restarts from where the guest's
  // stands. The row's explosion value comes after that step because the burst writes 128 itself.
  host_seed_ = WordAt(sym::RandomSeed);
  ship_->explosion = row.explosion;
  effects_full = row.full;
  ship_->x = -3 * kPx;  // off the screen: the wreck is not clamped

  for (int frame = 0; frame < 3; ++frame) {
    explosions.clear();
    debris.clear();
    const int32_t y = ship_->y;
    Step();
    ASSERT_EQ(explosions.size(), row.explosion != 0 ? 1u : 0u);
    if (row.explosion != 0) {
      // Offsets of -5 to 5 and -4 to 4 are doubled into pixels, so a first draw of 7 gives dx 2
      // and 4 pixels. The third draw gives an even direction from -32 to 32, passed twice: in a
      // register and as the creation value.
      const int32_t dx = static_cast<int32_t>(NextDraw() % 11) - 5;
      const int32_t dy = static_cast<int32_t>(NextDraw() % 9) - 4;
      const int32_t m = static_cast<int32_t>(NextDraw() % 33);
      const ExplosionCall& call = explosions[0];
      EXPECT_EQ((std::vector<int64_t>{call.kind, call.sprite, call.direction, call.parameter, call.x, call.y,
                                      call.creation_value}),
                (std::vector<int64_t>{0, 161, 2 * m - 32, 64, -3 * kPx + dx * 2 * kPx, y + dy * 2 * kPx,
                                      2 * m - 32}));
      // Unlike debris, a refused explosion skips its speed and angle draws. With the 12 debris
      // draws, a frame costs 17 draws, 15 with full pools and 12 without explosions.
      if (!row.full) {
        const int32_t speed = static_cast<int32_t>(NextDraw() % 9) + 4;
        const int32_t angle = 4 * static_cast<int32_t>(NextDraw() % 33) - 64;
        const Particle object(call.record);
        const uint32_t heading = static_cast<uint32_t>(angle) & 508;
        EXPECT_EQ(object->vy.get(), speed * SineAt(heading + 128));
        EXPECT_EQ(object->vx.get(), speed * SineAt(heading));
        EXPECT_EQ(object.tail().speed.get(), speed);
        EXPECT_EQ(static_cast<int16_t>(object.tail().angle.get()), angle);
        EXPECT_EQ(object->in_use, 1 | kParticleVelocityGiven);
      }
    }
    ASSERT_EQ(debris.size(), 2u);
    // Two pixels up a frame; the debris were placed about the wreck before
    // it moved.
    const int32_t moved = ship_->y;
    EXPECT_EQ(moved, y - 2 * kPx);
    // ExpectDebris takes the wreck's place from ship_->y, so the old value is lent to it and the
    // moved one put back; otherwise the next frame would start from the wrong height.
    ship_->y = y;
    ExpectDebris(0, true);
    ExpectDebris(1, true);
    ship_->y = moved;
    EXPECT_EQ(Creation(Guest()).number.get(), 158u);
    EXPECT_EQ(Creation(Guest()).extra.get(), 0u);
    EXPECT_EQ(WordAt(sym::RandomSeed), host_seed_);
    // In 16.16 pixels 32 x 4096 is 0x20000, the two pixels risen above.
    EXPECT_EQ(ship_->vy.get(), -32 * 4096);
    EXPECT_EQ(ship_->x.get(), -3 * kPx);
    EXPECT_EQ(ship_->special_state, kShipRising);
  }
  EXPECT_TRUE(CallsOf(sym::CallTableEntryRoutine).empty());

  // The pose's destruction ends: the linked entry ends and the wait begins.
  PoseOf(Guest(), kPlayer)->destruction = 0;
  ship_->special_step_timer = 9;
  Step();
  const auto ends = CallsOf(sym::CallTableEntryRoutine);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].r[0], kLinkedEntry);
  EXPECT_EQ(ship_->linked_entry.get(), 0u);
  EXPECT_EQ(ship_->special_step_timer, 0);
  EXPECT_EQ(ship_->special_state, kShipWaiting);
}

INSTANTIATE_TEST_SUITE_P(Explosions, ShipRiseTest,
                         ::testing::Values(RiseCase{"WithExplosions", 128, false},
                                           RiseCase{"WithoutExplosions", 0, false},
                                           RiseCase{"FullPools", 128, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The wait --------------------------------------------------------------

struct WaitCase {
  const char* name;
  // Frames that pass before the count to 29 begins: 0 ends the entry on frame 29, 3 on frame 32.
  uint8_t timer;
  int end_frame;  // the frame (from 1) that ends the ship's entry
};

class ShipWaitTest : public ShipDestructionTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(ShipWaitTest, TheShipsEntryEndsTwentyNineFramesAfterTheTimer) {
  ship_->special_state = kShipWaiting;
  ship_->special_step_timer = GetParam().timer;
  // Stops one frame short, to show that nothing ends early; the single Step below is the ending
  // frame.
  for (int frame = 1; frame < GetParam().end_frame; ++frame) Step();
  EXPECT_TRUE(CallsOf(sym::CallTableEntryRoutine).empty());
  Step();
  const auto ends = CallsOf(sym::CallTableEntryRoutine);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].r[0], kShipKey);
  EXPECT_EQ(ship_->special_step_count, 29);
}

INSTANTIATE_TEST_SUITE_P(Timers, ShipWaitTest,
                         ::testing::Values(WaitCase{"TimerAtZero", 0, 29}, WaitCase{"TimerAtThree", 3, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipDestructionTest, OtherStatesDoNothing) {
  for (uint8_t state : {uint8_t{0}, uint8_t{1}, uint8_t{6}}) {
    ship_->special_state = state;
    Step();
  }
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

// ---- A row per library -----------------------------------------------------

class ShipDestructionBuildTest : public ShipDestructionTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static, so it can be read here before the parameter interface, the later base, is
  // constructed.
  ShipDestructionBuildTest() : ShipDestructionTest(*GetParam()) {}
};

TEST_P(ShipDestructionBuildTest, EveryLibraryBurstsTheShipAlike) {
  ASSERT_NE(ThisImage().RoutineOf(sym::PlayerSpecialStep), nullptr);
  Step();
  EXPECT_EQ(explosions.size(), 64u);
  EXPECT_EQ(debris.size(), 64u);
  EXPECT_EQ(ship_->special_state, kShipRising);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ShipDestructionBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::ship_destruction_test
