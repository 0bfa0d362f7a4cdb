// The full-screen sequence's particle spawners and particle pass.
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/screen_effects_fixture.h"

namespace orvane::module {
namespace {

// Drives the two spawners and the per-frame update over the work block's particle and ghost pools,
// with known frame and offset tables in guest memory. A test seeds records directly or through a
// spawner, calls Update, then compares the fields with the sprites recorded in drawn_ and with the
// blend headers. Within one update the particles move and draw first and may leave ghosts, and the
// ghosts then move, draw and fade. Spawner tests replay the random draws on a local copy of the
// seed, which pins both the values and the number of draws.
class ScreenParticlesTest : public ScreenEffectsTest {
 protected:
  // Frame steps by frame; step 5 lies past the strips' four offsets.
  static constexpr uint32_t kFrames[8] = {0, 1, 2, 3, 2, 1, 0, 5};

  explicit ScreenParticlesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScreenEffectsTest(build) {
    for (uint32_t i = 0; i < 8; ++i) SetWord(sym::ScreenParticleFrames, kFrames[i], i);
    // The tables hold x, y pairs, one per frame step: step 1 is (11, 21) in table A and (-2, 4) in
    // table B. No two components are equal, so a mixed-up axis, step or table shows in the result.
    for (uint32_t k = 0; k < 4; ++k) {
      const int32_t i = static_cast<int32_t>(k);
      SetWord(sym::ScreenParticleOffsetsA, static_cast<uint32_t>((10 + i) * kPixel), 2 * k);
      SetWord(sym::ScreenParticleOffsetsA, static_cast<uint32_t>((20 + i) * kPixel), 2 * k + 1);
      SetWord(sym::ScreenParticleOffsetsB, static_cast<uint32_t>(-(i + 1) * kPixel), 2 * k);
      SetWord(sym::ScreenParticleOffsetsB, static_cast<uint32_t>(2 * (i + 1) * kPixel), 2 * k + 1);
    }
  }

  // The seed that makes the generator's sixth draw `draw`.
  static uint32_t SeedForSixthDraw(uint32_t draw) {
    uint32_t inverse = 1103515245u;  // Newton's steps give the inverse mod 2^32
    // An odd number is its own inverse mod 8, so the start value is right in 3 bits. Each step
    // doubles that, to 6, 12, 24 and then past 32, so five steps are enough.
    for (int i = 0; i < 5; ++i) inverse *= 2 - 1103515245u * inverse;
    // The draw sits in the bits from 16 up; the low half does not affect the sixth draw and can
    // hold anything.
    uint32_t seed = draw << 16 | 0x5A5A;
    // Undoes seed * 1103515245 + 12345 six times: the addend comes off first, then the multiplier
    // is divided out through its inverse.
    for (int i = 0; i < 6; ++i) seed = (seed - 12345u) * inverse;
    return seed;
  }

  ScreenParticle& Particle(uint32_t i) { return Block().particles[i]; }
  ParticleGhost& Ghost(uint32_t i) { return Block().ghosts[i]; }
  // A byte copy of the whole particle pool, so a test can show that no field changed, not just the
  // ones it names.
  std::vector<uint8_t> ParticleBytes() {
    std::vector<uint8_t> bytes(sizeof(Block().particles));
    const uint8_t* from = reinterpret_cast<const uint8_t*>(&Block().particles[0]);
    bytes.assign(from, from + bytes.size());
    return bytes;
  }
  // Any non-zero alpha counts as a ghost in use, negative values included.
  size_t LiveGhosts() {
    size_t n = 0;
    for (const ParticleGhost& g : Block().ghosts) n += g.alpha != 0;
    return n;
  }
  void Update() { Call(sym::UpdateScreenParticles, block_.address()); }

  // A styled particle with its timers far from running out.
  ScreenParticle& Styled(uint32_t i, uint32_t base, int32_t state, int32_t alpha) {
    ScreenParticle& p = Particle(i);
    p.state = state;
    // Kind 0 takes the styled path through the update; kind 1 is the moving particle.
    p.kind = 0;
    p.x = 100 * kPixel;
    p.y = 50 * kPixel;
    p.speed = 2;
    p.angle = 5;
    p.sprite_base = base;
    p.frame = 1;
    p.frame_countdown = 50;
    p.frame_reload = 50;
    p.alpha = alpha;
    p.layer_offset = -1;
    p.flag_bits = 2;
    p.wobble_angle = 7;
    p.wobble_step = 2;
    // With no amplitude the wobble adds nothing, so x moves by speed and angle alone unless a test
    // sets an amplitude.
    p.wobble_amplitude = 0;
    p.amplitude_countdown = 50;
    p.amplitude_reload = 50;
    p.trail_countdown = 50;
    p.trail_reload = 50;
    p.colour = 0x00123456;
    return p;
  }
};

// [spawners]

TEST_F(ScreenParticlesTest, SpawnAStartsAMovingParticleInTheFirstFreeRecordWithThreeDraws) {
  // Record 0 is taken and record 2 is free as well, so landing in record 1 shows that the search
  // stops at the first free record.
  Particle(0).state = 1;
  Particle(2).state = 0;
  ScreenParticle& p = Particle(1);
  // Words a moving particle does not write keep the previous particle's.
  p.flag_bits = 0x44;
  p.wobble_angle = 0x48;
  p.trail_reload = 0x72;
  uint32_t seed = 0x12345678;
  SetWord(sym::RandomSeed, seed);

  EXPECT_EQ(Call<uint32_t>(sym::SpawnParticleA, block_.address(), 7 * kPixel, -3 * kPixel, 6, 0x345u), 1u);

  // The declarators run left to right and each draw advances the local seed, so the names follow
  // the spawner's own order. The seed check below then fails if the spawner made more or fewer
  // than three draws.
  const uint32_t d1 = NextDraw(seed), d2 = NextDraw(seed), d3 = NextDraw(seed);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(p.state, 1);
  EXPECT_EQ(p.x, 7 * kPixel);
  EXPECT_EQ(p.y, -3 * kPixel);
  EXPECT_EQ(p.speed, 6);
  EXPECT_EQ(p.angle, 0x345u);
  EXPECT_EQ(p.frame, d1 % 3);
  // One draw sets both the countdown and its reload, to the same value from 2 to 4.
  EXPECT_EQ(p.frame_countdown, static_cast<int32_t>(d2 % 3 + 2));
  EXPECT_EQ(p.frame_reload, static_cast<int32_t>(d2 % 3 + 2));
  EXPECT_EQ(p.flash_countdown, static_cast<int32_t>(d3 % 9));
  EXPECT_EQ(p.sprite_base, 0u);
  EXPECT_EQ(p.alpha, 255);
  EXPECT_EQ(p.layer_offset, 3);
  EXPECT_EQ(p.colour, 0x00808080u);
  EXPECT_EQ(p.kind, 1u);
  EXPECT_EQ(p.flag_bits, 0x44u);
  EXPECT_EQ(p.wobble_angle, 0x48u);
  EXPECT_EQ(p.trail_reload, 0x72);
  EXPECT_EQ(Particle(2).state, 0);
}

TEST_F(ScreenParticlesTest, SpawnBStartsAStyledParticleWithSixDrawsAndTheWobbleSideOfTheSixth) {
  struct Case {
    uint32_t sixth_draw;
    int32_t wobble_step;
  };
  const uint32_t style = Addr(sym::ScreenParticleStyles) + 2 * 12;
  // A style is 12 bytes: the sprite base, the middle speed and a third word. That word is given a
  // value which none of the fields checked below expects.
  Poke<uint32_t>(style, 39452);
  Poke<int32_t>(style + 4, 5);
  Poke<uint32_t>(style + 8, 0xDEAD);
  // 0, 1235 and 2470 are multiples of 1235 and give a step of 2; 1, 1236 and 3706 each lie one
  // past a multiple and give -2. Both signs occur for odd and for even draws, so the parity of the
  // draw does not decide.
  for (const Case& t : {Case{1235, 2}, Case{1236, -2}, Case{2470, 2}, Case{0, 2}, Case{1, -2}, Case{3706, -2}}) {
    SCOPED_TRACE(t.sixth_draw);
    // Frees the record again, so that each case spawns into record 0 and not into the next one.
    Particle(0).state = 0;
    Particle(0).flash_countdown = 0x84;
    uint32_t seed = SeedForSixthDraw(t.sixth_draw);
    SetWord(sym::RandomSeed, seed);

    EXPECT_EQ(Call<uint32_t>(sym::SpawnScreenParticleB, block_.address(), 9 * kPixel, 8 * kPixel, 2u), 0xFFFFFFFFu);

    const ScreenParticle& p = Particle(0);
    const uint32_t d1 = NextDraw(seed), d2 = NextDraw(seed), d3 = NextDraw(seed);
    const uint32_t d4 = NextDraw(seed), d5 = NextDraw(seed), d6 = NextDraw(seed);
    // Checks the worked-back seed itself first; a wrong inverse would otherwise look like a wrong
    // wobble step.
    ASSERT_EQ(d6, t.sixth_draw);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(p.wobble_step, t.wobble_step);
    // The angle is -8 to 8 and a negative one is stored wrapped: a remainder of 0 gives
    // 0xFFFFFFF8.
    EXPECT_EQ(p.angle, static_cast<uint32_t>(static_cast<int32_t>(d1 % 17) - 8));
    EXPECT_EQ(p.frame, d2 & 3);
    // The style's speed of 5 varies by up to 3 either way, so it ends between 2 and 8.
    EXPECT_EQ(p.speed, 5 + static_cast<int32_t>(d3 % 7) - 3);
    EXPECT_EQ(p.flag_bits, d4 & 3);
    EXPECT_EQ(p.wobble_angle, d5 & 511);
    EXPECT_EQ(p.x, 9 * kPixel);
    EXPECT_EQ(p.y, 8 * kPixel);
    EXPECT_EQ(p.sprite_base, 39452u);
    EXPECT_EQ(p.state, 1);
    EXPECT_EQ(p.frame_countdown, 1);
    EXPECT_EQ(p.frame_reload, 1);
    EXPECT_EQ(p.alpha, 0);
    EXPECT_EQ(p.layer_offset, -1);
    EXPECT_EQ(p.wobble_amplitude, 0);
    EXPECT_EQ(p.amplitude_countdown, 2);
    EXPECT_EQ(p.amplitude_reload, 2);
    EXPECT_EQ(p.trail_countdown, 16);
    EXPECT_EQ(p.trail_reload, 16);
    EXPECT_EQ(p.colour, 0x0080FF80u);
    EXPECT_EQ(p.kind, 0u);
    EXPECT_EQ(p.flash_countdown, 0x84);
  }
}

TEST_F(ScreenParticlesTest, AFullPoolTakesNothingAndLeavesTheSeed) {
  // A negative state counts as taken too: a record is free only at state 0.
  for (ScreenParticle& p : Block().particles) p.state = -1;
  SetWord(sym::RandomSeed, 77);
  const std::vector<uint8_t> before = ParticleBytes();
  // With no free record both spawners return the block's address, unlike the 1 and 0xFFFFFFFF of
  // the successful spawns above.
  EXPECT_EQ(Call<uint32_t>(sym::SpawnParticleA, block_.address(), 0, 0, 1, 0u), block_.address());
  EXPECT_EQ(Call<uint32_t>(sym::SpawnScreenParticleB, block_.address(), 0, 0, 0u), block_.address());
  EXPECT_EQ(WordAt(sym::RandomSeed), 77u);
  EXPECT_EQ(ParticleBytes(), before);
}

// [moving]

TEST_F(ScreenParticlesTest, MovingParticlesFadeAnimateAndFlash) {
  struct Case {
    const char* name;
    int32_t alpha;
    uint32_t frame;
    int32_t countdown, flash;
    // after the frame
    int32_t alpha_after, state_after;
    uint32_t frame_after, drawn_frame;
    int32_t countdown_after, flash_after;
    uint32_t colour;
  };
  const Case cases[] = {
      // Alpha 3 drops below 0: freed, and drawn once more at alpha 0.
      {"fades out", 3, 1, 5, 4, 0, 0, 1, 1, 4, 3, 0x404080},
      {"fading", 100, 1, 5, 4, 96, 1, 1, 1, 4, 3, 0x404080},
      // The frame countdown runs out: the frame goes on, and past 2 back to 0.
      {"next frame", 100, 1, 0, 4, 96, 1, 2, 2, 2, 3, 0x404080},
      {"frame wraps", 100, 2, 0, 4, 96, 1, 0, 0, 2, 3, 0x404080},
      {"frame 3 wraps", 100, 3, 0, 4, 96, 1, 0, 0, 2, 3, 0x404080},
      // The flash countdown runs out: white, and frame 3 until the next
      // frame change.
      {"flash", 100, 1, 5, 0, 96, 1, 3, 1, 4, 8, 0xFFFFFF},
      {"after flash", 100, 3, 5, 7, 96, 1, 3, 3, 4, 6, 0x404080},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    drawn_.clear();
    ScreenParticle& p = Particle(4);
    p.state = 1;
    p.kind = 1;
    p.x = 100 * kPixel;
    p.y = 50 * kPixel;
    p.speed = 2;
    // The angle is taken modulo 512 when the particle moves: 0x205 is 517, which gives entry 5.
    p.angle = 0x205;
    p.alpha = t.alpha;
    p.frame = t.frame;
    p.frame_countdown = t.countdown;
    p.frame_reload = 2;
    p.flash_countdown = t.flash;
    p.layer_offset = 3;
    Update();

    EXPECT_EQ(p.alpha, t.alpha_after);
    EXPECT_EQ(p.state, t.state_after);
    EXPECT_EQ(p.x, 100 * kPixel + 2 * Sine(5));
    EXPECT_EQ(p.y, 50 * kPixel + 2 * Cosine(5));
    EXPECT_EQ(p.frame, t.frame_after);
    EXPECT_EQ(p.frame_countdown, t.countdown_after);
    EXPECT_EQ(p.flash_countdown, t.flash_after);
    ASSERT_EQ(drawn_.size(), 1u);
    // A moving particle's sprite is 39456 plus the frame table's step, with no use of a base from
    // the record. In the flash row frame 1 is drawn although the record already holds 3, so the
    // flash changes the frame after the sprite is picked.
    EXPECT_EQ(drawn_[0].id, 39456 + kFrames[t.drawn_frame]);
    EXPECT_EQ(drawn_[0].x, p.x);
    EXPECT_EQ(drawn_[0].y, p.y);
    // The layer is 251 plus the record's offset: 3 gives 254 here, and -1 gives 250 for the styled
    // particles.
    EXPECT_EQ(drawn_[0].layer, 254u);
    // Moving particles are drawn with the alpha left after the fade, which is why the freed one is
    // drawn at 0.
    EXPECT_EQ(Header(0), kScreenModeA | static_cast<uint32_t>(t.alpha_after) << 8);
    EXPECT_EQ(Colour(0), t.colour);
  }
}

// [styled]

TEST_F(ScreenParticlesTest, StyledParticlesFadeByTheirState) {
  struct Case {
    int32_t state, alpha;
    int32_t state_after, alpha_after;
  };
  // State 1 gains 4 a frame and state 2 loses 2, while 3 and -7 hold. The step from state 1 to 2
  // happens within one update: 251 + 4 reaches 255, then 2 comes off for 253.
  const Case cases[] = {
      {1, 100, 1, 104},   {1, 253, 2, 253},  // 257: held at 255, and the fade-out follows at once
      {1, 251, 2, 253},                      // 255 reached exactly
      {2, 100, 2, 98},    {2, 2, 0, 0},      // faded out: freed
      {3, 100, 3, 100},                      // steady
      {-7, 100, -7, 100}, {3, 0, 0, 0},      // steady yet at 0: freed
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.state);
    SCOPED_TRACE(t.alpha);
    drawn_.clear();
    ScreenParticle& p = Styled(0, 39450, t.state, t.alpha);
    Update();
    EXPECT_EQ(p.state, t.state_after);
    EXPECT_EQ(p.alpha, t.alpha_after);
    ASSERT_EQ(drawn_.size(), 1u);
    // Styled particles are drawn with the alpha from before the fade, so one that is freed at 2
    // still appears once at 2.
    EXPECT_EQ(Alpha(0), static_cast<uint32_t>(t.alpha) & 0xFF);
  }
}

TEST_F(ScreenParticlesTest, StyledParticlesMoveWobbleAndDrawWithTheirColourAndBits) {
  ScreenParticle& p = Styled(0, 39450, 3, 100);
  p.wobble_amplitude = -3;
  p.wobble_step = -2;
  p.wobble_angle = 1;
  // The amplitude grows this frame; the wobble still uses the old one.
  p.amplitude_countdown = 0;
  p.amplitude_reload = 5;
  p.frame_countdown = 0;
  p.frame_reload = 3;
  // Styled frames run through all eight table entries, so 7 is the last and the next one is 0;
  // moving particles go back to 0 after 2.
  p.frame = 7;
  Update();

  // -3 x 1001 = -3003, halved toward zero.
  EXPECT_EQ(p.x, 100 * kPixel + 2 * Sine(5) - 1501);
  EXPECT_EQ(p.y, 50 * kPixel + 2 * Cosine(5));
  EXPECT_EQ(p.wobble_amplitude, -2);
  EXPECT_EQ(p.amplitude_countdown, 5);
  // The angle is stored without being reduced to 0 to 511: 1 - 2 wraps to all ones.
  EXPECT_EQ(p.wobble_angle, 0xFFFFFFFFu);
  EXPECT_EQ(p.frame, 0u);
  EXPECT_EQ(p.frame_countdown, 3);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 39450 + kFrames[0]);
  EXPECT_EQ(drawn_[0].layer, 250u);
  // Alpha fills the header from bit 8 and the particle's flag bits go in from bit 26.
  EXPECT_EQ(Header(0), kScreenModeA | 100u << 8 | 2u << 26);
  EXPECT_EQ(Colour(0), 0x00123456u);
}

TEST_F(ScreenParticlesTest, TheTwoOffsetStripsDrawTheirFramesOffCentre) {
  struct Case {
    uint32_t base, frame;
    int32_t dx, dy;  // pixels
  };
  const Case cases[] = {
      {39448, 1, 11, 21},                     // step 1 of the first strip's table
      {39448, 3, 13, 23}, {39452, 2, -3, 6},  // step 2 of the second's
      {39450, 1, 0, 0},                       // any other strip: no offset
      {39456, 3, 0, 0},   {39448, 7, 0, 0},   // step 5 from the frame table: past the four offsets
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.base);
    SCOPED_TRACE(t.frame);
    drawn_.clear();
    ScreenParticle& p = Styled(0, t.base, 3, 100);
    p.frame = t.frame;
    Update();
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, t.base + kFrames[t.frame]);
    // The offset goes into the drawn position only; the particle's own x and y stay free of it, so
    // it does not add up from frame to frame.
    EXPECT_EQ(drawn_[0].x, p.x + t.dx * kPixel);
    EXPECT_EQ(drawn_[0].y, p.y + t.dy * kPixel);
  }
}

TEST_F(ScreenParticlesTest, ASteadyParticleLeavesAGhostEveryReloadPlusOneFrames) {
  ScreenParticle& p = Styled(0, 39448, 3, 100);
  // At 0 the trail is due at once and the countdown goes back to 2. The next two updates take it
  // to 1 and 0, and the third finds it at 0 again, hence one ghost every three frames.
  p.trail_countdown = 0;
  p.trail_reload = 2;
  Ghost(0).alpha = 200;  // the first free ghost is the second
  Ghost(0).speed = 50;
  Update();

  // The new ghost takes the particle's drawn sprite, then moves, draws and
  // fades with the others in the same frame.
  ASSERT_EQ(drawn_.size(), 1u + 2);
  const ParticleGhost& g = Ghost(1);
  EXPECT_EQ(g.alpha, 96);
  EXPECT_EQ(g.speed, 1);
  // The ghost starts from the drawn position, which includes the strip's offset of 11 and 21
  // pixels, and not from the particle's own x and y.
  EXPECT_EQ(g.x, drawn_[0].x + Sine(5));
  EXPECT_EQ(g.y, drawn_[0].y + Cosine(5));
  EXPECT_EQ(g.sprite, drawn_[0].id);
  EXPECT_EQ(g.layer_offset, -1);
  EXPECT_EQ(g.flag_bits, 2u);
  EXPECT_EQ(g.angle, 5u);
  EXPECT_EQ(g.colour, 0x00123456u);
  EXPECT_EQ(drawn_[2].id, drawn_[0].id);
  EXPECT_EQ(Header(2), kScreenModeA | 100u << 8 | 2u << 26);
  EXPECT_EQ(p.trail_countdown, 2);
  // The next ghost comes on the third frame after.
  Update();
  Update();
  EXPECT_EQ(Ghost(2).alpha, 0);
  Update();
  EXPECT_EQ(Ghost(2).alpha, 96);
  EXPECT_EQ(p.alpha, 100);
}

TEST_F(ScreenParticlesTest, WithEveryGhostInUseADueTrailIsSkippedAndItsCountdownRestarts) {
  for (ParticleGhost& g : Block().ghosts) {
    g.alpha = 200;
    g.speed = 1;
  }
  ScreenParticle& p = Styled(0, 39448, 3, 100);
  p.trail_countdown = 0;
  p.trail_reload = 6;
  Update();
  EXPECT_EQ(p.trail_countdown, 6);
  // Each ghost has lost just its 4. One overwritten by a new ghost would have started at the
  // particle's 100 and stand at 96.
  for (const ParticleGhost& g : Block().ghosts) ASSERT_EQ(g.alpha, 196);
}

TEST_F(ScreenParticlesTest, AParticleThatFadesOutLeavesNoGhost) {
  ScreenParticle& p = Styled(0, 39448, 2, 2);
  p.trail_countdown = 0;
  // The fade from 2 to 0 frees the particle before its trail is handled, so the due countdown is
  // neither used nor reloaded to 50.
  Update();
  EXPECT_EQ(p.state, 0);
  EXPECT_EQ(p.trail_countdown, 0);
  EXPECT_EQ(LiveGhosts(), 0u);
}

// [ghosts]

TEST_F(ScreenParticlesTest, GhostsSlowDownFadeAndAreDrawnBeforeTheyFade) {
  struct Case {
    int32_t alpha, speed;
    int32_t alpha_after, speed_after;
  };
  // Speed drops by 1 but is held at 1 or more, so 0 and -3 both become 1. Alpha drops by 4 and is
  // held at 0. The ghost at -8 still counts as in use and is drawn with the low byte, 0xF8, before
  // its alpha becomes 0.
  for (const Case& t : {Case{4, 0, 0, 1}, Case{100, 5, 96, 4}, Case{3, 1, 0, 1}, Case{-8, -3, 0, 1}}) {
    SCOPED_TRACE(t.alpha);
    drawn_.clear();
    ParticleGhost& g = Ghost(7);
    g.alpha = t.alpha;
    g.speed = t.speed;
    g.x = 30 * kPixel;
    g.y = 40 * kPixel;
    g.angle = 0x3FF;
    g.sprite = 39449;
    g.layer_offset = 2;
    g.flag_bits = 1;
    g.colour = 0x00ABCDEF;
    Update();
    EXPECT_EQ(g.alpha, t.alpha_after);
    EXPECT_EQ(g.speed, t.speed_after);
    // The slowed speed is the one that moves the ghost: 5 becomes 4 and the move is four times the
    // sine. The angle 0x3FF is reduced to 511.
    EXPECT_EQ(g.x, 30 * kPixel + t.speed_after * Sine(511));
    EXPECT_EQ(g.y, 40 * kPixel + t.speed_after * Cosine(511));
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, 39449u);
    EXPECT_EQ(drawn_[0].x, g.x);
    EXPECT_EQ(drawn_[0].layer, 253u);
    EXPECT_EQ(Header(0), kScreenModeA | (static_cast<uint32_t>(t.alpha) & 0xFF) << 8 | 1u << 26);
    EXPECT_EQ(Colour(0), 0x00ABCDEFu);
  }
}

TEST_F(ScreenParticlesTest, RefusedSpritesAddNothingToTheCountAndThePassGoesOn) {
  Styled(0, 39450, 1, 10).frame = 0;
  Styled(1, 39448, 1, 10).frame = 0;
  Ghost(0).alpha = 50;
  Ghost(0).sprite = 39450;
  Ghost(1).alpha = 50;
  Ghost(1).sprite = 39451;
  // Refuses one id that both a particle and a ghost use, 39450, while 39448 and 39451 go through,
  // so each of the two loops has to carry on after a refusal.
  refused_ = {39450};
  Update();
  // drawn_ records refused attempts as well, so it holds four entries while the blend count is 2.
  EXPECT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(BlendCount(), 2u);
  // A refused sprite still fades as usual: the particle gains its 4 and the ghost loses its 4.
  EXPECT_EQ(Particle(0).alpha, 14);
  EXPECT_EQ(Ghost(0).alpha, 46);
}

TEST_F(ScreenParticlesTest, AnEmptyPoolDrawsNothing) {
  Update();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(BlendCount(), 0u);
}

// [builds]

class ScreenParticlesBuildTest : public ScreenParticlesTest, public ::testing::WithParamInterface<ScreenBuildRow> {
 protected:
  // Hands the row's build to the base, whose constructor writes the frame and offset tables
  // through that build's symbols.
  ScreenParticlesBuildTest() : ScreenParticlesTest(*GetParam().build) {}
};

TEST_P(ScreenParticlesBuildTest, SpriteIdsAndTheStyledColourFollowTheModule) {
  const ScreenBuildRow& row = GetParam();
  ScreenParticle& moving = Particle(0);
  moving.state = 1;
  moving.kind = 1;
  moving.alpha = 100;
  moving.frame = 2;
  // Neither countdown runs out in the one update, so the sprite drawn is the one for frame 2.
  moving.frame_countdown = 9;
  moving.flash_countdown = 9;
  // The first strip's base lies eight below the moving particle's.
  Styled(1, row.moving_particle - 8, 3, 100).frame = 1;
  Update();
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, row.moving_particle + kFrames[2]);
  // The 11 pixels of step 1 appear only if this build's own base is recognised as the first offset
  // strip.
  EXPECT_EQ(drawn_[1].x, Particle(1).x + 11 * kPixel);

  // Records 0 and 1 are still live after the update, so the spawner takes record 2.
  Particle(2).state = 0;
  Call(sym::SpawnScreenParticleB, block_.address(), 0, 0, 0u);
  EXPECT_EQ(Particle(2).colour, row.styled_colour);
}

// Makes one test for each build row, named by ScreenRowName.
INSTANTIATE_TEST_SUITE_P(Builds, ScreenParticlesBuildTest, ::testing::ValuesIn(kScreenBuildRows), ScreenRowName);

}  // namespace
}  // namespace orvane::module
