/*
 * Plays the player choice screen on guest memory and compares the sprites it asks for with tables
 * of ids, places, layers, flags and colours. A test marks players active, calls Init, runs frames
 * and then reads drawn_, which holds the last frame's sprites in drawing order. ExpectWindow walks
 * a whole window in that order from one WindowLook, while the tests check portraits, boxes,
 * markers, cursors and trails themselves. Expected places are measured from the slides' current
 * values in the work area, so they are worked out after the frame has run.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/module/tests/player_choice_fixture.h"

namespace orvane::module {
namespace {

// Flag bits ORed onto the flags a sprite entry starts with. The two blend values differ in bit
// 0x00020000, so a sprite drawn with one does not pass for the other.
constexpr uint32_t kMirror = 0x04000000, kBlend = 0x02210000, kBlendB = 0x02230000;

// The alpha goes in bits 8 to 15, so Blend(200) is 0x1321C800. The mask matters because some
// callers pass a negative level: -32 becomes 0xE0 and leaves the bits above it alone.
uint32_t Blend(int32_t alpha) { return 0x11000000 | kBlend | (static_cast<uint32_t>(alpha) & 0xFF) << 8; }
// The mirror bit is clear in 0x11000000 and in both blend values, so it can be ORed on without
// disturbing them.
uint32_t Mirrored(bool mirrored) { return mirrored ? kMirror : 0; }

// A window as the screen's tables give it: its two text columns (first id,
// x beside the column's slide, mirrored), then its frame pieces about the
// window origin.
struct ColumnLook {
  // Sprite n of a column has id first + n. The first column runs 21 ids and the second 23, so a
  // second column from 0x1E5B ends at 0x1E71, and the next run starts at 0x1E72.
  uint32_t first;
  // In whole pixels; ExpectWindow multiplies by kPixel before adding the slide's position, which
  // counts 0x10000 to the pixel.
  int32_t x;
  bool mirrored;
};
struct FrameLook {
  uint32_t id;
  int32_t x, y;
  bool mirrored;
};
// The order of frames is part of the look: ExpectWindow wants the pieces in this order, straight
// after both columns.
struct WindowLook {
  ColumnLook columns[2];
  std::vector<FrameLook> frames;
};
// Both neutral windows use the same ids and are told apart by place and mirroring: the first
// column stands at 52 here and at 188 on the right.
const WindowLook kLeftNeutral{{{0x1ECA, 52, true}, {0x1E5B, 40, true}},
                              {{0x1EF6, 64, 180, true},
                               {0x1EF6, 64, 86, true},
                               {0x1EF2, 64, 176, false},
                               {0x1EF2, 64, 80, false},
                               {0x1EF4, 80, 224, true},
                               {0x1EF4, 80, 128, true},
                               {0x1EF5, 48, 128, false}}};
// The two sides are not plain mirror images: 0x1EE1 and 0x1EE0 are unmirrored in both kind 0
// windows while 0x1EF2 and 0x1EE6 turn over, so each side needs its own table.
const WindowLook kLeftKind0{{{0x1E89, 52, false}, {0x1E72, 36, false}},
                            {{0x1EE1, 64, 180, false},
                             {0x1EE0, 64, 86, false},
                             {0x1EF2, 64, 176, false},
                             {0x1EF2, 64, 80, false},
                             {0x1EE6, 80, 224, false},
                             {0x1EE6, 80, 128, false}}};
const WindowLook kLeftOther{{{0x1EB5, 48, true}, {0x1E9E, 36, true}},
                            {{0x1E56, 64, 180, false},
                             {0x1E55, 64, 84, false},
                             {0x1EF3, 64, 176, true},
                             {0x1EF3, 64, 80, true},
                             {0x1E58, 80, 222, true},
                             {0x1E58, 80, 126, true}}};
const WindowLook kRightNeutral{{{0x1ECA, 188, false}, {0x1E5B, 204, false}},
                               {{0x1EF6, 176, 180, false},
                                {0x1EF6, 176, 84, false},
                                {0x1EF3, 176, 176, false},
                                {0x1EF3, 176, 80, false},
                                {0x1EF4, 160, 224, false},
                                {0x1EF4, 160, 128, false},
                                {0x1EF5, 180, 128, false}}};
const WindowLook kRightKind0{{{0x1E89, 188, true}, {0x1E72, 204, true}},
                             {{0x1EE1, 176, 180, false},
                              {0x1EE0, 176, 86, false},
                              {0x1EF2, 176, 176, true},
                              {0x1EF2, 176, 80, true},
                              {0x1EE6, 160, 224, true},
                              {0x1EE6, 160, 128, true}}};
const WindowLook kRightOther{{{0x1EB5, 188, false}, {0x1E9E, 204, false}},
                             {{0x1E56, 176, 180, false},
                              {0x1E55, 176, 84, false},
                              {0x1EF3, 176, 176, false},
                              {0x1EF3, 176, 80, false},
                              {0x1E58, 160, 222, false},
                              {0x1E58, 160, 126, false}}};

// Adds the portrait tile tables and the window check to the base set-up. The tables are written in
// the constructor so that they are in place before a test body runs, both for the default library
// and for one the build suite passes in.
class PlayerChoiceDrawingTest : public PlayerChoiceTest {
 protected:
  explicit PlayerChoiceDrawingTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : PlayerChoiceTest(build) {
    // Tile n of a portrait lies at (n mod 7, -(n mod 5)) pixels.
    for (const auto& [tiles, count] : {std::pair{sym::ChoicePortraitTilesA, 236u}, {sym::ChoicePortraitTilesB, 182u}}) {
      // Each tile takes 4 bytes, a signed 16-bit x and then y. Tile 12 gets (5, -2), which the
      // portrait test relies on. The periods 7 and 5 give neighbouring tiles different places, so
      // a tile index that is off by one shows.
      for (uint32_t n = 0; n < count; ++n) {
        Poke<int16_t>(Addr(tiles) + 4 * n, static_cast<int16_t>(n % 7));
        Poke<int16_t>(Addr(tiles) + 4 * n + 2, static_cast<int16_t>(-static_cast<int32_t>(n % 5)));
      }
    }
  }
  // The angle wraps at 512 in both directions: -1 reads entry 511 and 520 reads entry 8. The word
  // is taken as signed because half of the turn is negative.
  int32_t SineAt(int32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, static_cast<uint32_t>(a) & 511)); }
  // Slides are 36 bytes apart, with x at byte 20 and y at byte 24. Slides 0 and 1 carry the
  // portraits, 2 the window frames, and 3 and 4 the two text columns.
  int32_t Slide(uint32_t k, uint32_t field) { return Peek<int32_t>(W() + kSlides + 36 * k + field); }
  // The window origin while no offsets play.
  int32_t Ox() { return Slide(2, 20); }
  int32_t Oy() { return Slide(2, 24); }
  void SetKind(uint32_t player, uint8_t kind) { Poke<uint8_t>(Block(player) + 8, kind); }
  // Gives the first match in drawing order, or null when the id was not drawn. The pointer goes
  // into drawn_, so it is stale once another frame runs.
  const Drawn* First(uint32_t id) {
    for (const Drawn& d : drawn_) {
      if (d.id == id) return &d;
    }
    return nullptr;
  }
  // Checks a window's pieces in order from its first column's first sprite:
  // 21 and 23 column sprites rising 8 pixels from their tops, then the
  // frame; at rest, or (flash non-zero) white and blended with the flash.
  void ExpectWindow(const WindowLook& look, uint32_t column_layer, uint32_t frame_layer, int32_t flash = 0) {
    // A piece at rest must have exactly the starting flags and colour plus its mirror bit, so a
    // leftover flash fails here. Since 0 means at rest, a blend at alpha 0 can't be checked
    // through this helper.
    const auto looks = [&](const Drawn& d, uint32_t id, int32_t x, int32_t y, uint32_t layer, bool mirrored) {
      EXPECT_EQ(d.id, id);
      EXPECT_EQ(d.x, x);
      EXPECT_EQ(d.y, y);
      EXPECT_EQ(d.layer, layer);
      EXPECT_EQ(Flags(d), (flash != 0 ? Blend(flash) : 0x11000000u) | Mirrored(mirrored));
      EXPECT_EQ(Colour(d), flash != 0 ? 0xFFFFFFu : kEntryColour);
    };
    // The start is sought by id and x together, because the two neutral windows share their ids.
    // Slide 3 is added since the first column travels apart from the frame.
    const int32_t first_x = Slide(3, 20) + look.columns[0].x * kPixel;
    size_t at = 0;
    while (at < drawn_.size() && (drawn_[at].id != look.columns[0].first || drawn_[at].x != first_x)) ++at;
    // When the start is not found, at equals drawn_.size() and this fails before an index runs
    // past the end. A failure leaves this helper only; the calling test goes on.
    ASSERT_LE(at + 21 + 23 + look.frames.size(), drawn_.size());
    // Both columns end level: the first goes from 192 to 192 - 8 * 20 = 32, the second from 208 to
    // 208 - 8 * 22 = 32.
    const struct {
      uint32_t count, slide;
      int32_t top;
    } places[2] = {{21, 3, 192}, {23, 4, 208}};
    for (uint32_t k = 0; k < 2; ++k) {
      const ColumnLook& column = look.columns[k];
      for (uint32_t n = 0; n < places[k].count; ++n) {
        SCOPED_TRACE(column.first + n);
        looks(drawn_[at++], column.first + n, Slide(places[k].slide, 20) + column.x * kPixel,
              Slide(places[k].slide, 24) + (places[k].top - 8 * static_cast<int32_t>(n)) * kPixel, column_layer,
              column.mirrored);
      }
    }
    // The index carries on from the columns, so nothing may be drawn between the second column and
    // the frame. The frame hangs on slide 2, not on the columns' slides.
    for (const FrameLook& frame : look.frames) {
      SCOPED_TRACE(frame.id);
      looks(drawn_[at++], frame.id, Ox() + frame.x * kPixel, Oy() + frame.y * kPixel, frame_layer, frame.mirrored);
    }
  }
};

TEST_F(PlayerChoiceDrawingTest, BeforeTheSlideInOnlyTheHeaderIsDrawn) {
  SetActive(0, true);
  Init(1);
  // Frame 33 is the last one the screen spends in state 1; the timeline test sees state 2 at frame
  // 34.
  for (int frame = 1; frame <= 33; ++frame) {
    SCOPED_TRACE(frame);
    // The tally keeps running across frames, so it is read anew before each one. The 6 are the
    // kBlendB rows of the table below.
    const uint32_t blended = BlendedCount();
    Frame();
    ASSERT_EQ(drawn_.size(), 9u);
    EXPECT_EQ(BlendedCount(), blended + 6);
  }
  // Rows are in drawing order. The first four are black copies of 0x164B, each one pixel lower in
  // x and one higher in y than the last, with alpha rising by 8 from 64 to 88; the plain 0x164B
  // follows them. The shift binds before the OR, so the first row's flags are 0x13234000.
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

// The windows by the active player's side and kind; the inactive side
// shows its neutral window with no portrait and no entry boxes.
TEST_F(PlayerChoiceDrawingTest, WindowsFollowTheActivePlayersKind) {
  // The box and its blink share box_x. The heights of both boxes and of the first blink are the
  // same in every row, so only the second blink's height is listed.
  struct Case {
    uint32_t player;
    uint8_t kind;
    uint32_t portrait_first, portrait_tiles;
    int32_t portrait_x, tile_dx, tile_dy;
    const WindowLook* active;
    const WindowLook* other_side;
    uint32_t box_id, blink0_id, blink1_id;
    int32_t box_x, blink1_y;
  };
  // The rows share one fixture, so each sets both active flags and calls Init again; otherwise the
  // player of the row before would still be active.
  for (const Case& k : {Case{0, 0, 0x17DA, 236, 24, 8, 0, &kLeftKind0, &kRightNeutral, 0x1EE5, 0x1EE4, 0x1EDF, 64, 80},
                        Case{0, 1, 0x16CC, 182, 24, 0, 0, &kLeftOther, &kRightNeutral, 0x1E5A, 0x1E59, 0x1E54, 64, 84},
                        Case{1, 0, 0x17DA, 236, 192, 8, 0, &kRightKind0, &kLeftNeutral, 0x1EE5, 0x1EE4, 0x1EDF, 176, 81},
                        Case{1, 1, 0x16CC, 182, 192, 0, 4, &kRightOther, &kLeftNeutral, 0x1E5A, 0x1E59, 0x1E54, 176,
                             84}}) {
    SCOPED_TRACE(testing::Message() << "player " << k.player << " kind " << int{k.kind});
    const uint32_t i = k.player;
    SetActive(i, true);
    SetActive(1 - i, false);
    SetKind(i, k.kind);
    Init(1);
    // Frame 40 falls in screen state 2, which lasts from 34 to 57: the windows are drawn but the
    // player's own state is still 0, so no cursor is expected.
    Frames(40);
    // The player's portrait, grey, at its slide; none of the other side's.
    uint32_t tiles = 0;
    for (const Drawn& d : drawn_) {
      if (d.id >= k.portrait_first && d.id < k.portrait_first + k.portrait_tiles) ++tiles;
    }
    EXPECT_EQ(tiles, k.portrait_tiles);
    // Tile 12 is off zero in both directions. In the first row it lies at 24 + 5 + 8 = 37 and 164
    // + 0 - 2 = 162 pixels, plus slide 0.
    const Drawn* tile = First(k.portrait_first + 12);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->x, k.portrait_x * kPixel + Slide(i, 20) + (12 % 7 + k.tile_dx) * kPixel);
    EXPECT_EQ(tile->y, 164 * kPixel + Slide(i, 24) + (k.tile_dy - 12 % 5) * kPixel);
    EXPECT_EQ(tile->layer, 0xECu);
    EXPECT_EQ(Colour(*tile), 0x606060u);
    // The player's active window, and the other side's neutral one.
    ExpectWindow(*k.active, 0xED, 0xEE);
    ExpectWindow(*k.other_side, 0xEC, 0xEC);
    // The entry boxes are the player's only: entry 0's rising highlight (six
    // cross-fades so far) at half, entry 1's at 0; the right window's boxes
    // are mirrored, their blinks not.
    const uint32_t box_mirror = Mirrored(i == 1);
    const std::vector<Drawn> boxes = DrawnWithId(k.box_id);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].x, Ox() + k.box_x * kPixel);
    EXPECT_EQ(boxes[0].y, Oy() + 180 * kPixel);
    EXPECT_EQ(boxes[0].layer, 0xEEu);
    // The highlight is drawn before it is raised: this frame uses 48, while the stored value
    // checked at the end of the row is already 56, the seventh step of 8 since frame 34.
    EXPECT_EQ(Flags(boxes[0]), Blend(48 / 2) | box_mirror);
    EXPECT_EQ(boxes[1].y, Oy() + 84 * kPixel);
    EXPECT_EQ(Flags(boxes[1]), Blend(0) | box_mirror);
    // Player 1's angle is 16 entries ahead of player 0's. Entry 72 of the synthetic table is
    // 50660, so the level is 50660 / 128 + 32 = 427. The blink is then 48 * (255 - 427) / 255 =
    // -32, of which Blend keeps the byte 0xE0.
    const int32_t box_level = SineAt(i == 0 ? 72 : 88) / 128 + 32;
    const Drawn* blink = First(k.blink0_id);
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->x, Ox() + k.box_x * kPixel);
    EXPECT_EQ(blink->y, Oy() + 176 * kPixel);
    EXPECT_EQ(Flags(*blink), Blend(48 * (255 - box_level) / 255));
    const Drawn* blink1 = First(k.blink1_id);
    ASSERT_NE(blink1, nullptr);
    EXPECT_EQ(blink1->y, Oy() + k.blink1_y * kPixel);
    EXPECT_EQ(Flags(*blink1), Blend(0));
    EXPECT_EQ(Peek<int32_t>(W() + kHighlights + 4 * i), 56);
  }
}

TEST_F(PlayerChoiceDrawingTest, AWindowFlashesWhiteOverItsActiveLook) {
  struct Case {
    uint32_t side;
    const WindowLook* look;
  };
  // With both players active neither window shows its neutral look, so a neutral piece found here
  // comes from the flash.
  for (const Case& k : {Case{1, &kRightNeutral}, Case{0, &kLeftNeutral}}) {
    SCOPED_TRACE(k.side);
    SetActive(0, true);
    SetActive(1, true);
    Init(2);
    Frames(40);
    // Set by hand just before a single frame, which lowers the flash by 8 before drawing with it:
    // 200 gives the 192 checked below.
    Poke<int32_t>(W() + kFlashes + 4 * k.side, 200);
    Frame();
    // The window's flash: its neutral pieces once more, white, blended with
    // the lowered flash (mirrored where the piece is), its columns and frame
    // on the active layers.
    const std::vector<Drawn> columns = DrawnWithId(0x1ECA);
    ASSERT_EQ(columns.size(), 1u);  // only the flash: both windows are active
    EXPECT_EQ(Colour(columns[0]), 0xFFFFFFu);
    EXPECT_EQ(Flags(columns[0]), Blend(192) | Mirrored(k.side == 0));
    EXPECT_EQ(columns[0].layer, 0xEDu);
    // The other window's flash has gone out.
    EXPECT_EQ(Peek<int32_t>(W() + kFlashes + 4 * (1 - k.side)), 0);
    // Among the window looks 0x1EF5 is found in the neutral ones alone, as their last piece, so
    // one copy on layer 0xEE shows that the flash reaches the end of the frame.
    const std::vector<Drawn> corner = DrawnWithId(0x1EF5);
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(corner[0].layer, 0xEEu);
    EXPECT_EQ(Colour(corner[0]), 0xFFFFFFu);
    ExpectWindow(*k.look, 0xED, 0xEE, 192);
  }
}

TEST_F(PlayerChoiceDrawingTest, TakenEntriesEchoTheirMarkerWithTheFrameCounter) {
  // The distances are (counter + 2 * e) mod 16 for echo e, so 13 gives 13, 15, 1 and 3, and 29
  // gives the same again. The alphas fit 79 * (15 - distance) / 15 rounded down: distance 2 gives
  // 68 and distance 15 gives 0.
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
    // The echoes come straight after the taken marker. Four echoes, two sides and two ids make 16
    // sprites, after which the index rests on the closing pair. At distance 0 both sides land on x
    // 119 and are still drawn twice.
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

// A row per player and kind: the cursor's pieces (the fourth is its glow),
// the sprite its flash adds, and the trail it leaves.
TEST_F(PlayerChoiceDrawingTest, CursorsFlashAndLeaveFadingTrails) {
  struct Piece {
    uint32_t id;
    int32_t dx, dy;
    bool mirrored;
  };
  struct Case {
    uint32_t player;
    uint8_t kind;
    Piece pieces[4];
    Piece flash;
    // Equals player + 2 * kind, which gives 0, 2, 1 and 3 for the four rows.
    int32_t trail_kind;
    uint32_t trail_id;
    bool trail_mirrored;
  };
  for (const Case& k : {
           Case{0, 0,
                {{0x1EE8, -16, -27, false}, {0x1EEA, -20, -24, false}, {0x1EE3, 0, 0, false}, {0x1EEC, 28, 12, false}},
                {0x1EF6, -4, 8, false}, 0, 0x1EE3, false},
           Case{0, 1,
                {{0x1EE9, -18, -22, true}, {0x1EEA, -20, -24, false}, {0x1E57, 0, -2, true}, {0x1EE7, 28, 12, true}},
                {0x1EF6, -4, 8, true}, 2, 0x1E57, true},
           Case{1, 0,
                {{0x1EE8, 16, -27, true}, {0x1EEB, 19, -26, false}, {0x1EE3, 0, 0, true}, {0x1EEC, -28, 12, true}},
                {0x1EF6, 4, 8, true}, 1, 0x1EE3, true},
           Case{1, 1,
                {{0x1EE9, 14, -22, false}, {0x1EEB, 19, -26, false}, {0x1E57, 0, -2, false}, {0x1EE7, -28, 12, false}},
                {0x1EF6, 4, 8, false}, 3, 0x1E57, false},
       }) {
    SCOPED_TRACE(testing::Message() << "player " << k.player << " kind " << int{k.kind});
    const uint32_t i = k.player;
    SetActive(i, true);
    SetActive(1 - i, false);
    SetKind(i, k.kind);
    Init(1);
    Frames(60);
    // The player has just entered: its cursor, then its flash at full.
    const int32_t x = PlayerField(i, kCursorX), y = PlayerField(i, kCursorY);
    // The glow's angle is 70 for player 0 and 86 for player 1. Entry 70 of the synthetic table
    // over 64 is 775, so the glow is 255 - (775 + 64) = -584, and Blend keeps its low byte 0xB8.
    const int32_t glow = 255 - (SineAt(6 + (i == 0 ? 64 : 80)) / 64 + 64);
    struct Expected {
      Piece piece;
      uint32_t layer, flags;
    };
    // Nine sprites in all: the four pieces as they are, the same four under the flash, and the
    // flash's own sprite.
    std::vector<Expected> cursor;
    for (uint32_t n = 0; n < 4; ++n) {
      const Piece& p = k.pieces[n];
      cursor.push_back({p, n == 3 ? 0xF0u : 0xEFu, (n == 3 ? Blend(glow) : 0x11000000u) | Mirrored(p.mirrored)});
    }
    // In this second pass the glow piece also takes the flash's 255 and not its own level.
    for (uint32_t n = 0; n < 4; ++n) {
      const Piece& p = k.pieces[n];
      cursor.push_back({p, n == 3 ? 0xF0u : 0xEFu, Blend(255) | Mirrored(p.mirrored)});
    }
    cursor.push_back({k.flash, 0xEF, Blend(255) | Mirrored(k.flash.mirrored)});
    ASSERT_GE(drawn_.size(), cursor.size());
    // The cursor is the last thing drawn, so its sprites are matched against the end of the list
    // and those before it need not be counted.
    const size_t first = drawn_.size() - cursor.size();
    for (size_t n = 0; n < cursor.size(); ++n) {
      SCOPED_TRACE(n);
      const Drawn& d = drawn_[first + n];
      EXPECT_EQ(d.id, cursor[n].piece.id);
      EXPECT_EQ(d.x, x + cursor[n].piece.dx * kPixel);
      EXPECT_EQ(d.y, y + cursor[n].piece.dy * kPixel);
      EXPECT_EQ(d.layer, cursor[n].layer);
      EXPECT_EQ(Flags(d), cursor[n].flags);
    }
    // A move leaves a trail a frame, each fading by 32 from the frame it is
    // left in.
    Frames(3);
    // Both players are steered with pad 0, since the rows leave the pad number in byte 1 of the
    // player's block alone. Three frames after frame 60 the player is in state 4, and down is then
    // held for a single frame.
    SetPad(0, 0x02, 0);
    Frame();
    SetPad(0, 0, 0);
    Frame();
    std::vector<int32_t> alphas;
    for (const Drawn& d : drawn_) {
      // The cursor draws the trail's id too, but on layer 0xEF; the layer test keeps it out of the
      // list.
      if (d.layer != 0xF0 || d.id != k.trail_id) continue;
      const int32_t alpha = static_cast<int32_t>(Flags(d) >> 8 & 0xFF);
      EXPECT_EQ(Flags(d), Blend(alpha) | Mirrored(k.trail_mirrored));
      alphas.push_back(alpha);
    }
    // Oldest first: the trail of the move's first frame has faded twice, 255 - 2 * 32 = 191, and
    // the newer one once, to 223.
    EXPECT_EQ(alphas, (std::vector<int32_t>{191, 223}));
    EXPECT_EQ(Peek<int32_t>(W() + kTrails + 4), k.trail_kind);
    // Trails are 16 bytes apart, so this is the word at byte 12 of the second one, which lies a
    // pixel off the cursor in y.
    EXPECT_EQ(Peek<int32_t>(W() + kTrails + 16 + 12), PlayerField(i, kCursorY) - kPixel);
  }
}

TEST_F(PlayerChoiceDrawingTest, AFullSpriteListLeavesTheStatesRunning) {
  SetActive(0, true);
  Init(1);
  // From here the drawing double answers 0 and records nothing. A refused sprite must not raise
  // the blended tally, while the screen and the player still reach state 4, as they do by frame 63
  // of the timeline.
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
  // The library has to be handed down at construction, because the base constructors already look
  // up addresses and write to them.
  PlayerChoiceDrawingBuildTest() : PlayerChoiceDrawingTest(*GetParam()) {}
};

TEST_P(PlayerChoiceDrawingBuildTest, ShiftsItsSpriteIds) {
  // A shift of 16 turns 0x164B into 0x165B, and -2 turns it into 0x1649. Both libraries of a pair
  // share their shift.
  const int32_t shift = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild ? 16
                        : GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild
                            ? -2
                            : 0;
  // Runs without Init, since three of the libraries do not register that routine; the first frame
  // draws the nine header sprites all the same.
  Frame();
  ASSERT_EQ(drawn_.size(), 9u);
  EXPECT_EQ(drawn_[0].id, static_cast<uint32_t>(0x164B + shift));
  EXPECT_EQ(drawn_[5].id, static_cast<uint32_t>(0x1EFC + shift));
  EXPECT_EQ(drawn_[8].id, static_cast<uint32_t>(0x1EE2 + shift));
}

INSTANTIATE_TEST_SUITE_P(Builds, PlayerChoiceDrawingBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
