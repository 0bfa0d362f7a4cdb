/*
 * Checks the composition screen's per-frame routines one by one: pieces, aim, ticker, wanderer,
 * particles with their trails, backdrop and emblem. A test typically builds a block with NewBlock,
 * writes the state it needs through State() and Scene(), calls a routine by its symbol and reads
 * back the block, the recorded sprites and the queued texts. Expected positions rest on the
 * fixture's sine of 1000 plus the angle. Expected random values come from replaying the same seed
 * on the host, so the order of the draws matters. Two parameterised suites repeat the particle
 * colours and the emblem across the builds.
 */
#include <gtest/gtest.h>

#include "generated/module/tests/composition_fixture.h"

namespace orvane::module {
namespace {

// The direction table is filled in the constructor because the set-up reads each piece's direction
// from it, so it must stand before NewBlock runs. The block here is plain Alloc memory and does
// not pass through the init routines or their node.
class CompositionDrawingTest : public CompositionTest {
 protected:
  explicit CompositionDrawingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositionTest(build) {
    // The directions lie past the 512 entries of the sine table, so a lookup has to wrap: piece 1
    // keeps 552 as its direction but reads entry 40, which is 1040.
    for (uint32_t k = 0; k < 4; ++k) SetWord(sym::CompositionPieceDirections, 0x200 + 40 * k, k);
  }
  // The order matters: State() resolves through block_, so the block comes first, and the mode
  // must be in place before the set-up, which puts the pieces away from rest in mode 0 and at rest
  // in mode 1.
  uint32_t NewBlock(uint32_t pieces_mode) {
    block_ = Alloc(Build().composition.block_size);
    State().pieces_mode = pieces_mode;
    Call(sym::CompositionSetUp, block_);
    return block_;
  }
  // Runs a single frame from the given scroll. The queue is emptied first, so the result holds
  // just that frame's items, while the scroll left in the state is the one already stepped for the
  // next frame.
  std::vector<Queued> TickerAt(int32_t scroll) {
    queued_.clear();
    State().ticker_scroll = scroll;
    Call(sym::CompositionTicker, block_);
    return queued_;
  }
};

TEST_F(CompositionDrawingTest, PiecesWaitTheirDelayAndFlyBackExactlyToRest) {
  NewBlock(0);
  const int32_t delays[] = {0, 14, 26, 38};
  // Piece 0 reads sine 1000, so it starts 1000 * (1 + 2 + ... + 64) / 2 = 1,040,000 units out, a
  // little under 16 pixels; the flight back takes these same 64 steps off again, largest first.
  for (uint32_t k = 0; k < 4; ++k) {
    const CompositionPiece& piece = Scene().pieces[k];
    EXPECT_EQ(piece.delay.get(), delays[k]);
    EXPECT_EQ(piece.steps_left.get(), 64);
    EXPECT_EQ(piece.set_up_steps.get(), 64);
    EXPECT_EQ(piece.direction.get(), 0x200 + 40 * k);
    // Half of each step along the angle, truncated on its own.
    int32_t x = 0;
    for (int32_t n = 1; n <= 64; ++n) x += Sine(0x200 + 40 * k) * n / 2;
    EXPECT_EQ(piece.x.get(), x);
  }
  State().pieces_running = 1;
  // Piece 3 waits 38 frames and then makes 63 of its 64 steps. Its alpha is 4 * 63 = 252 and only
  // the smallest step is left, 1120 * 1 / 2 = 560 units. One more frame brings x to exactly 0 and
  // alpha to 256, which is held at 255.
  for (int frame = 0; frame < 38 + 63; ++frame) Call(sym::CompositionPiecesStep, block_);
  EXPECT_EQ(Scene().pieces[3].alpha.get(), 4 * 63);
  EXPECT_EQ(Scene().pieces[3].x.get(), Sine(0x200 + 120) * 1 / 2);
  Call(sym::CompositionPiecesStep, block_);
  for (const CompositionPiece& piece : Scene().pieces) {
    EXPECT_EQ(piece.alpha.get(), 255);
    EXPECT_EQ(piece.x.get(), 0);
    EXPECT_EQ(piece.y.get(), 0);
    EXPECT_EQ(piece.steps_left.get(), 0);
  }
}

TEST_F(CompositionDrawingTest, PiecesOfVariantBOnlyFadeInAtRest) {
  NewBlock(1);
  // With pieces_running still 0 the step must leave the countdown alone, or the 63 frames below
  // would end one step too far.
  Call(sym::CompositionPiecesStep, block_);
  EXPECT_EQ(Scene().pieces[0].steps_left.get(), 64);  // not running yet
  State().pieces_running = 1;
  // Piece 0 has no delay, so 63 frames give alpha 252 and the 64th stops at 255 instead of 256; x
  // stays 0 because mode 1 has no flight.
  for (int frame = 0; frame < 63; ++frame) Call(sym::CompositionPiecesStep, block_);
  EXPECT_EQ(Scene().pieces[0].alpha.get(), 252);
  EXPECT_EQ(Scene().pieces[0].x.get(), 0);
  Call(sym::CompositionPiecesStep, block_);
  EXPECT_EQ(Scene().pieces[0].alpha.get(), 255);
}

TEST_F(CompositionDrawingTest, TheAimTakesTheSpeedOfTheFirstThresholdNotPassed) {
  const uint32_t table = Addr(sym::CompositionAimTable);
  // Each entry is a threshold followed by a speed, and -1 in the threshold's place closes the
  // table. A distance beyond the last real threshold takes that last entry's speed, as the
  // 300-pixel case shows.
  const int32_t pairs[][2] = {{10 * kPixel, 2}, {50 * kPixel, 4}, {100 * kPixel, 8}, {-1, 0}};
  for (uint32_t i = 0; i < 4; ++i) {
    Poke<int32_t>(table + 8 * i, pairs[i][0]);
    Poke<int32_t>(table + 8 * i + 4, pairs[i][1]);
  }
  const uint32_t mover = Alloc(20);
  // The distance is not the straight line: (9, 4) is about 9.8 pixels long yet passes the 10-pixel
  // threshold, while (-8, 4) does not. The larger offset plus half the smaller fits all six cases,
  // giving 11 and 10 for these two. A distance equal to a threshold has not passed it, so (-50, 0)
  // still gets speed 4. The result is 0 within the first threshold and 1 beyond it.
  const struct {
    int32_t dx, dy;  // pixels from the mover to the target
    int32_t speed;
    uint32_t result;
  } cases[] = {{4, -2, 2, 0}, {-8, 4, 2, 0}, {9, 4, 4, 1}, {-50, 0, 4, 1}, {0, 51, 8, 1}, {300, 300, 8, 1}};
  // The angle double answers 77, so finding 77 at mover + 8 shows that the routine's answer is
  // what gets stored.
  angle_ = 77;
  for (const auto& k : cases) {
    Poke<int32_t>(mover + 12, 5 * kPixel);
    Poke<int32_t>(mover + 16, 6 * kPixel);
    EXPECT_EQ(Call<uint32_t>(sym::CompositionAim, mover, (5 + k.dx) * kPixel, (6 + k.dy) * kPixel), k.result);
    EXPECT_EQ(Peek<int32_t>(mover + 4), k.speed) << k.dx << "," << k.dy;
    EXPECT_EQ(Peek<uint32_t>(mover + 8), 77u);
  }
  // From the target to the mover's position.
  const auto angle = CallsOf(sym::AngleStep).back();
  EXPECT_EQ(static_cast<int32_t>(angle.r[0]), 305 * kPixel);
  EXPECT_EQ(static_cast<int32_t>(angle.r[2]), 5 * kPixel);
}

TEST_F(CompositionDrawingTest, TheTickerQueuesWhatIsOnScreenAndStartsAgain) {
  NewBlock(0);
  for (uint32_t k = 0; k < 4; ++k) {
    SetWord(sym::TickerLabelsA, 0xA0 + k, k);
    SetWord(sym::TickerLabelsB, 0xB0 + k, k);
    SetWord(sym::TickerFixedLabels, 0xF0 + k, k);
    for (const DataSymbol names : {sym::TickerNamesA, sym::TickerNamesB, sym::TickerNamesC}) {
      // Name entries are 24 bytes long and the words at 8 and 20 get different values, so a queued
      // text tells its entry and which of the two words it came from.
      Poke<uint32_t>(Addr(names) + 24 * k + 8, 0x1000 * (k + 1) + names.index % 256);
      Poke<uint32_t>(Addr(names) + 24 * k + 20, 0x1000 * (k + 1) + names.index % 256 + 0x800);
    }
  }
  // The first selection picks a label and is shown one higher, so 2 gives label 0xA2 and the
  // number 3. The second one picks the entry in the name tables.
  Progress().selection[0] = 2;
  Progress().selection[1] = 1;

  // The first frame's item starts just off the right edge.
  EXPECT_TRUE(TickerAt(0).empty());
  EXPECT_EQ(State().ticker_scroll.get(), -1);

  // At -250 the label with its number, F1 and N1's first name show.
  std::vector<Queued> q = TickerAt(-250);
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].text, 0xA2u);
  EXPECT_EQ(q[0].x, -10);
  EXPECT_EQ(q[0].y, 254);
  EXPECT_EQ(q[0].layer, 250u);
  EXPECT_TRUE(q[1].number);
  EXPECT_EQ(q[1].value, 3u);
  EXPECT_EQ(q[1].x, 30);
  EXPECT_EQ(q[2].text, 0xF0u);
  EXPECT_EQ(q[2].x, 150);
  EXPECT_EQ(q[3].text, Peek<uint32_t>(Addr(sym::TickerNamesA) + 24 + 8));
  EXPECT_EQ(q[3].x, 230);

  // An s0 past the labels queues the number alone; an s1 past its table
  // queues no names.
  Progress().selection[0] = 4;
  Progress().selection[1] = 4;
  q = TickerAt(-250);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_TRUE(q[0].number);
  EXPECT_EQ(q[0].value, 5u);
  EXPECT_EQ(q[1].text, 0xF0u);

  // The second section stands at 1264, or at 1720 in a finished game; when
  // it reaches the left edge the line starts again with its first section
  // there.
  Progress().selection[0] = 0;
  Progress().selection[1] = 0;
  for (const auto& [finishing, second] : {std::pair<uint8_t, int32_t>{0, 1264}, {1, 1720}}) {
    SCOPED_TRACE(second);
    Progress().finishing = finishing;
    // With the second section at 1264 the scroll is -1503 and that section stands at 1503 less
    // than 1504, so at x 1. The next step would bring it to 0, and the scroll jumps to -240
    // instead, where the first section stands at 0.
    q = TickerAt(-second - 239);
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0].text, 0xB0u);
    EXPECT_EQ(q[0].x, 1);
    EXPECT_EQ(State().ticker_scroll.get(), -240);
    q = TickerAt(-240);
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0].text, 0xA0u);
    EXPECT_EQ(q[0].x, 0);
    // One pixel earlier the scroll just steps down by 1, which pins the jump to a single frame.
    TickerAt(-second - 238);
    EXPECT_EQ(State().ticker_scroll.get(), -second - 239);
  }

  // F3 and N3 only in a finished game.
  auto shows_third = [&] {
    // At -1240 the line begins at x -1000, so the items roughly 1000 to 1240 pixels into it are in
    // view.
    for (const Queued& item : TickerAt(-1240)) {
      if (item.text == 0xF2u) return true;
    }
    return false;
  };
  Progress().finishing = 1;
  EXPECT_TRUE(shows_third());
  Progress().finishing = 0;
  EXPECT_FALSE(shows_third());
}

// The wanderer restarts from the left edge with four inline draws when its
// countdown runs out, and the echo groups turn toward it: 3 units a frame
// while the angle to it is below 257, else 1.
TEST_F(CompositionDrawingTest, TheWandererRestartsAndTheEchoesTurnTowardIt) {
  NewBlock(0);
  refuse_all_ = true;
  // Puts the closing -1 in the threshold of entry 1, which leaves the aim table with a single
  // entry.
  Poke<int32_t>(Addr(sym::CompositionAimTable) + 8, -1);
  // The seed is written after NewBlock, so draws taken by the set-up cannot shift the four
  // predicted below.
  SetWord(sym::RandomSeed, 0x600DCAFE);
  Scene().echo_directions[0] = 100;
  Scene().echo_directions[1] = 100;
  Scene().echo_directions[2] = 101;
  angle_ = 256;
  State().emblem_level = 4;  // the comet moves while the emblem shows
  const uint32_t orbit = Scene().comet.mover.orbit_angle.get();
  Call(sym::CompositionDraw, block_);

  uint32_t seed = 0x600DCAFE;
  // The declarators are evaluated from left to right, so q1 to q4 follow the order in which the
  // routine draws; as arguments of one call their order would not be fixed.
  const uint32_t q1 = NextDraw(seed), q2 = NextDraw(seed), q3 = NextDraw(seed), q4 = NextDraw(seed);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // The countdown is an even number from 96 to 256, the heading lies between 112 and 144 and the
  // speed between 4 and 36.
  EXPECT_EQ(Scene().wanderer_countdown.get(), static_cast<int32_t>(2 * (q1 % 81) + 96));
  const uint32_t heading = 144 - q2 % 33;
  const int32_t speed = static_cast<int32_t>(4 + q3 % 33);
  EXPECT_EQ(Scene().wanderer_heading.get(), heading);
  EXPECT_EQ(Scene().wanderer_speed.get(), speed);
  // The restart and the first move fall in the same frame, so the position is already one step
  // away from the start at -32 pixels.
  EXPECT_EQ(Scene().wanderer.x.get(), -32 * kPixel + Sine(heading) * speed);
  EXPECT_EQ(Scene().wanderer.y.get(), static_cast<int32_t>(q4 % 33) * kPixel + Cosine(heading) * speed);
  EXPECT_EQ(Scene().echo_directions[0].get(), 103u);
  EXPECT_EQ(Scene().echo_directions[2].get(), 104u);
  // The centres are set once the groups' sprites are drawn.
  EXPECT_EQ(Scene().echo_centres[1].x.get(), 94 * kPixel);
  EXPECT_EQ(Scene().echo_centres[2].y.get(), 140 * kPixel);
  EXPECT_EQ(Scene().comet.mover.orbit_angle.get(), (orbit + Scene().comet.mover.orbit_step.get()) & 511);

  // 257 is the first angle at which the slower turn applies, so this group goes from 103 to 104
  // and not to 106.
  angle_ = 257;
  Call(sym::CompositionDraw, block_);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);  // no restart while it counts down
  EXPECT_EQ(Scene().echo_directions[0].get(), 104u);
}

// The particles, with a kind table whose sprites name their kind.
class CompositionParticlesTest : public CompositionDrawingTest {
 protected:
  explicit CompositionParticlesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositionDrawingTest(build) {
    for (uint32_t k = 0; k < 5; ++k) {
      // A kind entry is 12 bytes: the sprite base, the lowest speed and the number added to layer
      // 240. Kind 3, for example, has sprites from 3300, speeds from 13 and layer 241.
      Poke<int32_t>(Addr(sym::CompositionParticleKinds) + 12 * k, 3000 + 100 * static_cast<int32_t>(k));
      Poke<int32_t>(Addr(sym::CompositionParticleKinds) + 12 * k + 4, 10 + static_cast<int32_t>(k));
      Poke<int32_t>(Addr(sym::CompositionParticleKinds) + 12 * k + 8, static_cast<int32_t>(k % 2));
    }
    NewBlock(0);
    SetWord(sym::RandomSeed, 0x12345678);
  }
  // RandomInt's draw, on a copy of the seed.
  static int32_t RandomOf(uint32_t& seed, uint32_t n) { return static_cast<int32_t>(NextDraw(seed) % (n + 1)); }
  FreeRing Particles() { return Screen().particle_ring(Guest()); }
  FreeRing Trails() { return Screen().trail_ring(Guest()); }
  void Run() { Call(sym::CompositionParticles, block_); }
};

TEST_F(CompositionParticlesTest, TheFirstCallStartsAParticleAndEverySecondCallAnother) {
  Run();
  uint32_t seed = 0x12345678;
  // The upper bound is included, so x runs from 0 to 240 and the heading from -8 to 8. These lines
  // must keep the routine's order of draws, since one draw moved or left out changes all the
  // values after it.
  const int32_t x = RandomOf(seed, 240), heading = RandomOf(seed, 16) - 8, frame = RandomOf(seed, 31);
  const uint32_t kind = static_cast<uint32_t>(RandomOf(seed, 4));
  const int32_t speed = 10 + static_cast<int32_t>(kind) + RandomOf(seed, 4);
  const int32_t life = RandomOf(seed, 16) + 207, drawing = RandomOf(seed, 3), wobble = RandomOf(seed, 511);
  const int32_t step = (RandomOf(seed, 1234) & 1) ? -2 : 2;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  const CompositionParticle& p = Scene().particles[0];
  EXPECT_EQ(p.active.get(), 1u);
  EXPECT_EQ(Scene().particle_count.get(), 1);
  EXPECT_EQ(Particles().take->get(), 1u);
  EXPECT_EQ(p.speed.get(), speed);
  EXPECT_EQ(p.sprite_base.get(), 3000 + 100 * static_cast<int32_t>(kind));
  EXPECT_EQ(p.drawing_variant.get(), drawing);
  EXPECT_EQ(p.wobble_step.get(), step);
  // Its first frame: moved, its wobble and animation counting down, drawn,
  // 2 life less.
  const uint32_t h = static_cast<uint32_t>(heading) & 511;
  EXPECT_EQ(p.x.get(), (x << 16) + Sine(h) * speed);
  EXPECT_EQ(p.y.get(), -48 * kPixel + Cosine(h) * speed);
  EXPECT_EQ(p.wobble_amplitude.get(), 0);
  EXPECT_EQ(p.wobble_countdown.get(), 0);
  EXPECT_EQ(p.wobble_angle.get(), wobble + step);
  EXPECT_EQ(p.frame.get(), frame);
  EXPECT_EQ(p.life.get(), life - 2);
  EXPECT_EQ(p.halo.get(), 0);  // above 16.0
  // The halo is drawn before the body even while its size is 0, so the particle's own sprite is
  // the second one.
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[1].id, static_cast<uint32_t>(3000 + 100 * static_cast<int32_t>(kind) + frame));
  EXPECT_EQ(drawn_[1].layer, 240u + kind % 2);
  EXPECT_TRUE(CallsOf(sym::AngleStep).empty());  // not below 64.0

  // The countdown skips this call and lets the next one spawn, so the count goes 1, 1, 2.
  Run();
  EXPECT_EQ(Scene().particle_count.get(), 1);
  Run();
  EXPECT_EQ(Scene().particle_count.get(), 2);
  EXPECT_EQ(Scene().particles[1].active.get(), 1u);
}

TEST_F(CompositionParticlesTest, AFullPoolStartsNothingButKeepsItsRhythm) {
  // Only the count is raised to the pool's 180 records. All of them stay inactive, so no particle
  // can end during the call and make room.
  Scene().particle_count = 180;
  Run();
  EXPECT_EQ(Scene().spawn_countdown.get(), 1);
  EXPECT_EQ(Scene().particle_count.get(), 180);
  EXPECT_EQ(Particles().take->get(), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 0x12345678u);
  EXPECT_EQ(Scene().particles[0].active.get(), 0u);
}

// A particle steers once below 64.0; its halo grows once at 16.0 or below.
TEST_F(CompositionParticlesTest, SteeringAndHaloStartAtTheirHeights) {
  // A long countdown keeps new particles from appearing, so the sprites and angle calls belong to
  // the particle under test.
  Scene().spawn_countdown = 100;
  CompositionParticle& p = Scene().particles[7];
  const struct {
    int32_t y;
    bool steers;
    int32_t halo_after;
  } cases[] = {
      {64 * kPixel, false, 2}, {64 * kPixel + 1, true, 2}, {16 * kPixel - 1, false, 0}, {16 * kPixel, false, 2}};
  // From heading 10 the angle 300 is 290 units upward but only 222 downward, so the turn of 3 goes
  // down to 7.
  angle_ = 300;
  for (const auto& k : cases) {
    Forget();
    p.active = 1;
    p.life = 100;
    // With speed 0 the particle keeps the height that the case sets, so the two limits can be
    // tested to a single unit.
    p.speed = 0;
    p.heading = 10;
    p.halo = 0;
    p.x = 0;
    p.y = k.y;
    Run();
    EXPECT_EQ(CallsOf(sym::AngleStep).size(), k.steers ? 1u : 0u) << k.y;
    EXPECT_EQ(p.heading.get(), k.steers ? 7 : 10) << k.y;  // 3 units toward 300, the short way
    EXPECT_EQ(p.halo.get(), k.halo_after) << k.y;
  }
}

// A trail image is drawn in the frame it is taken.
TEST_F(CompositionParticlesTest, ATrailTakenAtLifeThreeShowsOneFrameAndIsGivenBackOnce) {
  Scene().spawn_countdown = 100;
  CompositionParticle& p = Scene().particles[0];
  p.active = 1;
  p.life = 5;
  p.sprite_base = 3000;
  p.frame = 4;
  // Neither the animation nor a second trail comes due within the three frames, so the particle
  // keeps showing sprite 3000 + 4 and the trail is taken once.
  p.frame_countdown = 9;
  p.trail_countdown = 0;
  p.trail_interval = 10;
  // At this height the particle neither steers nor grows a halo.
  p.y = -40 * kPixel;
  Scene().particle_count = 1;
  Run();
  const CompositionTrail& t = Scene().trails[0];
  const std::vector<Drawn> images = DrawnOf(3004);
  ASSERT_EQ(images.size(), 2u);  // the particle, then its trail
  // The trail is drawn with alpha 3, the life the particle has left after its first frame of 5 -
  // 2. The same frame then brings the trail's own life to 0 and gives it back.
  EXPECT_EQ(Header(images[1]) >> 8 & 0xFF, 3u);
  EXPECT_EQ(Trails().take->get(), 1u);
  EXPECT_EQ(t.life.get(), 0);
  EXPECT_EQ(Scene().trail_count.get(), 0);
  EXPECT_EQ(Trails().give->get(), 1u);
  EXPECT_EQ(Trails().ring[0].get(), Screen().trail_address(0));

  // Given back once: the faded trail is not drawn or given back again.
  for (int frame = 0; frame < 2; ++frame) {
    Forget();
    Run();
    EXPECT_EQ(DrawnOf(3004).size(), 1u);
    EXPECT_EQ(Trails().give->get(), 1u);
    EXPECT_EQ(Scene().trail_count.get(), 0);
  }
  // The particle drew its last frame at life 1.
  EXPECT_EQ(p.active.get(), 0u);
  EXPECT_EQ(Scene().particle_count.get(), 0);
  EXPECT_EQ(Particles().give->get(), 1u);
  EXPECT_EQ(Particles().ring[0].get(), Screen().particle_address(0));
}

// The halo's and the body's colours at halo 112, by library.
struct ParticleColourRow {
  const BuildDescriptor* build;
  uint32_t halo, body;
  uint32_t scene;  // where the library's scene starts
};
// The scene starts at 60 in the blocks that carry an extra counter word at 56, and at 56 in the
// others. A build run by the suite needs its row here.
const std::vector<ParticleColourRow> kParticleColourRows = {
    {&kSelaRuzareraBuild, 0x1010F0, 0x7087A8, 56},   {&kSelaNormalBuild, 0x1010F0, 0x7087A8, 56},
    {&kTamoRuzareraBuild, 0x1010F0, 0x7087A8, 56},   {&kTamoNormalBuild, 0x1010F0, 0x7087A8, 56},
    {&kAmbrelRuzareraBuild, 0xC0C010, 0xC0C070, 60}, {&kAmbrelNormalBuild, 0xC0C010, 0xC0C070, 60},
    {&kVostikRuzareraBuild, 0x1010F0, 0x7087A8, 56}, {&kVostikNormalBuild, 0x1010F0, 0x7087A8, 56},
};

class ParticleColourTest : public CompositionParticlesTest,
                           public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ParticleColourTest() : CompositionParticlesTest(*GetParam()) {}
};

TEST_P(ParticleColourTest, ColoursTheHaloAndBodyByTheHalo) {
  const ParticleColourRow& row = LibraryRow(kParticleColourRows, GetParam());
  Scene().spawn_countdown = 100;
  // The particle's record, where the library's block holds it.
  const uint32_t record = block_ + row.scene + 120 + 80 * 2;
  CompositionParticle& p = *gp<CompositionParticle>(record);
  p.active = 1;
  // Only the low byte of the life may reach the alpha field: 0x1A1 gives 0xA1, and its upper bit
  // must not spill into the header's flags.
  p.life = 0x1A1;
  // The halo grows by 2 before the colours are made, so the expected ones belong to 112.
  p.halo = 110;
  p.y = 20 * kPixel;
  p.variant = 1;
  p.drawing_variant = 2;
  p.sprite_base = 3000;
  p.trail_countdown = 5;
  SetWord(sym::StageFrameCounter, 2);
  Run();
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 388u + 6 - 2);
  EXPECT_EQ(drawn_[0].layer, 241u);
  EXPECT_EQ(Header(drawn_[0]), 0x11000000u | 0x02210000u | 0xA100u);
  EXPECT_EQ(Colour(drawn_[0]), row.halo);
  EXPECT_EQ(Header(drawn_[1]), 0x11000000u | 0x02210000u | 0xA100u | 2u << 26);
  EXPECT_EQ(Colour(drawn_[1]), row.body);
  EXPECT_EQ(BlendCount(), 2u);
  EXPECT_EQ(p.halo.get(), 112);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ParticleColourTest, ::testing::ValuesIn(AllBuilds()), BuildName);

class CompositionBackdropTest : public CompositionDrawingTest {
 protected:
  CompositionBackdropTest() { NewBlock(0); }
  void Run() { Call(sym::CompositionBackdrop, block_); }
};

// At level 128 each channel is 172, which matches 255 - 167 * 128 / 255 with the quotient cut to
// 83; at 255 it is 88. The 24 drift tiles are left out at level 0, and they alone raise the blend
// tally.
TEST_F(CompositionBackdropTest, TheStripDarkensWithTheBackdropLevelAndStandsByItsCorners) {
  const struct {
    int16_t level;
    uint32_t colour;
    size_t tiles;
  } cases[] = {{0, 0xFFFFFF, 0}, {128, 0xACACAC, 24}, {255, 0x585858, 24}};
  for (const auto& k : cases) {
    Forget();
    // Forget does not reset this tally, so without the store the counts of the earlier cases would
    // add up.
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    State().backdrop_level = k.level;
    // The call moves the scroll on, so it is set again for each case. The strip is drawn at the
    // old value, its first tile 8 pixels to the left of it and the second copy 480 pixels further
    // right.
    State().strip_scroll = -10 * kPixel;
    Run();
    const std::vector<Drawn> first = DrawnOf(5527);
    ASSERT_EQ(first.size(), 2u) << k.level;
    EXPECT_EQ(first[0].x, -18 * kPixel);
    EXPECT_EQ(first[0].y, 288 * kPixel);
    EXPECT_EQ(first[1].x, 462 * kPixel);
    EXPECT_EQ(DrawnOf(5546).at(0).x, 222 * kPixel);
    EXPECT_EQ(DrawnOf(5546).at(0).y, 0);
    EXPECT_EQ(Colour(first[0]), k.colour) << k.level;
    // The drawing double never writes the word at 4, so this value must come from the backdrop
    // itself.
    EXPECT_EQ(Peek<int32_t>(first[0].item + 4), -18 * kPixel);  // the corner
    EXPECT_EQ(Header(first[0]), 0x11000000u);
    EXPECT_EQ(DrawnOf(1221).size(), k.tiles) << k.level;
    EXPECT_EQ(BlendCount(), k.tiles);
    EXPECT_EQ(Scene().drift_level.get(), k.level);
  }
}

TEST_F(CompositionBackdropTest, TheStripScrollWrapsBackFromAboveZero) {
  const struct {
    int32_t before, after;
  } cases[] = {{-0x5555, 0}, {-0x5554, 1 - 0x1DFAAAB}, {-0x1DFAAAA, -0x1DFAAAA + 0x5555}};
  // Each frame adds 0x5555, about a third of a pixel. A result of exactly 0 stays, while 1 wraps
  // to 1 - 0x1DFAAAB = -0x1DFAAAA, the value from which the last case climbs on as usual.
  for (const auto& k : cases) {
    State().strip_scroll = k.before;
    Run();
    EXPECT_EQ(State().strip_scroll.get(), k.after) << k.before;
  }
}

TEST_F(CompositionBackdropTest, TheDriftLayersWrapAtAWholeTileAndFadeInWithTheLevel) {
  State().backdrop_level = 255;
  Scene().drift_push = 0;
  Scene().drift[1].speed = 0;
  const struct {
    int32_t x, x_after;
  } cases[] = {{-257 * kPixel, 0}, {255 * kPixel, 0}, {-256 * kPixel, -255 * kPixel}, {254 * kPixel, 255 * kPixel}};
  // One pixel is added to x before the wrap is tested: -257 becomes -256, a whole tile, and goes
  // to 0, while -256 becomes -255 and stays.
  for (const auto& k : cases) {
    Forget();
    for (DriftLayer& d : Scene().drift) {
      d.x = k.x;
      d.y = -256 * kPixel;
    }
    Run();
    EXPECT_EQ(Scene().drift[0].x.get(), k.x_after) << k.x;
    EXPECT_EQ(Scene().drift[0].y.get(), 0);
    const std::vector<Drawn> tiles = DrawnOf(1221);
    ASSERT_EQ(tiles.size(), 24u);
    EXPECT_EQ(tiles[0].x, k.x_after - 128 * kPixel);
    // Tiles 0 to 11 belong to the first layer and 12 to 23 to the second. The rows are 256 pixels
    // apart, so the last one starts at 3 * 256 - 128 = 640.
    EXPECT_EQ(tiles[11].y, 3 * 256 * kPixel - 128 * kPixel);
    EXPECT_EQ(Header(tiles[0]) >> 8 & 0xFF, 112u);
    EXPECT_EQ(Header(tiles[12]) >> 8 & 0xFF, 144u);
  }
}

// What the emblem draws by library: the comet, the ticker, the header row
// and the letters' ids.
struct EmblemRow {
  const BuildDescriptor* build;
  bool comet, ticker;
  size_t row_sprites;
  int32_t row_first_x;
  uint32_t letter;
  uint32_t strip;  // the strip's first tile
};
// In the two rows with letter 5565 both sprite ids are 16 higher than elsewhere. A header row of
// 19 sprites starts at 36 and one of 24 at 16, with 13 pixels between neighbours in both.
const std::vector<EmblemRow> kEmblemRows = {
    {&kSelaRuzareraBuild, true, true, 19, 36, 5549, 5527},    {&kSelaNormalBuild, false, false, 19, 36, 5549, 5527},
    {&kTamoRuzareraBuild, true, true, 24, 16, 5549, 5527},    {&kTamoNormalBuild, true, true, 24, 16, 5549, 5527},
    {&kAmbrelRuzareraBuild, false, true, 24, 16, 5565, 5543}, {&kAmbrelNormalBuild, false, true, 24, 16, 5565, 5543},
    {&kVostikRuzareraBuild, false, true, 24, 16, 5549, 5527}, {&kVostikNormalBuild, false, true, 24, 16, 5549, 5527},
};

class CompositionEmblemTest : public CompositionDrawingTest,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CompositionEmblemTest() : CompositionDrawingTest(*GetParam()) {}
};

TEST_P(CompositionEmblemTest, DrawsTheLibrarysEmblem) {
  const EmblemRow& row = LibraryRow(kEmblemRows, GetParam());
  NewBlock(0);
  // All 24 entries get ids of their own, even for builds that draw 19, so counting the ids from
  // 9000 to 9023 shows how many entries were used.
  for (uint32_t k = 0; k < 24; ++k) SetWord(sym::CompositionHeaderRow, 9000 + k, k);
  Poke<int32_t>(Addr(sym::CompositionAimTable) + 8, -1);
  State().emblem_level = 255;
  Progress().ticker = 1;
  Call(sym::CompositionDraw, block_);

  EXPECT_EQ(!DrawnOf(row.letter + 22).empty(), row.comet);
  // The ticker has run if the scroll moved from 0 to -1; the switch in the progress record is on
  // for all builds, so a 0 here comes from the build.
  EXPECT_EQ(State().ticker_scroll.get(), row.ticker ? -1 : 0);
  size_t header_row = 0;
  for (const Drawn& d : drawn_) header_row += d.id >= 9000 && d.id < 9024;
  EXPECT_EQ(header_row, row.row_sprites);
  EXPECT_EQ(DrawnOf(9000).at(0).x, row.row_first_x * kPixel);
  EXPECT_EQ(DrawnOf(9001).at(0).x, (row.row_first_x + 13) * kPixel);
  // Four echoes of two copies each, then the letter itself.
  EXPECT_EQ(DrawnOf(row.letter).size(), 9u);
  EXPECT_EQ(Header(DrawnOf(row.letter).back()), 0x11000000u | 0x02230000u | 170u << 8);
  EXPECT_EQ(DrawnOf(row.letter + 8).size(), 1u);  // the first glow sprite

  // The emblem's sprites are dropped first, so the strip counts below come from the backdrop call
  // alone.
  Forget();
  Call(sym::CompositionBackdrop, block_);
  EXPECT_EQ(DrawnOf(row.strip).size(), 2u);
  EXPECT_EQ(DrawnOf(row.strip + 19).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CompositionEmblemTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
