// The jointed giant's update: the tint, the motion with its layer and the
// layer kinds' drop, the part oscillators, the exit above the field, the
// three frame animations, the destruction sequence logged against its
// timeline with the seed after it, the final blast's pieces, a row per
// library where the libraries differ; and the release of the +212 entry at
// both its addresses, with the mend of a full release stack.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/tests/enemy_42de_fixture.h"

namespace orvane::module::enemy_42e_tests {
namespace {

constexpr int32_t kPx = 0x10000;

// Object record words.
constexpr uint32_t kClassWord = 12, kDepth = 168, kDepthB = 172, kDepthBase = 184, kDepthBaseB = 188, kLastHitB = 2328,
                   kLastHitA = 2332;

// The giant's work area.
constexpr uint32_t kX = 4, kY = 8, kBaseX = 12, kBaseY = 16, kSpeed = 28, kHeading = 32, kAnimA = 116, kAnimB = 128,
                   kAnimC = 140, kAnimAState = 152, kAnimBState = 156, kStrength = 180, kMaxStrength = 188, kTint = 192,
                   kHitCount = 196, kLayer = 204, kLayerKind = 208, kHitTarget = 212, kOscillators = 216,
                   kDestruction = 1536, kTimer = 1540, kBurstIndex = 1552, kKillerWord = 1568, kKiller = 1572;

// The oscillators' start phases and amplitudes.
constexpr int32_t kPhases[11] = {264, 260, 344, 256, 388, 344, 304, 308, 300, 348, 352};
constexpr int32_t kAmplitudes[11] = {39, 39, 25, 39, 43, 46, 0, 0, 43, 0, 0};

// A debris table row: kind, parameter, dx, dy, speed, heading, spin, effect
// kind, effect count, link.
struct DebrisRow {
  uint32_t kind, parameter;
  int32_t dx, dy, speed, heading, spin;
  uint32_t effect_kind;
  int32_t effect_count;
  uint32_t link;
};

class GiantTest : public SpawningEnemyTest {
 protected:
  explicit GiantTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SpawningEnemyTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + kClassWord, 1);
    Poke<int32_t>(object_ + kDepth, 70);
    Poke<int32_t>(object_ + kDepthBase, 4);
    Poke<int32_t>(object_ + kDepthB, 20);
    Poke<int32_t>(object_ + kDepthBaseB, 2);
    Poke<uint32_t>(object_ + 2300, game_block_);

    entry_ = NewHitArea(1);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(0, object_);
    SetWorkWord(kHitTarget, entry_);
    SetWorkWord(kX, U(120 * kPx));
    SetWorkWord(kY, U(100 * kPx));
    SetWorkWord(kBaseX, U(120 * kPx));
    SetWorkWord(kBaseY, U(100 * kPx));
    SetWorkWord(kHeading, 256);
    SetWorkWord(kLayer, 1);
    SetWorkWord(kStrength, 7168);
    SetWorkWord(kMaxStrength, 7168);
    SetWorkWord(kAnimA + 4, 2);
    SetWorkWord(kAnimB + 4, 2);
    SetWorkWord(kAnimC, 3);
    SetWorkWord(kAnimC + 4, 3);
    for (uint32_t g = 0; g < 11; ++g) SetWorkWord(kOscillators + 72 * g, U(kPhases[g]));

    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t row = 10 * i;
      SetWord(sym::Enemy42EBurstTable, 20 + i, row);
      SetWord(sym::Enemy42EBurstTable, 0x30000 + i, row + 1);
      SetWord(sym::Enemy42EBurstTable, 5 + i, row + 4);
      SetWord(sym::Enemy42EBurstTable, 100 + i, row + 5);
      SetWord(sym::Enemy42EBurstTable, 60 + i, row + 9);
    }
    for (uint32_t i = 0; i < 18; ++i) {
      const auto k = static_cast<int32_t>(i);
      SetDebris(i, {40 + i, 0x20000 + i, (k - 9) * kPx, (5 - k) * kPx, 10 + k, 8 * k, k % 3, 7, k % 3, 90 + i});
    }

    RegisterRoutine(ThisImage(), sym::PushSoundCommandC, [this](PPCContext& c, uint8_t*) {
      sounds_.push_back({frame_, static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4)});
    });
    for (CodeSymbol s : {sym::EnlistObject, sym::SetObjectTarget, sym::SetObjectTargetTwoWords,
                         sym::SetVelocityFromAngle, sym::ApplyLayerScroll}) {
      RegisterRoutine(ThisImage(), s);
    }
  }

  static constexpr uint32_t kSeed = 0x0BADF00D;

  struct Sound {
    int frame;
    uint32_t command, argument;
  };

  void SetDebris(uint32_t i, const DebrisRow& d) {
    const uint32_t words[10] = {d.kind,       d.parameter, U(d.dx),       U(d.dy),           U(d.speed),
                                U(d.heading), U(d.spin),   d.effect_kind, U(d.effect_count), d.link};
    for (uint32_t k = 0; k < 10; ++k) SetWord(sym::Enemy42EDebrisTable, words[k], 10 * i + k);
  }
  void Update() { Call(sym::Enemy42EUpdate, object_); }
  // Runs the destruction from its request to the blast (66 frames).
  void RunDestruction() {
    SetWorkWord(kDestruction, 1);
    for (frame_ = 0; frame_ < 66; ++frame_) Update();
  }

  std::vector<Sound> sounds_;
};

// ---- tint -----------------------------------------------------------------------

// The flash on every second contact frame (the count read before it is
// raised is odd), the red blink below a quarter of the starting strength on
// 2 of every 16 frames, never on a contact frame and never with both
// strengths 0.
TEST_F(GiantTest, Tint) {
  CheckTint(sym::Enemy42EUpdate, {kTint, kHitCount, kStrength, kMaxStrength},
            {
                {0x001, 0, 7168, 7168, 0, 0x808080, 1},
                {0x020, 1, 7168, 7168, 0, 0xC0C000, 2},
                {0x1000, 1, 7168, 7168, 0, 0x808080, 1},
                {0, 0, 1792, 7168, 0, 0x808080, 0},
                {0, 0, 1791, 7168, 0, 0xFF1010, 0},
                {0, 0, 1791, 7168, 0x11, 0xFF1010, 0},
                {0, 0, 1791, 7168, 8, 0x808080, 0},
                {0x400, 0, 1791, 7168, 0, 0x808080, 1},
                {0, 0, 0, 0, 0, 0x808080, 0},
            });
}

// ---- motion ---------------------------------------------------------------------

// The base position moves along the heading (used modulo 512), rides the
// layer, and gives the position with the drop of layer kinds 6 to 8: the y
// offsets of the scenery sequence's drop channels 6 to 8.
TEST_F(GiantTest, MotionLayerAndDrop) {
  MotionChannelTable& channels = *gp<MotionChannelTable>(Addr(sym::MotionChannelTable));
  channels.offset[6][kChannelY] = 3 * kPx;
  channels.offset[7][kChannelY] = -5 * kPx;
  channels.offset[8][kChannelY] = 7 * kPx;
  struct Row {
    int32_t kind, drop;
  };
  for (const Row& r : {Row{5, 0}, Row{6, 3 * kPx}, Row{7, -5 * kPx}, Row{8, 7 * kPx}, Row{9, 0}, Row{-1, 0}}) {
    SCOPED_TRACE(r.kind);
    ClearCalls();
    SetWorkWord(kBaseX, U(120 * kPx));
    SetWorkWord(kBaseY, U(100 * kPx));
    SetWorkWord(kSpeed, 2);
    SetWorkWord(kHeading, 128 + 512);
    SetWorkWord(kLayerKind, U(r.kind));
    Update();
    EXPECT_EQ(WorkWord(kBaseX), U(122 * kPx));
    EXPECT_EQ(WorkWord(kBaseY), U(100 * kPx));
    EXPECT_EQ(WorkWord(kX), U(122 * kPx));
    EXPECT_EQ(WorkWord(kY), U(100 * kPx + r.drop));
    const auto scroll = CallsOf(sym::ApplyLayerScroll);
    ASSERT_EQ(scroll.size(), 1u);
    EXPECT_EQ(Args(scroll[0], 4), (std::vector<uint32_t>{1, work_ + kBaseX, work_ + kBaseX, work_ + kBaseY}));
  }
}

// Each phase steps 8 a frame round the turn; each value sums cosine times
// amplitude, and so comes back to its start after the 64 frames of a turn.
TEST_F(GiantTest, Oscillators) {
  SetWorkWord(kOscillators + 72 * 3, 504);
  Update();
  for (uint32_t g = 0; g < 11; ++g) {
    SCOPED_TRACE(g);
    const int32_t phase = g == 3 ? 0 : (kPhases[g] + 8) & 511;
    EXPECT_EQ(WorkWord(kOscillators + 72 * g), U(phase));
    EXPECT_EQ(WorkWord(kOscillators + 72 * g + 8),
              U(static_cast<int32_t>(WordAt(sym::SineTable512, (phase + 128) & 511)) * kAmplitudes[g]));
    EXPECT_EQ(WorkWord(kOscillators + 72 * g + 4), 0u);
  }
  for (int k = 1; k < 64; ++k) Update();
  for (uint32_t g = 0; g < 11; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(WorkWord(kOscillators + 72 * g), U(g == 3 ? 504 : kPhases[g]));
    EXPECT_EQ(WorkWord(kOscillators + 72 * g + 8), 0u);
  }
}

// At -64 pixels or above the giant leaves: its entry off, the object
// enlisted and its animations held.
TEST_F(GiantTest, FieldExit) {
  struct Row {
    int32_t y;
    bool leaves;
  };
  for (const Row& r : {Row{-0x400000, true}, Row{-0x3FFFFF, false}, Row{-0x400001, true}}) {
    SCOPED_TRACE(r.y);
    ClearCalls();
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(kBaseY, U(r.y));
    SetWorkWord(kAnimC, 0);
    SetWorkWord(kAnimC + 8, 0);
    Update();
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.leaves ? 0u : 1u);
    EXPECT_EQ(WorkWord(kAnimC + 8), r.leaves ? 0u : 1u);
  }
}

// Animations A and B run once to frame 5 while started and then hold;
// animation C repeats frames 0 to 4.
TEST_F(GiantTest, FrameAnimations) {
  SetWorkWord(kAnimAState, 1);
  std::vector<uint32_t> a, b, c;
  for (int k = 0; k < 20; ++k) {
    Update();
    a.push_back(WorkWord(kAnimA + 8));
    b.push_back(WorkWord(kAnimB + 8));
    c.push_back(WorkWord(kAnimC + 8));
  }
  EXPECT_EQ(a, (std::vector<uint32_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(WorkWord(kAnimAState), 2u);
  EXPECT_EQ(b, std::vector<uint32_t>(20, 0));
  EXPECT_EQ(c, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 0}));
  EXPECT_EQ(WorkWord(kAnimBState), 0u);
}

// ---- destruction ----------------------------------------------------------------

// The whole sequence against its timeline: the opening sound, the crackles
// of frames 4, 13, ..., 58, the 23 bursts of frames 0 to 32 (every second)
// and 37 to 62 (every fifth) with their rows in turn, the parameter on the
// 16 bursts of frames 0 to 30, the blast in frame 65, and the seed after it.
TEST_F(GiantTest, DestructionTimeline) {
  uint32_t seed = kSeed;
  std::vector<int> crackle_frames, burst_frames;
  std::vector<std::pair<int32_t, int32_t>> burst_offsets;
  for (int f = 0; f < 65; ++f) {
    if (f % 9 == 4) {
      crackle_frames.push_back(f);
      RandomDraw(seed, 1);
    }
    if ((f <= 32 && f % 2 == 0) || (f > 32 && f % 5 == 2)) {
      burst_frames.push_back(f);
      const auto a = static_cast<int32_t>(NextSeedHalf(seed) % 129), b = static_cast<int32_t>(NextSeedHalf(seed) % 65);
      burst_offsets.push_back({(a - 64) * kPx, (b - 24) * kPx});
    }
  }
  RunDestruction();

  ASSERT_EQ(burst_frames.size(), 23u);
  std::vector<int> sound_frames;
  for (const Sound& s : sounds_) sound_frames.push_back(s.frame);
  std::vector<int> expected_sounds = {0};
  expected_sounds.insert(expected_sounds.end(), crackle_frames.begin(), crackle_frames.end());
  expected_sounds.insert(expected_sounds.end(), {65, 65});
  EXPECT_EQ(sound_frames, expected_sounds);
  EXPECT_EQ(sounds_[0].argument, 92u);
  EXPECT_EQ(sounds_.back().command, 6u);

  std::vector<Spawn> bursts;
  for (const Spawn& s : SpawnsOf(sym::SpawnDelayedEffect)) {
    if (s.frame < 65) bursts.push_back(s);
  }
  ASSERT_EQ(bursts.size(), 23u);
  // Each burst piece flies at four times its row's speed word, along its row's heading.
  const auto velocity = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_GE(velocity.size(), bursts.size());
  std::vector<int> frames;
  for (size_t k = 0; k < bursts.size(); ++k) {
    SCOPED_TRACE(k);
    const Spawn& s = bursts[k];
    frames.push_back(s.frame);
    const uint32_t row = k % 4;
    EXPECT_EQ(s.kind, 20 + row);
    EXPECT_EQ(s.kind_word, 20 + row);
    EXPECT_EQ(s.depth, 75);
    EXPECT_EQ(s.number_word, 75u);
    // The giant keeps moving through the stage: here it stands still.
    EXPECT_EQ(s.x, 120 * kPx + burst_offsets[k].first);
    EXPECT_EQ(s.y, 100 * kPx + burst_offsets[k].second);
    EXPECT_EQ(Peek<uint32_t>(s.record + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(s.record + 148), 60 + row);
    EXPECT_EQ(Peek<uint32_t>(s.record + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(s.record + 100), k < 16 ? row : 0u);
    EXPECT_EQ(Args(velocity[k], 3), (std::vector<uint32_t>{s.record, 4 * (5 + row), 100 + row}));
  }
  EXPECT_EQ(frames, burst_frames);
  // Two explosions before each burst's piece.
  size_t explosions = 0;
  for (const Spawn& s : SpawnsOf(sym::SpawnPooledEffect)) explosions += s.frame < 65 ? 1 : 0;
  EXPECT_EQ(explosions, 46u);

  // The blast's draws: two kinds, the flanks' turns, and per debris piece
  // its speed, turn and variant, every third piece's spark and its rows'
  // explosion words.
  RandomDraw(seed, 1);
  RandomDraw(seed, 1);
  RandomDraw(seed, 15);
  RandomDraw(seed, 15);
  for (uint32_t i = 0; i < 18; ++i) {
    RandomDraw(seed, 16);
    RandomDraw(seed, 16);
    RandomDraw(seed, 1);
    if (i % 3 == 0) RandomDraw(seed, 511);
    for (uint32_t k = 0; k < i % 3; ++k) NextSeedHalf(seed);
  }
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(kDestruction), 4u);
  EXPECT_EQ(Enlisted(), 1u);
}

// The final blast: four explosions, the two flanks, each debris piece at
// 7/10 of its x offset and a quarter of its y offset (toward zero), every
// third piece's spark, the pieces' explosions with their words, the blast
// mark and the score effect.
TEST_F(GiantTest, FinalBlastPieces) {
  SetDebris(0, {40, 0x12345, -1, -3, 20, 16, 2, 7, 2, 90});
  SetDebris(1, {41, 0x20001, -15, 9, 11, 0, 1, 7, 0, 91});
  SetWorkWord(kDestruction, 4);
  SetWorkWord(kTimer, 0);
  SetWorkWord(kHeading, 200);
  SetWorkWord(kKillerWord, 3);
  SetWorkWord(kKiller, 0x5000);
  Poke<uint32_t>(object_ + kLastHitB, 11);
  Poke<uint32_t>(object_ + kLastHitA, 12);
  uint32_t seed = kSeed;
  Update();
  EXPECT_EQ(Enlisted(), 1u);

  const auto explosions = SpawnsOf(sym::SpawnPooledEffect);
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_GE(explosions.size(), 4u);
  const uint32_t k0 = RandomDraw(seed, 1), k1 = RandomDraw(seed, 1);
  EXPECT_EQ(explosions[0].kind, k0);
  EXPECT_EQ(explosions[1].kind, k1);
  EXPECT_EQ(explosions[2].kind, 0u);
  EXPECT_EQ(explosions[3].kind, 0u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(explosions[k].depth, 23);
    EXPECT_EQ(explosions[k].x, 120 * kPx);
  }

  // The flanks, 32 pixels either side and 24 down, thrown 24 units off the
  // heading.
  ASSERT_EQ(pieces.size(), 2u + 18u + 6u);
  const auto velocity = CallsOf(sym::SetVelocityFromAngle);
  const int32_t left_turn = static_cast<int32_t>(RandomDraw(seed, 15)),
                right_turn = static_cast<int32_t>(RandomDraw(seed, 15));
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const Spawn& p = pieces[side];
    EXPECT_EQ(p.kind, 3u);
    EXPECT_EQ(p.depth, 22);
    EXPECT_EQ(p.x, 120 * kPx + (side == 0 ? -32 : 32) * kPx);
    EXPECT_EQ(p.y, 124 * kPx);
    EXPECT_EQ(Args(velocity[side], 3),
              (std::vector<uint32_t>{p.record, 10, U(200 + (side == 0 ? left_turn - 24 : right_turn + 24))}));
    EXPECT_EQ(Peek<uint32_t>(p.record + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(p.record + 100), 10u);
    EXPECT_EQ(Peek<uint32_t>(p.record + 148), side == 0 ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(p.record + 112), side == 0 ? 0u : 6u);
    EXPECT_EQ(Peek<uint32_t>(p.record + 144), 1u);
  }

  // Piece 0: x offset -1 gives 0, y offset -3 gives 0; piece 1: -15 gives
  // -10 and 9 gives 2.
  const Spawn& d0 = pieces[2];
  EXPECT_EQ(d0.kind, 40u);
  EXPECT_EQ(d0.depth, 22);
  EXPECT_EQ(d0.x, 120 * kPx);
  EXPECT_EQ(d0.y, 100 * kPx);
  EXPECT_EQ(Peek<uint32_t>(d0.record + 100), 0x2345u);
  const int32_t speed = static_cast<int32_t>(RandomDraw(seed, 16)), turn = static_cast<int32_t>(RandomDraw(seed, 16));
  EXPECT_EQ(Args(velocity[2], 3), (std::vector<uint32_t>{d0.record, U(14 + speed), U(200 + turn + 16 - 40)}));
  EXPECT_EQ(Peek<uint32_t>(d0.record + 112), 4 + RandomDraw(seed, 1));
  EXPECT_EQ(Peek<uint32_t>(d0.record + 140), 112u);
  EXPECT_EQ(Peek<uint32_t>(d0.record + 148), 90u);
  EXPECT_EQ(Peek<uint32_t>(d0.record + 144), 1u);
  const Spawn& spark = pieces[3];
  EXPECT_EQ(spark.kind, 11u);
  EXPECT_EQ(spark.depth, 23);
  EXPECT_EQ(spark.x, 120 * kPx);
  EXPECT_EQ(Peek<uint32_t>(spark.record + 100), 4u);
  EXPECT_EQ(Peek<uint32_t>(spark.record + 140), 160u);
  EXPECT_EQ(Args(velocity[3], 3), (std::vector<uint32_t>{spark.record, 48, RandomDraw(seed, 511)}));
  for (size_t k = 4; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(explosions[k].kind, 7u);
    EXPECT_EQ(explosions[k].depth, 23);
    EXPECT_EQ(explosions[k].x, 120 * kPx);
    EXPECT_EQ(explosions[k].y, 100 * kPx);
    EXPECT_EQ(Peek<uint16_t>(explosions[k].record + 26), 480 + (NextSeedHalf(seed) & 63));
  }
  const Spawn& d1 = pieces[4];
  EXPECT_EQ(d1.x, 120 * kPx - 10);
  EXPECT_EQ(d1.y, 100 * kPx + 2);
  EXPECT_EQ(Peek<uint32_t>(d1.record + 100), 1u);

  // The bonus of each piece with the killer's words.
  const auto bonus = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(bonus.size(), 20u);
  EXPECT_EQ(Args(bonus[0], 6), (std::vector<uint32_t>{pieces[0].record, 1, 3, 0x5000, 11, 12}));

  const auto marks = SpawnsOf(sym::SpawnLayerSprite);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].kind, 2u);
  EXPECT_EQ(marks[0].depth, 73);
  EXPECT_EQ(marks[0].number_word, 73u);
  EXPECT_EQ(marks[0].kind_word, 2u);
  EXPECT_EQ(Peek<uint8_t>(marks[0].record + 24), 1u);
  const auto effects = SpawnsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, 3u);
  EXPECT_EQ(effects[0].depth, 73);
  EXPECT_EQ(effects[0].kind_word, 3u);
  EXPECT_EQ(Peek<uint32_t>(effects[0].record + 16), 1u);
  ASSERT_EQ(sounds_.size(), 2u);
  EXPECT_EQ(sounds_[0].argument, 95u);
  EXPECT_EQ(sounds_[1].argument, 131u);
}

// With every pool full the sequence goes on, every draw is made and no
// piece is written.
TEST_F(GiantTest, DestructionWithFullPools) {
  pools_full_ = true;
  RunDestruction();
  EXPECT_EQ(WorkWord(kDestruction), 4u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect).size(), 23u + 26u);
  for (const auto& call : CallsOf(sym::SetVelocityFromAngle)) EXPECT_EQ(call.r[0], 0u);
}

// A state outside 1 to 4 runs no destruction step, and the final state
// waits while its timer holds.
TEST_F(GiantTest, OtherStatesRunNoDestruction) {
  for (const int32_t state : {0, 3, 5, -1}) {
    SCOPED_TRACE(state);
    SetWorkWord(kDestruction, U(state));
    SetWorkWord(kTimer, 10);
    Update();
    EXPECT_EQ(WorkWord(kTimer), 10u);
    EXPECT_EQ(WorkWord(kDestruction), U(state));
  }
  SetWorkWord(kDestruction, 4);
  SetWorkWord(kTimer, 1);
  Update();
  EXPECT_EQ(WorkWord(kTimer), 0u);
  EXPECT_TRUE(spawns_.empty());
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(Enlisted(), 0u);
  // The giant still moves and animates.
  EXPECT_EQ(WorkWord(kAnimC + 8), 1u);
  EXPECT_EQ(WorkWord(kAnimC), 2u);
}

// ---- release --------------------------------------------------------------------

TEST_F(GiantTest, ReleaseAtBothAddresses) {
  struct Row {
    CodeSymbol routine;
    uint32_t queued;
    bool listed;
  };
  for (const Row& r : {Row{sym::ReleaseEntry212, 0, true}, Row{sym::ReleaseEntry212, 2999, true},
                       Row{sym::JointedGiantRelease, 5, true}, Row{sym::JointedGiantRelease, 3000, false}}) {
    SCOPED_TRACE(r.queued);
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(entry_ + 32, 0x881B5E40);
    SetWord(sym::HitRemovalCount, r.queued);
    Call(r.routine, object_);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), r.listed ? r.queued + 1 : r.queued);
    if (r.listed) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, r.queued), entry_);
    }
    // With the stack full the entry is switched off all the same, and left
    // without its handler.
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 32), r.listed ? 0x881B5E40u : 0u);
  }
  SetWord(sym::HitRemovalCount, 0);
  SetWorkWord(kHitTarget, 0);
  Call(sym::ReleaseEntry212, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

// ---- the other libraries ----------------------------------------------------------

class GiantBuildTest : public GiantTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  GiantBuildTest() : GiantTest(*GetParam()) {}
};

// The blast leaves out its score effect after a chain kill: a killer with a
// chain word in mode 1, and in the libraries whose chain runs in every mode
// in any mode from 1 up. The library whose target routine takes two words
// links the pieces with the killer's two; the release stack is the
// library's.
TEST_P(GiantBuildTest, ChainKillsBonusesAndReleaseStack) {
  const bool every_mode = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const bool two_words = GetParam() == &kSelaNormalBuild;
  struct Row {
    uint32_t mode, chain_word;
    bool effect, every_mode_effect;
  };
  const Row rows[] = {{0, 5, true, true}, {1, 5, false, false}, {2, 5, true, false}, {1, 0, true, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " chain " << r.chain_word);
    spawns_.clear();
    ClearCalls();
    SetGameWord(84, r.mode);
    SetWorkWord(kDestruction, 4);
    SetWorkWord(kTimer, 0);
    SetWorkWord(kKillerWord, r.chain_word);
    SetWorkWord(kKiller, 0x5000);
    Update();
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), (every_mode ? r.every_mode_effect : r.effect) ? 1u : 0u);
    const auto two = CallsOf(sym::SetObjectTargetTwoWords);
    const auto four = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(two.size(), two_words ? 20u : 0u);
    ASSERT_EQ(four.size(), two_words ? 0u : 20u);
    if (two_words) {
      EXPECT_EQ(Args(two[0], 3),
                (std::vector<uint32_t>{SpawnsOf(sym::SpawnDelayedEffect)[0].record, r.chain_word, 0x5000}));
    }
  }

  const uint32_t limit = Build().sprite_list_entries;
  SetWord(sym::HitRemovalCount, limit - 1);
  Call(sym::JointedGiantRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), limit);
  Call(sym::ReleaseEntry212, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), limit);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, GiantBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::enemy_42e_tests
