// The composite body's drawing task and its creators: the tint of every
// piece, the base point against the view, the side cycles with their
// bursts and their interpolation, the modes of the sockets, side pieces
// and centre, the cables, and the library's sprite ids.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/part_draw_fixture.h"

namespace orvane::module {
namespace composite_body_tests {
namespace {

int32_t Px(int32_t pixels) { return pixels * kPixel; }

// The table block, by offset.
constexpr uint32_t kGroupAGroups = 0x4C54, kGroupBGroups = 0x4B54, kGroupBPairs = 0x1264;
constexpr uint32_t kBodyGroups = 0x49D4, kHeadGroups = 0x4A14, kEndGroups = 0x4D54;
// Work-area words.
constexpr uint32_t kPhaseCounter = 7052, kSideRecord = 6884, kSocketRecord = 7388;
constexpr uint32_t kCentreFrame = 6800, kCentreTurn = 6848, kCentreMode = 6864;
constexpr uint32_t kAnimMode = 64, kAnimX = 12;
constexpr uint32_t kPart = 100, kCableCount = 100 + 320;
constexpr uint32_t kEndPoint = 8720;

constexpr int32_t kLayer = 100;
constexpr uint32_t kColour = 0x00446688;
constexpr uint32_t kBlendWord = 0x0000005A;  // alpha 0x5A

// The plain pieces an empty table and a cleared work area draw: the upper,
// middle and lower pairs and the two side pieces at rest.
const std::vector<uint32_t> kPlainPieces = {20649, 20649, 20648, 20648, 20650, 20650,
                                            20652, 20652, 20651, 20622, 20622, 26921,
                                            26921, 26922, 26922, 26922, 26922};

class CompositeBodyTest : public PartDrawTest {
 protected:
  explicit CompositeBodyTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : PartDrawTest(build) {
    owner_ = Alloc(kObjectRecordSize);
    work_ = Alloc(16384);
    reference_ = Alloc(4096);
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<uint32_t>(owner_ + 2300, reference_);
    Poke<int32_t>(owner_ + 168, kLayer - 4);
    Poke<int32_t>(owner_ + 184, 4);
    tables_ = Addr(sym::CompositeBodyTables);
    zero_offsets_ = Alloc(16);
    RegisterRoutine(ThisImage(), sym::AnimPieceBurst);
    RegisterRoutine(ThisImage(), sym::PushSoundCommandC);
    RegisterRoutine(ThisImage(), sym::CreatePriorityTask, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> block;
      if (ctx.r6 != 0) {
        for (uint32_t i = 0; i < 20; ++i)
          block.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r6) + 4 * i));
      }
      blocks_.push_back(block);
      ctx.r3 = next_handle_++;
    });
  }

  void Set(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  int32_t Get(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  // A group of one sprite with no offset at entry k of a group table.
  void OneSpriteGroup(uint32_t table, uint32_t k, uint16_t id) {
    Poke<uint16_t>(tables_ + table + 8 * k, id);
    Poke<uint16_t>(tables_ + table + 8 * k + 2, 1);
    Poke<uint32_t>(tables_ + table + 8 * k + 4, zero_offsets_);
  }
  uint32_t Draw(uint32_t colour = 0, uint32_t blend = 0) {
    return Call<uint32_t>(sym::DrawCompositeBody, owner_, 0u, 0u, Words({colour, blend}));
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.id);
    return ids;
  }
  std::vector<Drawn> DrawnWithId(uint32_t id) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.id == id) out.push_back(d);
    }
    return out;
  }
  void Redraw() {
    drawn_.clear();
    Draw();
  }

  uint32_t owner_ = 0, work_ = 0, reference_ = 0, tables_ = 0, zero_offsets_ = 0;
  uint32_t next_handle_ = 0x40;
  std::vector<std::vector<uint32_t>> blocks_;
};

// ---- tint ----------------------------------------------------------------

struct TintCase {
  const char* name;
  bool colour, blend;
  bool blended;
};

class CompositeBodyTintTest : public CompositeBodyTest,
                              public ::testing::WithParamInterface<TintCase> {};

TEST_P(CompositeBodyTintTest, TintsEverySpriteAndGroupByTheTaskWords) {
  const TintCase& tc = GetParam();
  OneSpriteGroup(kGroupAGroups, 0, 700);
  EXPECT_EQ(Draw(tc.colour ? Words({kColour}) : 0, tc.blend ? Words({kBlendWord}) : 0), 1u);
  std::vector<uint32_t> expected = {700, 700};
  expected.insert(expected.end(), kPlainPieces.begin(), kPlainPieces.end());
  ASSERT_EQ(Ids(), expected);
  // Group A goes on the body's own layer, side 0 mirrored.
  EXPECT_EQ(drawn_[0].layer, kLayer);
  EXPECT_EQ(Header(drawn_[0]) & kMirrorBit, kMirrorBit);
  EXPECT_EQ(Header(drawn_[1]) & kMirrorBit, 0u);
  for (const Drawn& d : drawn_) {
    EXPECT_EQ(Colour(d), tc.colour ? kColour : kMadeColour);
    EXPECT_EQ(Header(d) & ~kMirrorBit, kMadeHeader | (tc.blended ? 0x02215A00u : 0u));
  }
  EXPECT_EQ(Flagged(), tc.blended ? expected.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(Words, CompositeBodyTintTest,
                         ::testing::Values(TintCase{"ColourAndBlend", true, true, true},
                                           TintCase{"ColourOnly", true, false, false},
                                           TintCase{"BlendWithoutColour", false, true, false},
                                           TintCase{"None", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompositeBodyTest, MirroredPairsFlipTheirSecondCopy) {
  Set(5656, Px(100));  // the pair of 20648 stands 10 pixels right
  Poke<int32_t>(tables_ + 0x1014, 6);
  Draw();
  const auto pair = DrawnWithId(20648);
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0].x, Px(16));
  EXPECT_EQ(pair[1].x, Px(4));
  EXPECT_EQ(Header(pair[0]), kMadeHeader);
  EXPECT_EQ(Header(pair[1]), kMadeHeader | kMirrorBit);
  // The swinging pair's flipped copy stands 4 pixels right of the mirror.
  const auto swing = DrawnWithId(20652);
  ASSERT_EQ(swing.size(), 2u);
  EXPECT_EQ(swing[0].x, Px(10));
  EXPECT_EQ(swing[1].x, Px(10) + Px(4));
}

// ---- base point ----------------------------------------------------------

struct BaseCase {
  int32_t view_x, view_y;
  int32_t x0, y0;  // with the body's own words at 0
};

class CompositeBodyBaseTest : public CompositeBodyTest,
                              public ::testing::WithParamInterface<BaseCase> {};

// The body moves against the view by a quarter of its x and half its y,
// the divisions rounding toward zero.
TEST_P(CompositeBodyBaseTest, TheBasePointMovesAgainstTheView) {
  const BaseCase& bc = GetParam();
  Poke<int32_t>(reference_ + 160, bc.view_x);
  Poke<int32_t>(reference_ + 164, bc.view_y);
  Set(852, Px(100));
  Set(8, Px(20));
  Set(856, Px(30));
  Set(16, Px(4));
  Set(12, Px(6));
  Draw();
  EXPECT_EQ(Get(8144), Px(120) + bc.x0);
  EXPECT_EQ(Get(8148), Px(40) + bc.y0);
}

INSTANTIATE_TEST_SUITE_P(
    Views, CompositeBodyBaseTest,
    ::testing::Values(BaseCase{0, 0, 0, 0}, BaseCase{Px(8), Px(8), -Px(2), -Px(4)},
                      BaseCase{7, 3, -1, -1}, BaseCase{-7, -3, 1, 1},
                      BaseCase{-Px(160) - 3, Px(1) + 1, Px(40), -(Px(1) + 1) / 2},
                      BaseCase{INT32_MIN, INT32_MIN, 0x20000000, 0x40000000}));

// ---- side cycles -----------------------------------------------------------

// Each time side 0's cycle enters phase 31 one burst and one sound go off;
// a new burst needs a frame outside phase 31 first.
TEST_F(CompositeBodyTest, ASideBurstFiresOnceEachTimeTheCycleEntersPhase31) {
  SetWord(sym::RandomSeed, 0x12345678);
  Poke<int32_t>(Addr(sym::EffectPatternAddresses) + 20, 0x505);
  Poke<int32_t>(Addr(sym::EffectPatternAddresses) + 24, 0x606);
  const struct {
    int32_t counter;
    size_t bursts;
    int32_t flag;
  } frames[] = {{495, 0, 0}, {496, 1, 1}, {497, 1, 1}, {511, 1, 1}, {512, 1, 0}, {1008, 2, 1}};
  uint32_t seed = 0x12345678;
  for (const auto& f : frames) {
    SCOPED_TRACE(f.counter);
    Set(kPhaseCounter, f.counter);
    Redraw();
    EXPECT_EQ(CallsOf(sym::AnimPieceBurst).size(), f.bursts);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), f.bursts);
    EXPECT_EQ(Get(92), f.flag);
    EXPECT_EQ(Get(96), 0);
  }
  seed = seed * 1103515245u + 12345u;
  seed = seed * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  const uint32_t kind = 5 + ((seed >> 16) & 1);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), kind);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 1), 0u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), kind == 5 ? 0x505u : 0x606u);
  const auto burst = CallsOf(sym::AnimPieceBurst);
  ASSERT_EQ(burst.size(), 2u);
  EXPECT_EQ(burst[0].r[0], owner_);
  EXPECT_EQ(burst[0].r[1], 0u);
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 2u);
  const auto& sound = sounds[0];
  EXPECT_EQ((std::vector<uint64_t>{sound.r[0], sound.r[1], sound.r[2], sound.r[3]}),
            (std::vector<uint64_t>{6, 122, 60, 50}));
}

struct StepCase {
  int32_t counter;  // side 0's phase counter
  int8_t y_now, y_next;
  int32_t dy;  // group B's y, whole pixels as drawn (16.16 / 65536)
};

class CompositeBodyStepTest : public CompositeBodyTest,
                              public ::testing::WithParamInterface<StepCase> {};

// Only y moves toward the next phase's entry, by u sixteenths rounded
// toward zero; phase 31 moves toward phase 0.
TEST_P(CompositeBodyStepTest, GroupsMoveTowardTheNextPhase) {
  const StepCase& sc = GetParam();
  const uint32_t p = (sc.counter / 16) % 32, n = (p + 1) % 32;
  OneSpriteGroup(kGroupBGroups, p, 800);
  Poke<int8_t>(tables_ + kGroupBPairs + 2 * p, 5);
  Poke<int8_t>(tables_ + kGroupBPairs + 2 * p + 1, sc.y_now);
  Poke<int8_t>(tables_ + kGroupBPairs + 2 * n, 9);
  Poke<int8_t>(tables_ + kGroupBPairs + 2 * n + 1, sc.y_next);
  Set(kPhaseCounter, sc.counter);
  Draw();
  const auto group = DrawnWithId(800);
  ASSERT_FALSE(group.empty());
  EXPECT_EQ(group[0].x, -Px(5));  // side 0 is mirrored; x keeps the phase's own entry
  EXPECT_EQ(group[0].y, Px(sc.dy));
  EXPECT_EQ(group[0].layer, kLayer + 2);
}

INSTANTIATE_TEST_SUITE_P(Steps, CompositeBodyStepTest,
                         ::testing::Values(StepCase{32, 4, 20, 4}, StepCase{40, 0, 3, 1},
                                           StepCase{40, 0, -3, -1}, StepCase{47, 0, 16, 15},
                                           StepCase{31 * 16 + 8, 10, 0, 5},
                                           StepCase{31 * 16 + 8 + 512, 10, 0, 5}));

// ---- sockets and side pieces ---------------------------------------------

TEST_F(CompositeBodyTest, SidePiecesAtRestRockThroughFiveFrames) {
  const struct {
    int32_t t;
    uint32_t e;
  } rows[] = {{0, 0},  {5, 0},  {6, 1},  {12, 2}, {18, 3}, {24, 4},
              {30, 3}, {36, 2}, {42, 1}, {47, 1}, {48, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.t);
    Set(kSideRecord, row.t);
    Redraw();
    EXPECT_EQ(drawn_[9].id, 20622 + row.e);
    EXPECT_EQ(Header(drawn_[9]), kMadeHeader | kMirrorBit);
  }
}

TEST_F(CompositeBodyTest, ModesAboveTheHighestOrNegativeDrawAndStoreNothing) {
  for (int32_t mode : {3, 5, -1}) {
    SCOPED_TRACE(mode);
    Set(kSocketRecord + kAnimMode, mode);
    Set(kSocketRecord + kAnimX, 0x777);
    Set(kEndPoint, 0x777);
    Set(kSideRecord + kAnimMode, mode == 3 ? 4 : mode);
    Set(kSideRecord + kAnimX, 0x777);
    Set(8432, 0x777);
    Redraw();
    EXPECT_TRUE(DrawnWithId(27202).empty());
    EXPECT_EQ(Get(kSocketRecord + kAnimX), 0x777);
    EXPECT_EQ(Get(kEndPoint), 0x777);
    EXPECT_EQ(Get(kSideRecord + kAnimX), 0x777);
    EXPECT_EQ(Get(8432), 0x777);
    // Side 1's piece at rest is the only one of its strip left.
    EXPECT_EQ(DrawnWithId(20622).size(), 1u);
  }
}

TEST_F(CompositeBodyTest, AnOpenSocketDrawsItsSpriteAndARaisedSidePieceItsOwn) {
  Set(kSocketRecord + 84 + kAnimMode, 1);
  Set(kSideRecord + kAnimMode, 3);
  Draw();
  const auto socket = DrawnWithId(27202);
  ASSERT_EQ(socket.size(), 1u);
  EXPECT_EQ(Header(socket[0]), kMadeHeader);  // side 1: not mirrored
  EXPECT_EQ(DrawnWithId(20646).size(), 1u);
}

// ---- centre ---------------------------------------------------------------

TEST_F(CompositeBodyTest, ThePulseCounterAddsTwoSpritesBesideTheHead) {
  for (int32_t pulse : {0, 3}) {
    SCOPED_TRACE(pulse);
    Set(860, pulse);
    Redraw();
    const auto beside = DrawnWithId(static_cast<uint32_t>(27212 - pulse));
    if (pulse == 0) {
      EXPECT_TRUE(beside.empty());
      continue;
    }
    ASSERT_EQ(beside.size(), 2u);
    EXPECT_EQ(beside[0].x, Px(8));
    EXPECT_EQ(beside[1].x, -Px(8));
    EXPECT_EQ(beside[0].y, -Px(4));
    EXPECT_EQ(beside[0].layer, kLayer + 5);
    EXPECT_EQ(Header(beside[1]), kMadeHeader | kMirrorBit);
  }
}

TEST_F(CompositeBodyTest, TurningAtTheMiddleDrawsTheStraightBodyAndHead) {
  OneSpriteGroup(kBodyGroups, 7, 900);
  OneSpriteGroup(kHeadGroups, 7, 901);
  Set(kCentreMode, 3);
  Set(kCentreTurn, 256);
  Set(6620, Px(40));  // the centre drops 2 pixels
  Draw();
  const auto body = DrawnWithId(900), head = DrawnWithId(901);
  ASSERT_EQ(body.size(), 2u);
  ASSERT_EQ(head.size(), 2u);
  EXPECT_EQ(Header(body[0]), kMadeHeader);
  EXPECT_EQ(Header(body[1]), kMadeHeader | kMirrorBit);
  EXPECT_EQ(head[0].layer, kLayer + 5);
  EXPECT_EQ(Get(8288), 0);
  EXPECT_EQ(Get(8292), Px(2));
  EXPECT_EQ(Get(kCentreFrame + 16), Px(2));
}

// Off the middle one body and one head come from the turn tables at entry
// step - 1, the far side flipped and 9 pixels further left.
TEST_F(CompositeBodyTest, TurningOffTheMiddleDrawsOneBodyAndHeadFromTheTurnTables) {
  constexpr uint32_t kTurnBodyPairs = 0x1104, kTurnHeadPairs = 0x1144, kTurnHeadY = 0x1068;
  constexpr uint32_t kTurnBodyGroups = 0x47D4, kTurnHeadGroups = 0x48D4;
  struct Row {
    int32_t turn;  // +48 of the centre record: bits 1 to 8 fold about 128
    uint32_t k;
    int32_t body_x, head_x;  // pixels
    bool flipped;
  };
  const Row rows[] = {
      {200, 27, 5, 3, false},     // 100: step 28, this side
      {300, 21, -14, -12, true},  // 150: step 22, the far side
      {400, 31, -14, -12, true},  // 200: step 32, the far side
  };
  Set(kCentreMode, 3);
  Poke<int32_t>(tables_ + kTurnHeadY, 6);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.turn);
    OneSpriteGroup(kTurnBodyGroups, row.k, 910);
    OneSpriteGroup(kTurnHeadGroups, row.k, 911);
    Poke<int8_t>(tables_ + kTurnBodyPairs + 2 * row.k, 5);
    Poke<int8_t>(tables_ + kTurnHeadPairs + 2 * row.k, 3);
    Set(kCentreTurn, row.turn);
    Redraw();
    const auto body = DrawnWithId(910), head = DrawnWithId(911);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(body[0].x, Px(row.body_x));
    EXPECT_EQ(body[0].layer, kLayer + 2);
    EXPECT_EQ(head[0].x, Px(row.head_x));
    EXPECT_EQ(head[0].y, Px(6));
    EXPECT_EQ(head[0].layer, kLayer + 5);
    const uint32_t flip = row.flipped ? kMirrorBit : 0u;
    EXPECT_EQ(Header(body[0]), kMadeHeader | flip);
    EXPECT_EQ(Header(head[0]), kMadeHeader | flip);
    EXPECT_EQ(Get(8292), Px(6));
    OneSpriteGroup(kTurnBodyGroups, row.k, 0);
    OneSpriteGroup(kTurnHeadGroups, row.k, 0);
  }
}

// ---- end pieces and cables ------------------------------------------------

struct CableCase {
  const char* name;
  int32_t x[4], y[4];
};

class CompositeBodyCableTest : public CompositeBodyTest,
                               public ::testing::WithParamInterface<CableCase> {};

// The cable's points, computed apart: the weights sum to 2^21 and the sums
// are 32-bit, x biased by 128 pixels for the unsigned shift.
std::vector<std::pair<int32_t, int32_t>> CablePoints(const CableCase& cc, int32_t n, int32_t sag) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int32_t j = 0; j < n; ++j) {
    const int64_t t = 128 * j / n, u = 128 - t;
    const int64_t w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    int64_t sx = 0, sy = 0;
    for (int k = 0; k < 4; ++k) {
      sx += (cc.x[k] + 128) * w[k];
      sy += cc.y[k] * w[k];
    }
    const auto x = static_cast<int32_t>((static_cast<uint32_t>(sx) >> 5) - 0x800000u);
    const auto y = static_cast<int32_t>(static_cast<uint32_t>(sy) >> 5) + sag;
    points.emplace_back(x, y);
  }
  return points;
}

TEST_P(CompositeBodyCableTest, TheCableFollowsItsCurve) {
  const CableCase& cc = GetParam();
  Set(kSocketRecord + kAnimMode, 2);
  for (uint32_t k = 0; k < 4; ++k) {
    Set(kPart + 128 + 48 * k, cc.x[k]);
    Set(kPart + 132 + 48 * k, cc.y[k]);
  }
  Set(kCableCount, 4);
  Set(5180, Px(30));  // the cable sags 3 pixels
  Draw();
  const auto cable = DrawnWithId(26923);
  std::vector<std::pair<int32_t, int32_t>> drawn;
  for (const Drawn& d : cable) {
    drawn.emplace_back(d.x, d.y);
    EXPECT_EQ(d.layer, kLayer + 5);
    EXPECT_EQ(Header(d), kMadeHeader);
    EXPECT_EQ(Colour(d), kMadeColour);
  }
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn, CablePoints(cc, 4, Px(3)));
  // n = 4: t = 0, 32, 64, 96; the first point is C0 itself.
  EXPECT_EQ(drawn[0], std::make_pair(Px(cc.x[0]), Px(cc.y[0]) + Px(3)));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, CompositeBodyCableTest,
    ::testing::Values(CableCase{"LeftEdge", {-128, -128, -128, -128}, {0, 10, 20, 30}},
                      CableCase{"RightEdge", {1919, 1919, 1919, 1919}, {100, 100, 100, 100}},
                      CableCase{"Across", {-128, 600, 1300, 1919}, {40, 300, 300, 40}},
                      CableCase{"Back", {1919, -100, 1800, -128}, {480, 0, 511, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompositeBodyTest, AHangingEndPieceWithoutCableSpritesIsStillDrawnAndStored) {
  OneSpriteGroup(kEndGroups, 16, 950);
  for (int32_t n : {0, -3}) {
    SCOPED_TRACE(n);
    Set(kSocketRecord + kAnimMode, 2);
    Set(kCableCount, n);
    Set(kPart + 8, Px(50));
    Set(kPart + 12, Px(60));
    Set(4940, Px(5));  // the piece hangs 1 pixel lower
    Redraw();
    EXPECT_TRUE(DrawnWithId(26923).empty());
    const auto end = DrawnWithId(950);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].x, Px(54));  // 4 pixels out, facing straight (frame 16)
    EXPECT_EQ(end[0].y, Px(61));
    EXPECT_EQ(Get(kEndPoint), Px(50));
    EXPECT_EQ(Get(kEndPoint + 4), Px(61));
  }
}

TEST_F(CompositeBodyTest, AnEndPieceOnItsSocketTakesTheSocketsPlace) {
  OneSpriteGroup(kEndGroups, 10, 951);
  Set(kSocketRecord + 84 + kAnimMode, 1);
  Set(kPart + 372 + 88, 4 * 74);  // angle step 74: frame 10, far side
  Set(844, Px(2));
  Set(848, Px(3));
  Draw();
  const int32_t x = Get(kSocketRecord + 84 + kAnimX), y = Get(kSocketRecord + 84 + kAnimX + 4);
  EXPECT_EQ(Get(kPart + 372 + 8), x);
  EXPECT_EQ(Get(kPart + 372 + 12), y);
  EXPECT_EQ(Get(kEndPoint + 144), x);
  EXPECT_EQ(Get(kEndPoint + 148), y);
  const auto end = DrawnWithId(951);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].x, x + Px(2) - Px(4));
  EXPECT_EQ(end[0].y, y + Px(3));
  EXPECT_EQ(Header(end[0]), kMadeHeader | kMirrorBit);
  // A part with its skip word set draws nothing.
  Set(4944 + 288, 1);
  Redraw();
  EXPECT_TRUE(DrawnWithId(951).empty());
}

// ---- creators ---------------------------------------------------------------

TEST_F(CompositeBodyTest, TheCreatorsKeepTheirHandlesAndBlocks) {
  EXPECT_EQ(Call<uint32_t>(sym::StartCompositeBodyDraw, 0x6000u, work_), 0x40u);
  EXPECT_EQ(WordAt(sym::CompositeBodyDrawHandle), 0x40u);
  EXPECT_EQ(static_cast<uint32_t>(Get(9008)), 0x00FFFFFFu);
  EXPECT_EQ(Call<uint32_t>(sym::StartCompositeBodyDrawPair, 0x6000u, work_), 0x42u);
  EXPECT_EQ(WordAt(sym::CompositeBodyPairDrawHandle), 0x41u);
  EXPECT_EQ(WordAt(sym::SparkRingDrawHandle), 0x42u);

  const auto calls = CallsOf(sym::CreatePriorityTask);
  ASSERT_EQ(calls.size(), 3u);
  const uint32_t routines[] = {Addr(sym::DrawCompositeBody), Addr(sym::DrawCompositeBody),
                               Addr(sym::SparkRingDrawTask)};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].r[0], 0x6000u);
    EXPECT_EQ(calls[i].r[1], 30u);
    EXPECT_EQ(calls[i].r[2], routines[i]);
  }
  std::vector<uint32_t> faded(20, 0), paired(20, 0);
  faded[0] = work_ + 9008;
  faded[1] = work_ + 9004;
  paired[0] = work_ + 8260;
  EXPECT_EQ(blocks_[0], faded);
  EXPECT_EQ(blocks_[1], paired);
  EXPECT_TRUE(blocks_[2].empty());
}

// ---- per library -----------------------------------------------------------

class CompositeBodyBuildTest : public CompositeBodyTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CompositeBodyBuildTest() : CompositeBodyTest(*GetParam()) {}
};

// The reference point lies 4 bytes lower in the modules of the second to
// fourth characters; the sprite ids are 19 higher in the third's and 2
// lower in the fourth's, the groups' ids their own.
TEST_P(CompositeBodyBuildTest, ReadsTheLibrarysViewAndDrawsItsSpriteIds) {
  const uint32_t view = GetParam()->view_offsets;
  Poke<int32_t>(reference_ + view, Px(8));
  Poke<int32_t>(reference_ + view + 4, Px(8));
  OneSpriteGroup(kGroupAGroups, 0, 700);
  Set(860, 3);
  Draw();
  EXPECT_EQ(Get(8144), -Px(2));
  EXPECT_EQ(Get(8148), -Px(4));
  const auto shift = static_cast<uint32_t>(LibrarySpriteShift(*GetParam()));
  std::vector<uint32_t> expected = {700, 700};
  for (uint32_t id : kPlainPieces) expected.push_back(id + shift);
  expected.push_back(27209 + shift);
  expected.push_back(27209 + shift);
  EXPECT_EQ(Ids(), expected);
}

INSTANTIATE_TEST_SUITE_P(Builds, CompositeBodyBuildTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace composite_body_tests
}  // namespace orvane::module
