// The text page: its layout (and the stop at the last glyph record), the
// glow-in, hold and fade-out of its characters, the skip button, the end
// request, and the page that gets no block.
#include <string>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/screens/text_page.h"
#include "generated/module/tests/ranking_pages_fixture.h"

namespace orvane::module {
namespace {

class TextPageTest : public RankingPagesTest {
 protected:
  void SetPage(std::vector<std::string> lines) {
    lines.resize(kTextPageLines);
    const uint32_t table = Alloc(4 * kTextPageLines);
    for (uint32_t i = 0; i < kTextPageLines; ++i) Poke<uint32_t>(table + 4 * i, String(lines[i]));
    SetWord(sym::TextPageTable, table);
  }
  void Init() { Call(sym::InitTextPage, kKey); }
  gp<TextPageBlock> Page() { return gp<TextPageBlock>(Block()); }
  const TextGlyph& Glyph(uint32_t n) { return Page()->glyphs[n]; }
  // Frames until the page asks for its end (at most `limit`).
  int RunToEnd(int limit = 2000) {
    int frames = 0;
    while (EndRequests() == 0 && frames < limit) {
      Frame(sym::RunTextPage);
      ++frames;
    }
    return frames;
  }
};

TEST_F(TextPageTest, LaysOutLinesWithDelaysAlongAndDownThePage) {
  SetPage({"AB C", "", " D"});
  Init();

  struct Row {
    uint32_t n;
    uint8_t character;
    int32_t x, y;
    uint32_t active, state;
    int32_t fade_in, fade_out;
  };
  const Row rows[] = {
      {0, 'A', 0, 264, 1, kGlyphFadingIn, 0, 10},
      {1, 'B', 8, 264, 1, kGlyphFadingIn, 10, 11},
      {2, ' ', 16, 264, 0, kGlyphShown, 20, 12},
      {3, 'C', 24, 264, 1, kGlyphFadingIn, 20, 12},
      // Line 2: the empty line 1 takes no records, a space takes one.
      {4, ' ', 0, 228, 0, kGlyphShown, 10, 12},
      {5, 'D', 8, 228, 1, kGlyphFadingIn, 10, 12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    const TextGlyph& g = Glyph(r.n);
    EXPECT_EQ(g.character, r.character);
    EXPECT_EQ(g.x.get(), r.x * kPixel);
    EXPECT_EQ(g.y.get(), r.y * kPixel);
    EXPECT_EQ(g.active.get(), r.active);
    EXPECT_EQ(g.state.get(), r.state);
    EXPECT_EQ(g.fade_in_delay.get(), r.fade_in);
    EXPECT_EQ(g.fade_out_delay.get(), r.fade_out);
    EXPECT_EQ(g.shade.get(), 0);
    EXPECT_EQ(g.pace_a.get(), 4);
    EXPECT_EQ(g.pace_b.get(), 8);
    EXPECT_EQ(g.spread_y.get(), 30 * kPixel);
    EXPECT_EQ(g.spread_x.get(), 15 * kPixel);
    EXPECT_EQ(g.layer.get(), 400u);
  }
  EXPECT_EQ(Glyph(6).character, 0);
  EXPECT_EQ(Page()->fading_in.get(), 4);
  EXPECT_EQ(Page()->levels[1].get(), 128);
  EXPECT_EQ(Page()->word_21868.get(), 60);

  // The node's routines, each written after finding the node by its key.
  EXPECT_EQ(Peek<uint32_t>(node_ + 20), Block());
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::ReleaseNodeBlock));
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::RunTextPage));
  EXPECT_EQ(block_sizes_, std::vector<uint32_t>{21872});
}

// Pages of exactly as many bytes as glyph records, and of one more: the
// byte past the last record is not laid out and the words after the records
// stay as they were.
TEST_F(TextPageTest, StopsTheLayoutAtTheLastGlyphRecord) {
  for (const uint32_t bytes : {420u, 421u}) {
    SCOPED_TRACE(bytes);
    std::vector<std::string> lines(kTextPageLines, std::string(30, 'x'));
    lines.back().resize(30 + bytes - 420, 'y');
    SetPage(lines);
    Init();
    EXPECT_EQ(Page()->fading_in.get(), 420);
    EXPECT_EQ(Glyph(419).character, 'x');
    EXPECT_EQ(Glyph(419).active.get(), 1u);
    EXPECT_EQ(Page()->page.get(), 0);
    EXPECT_EQ(Page()->words_21848[0].get(), 0);
    EXPECT_EQ(Page()->levels[0].get(), 128);
  }
}

TEST_F(TextPageTest, AGlyphGlowsInHoldsFadesOutAndThePageEnds) {
  SetPage({"A"});
  Init();
  int frames = 0;
  while (Glyph(0).state.get() == kGlyphFadingIn && frames < 500) {
    Frame(sym::RunTextPage);
    ++frames;
  }
  // 64 frames of the shade, 31 and 20 of its paces, one to settle.
  EXPECT_EQ(frames, 64 + 31 + 20 + 1);
  EXPECT_EQ(Glyph(0).shade.get(), 128);
  EXPECT_EQ(Glyph(0).spread_y.get(), 0);
  EXPECT_EQ(Glyph(0).spread_x.get(), 0);
  // The same frame turns the page to its fade-out.
  EXPECT_EQ(Glyph(0).state.get(), kGlyphFadingOut);
  EXPECT_EQ(EndRequests(), 0u);

  // Its fade-out waits line + 10 frames, then 16 frames of 8.
  EXPECT_EQ(RunToEnd(), 10 + 16);
  EXPECT_EQ(Glyph(0).state.get(), kGlyphDone);
  EXPECT_EQ(EndRoutine(), Addr(sym::ReleaseNodeBlock));
  EXPECT_EQ(Scheduler(Guest()).stops[0].argument.get(), 0u);
  // Appended again on every frame the end holds.
  Frame(sym::RunTextPage);
  EXPECT_EQ(EndRequests(), 2u);
}

TEST_F(TextPageTest, DrawsTheTilesAndEachCharacterThreeTimes) {
  SetPage({"A"});
  Init();
  for (int i = 0; i < 30; ++i) Frame(sym::RunTextPage);
  const uint32_t before = BlendCount();
  Frame(sym::RunTextPage);
  // Frame 31: the shade is 62, the spreads have closed 31 times (to 0).
  ASSERT_EQ(drawn_.size(), 80u + 3u);
  for (uint32_t i = 0; i < 80; ++i) {
    const Drawn& tile = drawn_[i];
    EXPECT_EQ(tile.id, 368u);
    EXPECT_EQ(tile.x, static_cast<int32_t>(i % 8) * 32 * kPixel);
    EXPECT_EQ(tile.y, static_cast<int32_t>(i / 8) * 32 * kPixel);
    EXPECT_EQ(tile.layer, 1u);
    EXPECT_EQ(tile.Colour(*this), 0u);
    EXPECT_EQ(Peek<int32_t>(tile.item + 4), tile.x);
  }
  const int32_t shade = Glyph(0).shade.get();
  ASSERT_EQ(shade, 62);
  const Drawn* g = &drawn_[80];
  EXPECT_EQ(g[0].id, 'A' + 96u);
  EXPECT_EQ(g[0].x, 2 * kPixel);
  EXPECT_EQ(g[0].y, 264 * kPixel - 2 * kPixel);
  EXPECT_EQ(g[0].layer, 400u);
  EXPECT_EQ(g[0].Header(*this), 0x02230000u | ((62 / 8 * 2) << 8));
  EXPECT_EQ(g[1].layer, 500u);
  EXPECT_EQ(g[1].Header(*this), 0x02230000u | ((62 / 8 * 4) << 8));
  EXPECT_EQ(g[2].x, 0);
  EXPECT_EQ(g[2].Header(*this), 0u);
  EXPECT_EQ(g[2].Colour(*this), 62u * 0x010101u);
  EXPECT_EQ(BlendCount(), before + 2);
}

TEST_F(TextPageTest, ASpacesOnlyLineNeverHoldsThePage) {
  SetPage({"A", "   "});
  Init();
  EXPECT_EQ(RunToEnd(), 64 + 31 + 20 + 1 + 10 + 16);
}

TEST_F(TextPageTest, FadesOutOneFrameLaterPerCharacterAndLine) {
  SetPage({"AB", "C"});
  Init();
  while (Glyph(1).state.get() != kGlyphFadingOut) Frame(sym::RunTextPage);
  // Every glyph turns to its fade-out in the frame the last one settles.
  EXPECT_EQ(Glyph(0).state.get(), kGlyphFadingOut);
  EXPECT_EQ(Glyph(2).state.get(), kGlyphFadingOut);
  EXPECT_EQ(Glyph(0).fade_out_delay.get(), 10);
  EXPECT_EQ(Glyph(1).fade_out_delay.get(), 11);
  EXPECT_EQ(Glyph(2).fade_out_delay.get(), 11);
}

TEST_F(TextPageTest, TheSkipButtonEndsThePageAtOnce) {
  struct Row {
    uint32_t player, mode, flag;
  };
  for (const Row& r : {Row{0, 1, 1}, Row{1, 1, 1}, Row{0, 0, 0}, Row{1, 2, 0}}) {
    SCOPED_TRACE(r.player * 10 + r.mode);
    Scheduler(Guest()).stop_count = 0;
    SetWord(sym::PageSkipFlag, 0);
    SetWord(sym::ModeControlWord, r.mode);
    SetPage({"ABC"});
    Init();
    SetWord(sym::ScreenFadeWords, 9, 1);
    Frame(sym::RunTextPage);
    EXPECT_EQ(EndRequests(), 0u);
    SetPressed(r.player, 0x8000);
    Frame(sym::RunTextPage);
    SetPressed(r.player, 0);
    EXPECT_EQ(EndRequests(), 1u);
    EXPECT_EQ(WordAt(sym::PageSkipFlag), r.flag);
    EXPECT_EQ(WordAt(sym::ScreenFadeWords, 1), 0u);
  }
}

TEST_F(TextPageTest, APageWithoutABlockEndsItsNode) {
  SetPage({"A"});
  refuse_blocks_ = true;
  Poke<uint32_t>(node_ + 12, 0x1234);
  Init();
  EXPECT_EQ(Block(), 0u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), 0u);
  ASSERT_EQ(EndRequests(), 1u);
  EXPECT_EQ(EndRoutine(), Addr(sym::ReleaseNodeBlock));
}

TEST_F(TextPageTest, TheReleaseFreesTheBlockOnlyWhenThereIsOne) {
  for (const CodeSymbol release : {sym::ReleaseNodeBlock, sym::ReleaseNodeBlockB, sym::ReleaseNodeBlockC}) {
    ClearCalls();
    Call(release, kKey, 0u);
    EXPECT_TRUE(CallsOf(sym::FreePhysicalBlock).empty());
    Call(release, kKey, 0x40000u);
    ASSERT_EQ(CallsOf(sym::FreePhysicalBlock).size(), 1u);
    EXPECT_EQ(CallsOf(sym::FreePhysicalBlock)[0].r[0], 0x40000u);
  }
}

}  // namespace
}  // namespace orvane::module
