// The third character's curve and homing flights of its scoring objects:
// the curve's steps and its end, the drift, the start sprite and the
// hand-off (and an owner without a linked record), the alternating layers,
// and the homing flight's steering, bounds and trail.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/players/ambrel_flight_phases.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Positions are fixed point with 16 fraction bits, so kPx is one whole unit. The bottom edge
// 0x1580000 used further down is 344 * kPx.
constexpr int32_t kPx = 0x10000;

// The fixture lays out a flight record and all that it points to by raw offset, then replaces the
// draw, curve and direction routines with doubles that record their arguments. A test fills the
// record with SetFlight, calls Curve or Homing, and compares the record and the recorded lists.
// gtest builds a new fixture for each test, but the loops inside one test share it, so they must
// reset what they compare.
class AmbrelFlightTest : public ModuleTest {
 protected:
  explicit AmbrelFlightTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    // Sine gives 1000 plus the index instead of a real wave, so the 512 entries all differ and a
    // result tells which one was read: 1008 comes from entry 8, 1136 from entry 136.
    for (uint32_t a = 0; a < 512; ++a) Poke<int32_t>(Addr(sym::SineTable512) + 4 * a, Sine(a));
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    SetWord(sym::StageFrameCounter, 0);
    game_ = Alloc(4096);
    // The player lies inside the game block's allocation and points back to its start at 148, so
    // one Alloc serves both.
    player_ = game_ + 1700;
    Poke<uint32_t>(player_ + 148, game_);
    // The player's side byte picks the path block, here the second, 2352 bytes in. The scroll step
    // is picked by the record's own side byte instead, which the scroll test changes without
    // touching this one.
    Poke<int8_t>(player_ + 1, 1);
    Poke<int32_t>(player_ + 84, 90 * kPx);
    Poke<int32_t>(player_ + 92, 3 * kPx);
    record_ = Alloc(160);
    owner_ = Alloc(64);
    linked_ = Alloc(128);
    selector_ = Alloc(32);
    // This 2 is the option number, which the curve double expects as its second argument. The
    // hand-off row happens to be 2 as well but is separate: the layer test sets that byte to 5 and
    // 6 while the curve is still asked for 2.
    Poke<uint32_t>(selector_ + 12, 2);
    Poke<uint8_t>(record_ + 1, 1);   // kind
    Poke<uint8_t>(record_ + 3, 1);   // hand-off column
    Poke<uint8_t>(record_ + 4, 2);   // hand-off row, score units
    Poke<uint16_t>(record_ + 56, 600);
    Poke<uint32_t>(record_ + 92, 0xBEEF);
    Poke<uint32_t>(record_ + 100, player_);
    Poke<uint32_t>(record_ + 120, 1);
    Poke<uint32_t>(record_ + 128, owner_);
    Poke<uint32_t>(record_ + 136, selector_);
    Poke<uint32_t>(owner_ + 28, linked_);
    // The second player's anchor 2, the side's scroll step, and the stage
    // objects' direction table and sprite bases (body, glow, homing shot).
    const uint32_t anchor = Addr(sym::AmbrelPathBlocks) + 2352 + 128 * 2 + 16;
    Poke<int32_t>(anchor, 70 * kPx);
    Poke<int32_t>(anchor + 4, 30 * kPx);
    Poke<int32_t>(Addr(sym::SideStepX) + 4, 2 * kPx);
    // A heading has 512 steps and the table 64 entries, so one entry covers eight headings,
    // rounded to the nearest: 100 gives (100 + 4) / 8 = 13. The second halfword is the rotation, d
    // & 3, which is 1 for entry 13.
    for (uint32_t d = 0; d < 64; ++d) {
      Poke<uint16_t>(Addr(sym::DirectionFrames) + 4 * d, static_cast<uint16_t>(d));
      Poke<uint16_t>(Addr(sym::DirectionFrames) + 4 * d + 2, static_cast<uint16_t>(d & 3));
    }
    // The bases lie 100 apart per kind and the tables do not overlap at kind 1, so a sprite id
    // alone shows which table and kind it came from: 1100 is a body, 1500 a glow, 3100 a homing
    // shot.
    for (uint32_t n = 0; n < 4; ++n) {
      Poke<uint16_t>(Addr(sym::BodySpriteBase) + 2 * n, 1000 + 100 * n);
      Poke<uint16_t>(Addr(sym::GlowSpriteBase) + 2 * n, 1400 + 100 * n);
      Poke<uint16_t>(Addr(sym::StageUnitCFlightSprites) + 2 * n, 3000 + 100 * n);
    }
    // Row 2 of each table points at pairs of words. Column 1 is the second pair, 0x11 and 0x22;
    // the zeros in column 0 would give away a wrong column.
    for (DataSymbol table : {sym::CurveFlightHandOffs, sym::HomingFlightHandOffs}) {
      const uint32_t entries = Words({0, 0, 0x11, 0x22});
      Poke<uint32_t>(Addr(table) + 4 * 2, entries);
    }
    // The flight writes the header and colour into the command after this call returns, so the
    // double keeps the command's address and Header and Colour read it later.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t item = NewDrawCommand();
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6), item});
      ctx.r3 = item;
    });
    // The curve double answers in whole units, x = 10 + t and y = 20 + 2t, and the flight scales
    // them: t 11 gives 21 and 42, stored as 21 * kPx and 42 * kPx. On refusal it returns 0 and
    // leaves the output point unwritten.
    RegisterRoutine(ThisImage(), sym::BezierPathPoint, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(static_cast<uint32_t>(ctx.r3), player_);
      EXPECT_EQ(static_cast<uint32_t>(ctx.r4), 2u);
      const int32_t t = static_cast<int32_t>(ctx.r5);
      curve_ts_.push_back(t);
      ctx.r3 = curve_ok_ ? 1 : 0;
      if (!curve_ok_) return;
      Poke<int32_t>(static_cast<uint32_t>(ctx.r6), 10 + t);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r6) + 4, 20 + 2 * t);
    });
    // The answer does not depend on the points, so a test chooses the heading freely and checks
    // the points on their own. The first point is the one to head for, the second the one to head
    // from.
    RegisterRoutine(ThisImage(), sym::DirectionToward, [this](PPCContext& ctx, uint8_t*) {
      directions_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                             static_cast<int32_t>(ctx.r6)});
      ctx.r3 = direction_;
    });
  }
  static int32_t Sine(uint32_t a) { return 1000 + static_cast<int32_t>(a & 511); }
  // A curve byte of 1 follows the curve and 0 drifts on the heading. For the curve flight t is the
  // place along the curve; the homing flight uses it for its radius.
  void SetFlight(int32_t x, int32_t y, int32_t speed, int32_t t, uint32_t heading, uint8_t curve) {
    Poke<int32_t>(record_ + 8, x);
    Poke<int32_t>(record_ + 12, y);
    Poke<int32_t>(record_ + 68, speed);
    Poke<int32_t>(record_ + 72, t);
    Poke<uint32_t>(record_ + 76, heading);
    Poke<uint8_t>(record_ + 115, curve);
  }
  // A record past its start sprite.
  void Started() {
    // Byte 2 marks the flight as started and byte 5 counts the start sprite's frames still to
    // come. With 1 and 0 the start sprite is skipped, so drawn_ holds only the flight's own
    // layers.
    Poke<uint8_t>(record_ + 2, 1);
    Poke<int8_t>(record_ + 5, 0);
  }
  // Both flights return 1 while the object flies on and 0 when it is to end.
  uint32_t Curve() { return Call<uint32_t>(sym::AmbrelCurveFlightPhase, record_); }
  uint32_t Homing() { return Call<uint32_t>(sym::AmbrelHomingFlightPhase, record_); }
  uint32_t Header(size_t n) { return Peek<uint32_t>(drawn_.at(n).item); }
  uint32_t Colour(size_t n) { return Peek<uint32_t>(drawn_.at(n).item + 48); }

  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t priority, item;
  };
  struct Direction {
    int32_t x1, y1, x2, y2;
  };
  uint32_t game_ = 0, player_ = 0, record_ = 0, owner_ = 0, linked_ = 0, selector_ = 0;
  bool curve_ok_ = true;
  uint32_t direction_ = 0x40;
  std::vector<Drawn> drawn_;
  std::vector<int32_t> curve_ts_;
  std::vector<Direction> directions_;
};

// Dividing the speed by 32 and dropping the fraction toward zero gives each row: 47 adds 1, -47
// takes off 1 and not 2, 64 adds 2 and 15 adds nothing. The row that reaches 128 still flies, as
// the end lies after 128.
TEST_F(AmbrelFlightTest, TheCurveAdvancesByASpeedShare) {
  struct Row {
    int32_t speed, t0, t1;
  };
  for (const Row row : {Row{47, 10, 11}, Row{-47, 10, 9}, Row{64, 126, 128}, Row{15, 50, 50}}) {
    SCOPED_TRACE(row.speed);
    Started();
    curve_ts_.clear();
    directions_.clear();
    SetFlight(0, 0, row.speed, row.t0, 0, 1);
    EXPECT_EQ(Curve(), 1u);
    EXPECT_EQ(Peek<int32_t>(record_ + 72), row.t1);
    // The curve is read at the old and the new t on each call, even at speed 15 where both are 50,
    // because the heading needs both points.
    EXPECT_EQ(curve_ts_, (std::vector<int32_t>{row.t0, row.t1}));
    EXPECT_EQ(Peek<int32_t>(record_ + 8), (10 + row.t1) * kPx);
    EXPECT_EQ(Peek<int32_t>(record_ + 12), (20 + 2 * row.t1) * kPx);
    ASSERT_EQ(directions_.size(), 1u);
    // The direction runs from the old point to the new one, so the sprite faces the way it
    // travels, also when a negative speed takes it back along the curve.
    const Direction& d = directions_[0];
    EXPECT_EQ(d.x1, (10 + row.t1) * kPx);
    EXPECT_EQ(d.y1, (20 + 2 * row.t1) * kPx);
    EXPECT_EQ(d.x2, (10 + row.t0) * kPx);
    EXPECT_EQ(d.y2, (20 + 2 * row.t0) * kPx);
    EXPECT_EQ(Peek<uint32_t>(record_ + 76), 0x40u);
  }
}

TEST_F(AmbrelFlightTest, PassingTheCurvesEndChangesThePhaseWithoutDrawing) {
  Started();
  // The flag starts at 1 so that the 0 expected below proves the call cleared it.
  Poke<uint32_t>(owner_ + 8, 1);
  // 128 + 1 = 129 is the first value past the end. The call installs the next phase and clears the
  // started mark, and its result of 1 keeps the object alive for that phase.
  SetFlight(0, 0, 47, 128, 0, 1);
  EXPECT_EQ(Curve(), 1u);
  EXPECT_EQ(Peek<int32_t>(record_ + 72), 129);
  EXPECT_EQ(Peek<uint32_t>(record_ + 140), Addr(sym::ScatterPhase));
  EXPECT_EQ(Peek<uint8_t>(record_ + 2), 0u);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 0u);
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(AmbrelFlightTest, ACurveNotInUseOrDriftModeDriftsOnTheHeading) {
  for (const bool curve : {true, false}) {
    SCOPED_TRACE(curve);
    Started();
    // The first pass asks for the curve but is refused; the second could have the curve but its
    // mode byte is 0. Both must drift alike.
    curve_ok_ = !curve;
    SetFlight(50 * kPx, 60 * kPx, 4, 10, 8, curve ? 1 : 0);
    EXPECT_EQ(Curve(), 1u);
    // Here the speed multiplies the table entry whole: 1008 * 4 = 4032 for x and, a quarter turn
    // or 128 entries on, 1136 * 4 = 4544 for y. Only x also takes the scroll step, which moves it
    // from 50 to 52.
    EXPECT_EQ(Peek<int32_t>(record_ + 16), Sine(8) * 4);
    EXPECT_EQ(Peek<int32_t>(record_ + 20), Sine(136) * 4);
    EXPECT_EQ(Peek<int32_t>(record_ + 12), 60 * kPx + Sine(136) * 4);
    // The drawn x is the drifted one; drift mode then takes the anchor's x.
    EXPECT_EQ(drawn_.back().x, 52 * kPx + Sine(8) * 4);
    EXPECT_EQ(Peek<int32_t>(record_ + 8), curve ? 52 * kPx + Sine(8) * 4 : 70 * kPx);
    drawn_.clear();
  }
}

// The path block is the type-3 option block whose curves the flight
// follows: anchor k is option k's position there.
TEST_F(AmbrelFlightTest, TheDriftTakesItsAnchorFromTheOptionBlocks) {
  Started();
  // The fixture has already stored 70 through AmbrelPathBlocks, so 77 can come back only if both
  // symbols name the same memory.
  Poke<int32_t>(Addr(sym::Type3OptionBlock) + 2352 + 128 * 2 + 16, 77 * kPx);
  SetFlight(50 * kPx, 60 * kPx, 4, 10, 8, 0);
  EXPECT_EQ(Curve(), 1u);
  EXPECT_EQ(Peek<int32_t>(record_ + 8), 77 * kPx);
}

// The kind byte is the side: the drift and the homing flight move with the
// scroll step that the stage objects' frame routine gives each side.
TEST_F(AmbrelFlightTest, TheFlightsMoveWithTheirSidesScrollStep) {
  struct Row {
    uint8_t side;
    int32_t step;
  };
  for (const Row row : {Row{0, 3 * kPx}, Row{1, -5 * kPx}}) {
    SCOPED_TRACE(row.side);
    Poke<int32_t>(Addr(sym::SideStepX) + 4 * row.side, row.step);
    Poke<uint8_t>(record_ + 1, row.side);
    Started();
    curve_ok_ = false;
    // Speed 0 leaves no drift of its own, just as speed -32 with t 0 leaves the homing flight no
    // radius, so the scroll step alone shows in x.
    SetFlight(50 * kPx, 60 * kPx, 0, 10, 0, 1);
    EXPECT_EQ(Curve(), 1u);
    EXPECT_EQ(Peek<int32_t>(record_ + 8), 50 * kPx + row.step);
    Started();
    SetFlight(0, 100 * kPx, -32, 0, 0, 0);
    EXPECT_EQ(Homing(), 1u);
    // The anchor is 70 for either side, since it follows the player's side byte and not the
    // record's.
    EXPECT_EQ(Peek<int32_t>(record_ + 8), 70 * kPx + row.step);
  }
}

TEST_F(AmbrelFlightTest, TheStartSpriteRunsTwoFramesThenHandsOff) {
  SetFlight(0, 0, 47, 10, 0, 1);
  direction_ = 100;  // direction entry 13: step 13, rotation 1
  // The 9 is a marker: it must outlast the first frame and be zeroed by the hand-off on the
  // second.
  Poke<uint32_t>(linked_ + 64, 9);
  ASSERT_EQ(Curve(), 1u);
  EXPECT_EQ(Peek<uint8_t>(record_), 2u);
  EXPECT_EQ(Peek<int8_t>(record_ + 5), 1);
  ASSERT_GE(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 600u + 4 * 13);
  EXPECT_EQ(drawn_[0].x, 21 * kPx);
  EXPECT_EQ(drawn_[0].priority, 151u);
  EXPECT_EQ(Header(0), 0x0221FF00u | 1u << 26);
  EXPECT_EQ(Peek<uint32_t>(linked_ + 64), 9u) << "no hand-off yet";
  drawn_.clear();
  Poke<uint32_t>(record_ + 76, 100);
  ASSERT_EQ(Curve(), 1u);
  // The start sprite keeps its own place: 21 from the first frame plus the push of 3 is 24, while
  // the curve at t 12 would give 22.
  EXPECT_EQ(drawn_[0].x, 24 * kPx) << "the start sprite follows the player's push";
  EXPECT_EQ(Peek<int8_t>(record_ + 5), 0);
  EXPECT_EQ(Peek<uint32_t>(linked_ + 32), 0x11u);
  EXPECT_EQ(Peek<uint32_t>(linked_ + 36), 0x11u);
  EXPECT_EQ(Peek<uint32_t>(linked_ + 40), 0x22u);
  EXPECT_EQ(Peek<uint32_t>(linked_ + 44), 0x22u);
  EXPECT_EQ(Peek<uint32_t>(linked_ + 48), 0xBEEFu);
  // The linked record gets the address of the position, not a copy, so later moves show through
  // it.
  EXPECT_EQ(Peek<uint32_t>(linked_ + 60), record_ + 8);
  EXPECT_EQ(Peek<uint32_t>(linked_ + 64), 0u);
}

TEST_F(AmbrelFlightTest, AnOwnerWithoutALinkedRecordSkipsTheHandOff) {
  // The second call of each flight is the one that would hand off. With a zero link it must write
  // nothing there and still count byte 5 down to 0.
  Poke<uint32_t>(owner_ + 28, 0);
  SetFlight(0, 0, 47, 10, 0, 1);
  EXPECT_EQ(Curve(), 1u);
  EXPECT_EQ(Curve(), 1u);
  EXPECT_EQ(Peek<int8_t>(record_ + 5), 0);
  Poke<uint8_t>(record_ + 2, 0);
  EXPECT_EQ(Homing(), 1u);
  EXPECT_EQ(Homing(), 1u);
  EXPECT_EQ(Peek<int8_t>(record_ + 5), 0);
}

struct LayerRow {
  const char* what;
  uint32_t counter;
  uint8_t units, curve;
  std::vector<uint32_t> ids, headers, colours;
  uint32_t direction = 0;
  uint8_t frame = 0;
};

// Even and odd in the row names mean the frame counter plus the kind. The kind is 1, so counter 1
// is even and draws a body sprite, while 0 and 2 are odd and draw a glow sprite. For direction 100
// and frame 2 the body is 1100 + 4 * 13 + 3 - 2 = 1153; the small glow 397 keeps its id and takes
// no rotation.
TEST_F(AmbrelFlightTest, TheLayersAlternateWithTheFrameCounterAndKind) {
  // Heading 0: direction entry 0 (step 0, rotation 0); frame 0 (unless a
  // row says otherwise).
  const std::vector<LayerRow> rows = {
      {"even, small", 1, 2, 1, {1103, 397}, {0x02138000, 0x02214000}, {0x00808080, 0x00807030}},
      {"even, large glow on the curve", 1, 5, 1, {1103}, {0x0221C000}, {0x00606100}},
      {"even, large glow drifting", 1, 5, 0, {1103}, {0x0221A000}, {0x005050E0}},
      {"odd, below six units", 0, 5, 1, {1503}, {0x0221FF00}, {0x00808080}},
      {"odd, six units", 2, 6, 1, {1503}, {0x0221F000}, {0x00808080}},
      // Direction 100: entry 13 (step 13, rotation 1); the frame counts the
      // sprite back from the step's last.
      {"even, small, turned, frame 2", 1, 2, 1, {1153, 397}, {0x06138000, 0x02214000}, {0x00808080, 0x00807030},
       100, 2},
      {"odd, turned, frame 1", 0, 5, 1, {1554}, {0x0621FF00}, {0x00808080}, 100, 1},
  };
  for (const LayerRow& row : rows) {
    SCOPED_TRACE(row.what);
    Started();
    drawn_.clear();
    SetWord(sym::StageFrameCounter, row.counter);
    // The tally goes up by one for each layer, so it has to start from zero in each row to match
    // the number of ids.
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Poke<uint8_t>(record_ + 4, row.units);
    Poke<int8_t>(record_ + 112, 5);
    Poke<uint8_t>(record_ + 110, row.frame);
    SetFlight(0, 0, 47, 10, 0, row.curve);
    direction_ = row.direction;
    ASSERT_EQ(Curve(), 1u);
    std::vector<uint32_t> ids, headers, colours;
    for (size_t n = 0; n < drawn_.size(); ++n) {
      ids.push_back(drawn_[n].id);
      headers.push_back(Header(n));
      colours.push_back(Colour(n));
      EXPECT_EQ(drawn_[n].priority, 154u);
    }
    EXPECT_EQ(ids, row.ids);
    EXPECT_EQ(headers, row.headers);
    EXPECT_EQ(colours, row.colours);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), row.ids.size());
  }
}

TEST_F(AmbrelFlightTest, TheCurveEndsBelowTheBottomEdgeAndBlinksTheOwner) {
  Started();
  curve_ok_ = false;
  // With speed 0 and no curve y stays where it is put, so the edge is tested exactly: 344 * kPx
  // ends the flight and one fraction less does not.
  SetFlight(0, 0x1580000, 0, 10, 0, 0);
  EXPECT_EQ(Curve(), 0u);
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 1u);
  SetFlight(0, 0x157FFFF, 0, 10, 0, 0);
  EXPECT_EQ(Curve(), 1u);
  // The ending call left this flag at 1; the next call that flies on writes it back to 0.
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 0u);
}

// The limits themselves are outside: -26 + 2 = -24 ends the flight, one fraction more keeps it,
// and 262 + 2 = 264 ends it. y takes no scroll step, so 344 and -24 are compared as given.
TEST_F(AmbrelFlightTest, TheHomingFlightStaysInsideItsBounds) {
  struct Row {
    int32_t anchor_x, y;
    uint32_t result;
  };
  // The radius is 0 (speed -32), so x is the anchor's x plus the side's scroll step of 2.0.
  for (const Row row : {Row{-26 * kPx, 100 * kPx, 0}, Row{-26 * kPx + 1, 100 * kPx, 1}, Row{262 * kPx, 100 * kPx, 0},
                        Row{100 * kPx, 344 * kPx, 0}, Row{100 * kPx, 344 * kPx - 1, 1}, Row{100 * kPx, -24 * kPx, 0}}) {
    SCOPED_TRACE(row.anchor_x);
    SCOPED_TRACE(row.y);
    Started();
    Poke<int32_t>(Addr(sym::AmbrelPathBlocks) + 2352 + 128 * 2 + 16, row.anchor_x);
    SetFlight(0, row.y, -32, 0, 0, 0);
    drawn_.clear();
    EXPECT_EQ(Homing(), row.result);
    EXPECT_EQ(drawn_.size(), row.result != 0 ? 3u : 0u);
  }
}

TEST_F(AmbrelFlightTest, TheHomingFlightSteersBelowThePlayerAndTrails) {
  for (const uint32_t style : {0u, 1u}) {
    SCOPED_TRACE(style);
    Started();
    drawn_.clear();
    directions_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    direction_ = 200;
    Poke<uint8_t>(record_ + 110, 0);
    Poke<int8_t>(record_ + 112, 5);
    Poke<uint32_t>(record_ + 80, style);
    // The double asks for 200, which is 40 away, but one call turns the heading by only 24. The
    // radius fits 4 + 6 + 32, the same sum that gives 0 for speed -32 and t 0.
    SetFlight(40 * kPx, 100 * kPx, 4, 6, 160, 0);  // radius 42; 160 turns to 184 (entry 23)
    ASSERT_EQ(Homing(), 1u);
    ASSERT_EQ(directions_.size(), 1u);
    EXPECT_EQ(directions_[0].x1, 90 * kPx);
    // The aim point takes the player's x but the fixed height 480, which lies beyond the bound of
    // 344, so the flight ends before it gets there.
    EXPECT_EQ(directions_[0].y1, 480 * kPx);
    EXPECT_EQ(directions_[0].x2, 40 * kPx);
    EXPECT_EQ(directions_[0].y2, 100 * kPx);
    EXPECT_EQ(Peek<uint32_t>(record_ + 76), 184u);
    const int32_t sx = Sine(184) * 42, sy = Sine(312) * 42;
    EXPECT_EQ(Peek<int32_t>(record_ + 8), 72 * kPx + sx);
    EXPECT_EQ(Peek<int32_t>(record_ + 12), 100 * kPx + sy);
    ASSERT_EQ(drawn_.size(), 3u);
    const uint32_t rotation = 3u << 26;  // entry 23
    EXPECT_EQ(drawn_[0].id, 3100u + 4 * 23);
    EXPECT_EQ(Header(0), rotation);
    EXPECT_EQ(drawn_[1].id, drawn_[0].id);
    // The two trailing sprites lie twice the radius offset behind the new position, which leaves
    // 72 * kPx - sx here.
    EXPECT_EQ(drawn_[1].x, 72 * kPx + sx - 2 * sx);
    EXPECT_EQ(drawn_[1].y, 100 * kPx + sy - 2 * sy);
    EXPECT_EQ(drawn_[2].id, 388u);
    EXPECT_EQ(drawn_[2].x, drawn_[1].x);
    EXPECT_EQ(Header(1), (style ? 0x02238000u : 0x02234000u) | rotation);
    EXPECT_EQ(Colour(1), style ? 0x00008080u : 0x00008060u);
    EXPECT_EQ(Header(2), (style ? 0x02216000u : 0x02212000u) | rotation);
    EXPECT_EQ(Colour(2), style ? 0x00002080u : 0x00007050u);
    for (const Drawn& d : drawn_) EXPECT_EQ(d.priority, 150u);
    // Three sprites are drawn but two are counted: the first has only the rotation in its header.
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 2u);
  }
}

TEST_F(AmbrelFlightTest, TheStageObjectsFlyTheFlightsAtTheirOwnFlightRoutines) {
  for (CodeSymbol flight : {sym::AmbrelCurveFlightPhase, sym::FlyStageObjectA}) {
    Started();
    SetFlight(0, 0, 47, 10, 0, 1);
    EXPECT_EQ(Call<uint32_t>(flight, record_), 1u);
    EXPECT_EQ(Peek<int32_t>(record_ + 72), 11);
  }
  for (CodeSymbol flight : {sym::AmbrelHomingFlightPhase, sym::FlyStageObjectC}) {
    Started();
    Poke<int32_t>(Addr(sym::AmbrelPathBlocks) + 2352 + 128 * 2 + 16, 100 * kPx);
    SetFlight(0, 344 * kPx - 1, -32, 0, 0, 0);
    drawn_.clear();
    EXPECT_EQ(Call<uint32_t>(flight, record_), 1u);
    EXPECT_EQ(drawn_.size(), 3u);
  }
}

class AmbrelFlightBuildTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelFlightBuildTest() : ModuleTest(*GetParam()) {}
};

// They run at the stage objects' flight routines, which every library has.
TEST_P(AmbrelFlightBuildTest, OnlyTheThirdCharactersLibrariesCarryTheFlights) {
  // Descriptors are compared by address, so the parameter must be the shared object itself and not
  // a copy.
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  EXPECT_EQ((ThisImage().RoutineOf(sym::AmbrelCurveFlightPhase) ==
             &xrt::kit::Entry<&ambrel_flight_phases::CurveFlight, &ThisImage>),
            ambrel);
  EXPECT_EQ((ThisImage().RoutineOf(sym::AmbrelHomingFlightPhase) ==
             &xrt::kit::Entry<&ambrel_flight_phases::HomingFlight, &ThisImage>),
            ambrel);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelFlightBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
