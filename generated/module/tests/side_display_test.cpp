#include <gtest/gtest.h>

#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/chain_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kSideX = 0x500000, kSideY = 0x600000;
constexpr uint32_t kStatusSprite = 77;

class SideDisplayTest : public ChainTest {
 protected:
  SideDisplayTest() {
    record_ = ShipOf(Guest(), 1);
    record_->player = 1;
    record_->x = kSideX;
    record_->y = kSideY;
    record_->anchor_timer = 5;
    record_->anchor_period = 5;
    RegisterRoutine(ThisImage(), sym::SelectStatusSprite, [this](PPCContext& ctx, uint8_t*) {
      status_records_.push_back(static_cast<uint32_t>(ctx.r3));
      const uint32_t out = static_cast<uint32_t>(ctx.r4);
      // The block comes zeroed.
      for (uint32_t i = 0; i < 20; i += 4) EXPECT_EQ(Peek<uint32_t>(out + i), 0u);
      ctx.r3 = status_.size() == 4 ? 1 : 0;
      if (ctx.r3 == 0) return;
      for (uint32_t i = 0; i < 4; ++i)
        Poke<uint32_t>(out + (i < 2 ? 4 * i : 4 * i + 4), status_[i]);
    });
  }

  void Draw() { Call(sym::SideDisplayDraw, 0u, record_.address()); }
  // A source record with level A, count v and phase, and its second record
  // with the mode flag and level B.
  void Source(int32_t level_a, int32_t count, uint32_t phase, int32_t mode_flag, int32_t level_b) {
    const uint32_t source = Alloc(180);
    const uint32_t second = Alloc(124);
    Poke<int32_t>(source + 112, level_a);
    Poke<uint32_t>(source + 128, second);
    Poke<uint32_t>(source + 164, phase);
    Poke<int32_t>(source + 176, count);
    Poke<int32_t>(second + 84, mode_flag);
    Poke<int32_t>(second + 120, level_b);
    record_->status = source;
  }
  // An anchor object whose first node points at a position pair (x, y) and
  // holds the offset (dx, dy) in whole pixels.
  void Anchor(int32_t x, int32_t y, int16_t dx, int16_t dy) {
    const uint32_t anchor = NewEntry();
    const gp<HitShape> node = CellOf(anchor);
    node->params.offset_x = dx;
    node->params.offset_y = dy;
    node->params.position = Words({static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    EntryAt(anchor)->copy_word = 0x1234;
    record_->hit_entry = anchor;
  }
  const DrawnSprite* Find(uint32_t id, uint32_t layer) {
    for (const DrawnSprite& s : drawn_) {
      if (s.id == id && s.layer == layer) return &s;
    }
    return nullptr;
  }
  uint32_t Header(const DrawnSprite* s) { return Peek<uint32_t>(s->entry); }
  uint32_t Colour(const DrawnSprite* s) { return Peek<uint32_t>(s->entry + 48); }

  gp<PlayerShip> record_;
  std::vector<uint32_t> status_;  // id, mirror, x, y when a status sprite is chosen
  std::vector<uint32_t> status_records_;
};

TEST_P(SideDisplayTest, TheHiddenStateDrawsOnlyTheSidesChainsStraightOnesFirst) {
  // A straight chain and a bending chain of side 1, both live and short.
  const gp<SceneGroup4Element> straight(Addr(sym::SceneGroup4Pool) + 212 + 4);
  straight->live_count = 1;
  straight->head.entry = NewEntry();
  const gp<SceneGroup3Element> bending(Addr(sym::SceneGroup3Pool) + 2528 * 4 + 4);
  bending->live_count = 1;
  bending->head.entry = NewEntry();
  CellOf(bending->head.entry)->params.extent_down = 0;
  record_->special_state = 5;
  record_->anchor_timer = 0;
  Draw();
  std::vector<uint32_t> layers;
  for (const DrawnSprite& s : drawn_) layers.push_back(s.layer);
  EXPECT_EQ(layers, (std::vector<uint32_t>{150, 150, 150, 152, 152, 152, 154, 154, 154}));
  EXPECT_TRUE(status_records_.empty());
  EXPECT_EQ(record_->anchor_timer.get(), 0);
}

TEST_P(SideDisplayTest, StatesThreeAndFourDrawOnlyTheStatusSprite) {
  for (uint8_t state : {3, 4}) {
    drawn_.clear();
    record_->special_state = state;
    record_->hold_gauge = 55;
    status_ = {kStatusSprite, 1, 0x30000, 0x20000};
    GameBlock::Fixed(Guest())->start_gate = 1;
    SetWord(sym::SideFlashLevel, 0x1234);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Draw();
    ASSERT_EQ(drawn_.size(), 1u) << int(state);
    const DrawnSprite* s = &drawn_[0];
    EXPECT_EQ(s->id, kStatusSprite);
    EXPECT_EQ(s->layer, 160u);
    // A mirrored status sprite stands the other way from the main sprite.
    EXPECT_EQ(s->x, kSideX - 0x30000);
    EXPECT_EQ(s->y, kSideY + 0x20000);
    EXPECT_EQ(Header(s), kSpriteCommandHeader | 0x02230000u | 0x3400u | 1u << 26);
    EXPECT_EQ(Colour(s), 0x007B7B7Bu);  // 128 - 55 / 10
    EXPECT_EQ(FlaggedSprites(), 1u);
    EXPECT_EQ(record_->anchor_timer.get(), 5);
    EXPECT_EQ(status_records_.back(), Addr(sym::PlayerPoseRecords) + 160);
  }
  // Without the flash switch the sprite only takes its mirror and colour.
  drawn_.clear();
  status_ = {kStatusSprite, 0, 0x30000, 0};
  GameBlock::Fixed(Guest())->start_gate = 0;
  Draw();
  EXPECT_EQ(Header(&drawn_[0]), kSpriteCommandHeader);
  EXPECT_EQ(drawn_[0].x, kSideX + 0x30000);
}

// The flash switch is the game block's start gate: the status sprite
// flashes from the flow's reset until the stage segment's start clears the
// gate with the segment flags.
TEST_P(SideDisplayTest, TheStatusSpriteFlashesFromTheFlowsResetUntilTheSegmentStarts) {
  record_->special_state = 3;
  status_ = {kStatusSprite, 0, 0, 0};
  SetWord(sym::SideFlashLevel, 0x40);
  Call(sym::ResetGameFlow, 0u);
  Draw();
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(Header(&drawn_[0]), kSpriteCommandHeader | 0x02234000u);
  drawn_.clear();
  Call(sym::ClearSegmentFlags);
  Draw();
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(Header(&drawn_[0]), kSpriteCommandHeader);
}

struct AnchorFrameRow {
  int8_t style;
  int32_t period;
  int32_t first_frame;
  std::vector<int32_t> frames;  // after each of the calls
};
const AnchorFrameRow kAnchorFrameRows[] = {
    {0, 2, 5, {6, 6, 6, 7, 7}},     // every period + 1 frames
    {1, 0, 62, {63, 0, 1, 2, 3}},   // period 0: every frame, 63 wraps to 0
    {2, 9, 61, {62, 63, 0, 1, 2}},  // the large style reloads with 0
};

TEST_P(SideDisplayTest, TheAnchorFrameAdvancesOncePerPeriodAndEveryFrameInTheLargeStyle) {
  for (const AnchorFrameRow& row : kAnchorFrameRows) {
    record_->ship_type = row.style;
    record_->anchor_period = row.period;
    record_->anchor_timer = 0;
    record_->anchor_frame = row.first_frame;
    std::vector<int32_t> frames;
    for (size_t k = 0; k < row.frames.size(); ++k) {
      Draw();
      frames.push_back(record_->anchor_frame);
    }
    EXPECT_EQ(frames, row.frames) << "style " << int(row.style);
  }
}

struct MainTintRow {
  const char* what;
  int32_t mode_flag;
  int32_t count;
  uint32_t phase;
  uint32_t divisor;
  int8_t style;
  uint32_t colour;
  uint32_t intensity;
};
const MainTintRow kMainTintRows[] = {
    {"a count of 40 or more", 1, 50, 0, 1, 0, 0x801010, 180},
    {"a count below 40", 1, 10, 0, 1, 0, 0x008010, 100},
    {"no count", 1, 0, 0, 1, 0, 0x001080, 80},
    {"an even phase", 0, 0, 6, 3, 0, 0x008010, 80},
    {"an even phase in the large style", 0, 0, 6, 3, 2, 0x801010, 80},
    {"an odd phase", 0, 0, 3, 3, 2, 0x001080, 80},
    {"a phase divisor of 0", 0, 0, 3, 0, 0, 0x008010, 80},
};

TEST_P(SideDisplayTest, TheMainSpriteTakesItsColourFromTheCountOrThePhase) {
  record_->second_cycle_index = 3;
  SetWord(sym::SideOverlayBases, 40, 3);
  for (const MainTintRow& row : kMainTintRows) {
    drawn_.clear();
    Source(0, row.count, row.phase, row.mode_flag, 0);
    SetWord(sym::SidePhaseDivisor, row.divisor);
    record_->ship_type = row.style;
    Draw();
    const DrawnSprite* main = Find(419, 160);
    const DrawnSprite* overlay = Find(412, 160);
    ASSERT_TRUE(main && overlay) << row.what;
    EXPECT_EQ(main->x, kSideX);
    EXPECT_EQ(Colour(main), row.colour) << row.what;
    EXPECT_EQ(Header(main), kSpriteCommandHeader | 0x02210000u | row.intensity << 8) << row.what;
    EXPECT_EQ(Colour(overlay), row.colour) << row.what;
    EXPECT_EQ(Header(overlay),
              kSpriteCommandHeader | 0x02210000u | ((row.intensity + 16) & 0xFF) << 8)
        << row.what;
  }
  // Without a source record the phase counts as even.
  drawn_.clear();
  record_->status = 0;
  record_->ship_type = 0;
  Draw();
  EXPECT_EQ(Colour(Find(419, 160)), 0x008010u);
}

struct AnchorSpriteRow {
  uint32_t id;
  uint32_t layer;
  uint32_t mode;
  uint32_t intensity;
  uint32_t colour;  // 0x00808080: left as made
};

TEST_P(SideDisplayTest, TheFourAnchorSpritesOfEachStyleStandOnTheAnchorPoint) {
  Anchor(0x100000, 0x200000, 3, -2);
  record_->hold_gauge = 30;  // q = 2
  const struct {
    int8_t style;
    int32_t frame;  // as drawn
    std::vector<AnchorSpriteRow> sprites;
  } cases[] = {
      {0,
       20,
       {{5232, 162, 0x02210000, 30, 0x808080},
        {5216, 162, 0x06130000, 10, 0x0E1C0E},
        {5255, 219, 0x02130000, 16, 0x101C10},
        {5248, 219, 0x02130000, 20, 0x141C14}}},
      {2,
       40,
       {{5332, 219, 0x02130000, 30, 0x1E1E1E},
        {5332, 219, 0x06130000, 30, 0x1E1E1E},
        {5300, 219, 0x0A130000, 10, 0x080A0A},
        {5300, 219, 0x0E130000, 10, 0x080A0A}}},
  };
  for (const auto& row : cases) {
    drawn_.clear();
    record_->ship_type = row.style;
    record_->anchor_timer = 5;  // the frame stands still
    record_->anchor_frame = row.frame;
    Draw();
    std::vector<DrawnSprite> anchors;
    for (const DrawnSprite& s : drawn_) {
      if (s.layer == 162 || s.layer == 219) anchors.push_back(s);
    }
    ASSERT_EQ(anchors.size(), 4u) << int(row.style);
    for (size_t k = 0; k < 4; ++k) {
      const AnchorSpriteRow& want = row.sprites[k];
      EXPECT_EQ(anchors[k].id, want.id) << int(row.style) << " " << k;
      EXPECT_EQ(anchors[k].layer, want.layer);
      EXPECT_EQ(anchors[k].x, 0x130000);
      EXPECT_EQ(anchors[k].y, 0x1E0000);
      EXPECT_EQ(Peek<uint32_t>(anchors[k].entry),
                kSpriteCommandHeader | want.mode | want.intensity << 8)
          << int(row.style) << " " << k;
      EXPECT_EQ(Peek<uint32_t>(anchors[k].entry + 48), want.colour) << int(row.style) << " " << k;
    }
  }
  // The node took the anchor object's word as it was read.
  EXPECT_EQ(CellOf(record_->hit_entry)->params.copy_word.get(), 0x1234u);
}

TEST_P(SideDisplayTest, AnAnchorObjectWithoutANodeLeavesTheAnchorSpritesOut) {
  for (bool object : {true, false}) {
    drawn_.clear();
    record_->hit_entry = 0;
    if (object) {
      Anchor(0, 0, 0, 0);
      EntryAt(record_->hit_entry)->first_shape = 0;
    }
    Draw();
    for (const DrawnSprite& s : drawn_) {
      EXPECT_NE(s.layer, 162u);
      EXPECT_NE(s.layer, 219u);
    }
    EXPECT_NE(Find(419, 160), nullptr);  // the rest is drawn
    EXPECT_NE(Find(42682, 158), nullptr);
  }
}

TEST_P(SideDisplayTest, TheLevelSpritesShowTheLevelSumHeldAt63AndThePairStandsBesideTheMainSprite) {
  Source(40, 0, 0, 0, 30);
  record_->level_timer = 0;
  record_->level_period = 3;
  record_->level_frame = 15;
  record_->cycle_index = 2;
  SetWord(sym::SidePairFrames, 3, 2);
  record_->ship_parameter = 0x00445566;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Draw();
  EXPECT_EQ(record_->level_frame, 0);  // 15 wraps to 0
  EXPECT_EQ(record_->level_timer, 3);
  const DrawnSprite* level = Find(42666, 156);
  const DrawnSprite* glow = Find(42682, 158);
  ASSERT_TRUE(level && glow);
  EXPECT_EQ(Header(level), kSpriteCommandHeader | 0x02230000u | 63u << 10);
  EXPECT_EQ(Header(glow), kSpriteCommandHeader | 0x02210000u | 63u << 9);
  EXPECT_EQ(Colour(level), 0xFF8040u);

  std::vector<DrawnSprite> pair;
  for (const DrawnSprite& s : drawn_) {
    if (s.layer == 159) pair.push_back(s);
  }
  ASSERT_EQ(pair.size(), 4u);
  const uint32_t modes[] = {0x02218000, 0x02138000, 0x06218000, 0x06138000};
  const uint32_t ids[] = {43691, 43691, 43688 + 11, 43688 + 11};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(pair[k].id, ids[k]) << k;
    EXPECT_EQ(pair[k].x, k < 2 ? kSideX - 12 * 0x10000 : kSideX + 12 * 0x10000);
    EXPECT_EQ(pair[k].y, kSideY - 0x10000);
    EXPECT_EQ(Header(&pair[k]), kSpriteCommandHeader | modes[k]) << k;
    EXPECT_EQ(Colour(&pair[k]), k % 2 ? 0x00445566u : kNeutralSpriteColour) << k;
  }
  // Main and overlay, level and glow, the pair: 8 flagged sprites.
  EXPECT_EQ(FlaggedSprites(), 8u);

  // Without a level the level frame stands still; the large style's pair
  // sits higher.
  drawn_.clear();
  Source(0, 0, 0, 0, 0);
  record_->ship_type = 2;
  Draw();
  EXPECT_EQ(record_->level_frame, 0);
  EXPECT_EQ(record_->level_timer, 3);
  EXPECT_EQ(Header(Find(42666, 156)), kSpriteCommandHeader | 0x02230000u);
  EXPECT_NE(Find(43707, 159), nullptr);
  EXPECT_EQ(Find(43707, 159)->y, kSideY - 9 * 0x10000);
}

// The base display runs in the base library, where it is placed, and in the
// second character's modules, which register it unplaced; the first
// character's normal module has a display of its own.
const std::vector<const BuildDescriptor*> kBaseDisplayBuilds = {&kSelaRuzareraBuild, &kTamoRuzareraBuild};
INSTANTIATE_TEST_SUITE_P(PlacedAndUnplaced, SideDisplayTest, ::testing::ValuesIn(kBaseDisplayBuilds), BuildName);

}  // namespace
}  // namespace orvane::module
