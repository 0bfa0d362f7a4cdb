#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "generated/module/tests/drum_choice_fixture.h"

namespace orvane::module {
namespace {

using namespace drum;

constexpr uint32_t kFlagged = 9;  // the frame tally of blended sprites
constexpr uint32_t kBase = 0x11000000;
constexpr uint32_t kDrumIds = 3000;

class DrumChoiceDrawingTest : public DrumChoiceTest {
 protected:
  explicit DrumChoiceDrawingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : DrumChoiceTest(build) {
    // Drum frame k: two sprites from id 3000 + 10k, its run at (1, 2), (3, 4);
    // frame offset k = (k, -k).
    const uint32_t run = Alloc(4);
    Poke<uint32_t>(run, 0x01020304);
    for (uint32_t k = 0; k < 32; ++k) {
      const uint32_t e = Addr(sym::DrumFrameTable) + 8 * k;
      Poke<uint32_t>(e, run);
      Poke<uint16_t>(e + 4, 2);
      Poke<uint16_t>(e + 6, static_cast<uint16_t>(kDrumIds + 10 * k));
      Poke<int8_t>(Addr(sym::DrumFrameOffsets) + 2 * k, static_cast<int8_t>(k));
      Poke<int8_t>(Addr(sym::DrumFrameOffsets) + 2 * k + 1, static_cast<int8_t>(-static_cast<int32_t>(k)));
    }
    SetActive(0, true);
    SetActive(1, true);
  }
  // The drawn sprites of one id, in order.
  std::vector<Drawn> Of(uint32_t id) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.id == id) out.push_back(d);
    }
    return out;
  }
  uint32_t Header(const Drawn& d) { return Peek<uint32_t>(d.entry); }
  uint32_t Colour(const Drawn& d) { return Peek<uint32_t>(d.entry + 48); }
  uint32_t Shifted(uint32_t id) { return id + static_cast<uint32_t>(Build().stage_screen_sprite_shift); }
  size_t DrumSprites() const {
    return static_cast<size_t>(std::count_if(drawn_.begin(), drawn_.end(), [](const Drawn& d) {
      return d.id >= kDrumIds && d.id < kDrumIds + 320;
    }));
  }
};

TEST_F(DrumChoiceDrawingTest, WhatEachStateDraws) {
  struct Case {
    int32_t state;
    bool panels, intro;
    size_t drum_sprites;  // main drum, flash and glow (or the intro drum)
  };
  for (const Case& k : {Case{0, false, true, 2}, Case{3, true, true, 2}, Case{4, true, false, 6},
                        Case{8, true, false, 4}, Case{10, false, false, 4}}) {
    SCOPED_TRACE(k.state);
    Init();
    SetField(kState, k.state);
    SetField(kTimer, 50);
    SetField(kSlide, 100 * 65536);
    SetField(kFlash, k.state == 4 ? 255 : 0);
    random_values_ = {70, 20};
    Frame();
    EXPECT_EQ(CallsOf(sym::QueueDeferredCall).size(), k.panels ? 1u : 0u);
    if (k.panels) {
      const auto queued = CallsOf(sym::QueueDeferredCall);
      const auto& r = queued[0].r;
      EXPECT_EQ(r[0], Addr(sym::DrawDrumChoicePanels));
      EXPECT_EQ(r[1], game_);
      EXPECT_EQ(r[2], 237u);
    }
    EXPECT_EQ(CallsOf(sym::StartEffectRecord).size(), k.intro ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::RandomInt).size(), k.intro ? 2u : 0u);
    EXPECT_EQ(DrumSprites(), k.drum_sprites);
  }
}

TEST_F(DrumChoiceDrawingTest, TheIntroSparkAndDrumFrame) {
  Init();
  SetField(kState, 3);
  SetField(kSlide, 100 * 65536);
  SetField(kIntroAngle, 5 * 16 + 3);
  SetField(kIntroAlpha, 0x1F6);  // only the low byte is the alpha
  random_values_ = {70, 20};
  Frame();
  const auto random = CallsOf(sym::RandomInt);
  ASSERT_EQ(random.size(), 2u);
  EXPECT_EQ(random[0].r[0], 96u);
  EXPECT_EQ(random[1].r[0], 24u);
  // Frame 5: offset (5, -5).
  EXPECT_EQ(WordAt(sym::CreationWords, 0), static_cast<uint32_t>((120 + 5 + 70 - 48) * 65536));
  EXPECT_EQ(WordAt(sym::CreationWords, 2), static_cast<uint32_t>((120 - 5 - 20) * 65536));
  EXPECT_EQ(WordAt(sym::CreationWords, 3), 238u);
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 14u);
  const auto spark = CallsOf(sym::StartEffectRecord);
  ASSERT_EQ(spark.size(), 1u);
  EXPECT_EQ(spark[0].r[0], 14u);
  EXPECT_EQ(spark[0].r[1], 238u);
  const auto frame = Of(kDrumIds + 50);
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].x, (120 + 5 + 1) * 65536);
  EXPECT_EQ(frame[0].y, (152 - 5 + 2) * 65536);
  EXPECT_EQ(frame[0].layer, 237u);
  EXPECT_EQ(Header(frame[0]), kBase | 0x02230000 | 0xF6u << 8);
  EXPECT_EQ(Of(kDrumIds + 51)[0].x, (120 + 5 + 3) * 65536);
}

TEST_F(DrumChoiceDrawingTest, FacesShowByTheTurnAndInactivePlayersGetAFrame) {
  struct Case {
    int32_t turn_position;
    uint32_t face0_alpha, face1_alpha;  // the captions' alphas of the two faces
  };
  for (const Case& k : {Case{0, 255, 0}, Case{128, 0, 255}, Case{64, 128, 127}}) {
    SCOPED_TRACE(k.turn_position);
    Init();
    SetField(kState, 5);
    SetField(kSlide, 0);
    SetField(kTurnPosition, k.turn_position);
    SetActive(1, false);
    SetField(kJoinFade, 40);
    Frame();
    // Right caption A shows face 0, right caption B face 1; B's shadow is black.
    const auto caption_a = Of(0x192B);
    const auto caption_b = Of(0x19C3);
    ASSERT_EQ(caption_a.size(), 1u);
    ASSERT_EQ(caption_b.size(), 2u);
    EXPECT_EQ(Header(caption_a[0]), kBase | 0x02230000 | k.face0_alpha << 8);
    EXPECT_EQ(Header(caption_b[0]), kBase | 0x02238000);
    EXPECT_EQ(Colour(caption_b[0]), 0u);
    EXPECT_EQ(caption_b[0].layer, 236u);
    EXPECT_EQ(Header(caption_b[1]), kBase | 0x02230000 | k.face1_alpha << 8);
    // Player 1 is inactive: the four-sprite frame, not his labels.
    EXPECT_TRUE(Of(0x1A17).empty());
    const auto frame = Of(0x1E4D);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].x, 126 * 65536);
    EXPECT_EQ(Of(0x1E50)[0].y, 73 * 65536);
    EXPECT_EQ(Header(frame[0]), kBase);
    // Player 0 is active: his labels, and his join fade runs down.
    ASSERT_EQ(Of(0x1A1B).size(), 1u);
    EXPECT_EQ(Field(kJoinFade), 24);
  }
  Frame();
  Frame();
  EXPECT_EQ(Field(kJoinFade), 0);
}

TEST_F(DrumChoiceDrawingTest, TheDrumSpinsFasterAsItFadesOut) {
  Init();
  SetField(kState, 8);
  SetField(kSlide, 0);
  std::vector<int32_t> angles, speeds;
  for (int i = 0; i < 12; ++i) {
    Frame();
    angles.push_back(Field(kOutroAngle));
    speeds.push_back(Field(kOutroSpeed));
  }
  // 3, 6, 9, ... and from the eleventh frame on 35 a frame.
  EXPECT_EQ(angles, (std::vector<int32_t>{3, 9, 18, 30, 45, 63, 84, 108, 135, 165, 198, 233}));
  EXPECT_EQ(speeds[9], 30);
  EXPECT_EQ(speeds[10], 32);
  EXPECT_EQ(Field(kOutroFade), 60);
  // The main drum at 255 less the outro fade.
  const auto drum = Of(kDrumIds + 10 * ((angles.back() / 16) & 31));
  ASSERT_FALSE(drum.empty());
  EXPECT_EQ(Header(drum[0]), kBase | 0x02230000 | (255u - 60u) << 8);
}

TEST_F(DrumChoiceDrawingTest, TheRowsAndHeaderAreBlendedAndCounted) {
  Init();
  SetField(kState, 5);
  SetField(kSlide, 3 * 65536);
  SetWord(sym::FrameTallies, 0, kFlagged);
  Frame();
  const auto left = Of(0x18C6);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].x, (60 - 3) * 65536);
  EXPECT_EQ(left[0].y, 260 * 65536);
  EXPECT_EQ(Header(left[0]), kBase | 0x0206FF00);
  EXPECT_EQ(Of(0x18D9)[0].x, (180 + 3) * 65536);
  // The header's shadow: four black sprites at rising alphas.
  const auto shadow = Of(0x164B);
  ASSERT_EQ(shadow.size(), 5u);
  for (uint32_t j = 0; j < 4; ++j) EXPECT_EQ(Header(shadow[j]), kBase | 0x02230000 | (64 + 8 * j) << 8);
  EXPECT_EQ(Header(shadow[4]), kBase);
  // Every blended entry counts once; plain ones, black or not, don't.
  size_t blended = 0;
  for (const Drawn& d : drawn_) blended += (Header(d) & 0x02000000) != 0 ? 1 : 0;
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlagged), blended);
}

// The drum choice's panel routine, on a sine table small enough that the
// drum's turn offsets are a pixel.
class DrumPanelsTest : public DrumChoiceTest {
 protected:
  explicit DrumPanelsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : DrumChoiceTest(build) {
    for (uint32_t a = 0; a < 512; ++a) {
      const double angle = 2.0 * 3.14159265358979323846 * a / 512.0;
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(16.0 * std::sin(angle)))), a);
    }
    Init();
    SetField(kSlide, 0);
    SetField(kState, 5);
  }
  void Panels() {
    prepared_.clear();
    emitted_.clear();
    ClearCalls();
    Call(sym::DrawDrumChoicePanels, game_);
  }
  std::vector<Emitted> EmittedOf(uint32_t first, uint32_t count) {
    std::vector<Emitted> out;
    for (size_t i = 0; i < prepared_.size(); ++i) {
      if (prepared_[i].id >= first && prepared_[i].id < first + count) {
        for (const Emitted& e : emitted_) {
          if (e.address == prepared_[i].entry) out.push_back(e);
        }
      }
    }
    return out;
  }
  size_t PreparedIn(uint32_t first, uint32_t count) {
    return static_cast<size_t>(std::count_if(prepared_.begin(), prepared_.end(), [&](const Drawn& d) {
      return d.id >= first && d.id < first + count;
    }));
  }
};

TEST_F(DrumPanelsTest, RowPassesFollowTheDrumFace) {
  struct Case {
    int32_t face, turn_position;
    std::vector<uint32_t> alphas;  // of the passes drawn
  };
  for (const Case& k : {Case{0, 0, {255}}, Case{1, 128, {255}}, Case{1, 32, {192}}, Case{0, 100, {199}},
                        Case{0, 32, {128, 63}}, Case{1, 96, {64, 127}}}) {
    SCOPED_TRACE(k.face * 1000 + k.turn_position);
    SetField(kFace, k.face);
    SetField(kTurnPosition, k.turn_position);
    SetActive(0, false);
    SetActive(1, false);
    Panels();
    // Eight rows a pass in each panel; the second copies lie outside.
    const auto rows = EmittedOf(0x1A0D, 8);
    ASSERT_EQ(rows.size(), 16 * k.alphas.size());
    for (size_t pass = 0; pass < k.alphas.size(); ++pass) {
      EXPECT_EQ(rows[8 * pass].header, kBase | 0x02230000 | k.alphas[pass] << 8);
      // An inactive player's rows are dimmed.
      EXPECT_EQ(rows[8 * pass].colour, 0x202020u);
    }
  }
}

TEST_F(DrumPanelsTest, ActivePanelsScrollTheirRowsAndShowTheirText) {
  SetActive(0, true);
  SetActive(1, false);
  // Row 0 at +40 pixels; panel 0's rows move right by the scroll, and the
  // second copy fills in 160 pixels to the left.
  Poke<int8_t>(Addr(sym::DrumPanelRowOffsets), 40);
  SetField(kScroll, 60 * 65536);
  SetField(kScrollSpeed, 16);
  Panels();
  EXPECT_EQ(Field(kScroll), 61 * 65536);
  std::vector<int32_t> row0;
  for (const Drawn& d : prepared_) {
    if (d.id == 0x1A0D) row0.push_back(d.x);
  }
  // Panel 0 at 96 + 61 + 40 = 197 and 37; panel 1 (inactive) at 200.
  EXPECT_EQ(row0, (std::vector<int32_t>{197 * 65536, 37 * 65536, 200 * 65536}));
  // Text only in the active panel 0: all of run A but the four outside.
  const uint32_t text = Addr(sym::DrumPanelTextA);
  const std::vector<std::pair<int16_t, int16_t>> words = {{-120, 0}, {-121, 0}, {46, 0}, {47, 0},
                                                           {0, -80}, {0, -79}, {0, 55}, {0, 56}};
  for (uint32_t i = 0; i < words.size(); ++i) {
    Poke<int16_t>(text + 4 * i, words[i].first);
    Poke<int16_t>(text + 4 * i + 2, words[i].second);
  }
  Panels();
  std::vector<uint32_t> missing;
  for (uint32_t i = 0; i < 8; ++i) {
    const bool drawn = std::any_of(prepared_.begin(), prepared_.end(), [&](const Drawn& d) { return d.id == 0x167B + i; });
    if (!drawn) missing.push_back(i);
  }
  // At drum angle 0 run A's base is 144 + 1 pixels: x 24 and 192, y 8008 and 8144 are out.
  EXPECT_EQ(missing, (std::vector<uint32_t>{1, 3, 4, 7}));
  EXPECT_EQ(PreparedIn(0x167B, 81), 77u);
  EXPECT_EQ(PreparedIn(0x1782, 88), 88u);
  // The flash runs of C and D only while the panel flash runs down.
  const size_t plain = PreparedIn(0x16CC, 182) + PreparedIn(0x17DA, 236);
  SetField(kPanelFlash, 100);
  Panels();
  EXPECT_EQ(PreparedIn(0x16CC, 182) + PreparedIn(0x17DA, 236), 2 * plain);
}

TEST_F(DrumPanelsTest, BlocksColumnsCurtainsAndCopiesGoToTheStream) {
  SetActive(0, false);
  SetActive(1, false);
  // The block sprite's page in the sprite table.
  Poke<uint16_t>(Addr(sym::SpriteTable) + 10 * 368, 77);
  SetWord(sym::FrameTallies, 0, kFlagged);
  Panels();
  // The markers around the two panels.
  EXPECT_EQ(Peek<uint32_t>(display_list_), 0xC0000000u);
  EXPECT_EQ(Peek<uint32_t>(display_list_ + 4), 0xC0000001u);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), display_list_ + 8);
  // Blocks and curtains: 16 + 24 in panel 0, 8 + 24 in panel 1, all on the
  // block sprite's page.
  const auto pages = CallsOf(sym::BuildSpriteCommandForId);
  ASSERT_EQ(pages.size(), 72u);
  for (const auto& call : pages) EXPECT_EQ(call.r[0], 77u);
  // Columns: twenty a panel, plain.
  const auto columns = EmittedOf(0x18C6, 20);
  ASSERT_EQ(columns.size(), 40u);
  EXPECT_EQ(columns[0].header, kBase | 0x02070000);
  // The two copies from the shared entry.
  std::vector<Emitted> copies;
  for (const Emitted& e : emitted_) {
    if (e.address == Addr(sym::ScratchSpriteCommand)) copies.push_back(e);
  }
  ASSERT_EQ(copies.size(), 2u);
  for (const Emitted& copy : copies) {
    EXPECT_EQ(copy.header, 0x1321FF00u);
    EXPECT_EQ(copy.y, 32);
    EXPECT_EQ(copy.colour, 0x808080u);
  }
  EXPECT_EQ(copies[0].x, 184 * 65536);
  EXPECT_EQ(copies[1].x, 32 * 65536);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::ScratchSpriteCommand) + 28), 7872u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::ScratchSpriteCommand) + 36), 152u);
  // Rows (one pass each, 16), columns (40) and the copies (2) are counted;
  // blocks and curtains go unprepared in this double and count nothing.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlagged), 16u + 40u + 2u);
}

TEST_F(DrumPanelsTest, ScrollSpeedFollowsTheScreen) {
  struct Case {
    int32_t state, turning;
    uint32_t counter;
    int32_t speed, speed_after;
  };
  for (const Case& k : {Case{7, 0, 0, 126, 128}, Case{8, 1, 1, 60, 64}, Case{5, 1, 1, 63, 64},
                        Case{5, 1, 0, 70, 64}, Case{5, 0, 1, 17, 16}, Case{5, 0, 1, 16, 16},
                        Case{5, 0, 0, 40, 40}}) {
    SCOPED_TRACE(k.state * 100 + k.speed);
    SetField(kState, k.state);
    SetField(kTurning, k.turning);
    SetWord(sym::StageFrameCounter, k.counter);
    SetField(kScrollSpeed, k.speed);
    SetField(kScroll, 159 * 65536);
    Panels();
    EXPECT_EQ(Field(kScrollSpeed), k.speed_after);
    int32_t scroll = 159 * 65536 + k.speed * 4096;
    if (scroll >= 160 * 65536) scroll -= 160 * 65536;
    EXPECT_EQ(Field(kScroll), scroll);
  }
}

TEST_F(DrumPanelsTest, EmittingNoEntryDrawsNothing) {
  UseModuleRoutine(sym::EmitSpriteCommandSplit);
  const uint32_t write = WordAt(sym::DisplayListWrite);
  Call(sym::EmitSpriteCommandSplit, 0u);
  EXPECT_EQ(WordAt(sym::DisplayListWrite), write);
}

class DrumSpriteShiftTest : public DrumPanelsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DrumSpriteShiftTest() : DrumPanelsTest(*GetParam()) {}
};

TEST_P(DrumSpriteShiftTest, StageScreenIdsMoveByTheLibrarysShift) {
  const int32_t shift = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild ? 16
                        : GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild ? -2
                                                                                                    : 0;
  EXPECT_EQ(Build().stage_screen_sprite_shift, shift);
  const uint32_t run = Alloc(2);
  Poke<uint32_t>(Addr(sym::DrumFrameTable), run);
  Poke<uint16_t>(Addr(sym::DrumFrameTable) + 4, 1);
  Poke<uint16_t>(Addr(sym::DrumFrameTable) + 6, 4000);
  drawn_.clear();
  Call(sym::DrumChoiceFrame, kKey, game_);
  std::vector<uint32_t> ids;
  for (const Drawn& d : drawn_) ids.push_back(d.id);
  const auto has = [&](uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  EXPECT_TRUE(has(0x18C6 + static_cast<uint32_t>(shift)));
  EXPECT_TRUE(has(0x192B + static_cast<uint32_t>(shift)));
  EXPECT_TRUE(has(0x1E4C + static_cast<uint32_t>(shift)));
  // The drum frames' ids come with the library's own table.
  EXPECT_TRUE(has(4000));
  Panels();
  EXPECT_EQ(PreparedIn(0x1A0D + static_cast<uint32_t>(shift), 8), 16u);
  EXPECT_EQ(PreparedIn(0x18C6 + static_cast<uint32_t>(shift), 20), 40u);
  // The block sprite is the same in every library.
  EXPECT_EQ(CallsOf(sym::BuildSpriteCommandForId).size(), 72u);
}

INSTANTIATE_TEST_SUITE_P(Builds, DrumSpriteShiftTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
