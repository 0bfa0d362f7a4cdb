/*
 * Checks how stored screen settings become the values the display uses, and how resets, presets
 * and defaults fill the stored record. A test edits the working record, has ApplyScreenSettings
 * derive the target's fields from it, and compares the result with values computed from the same
 * constants. The reset, preset and default routines write the record instead, so their tests read
 * the record back. Two indices in the record choose the active layout and the active picture
 * style, and a test must set them before the call when it works on a slot other than 0.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "generated/default/save/screen_settings_operations.h"
#include "generated/default/tests/save_data_test.h"

namespace orvane::main_image {
namespace {

class ScreenSettingsTest : public SaveDataTest {
 protected:
  // Source and target are separate allocations, so a test can tell a change to the working copy
  // from one to the record inside the target.
  ScreenSettingsTest() {
    target_ = gp<ScreenSettings>(Alloc(sizeof(ScreenSettings)));
    copy_ = gp<ScreenSettingsRecord>(Alloc(sizeof(ScreenSettingsRecord)));
  }

  // The target's derived fields are written from the source. A null source makes the routine use
  // the target's own record.
  void Apply(gp<ScreenSettingsRecord> source) { Call(sym::ApplyScreenSettings, target_, source); }
  // Returns a reference into the record, so edits made through it are seen by the next Apply
  // without being stored back.
  ScreenLayout& CopyLayout(int i) { return copy_->layouts[i]; }
  PictureStyle& CopyStyle(int i) { return copy_->styles[i]; }

  gp<ScreenSettings> target_;
  gp<ScreenSettingsRecord> copy_;
};

// The array follows the order value_a, size, pos_x, pos_y, value_b, interval. PresetItemWord is
// indexed the same way where the tests use it: 0 for value_a, 5 for interval.
void SetItem(LayoutItem& item, std::array<int32_t, 6> w) {
  item.value_a = w[0];
  item.size = w[1];
  item.pos_x = w[2];
  item.pos_y = w[3];
  item.value_b = w[4];
  item.interval = w[5];
}

struct TintCase {
  int32_t tint;
  float column;  // tint_column
  float row;     // tint_row
};

// Tints 1 to 36 form a grid six wide. With n = tint - 1, the column is n % 6 and the row is 5 - n
// / 6, so rows run backwards. Tint 11 gives n = 10, hence column 4 and row 4. The column entry is
// subtracted from kBase while the row entry is used as it is; tint 0 leaves both at kBase.
TEST_F(ScreenSettingsTest, TintPicksColumnAndRowReadBackwards) {
  const TintCase cases[] = {
      {0, kBase, kBase},
      {1, kBase - TintColumn(0), TintRow(5)},
      {7, kBase - TintColumn(0), TintRow(4)},
      {36, kBase - TintColumn(5), TintRow(0)},
      {11, kBase - TintColumn(4), TintRow(4)},
      // A damaged save: outside the tables counts as no tint.
      {37, kBase, kBase},
      {-1, kBase, kBase},
      {0x7FFFFFFF, kBase, kBase},
  };
  for (const TintCase& t : cases) {
    // Word 4 of a picture style is the tint. Both indices are left alone here, and the test counts
    // on slot 0 being active.
    CopyStyle(0).w[4] = t.tint;
    Apply(copy_);
    EXPECT_EQ(target_->tint_column.get(), t.column) << t.tint;
    EXPECT_EQ(target_->tint_row.get(), t.row) << t.tint;
  }
}

// Up to 5 the stored number is kept, negatives included; above that it becomes (n - 5) * 6. So 6
// stays 6, 7 gives 12 and 10 gives 30.
TEST_F(ScreenSettingsTest, IntervalsAboveFiveCountInSixes) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {5, 5}, {6, 6}, {7, 12}, {9, 24}, {10, 30}, {-4, -4}};
  for (const auto& [interval, derived] : cases) {
    // Neighbouring items get different intervals, so a value taken from the wrong item would show
    // up in item 0.
    for (int k = 0; k < kLayoutItems; ++k) CopyLayout(0).items[k].interval = interval + k;
    Apply(copy_);
    EXPECT_EQ(target_->items[0].interval.get(), derived) << interval;
  }
}

struct TurnCase {
  int32_t turns_a, turns_b;
  int32_t delta, quarter_b;
  float aspect;
};

// The quarter is the remainder of turns_b by 4 and keeps its sign: 8 gives 0, -1 gives -1, 3 gives
// 3. The odd quarters here, -1 and 3, swap the sides and take kSideSwap as aspect. The delta does
// not go negative with the difference: 0 - 3 = -3 still gives 1, as does 8 - (-1) = 9.
TEST_F(ScreenSettingsTest, TurnsGiveQuartersAnglesAndAspect) {
  const TurnCase cases[] = {
      {9, 8, 1, 0, kBase},
      {8, 8, 0, 0, kBase},
      {8, -1, 1, -1, kSideSwap},
      {0, 3, 1, 3, kSideSwap},
      {-40, 0, -0, 0, kBase},
  };
  for (const TurnCase& t : cases) {
    CopyLayout(0).turns_a = t.turns_a;
    CopyLayout(0).turns_b = t.turns_b;
    Apply(copy_);
    EXPECT_EQ(target_->turn_delta.get(), t.delta) << t.turns_a << " " << t.turns_b;
    EXPECT_EQ(target_->quarter_b.get(), t.quarter_b) << t.turns_b;
    EXPECT_EQ(target_->aspect_b.get(), t.aspect) << t.turns_b;
    // Angles come from the full turn count, not from the quarter, so -40 turns give -40 quarter
    // turns plus the base although the quarter is 0.
    EXPECT_EQ(target_->angle_a.get(), float(t.turns_a) * kQuarterTurn + kAngleBase);
    EXPECT_EQ(target_->angle_b.get(), float(t.turns_b) * kQuarterTurn + kAngleBase);
  }
}

// Uses layout 2 and style 5, so a routine that read slot 0 regardless of the indices would fail.
TEST_F(ScreenSettingsTest, DerivesStyleItemsOriginAndFlags) {
  copy_->layout_index = 2;
  copy_->style_index = 5;
  PictureStyle& style = CopyStyle(5);
  // Word i holds 3 + i, which gives each word its own value and ties each derived field to one
  // source word: style_scale_e takes 8, so it comes from w[5]. Word 4 is the tint and stays 0 to
  // keep tinting out of this test.
  for (int i = 0; i < 11; ++i) style.w[i] = i == 4 ? 0 : 3 + i;
  ScreenLayout& layout = CopyLayout(2);
  layout.margin_x = 40;
  layout.origin_x = 10;
  layout.origin_y = 20;
  layout.offset_x = -6;
  layout.offset_y = 8;
  SetItem(layout.items[3], {7, 4, -10, 12, 9, 2});
  copy_->flag_word_a = 5;
  copy_->flag_word_b = 0;

  Apply(copy_);
  EXPECT_EQ(target_->style_w0.get(), 3);
  EXPECT_EQ(target_->style_w1.get(), 4);
  EXPECT_EQ(target_->style_scale_a.get(), 5 * kStyleA);
  EXPECT_EQ(target_->style_w3.get(), 6);
  EXPECT_EQ(target_->style_scale_e.get(), 8 * kStyleE);
  EXPECT_EQ(target_->adjust_a.get(), 9 * kAdjustA);
  EXPECT_EQ(target_->adjust_b.get(), 10 * kAdjustB);
  EXPECT_EQ(target_->adjust_c.get(), kBase + 11 * kAdjustC);
  EXPECT_EQ(target_->adjust_d.get(), kBase + 12 * kAdjustD);
  EXPECT_EQ(target_->adjust_e.get(), kBase + 13 * kStyleE);
  const DerivedLayoutItem& item = target_->items[3];
  EXPECT_EQ(item.value_a.get(), 7);
  // The stored size of 4 comes out as 6 scale steps, so size is not a plain multiple like the
  // positions.
  EXPECT_EQ(item.size.get(), 6 * kItemSizeScale);
  EXPECT_EQ(item.pos_x.get(), -10 * kPositionScale);
  EXPECT_EQ(item.pos_y.get(), 12 * kPositionScale);
  EXPECT_EQ(item.value_b.get(), 9);
  EXPECT_EQ(item.interval.get(), 2);
  // Any origin mode but 2 takes the margin and the default height.
  EXPECT_EQ(target_->origin_x.get(), 40 * kPositionScale);
  EXPECT_EQ(target_->origin_y.get(), kOriginHeight);
  EXPECT_EQ(target_->offset_x.get(), -6 * kPositionScale);
  EXPECT_EQ(target_->offset_y.get(), 8 * kPositionScale);
  // The two flags read their words in opposite senses. A nonzero flag_word_a (5) sets flag_a,
  // while flag_b is set when flag_word_b is zero; the second Apply below checks both the other way
  // round.
  EXPECT_EQ(target_->flag_a.get(), 1);
  EXPECT_EQ(target_->flag_b.get(), 1);

  layout.origin_mode = 2;
  copy_->flag_word_a = 0;
  copy_->flag_word_b = 3;
  Apply(copy_);
  EXPECT_EQ(target_->origin_mode.get(), 2);
  EXPECT_EQ(target_->origin_x.get(), 10 * kPositionScale);
  EXPECT_EQ(target_->origin_y.get(), 20 * kPositionScale);
  EXPECT_EQ(target_->flag_a.get(), 0);
  EXPECT_EQ(target_->flag_b.get(), 0);
}

// Indices are clamped to 0 to 7 in the source itself, before the slot is read: -3 becomes 0, so
// the margin of 80 in layout 0 is the one applied, and 12 becomes 7.
TEST_F(ScreenSettingsTest, RepairsTheSourceAndLeavesTheRestOfTheTarget) {
  copy_->layout_index = -3;
  copy_->style_index = 12;
  copy_->present_mode = 3;
  CopyLayout(0).margin_x = 80;
  // Out of range on purpose. It must survive the Apply from the working copy and be clamped to 7
  // only when the target's own record is the source.
  target_->record.layout_index = 9;
  // These words belong to the running display and are not derived from the record, so Apply must
  // leave them as they are.
  target_->angle_b_now = 2.5f;
  target_->aspect_b_now = 3.5f;
  target_->run_counter = 11;
  target_->items[1].counter = 4;
  std::vector<uint8_t> record(sizeof(ScreenSettingsRecord));
  std::memcpy(record.data(), &target_->record, record.size());

  Apply(copy_);
  EXPECT_EQ(copy_->layout_index.get(), 0);
  EXPECT_EQ(copy_->style_index.get(), 7);
  EXPECT_EQ(target_->origin_x.get(), 80 * kPositionScale);
  EXPECT_EQ(std::memcmp(record.data(), &target_->record, record.size()), 0) << "a working copy leaves the record";
  EXPECT_EQ(target_->angle_b_now.get(), 2.5f);
  EXPECT_EQ(target_->aspect_b_now.get(), 3.5f);
  EXPECT_EQ(target_->run_counter.get(), 11);
  EXPECT_EQ(target_->items[1].counter.get(), 4);
  // The present mode goes to a global word, and does so even when there is no sprite batch.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::PresentMode)), 3);
  EXPECT_TRUE(log_.empty()) << "no sprite batch, no mode change";

  // Without a source the target's own record is repaired and read.
  Apply(gp<ScreenSettingsRecord>());
  EXPECT_EQ(target_->record.layout_index.get(), 7);
}

// A nonzero sprite batch pointer is enough for the mode to be passed on. The index arrives one
// higher, 2 as 3, and the value 90 unchanged.
TEST_F(ScreenSettingsTest, HandsTheModeToALiveSpriteBatch) {
  Poke<uint32_t>(Addr(sym::SpriteBatchPointer), Alloc(16));
  copy_->mode_index = 2;
  copy_->mode_value = 90;
  copy_->present_mode = 4;
  Apply(copy_);
  EXPECT_EQ(log_, (std::vector<Logged>{{"mode", {3, 90}}}));
  EXPECT_EQ(Peek<int32_t>(Addr(sym::PresentMode)), 4);
}

// ---------------------------------------------------------------------------
// Factory values and presets

void ExpectFactoryLayout(const ScreenLayout& l, int32_t margin) {
  EXPECT_EQ(l.turns_a.get(), 8);
  EXPECT_EQ(l.turns_b.get(), 8);
  EXPECT_EQ(l.margin_x.get(), margin);
  EXPECT_EQ(l.origin_x.get(), 0);
  EXPECT_EQ(l.origin_y.get(), 0);
  EXPECT_EQ(l.origin_mode.get(), 0);
  EXPECT_EQ(l.offset_x.get(), 0);
  EXPECT_EQ(l.offset_y.get(), 0);
  for (const LayoutItem& item : l.items) {
    EXPECT_EQ(item.value_a.get(), 0);
    EXPECT_EQ(item.size.get(), 2);
    EXPECT_EQ(item.pos_x.get(), 0);
    EXPECT_EQ(item.pos_y.get(), 0);
    EXPECT_EQ(item.value_b.get(), 1);
    EXPECT_EQ(item.interval.get(), 0);
  }
}

// A widescreen word of exactly 1 gives 80 above a width of 1280 and 0 at 1280. The other values
// tried, 0 and 2, give 40 whatever the width.
TEST_F(ScreenSettingsTest, VideoModeMarginFollowsWidthAndWidescreen) {
  struct Case {
    int32_t width;
    uint32_t widescreen;
    int32_t margin;
  };
  const Case cases[] = {{1920, 1, 80}, {1281, 1, 80}, {1280, 1, 0}, {1920, 0, 40}, {640, 0, 40}, {1920, 2, 40}};
  for (const Case& m : cases) {
    SetVideoMode(m.width, m.widescreen);
    EXPECT_EQ(Call<int32_t>(sym::VideoModeMarginX), m.margin) << m.width << " " << m.widescreen;
  }
}

// Bit 0x2 resets the layout with its items, 0x4 style words from w[0] on, 0x8 the adjustment words
// from w[6] on, and 0x10 the header. Item k has the bit 0x20 << k, so 0x140 = 0x40 + 0x100 selects
// items 1 and 3. Bit 0x1 changes none of the parts checked.
TEST_F(ScreenSettingsTest, MaskResetsOnlyTheSelectedPartsOfTheActiveSlots) {
  SetVideoMode(1920, 1);
  // The fill byte yields a word that matches no factory value, so an untouched part cannot pass
  // for a reset one. It also overwrites the indices, which must then be set again to name slots 3
  // and 6.
  const auto fill = [&] {
    std::memset(copy_.get(), 0x7B, sizeof(ScreenSettingsRecord));
    copy_->layout_index = 3;
    copy_->style_index = 6;
  };
  const auto header_reset = [&] {
    return copy_->mode_index == 0 && copy_->mode_value == 90 && copy_->flag_word_a == 1 &&
           copy_->present_mode == 1 && copy_->flag_word_b == 0;
  };
  // Size 2 and value_b 1 are the nonzero factory words of an item, so these two are enough to
  // recognise a reset.
  const auto item_reset = [&](int k) { return CopyLayout(3).items[k].size == 2 && CopyLayout(3).items[k].value_b == 1; };
  struct Case {
    uint32_t mask;
    bool layout, base, adjust, header;
    std::vector<int> items;
  };
  const Case cases[] = {
      {0x0, false, false, false, false, {}},         {0x1, false, false, false, false, {}},
      {0x2, true, false, false, false, {0, 1, 2, 3}}, {0x4, false, true, false, false, {}},
      {0x8, false, false, true, false, {}},          {0x10, false, false, false, true, {}},
      {0x20, false, false, false, false, {0}},       {0x140, false, false, false, false, {1, 3}},
      {0x1E, true, true, true, true, {0, 1, 2, 3}},
  };
  const int32_t untouched = 0x7B7B7B7B;
  for (const Case& m : cases) {
    fill();
    Call(sym::ResetScreenSettingsSlot, target_, copy_, m.mask);
    if (m.layout) ExpectFactoryLayout(CopyLayout(3), 80);
    else EXPECT_EQ(CopyLayout(3).turns_a.get(), untouched) << m.mask;
    EXPECT_EQ(CopyStyle(6).w[0].get() == 1 && CopyStyle(6).w[2].get() == 16 && CopyStyle(6).w[5].get() == 16, m.base)
        << m.mask;
    EXPECT_EQ(CopyStyle(6).w[6].get() == 0 && CopyStyle(6).w[10].get() == 0, m.adjust) << m.mask;
    EXPECT_EQ(header_reset(), m.header) << m.mask;
    for (int k = 0; k < kLayoutItems; ++k) {
      const bool expected = std::find(m.items.begin(), m.items.end(), k) != m.items.end();
      EXPECT_EQ(item_reset(k), expected) << m.mask << " item " << k;
    }
    // Never the run word, the indices or another slot.
    EXPECT_EQ(copy_->run_word.get(), untouched);
    EXPECT_EQ(copy_->layout_index.get(), 3);
    EXPECT_EQ(copy_->style_index.get(), 6);
    EXPECT_EQ(CopyLayout(2).turns_a.get(), untouched);
    EXPECT_EQ(CopyStyle(5).w[0].get(), untouched);
  }
}

// A preset's ten words land in w[1] to w[10] of the active style; w[0] is not part of a preset and
// keeps its 99.
TEST_F(ScreenSettingsTest, StylePresetsWriteWordsOneToTen) {
  const std::pair<int32_t, std::vector<int32_t>> cases[] = {
      {1, {0, 16, 0, 22, 6, 3, 0, 5, -2, -2}}, {4, {0, 16, 4, 31, 28, 0, 0, 4, 12, -2}},
      {5, {0, 16, 1, 34, 14, 6, 32, 0, 8, 0}}, {7, {5, 32, 0, 0, 16, 4, 0, 0, 4, 4}},
  };
  for (const auto& [preset, words] : cases) {
    CopyStyle(2).w[0] = 99;
    copy_->style_index = 2;
    Call(sym::ApplyPictureStylePreset, target_, copy_, preset);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(CopyStyle(2).w[i + 1].get(), words[i]) << preset << " w" << i + 1;
    EXPECT_EQ(CopyStyle(2).w[0].get(), 99);
  }
  // Presets run from 1 to 7. A number outside that range must leave the whole record as it was,
  // for styles and layouts alike.
  for (const int32_t none : {0, 8, -1}) {
    std::vector<uint8_t> before(sizeof(ScreenSettingsRecord));
    std::memcpy(before.data(), copy_.get(), before.size());
    Call(sym::ApplyPictureStylePreset, target_, copy_, none);
    Call(sym::ApplyScreenLayoutPreset, target_, copy_, none);
    EXPECT_EQ(std::memcmp(before.data(), copy_.get(), before.size()), 0) << none;
  }
}

// A preset may set only some header words and only the first few items. Preset 5 writes turns_a,
// margin_x, offset_x and item 0, and leaves offset_y and items 1 to 3.
TEST_F(ScreenSettingsTest, LayoutPresetsWriteTheirHeaderWordsAndItems) {
  struct Case {
    int32_t preset;
    int32_t turns_a, margin_x, offset_x, offset_y;
    int items;  // taken from the preset's table
  };
  // -5 marks a word the preset leaves.
  const Case cases[] = {
      {1, 8, 0, -158, 0, 4}, {2, 9, 80, -5, -5, 0},    {3, -5, 0, -80, -5, 2},   {4, -5, 0, -5, -5, 4},
      {5, 7, 0, 138, -5, 1}, {6, -5, -120, -5, -5, 4}, {7, 8, -80, -240, 0, 4},
  };
  for (const Case& p : cases) {
    ScreenLayout& layout = CopyLayout(4);
    layout.turns_a = -5;
    layout.margin_x = -5;
    layout.offset_x = -5;
    layout.offset_y = -5;
    // Set again for each preset, since all of them write to slot 4 and words from the one before
    // would otherwise remain.
    for (LayoutItem& item : layout.items) SetItem(item, {-5, -5, -5, -5, -5, -5});
    copy_->layout_index = 4;
    Call(sym::ApplyScreenLayoutPreset, target_, copy_, p.preset);
    EXPECT_EQ(layout.turns_a.get(), p.turns_a) << p.preset;
    EXPECT_EQ(layout.margin_x.get(), p.margin_x) << p.preset;
    EXPECT_EQ(layout.offset_x.get(), p.offset_x) << p.preset;
    EXPECT_EQ(layout.offset_y.get(), p.offset_y) << p.preset;
    for (int k = 0; k < kLayoutItems; ++k) {
      EXPECT_EQ(layout.items[k].value_a.get(), k < p.items ? PresetItemWord(p.preset, k, 0) : -5) << p.preset;
      EXPECT_EQ(layout.items[k].interval.get(), k < p.items ? PresetItemWord(p.preset, k, 5) : -5) << p.preset;
    }
  }
}

TEST_F(ScreenSettingsTest, DefaultsFillEverySlotWithItsPreset) {
  // Width 1280 with widescreen 1 makes the factory margin 0, so the 80 found in slot 2 below can
  // only come from its preset.
  SetVideoMode(1280, 1);
  std::memset(copy_.get(), 0x55, sizeof(ScreenSettingsRecord));
  Call(sym::FillScreenSettingsDefaults, target_, copy_);
  EXPECT_EQ(copy_->layout_index.get(), 0);
  EXPECT_EQ(copy_->style_index.get(), 0);
  EXPECT_EQ(copy_->mode_value.get(), 90);
  EXPECT_EQ(copy_->present_mode.get(), 1);
  ExpectFactoryLayout(CopyLayout(0), 0);
  const int32_t factory_style[11] = {1, 0, 16, 0, 0, 16, 0, 0, 0, 0, 0};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(CopyStyle(0).w[i].get(), factory_style[i]);
  // Slot 2: the factory layout with preset 2's header words, the factory
  // w0 under preset 2's style.
  EXPECT_EQ(CopyLayout(2).turns_a.get(), 9);
  EXPECT_EQ(CopyLayout(2).margin_x.get(), 80);
  // Preset 2 brings no items, so the factory size shows through. Slot 5 mixes both: item 0 comes
  // from the preset's table and item 1 is still factory.
  EXPECT_EQ(CopyLayout(2).items[0].size.get(), 2);
  EXPECT_EQ(CopyStyle(2).w[0].get(), 1);
  EXPECT_EQ(CopyStyle(2).w[4].get(), 4);
  EXPECT_EQ(CopyLayout(5).items[0].value_a.get(), PresetItemWord(5, 0, 0));
  EXPECT_EQ(CopyLayout(5).items[1].size.get(), 2);
  EXPECT_EQ(CopyStyle(7).w[2].get(), 32);
  EXPECT_EQ(copy_->run_word.get(), 0x55555555) << "not part of the header";
}

// Clears the run counter, the record's run word and each item's counter. The interval is a derived
// setting and must survive, or it would be lost until the next Apply.
TEST_F(ScreenSettingsTest, RunStateResetClearsTheRunTimeWords) {
  target_->run_counter = 3;
  target_->record.run_word = 4;
  for (DerivedLayoutItem& item : target_->items) item.counter = 5;
  target_->items[2].interval = 6;
  Call(sym::ResetScreenRunState, target_);
  EXPECT_EQ(target_->run_counter.get(), 0);
  EXPECT_EQ(target_->record.run_word.get(), 0);
  for (const DerivedLayoutItem& item : target_->items) EXPECT_EQ(item.counter.get(), 0);
  EXPECT_EQ(target_->items[2].interval.get(), 6);
}

}  // namespace
}  // namespace orvane::main_image
