#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Work-area offsets.
constexpr uint32_t kPiecesStart = 12, kSlideSide = 40, kSpiralStep = 120, kSlideStep = 128;
constexpr uint32_t kPieces = 0x124, kPanels = 0x2FC, kTrail = 0x374, kEffects = 0xD6C, kFlashes = 0x116C;
constexpr uint32_t kSharedWord = 0x216C;

struct Panel {
  uint32_t state;
  uint32_t angle;
  int32_t scale, speed, steps, x, y;
  bool operator==(const Panel&) const = default;
};

// The selection screen's work area and a sine table whose entry a is a, so
// that s(a) = a and c(a) = (a + 128) mod 512.
class SelectionPiecesTest : public ModuleTest {
 protected:
  SelectionPiecesTest() {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, i, i);
  }
  uint32_t W() { return Addr(sym::SelectionScreenWork); }
  void Set(uint32_t offset, int32_t v) { Poke<int32_t>(W() + offset, v); }
  int32_t Get(uint32_t offset) { return Peek<int32_t>(W() + offset); }
  uint32_t PanelAt(uint32_t j) { return kPanels + 40 * j; }
  Panel PanelState(uint32_t j) {
    const uint32_t p = PanelAt(j);
    return {static_cast<uint32_t>(Get(p)), static_cast<uint32_t>(Get(p + 12)), Get(p + 20), Get(p + 8),
            Get(p + 24),                   Get(p + 32),                        Get(p + 36)};
  }
  void StartPanel(uint32_t j, uint32_t state) {
    for (uint32_t i = 0; i < 10; ++i) Set(PanelAt(j) + 4 * i, 0x5555);
    Set(PanelAt(j), static_cast<int32_t>(state));
  }
  void Slide() { Call(sym::StepInOutSlides); }
  void Spiral() { Call(sym::StepSpiralPieces); }
  uint32_t PieceAt(uint32_t k) { return kPieces + 40 * k; }
};

TEST_F(SelectionPiecesTest, EachStartSetsItsPanelUpAndTakesTheFirstStep) {
  struct Case {
    uint32_t state, side;
    Panel after;
  };
  // Step 16: four steps of a slide. A slide-in starts wound out by the sum
  // of its speeds and takes its first step back at once; a slide-out starts
  // at rest with its speed still 0.
  const std::vector<Case> cases = {
      {1, 0, {2, 256, 68, 48, 0x5555, -65536, -(160 << 14) - 384 * 64 * 4}},
      {3, 0, {4, 384, 124, 16, 3, 0, 0}},
      {3, 1, {4, 128, 124, 16, 3, 0, 0}},
      {5, 0, {6, 384, 68, 48, 0x5555, 384 * 160 * 8 - 384 * 64 * 8, 0}},
      {5, 1, {6, 128, 68, 48, 0x5555, 128 * 96 * 8, 256 * 96 * 8}},
      {7, 1, {8, 256, 124, 16, 3, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state * 10 + k.side);
    Set(kSlideStep, 16);
    Set(kSlideSide, static_cast<int32_t>(k.side));
    StartPanel(1, k.state);
    Slide();
    EXPECT_EQ(PanelState(1), k.after);
    EXPECT_EQ(Get(PanelAt(1) + 4), 255);
  }
}

TEST_F(SelectionPiecesTest, SlidesEndAtRestOrWhereTheyLeft) {
  Set(kSlideStep, 16);
  Set(kSlideSide, 1);
  // In: back to offset 0 as the speed runs out, growing to at most 128.
  StartPanel(0, 1);
  for (int i = 0; i < 3; ++i) Slide();
  EXPECT_EQ(PanelState(0).state, 2u);
  Slide();
  EXPECT_EQ(PanelState(0), (Panel{0, 256, 80, 0, 0x5555, 0, 0}));
  // Out: the offsets stay where the last step left them.
  StartPanel(2, 3);
  std::vector<int32_t> scales;
  for (int i = 0; i < 4; ++i) {
    Slide();
    scales.push_back(PanelState(2).scale);
  }
  EXPECT_EQ(scales, (std::vector<int32_t>{124, 120, 116, 112}));
  EXPECT_EQ(PanelState(2), (Panel{0, 128, 112, 0, 0, 128 * 96 * 8, 256 * 96 * 8}));
  // The scale's bounds.
  struct Case {
    uint32_t state;
    int32_t scale, after;
  };
  for (const Case& k : {Case{2, 126, 128}, Case{6, 128, 128}, Case{4, 66, 64}, Case{8, 64, 64}}) {
    StartPanel(0, k.state);
    Set(PanelAt(0) + 20, k.scale);
    Set(PanelAt(0) + 8, 100);
    Set(PanelAt(0) + 24, 100);
    Slide();
    EXPECT_EQ(PanelState(0).scale, k.after) << k.state;
  }
}

TEST_F(SelectionPiecesTest, AStepOfZeroEndsSlidesAtOnce) {
  Set(kSlideStep, 0);
  for (uint32_t state : {1u, 3u, 5u, 7u}) {
    StartPanel(0, state);
    Slide();
    EXPECT_EQ(PanelState(0).state, 0u) << state;
    EXPECT_EQ(PanelState(0).speed, 0) << state;
  }
  // Idle panels and states past 8 are left alone.
  for (uint32_t state : {0u, 9u}) {
    StartPanel(1, state);
    Slide();
    EXPECT_EQ(PanelState(1), (Panel{state, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555, 0x5555}));
  }
}

TEST_F(SelectionPiecesTest, AnySlideActiveLooksAtAllThreePanels) {
  struct Case {
    uint32_t states[3];
    uint32_t active;
  };
  for (const Case& k : {Case{{0, 0, 0}, 0}, Case{{0, 0, 4}, 1}, Case{{7, 0, 0}, 1}, Case{{0, 9, 0}, 1}}) {
    for (uint32_t j = 0; j < 3; ++j) Set(PanelAt(j), static_cast<int32_t>(k.states[j]));
    EXPECT_EQ(Call<uint32_t>(sym::AnySlideActive), k.active);
  }
}

TEST_F(SelectionPiecesTest, PiecesWaitForTheStartThenSpiralInLeavingATrail) {
  Set(kSpiralStep, 4);
  for (uint32_t k = 1; k < 10; ++k) Set(PieceAt(k), 3);
  Set(PieceAt(0) + 4, 2);
  // No start yet: the countdown stands.
  Set(kPiecesStart, 0);
  Spiral();
  EXPECT_EQ(Get(PieceAt(0) + 4), 2);
  Set(kPiecesStart, 1);
  Spiral();
  EXPECT_EQ(Get(PieceAt(0)), 0);
  Spiral();
  EXPECT_EQ(Get(PieceAt(0)), 1);
  Set(PieceAt(0), 3);
  // Piece 3 at angle 0 (s = 0, c = 128), radius 10: three steps of 4.
  const uint32_t p = PieceAt(3);
  Set(p, 1);
  Set(p + 16, 10);
  Set(p + 12, 7);
  Spiral();
  EXPECT_EQ(Get(p + 28), -2560);
  EXPECT_EQ(Get(p + 24), 0);
  EXPECT_EQ(Get(p + 8), 16);
  EXPECT_EQ(Get(p + 16), 6);
  Spiral();
  Spiral();
  // Arrived: at rest, spin and fade 255, settling.
  EXPECT_EQ(Get(p), 2);
  EXPECT_EQ(Get(p + 8), 255);
  EXPECT_EQ(Get(p + 12), 255);
  EXPECT_EQ(Get(p + 16), 0);
  EXPECT_EQ(Get(p + 28), 0);
  // One trail entry per spiralling piece and frame, the arrival included.
  struct Entry {
    int32_t spin, piece, x, y;
  };
  const std::vector<Entry> trail = {{16, 3, 0, -2560}, {32, 3, 0, -2560 - 1536}, {255, 3, 0, 0}, {0, 0, 0, 0}};
  for (uint32_t t = 0; t < trail.size(); ++t) {
    const uint32_t e = kTrail + 16 * t;
    EXPECT_EQ(Get(e), trail[t].spin) << t;
    EXPECT_EQ(Get(e + 4), trail[t].piece) << t;
    EXPECT_EQ(Get(e + 8), trail[t].x) << t;
    EXPECT_EQ(Get(e + 12), trail[t].y) << t;
  }
  // Settling: 16 frames until the settle speeds reach -2.0 and 2.0.
  for (int i = 0; i < 15; ++i) Spiral();
  EXPECT_EQ(Get(p), 2);
  Spiral();
  EXPECT_EQ(Get(p), 3);
  EXPECT_EQ(Get(p + 32), -0x20000);
  EXPECT_EQ(Get(p + 36), 0x20000);
  EXPECT_EQ(Get(p + 12), 255 - 64);
}

TEST_F(SelectionPiecesTest, AFullTrailRecordsNothing) {
  for (uint32_t t = 0; t < 150; ++t) Set(kTrail + 16 * t, -1);
  Set(kTrail + 16 * 149 + 4, 9);
  Set(kSpiralStep, 1);
  Set(PieceAt(8), 1);
  Set(PieceAt(8) + 16, 5);
  Spiral();
  EXPECT_EQ(Get(PieceAt(8) + 16), 4);
  EXPECT_EQ(Get(kTrail + 16 * 149 + 4), 9);
  // With the last entry free again, that one is taken.
  Set(kTrail + 16 * 149, 0);
  Spiral();
  EXPECT_EQ(Get(kTrail + 16 * 149), 8);
  EXPECT_EQ(Get(kTrail + 16 * 149 + 4), 8);
}

TEST_F(SelectionPiecesTest, EffectsAndFlashesTakeTheFirstFreeRecord) {
  struct Case {
    uint32_t kind;
    std::vector<uint32_t> words;  // the record taken, +0 to +28
  };
  const uint32_t old = 0xEEEEEEEE;
  const std::vector<Case> cases = {
      {0, {1, 0, 64, 3, 4, 1, 2, 5}},
      {3, {1, 3, 0, 3, 4, 1, 2, 5}},
      {5, {1, 5, 255, 3, 4, 1, 2, 5}},
      // A kind past 5 takes the record but keeps its previous values.
      {6, {1, 6, old, old, old, old, old, old}},
  };
  for (const Case& k : cases) {
    for (uint32_t i = 0; i < 32 * 8; ++i) Poke<uint32_t>(W() + kEffects + 4 * i, old);
    Set(kEffects, 1);
    Set(kEffects + 32, 0);
    Call(sym::AddScreenEffect, k.kind, 1u, 2u, 3u, 4u, 5u);
    for (uint32_t i = 0; i < 8; ++i) {
      EXPECT_EQ(Peek<uint32_t>(W() + kEffects + 32 + 4 * i), k.words[i]) << k.kind << ":" << i;
    }
    EXPECT_EQ(Peek<uint32_t>(W() + kEffects + 4), old);
  }
  // A full pool takes nothing.
  for (uint32_t e = 0; e < 32; ++e) Set(kEffects + 32 * e, 1);
  Call(sym::AddScreenEffect, 0u, 1u, 2u, 3u, 4u, 5u);
  EXPECT_EQ(Peek<uint32_t>(W() + kEffects + 32 * 31 + 8), old);

  for (uint32_t e = 0; e < 128; ++e) Set(kFlashes + 32 * e, e < 127 ? 1 : 0);
  Call(sym::AddGridFlash, 48u << 16, 80u << 16, 4u, 20u);
  const std::vector<uint32_t> flash = {1, 6, 255, 4, 20, 48u << 16, 80u << 16, 0};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<uint32_t>(W() + kFlashes + 32 * 127 + 4 * i), flash[i]) << i;
  Set(kFlashes + 32 * 127 + 12, 77);
  Call(sym::AddGridFlash, 1u, 2u, 3u, 4u);
  EXPECT_EQ(Get(kFlashes + 32 * 127 + 12), 77);
}

TEST_F(SelectionPiecesTest, TheSharedWordIsSwapped) {
  Set(kSharedWord, 41);
  EXPECT_EQ(Call<uint32_t>(sym::ExchangeSubProcessWord, 7u), 41u);
  EXPECT_EQ(Call<uint32_t>(sym::ExchangeSubProcessWord, 9u), 7u);
  EXPECT_EQ(Get(kSharedWord), 9);
}

}  // namespace
}  // namespace orvane::module
