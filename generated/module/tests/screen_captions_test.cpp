// The full-screen sequence's captions: the line sequencer's timing and
// commands, glyph creation and flight, the roll's drift and fade at the
// bottom, the glyphs' drawing and the sparkles.
#include "generated/module/screens/screen_captions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generated/module/tests/screen_effects_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kGlyphMode = 0x02230000;
constexpr uint8_t kEndKind = 9;

// One caption routine: its table, its command kind and how it runs.
struct Caption {
  const char* name;
  DataSymbol table;
  uint8_t command;
  void (*run)(GuestContext&, gp<ScreenWorkBlock>);
  bool roll;
};
const Caption kPages{"pages", sym::CaptionPageLines, 2, &RunTextPages, false};
const Caption kRoll{"roll", sym::CaptionRollLines, 3, &RunScrollingText, true};
const Caption kCaptions[] = {kPages, kRoll};

class CaptionsTest : public ScreenEffectsTest {
 protected:
  CaptionsTest() {
    RegisterRoutine(ThisImage(), sym::SetChannelLevels);
    SetWord(sym::StageFrameCounter, 1);  // odd: no sparkles, afterimages only
  }

  void SetLine(const Caption& caption, uint32_t n, uint8_t kind, uint8_t group, uint16_t wait,
               const std::string& text = "", int32_t x = 10 * kPixel, int32_t y = 50 * kPixel) {
    const uint32_t at = Addr(caption.table) + 20 * n;
    Poke<uint8_t>(at, kind);
    Poke<uint8_t>(at + 1, group);
    Poke<uint16_t>(at + 2, wait);
    Poke<int32_t>(at + 8, x);
    Poke<int32_t>(at + 12, y);
    const uint32_t chars = Alloc(static_cast<uint32_t>(text.size()) + 1);
    for (size_t i = 0; i <= text.size(); ++i) Poke<uint8_t>(chars + static_cast<uint32_t>(i), text.c_str()[i]);
    Poke<uint32_t>(at + 16, chars);
  }
  void Run(const Caption& caption) {
    GuestContext c = Guest();
    caption.run(c, block_);
  }
  CaptionGlyph& Glyph(uint32_t i) { return CaptionGlyphs(block_)[i]; }
  uint32_t LiveGlyphs() {
    uint32_t n = 0;
    for (uint32_t i = 0; i < kCaptionGlyphs; ++i) n += Glyph(i).sprite != 0 ? 1 : 0;
    return n;
  }
  // The flight a glyph is prepared with: the sums of its steps, computed
  // here from the fixture's sine table.
  static std::pair<int32_t, int32_t> Flight(uint32_t angle, uint32_t steps, int32_t step, bool roll) {
    int32_t ox = 0, oy = 0, v = 0;
    for (uint32_t i = 0; i < steps; ++i) {
      ox += roll ? v * Sine(angle) / 3 : v * Sine(angle);
      oy += roll ? v * Cosine(angle) / 3 : v * Cosine(angle);
      v += step;
    }
    return {ox, oy};
  }
};

TEST_F(CaptionsTest, ALineAppearsOnTheFrameAfterItsWaitAndAnEmptyOneMakesNothing) {
  for (const Caption& caption : kCaptions) {
    SCOPED_TRACE(caption.name);
    Block().sequence_state = 0;
    for (uint32_t i = 0; i < kCaptionGlyphs; ++i) Glyph(i).sprite = 0;
    SetLine(caption, 0, 0, 1, 3, "AB");
    SetLine(caption, 1, 1, 1, 0, "");
    SetLine(caption, 2, kEndKind, 0, 1);

    Run(caption);  // start
    EXPECT_EQ(Block().sequence_state, 1);
    // One frame to set the entry up and three of its wait; the glyphs come
    // on the fifth frame after the sequencer reached the entry.
    for (int frame = 1; frame <= 4; ++frame) {
      Run(caption);
      EXPECT_EQ(LiveGlyphs(), 0u) << frame;
    }
    Run(caption);
    EXPECT_EQ(LiveGlyphs(), 2u);
    EXPECT_EQ(Block().line_index, 1);
    EXPECT_EQ(Block().sequence_state, 1);

    // The empty line is set up and done on the next two frames.
    Run(caption);
    Run(caption);
    EXPECT_EQ(Block().line_index, 2);
    EXPECT_EQ(LiveGlyphs(), 2u);

    // Any other kind ends the table after its wait.
    Block().phase = 0;
    Block().sub_mode = kScreenPages;
    Run(caption);
    Run(caption);
    EXPECT_EQ(Block().sequence_state, 8);
    Run(caption);
    if (caption.roll) {
      EXPECT_EQ(Block().phase, kScreenClosing);
      EXPECT_EQ(Block().sub_mode, kScreenPages);
    } else {
      EXPECT_EQ(Block().phase, 0);
      EXPECT_EQ(Block().sub_mode, kScreenRoll);
      EXPECT_EQ(Block().sequence_state, 0);
    }
  }
}

// How each routine lays out a line's glyphs, by the line's kind. The
// records hold a stale speed-step word of 7 before; the roll steps by 1 and
// leaves that word alone.
constexpr uint16_t kStaleSpeedStep = 7;
struct CreationCase {
  const Caption* caption;
  uint8_t kind;
  uint16_t angle, steps, speed_step, alpha_step;
  int32_t first_delay;
  uint16_t stored_step;  // the record's speed-step word afterwards
};
const CreationCase kCreationCases[] = {
    {&kPages, 0, 384, 60, 1, 4, 0, 1},
    {&kPages, 1, 128, 30, 2, 8, 0, 2},
    {&kRoll, 0, 176, 60, 1, 4, 16, kStaleSpeedStep},
    {&kRoll, 1, 320, 60, 1, 4, 16, kStaleSpeedStep},
};

TEST_F(CaptionsTest, GlyphsTakeTheirPlacesAndStartFarOutAlongTheirAngle) {
  for (const CreationCase& row : kCreationCases) {
    SCOPED_TRACE(std::string(row.caption->name) + " kind " + std::to_string(row.kind));
    for (uint32_t i = 0; i < kCaptionGlyphs; ++i) {
      Glyph(i).sprite = 0;
      Glyph(i).speed_step = kStaleSpeedStep;
    }
    // Glyph 1 is taken: the line's second glyph goes to record 2.
    Glyph(1).sprite = 5;
    Block().sequence_state = 1;
    Block().line_index = 0;
    SetLine(*row.caption, 0, row.kind, 0x80, 0, "A ", 20 * kPixel, 70 * kPixel);
    Run(*row.caption);
    Run(*row.caption);

    const int32_t ys = row.caption->roll ? -16 * kPixel : 70 * kPixel;
    const auto [ox, oy] = Flight(row.angle, row.steps, row.speed_step, row.caption->roll);
    for (const auto& [record, character, made] : {std::tuple{0u, 'A', 0}, std::tuple{2u, ' ', 1}}) {
      SCOPED_TRACE(record);
      const CaptionGlyph& g = Glyph(record);
      EXPECT_EQ(g.sprite, static_cast<uint16_t>(character + 96));
      EXPECT_EQ(g.drifts, row.caption->roll ? 1 : 0);
      EXPECT_EQ(g.x, 20 * kPixel + made * 11 * kPixel);
      // The creating frame's glyph pass has run once: a roll glyph has
      // drifted and each glyph's delay has counted one down.
      EXPECT_EQ(g.y, ys + (row.caption->roll ? kPixel / 2 : 0));
      const uint16_t delay = static_cast<uint16_t>(row.first_delay + 4 * made - 1);
      EXPECT_EQ(g.delay, delay);
      EXPECT_EQ(g.group, -128);
      EXPECT_EQ(g.angle, row.angle);
      EXPECT_EQ(g.steps, row.steps);
      EXPECT_EQ(g.speed_step, row.stored_step);
      EXPECT_EQ(g.alpha_step, row.alpha_step);
      EXPECT_EQ(g.speed, row.steps * row.speed_step);
      EXPECT_EQ(g.offset_x, ox);
      EXPECT_EQ(g.offset_y, oy);
      EXPECT_EQ(g.phase, static_cast<int16_t>(delay) <= 0 ? kGlyphFlyingIn : kGlyphWaiting);
      if (!row.caption->roll) {
        EXPECT_EQ(g.index, made);
      }
    }
  }
}

TEST_F(CaptionsTest, ACharacterWithoutAFreeGlyphIsSkippedWithoutMovingTheNext) {
  for (uint32_t i = 0; i < kCaptionGlyphs; ++i) Glyph(i).sprite = 1;
  Glyph(7).sprite = 0;
  Block().sequence_state = 1;
  SetLine(kPages, 0, 0, 0, 0, "XYZ");
  Run(kPages);
  Run(kPages);
  // Only X found a glyph; Y and Z are lost and record 7 keeps X.
  EXPECT_EQ(Glyph(7).sprite, 'X' + 96);
  EXPECT_EQ(Glyph(7).x, 10 * kPixel);

  // With records 7 and 9 free, X and Y take them and Z is skipped.
  Glyph(7).sprite = 0;
  Glyph(9).sprite = 0;
  SetLine(kPages, 0, 0, 0, 0, "XYZ");
  Block().line_index = 0;
  Block().sequence_state = 1;
  Run(kPages);
  Run(kPages);
  // X and Y found records 7 and 9; Z is skipped. The created glyphs sit
  // one spacing apart, their delays one step apart, their indices by place.
  EXPECT_EQ(Glyph(9).sprite, 'Y' + 96);
  EXPECT_EQ(Glyph(9).x, 21 * kPixel);
  EXPECT_EQ(Glyph(9).delay, 3);  // counted down once in the same frame
  EXPECT_EQ(Glyph(9).index, 1);
}

TEST_F(CaptionsTest, APageGlyphFliesInToRestAndStaysFlying) {
  Block().sequence_state = 1;
  SetLine(kPages, 0, 1, 0, 0, "A");
  SetLine(kPages, 1, kEndKind, 0, 60000);
  Run(kPages);
  Run(kPages);
  // A delay of 0 counts below 0 and starts the flight in the creating frame.
  const CaptionGlyph& g = Glyph(0);
  ASSERT_EQ(g.phase, kGlyphFlyingIn);
  ASSERT_EQ(g.alpha, 0);
  for (int frame = 1; frame <= 32; ++frame) {
    Run(kPages);
    EXPECT_EQ(g.alpha, frame < 32 ? 8 * frame : 255) << frame;
  }
  EXPECT_EQ(g.offset_x, 0);
  EXPECT_EQ(g.offset_y, 0);
  EXPECT_EQ(g.speed, 0);
  EXPECT_EQ(g.phase, kGlyphFlyingIn);
}

TEST_F(CaptionsTest, ARollGlyphRestsOnceOpaqueAndFadesOutAtTheBottom) {
  Block().sequence_state = 1;
  SetLine(kRoll, 0, 0, 0, 0, "A");
  SetLine(kRoll, 1, kEndKind, 0, 60000);
  Run(kRoll);
  Run(kRoll);
  const CaptionGlyph& g = Glyph(0);
  for (int frame = 0; frame < 17 + 64; ++frame) Run(kRoll);
  EXPECT_EQ(g.phase, kGlyphResting);
  EXPECT_EQ(g.alpha, 255);

  // At rest it drifts half a pixel a frame; from 264.0 its alpha follows
  // the distance to 328.0, and there it is gone.
  struct Row {
    int32_t y_before;
    uint16_t alpha, sprite;
  };
  for (const Row& row : {Row{296 * kPixel - kPixel / 2, 128, 'A' + 96}, Row{264 * kPixel - kPixel, 255, 'A' + 96},
                         Row{328 * kPixel - kPixel / 2, 0, 0}}) {
    SCOPED_TRACE(row.y_before);
    Glyph(0).sprite = 'A' + 96;
    Glyph(0).alpha = 255;
    Glyph(0).y = row.y_before;
    Run(kRoll);
    EXPECT_EQ(g.alpha, row.alpha);
    EXPECT_EQ(g.sprite, row.sprite);
  }
}

TEST_F(CaptionsTest, TheRollsStopCommandHaltsTheDriftAndTheSparkles) {
  Block().sequence_state = 1;
  SetLine(kRoll, 0, 3, 0, 0);
  SetLine(kRoll, 1, kEndKind, 0, 60000);
  Glyph(0).sprite = 40;
  Glyph(0).drifts = 1;
  Glyph(0).phase = kGlyphResting;
  Glyph(0).y = 0;
  Run(kRoll);
  EXPECT_EQ(Glyph(0).y, kPixel / 2);
  Run(kRoll);
  ASSERT_EQ(CallsOf(sym::SetChannelLevels).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetChannelLevels)[0].r[0], 32u);
  EXPECT_EQ(Block().drift_stopped, 1);
  EXPECT_EQ(Block().sparkles_stopped, 1u);
  EXPECT_EQ(Block().line_index, 1);
  Run(kRoll);
  EXPECT_EQ(Glyph(0).y, kPixel / 2);

  SetWord(sym::StageFrameCounter, 8);
  Run(kRoll);
  EXPECT_EQ(Glyph(0).y, kPixel / 2);
  EXPECT_EQ(Block().fade_sprite_count, 0);
}

TEST_F(CaptionsTest, TheFlyOutCommandSendsAwayOnlyItsGroupOneCharacterAfterAnother) {
  Block().sequence_state = 1;
  SetLine(kPages, 0, 2, 0x85, 0);
  SetLine(kPages, 1, 2, 0x07, 0);
  SetLine(kPages, 2, kEndKind, 0, 60000);
  for (uint32_t i = 0; i < 3; ++i) {
    Glyph(i).sprite = 40;
    Glyph(i).phase = kGlyphFlyingIn;
    Glyph(i).alpha = 255;
    Glyph(i).index = static_cast<int32_t>(i) + 0x10000;
    Glyph(i).angle = 100;
    Glyph(i).speed = 0;
    Glyph(i).steps = 0;
  }
  Glyph(0).group = 0x0185;  // the low byte matches
  Glyph(1).group = -123;    // 0x85 as a signed byte
  Glyph(2).group = 0x07;
  // The command's own frame turns them back; the delay is the index's low
  // half.
  Run(kPages);
  Run(kPages);
  EXPECT_EQ(Block().line_index, 1);
  EXPECT_EQ(Glyph(0).phase, kGlyphFlyingOut);
  EXPECT_EQ(Glyph(1).phase, kGlyphFlyingOut);
  EXPECT_EQ(Glyph(2).phase, kGlyphFlyingIn);
  EXPECT_EQ(Glyph(0).angle, (100 - 256) & 511);
  EXPECT_EQ(Glyph(0).delay, 0);
  EXPECT_EQ(Glyph(0).speed, 1);
  EXPECT_EQ(Glyph(0).alpha, 247);
  EXPECT_EQ(Glyph(0).offset_x, Sine((100 - 256) & 511));
  EXPECT_EQ(Glyph(1).delay, 0);  // 1 counted down in its first frame
  EXPECT_EQ(Glyph(1).alpha, 255);

  // The command of group 7 changes nothing else once group 7 is gone.
  Glyph(2).sprite = 0;
  Run(kPages);
  Run(kPages);
  EXPECT_EQ(Block().line_index, 2);
  EXPECT_EQ(Glyph(2).phase, kGlyphFlyingIn);

  // Fading 8 a frame the glyph vanishes, and its last afterimage names
  // sprite 0.
  for (int frame = 0; frame < 40 && Glyph(0).sprite != 0; ++frame) {
    SetWord(sym::StageFrameCounter, 0);
    Run(kPages);
  }
  EXPECT_EQ(Glyph(0).sprite, 0);
  EXPECT_EQ(Glyph(0).alpha, 0);
}

TEST_F(CaptionsTest, PagesStartByFreeingEveryGlyph) {
  for (uint32_t i = 0; i < kCaptionGlyphs; ++i) Glyph(i).sprite = 7;
  SetLine(kPages, 0, kEndKind, 0, 60000);
  Block().line_index = 5;
  Run(kPages);
  EXPECT_EQ(LiveGlyphs(), 0u);
  EXPECT_EQ(Block().line_index, 0);
  EXPECT_EQ(Block().sequence_state, 1);

  // The roll keeps what the pages left and only clears its drift stop.
  for (uint32_t i = 0; i < kCaptionGlyphs; ++i) {
    Glyph(i).sprite = 7;
    Glyph(i).phase = kGlyphResting;
  }
  Block().drift_stopped = 1;
  Block().sequence_state = 0;
  Run(kRoll);
  EXPECT_EQ(LiveGlyphs(), kCaptionGlyphs);
  EXPECT_EQ(Block().drift_stopped, 0);
}

// The draw of a glyph at alpha 200 and drawn point (50.0, 60.0).
struct DrawCase {
  const Caption* caption;
  uint16_t angle, speed_step;
  uint32_t colour;
};
const DrawCase kDrawCases[] = {
    {&kPages, 100, 1, 0xC0C080},
    {&kPages, 100, 2, 0x8080A0},
    {&kRoll, 320, 1, 0xC0C080},
    {&kRoll, 176, 2, 0},  // unchanged: the drawer's own word
};

TEST_F(CaptionsTest, AGlyphIsDrawnOverTwoShadows) {
  for (const DrawCase& row : kDrawCases) {
    SCOPED_TRACE(std::string(row.caption->name) + " " + std::to_string(row.angle));
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Block().sequence_state = 9;
    CaptionGlyph& g = Glyph(0);
    g.sprite = 161;
    g.phase = kGlyphResting;
    g.alpha = 200;
    g.drifts = 0;
    g.angle = row.angle;
    g.speed_step = row.speed_step;
    g.x = 40 * kPixel;
    g.y = 70 * kPixel;
    g.offset_x = 10 * kPixel;
    g.offset_y = -10 * kPixel;
    Run(*row.caption);
    ASSERT_EQ(drawn_.size(), 3u);
    const ScreenSprite expected[] = {{161, 58 * kPixel, 52 * kPixel, 252, 0},
                                     {161, 57 * kPixel, 53 * kPixel, 252, 0},
                                     {161, 50 * kPixel, 60 * kPixel, 253, 0}};
    const uint32_t alphas[] = {200 * 63 / 255, 200 * 71 / 255, 200};
    for (size_t n = 0; n < 3; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(drawn_[n].id, expected[n].id);
      EXPECT_EQ(drawn_[n].x, expected[n].x);
      EXPECT_EQ(drawn_[n].y, expected[n].y);
      EXPECT_EQ(drawn_[n].layer, expected[n].layer);
      EXPECT_EQ(Header(n), kGlyphMode | alphas[n] << 8);
    }
    EXPECT_EQ(Colour(0), 0u);
    EXPECT_EQ(Colour(1), 0u);
    EXPECT_EQ(Colour(2), row.colour);
    EXPECT_EQ(BlendCount(), 3u);
  }
}

// What a flying glyph leaves behind, by routine, phase and counter word:
// a spark (a moving particle), an afterimage (a fading sprite of kind 2)
// or nothing.
struct TrailCase {
  const Caption* caption;
  uint16_t phase;
  uint32_t counter;
  bool spark, afterimage;
  uint16_t angle, speed;
  int32_t fade;
};
const TrailCase kTrailCases[] = {
    {&kPages, kGlyphFlyingIn, 0, true, false, 0, 0, 0},     {&kPages, kGlyphFlyingIn, 1, false, true, 356, 1, 47},
    {&kRoll, kGlyphFlyingIn, 0, false, true, 356, 1, 47},   {&kRoll, kGlyphFlyingIn, 1, false, false, 0, 0, 0},
    {&kPages, kGlyphFlyingOut, 0, false, true, 100, 2, 31}, {&kPages, kGlyphFlyingOut, 2, false, true, 356, 2, 31},
    {&kPages, kGlyphFlyingOut, 1, false, false, 0, 0, 0},   {&kRoll, kGlyphFlyingOut, 0, false, true, 100, 4, 39},
    {&kRoll, kGlyphFlyingOut, 4, false, true, 356, 4, 39},  {&kRoll, kGlyphFlyingOut, 2, false, false, 0, 0, 0},
};

TEST_F(CaptionsTest, FlyingGlyphsLeaveSparksAndAfterimagesOnTheirFrames) {
  for (const TrailCase& row : kTrailCases) {
    SCOPED_TRACE(std::string(row.caption->name) + " phase " + std::to_string(row.phase) + " counter " +
                 std::to_string(row.counter));
    Block().sequence_state = 9;
    Block().fade_sprite_count = 0;
    Block().ring_take = 0;
    for (FadeSprite& e : Block().fade_sprites) e.kind = 0;
    for (ScreenParticle& p : Block().particles) p.state = 0;
    SetWord(sym::StageFrameCounter, row.counter);
    CaptionGlyph& g = Glyph(0);
    g = CaptionGlyph{};
    g.sprite = 40;
    g.phase = row.phase;
    g.angle = 100;
    g.steps = row.phase == kGlyphFlyingIn ? 5 : 1;
    g.speed = row.phase == kGlyphFlyingIn ? 10 : 0;
    g.speed_step = 1;
    g.alpha = 200;
    Run(*row.caption);

    int32_t sparks = 0;
    for (const ScreenParticle& p : Block().particles) sparks += p.state != 0 && p.kind == 1 ? 1 : 0;
    EXPECT_EQ(sparks, row.spark ? 1 : 0);
    const FadeSprite* afterimage = nullptr;
    for (const FadeSprite& e : Block().fade_sprites) {
      if (e.kind == 2) afterimage = &e;
    }
    ASSERT_EQ(afterimage != nullptr, row.afterimage);
    if (!afterimage) continue;
    EXPECT_EQ(afterimage->angle, row.angle);
    EXPECT_EQ(afterimage->speed, row.speed);
    EXPECT_EQ(afterimage->fade, row.fade);
    EXPECT_EQ(afterimage->sprite_offset, 40);
    EXPECT_EQ(afterimage->layer, 252u);
    EXPECT_EQ(afterimage->x, g.x + g.offset_x);
  }
}

// Sparkles by the counter word: how many fading sprites of kind 3 and
// styled particles a frame scatters.
struct SparkleCase {
  const Caption* caption;
  uint32_t counter;
  int32_t sparkles, particles;
};
const SparkleCase kSparkleCases[] = {
    {&kPages, 4, 2, 1}, {&kPages, 6, 0, 0}, {&kPages, 0, 2, 1}, {&kRoll, 8, 1, 1}, {&kRoll, 4, 0, 0},
};

TEST_F(CaptionsTest, SparklesFallEveryFourthFrameOnPagesAndEveryEighthInTheRoll) {
  for (const SparkleCase& row : kSparkleCases) {
    SCOPED_TRACE(std::string(row.caption->name) + " " + std::to_string(row.counter));
    Block().sequence_state = 9;
    Block().fade_sprite_count = 0;
    Block().ring_take = 0;
    for (ScreenParticle& p : Block().particles) p.state = 0;
    SetWord(sym::StageFrameCounter, row.counter);
    uint32_t seed = 12345;
    SetWord(sym::RandomSeed, seed);
    Run(*row.caption);
    EXPECT_EQ(Block().fade_sprite_count, row.sparkles);
    int32_t particles = 0;
    for (const ScreenParticle& p : Block().particles) particles += p.state != 0 ? 1 : 0;
    EXPECT_EQ(particles, row.particles);
    if (row.sparkles == 0) continue;

    // The first sparkle's place and look, drawn in order.
    const int32_t x = static_cast<int32_t>(NextDraw(seed) % 241) << 16;
    const int32_t y = (static_cast<int32_t>(NextDraw(seed) % 161) << 16) + 32 * kPixel;
    const int32_t offset = static_cast<int32_t>(NextDraw(seed) % 12) + 36;
    const uint32_t speed = NextDraw(seed) % 17 + 4;
    const FadeSprite& e = Block().fade_sprites[0];
    EXPECT_EQ(e.kind, 3);
    EXPECT_EQ(e.x, x);
    EXPECT_EQ(e.y, y);
    EXPECT_EQ(e.sprite_offset, offset);
    EXPECT_EQ(e.speed, speed);
    EXPECT_EQ(e.layer, 251u);
    EXPECT_EQ(e.fade, 0);
  }
}

}  // namespace
}  // namespace orvane::module
