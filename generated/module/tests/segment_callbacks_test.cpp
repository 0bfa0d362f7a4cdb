/*
 * Checks the segment state's player and tile-layer callbacks by writing raw words into module
 * memory, calling one routine and reading the words back. The fixture holds two player records and
 * one segment state, which the tests reach both by raw offset and as a typed block. No frame runs
 * here, so the inputs a routine needs are put in place before its call.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCallbackSeed = 0x0BADF00D;
constexpr int32_t kOne = 0x10000;

// Player records of the base layout (x at +64, own movement at +72 and
// +76) and the segment state with its player callbacks switched on.
class SegmentCallbackTest : public ModuleTest {
 protected:
  SegmentCallbackTest() {
    SetWord(sym::RandomSeed, kCallbackSeed);
    for (uint32_t k = 0; k < 2; ++k) {
      players_[k] = Alloc(256);
      Poke<int8_t>(players_[k] + 1, static_cast<int8_t>(k));
      // Lies between x at +64 and the movement at +72, so a store to x that is too wide would
      // change this marker.
      Poke<uint32_t>(players_[k] + 68, 0x6868u);
    }
    Poke<uint32_t>(Segment() + 36, 1);
  }
  uint32_t Segment() { return Addr(sym::SegmentState); }
  StageControlBlock& State() { return *gp<StageControlBlock>(Segment()); }
  void SetPlayer(uint32_t k, int32_t x, int32_t move_x, int32_t move_y) {
    Poke<int32_t>(players_[k] + 64, x);
    Poke<int32_t>(players_[k] + 72, move_x);
    Poke<int32_t>(players_[k] + 76, move_y);
  }
  int32_t X(uint32_t k) { return Peek<int32_t>(players_[k] + 64); }
  uint32_t players_[2] = {};
};

TEST_F(SegmentCallbackTest, DriftPushesARestingPlayerWithinTheEdges) {
  struct Case {
    const char* name;
    uint32_t player;
    uint32_t enable;
    int32_t x, move_x, move_y;
    uint32_t delay;
    int32_t shift;
    int32_t x_after;
    uint32_t delay_after;
    uint16_t edge;
  };
  // The new x is x minus the shift, held to 8.0 .. 232.0: 10 - 4 = 6 becomes 8, and 230 + 4 = 234
  // becomes 232, both raising the edge flag. A waiting delay counts down instead of letting the
  // player move; movement on either axis, or the switch being off, leaves the delay at 1.
  const Case cases[] = {
      {"Pushed", 0, 1, 100 * kOne, 0, 0, 0, kOne, 99 * kOne, 0, 0},
      {"StopsAtTheLeftEdge", 1, 1, 10 * kOne, 0, 0, 0, 4 * kOne, 8 * kOne, 0, 1},
      {"StopsAtTheRightEdge", 0, 1, 230 * kOne, 0, 0, 0, -4 * kOne, 232 * kOne, 0, 1},
      {"AtTheEdgeCounts", 1, 1, 8 * kOne, 0, 0, 0, 0, 8 * kOne, 0, 1},
      {"WaitsOutItsDelay", 1, 1, 100 * kOne, 0, 0, 2, kOne, 100 * kOne, 1, 0},
      {"MovingPlayerIsHeld", 0, 1, 100 * kOne, 0, -3, 0, kOne, 100 * kOne, 1, 0},
      {"MovingAcrossIsHeld", 1, 1, 100 * kOne, 5, 0, 0, kOne, 100 * kOne, 1, 0},
      {"SwitchedOff", 0, 0, 100 * kOne, 0, 0, 0, kOne, 100 * kOne, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    State().toggle_flag = k.enable;
    State().shift = k.shift;
    // Cleared for each case, so that a 1 left by an earlier clamped case cannot pass for this
    // one's.
    State().edge_flag = 0;
    State().player_delay[k.player] = k.delay;
    State().player_delay[1 - k.player] = 77;
    SetPlayer(k.player, k.x, k.move_x, k.move_y);
    Call(sym::DriftPlayerWithSegment, players_[k.player], Segment());
    EXPECT_EQ(X(k.player), k.x_after);
    EXPECT_EQ(State().player_delay[k.player].get(), k.delay_after);
    EXPECT_EQ(State().player_delay[1 - k.player].get(), 77u);
    EXPECT_EQ(State().edge_flag.get(), k.edge);
    EXPECT_EQ(Peek<uint32_t>(players_[k.player] + 68), 0x6868u);
  }
}

// The delay words are two; a record whose number byte is neither player
// touches neither of them nor the record.
TEST_F(SegmentCallbackTest, DriftIgnoresARecordOfNoPlayer) {
  // The byte is signed, so both sides are tried: 2 is one past the delay words and -1 would index
  // in front of them.
  for (const int8_t number : {int8_t{2}, int8_t{-1}}) {
    Poke<int8_t>(players_[0] + 1, number);
    SetPlayer(0, 100 * kOne, 0, 0);
    State().shift = kOne;
    State().player_delay[0] = 0;
    State().player_delay[1] = 0;
    State().offset = 0x1234;
    Call(sym::DriftPlayerWithSegment, players_[0], Segment());
    EXPECT_EQ(X(0), 100 * kOne);
    EXPECT_EQ(State().player_delay[0].get(), 0u);
    EXPECT_EQ(State().player_delay[1].get(), 0u);
    EXPECT_EQ(State().offset.get(), 0x1234);
  }
}

TEST_F(SegmentCallbackTest, PeakKeepsTheStrongestMove) {
  struct Case {
    uint32_t enable;
    int32_t peak, move, peak_after;
  };
  // Moves are compared by size and stored with their sign; a tie such as 5 against -5 keeps the
  // old peak. In the last row INT32_MIN has no positive int32_t counterpart, yet its size of 2^31
  // must still beat INT32_MAX.
  const Case cases[] = {
      {1, 5, -5, 5}, {1, 5, -6, -6}, {1, 0, 3, 3}, {1, 0, 0, 0}, {1, -7, 2, -7}, {0, 0, 9, 0},
      {1, INT32_MIN, INT32_MAX, INT32_MIN},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.peak << " " << k.move);
    State().toggle_flag = k.enable;
    State().peak_move = k.peak;
    SetPlayer(1, 50 * kOne, k.move, 0);
    Call(sym::TrackPeakPlayerMove, players_[1], Segment());
    EXPECT_EQ(State().peak_move.get(), k.peak_after);
  }
}

TEST_F(SegmentCallbackTest, TileLayerDrawsItsWindowWithItsTint) {
  RegisterRoutine(ThisImage(), sym::DrawTileLayer);
  // Layer records start 64 bytes into the state and take 212 bytes each, so this is record 2, at
  // +488.
  const uint32_t layer = Segment() + 64 + 212 * 2;
  Poke<uint32_t>(layer + 4, 2);
  Poke<uint32_t>(layer + 176, 0x00405060);
  Call(sym::DrawItemTileLayer, layer);
  const auto draws = CallsOf(sym::DrawTileLayer);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].r[0], 2u);
  EXPECT_EQ(draws[0].r[1], 32u);
  EXPECT_EQ(draws[0].r[2], 0x00405060u);
}

}  // namespace
}  // namespace orvane::module
