// The screen's small routines: restarting the labels' reveal, the
// page-finished test, the sub-mode switch, a string's length, and the
// release of the screen's work block.
#include <string>

#include "generated/module/tests/screen_sequence_fixture.h"

namespace orvane::module {
namespace {

// Runs five guest routines against memory laid out by each test and checks what they wrote,
// returned or called. Labels builds an array of reveal labels and L views one of them, so a test
// can seed cells, make one call and read the same memory back. Delays and fades start at the
// markers -5 and 77, which tell a cell the routine skipped from one it restarted. The later tests
// use a guest string or the fixture's work block instead.
class ScreenLabelsTest : public ScreenSequenceTest {
 protected:
  // `count` labels in guest memory, every cell word, delay and fade set.
  uint32_t Labels(std::initializer_list<int32_t> cells) {
    const uint32_t count = static_cast<uint32_t>(cells.size());
    const uint32_t labels = Alloc((count + 1) * sizeof(RevealLabel));
    RevealLabel* l = reinterpret_cast<RevealLabel*>(HostOf(labels));
    uint32_t i = 0;
    for (const int32_t n : cells) {
      l[i].cells = n;
      for (uint32_t k = 0; k < kRevealCells; ++k) {
        // Each word names its label and cell: cell 4 of label 1 holds 2004. A delay loaded from
        // the wrong label or cell shows in its value.
        l[i].cell_words[k] = 1000 * (i + 1) + k;
        l[i].delay[k] = -5;
        l[i].fade[k] = 77;
      }
      ++i;
    }
    // A label past the last one, for what a run over the end would touch.
    l[count].cells = 30;
    for (uint32_t k = 0; k < kRevealCells; ++k) l[count].fade[k] = 77;
    return labels;
  }
  RevealLabel& L(uint32_t labels, uint32_t i) { return reinterpret_cast<RevealLabel*>(HostOf(labels))[i]; }
};

TEST_F(ScreenLabelsTest, CopyRecordArraysRestartsEachCellFromItsWord) {
  struct Row {
    const char* name;
    int32_t cells;
    int32_t restarted;  // cells whose delay and fade restart
  };
  const Row rows[] = {{"none", 0, 0}, {"negative", -3, 0}, {"one", 1, 1}, {"thirty", 30, 30}, {"more", 31, 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The second label has two cells whatever the first one holds, so a count of 0, -3 or 31 in
    // the first must not upset the step to the next label.
    const uint32_t labels = Labels({row.cells, 2});
    Call(sym::CopyRecordArrays, labels, 2);
    for (int32_t k = 0; k < 30; ++k) {
      const bool restarted = k < row.restarted;
      EXPECT_EQ(L(labels, 0).delay[k].get(), restarted ? 1000 + k : -5) << k;
      EXPECT_EQ(L(labels, 0).fade[k].get(), restarted ? 0 : 77) << k;
    }
    EXPECT_EQ(L(labels, 1).delay[1].get(), 2001);
    EXPECT_EQ(L(labels, 1).delay[2].get(), -5);
    // A count above the label's thirty cells stops at them.
    EXPECT_EQ(L(labels, 2).fade[0].get(), 77);
  }
}

TEST_F(ScreenLabelsTest, CopyRecordArraysDoesNothingForNoLabels) {
  for (const int32_t count : {0, -1}) {
    const uint32_t labels = Labels({4});
    Call(sym::CopyRecordArrays, labels, count);
    EXPECT_EQ(L(labels, 0).delay[0].get(), -5) << count;
  }
}

// The delay is read at index cells - 1, and a label with no cells gets no special case. Delays
// begin 136 bytes into a label, so 3 cells give 136 + 8, while 0 cells give 136 - 4 = 132, which
// is cell word 29.
TEST_F(ScreenLabelsTest, IsLabelPageDoneTestsTheLastCellDelayOfTheLastLabel) {
  struct Row {
    const char* name;
    int32_t last_cells;
    uint32_t word_offset;  // from the last label
    int32_t value;
    uint32_t done;
  };
  const Row rows[] = {
      {"negative", 3, 136 + 8, -1, 1}, {"most_negative", 3, 136 + 8, INT32_MIN, 1},          {"zero", 3, 136 + 8, 0, 0},
      {"positive", 3, 136 + 8, 4, 0},  {"no_cells_reads_the_last_cell_word", 0, 132, -1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t labels = Labels({5, row.last_cells});
    // Zero reads as not done, so these zeros keep a read of the wrong word from passing as done.
    // The tested word is poked after them because it overwrites one of them.
    L(labels, 0).delay[4] = 0;
    L(labels, 1).delay[2] = 0;
    L(labels, 1).cell_words[29] = 0;
    Poke<int32_t>(labels + 376 + row.word_offset, row.value);
    const uint32_t entry = Words({labels, 2});
    EXPECT_EQ(Call<uint32_t>(sym::IsLabelPageDone, entry), row.done);
  }
}

TEST_F(ScreenLabelsTest, SetScreenSubModeTakesTheLowHalfAndRestartsTheSequence) {
  // Starts from a non-zero state so that the reset to 0 can be seen.
  W().sequence_state = 14;
  Call(sym::SetScreenSubMode, block_, 0x12340007u);
  EXPECT_EQ(W().sub_mode.get(), 7);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(W().end_countdown.get(), 0);
}

TEST_F(ScreenLabelsTest, CountStringBytesCountsUpToTheFirstZero) {
  for (const std::string& text : {std::string(), std::string("A"), std::string("GAME OVER")}) {
    EXPECT_EQ(Call<uint32_t>(sym::CountStringBytes, String(text)), text.size()) << text;
  }
}

TEST_F(ScreenLabelsTest, ReleaseScreenBlockReleasesTheFourStageTablesThenFreesTheBlock) {
  Call(sym::ReleaseScreenBlock, 55u, block_);
  const std::vector<uint32_t> order = CalledAddresses();
  ASSERT_EQ(order.size(), 5u);
  const auto tables = CallsOf(sym::ReleaseStageTable);
  ASSERT_EQ(tables.size(), 4u);
  // The argument runs 3, 4, 5, 6, and the fifth call is the free, so the block is still allocated
  // during all four releases.
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(order[i], Addr(sym::ReleaseStageTable));
    EXPECT_EQ(tables[i].r[0], 3 + i);
  }
  EXPECT_EQ(order[4], Addr(sym::FreePhysicalBlock));
  EXPECT_EQ(CallsOf(sym::FreePhysicalBlock)[0].r[0], block_);
}

}  // namespace
}  // namespace orvane::module
