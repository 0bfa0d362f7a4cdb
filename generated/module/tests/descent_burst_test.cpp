// The descending burst: its frame timeline from placement to removal, the
// order of its random draws with and without room in the effect ring, its
// drawing, its tinted sprite groups and its values per build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// One pixel in 16.16 fixed point.
constexpr int32_t kPx = 0x10000;
// Work-area words.
constexpr uint32_t kX = 4, kY = 8, kBaseX = 12, kSpeed = 84, kAngle = 88, kPushSpeed = 92, kState = 100,
                   kCountdown = 104, kBurstStep = 124, kSecondShade = 128, kShade = 132;
constexpr uint32_t kLayer = 100;  // the init's draw order, with offset 0

// The module's generator, to foresee the draws.
struct Draws {
  uint32_t seed;
  // Returns 0 to n inclusive, so r(8) - 4 spans -4 to 4. Every call advances the seed, which makes
  // the order of calls in the expectations part of what is tested.
  int32_t operator()(uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 16) % (n + 1));
  }
};

struct Spark {
  int32_t x, y;
  // The record is 0 when the ring had no room.
  uint32_t layer, record;
};
struct Velocity {
  uint32_t record;
  int32_t speed;
  uint32_t angle;
};

class DescentBurstTest : public EnemyTest {
 protected:
  explicit DescentBurstTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // A sixteenth of the game's scale, so that speed 8 sinks half a pixel
    // a frame.
    for (uint32_t a = 0; a < 512; ++a) {
      // The cast to signed comes before the division; dividing the raw words would turn the
      // negative half of the table into large positive values.
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(WordAt(sym::SineTable512, a)) / 16), a);
    }
    RegisterRoutine(ThisImage(), sym::SpawnRingRecord, [this](PPCContext& c, uint8_t*) {
      const uint32_t spawn = Addr(sym::CreationWords);
      Spark s{Peek<int32_t>(spawn), Peek<int32_t>(spawn + 8), static_cast<uint32_t>(c.r4), 0};
      // With a full ring the attempt is still logged, but its record stays 0 and 0 goes back to
      // the caller.
      if (!ring_full_) s.record = Alloc(188);
      sparks_.push_back(s);
      c.r3 = s.record;
    });
    RegisterRoutine(ThisImage(), sym::SetVelocityFromAngle, [this](PPCContext& c, uint8_t*) {
      velocities_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<uint32_t>(c.r5)});
      // Reports failure for a null record, which the burst passes on when the ring is full.
      c.r3 = c.r3 != 0;
    });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      // The two offsets are read through r6 while the call runs, because the block behind it may
      // be reused afterwards.
      follow_up_ = {static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                    Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 12), Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 16)};
    });
    RegisterRoutine(ThisImage(), sym::RequestHostSound);
    RegisterRoutine(ThisImage(), sym::PushSoundCommandC);
    scroll_ = Alloc(2048);
    Poke<uint32_t>(object_ + 2300, scroll_);
    Poke<uint32_t>(Addr(sym::StageControlBlock) + 32, Alloc(2048));
    // A fixed seed keeps every run the same; tests that foresee the draws set their own.
    SetWord(sym::RandomSeed, 0x2468ACE1);
  }

  void Init() {
    // The object's routine word has to name the init before it runs, since a failed set-up is
    // recognised by this word still being there.
    Poke<uint32_t>(object_ + 64, Addr(sym::DescentBurstInit));
    Call(sym::DescentBurstInit, object_);
    // The work area exists only after the init, so it is looked up here and again on every later
    // Init().
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Frame(uint32_t f) {
    // The counter goes in before the update because pushes and burning sparks depend on it.
    SetWord(sym::StageFrameCounter, f);
    Call(sym::DescentBurstUpdate, object_);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  // A nonzero word at +112 marks the object as finished; the timeline runs until it appears.
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  // Puts the object at (x, y) in `state` with `step`, at rest.
  void Place(int32_t state, int32_t step, int32_t x, int32_t y) {
    SetWorkWord(kState, static_cast<uint32_t>(state));
    SetWorkWord(kBurstStep, static_cast<uint32_t>(step));
    SetWorkWord(kX, static_cast<uint32_t>(x));
    SetWorkWord(kY, static_cast<uint32_t>(y));
    // Without speed and countdown the object stays exactly where it was put, so expected places
    // can be worked out from x and y alone.
    SetWorkWord(kSpeed, 0);
    SetWorkWord(kCountdown, 0);
  }
  void SetPairs(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
    uint32_t i = 0;
    for (auto [tx, ty] : pairs) {
      // Pairs are stored interleaved: pair i has its x in word 2i and its y in word 2i + 1.
      SetWord(sym::DescentBurstPairs, static_cast<uint32_t>(tx), 2 * i);
      SetWord(sym::DescentBurstPairs, static_cast<uint32_t>(ty), 2 * i + 1);
      ++i;
    }
  }
  uint32_t Origin() { return game_block_ + Build().layer_x_offsets; }
  uint32_t Brightness(const Spark& s) { return Peek<uint32_t>(s.record + 140); }

  struct FollowUp {
    uint32_t kind, x, y, dx, dy;
  };
  bool ring_full_ = false;
  std::vector<Spark> sparks_;
  std::vector<Velocity> velocities_;
  // A kind of 0 means that no follow-up object has been started.
  FollowUp follow_up_{};
  uint32_t scroll_ = 0;
};

TEST_F(DescentBurstTest, WithoutAWorkAreaTheObjectGoesUnsetUp) {
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  Init();
  EXPECT_TRUE(Enlisted());
  // The routine word still names the init and the update word stays 0: nothing may be set up
  // without a work area.
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::DescentBurstInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
  // Clearing the work area before testing the allocation would write through address 0.
  EXPECT_TRUE(CallsOf(sym::memset).empty());
}

// From placement to removal: frame by frame the state, and the effects that
// mark each stage of its descent.
TEST_F(DescentBurstTest, FrameTimelineFromPlacementToRemoval) {
  Poke<int32_t>(Origin(), 10 * kPx);
  Poke<int32_t>(scroll_ + Build().layer_positions, 3 * kPx);  // the pair subtracted once
  FlowStatus().record_mode = 2;
  FlowStatus().record_run_length = 0x12345;
  FlowStatus().record_entry_count = 0xCAFE;
  Init();
  // The start column of 100 pixels plus the origin of 10 set above.
  EXPECT_EQ(W(kX), 110 * kPx);
  EXPECT_EQ(W(kY), -112 * kPx);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutineDescentBurst));

  struct Mark {
    uint32_t frame;
    int32_t state;
  };
  std::vector<Mark> changes;
  std::vector<uint32_t> sound_frames, follow_up_frames;
  // Both extremes start beyond what the checks accept, so a state that is never reached cannot
  // pass by accident.
  int32_t state = W(kState), peak_shade = 0, least_burning_shade = 256;
  size_t crash_sparks = 0;
  uint32_t f = 0;
  // The limit ends the loop if the object never finishes; the expected end is frame 602.
  while (!Enlisted() && f < 800) {
    ++f;
    // The counts are taken before the frame so that new calls can be put down to this frame.
    const size_t sounds = CallsOf(sym::RequestHostSound).size();
    const size_t sparks = sparks_.size();
    Frame(f);
    if (CallsOf(sym::RequestHostSound).size() != sounds) sound_frames.push_back(f);
    // The follow-up stays recorded, so only the first frame that shows it is noted.
    if (follow_up_.kind != 0 && follow_up_frames.empty()) follow_up_frames.push_back(f);
    if (W(kState) != state) {
      state = W(kState);
      changes.push_back({f, state});
      // Counts the sparks of the crash frame alone, without those of the burning that follows.
      if (state == 6) crash_sparks = sparks_.size() - sparks;
    }
    if (state == 5) peak_shade = std::max(peak_shade, W(kShade));
    if (state == 6) least_burning_shade = std::min(least_burning_shade, W(kShade));
    if (f == 1) {
      // 110 - 3 = 107, and the next frame must leave it there.
      EXPECT_EQ(W(kX), 107 * kPx) << "the pair is taken off once";
      EXPECT_EQ(W(kCountdown), 192);
      EXPECT_EQ(W(kSpeed), 8);
    }
    if (f == 2) {
      EXPECT_EQ(W(kX), 107 * kPx);
    }
    if (f == 200) {
      // Pushed on frames 196 and 200, after the countdown ran out.
      const uint32_t layer0 = Addr(sym::StageControlBlock) + 64;
      // Two pushes have been counted, and each took 4096 off the position word.
      EXPECT_EQ(Peek<int32_t>(layer0 + 100), 2);
      EXPECT_EQ(Peek<int32_t>(Peek<uint32_t>(Addr(sym::StageControlBlock) + 32) + 244), -2 * 4096);
    }
  }
  // Sinking from frame 1 (0.5 pixels a frame from frame 2 on), crashing
  // below y 140 on frame 506, 31 steps of 3 frames burning, one frame
  // handing over, two frames leaving.
  const std::vector<std::pair<uint32_t, int32_t>> expected = {{1, 5}, {506, 6}, {599, 10}, {600, 20}};
  // The start at y -112 is 252 pixels above the line. At half a pixel a frame from frame 2, frame
  // 505 reaches exactly 140, which is not yet below it, and frame 506 crosses. Then 31 * 3 = 93
  // frames of burning lead to 599.
  ASSERT_EQ(changes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(changes[i].frame, expected[i].first) << i;
    EXPECT_EQ(changes[i].state, expected[i].second) << i;
  }
  EXPECT_EQ(f, 602u);
  // Frame 1 leaves the countdown at 192, and one count a frame from frame 2 on uses it up on frame
  // 193.
  EXPECT_EQ(sound_frames, std::vector<uint32_t>{193});
  const uint32_t record = CheckpointAddress(3);
  EXPECT_EQ(Peek<uint32_t>(record), 0xCAFEu);
  // This field is 16 bits wide, so 0x12345 keeps only its lower half.
  EXPECT_EQ(Peek<uint16_t>(record + 4), 0x2345u);
  EXPECT_EQ(peak_shade, 128);
  EXPECT_EQ(least_burning_shade, 64);
  EXPECT_EQ(W(kSecondShade), 64 + 129);
  EXPECT_EQ(crash_sparks, 24u);
  EXPECT_EQ(W(kBurstStep), 31);
  EXPECT_EQ(follow_up_frames, std::vector<uint32_t>{600});
  EXPECT_EQ(follow_up_.kind, 176u);
  EXPECT_EQ(static_cast<int32_t>(follow_up_.y), W(kY) + 48 * kPx);
  // The follow-up receives the burst's place relative to the object, not a screen position.
  EXPECT_EQ(static_cast<int32_t>(follow_up_.dx), W(kBaseX) + W(20) - W(kX));
  // The burst offset lies along angle 222 at the grown radius: sine for x,
  // cosine for y.
  const auto sine = [&](uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a)); };
  // A radius of 0 would make the two products below 0 and let them pass whatever the angle.
  ASSERT_GT(W(28), 0);
  EXPECT_EQ(W(20), sine(222) * W(28));
  // The cosine is the sine a quarter turn on: 222 + 128 = 350.
  EXPECT_EQ(W(24), sine(350) * W(28));
}

// The crash's 24 sparks in the order the game draws them, and the
// same draws when the ring has no room.
TEST_F(DescentBurstTest, TheCrashDrawsInOrderWithOrWithoutRoomInTheRing) {
  // Both rounds expect the same list and the same final seed, so a full ring must not skip a
  // single draw.
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full ring" : "free ring");
    ring_full_ = full;
    sparks_.clear();
    ClearCalls();
    SetWord(sym::RandomSeed, 0x13579BDF);
    // The small odd values pin the rounding: 3 * -1 / 2 is -1, because the division goes toward
    // zero, where an arithmetic shift would give -2. The remaining pairs cover both signs at pixel
    // size.
    SetPairs({{-6 * kPx, 2 * kPx}, {4 * kPx, -3 * kPx}, {1, 3}, {0, 0}, {-1, -1}, {7 * kPx, 5}, {9, -9 * kPx}});
    Init();
    // The smallest step below y 140, since exactly 140 does not crash yet.
    const int32_t x = 50 * kPx, y = 140 * kPx + 1;
    Place(5, 0, x, y);
    Frame(1);
    ASSERT_EQ(W(kState), 6);
    EXPECT_EQ(W(kPushSpeed), 64);

    Draws r{0x13579BDF};
    struct Expect {
      int32_t x, y;
      uint32_t layer, brightness;
    };
    std::vector<Expect> expected;
    const int32_t tx[] = {-6 * kPx, 4 * kPx, 1, 0, -1, 7 * kPx, 9};
    const int32_t ty[] = {2 * kPx, -3 * kPx, 3, 0, -1, 5, -9 * kPx};
    for (int i = 0; i < 7; ++i) {
      // For the third pair (1, 3) this adds 1 to x, and 4 plus 32 pixels to y.
      const int32_t cx = x + 3 * tx[i] / 2, cy = y + 3 * ty[i] / 2 + 32 * kPx;
      // Every pair gives two sparks around the same centre, the bright one behind the object and
      // the dimmer one in front, which makes 14.
      for (auto [layer, b] : {std::pair{kLayer - 1, 208u}, std::pair{kLayer + 1, 128u}}) {
        const int32_t ex = cx + (r(8) - 4) * kPx;
        // The draw for x is taken on the line before, so it comes ahead of the one for y.
        expected.push_back({ex, cy + (r(8) - 4) * kPx, layer, b});
      }
    }
    for (int i = 0; i < 7; ++i) {
      // Two declarators are evaluated in order, x before y; two calls inside one function's
      // argument list would have no fixed order.
      const int32_t a = r(8), b = r(8);
      expected.push_back({x + 2 * tx[i] + (a + 20) * kPx, y + 3 * ty[i] / 2 + (b + 28) * kPx, kLayer + 1, 128});
    }
    // Only the first three pairs are used again, here with y unscaled. That completes 14 + 7 + 3 =
    // 24 sparks.
    for (int i = 0; i < 3; ++i) {
      const int32_t a = r(8), b = r(8);
      expected.push_back({x + 2 * tx[i] + (a + 8) * kPx, y + ty[i] + (b - 4) * kPx, kLayer + 1, 128});
    }
    ASSERT_EQ(sparks_.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(sparks_[i].x, expected[i].x) << i;
      EXPECT_EQ(sparks_[i].y, expected[i].y) << i;
      EXPECT_EQ(sparks_[i].layer, expected[i].layer) << i;
      if (!full) {
        EXPECT_EQ(Brightness(sparks_[i]), expected[i].brightness) << i;
      }
    }
    if (!full) {
      // Spark 0 opens the first group, 13 closes it and 20 is the last of the seven after it, so
      // the word at +112 is checked once in each of these places.
      EXPECT_EQ(Peek<uint32_t>(sparks_[0].record + 112), 1u);
      EXPECT_EQ(Peek<uint32_t>(sparks_[13].record + 112), 18u);
      EXPECT_EQ(Peek<uint32_t>(sparks_[20].record + 112), 6u);
      EXPECT_EQ(Peek<uint32_t>(sparks_[20].record + 100), 2u);
    }
    // Equal seeds prove that the crash took exactly the foreseen number of draws and none beyond
    // them.
    EXPECT_EQ(WordAt(sym::RandomSeed), r.seed);
    // These words are what the last spark leaves behind, and they must be the same without room in
    // the ring.
    EXPECT_EQ(WordAt(sym::CreationWords, 3), kLayer + 1);
    EXPECT_EQ(WordAt(sym::CreationWords, 4), 23u);
    const auto sounds = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].r[1], 125u);
  }
}

// A burning frame whose counter is a multiple of 4: six flying sparks, each
// with its speed and angle drawn after its place, also without records.
TEST_F(DescentBurstTest, BurningSparksDrawTheirFlightWithOrWithoutRecords) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full ring" : "free ring");
    ring_full_ = full;
    sparks_.clear();
    velocities_.clear();
    ClearCalls();
    SetWord(sym::RandomSeed, 0xBEEF);
    Init();
    const int32_t x = 60 * kPx, y = 150 * kPx;
    Place(6, 4, x, y);
    // The counter of 8 is a multiple of 4, which is what lets this frame throw sparks.
    Frame(8);

    Draws r{0xBEEF};
    std::vector<Velocity> expected;
    std::vector<Spark> places;
    // Logs one flying spark: its place was drawn by the caller, then come speed and turn, in that
    // order. A spread and base of 20 give speeds of 20 to 40. Leftward angles run from 368 to 384
    // and rightward ones from 128 to 144, out of 512.
    auto fly = [&](int32_t px, int32_t py, uint32_t layer, uint32_t spread, int32_t base, bool left) {
      places.push_back({px, py, layer, 0});
      const int32_t speed = r(spread) + base;
      const int32_t turn = r(16);
      expected.push_back({0, speed, left ? 384u - turn : 128u + turn});
    };
    const int32_t x1 = x + (r(16) - 40) * kPx, y1 = y + (r(8) - 8) * kPx;
    fly(x1, y1, kLayer - 1, 20, 20, true);
    // The second spark is scattered around the first one's place, not around the object, so an
    // error in the first pair of draws carries over.
    const int32_t x2 = x1 + (r(8) - 4) * kPx, y2 = y1 + (r(8) - 4) * kPx;
    fly(x2, y2, kLayer + 2, 24, 24, true);
    // The right-hand pair starts from the object again, 32 to 16 pixels left of its x.
    const int32_t x3 = x + (r(16) - 32) * kPx, y3 = y + (r(8) - 8) * kPx;
    fly(x3, y3, kLayer - 1, 20, 20, false);
    const int32_t x4 = x3 + (r(8) - 4) * kPx, y4 = y3 + (r(8) - 4) * kPx;
    fly(x4, y4, kLayer + 2, 24, 24, false);
    for (auto [bias, left] : {std::pair{46, true}, std::pair{38, false}}) {
      // This centre throws no spark itself, but its two draws are spent all the same before the
      // scatter is drawn.
      const int32_t xb = x + (r(32) - bias) * kPx, yb = y + (r(16) - 8) * kPx;
      const int32_t x5 = xb + (r(8) - 4) * kPx, y5 = yb + (r(8) - 4) * kPx;
      fly(x5, y5, kLayer + 2, 24, 32, left);
    }
    ASSERT_EQ(sparks_.size(), places.size());
    // A velocity is requested for all six sparks even when there is no record to receive it;
    // otherwise the speed and angle draws would be lost.
    ASSERT_EQ(velocities_.size(), expected.size());
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(sparks_[i].x, places[i].x) << i;
      EXPECT_EQ(sparks_[i].y, places[i].y) << i;
      EXPECT_EQ(sparks_[i].layer, places[i].layer) << i;
      // Ties each velocity to the spark thrown just before it; with a full ring both sides are 0.
      EXPECT_EQ(velocities_[i].record, sparks_[i].record) << i;
      EXPECT_EQ(velocities_[i].speed, expected[i].speed) << i;
      EXPECT_EQ(velocities_[i].angle, expected[i].angle) << i;
    }
    if (!full) {
      const uint32_t brightness[] = {208, 128, 208, 128, 96, 96};
      for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Brightness(sparks_[i]), brightness[i]) << i;
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), r.seed);
    const auto roar = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(roar.size(), 1u);
    EXPECT_EQ(roar[0].r[1], 124u);
  }
}

TEST_F(DescentBurstTest, DrawsTheShadedSpriteAndTheBurstFrame) {
  Poke<int32_t>(Origin(), 8 * kPx);
  Init();
  const uint32_t offsets = Alloc(2);
  Poke<int8_t>(offsets, 3);
  Poke<int8_t>(offsets + 1, -2);
  const uint32_t groups = Addr(sym::DescentBurstGroups), pairs = Addr(sym::DescentBurstGroupOffsets);
  // A group takes 8 bytes: first sprite id, sprite count and the address of its signed offset
  // pairs. Index 5 is the step used in the second row below.
  Poke<uint16_t>(groups + 8 * 5, 0x200);
  Poke<uint16_t>(groups + 8 * 5 + 2, 1);
  Poke<uint32_t>(groups + 8 * 5 + 4, offsets);
  // A further signed byte pair for each group shifts it as a whole; group 5 has its pair at bytes
  // 10 and 11.
  Poke<int8_t>(pairs + 10, -5);
  Poke<int8_t>(pairs + 11, 7);
  struct Row {
    int32_t step;
    uint32_t sprite_layer;
    size_t sprites;
  };
  // At step 0 the sprite is in front and no group is drawn. At step 5 the sprite moves behind and
  // the group comes in at the object's own layer.
  for (const Row& row : {Row{0, kLayer + 1, 1}, Row{5, kLayer - 2, 2}}) {
    SCOPED_TRACE(row.step);
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, 9);
    // Screen x 200 (base 192 plus the origin): three quarters of the way
    // from 160 gives 190.
    Place(6, row.step, 40 * kPx, 30 * kPx);
    SetWorkWord(kBaseX, static_cast<uint32_t>(192 * kPx));
    SetWorkWord(16, static_cast<uint32_t>(20 * kPx));
    SetWorkWord(20, 0);
    SetWorkWord(24, static_cast<uint32_t>(kPx));
    SetWorkWord(kShade, 100);
    Call(sym::DescentBurstDraw, object_);
    ASSERT_EQ(drawn_.size(), row.sprites);
    EXPECT_EQ(drawn_[0].id, 0x3DBBu);
    // The origin that went into the screen position is taken off again: 190 - 8 = 182 pixels.
    EXPECT_EQ(drawn_[0].x, 190 * kPx - 8 * kPx);
    // The base height of 20 pixels plus the burst offset of 1.
    EXPECT_EQ(drawn_[0].y, 21 * kPx);
    EXPECT_EQ(drawn_[0].layer, row.sprite_layer);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
    // A shade of 100 leaves 256 - 100 = 156, or 0x9C, in all three colour bytes.
    EXPECT_EQ(Colour(drawn_[0]), 156u * 0x10101u);
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), 1u) << "the group is drawn untinted and uncounted";
    if (row.sprites == 2) {
      // At the object's own place, not the drawn base.
      EXPECT_EQ(drawn_[1].id, 0x200u);
      EXPECT_EQ(drawn_[1].x, (40 - 5 + 3) * kPx);
      EXPECT_EQ(drawn_[1].y, (30 + 7 - 2) * kPx);
      EXPECT_EQ(drawn_[1].layer, kLayer);
    }
  }
}

TEST_F(DescentBurstTest, TintedSpriteGroupsColourBlendAndCountTheirSprites) {
  const uint32_t offsets = Alloc(4);
  Poke<int8_t>(offsets, 1);
  Poke<int8_t>(offsets + 1, 2);
  Poke<int8_t>(offsets + 2, -1);
  Poke<int8_t>(offsets + 3, -2);
  const uint32_t colour = Words({0x00406080}), blend = Words({0x1234});
  struct Row {
    const char* name;
    uint16_t first, count;
    // Guest addresses of the colour and blend words, with 0 for none.
    uint32_t colour, blend;
    bool fails;
    size_t drawn;
    uint32_t header, tint, tally;
  };
  // A blend takes effect only together with a colour, and only that pairing adds the two sprites
  // to the tally, 5 + 2 = 7. Failed draws add nothing. First id and count are signed 16-bit
  // values: 0x8001 and 0xFFFF are negative, and the group must then be skipped whole.
  const Row rows[] = {
      {"plain", 0x300, 2, 0, 0, false, 2, kEntryHeader, kEntryColour, 5},
      {"blend without colour", 0x300, 2, 0, blend, false, 2, kEntryHeader, kEntryColour, 5},
      {"colour", 0x300, 2, colour, 0, false, 2, kEntryHeader, 0x406080, 5},
      {"colour and blend", 0x300, 2, colour, blend, false, 2, kEntryHeader | 0x02233400, 0x406080, 7},
      {"nothing drawn", 0x300, 2, colour, blend, true, 2, 0, 0, 5},
      {"negative first id", 0x8001, 2, colour, blend, false, 0, 0, 0, 5},
      {"negative count", 0x300, 0xFFFF, colour, blend, false, 0, 0, 0, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    drawn_.clear();
    draw_fails_ = row.fails;
    // A nonzero start tells an untouched tally from one that was reset.
    SetWord(sym::FrameTallies, 5, 9);
    const uint32_t group = Alloc(8);
    Poke<uint16_t>(group, row.first);
    Poke<uint16_t>(group + 2, row.count);
    Poke<uint32_t>(group + 4, offsets);
    Call(sym::DrawSpriteGroupTinted, group, 10 * kPx, 20 * kPx, 44u, row.colour, row.blend);
    ASSERT_EQ(drawn_.size(), row.drawn);
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), row.tally);
    // Without a logged sprite there is no second entry to look at.
    if (row.drawn == 0) continue;
    EXPECT_EQ(drawn_[1].id, row.first + 1u);
    // The second sprite's offsets are -1 and -2, which gives 10 - 1 = 9 and, below, 20 - 2 = 18.
    EXPECT_EQ(drawn_[1].x, 9 * kPx);
    EXPECT_EQ(drawn_[1].y, 18 * kPx);
    EXPECT_EQ(drawn_[1].layer, 44u);
    // A refused draw is still logged, but it has no entry whose header or colour could be read.
    if (row.fails) continue;
    for (const DrawnSprite& s : drawn_) {
      EXPECT_EQ(Header(s), row.header);
      EXPECT_EQ(Colour(s), row.tint);
    }
  }
}

// Per build: the horizontal origin and layer drift of the game block, the
// scroll pair's place and the main sprite's id.
class DescentBurstBuilds : public DescentBurstTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DescentBurstBuilds() : DescentBurstTest(*GetParam()) {}
};

TEST_P(DescentBurstBuilds, ReadTheBuildsOwnWordsAndSprite) {
  const BuildDescriptor& b = *GetParam();
  Poke<int32_t>(game_block_ + b.layer_x_offsets, 10 * kPx);
  Poke<int32_t>(game_block_ + b.layer_step_words, 2 * kPx);
  // The pair holds x and then y, with different values so that swapped words would be noticed.
  Poke<int32_t>(scroll_ + b.layer_positions, 3 * kPx);
  Poke<int32_t>(scroll_ + b.layer_positions + 4, 1 * kPx);
  Init();
  EXPECT_EQ(W(kX), 110 * kPx);
  Frame(1);
  EXPECT_EQ(W(kX), (110 - 3 + 2) * kPx);
  // The first frame takes the pair's 1 pixel off -112 and does not sink yet.
  EXPECT_EQ(W(kY), -113 * kPx);
  Call(sym::DescentBurstDraw, object_);
  // The burst step is still 0, so the main sprite is drawn alone.
  ASSERT_EQ(drawn_.size(), 1u);
  // How far the sprite's id lies from 0x3DBB in the build: 0x3DCE with a shift of 19 and 0x3DB9
  // with -2. The other builds use the id as it is.
  int32_t shift = 0;
  if (GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild) shift = 19;
  if (GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild) shift = -2;
  EXPECT_EQ(drawn_[0].id, static_cast<uint32_t>(0x3DBB + shift));
}

INSTANTIATE_TEST_SUITE_P(Builds, DescentBurstBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
