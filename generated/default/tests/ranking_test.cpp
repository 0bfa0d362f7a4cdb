#include "generated/default/tests/ranking_test.h"

#include "generated/default/engine/task_group.h"

namespace orvane::main_image {

RankingTest::RankingTest() {
  row_table_ = Addr(sym::RankingRow_vtable);
  SeedTable(sym::RankingRow_vtable,
            {Addr(sym::RankingRow_DeletingDestructor), Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw),
             NewRoutine(), Addr(sym::RankingRow_SetPosition), Addr(sym::RankingRow_GetPosition),
             Addr(sym::RankingRow_ApplyCellColours)});
}

void RankingTest::WriteLayout(uint32_t layout, int32_t cell_count, const std::vector<TestCell>& cells) {
  GuestContext c = Guest();
  Poke<int32_t>(layout, cell_count);
  for (uint32_t i = 0; i < cells.size(); ++i) {
    const TestCell& cell = cells[i];
    const uint32_t at = layout + offsetof(RowLayout, cells) + i * uint32_t(sizeof(RowCell));
    AssignChars(c, gp<GuestString>(at), String(cell.text), uint32_t(cell.text.size()));
    Poke<float>(at + offsetof(RowCell, x), cell.x);
    Poke<float>(at + offsetof(RowCell, y), cell.y);
    Poke<uint8_t>(at + offsetof(RowCell, visible), cell.visible);
    Poke<uint8_t>(at + offsetof(RowCell, takes_row_colour), cell.takes_row_colour);
    Poke<uint8_t>(at + offsetof(RowCell, alt_font), cell.alt_font);
  }
}

uint32_t RankingTest::NewLayout(int32_t cell_count, const std::vector<TestCell>& cells) {
  const uint32_t layout = Alloc(sizeof(RowLayout));
  for (uint32_t i = 0; i < kRowCells; ++i) MakeEmpty(gp<GuestString>(layout + 4 + i * uint32_t(sizeof(RowCell))));
  WriteLayout(layout, cell_count, cells);
  return layout;
}

TestCell RankingTest::ReadCell(uint32_t layout, uint32_t i) {
  const uint32_t at = layout + offsetof(RowLayout, cells) + i * uint32_t(sizeof(RowCell));
  return {ReadString(at), Peek<float>(at + offsetof(RowCell, x)), Peek<float>(at + offsetof(RowCell, y)),
          Peek<uint8_t>(at + offsetof(RowCell, visible)), Peek<uint8_t>(at + offsetof(RowCell, takes_row_colour)),
          Peek<uint8_t>(at + offsetof(RowCell, alt_font))};
}

uint32_t RankingTest::NewCellList() {
  const uint32_t list = Alloc(sizeof(TaskList));
  Poke<uint32_t>(list + offsetof(TaskList, tail_link), list + offsetof(TaskList, head));
  return list;
}

uint32_t RankingTest::NewRow(uint32_t cell_list, uint32_t font, uint32_t alt_font) {
  const uint32_t row = HeapAlloc(sizeof(RankingRow));
  EXPECT_EQ(Call<uint32_t>(sym::RankingRow_RankingRow, row, font, alt_font, cell_list), row);
  return row;
}

std::vector<uint8_t> RankingTest::HiddenFlags(uint32_t row) {
  std::vector<uint8_t> flags;
  for (const uint32_t cell : VectorWords(row + offsetof(RankingRow, cells))) {
    flags.push_back(Peek<uint8_t>(cell + offsetof(Task, hidden)));
  }
  return flags;
}

}  // namespace orvane::main_image
