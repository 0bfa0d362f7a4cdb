// The debug menu's value-adjust and colour-bar pages: their entries, the
// settings' bounds under the pad's repeat word, leaving with the back
// chord, what each page queues and draws, and the two-stage number format
// over the module's own text queue.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/module/services/text_queue.h"
#include "generated/module/tests/debug_page_fixture.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace debug_value_pages_tests {
namespace {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8;
constexpr uint32_t kBackChord = 0x8010;
constexpr uint32_t kGrey = 0x80808080, kLabel = 0x80804000;
constexpr uint32_t kSettingA = 10, kSettingB = 11;  // launch option bytes

using Line = DebugLine;

class DebugValuePagesTest : public DebugPageFixture<EnemyTest> {
 protected:
  DebugValuePagesTest() {
    // Table line k stands at (k, 100 + 16 k) with text 0x1000 + k.
    for (uint32_t k = 0; k < 2; ++k) TextLine(sym::ValueAdjustLabels, k);
    for (uint32_t k = 0; k < 34; ++k) TextLine(sym::ColourBarsTexts, k);
    SetWord(sym::ValueAdjustFooter, 0x2000);
  }
  void SetSettings(int8_t a, int8_t b) {
    Poke<int8_t>(Addr(sym::LaunchOptions) + kSettingA, a);
    Poke<int8_t>(Addr(sym::LaunchOptions) + kSettingB, b);
  }
  std::vector<int32_t> Settings() {
    return {Peek<int8_t>(Addr(sym::LaunchOptions) + kSettingA), Peek<int8_t>(Addr(sym::LaunchOptions) + kSettingB)};
  }
  std::vector<int32_t> Working() {
    return {Peek<int8_t>(Addr(sym::ValueAdjustWorking)), Peek<int8_t>(Addr(sym::ValueAdjustWorking) + 1)};
  }
  // A frame of the page with these repeat and held words.
  void PageFrame(uint32_t repeat = 0, uint32_t held = 0) {
    drawn_.clear();
    Frame(repeat, 0, held);
  }
};

TEST_F(DebugValuePagesTest, EnteringTheValuePageStartsFromTheStoredSettings) {
  SetSettings(-3, 5);
  Start(sym::EnterValueAdjustPage, 9);
  EXPECT_EQ(Slot(), Installed(sym::ValueAdjustPage, 9));
  EXPECT_EQ(Working(), (std::vector<int32_t>{-3, 5}));
  Start(sym::EnterColourBarsPage, 6);
  EXPECT_EQ(Slot(), Installed(sym::ColourBarsPage, 6));
}

// Down raises A and up lowers it, left raises B and right lowers it, each
// stopping at its bounds; the stored settings change only on leaving.
TEST_F(DebugValuePagesTest, TheRepeatWordMovesTheValuesWithinTheirBounds) {
  struct Case {
    int8_t a, b;
    uint32_t repeat;
    int32_t to_a, to_b;
  };
  const Case cases[] = {
      {0, 0, kDown, 1, 0},           {0, 0, kUp, -1, 0},
      {0, 0, kLeft, 0, 1},           {0, 0, kRight, 0, -1},
      {31, 7, kDown | kLeft, 31, 7}, {-15, -7, kUp | kRight, -15, -7},
      {4, 2, kUp | kDown, 4, 2},     {40, -9, kDown | kRight, 31, -7},  // out of bounds before: to the bound
      {127, 0, kDown, 31, 0},        {0, 0, 0x10, 0, 0},
  };
  for (const Case& k : cases) {
    SetSettings(k.a, k.b);
    Start(sym::EnterValueAdjustPage);
    PageFrame(k.repeat);
    EXPECT_EQ(Working(), (std::vector<int32_t>{k.to_a, k.to_b})) << k.repeat << " " << int{k.a};
    EXPECT_EQ(Settings(), (std::vector<int32_t>{k.a, k.b})) << k.repeat;
  }
}

TEST_F(DebugValuePagesTest, TheValuePageQueuesItsBackdropLabelsValuesAndFooter) {
  SetSettings(-12, 6);
  Start(sym::EnterValueAdjustPage);
  PageFrame();
  const std::vector<Line> expected = {{0, 100, 0x1000, kLabel},
                                      {1, 116, 0x1001, kLabel},
                                      {120, 104, 0, kLabel, static_cast<uint32_t>(-12), 2},
                                      {120, 120, 0, kLabel, 6, 2},
                                      {0, 296, 0x2000, kGrey}};
  EXPECT_EQ(lines_, expected);
  ASSERT_EQ(drawn_.size(), 15u * 20u);
  for (size_t n = 0; n < drawn_.size(); ++n) {
    const DrawnSprite& s = drawn_[n];
    EXPECT_EQ(s.id, 370u);
    EXPECT_EQ(s.layer, 250u);
    EXPECT_EQ(s.x, static_cast<int32_t>(n % 15) * 16 * kPx) << n;
    EXPECT_EQ(s.y, static_cast<int32_t>(n / 15) * 16 * kPx) << n;
  }
  EXPECT_EQ(Slot(), Installed(sym::ValueAdjustPage, 0));
}

// The back chord stores the values and returns to the top page on the
// page's own entry; the frame still moves the values and draws.
TEST_F(DebugValuePagesTest, LeavingTheValuePageStoresTheValues) {
  SetSettings(2, 3);
  Start(sym::EnterValueAdjustPage);
  PageFrame(kDown);
  PageFrame(kLeft, 0x8000);  // half the chord
  EXPECT_EQ(Settings(), (std::vector<int32_t>{2, 3}));
  PageFrame(kDown, kBackChord);
  EXPECT_EQ(Settings(), (std::vector<int32_t>{4, 4}));
  EXPECT_EQ(Slot(), Installed(sym::FirstMenuStep, 4));
  EXPECT_EQ(lines_.size(), 5u);
  EXPECT_EQ(drawn_.size(), 300u);
  // Coming back starts from what was stored.
  SetSettings(-1, -2);
  Start(sym::EnterValueAdjustPage);
  EXPECT_EQ(Working(), (std::vector<int32_t>{-1, -2}));
}

TEST_F(DebugValuePagesTest, TheColourBarsShadeDownTheirRows) {
  Start(sym::EnterColourBarsPage);
  PageFrame();
  ASSERT_EQ(lines_.size(), 34u);
  for (uint32_t k = 0; k < 34; ++k) {
    EXPECT_EQ(lines_[k], (Line{static_cast<int32_t>(k), static_cast<int32_t>(100 + 16 * k), 0x1000 + k, kGrey}));
  }
  struct Bar {
    int32_t x;
    uint32_t channels;
  };
  const Bar bars[] = {{56, 0x010101},  {72, 0x010101},  {104, 0x010000}, {120, 0x010000},
                      {136, 0x000100}, {152, 0x000100}, {168, 0x000001}, {184, 0x000001}};
  ASSERT_EQ(drawn_.size(), 8u * 32u);
  for (size_t n = 0; n < drawn_.size(); ++n) {
    const DrawnSprite& s = drawn_[n];
    const Bar& bar = bars[n / 32];
    const uint32_t k = n % 32;
    EXPECT_EQ(s.id, 371u);
    EXPECT_EQ(s.layer, 250u);
    EXPECT_EQ(s.x, bar.x * kPx) << n;
    EXPECT_EQ(s.y, (280 - 8 * static_cast<int32_t>(k)) * kPx) << n;
    EXPECT_EQ(Colour(s), (128 - 4 * k) * bar.channels) << n;
  }
  EXPECT_EQ(Slot(), Installed(sym::ColourBarsPage, 0));
  PageFrame(0, kBackChord);
  EXPECT_EQ(Slot(), Installed(sym::FirstMenuStep, 3));
  EXPECT_EQ(drawn_.size(), 256u);
}

// Tiles are placed by their corner; one that got no entry is skipped and
// the others are still drawn.
TEST_F(DebugValuePagesTest, TilesArePlacedByTheirCornerAndMissingOnesSkipped) {
  uint32_t calls = 0;
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this, &calls](PPCContext& c, uint8_t*) {
    DrawnSprite s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                  static_cast<uint32_t>(c.r6), 0};
    if (calls++ % 2 == 0) {
      s.entry = Alloc(52);
      Poke<int32_t>(s.entry + 12, s.x);
      Poke<int32_t>(s.entry + 16, s.y);
      Poke<uint32_t>(s.entry + 48, kEntryColour);
    }
    drawn_.push_back(s);
    c.r3 = s.entry;
  });
  struct Page {
    CodeSymbol entry;
    size_t tiles;
  };
  for (const Page& page : {Page{sym::EnterValueAdjustPage, 300}, Page{sym::EnterColourBarsPage, 256}}) {
    Start(page.entry);
    PageFrame();
    for (const DrawnSprite& s : drawn_) {
      if (s.entry == 0) continue;
      EXPECT_EQ(Peek<int32_t>(s.entry + 4), s.x);
      EXPECT_EQ(Peek<int32_t>(s.entry + 8), s.y);
    }
    EXPECT_EQ(drawn_.size(), page.tiles);
  }
}

// With the module's own queue: the format from the image prints the width
// into the value's format; whatever the image's format makes of it, the
// line is at most 39 characters and a NUL.
TEST_F(DebugValuePagesTest, TheValuesPrintInTheModulesFormatWithinTheDebugLine) {
  UseModuleRoutine(sym::QueueDebugText);
  UseModuleRoutine(sym::QueueFormattedText);
  Call(sym::CreateTextQueue);
  const uint32_t label = Alloc(4);
  for (uint32_t k = 0; k < 2; ++k) Poke<uint32_t>(Addr(sym::ValueAdjustLabels) + 12 * k + 8, label);
  SetWord(sym::ValueAdjustFooter, label);
  struct Case {
    std::string format;
    int8_t a;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"%%%dd", -12, "-12"},
      {"%%%dd", 5, " 5"},
      {"%%4%dd", 7, std::string(39, ' ')},  // "%42d": cut to the line
      {"%%%dd%%s", 7, ""},                  // a format that takes more than integers
  };
  for (const Case& k : cases) {
    SetText(sym::NumberFormatText, k.format);
    SetSettings(k.a, 0);
    Start(sym::EnterValueAdjustPage);
    const uint32_t queue = WordAt(sym::TextQueueBuffer);
    std::memset(HostOf(queue), 0, 100 * sizeof(TextEntry));
    PageFrame();
    // The labels take entries 0 and 1, A's value entry 2.
    const TextEntry& entry = *reinterpret_cast<const TextEntry*>(HostOf(queue + 2 * sizeof(TextEntry)));
    EXPECT_EQ(std::string(entry.text), k.text) << k.format;
    EXPECT_EQ(entry.x.get(), 120);
    EXPECT_EQ(entry.y.get(), 104);
    EXPECT_EQ(entry.style.get(), kLabel);
  }
}

}  // namespace
}  // namespace debug_value_pages_tests
}  // namespace orvane::module
