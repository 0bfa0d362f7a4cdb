#pragma once
// Fixture of the ranking list tests: the container fixture's widget layer,
// text, sound and font doubles, with the ranking rows' virtual table and
// helpers that write and read rows and layouts.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/tests/container_test.h"
#include "generated/default/widgets/ranking_row.h"

namespace orvane::main_image {

// One cell of a layout as the tests write it.
struct TestCell {
  std::string text = {};
  float x = 0.0f;
  float y = 0.0f;
  uint8_t visible = 1;
  uint8_t takes_row_colour = 0;
  uint8_t alt_font = 0;
};

class RankingTest : public ContainerTest {
 protected:
  RankingTest();

  // Writes the cells and the count into a layout whose texts are built.
  void WriteLayout(uint32_t layout, int32_t cell_count, const std::vector<TestCell>& cells);
  // A layout in scratch memory with all sixteen texts built.
  uint32_t NewLayout(int32_t cell_count, const std::vector<TestCell>& cells);
  TestCell ReadCell(uint32_t layout, uint32_t i);

  // A constructed row whose cells are linked into `cell_list`.
  uint32_t NewRow(uint32_t cell_list, uint32_t font = 0x5000, uint32_t alt_font = 0x6000);
  uint32_t NewCellList();
  uint32_t RowCellAt(uint32_t row, uint32_t i) { return VectorWords(row + offsetof(RankingRow, cells)).at(i); }
  uint8_t CellHidden(uint32_t row, uint32_t i) { return Peek<uint8_t>(RowCellAt(row, i) + offsetof(Task, hidden)); }
  std::vector<uint8_t> HiddenFlags(uint32_t row);

  uint32_t row_table_ = 0;
};

}  // namespace orvane::main_image
