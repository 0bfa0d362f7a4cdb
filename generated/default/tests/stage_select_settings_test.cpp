/*
 * Checks the stage select screen's settings block: the value an item id reads, the bytes a changed
 * value writes, the defaults a reset leaves, and the derived values that go into the start record.
 * The tests fill the block, run a screen routine through Call, and compare the result or guest
 * memory. The screen gets its mode from the owner, which answers with mode_, so mode_ has to be
 * set before the call. The expected derived options and times rest on the tables SeedTables fills.
 */
#include <gtest/gtest.h>

#include "generated/default/tests/stage_select_test.h"

namespace orvane::main_image {
namespace {

class StageSelectSettingsTest : public StageSelectTest {
 protected:
  // The base constructor has already made owner_ and holder_, whose addresses NewScreen stores in
  // the screen.
  StageSelectSettingsTest() { NewScreen(); }

  // Every field a value of its own.
  void FillSettings() {
    const gp<StageSelectSettings> s = Settings();
    s->stage = 2;
    s->stage_part = 1;
    s->option1 = 2;
    s->option2 = 1;
    s->option2_part = 1;
    s->option3 = 4;
    s->option4 = 5;
    s->option5 = 6;
    s->option15 = 7;
    // Each number is 1000 times the item id that reads the field, so a mixed-up field shows. Ids 7
    // and 8 have no entry because they read value6 as 6 does.
    const int32_t values[] = {6000, 9000, 10000, 11000, 12000, 13000, 14000, 16000};
    be<int32_t>* fields[] = {&s->value6,  &s->value9,  &s->value10, &s->value11,
                             &s->value12, &s->value13, &s->value14, &s->value16};
    for (size_t i = 0; i < 8; ++i) *fields[i] = values[i];
  }
  int32_t Value(int32_t id) { return Call<int32_t>(sym::StageSelectScreen_GetItemValue, screen_, id); }
};

TEST_F(StageSelectSettingsTest, ItemValuesByIdAndMode) {
  FillSettings();
  // Id 0 joins stage and part as 2 * stage + part, here 2 * 2 + 1 = 5. Id 2 joins option2 and
  // option2_part the same way in modes 1 and 3, giving 3, but returns option2 alone in modes 2, 4
  // and 5. Ids without a field, negative ones included, give 0.
  const struct {
    int32_t id;
    int32_t mode;
    int32_t value;
  } cases[] = {
      {0, 1, 5},       {1, 1, 2},       {2, 1, 3},        {2, 2, 1},        {2, 4, 1},        {2, 5, 1},
      {2, 3, 3},       {3, 1, 4},       {4, 1, 5},        {5, 1, 6},        {6, 1, 6000},     {7, 1, 6000},
      {8, 1, 6000},    {9, 1, 9000},    {10, 1, 10000},   {11, 1, 11000},   {12, 1, 12000},   {13, 1, 13000},
      {14, 1, 14000},  {15, 1, 7},      {16, 1, 16000},   {17, 1, 0},       {-1, 1, 0},       {-199, 2, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << "id " << t.id << ", mode " << t.mode);
    mode_ = t.mode;
    EXPECT_EQ(Value(t.id), t.value);
  }
}

// The fields a stored value reaches; the rest of the block stays as it was.
TEST_F(StageSelectSettingsTest, StoringValuesById) {
  // Storing splits the joined form again: 5 for id 0 becomes stage 2 and part 1. Byte options keep
  // the low eight bits. Words are big-endian, so 0x100 in value16, which starts at offset 40,
  // appears as a 1 at offset 42.
  const struct {
    const char* name;
    int32_t mode;
    int32_t id;
    int32_t value;
    std::vector<std::pair<uint32_t, uint8_t>> bytes;  // offset, byte
  } cases[] = {
      {"stage 2, part 1", 1, 0, 5, {{0, 2}, {1, 1}}},
      {"option 1", 1, 1, 2, {{2, 2}}},
      {"option 2, mode 4", 4, 2, 3, {{3, 3}, {4, 0}}},
      {"option 2, mode 2", 2, 2, 1, {{3, 1}, {4, 0}}},
      {"option 2, mode 1", 1, 2, 3, {{3, 1}, {4, 1}}},
      {"option 3, low byte", 1, 3, 0x1FF, {{5, 0xFF}}},
      {"option 4", 1, 4, 8, {{6, 8}}},
      {"option 5", 1, 5, 9, {{7, 9}}},
      {"option 15", 1, 15, 1, {{9, 1}}},
      {"value 6 by item 7", 1, 7, 0x01020304, {{12, 1}, {13, 2}, {14, 3}, {15, 4}}},
      {"value 6 by item 8", 1, 8, 0x01020304, {{12, 1}, {13, 2}, {14, 3}, {15, 4}}},
      {"value 13", 1, 13, -2, {{32, 0xFF}, {33, 0xFF}, {34, 0xFF}, {35, 0xFE}}},
      {"value 16", 1, 16, 0x100, {{42, 1}}},
      {"id 17", 1, 17, 5, {}},
      {"id -1", 1, -1, 5, {}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    // The cases share one screen, so a byte left by the previous case would break the whole-block
    // comparison.
    for (uint32_t i = 0; i < sizeof(StageSelectSettings); ++i) Poke<uint8_t>(Settings().address() + i, 0);
    mode_ = t.mode;
    SetItems({t.id});
    ChangeValue(t.value);
    std::vector<uint8_t> expected(sizeof(StageSelectSettings), 0);
    for (const auto& [offset, byte] : t.bytes) expected[offset] = byte;
    EXPECT_EQ(Bytes(Settings()), expected);
  }
}

TEST_F(StageSelectSettingsTest, AStoredValueReadsBack) {
  // Mode 1 splits the 3 into two bytes while mode 4 stores it in one, so reading must choose the
  // form by the same rule as storing.
  for (int32_t mode : {1, 4}) {
    mode_ = mode;
    SetItems({2});
    ChangeValue(3);
    EXPECT_EQ(Value(2), 3) << "mode " << mode;
  }
}

TEST_F(StageSelectSettingsTest, DefaultsByMode) {
  // The three values start at 7, so an expected 7 means the reset left the field alone. Mode 2
  // clears all three, modes 4 and 5 set value10 and value11 to 1, and the remaining modes set only
  // value10.
  const struct {
    int32_t mode;
    int32_t value9, value10, value11;
  } cases[] = {
      {2, 0, 0, 0}, {4, 7, 1, 1}, {5, 7, 1, 1}, {3, 7, 1, 7}, {0, 7, 1, 7}, {-1, 7, 1, 7}, {6, 7, 1, 7},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.mode);
    const gp<StageSelectSettings> s = Settings();
    s->option4 = 3;
    s->option5 = 9;
    s->value9 = 7;
    s->value10 = 7;
    s->value11 = 7;
    mode_ = t.mode;
    Call(sym::StageSelectScreen_ResetSettings, screen_);
    EXPECT_EQ(s->option5, 2);
    EXPECT_EQ(s->option4, 0);
    EXPECT_EQ(s->value9.get(), t.value9);
    EXPECT_EQ(s->value10.get(), t.value10);
    EXPECT_EQ(s->value11.get(), t.value11);
  }
}

TEST_F(StageSelectSettingsTest, EffectiveOptions) {
  // Stage 2, part 1 selects table entry 2 * 2 + 1 = 5, hence 30 + 5, 60 + 5 and 90 + 5. Option 0
  // means the table's default; a chosen option comes out one lower, and option 4 gives 255 from 8
  // upwards.
  const struct {
    const char* name;
    uint8_t option;
    int32_t mode;
    CodeSymbol routine;
    uint32_t expected;
  } cases[] = {
      {"option 3 from the stage's default (low byte)", 0, 1, sym::StageSelectScreen_EffectiveOption3, 35},
      {"option 3 chosen", 4, 1, sym::StageSelectScreen_EffectiveOption3, 3},
      {"option 4 = 1", 1, 1, sym::StageSelectScreen_EffectiveOption4, 0},
      {"option 4 = 7", 7, 1, sym::StageSelectScreen_EffectiveOption4, 6},
      {"option 4 = 8", 8, 1, sym::StageSelectScreen_EffectiveOption4, 255},
      {"option 4 = 200", 200, 1, sym::StageSelectScreen_EffectiveOption4, 255},
      {"option 4 default, mode 3", 0, 3, sym::StageSelectScreen_EffectiveOption4, 65},
      {"option 4 default, mode 4", 0, 4, sym::StageSelectScreen_EffectiveOption4, 95},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const gp<StageSelectSettings> s = Settings();
    s->stage = 2;
    s->stage_part = 1;
    s->option3 = t.option;
    s->option4 = t.option;
    mode_ = t.mode;
    EXPECT_EQ(Call<uint32_t>(t.routine, screen_) & 0xFF, t.expected);
  }
}

TEST_F(StageSelectSettingsTest, StartTimeInFrames) {
  // A nonzero value14 decides alone: 1 gives 0 and 3 gives 27000, whatever the stage. Otherwise
  // the durations of the parts before the chosen one are added, plus one offset per such part,
  // times 60. Stage 1, part 0 with offset 5 has two parts before it: 60 * (300 + 10) = 18600.
  const struct {
    const char* name;
    uint8_t stage, part, option1;
    int32_t value14;
    int32_t frames;
  } cases[] = {
      {"section 1", 3, 1, 0, 1, 0},
      {"section 3", 0, 0, 0, 3, 27000},
      {"stage 0, part 0", 0, 0, 2, 0, 0},
      {"stage 0, part 1", 0, 1, 0, 0, 60 * 100},
      {"stage 1, part 0, offset 5", 1, 0, 1, 0, 60 * (100 + 200 + 2 * 5)},
      {"stage 2, part 1, offset 10", 2, 1, 2, 0, 60 * (100 + 200 + 300 + 400 + 500 + 5 * 10)},
      {"any part value counts as the second", 1, 7, 0, 0, 60 * (100 + 200 + 300)},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const gp<StageSelectSettings> s = Settings();
    s->stage = t.stage;
    s->stage_part = t.part;
    s->option1 = t.option1;
    s->value14 = t.value14;
    EXPECT_EQ(Call<int32_t>(sym::StageSelectScreen_StartTime, screen_), t.frames);
  }
}

TEST_F(StageSelectSettingsTest, TheStartRecordCarriesTheDerivedValues) {
  for (int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    mode_ = mode;
    FillSettings();
    const gp<StageSelectSettings> s = Settings();
    // These change on their way to the record: 9 becomes 255, 0 becomes the default 90 + 5, and
    // section 3 becomes 27000 frames.
    s->option5 = 9;
    s->option4 = 0;
    s->value14 = 3;
    SetItems({5});
    const std::vector<uint8_t> own = Bytes(s);
    Call(sym::StageSelectScreen_Decide, screen_, int32_t{0});

    EXPECT_EQ(Bytes(s), own) << "the screen keeps the raw values";
    const gp<StageSelectSettings> r = StartRecord();
    EXPECT_EQ(r->value14.get(), 27000);
    EXPECT_EQ(r->option5, 255);
    EXPECT_EQ(r->option3, 3);
    EXPECT_EQ(r->option4, 95);
    EXPECT_EQ(r->stage, 2);
    EXPECT_EQ(r->value6.get(), 6000);
    EXPECT_EQ(r->value9.get(), 9000);
    // Mode 2 puts value9 in place of both following values; mode 1 passes them on unchanged.
    EXPECT_EQ(r->value10.get(), mode == 2 ? 9000 : 10000);
    EXPECT_EQ(r->value11.get(), mode == 2 ? 9000 : 11000);
  }
}

}  // namespace
}  // namespace orvane::main_image
