// One page refresh of an online ranking screen: 100 leaderboard entries
// over 101 rows of sixteen cells, the page in the middle of the board with
// the player's own row on it, against the same work written as plain host
// code over host structures. Both sides scroll the page to the selection,
// set the arrows, hide every row's cells, place and show the rows of the
// page cell by cell and move the highlight bar to the player's row.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "generated/default/frontend/ranking_screens.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::main_image {
namespace {

// Times one refresh on two builds of the same board so their costs can be compared. GuestScreen
// lays out big-endian objects, slot tables and stub routines in a guest memory space once, and
// each run then calls the guest refresh routine on them. HostScreen fills native vectors with
// equal ids, ranks and cell layout and does the whole refresh in one function. Both draw their
// sizes from the constants below, and both put the selection and first visible row back before
// each run, so every iteration starts from the same scroll state.
constexpr int kEntries = 100;
constexpr int kRows = 101;
constexpr int kPage = 6;
constexpr int kSelected = 50;
constexpr int kOwnEntry = 48;
// kTop scales the list height and kPitch the cell height: a page starts at -0.5 * 400 = -200, and
// each row lies 1.5 * 16 = 24 further on.
constexpr float kCellW = 8.0f, kCellH = 16.0f, kTop = -0.5f, kPitch = 1.5f, kWidth = 40.0f, kMargin = 2.0f;
constexpr float kHeight = 400.0f;

uint64_t EntryId(int i) { return 0x0009000000000000ull + uint64_t(i); }

// --- the guest screen -------------------------------------------------------

uint32_t g_guest_bar_sizes = 0;

// Answers the font's cell-size call: r3 holds the address that receives the width and, four bytes
// on, the height.
void GuestFontCell(PPCContext& ctx, uint8_t* base) {
  xrt::StoreBE<float>(base, uint32_t(ctx.r3), kCellW);
  xrt::StoreBE<float>(base, uint32_t(ctx.r3) + 4, kCellH);
}
void GuestBarSize(PPCContext&, uint8_t*) { ++g_guest_bar_sizes; }
void GuestResetAnimation(PPCContext&, uint8_t*) {}
// Reads the array's start from the word at offset 12 of the vector and returns the element's
// address in r3. The index in r4 is not compared with the vector's end, so it has to stay below
// kEntries.
void GuestRecordAt(PPCContext& ctx, uint8_t* base) {
  const uint32_t vector = uint32_t(ctx.r3);
  ctx.r3 = xrt::LoadBE<uint32_t>(base, vector + 12) + uint32_t(ctx.r4) * uint32_t(sizeof(ListItemRecord));
}

class GuestScreen {
 public:
  GuestScreen() {
    GuestContext c = Context();
    space_.code().RegisterFunction(c.Address(sym::Widget_ResetAnimation), &GuestResetAnimation);
    space_.code().RegisterFunction(c.Address(sym::std_vector_ListItemRecord__at), &GuestRecordAt);
    *c.Data<be<float>>(sym::ZeroFloat) = 0.0f;
    *c.Data<be<float>>(sym::RankingList_PageTopFactor) = kTop;
    *c.Data<be<float>>(sym::RankingList_RowPitchFactor) = kPitch;
    *c.Data<be<float>>(sym::RankingList_HighlightWidthFactor) = kWidth;
    *c.Data<be<float>>(sym::RankingList_HighlightHeightMargin) = kMargin;

    screen_ = gp<OnlineRankingScreen>(Alloc(sizeof(OnlineRankingScreen)));
    RankingList& list = screen_->list;
    const uint32_t font_table = Table({0, Routine(&GuestFontCell)});
    const uint32_t font = Alloc(16);
    xrt::StoreBE<uint32_t>(base(), font, font_table);
    list.font = font;
    list.widget.size.y = kHeight;
    list.row_count = kEntries;
    list.page_size = kPage;
    list.up_arrow = gp<ItemWidget>(Alloc(sizeof(ItemWidget)));
    list.down_arrow = gp<ItemWidget>(Alloc(sizeof(ItemWidget)));
    // The slot just past the widget's own set is the one filled in; the others hold zero and lead
    // to no routine.
    const uint32_t bar_table = Table(std::vector<uint32_t>(kWidgetSlotSetSize + 1, 0));
    xrt::StoreBE<uint32_t>(base(), bar_table + 4 * kWidgetSlotSetSize, Routine(&GuestBarSize));
    const uint32_t bar = Alloc(sizeof(Widget));
    xrt::StoreBE<uint32_t>(base(), bar, bar_table);
    screen_->highlight = bar;
    screen_->total_entries = 1000;
    screen_->own_xuid = EntryId(kOwnEntry);

    const gp<ListItemRecord> records(Alloc(kEntries * sizeof(ListItemRecord)));
    for (int i = 0; i < kEntries; ++i) {
      records[i].user_id = EntryId(i);
      // Ranks start at 201 and the board claims 1000 entries, so the page is at neither end and
      // both arrows stay visible.
      records[i].rank = uint32_t(201 + i);
    }
    SetRange(screen_->records, records.address(), kEntries * sizeof(ListItemRecord));

    const uint32_t row_table = Table({0, 0, 0, 0, c.Address(sym::RankingRow_SetPosition)});
    const uint32_t cell_table = Table({0, 0, 0, 0, c.Address(sym::ItemWidget_SetPosition)});
    // Packed as the guest heap packs them: the rows, the cell pointers and
    // the cells each in one run.
    const uint32_t rows = Alloc(kRows * 4);
    const gp<RankingRow> row_block(Alloc(kRows * sizeof(RankingRow)));
    const uint32_t pointer_block = Alloc(kRows * kRowCells * 4);
    const gp<ItemWidget> cell_block(Alloc(kRows * kRowCells * sizeof(ItemWidget)));
    for (int r = 0; r < kRows; ++r) {
      const gp<RankingRow> row = row_block + r;
      row->group.task.vtable = row_table;
      row->layout.cell_count = int32_t(kRowCells);
      // Each row owns kRowCells consecutive 4-byte pointers in the shared run; with sixteen cells,
      // row 2 starts 2 * 16 * 4 = 128 bytes in.
      const uint32_t cells = pointer_block + uint32_t(r) * kRowCells * 4;
      for (uint32_t i = 0; i < kRowCells; ++i) {
        row->layout.cells[i].x = float(i) * 10.0f;
        row->layout.cells[i].y = float(i % 2);
        // Every fourth cell is laid out as invisible, so a shown row reveals twelve of its sixteen
        // cells. HostScreen uses the same pattern.
        row->layout.cells[i].visible = i % 4 != 3;
        const gp<ItemWidget> cell = cell_block + int(uint32_t(r) * kRowCells + i);
        cell->layer.group.task.vtable = cell_table;
        xrt::StoreBE<uint32_t>(base(), cells + 4 * i, cell.address());
      }
      SetRange(row->cells, cells, kRowCells * 4);
      xrt::StoreBE<uint32_t>(base(), rows + 4 * uint32_t(r), row.address());
    }
    SetRange(list.rows, rows, kRows * 4);
  }

  void Run() {
    screen_->list.selected = kSelected;
    screen_->list.first_visible = 0;
    GuestContext c = Context();
    c.Call(sym::OnlineRankingScreen_RefreshPage, screen_);
  }

 private:
  uint8_t* base() { return space_.base(); }
  GuestContext Context() { return space_.Context(); }
  uint32_t Alloc(uint32_t size) { return space_.Alloc(size); }
  // Gives a host function a guest code address of its own, so that a guest call through a table
  // slot can reach it.
  uint32_t Routine(RecompiledFunction function) {
    const uint32_t address = space_.code().AllocateProjectCodeAddress();
    space_.code().RegisterFunction(address, function);
    return address;
  }
  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t table = Alloc(uint32_t(slots.size()) * 4);
    for (uint32_t i = 0; i < slots.size(); ++i) xrt::StoreBE<uint32_t>(base(), table + 4 * i, slots[i]);
    return table;
  }
  // The size is in bytes, not elements. last and end coincide, which describes a full vector
  // without spare capacity.
  static void SetRange(GuestVector& vector, uint32_t first, uint32_t size) {
    vector.first = first;
    vector.last = first + size;
    vector.end = first + size;
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), ImageInfo()};
  gp<OnlineRankingScreen> screen_;
};

// --- the same page in host code ----------------------------------------------
// The same records as host objects: rows that keep pointers to their cells,
// the cells laid out as host objects of the same fields, the entries in a
// vector.

// The cell as a host port would keep it: the task's links and flags, the
// measured size, the font, the text, spacing, position and colour.
struct HostCell {
  // The refresh writes only hidden, x and y; the other fields widen the distance in memory from
  // one cell to the next.
  HostCell* next = nullptr;
  int32_t state = 0;
  bool hidden = true;
  float width = 0, height = 0;
  const void* font = nullptr;
  std::u16string text;
  float spacing_x = 0, spacing_y = 0;
  float x = 0, y = 0;
  uint32_t colour = 0xFFFFFFFF;
};
struct HostLayoutCell {
  float x, y;
  bool visible;
};
struct HostRow {
  float x = 0, y = 0;
  std::array<HostLayoutCell, kRowCells> layout;
  std::array<HostCell*, kRowCells> cells;
};
struct HostRecord {
  uint64_t user_id;
  uint32_t rank;
};
struct HostBar {
  float w = 0, h = 0, x = 0, y = 0;
  bool shown = false;
};

class HostScreen {
 public:
  // The rows keep raw pointers into cells_, so that vector gets its full size here and must not be
  // resized afterwards.
  HostScreen() : cells_(size_t(kRows) * kRowCells), rows_(kRows) {
    for (int r = 0; r < kRows; ++r) {
      for (uint32_t i = 0; i < kRowCells; ++i) {
        rows_[size_t(r)].layout[i] = {float(i) * 10.0f, float(i % 2), i % 4 != 3};
        rows_[size_t(r)].cells[i] = &cells_[size_t(r) * kRowCells + i];
      }
    }
    for (int i = 0; i < kEntries; ++i) records_.push_back({EntryId(i), uint32_t(201 + i)});
  }

  // Staying out of line keeps the refresh a real call instead of letting it merge into the timing
  // loop.
  [[gnu::noinline]] void Run() {
    selected_ = kSelected;
    first_ = 0;
    int f = first_;
    // Moves the page only as far as the selection needs. With 50 selected and the page at 0, 50 >
    // 0 + 6 - 1, so the page starts at 50 - 6 + 1 = 45.
    if (selected_ >= 0 && selected_ < f) {
      f = selected_;
    } else if (selected_ < row_count_ && selected_ > f + kPage - 1) {
      f = selected_ - kPage + 1;
    }
    // The lower bound is applied last: a list shorter than a page makes row_count_ - kPage
    // negative, and the result must still be 0.
    f = std::max(std::min(f, row_count_ - kPage), 0);
    first_ = f;
    up_hidden_ = records_.at(size_t(f)).rank == 1;
    // The size test comes first so that at() is not reached, and cannot throw, on a list of fewer
    // than six records.
    down_hidden_ = records_.size() < 6 || records_.at(size_t(f + 5)).rank >= total_;
    for (int i = 0; i < row_count_; ++i) {
      for (HostCell* cell : rows_[size_t(i)].cells) cell->hidden = true;
    }
    // Stays hidden unless the loop below meets the player's own id on this page.
    bar_.shown = false;
    float y = kTop * kHeight;
    for (int i = f; i < f + kPage && i < row_count_; ++i) {
      HostRow& row = rows_[size_t(i)];
      row.x = 0;
      row.y = y;
      for (uint32_t j = 0; j < kRowCells; ++j) {
        row.cells[j]->x = row.layout[j].x + row.x;
        row.cells[j]->y = row.layout[j].y + row.y;
      }
      for (uint32_t j = 0; j < kRowCells; ++j) {
        if (row.layout[j].visible) row.cells[j]->hidden = false;
      }
      if (records_.at(size_t(i)).user_id == own_) {
        // The bar takes the negated row position. Entry 48 is the fourth row of the page, at -200
        // + 3 * 24 = -128, so the bar lands at 128 with width 320 and height 22.
        bar_ = {kCellW * kWidth, kCellH * kPitch - kMargin, 0, -y, true};
      }
      y = y + kCellH * kPitch;
    }
  }
  const HostBar& bar() const { return bar_; }

 private:
  std::vector<HostCell> cells_;
  std::vector<HostRow> rows_;
  std::vector<HostRecord> records_;
  HostBar bar_;
  int row_count_ = kEntries;
  int selected_ = 0, first_ = 0;
  uint32_t total_ = 1000;
  uint64_t own_ = EntryId(kOwnEntry);
  bool up_hidden_ = false, down_hidden_ = false;
};

void BM_GuestRankingPageRefresh(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the board is built once, outside the timed loop.
  static GuestScreen screen;
  for (auto _ : state) {
    screen.Run();
    benchmark::DoNotOptimize(g_guest_bar_sizes);
  }
  // Counts all 100 entries per refresh, though only six rows are placed.
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_GuestRankingPageRefresh);

void BM_HostRankingPageRefresh(benchmark::State& state) {
  static HostScreen screen;
  for (auto _ : state) {
    screen.Run();
    benchmark::DoNotOptimize(screen.bar());
    // Makes the compiler treat the cell and row writes as observed; otherwise it could drop stores
    // that nothing reads.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_HostRankingPageRefresh);
// The two names must match the functions registered with BENCHMARK above.
ORVANE_BENCH_RATIO("one ranking page refresh, guest code against host code", "BM_GuestRankingPageRefresh",
                   "BM_HostRankingPageRefresh", 3);

}  // namespace
}  // namespace orvane::main_image
