// One frame of the text view over a page of 100 lines while it rolls: the
// automatic scroll, the layout of every line at the window's edges (moved
// through the items' own position slots, faded by distance) and the help
// line's refresh, against the same frame written as plain host code over
// host structures.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/widgets/text_views.h"
#include "xrt/kit/numeric.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kLines = 100;
constexpr float kCellWidth = 8.0f;
constexpr float kCellHeight = 20.0f;
constexpr float kBoxHeight = 400.0f;
constexpr float kUnit = 1.0f;
constexpr float kHalf = 0.5f;
constexpr float kAlphaFull = 255.0f;
// Where the lines stand at the start of every frame: the page from the top
// of the box down, a third of it inside the window.
float StartY(uint32_t line) { return -190.0f + kCellHeight * float(line); }

// --- the guest view ----------------------------------------------------------

// The doubles write through the records' views, as cheaply as the host
// side's assign their fields. The items' position slots keep x and y in the
// item's position; a record passed in a register holds its first word in
// the high half, so the register's big-endian image is the record's.
void GuestCellSize(PPCContext& ctx, uint8_t*) {
  const gp<Vec2> cell(uint32_t(ctx.r3));
  cell->x = kCellWidth;
  cell->y = kCellHeight;
}
void GuestSetPosition(PPCContext& ctx, uint8_t*) {
  gp<ItemWidget>(uint32_t(ctx.r3))->position = std::bit_cast<Vec2>(xrt::ByteSwap(ctx.r4));
}
void GuestPosition(PPCContext& ctx, uint8_t*) {
  *gp<Vec2>(uint32_t(ctx.r3)) = gp<ItemWidget>(uint32_t(ctx.r4))->position;
}
void GuestShowCaption(PPCContext&, uint8_t*) {}

class GuestView {
 public:
  GuestView() {
    GuestContext c = Context();
    const auto routine = [this](RecompiledFunction function) {
      const uint32_t address = space_.code().AllocateProjectCodeAddress();
      space_.code().RegisterFunction(address, function);
      return address;
    };
    space_.code().RegisterFunction(c.Address(sym::ListWidget_ShowRowText), &GuestShowCaption);
    *c.Data<be<float>>(sym::FUnit) = kUnit;
    *c.Data<be<float>>(sym::FHalf) = kHalf;
    *c.Data<be<float>>(sym::FAlphaFull) = kAlphaFull;

    const uint32_t hub = Alloc(sizeof(ServiceHub));
    const uint32_t services = Alloc(sizeof(ConsoleServices));
    gp<ServiceHub>(hub)->console = gp<ConsoleServices>(services);
    gp<ConsoleServices>(services)->input_mapping = gp<InputMapping>(Alloc(sizeof(InputMapping)));
    *c.Data<be<uint32_t>>(sym::ServiceHubPointer) = hub;

    view_ = gp<TextSetWidget>(Alloc(sizeof(TextSetWidget)));
    const uint32_t view_table = Alloc(4 * (kTextViewSlotLayout + 1));
    xrt::StoreBE<uint32_t>(base(), view_table + 4 * kTextViewSlotLayout, c.Address(sym::TextSetWidget_LayoutLines));
    view_->view.widget.group.task.vtable = view_table;
    view_->view.widget.size.y = kBoxHeight;
    view_->view.widget.content_list = Alloc(300);
    const uint32_t font_table = Alloc(8);
    xrt::StoreBE<uint32_t>(base(), font_table + 4, routine(&GuestCellSize));
    const uint32_t font = Alloc(92);
    xrt::StoreBE<uint32_t>(base(), font, font_table);
    view_->view.first_font = font;
    view_->automatic = 1;

    const uint32_t item_table = Alloc(24);
    xrt::StoreBE<uint32_t>(base(), item_table + 16, routine(&GuestSetPosition));
    xrt::StoreBE<uint32_t>(base(), item_table + 20, routine(&GuestPosition));
    // Packed as the guest heap packs them: the item pointers and the items
    // each in one run.
    items_ = Alloc(4 * kLines);
    const gp<ItemWidget> item_block(Alloc(kLines * sizeof(ItemWidget)));
    for (uint32_t i = 0; i < kLines; ++i) {
      const gp<ItemWidget> item = item_block + i;
      item->layer.group.task.vtable = item_table;
      item->colour = 0xFFFFFFFF;
      xrt::StoreBE<uint32_t>(base(), items_ + 4 * i, item.address());
    }
    view_->view.items.first = items_;
    view_->view.items.last = items_ + 4 * kLines;
    view_->view.items.end = items_ + 4 * kLines;
    view_->view.up_mark = Alloc(sizeof(ItemWidget));
    view_->view.down_mark = Alloc(sizeof(ItemWidget));
  }

  void Run() {
    view_->view.position = 0.0f;
    view_->view.laid_out_position = 0.0f;
    for (uint32_t i = 0; i < kLines; ++i) {
      gp<ItemWidget>(xrt::LoadBE<uint32_t>(base(), items_ + 4 * i))->position.y = StartY(i);
    }
    GuestContext c = Context();
    c.Call(sym::TextSetWidget_Update, view_);
  }
  uint32_t Checksum() {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kLines; ++i) {
      sum += gp<ItemWidget>(xrt::LoadBE<uint32_t>(base(), items_ + 4 * i))->colour.get();
    }
    return sum;
  }

 private:
  uint8_t* base() { return space_.base(); }
  GuestContext Context() { return space_.Context(); }
  uint32_t Alloc(uint32_t size) { return space_.Alloc(size); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), ImageInfo()};
  gp<TextSetWidget> view_;
  uint32_t items_ = 0;
};

// --- the same view in host code ----------------------------------------------

struct HostPair {
  float x, y;
};

// The font's and the items' slots, the view's layout slot and the caption
// are calls on this side as the guest side's are calls through the
// dispatcher: the compiler would otherwise see the items' class and fold
// the two position slots into the layout loop.
struct HostFont {
  virtual ~HostFont() = default;
  [[gnu::noinline]] virtual HostPair Cell() const { return {kCellWidth, kCellHeight}; }
};

struct HostItem {
  virtual ~HostItem() = default;
  [[gnu::noinline]] virtual void SetPosition(HostPair at) { position = at; }
  [[gnu::noinline]] virtual HostPair Position() const { return position; }
  bool hidden = false;
  uint32_t colour = 0xFFFFFFFF;
  HostPair position{};
};

struct HostPad {
  int32_t pad = 0;
  uint32_t held[5] = {};
  uint32_t pressed[5] = {};
};

[[gnu::noinline]] void HostShowCaption(const void*) {}

class HostView {
 public:
  HostView() : font_(std::make_unique<HostFont>()) {
    for (uint32_t i = 0; i < kLines; ++i) items_.push_back(std::make_unique<HostItem>());
  }

  void Run() {
    position_ = 0;
    laid_out_ = 0;
    for (uint32_t i = 0; i < kLines; ++i) items_[i]->position.y = StartY(i);
    Update();
  }
  uint32_t Checksum() const {
    uint32_t sum = 0;
    for (const auto& item : items_) sum += item->colour;
    return sum;
  }

 private:
  bool Held(uint32_t bits) const { return pad_.pad >= 0 && pad_.pad < 5 && (pad_.held[pad_.pad] & bits) != 0; }
  bool Pressed(uint32_t bits) const {
    return pad_.pad >= 0 && pad_.pad < 5 && (pad_.pressed[pad_.pad] & bits) != 0;
  }
  float Limit(double ch) const {
    return xrt::kit::Single(std::fma(double(items_.size()), ch, -double(xrt::kit::Single(kHalf * kBoxHeight))));
  }

  void ScrollAuto() {
    const double ch = font_->Cell().y;
    up_hidden_ = down_hidden_ = true;
    float step = kUnit;
    if (Held(0x1)) step = 3.0f;
    if (fade_ == 0) {
      float position = xrt::kit::Single(double(position_) + double(step));
      const float limit = Limit(ch);
      if (!(position < limit)) position = limit;
      position_ = position;
    }
    if ((Held(0x40000) || Held(0x80000)) && !Held(0x1)) automatic_ = false;
  }

  [[gnu::noinline]] virtual void LayoutLines() {
    const double ch = font_->Cell().y;
    const double half_box = xrt::kit::Single(double(kHalf) * kBoxHeight);
    const double half_cell = xrt::kit::Single(double(kHalf) * ch);
    const float top = xrt::kit::Single(half_cell - half_box);
    const float bottom = xrt::kit::Single(double(xrt::kit::Single(half_box - half_cell)) - ch);
    const float moved = xrt::kit::Single(double(position_) - double(laid_out_));
    const double full = kAlphaFull;
    for (const auto& item : items_) {
      HostPair at = item->Position();
      at.y = xrt::kit::Single(double(at.y) - double(moved));
      item->SetPosition(at);
      double d = 0;
      if (at.y < top) d = double(top) - at.y;
      else if (at.y > bottom) d = at.y - double(bottom);
      float alpha = kAlphaFull;
      if (d != 0) alpha = xrt::kit::Single(-std::fma(double(xrt::kit::Single(d / ch)), full, -full));
      if (alpha < 0) {
        item->hidden = true;
        continue;
      }
      if (fade_ == 0) item->colour = (item->colour & ~0xFFu) | (uint32_t(xrt::kit::TruncateSaturate(alpha)) & 0xFF);
      item->hidden = false;
    }
  }

  void Update() {
    if (automatic_) ScrollAuto();
    if (!(position_ == laid_out_)) {
      LayoutLines();
      laid_out_ = position_;
    }
    if (!Pressed(0x2)) HostShowCaption(this);
  }

  std::unique_ptr<HostFont> font_;
  std::vector<std::unique_ptr<HostItem>> items_;
  HostPad pad_;
  float position_ = 0, laid_out_ = 0, fade_ = 0;
  bool automatic_ = true, up_hidden_ = false, down_hidden_ = false;
};

// Whether both sides' first frames leave the lines with the same colours;
// decided once, before either side is timed.
bool SidesAgree() {
  return xrt::testkit::FirstRunsAgree<GuestView, HostView>([](auto& side) { return side.Checksum(); });
}
constexpr const char* kDisagreement = "the guest and the host frames leave the lines with different colours";

void BM_GuestTextViewFrame(benchmark::State& state) {
  if (!xrt::testkit::SidesAgreeOrSkip(state, SidesAgree(), kDisagreement)) return;
  GuestView& view = xrt::testkit::TheSide<GuestView>();
  for (auto _ : state) {
    view.Run();
    benchmark::DoNotOptimize(view.Checksum());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_GuestTextViewFrame);

void BM_HostTextViewFrame(benchmark::State& state) {
  if (!xrt::testkit::SidesAgreeOrSkip(state, SidesAgree(), kDisagreement)) return;
  HostView& view = xrt::testkit::TheSide<HostView>();
  for (auto _ : state) {
    view.Run();
    benchmark::DoNotOptimize(view.Checksum());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_HostTextViewFrame);
ORVANE_BENCH_RATIO("one text view frame, guest code against host code", "BM_GuestTextViewFrame",
                   "BM_HostTextViewFrame", 3);

}  // namespace
}  // namespace orvane::main_image
