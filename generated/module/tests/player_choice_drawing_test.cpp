#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/module/tests/player_choice_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kMirror = 0x04000000, kBlend = 0x02210000, kBlendB = 0x02230000;

uint32_t Blend(int32_t alpha) { return 0x11000000 | kBlend | (static_cast<uint32_t>(alpha) & 0xFF) << 8; }

class PlayerChoiceDrawingTest : public PlayerChoiceTest {
 protected:
  explicit PlayerChoiceDrawingTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : PlayerChoiceTest(build) {
    // Tile n of a portrait lies at (n mod 7, -(n mod 5)) pixels.
    for (const auto& [tiles, count] : {std::pair{sym::ChoicePortraitTilesA, 236u}, {sym::ChoicePortraitTilesB, 182u}}) {
      for (uint32_t n = 0; n < count; ++n) {
        Poke<int16_t>(Addr(tiles) + 4 * n, static_cast<int16_t>(n % 7));
        Poke<int16_t>(Addr(tiles) + 4 * n + 2, static_cast<int16_t>(-static_cast<int32_t>(n % 5)));
      }
    }
  }
  int32_t SineAt(int32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, static_cast<uint32_t>(a) & 511)); }
  int32_t Slide(uint32_t k, uint32_t field) { return Peek<int32_t>(W() + kSlides + 36 * k + field); }
  // The window origin while no offsets play.
  int32_t Ox() { return Slide(2, 20); }
  int32_t Oy() { return Slide(2, 24); }
  void SetKind(uint32_t player, uint8_t kind) { Poke<uint8_t>(Block(player) + 8, kind); }
  const Drawn* First(uint32_t id) {
    for (const Drawn& d : drawn_) {
      if (d.id == id) return &d;
    }
    return nullptr;
  }
};

TEST_F(PlayerChoiceDrawingTest, BeforeTheSlideInOnlyTheHeaderIsDrawn) {
  SetActive(0, true);
  Init(1);
  for (int frame = 1; frame <= 33; ++frame) {
    SCOPED_TRACE(frame);
    const uint32_t blended = BlendedCount();
    Frame();
    ASSERT_EQ(drawn_.size(), 9u);
    EXPECT_EQ(BlendedCount(), blended + 6);
  }
  const struct {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, flags, colour;
  } header[] = {
      {0x164B, 108, 274, 0xEC, 0x11000000 | kBlendB | 64 << 8, 0},
      {0x164B, 107, 275, 0xEC, 0x11000000 | kBlendB | 72 << 8, 0},
      {0x164B, 106, 276, 0xEC, 0x11000000 | kBlendB | 80 << 8, 0},
      {0x164B, 105, 277, 0xEC, 0x11000000 | kBlendB | 88 << 8, 0},
      {0x164B, 96, 286, 0xF1, 0x11000000, kEntryColour},
      {0x1EFC, 98, 286, 0xF2, 0x11000000 | kBlendB | 132 << 8, kEntryColour},
      {0x164C, 119, 16, 0xF1, 0x11000000, kEntryColour},
      {0x164D, 120, 16, 0xF1, 0x11000000, kEntryColour},
      {0x1EE2, 120, 12, 0xF2, 0x11000000 | kBlendB | 132 << 8, kEntryColour},
  };
  for (size_t k = 0; k < std::size(header); ++k) {
    SCOPED_TRACE(k);
    const Drawn& d = drawn_[k];
    EXPECT_EQ(d.id, header[k].id);
    EXPECT_EQ(d.x, header[k].x * kPixel);
    EXPECT_EQ(d.y, header[k].y * kPixel);
    EXPECT_EQ(d.layer, header[k].layer);
    EXPECT_EQ(Flags(d), header[k].flags);
    EXPECT_EQ(Colour(d), header[k].colour);
  }
}

// The windows by the player's kind; the inactive side shows its neutral
// window with no portrait and no entry boxes.
TEST_F(PlayerChoiceDrawingTest, WindowsFollowTheActivePlayersKind) {
  struct Case {
    uint8_t kind;
    uint32_t portrait_first, portrait_tiles;
    int32_t tile_dx;
    uint32_t column_first;
    int32_t column_x;
    bool column_mirrored;
    uint32_t box_id;
  };
  for (const Case& k : {Case{0, 0x17DA, 236, 8, 0x1E89, 52, false, 0x1EE5},
                        Case{1, 0x16CC, 182, 0, 0x1EB5, 48, true, 0x1E5A}}) {
    SCOPED_TRACE(k.kind);
    SetActive(0, true);
    SetActive(1, false);
    SetKind(0, k.kind);
    Init(1);
    Frames(40);
    // Player 0's portrait, grey, at its slide; none of player 1's.
    uint32_t tiles = 0;
    for (const Drawn& d : drawn_) {
      if (d.id >= k.portrait_first && d.id < k.portrait_first + k.portrait_tiles) ++tiles;
    }
    EXPECT_EQ(tiles, k.portrait_tiles);
    const Drawn* tile = First(k.portrait_first + 12);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->x, 24 * kPixel + Slide(0, 20) + (12 % 7 + k.tile_dx) * kPixel);
    EXPECT_EQ(tile->y, 164 * kPixel + Slide(0, 24) - (12 % 5) * kPixel);
    EXPECT_EQ(tile->layer, 0xECu);
    EXPECT_EQ(Colour(*tile), 0x606060u);
    // Player 0's active window: its first column, then its frame.
    const Drawn* column = First(k.column_first + 3);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->x, Slide(3, 20) + k.column_x * kPixel);
    EXPECT_EQ(column->y, Slide(3, 24) + (192 - 24) * kPixel);
    EXPECT_EQ(column->layer, 0xEDu);
    EXPECT_EQ((Flags(*column) & kMirror) != 0, k.column_mirrored);
    // Player 1's neutral window: its first column unmirrored at rest, its
    // seventh frame piece at the window origin.
    const Drawn* neutral = First(0x1ECA);
    ASSERT_NE(neutral, nullptr);
    EXPECT_EQ(neutral->x, Slide(3, 20) + 188 * kPixel);
    EXPECT_EQ(neutral->layer, 0xECu);
    EXPECT_EQ(Flags(*neutral), 0x11000000u);
    const Drawn* corner = First(0x1EF5);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->x, Ox() + 180 * kPixel);
    EXPECT_EQ(corner->y, Oy() + 128 * kPixel);
    // The entry boxes are player 0's only: entry 0's rising highlight (six
    // cross-fades so far) at half, entry 1's at 0.
    const std::vector<Drawn> boxes = DrawnWithId(k.box_id);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].x, Ox() + 64 * kPixel);
    EXPECT_EQ(boxes[0].y, Oy() + 180 * kPixel);
    EXPECT_EQ(Flags(boxes[0]), Blend(48 / 2));
    EXPECT_EQ(Flags(boxes[1]), Blend(0));
    const int32_t box_level = SineAt(72) / 128 + 32;
    const Drawn* blink = First(k.kind == 0 ? 0x1EE4 : 0x1E59);
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(Flags(*blink), Blend(48 * (255 - box_level) / 255));
    EXPECT_EQ(Peek<int32_t>(W() + kHighlights), 56);
  }
}

TEST_F(PlayerChoiceDrawingTest, AWindowFlashesWhiteOverItsActiveLook) {
  SetActive(0, true);
  SetActive(1, true);
  Init(2);
  Frames(40);
  Poke<int32_t>(W() + kFlashes + 4, 200);
  Frame();
  // The right window's flash: its neutral pieces once more, white, blended
  // with the lowered flash, its columns and frame on the active layers.
  const std::vector<Drawn> columns = DrawnWithId(0x1ECA);
  ASSERT_EQ(columns.size(), 1u);  // only the flash: both windows are active
  EXPECT_EQ(Colour(columns[0]), 0xFFFFFFu);
  EXPECT_EQ(Flags(columns[0]), Blend(192));
  EXPECT_EQ(columns[0].layer, 0xEDu);
  // The left window's flash has gone out.
  EXPECT_EQ(Peek<int32_t>(W() + kFlashes), 0);
  const std::vector<Drawn> corner = DrawnWithId(0x1EF5);
  ASSERT_EQ(corner.size(), 1u);
  EXPECT_EQ(corner[0].layer, 0xEEu);
  EXPECT_EQ(Colour(corner[0]), 0xFFFFFFu);
}

TEST_F(PlayerChoiceDrawingTest, TakenEntriesEchoTheirMarkerWithTheFrameCounter) {
  struct Case {
    uint32_t counter;
    int32_t distances[4], alphas[4];
  };
  SetActive(0, true);
  SetActive(1, true);
  Init(2);
  Frames(40);
  for (const Case& k : {Case{0, {0, 2, 4, 6}, {79, 68, 57, 47}}, Case{13, {13, 15, 1, 3}, {10, 0, 73, 63}},
                        Case{29, {13, 15, 1, 3}, {10, 0, 73, 63}}}) {
    SCOPED_TRACE(k.counter);
    SetWord(sym::StageFrameCounter, k.counter);
    Frame();
    // Both players on entry 0: one taken marker, entry 1 at rest.
    ASSERT_EQ(DrawnWithId(0x1EFA).size(), 1u);
    EXPECT_EQ(DrawnWithId(0x1EEF).size(), 0u);
    ASSERT_NE(First(0x1EED), nullptr);
    EXPECT_EQ(First(0x1EEE)->x, Ox() + 123 * kPixel);
    size_t at = static_cast<size_t>(First(0x1EFA) - drawn_.data()) + 1;
    for (uint32_t e = 0; e < 4; ++e) {
      for (int32_t side : {-1, 1}) {
        for (uint32_t id : {0x1EF7u, 0x1EFBu}) {
          const Drawn& d = drawn_[at++];
          EXPECT_EQ(d.id, id);
          EXPECT_EQ(d.x, Ox() + (119 + side * k.distances[e]) * kPixel);
          EXPECT_EQ(d.y, Oy() + 232 * kPixel);
          EXPECT_EQ(d.layer, 0xF1u);
          EXPECT_EQ(Flags(d), Blend(k.alphas[e]));
        }
      }
    }
    EXPECT_EQ(drawn_[at].id, 0x1EFBu);
    EXPECT_EQ(Flags(drawn_[at]), Blend(255));
    EXPECT_EQ(drawn_[at + 1].id, 0x1EF7u);
    EXPECT_EQ(Flags(drawn_[at + 1]), 0x11000000u);
  }
}

TEST_F(PlayerChoiceDrawingTest, CursorsFlashAndLeaveFadingTrails) {
  SetActive(0, true);
  Init(1);
  Frames(60);
  // Player 0 has just entered: its cursor, then its flash at full.
  const int32_t x = PlayerField(0, kCursorX), y = PlayerField(0, kCursorY);
  const int32_t glow = 255 - (SineAt(6 + 64) / 64 + 64);
  const struct {
    uint32_t id;
    int32_t dx, dy;
    uint32_t layer, flags;
  } cursor[] = {
      {0x1EE8, -16, -27, 0xEF, 0x11000000},     {0x1EEA, -20, -24, 0xEF, 0x11000000},
      {0x1EE3, 0, 0, 0xEF, 0x11000000},         {0x1EEC, 28, 12, 0xF0, Blend(glow)},
      {0x1EE8, -16, -27, 0xEF, Blend(255)},     {0x1EEA, -20, -24, 0xEF, Blend(255)},
      {0x1EE3, 0, 0, 0xEF, Blend(255)},         {0x1EEC, 28, 12, 0xF0, Blend(255)},
      {0x1EF6, -4, 8, 0xEF, Blend(255)},
  };
  ASSERT_GE(drawn_.size(), std::size(cursor));
  const size_t first = drawn_.size() - std::size(cursor);
  for (size_t k = 0; k < std::size(cursor); ++k) {
    SCOPED_TRACE(k);
    const Drawn& d = drawn_[first + k];
    EXPECT_EQ(d.id, cursor[k].id);
    EXPECT_EQ(d.x, x + cursor[k].dx * kPixel);
    EXPECT_EQ(d.y, y + cursor[k].dy * kPixel);
    EXPECT_EQ(d.layer, cursor[k].layer);
    EXPECT_EQ(Flags(d), cursor[k].flags);
  }
  // A move leaves a trail a frame, each fading by 32 from the frame it is
  // left in.
  Frames(3);
  SetPad(0, 0x02, 0);
  Frame();
  SetPad(0, 0, 0);
  Frame();
  std::vector<int32_t> alphas;
  for (const Drawn& d : drawn_) {
    if (d.layer == 0xF0 && d.id == 0x1EE3) alphas.push_back(static_cast<int32_t>(Flags(d) >> 8 & 0xFF));
  }
  EXPECT_EQ(alphas, (std::vector<int32_t>{191, 223}));
  EXPECT_EQ(Peek<int32_t>(W() + kTrails + 4), 0);
  EXPECT_EQ(Peek<int32_t>(W() + kTrails + 16 + 12), PlayerField(0, kCursorY) - kPixel);
}

TEST_F(PlayerChoiceDrawingTest, AFullSpriteListLeavesTheStatesRunning) {
  SetActive(0, true);
  Init(1);
  refuse_drawing_ = true;
  const uint32_t blended = BlendedCount();
  Frames(64);
  EXPECT_EQ(BlendedCount(), blended);
  EXPECT_EQ(Field(kState), 4);
  EXPECT_EQ(PlayerField(0, kPlayerState), 4);
}

// A row per library: the stage screens' sprite ids move by the library's shift.
class PlayerChoiceDrawingBuildTest : public PlayerChoiceDrawingTest,
                                     public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PlayerChoiceDrawingBuildTest() : PlayerChoiceDrawingTest(*GetParam()) {}
};

TEST_P(PlayerChoiceDrawingBuildTest, ShiftsItsSpriteIds) {
  const int32_t shift = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild ? 16
                        : GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild
                            ? -2
                            : 0;
  Frame();
  ASSERT_EQ(drawn_.size(), 9u);
  EXPECT_EQ(drawn_[0].id, static_cast<uint32_t>(0x164B + shift));
  EXPECT_EQ(drawn_[5].id, static_cast<uint32_t>(0x1EFC + shift));
  EXPECT_EQ(drawn_[8].id, static_cast<uint32_t>(0x1EE2 + shift));
}

INSTANTIATE_TEST_SUITE_P(Builds, PlayerChoiceDrawingBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
