/*
 * Steps two mode screens by hand through their start and frame routines and checks the block they
 * keep, their fade levels and the sprites they draw. A start routine fills ModeScreenBlock, then
 * Frame or RunToEnd calls the frame routine directly, as no scheduler runs here. The drawing
 * double hands out entries from pool_, so each ScreenFrame is read back from guest memory after
 * the call. Ending the event is only recorded, which leaves the node listed and lets a test start
 * a screen again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kKey = 9;

// One frame of a mode screen as the test sees it.
struct ScreenFrame {
  uint32_t fade_level;
  int32_t icon_level;
  uint32_t tile_mode;  // the first tile's mode word, 0 when nothing was drawn
  uint32_t icon_sprite;
  bool ended;
};

// The callback list with the screen's node second, a drawing double whose
// entries hold the position they were drawn at, and recording doubles at
// the channel flush, the host sound and the event end.
class ModeScreenTest : public ModuleTest {
 protected:
  ModeScreenTest() {
    const ListedNodes nodes = ListEventNodes(kKey, 4);
    node_ = nodes.node;
    other_node_ = nodes.other;
    Poke<uint32_t>(node_ + 12, 0x1234);
    // One frame draws 80 tiles and the icon, so 81 entries of 52 bytes hold it. Frame empties
    // entries_ first, which makes each frame reuse the pool from its start.
    pool_ = Alloc(52 * 81);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r6)});
      uint32_t entry = 0;
      if (!draw_fails_) {
        entry = pool_ + 52 * static_cast<uint32_t>(entries_.size());
        // These values mark an untouched entry: where a test finds something other than 0x777 at
        // +4 or 0x808080 at +48, the screen itself wrote it.
        Poke<uint32_t>(entry, 0x11000000);
        Poke<uint32_t>(entry + 4, 0x777);
        Poke<uint32_t>(entry + 12, static_cast<uint32_t>(ctx.r4));
        Poke<uint32_t>(entry + 16, static_cast<uint32_t>(ctx.r5));
        Poke<uint32_t>(entry + 48, 0x808080);
      }
      entries_.push_back(entry);
      ctx.r3 = entry;
    });
    for (CodeSymbol symbol : {sym::SendChannelLoop, sym::RequestHostSound, sym::EndEventByKey}) {
      RegisterRoutine(ThisImage(), symbol);
    }
  }
  // Word 0 of the block holds the start routine's argument, so the indices here count from the
  // word after it.
  uint32_t BlockWord(uint32_t index) { return WordAt(sym::ModeScreenBlock, 1 + index); }
  ScreenFrame Frame(CodeSymbol routine) {
    drawn_.clear();
    entries_.clear();
    // Recorded calls pile up until ClearCalls, so the end shows as a rise in this count during the
    // one call.
    const size_t ends = CallsTo(Addr(sym::EndEventByKey));
    Call(routine, kKey);
    ScreenFrame f{WordAt(sym::ScreenFadeWords), static_cast<int32_t>(BlockWord(9)), 0, 0,
                  CallsTo(Addr(sym::EndEventByKey)) != ends};
    if (!entries_.empty() && entries_[0]) f.tile_mode = Peek<uint32_t>(entries_[0]);
    if (!drawn_.empty()) f.icon_sprite = drawn_.back().id;
    return f;
  }
  std::vector<ScreenFrame> RunToEnd(CodeSymbol routine) {
    std::vector<ScreenFrame> frames;
    // The cap keeps a screen that never ends from hanging the test; the last frame then has ended
    // false and the caller's assertion fails.
    for (int i = 0; i < 1000; ++i) {
      frames.push_back(Frame(routine));
      if (frames.back().ended) break;
    }
    return frames;
  }

  struct Drawn {
    uint32_t id, layer;
  };
  uint32_t node_ = 0, other_node_ = 0, pool_ = 0;
  bool draw_fails_ = false;
  std::vector<Drawn> drawn_;
  std::vector<uint32_t> entries_;
};

TEST_F(ModeScreenTest, StartsFillTheBlockFlushTheChannelAndTurnTheirNode) {
  struct Case {
    CodeSymbol start, frame;
    std::vector<uint32_t> words;
  };
  const std::vector<Case> cases = {
      {sym::ModeScreenAStart, sym::ModeScreenAFrame, {0, 11, 2, 2, 0, 2, 2, 0, 0, 0, 0}},
      {sym::ModeScreenBStart, sym::ModeScreenBFrame, {0, 11, 2, 2, 11, 2, 2, 48, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    // The filler proves that the start writes the zeros of the table too, instead of finding them
    // there.
    for (uint32_t i = 0; i < 12; ++i) SetWord(sym::ModeScreenBlock, 0xAAAA, i);
    ClearCalls();
    Poke<uint32_t>(node_ + 12, 0x1234);
    Call(k.start, kKey, 0x884F67C8u);
    EXPECT_EQ(WordAt(sym::ModeScreenBlock), 0x884F67C8u);
    for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(BlockWord(i), k.words[i]) << i;
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].address, Addr(sym::SendChannelLoop));
    EXPECT_EQ(calls()[1].address, Addr(sym::RequestHostSound));
    EXPECT_EQ(calls()[1].r[0], Addr(sym::ModeScreenSound));
    EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(k.frame));
    EXPECT_EQ(Peek<uint32_t>(other_node_ + 12), 0u);
  }
  // Without a node of its key, no node changes.
  Poke<uint32_t>(node_ + 12, 0x1234);
  Call(sym::ModeScreenAStart, 77u, 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(other_node_ + 12), 0u);
}

TEST_F(ModeScreenTest, ScreenAHoldsThreeHundredThirtySevenFramesAndFadesOutOverThirtyThree) {
  Call(sym::ModeScreenAStart, kKey, 0u);
  const std::vector<ScreenFrame> f = RunToEnd(sym::ModeScreenAFrame);
  ASSERT_TRUE(f.back().ended);
  // The tiles are at level 255 from the first frame.
  EXPECT_EQ(f[0].tile_mode, 0x11000000u | 0x0223FF00u);
  EXPECT_EQ(f[0].fade_level, 0u);
  // Eleven steps of 3 frames raise the icon: 10, 20 ... 100, then 255.
  std::vector<int32_t> levels;
  size_t full = 0;
  for (size_t i = 1; i < f.size() && full == 0; ++i) {
    if (f[i].icon_level != f[i - 1].icon_level) levels.push_back(f[i].icon_level);
    if (f[i].icon_level == 255) full = i;
  }
  EXPECT_EQ(levels, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 255}));
  EXPECT_EQ(full, 33u);
  size_t first_fade = 0;
  for (size_t i = full; i < f.size() && first_fade == 0; ++i) {
    if (f[i].icon_level < 255) first_fade = i;
  }
  // One frame of state 2, then the hold of 337 frames whose last is the
  // first fade step.
  EXPECT_EQ(first_fade - full, 1u + 337u);
  const size_t end = f.size() - 1;
  // The fade moves 7 a frame: after 33 steps it stands at 231 and the icon at 255 - 231 = 24. The
  // ending frame then goes straight to 255, so the end does not wait for the icon to reach 0.
  EXPECT_EQ(end - first_fade, 33u);
  EXPECT_EQ(f[end - 1].icon_level, 24);
  EXPECT_EQ(f[end - 1].fade_level, 231u);
  EXPECT_EQ(f[first_fade].fade_level, 7u);
  // The ending frame draws nothing and leaves the fade at full.
  EXPECT_EQ(f[end].tile_mode, 0u);
  EXPECT_EQ(f[end].icon_sprite, 0u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords), 255u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 1), 0u);
  EXPECT_EQ(WordAt(sym::ScreenFadeWords, 2), 248u);
  EXPECT_EQ(CallsTo(Addr(sym::EndEventByKey)), 1u);
}

TEST_F(ModeScreenTest, ScreenBFadesItsTilesInAndItsIconOutToNothing) {
  Call(sym::ModeScreenBStart, kKey, 0u);
  const std::vector<ScreenFrame> f = RunToEnd(sym::ModeScreenBFrame);
  ASSERT_TRUE(f.back().ended);
  EXPECT_EQ(f[0].tile_mode, 0x11000000u | 0x02230000u);
  std::vector<uint32_t> tile_levels;
  for (const ScreenFrame& frame : f) {
    // The level is bits 8 to 15 of the mode word. A drawn tile's word is nonzero even at level 0
    // because of its 0x11000000, so the test for zero leaves out just frames without tiles.
    const uint32_t level = (frame.tile_mode >> 8) & 0xFF;
    if (frame.tile_mode && (tile_levels.empty() || tile_levels.back() != level))
      tile_levels.push_back(level);
  }
  // 2, 4 and 6 over the last three steps, then 4 a frame to 255.
  std::vector<uint32_t> expected = {0, 2, 4, 6};
  // The steps of 4 run from 10 to 254; the next would be 258 and stops at 255.
  for (uint32_t level = 10; level < 255; level += 4) expected.push_back(level);
  expected.push_back(255);
  EXPECT_EQ(tile_levels, expected);
  size_t opaque = 0, first_fade = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (opaque == 0 && ((f[i].tile_mode >> 8) & 0xFF) == 255) opaque = i;
    if (opaque != 0 && first_fade == 0 && f[i].icon_level < 255) first_fade = i;
  }
  EXPECT_EQ(first_fade - opaque, 273u);
  const size_t end = f.size() - 1;
  EXPECT_EQ(end - first_fade, 33u);
  // Steps of 10 fit both levels: 25 of them take 255 to 5, and the 26th stops at 0 instead of -5.
  // The screen still runs on to its 33rd frame after that.
  EXPECT_EQ(f[first_fade + 25].icon_level, 0);
  EXPECT_EQ(f[first_fade + 24].icon_level, 5);
  EXPECT_EQ(f[first_fade + 25].fade_level, 255u);
}

TEST_F(ModeScreenTest, ScreenBIgnoresThePadsForFortyEightFrames) {
  struct Case {
    uint32_t pad;
    uint32_t buttons;
    bool leaves;
  };
  for (const Case& k : {Case{0, 0x10, true}, Case{0, 0x20, true}, Case{1, 0x40, true},
                        Case{1, 0x8000, true}, Case{0, 0x0001, false}, Case{1, 0x0F, false}}) {
    Call(sym::ModeScreenBStart, kKey, 0u);
    // Both pads are cleared, or the previous row's buttons would stay down in the other pad's
    // 88-byte record.
    for (uint32_t p = 0; p < 2; ++p) Poke<uint32_t>(Addr(sym::PadStates) + 88 * p + 4, 0);
    Poke<uint32_t>(Addr(sym::PadStates) + 88 * k.pad + 4, k.buttons);
    int ended_on = 0;
    // The buttons are down from the first call. BlockWord(7) starts at 48 for this screen, and it
    // leaves on call 49; other buttons must leave it running through all 60.
    for (int call = 1; call <= 60 && ended_on == 0; ++call) {
      const ScreenFrame f = Frame(sym::ModeScreenBFrame);
      if (f.ended) {
        ended_on = call;
        EXPECT_EQ(f.tile_mode, 0u);
        EXPECT_EQ(f.icon_sprite, 0u);
        EXPECT_EQ(WordAt(sym::ScreenFadeWords), 255u);
      }
    }
    EXPECT_EQ(ended_on, k.leaves ? 49 : 0) << k.pad << " " << k.buttons;
  }
}

TEST_F(ModeScreenTest, TheIconFrameWrapsEverySixteenSteps) {
  Call(sym::ModeScreenBStart, kKey, 0u);
  std::vector<uint32_t> sprites;
  // Twenty frames at three a sprite make six full steps and part of a seventh: 11 to 15, then 0
  // and 1 after the wrap at 16.
  for (int i = 0; i < 20; ++i) {
    const uint32_t id = Frame(sym::ModeScreenBFrame).icon_sprite;
    if (sprites.empty() || sprites.back() != id) sprites.push_back(id);
  }
  EXPECT_EQ(sprites, (std::vector<uint32_t>{5414 + 11, 5414 + 12, 5414 + 13, 5414 + 14, 5414 + 15,
                                            5414 + 0, 5414 + 1}));
  // The icon at the screen point (120, 180) on layer 242, its tiles placed
  // by their corners in an 8 by 10 grid.
  Frame(sym::ModeScreenBFrame);
  ASSERT_EQ(drawn_.size(), 81u);
  EXPECT_EQ(drawn_.back().layer, 242u);
  // Tile 9 is column 1 of row 1 in rows of eight, so both its coordinates are one tile, 0x200000.
  // Tile 79 lies in row 9.
  EXPECT_EQ(Peek<uint32_t>(entries_[9] + 4), 0x200000u);
  EXPECT_EQ(Peek<uint32_t>(entries_[9] + 8), 0x200000u);
  EXPECT_EQ(Peek<uint32_t>(entries_[79] + 16), 9u * 0x200000u);
  EXPECT_EQ(Peek<uint32_t>(entries_[9] + 48), 0u);
}

TEST_F(ModeScreenTest, SpritesThatAreNotAddedAreNotCounted) {
  Call(sym::ModeScreenAStart, kKey, 0u);
  // Starting at 3 shows that the screen adds to the tally and does not overwrite it.
  SetWord(sym::FrameTallies, 3, kFlaggedSpriteTally);
  Frame(sym::ModeScreenAFrame);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 3u + 81u);
  EXPECT_EQ(drawn_[0].layer, 241u);
  EXPECT_EQ(drawn_.back().layer, 242u);
  // From here each draw returns 0, and the tally must stay at 84.
  draw_fails_ = true;
  Frame(sym::ModeScreenAFrame);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 3u + 81u);
}

}  // namespace
}  // namespace orvane::module
