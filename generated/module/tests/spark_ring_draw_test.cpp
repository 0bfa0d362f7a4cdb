// The spark ring draw task over a synthetic ring: which entries it draws and
// in what order, the fixed groups, and the spawns of the emission frames with
// their random speeds and directions from a seeded generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/composite_owner_fixture.h"

namespace orvane::module {
namespace {

// The ring lies at this byte offset in the owner's work area, and SetSpark finds entry k at kRing
// + 56 * k.
constexpr uint32_t kRing = 9112, kEntrySize = 56;
constexpr uint32_t kSeed = 0x2468ACE1;

// The arguments of one sprite draw, in call order; the defaulted comparison lets whole lists be
// checked, order included.
struct Sprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  bool operator==(const Sprite&) const = default;
};

// One request to the spawn routine: its two arguments, then the shared creation words as they
// stood at that moment.
struct Spawn {
  uint32_t kind;
  int32_t layer;
  int32_t x, y;             // the spawn words when the spawn was asked for
  uint32_t layer_word, kind_word;
  bool operator==(const Spawn&) const = default;
};

// One call of the velocity routine; record is 0 when the spawn gave none.
struct Velocity {
  uint32_t record, speed, direction;
  bool operator==(const Velocity&) const = default;
};

uint32_t Next(uint32_t& seed) {
  // This has to follow the module's generator step for step: unsigned arithmetic wraps at 32 bits,
  // the full value is kept as the next seed, and the upper half is returned as the draw.
  seed = seed * 1103515245u + 12345u;
  return seed >> 16;
}

class SparkRingTest : public CompositeOwnerTest {
 protected:
  SparkRingTest() {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      sprites_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                          static_cast<int32_t>(c.r5), static_cast<uint32_t>(c.r6)});
      // A full sprite list is played by returning 0. That 0 is also stored, so drawn_ keeps the
      // same indices as sprites_.
      c.r3 = list_full_ ? 0 : Alloc(52);
      drawn_.push_back(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::SpawnRingRecord, [this](PPCContext& c, uint8_t*) {
      // The creation words are shared by all spawns and rewritten for the next one, so they must
      // be copied during the call.
      const uint32_t words = Addr(sym::CreationWords);
      spawns_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), Peek<int32_t>(words),
                         Peek<int32_t>(words + 8), Peek<uint32_t>(words + 12), Peek<uint32_t>(words + 16)});
      c.r3 = 0;
      if (!ring_full_) {
        c.r3 = Alloc(192);
        // Filled with ones so that a test can see the task clear this word; a record that began at
        // 0 would prove nothing.
        Poke<uint32_t>(static_cast<uint32_t>(c.r3) + 144, 0xFFFFFFFF);
        records_.push_back(static_cast<uint32_t>(c.r3));
      }
    });
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle, [this](PPCContext& c, uint8_t*) {
      velocities_.push_back(
          {static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5)});
    });
    SetWord(sym::RandomSeed, kSeed);
    // Each of the 15 strip frames gets its own spawn kind, frame f giving 100 + f, so a spawn
    // tells which frame it came from.
    for (uint32_t f = 0; f < 15; ++f) SetWord(sym::SparkSpawnKinds, 100 + f, f);
  }

  void SetSpark(uint32_t k, int32_t in_use, int32_t stage, int32_t x, int32_t y, int32_t frame,
                int32_t layer, int32_t flip = 0) {
    const uint32_t e = work_ + kRing + kEntrySize * k;
    // This word must be exactly 1 for a spark to count; the first test shows that 2 is passed over
    // just like 0.
    Poke<int32_t>(e, in_use);
    Poke<int32_t>(e + 4, stage);
    Poke<int32_t>(e + 12, x);
    Poke<int32_t>(e + 16, y);
    Poke<int32_t>(e + 28, frame);
    Poke<int32_t>(e + 44, layer);
    Poke<int32_t>(e + 52, flip);
  }
  void Draw(uint32_t frame_counter) {
    // The draw decides from this counter whether sparks emit, so it has to be set before the call.
    SetWord(sym::StageFrameCounter, frame_counter);
    Call(sym::DrawSparkRing, object_, manager_, 0u, 0u);
  }
  // The velocities `count` spawns get from the test's seed, to `record`.
  static std::vector<Velocity> Expected(const std::vector<uint32_t>& records) {
    std::vector<Velocity> v;
    uint32_t seed = kSeed;
    for (uint32_t record : records) {
      // Speed is drawn first and direction second, for one record after another. The ranges are 16
      // to 24 and 8 to 24. The seed starts over at kSeed on each call, so this matches a single
      // emission frame from a freshly set generator.
      const uint32_t speed = 16 + Next(seed) % 9;
      v.push_back({record, speed, 8 + Next(seed) % 17});
    }
    return v;
  }

  std::vector<Sprite> sprites_;
  std::vector<uint32_t> drawn_, records_;
  std::vector<Spawn> spawns_;
  std::vector<Velocity> velocities_;
  bool list_full_ = false, ring_full_ = false;
};

// Coordinates hold whole pixels in their upper 16 bits. Multiplying instead of shifting keeps the
// negative offsets of the groups well defined.
constexpr int32_t P(int32_t pixels) { return pixels * 0x10000; }

TEST_F(SparkRingTest, DrawsTheSparksInRingOrderOnTheirOwnLayers) {
  // The sparks are set out of order on purpose: the sprites must follow the ring index, 0, 64,
  // 127, not the order of setting or the layer. A stage-0 spark draws sprite 951 + frame, so frame
  // 3 gives 954. The stage-1 spark draws a group placed around its position: its first sprite is
  // at 100 - 16 = 84 and 200 + 24 = 224.
  SetSpark(127, 1, 0, P(10), P(20), 3, 50);
  SetSpark(0, 1, 1, P(100), P(200), 2, 40);
  SetSpark(64, 1, 0, P(30), P(40), 14, 60, 1);
  // Not in use, or in a stage of no drawing.
  SetSpark(1, 2, 0, 0, 0, 0, 1);
  SetSpark(2, 0, 0, 0, 0, 0, 1);
  SetSpark(3, 1, 2, 0, 0, 0, 1);
  SetSpark(4, 1, -1, 0, 0, 0, 1);
  Draw(1);
  EXPECT_EQ(sprites_, (std::vector<Sprite>{{980, P(84), P(224), 40},
                                           {981, P(68), P(184), 40},
                                           {982, P(52), P(128), 40},
                                           {965, P(30), P(40), 60},
                                           {954, P(10), P(20), 50}}));
  // The sprite order fixes the index: three from spark 0, then the flipped spark 64, then spark
  // 127 without a flip.
  EXPECT_EQ(Peek<uint32_t>(drawn_[3]), 0x04000000u);  // mirrored
  EXPECT_EQ(Peek<uint32_t>(drawn_[4]), 0u);
  EXPECT_TRUE(spawns_.empty());
}

struct GroupCase {
  const char* name;
  // Goes into the spark's frame word, which at stage 1 chooses a group instead of a strip frame.
  int32_t variant;
  std::vector<Sprite> sprites;  // at a spark at (0, 0) on layer 7
};

class SparkGroupTest : public SparkRingTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(SparkGroupTest, DrawsTheVariantsGroup) {
  // A spark at the origin makes the expected positions equal to the group's own offsets.
  SetSpark(5, 1, 1, 0, 0, GetParam().variant, 7);
  Draw(8);  // a stage-1 spark never emits
  EXPECT_EQ(sprites_, GetParam().sprites);
  EXPECT_TRUE(spawns_.empty());
  // An untouched seed shows that no speed or direction was drawn either, although counter 8 is an
  // emission frame.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

// The three groups use sprites 966 to 982 without a gap, right after the strip's 951 to 965.
// Variants on either side of 0 to 2 must draw nothing.
INSTANTIATE_TEST_SUITE_P(
    Variants, SparkGroupTest,
    ::testing::Values(GroupCase{"Seven",
                                0,
                                {{966, P(-80), 0, 7},
                                 {967, P(-56), P(16), 7},
                                 {968, P(-56), 0, 7},
                                 {969, P(-64), P(-40), 7},
                                 {970, P(-16), P(-72), 7},
                                 {971, 0, P(-88), 7},
                                 {972, P(8), P(-112), 7}}},
                      GroupCase{"SevenMore",
                                1,
                                {{973, P(-32), P(64), 7},
                                 {974, P(-40), P(32), 7},
                                 {975, P(24), P(32), 7},
                                 {976, P(-40), P(-40), 7},
                                 {977, P(-40), P(-72), 7},
                                 {978, P(-24), P(-96), 7},
                                 {979, P(-8), P(-96), 7}}},
                      GroupCase{"Three", 2, {{980, P(-16), P(24), 7}, {981, P(-32), P(-16), 7}, {982, P(-48), P(-72), 7}}},
                      GroupCase{"Past", 3, {}}, GroupCase{"Negative", -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SparkRingTest, EmitsOnEveryEighthFrameInRingOrder) {
  SetSpark(100, 1, 0, P(5), P(6), 0, 30);
  SetSpark(2, 1, 0, P(1), P(2), 1, 10);
  // Past the strip: not drawn, but it still emits from its own place.
  SetSpark(9, 1, 0, P(3), P(4), 15, 20);
  // The fixture filled kinds for frames 0 to 14, so frame 15 needs its own word here.
  SetWord(sym::SparkSpawnKinds, 115, 15);
  Draw(9);
  EXPECT_TRUE(spawns_.empty());
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  EXPECT_EQ(sprites_.size(), 2u);

  sprites_.clear();
  Draw(16);
  EXPECT_EQ(sprites_, (std::vector<Sprite>{{952, P(1), P(2), 10}, {951, P(5), P(6), 30}}));
  // Spawns follow the ring order 2, 9, 100 and lie one layer below their spark, so 10 becomes 9.
  // Layer and kind reach the spawn both as arguments and through the creation words.
  EXPECT_EQ(spawns_, (std::vector<Spawn>{{101, 9, P(1), P(2), 9, 101},
                                         {115, 19, P(3), P(4), 19, 115},
                                         {100, 29, P(5), P(6), 29, 100}}));
  EXPECT_EQ(velocities_, Expected(records_));
  uint32_t seed = kSeed;
  // Three spawns take two draws each, and drawing the sprites takes none.
  for (int step = 0; step < 6; ++step) Next(seed);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  for (uint32_t record : records_) EXPECT_EQ(Peek<uint32_t>(record + 144), 0u);
}

TEST_F(SparkRingTest, AFullRingOfSparksSpawnsInRangeAndAFullSpawnRingStillDraws) {
  // Taking the frame modulo 15 keeps all 128 sparks on the strip and within the kinds that were
  // set.
  for (uint32_t k = 0; k < 128; ++k) SetSpark(k, 1, 0, P(static_cast<int32_t>(k)), 0, static_cast<int32_t>(k % 15), 5);
  Draw(0);
  ASSERT_EQ(records_.size(), 128u);
  EXPECT_EQ(velocities_, Expected(records_));
  for (const Velocity& v : velocities_) {
    EXPECT_GE(v.speed, 16u);
    EXPECT_LE(v.speed, 24u);
    EXPECT_GE(v.direction, 8u);
    EXPECT_LE(v.direction, 24u);
  }

  // The spawn ring full and the sprite list too: the velocity routine gets
  // no record, and the generator moves on exactly as with records.
  const uint32_t seed_after_one_frame = WordAt(sym::RandomSeed);
  ring_full_ = list_full_ = true;
  // The list grows across draws, so the first frame's calls have to go before the second is
  // compared; the seed is set back for the same comparison.
  velocities_.clear();
  SetWord(sym::RandomSeed, kSeed);
  Draw(0);
  EXPECT_EQ(velocities_, Expected(std::vector<uint32_t>(128, 0)));
  EXPECT_EQ(WordAt(sym::RandomSeed), seed_after_one_frame);
}

TEST_F(SparkRingTest, TheTaskDrawsTheRingAndGoesOn) {
  SetSpark(0, 1, 0, P(1), P(1), 0, 3);
  const uint32_t handle = Call<uint32_t>(sym::CreatePriorityTask, manager_, 30u, Addr(sym::SparkRingDrawTask), 0u);
  // A counter of 1 is not an emission frame, so the task has just its sprite to draw.
  SetWord(sym::StageFrameCounter, 1);
  Frame();
  // Checked before the direct call below, which runs the task a second time. That call's result of
  // 1 is what keeps the task going.
  EXPECT_EQ(sprites_, (std::vector<Sprite>{{951, P(1), P(1), 3}}));
  EXPECT_EQ(Call<uint32_t>(sym::SparkRingDrawTask, object_, manager_, handle, 0u), 1u);
}

}  // namespace
}  // namespace orvane::module
