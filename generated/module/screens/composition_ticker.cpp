// The composition screen's ticker: a line of labels and names, chosen by the
// progress record's selection bytes, that scrolls from right to left and
// starts again once its second section reaches the left edge. A finished
// game adds a third section before the second.
#include "generated/module/screens/composition_screen.h"

namespace orvane::module {
namespace {
namespace composition_ticker {

constexpr int32_t kScreenWidth = 240;
constexpr int32_t kTextY = 254;
constexpr uint32_t kTextLayer = 250;
constexpr int32_t kNumberOffset = 40;
constexpr int32_t kLabelWidth = 144, kItemWidth = 248;
constexpr uint32_t kLabels = 4;

// A name table's entry: its first and second name.
struct TickerName {
  uint8_t unused0[8];
  be<uint32_t> first;
  uint8_t unused12[8];
  be<uint32_t> second;
};
XRT_CHECK_OFFSET(TickerName, first, 8);
XRT_CHECK_OFFSET(TickerName, second, 20);
XRT_CHECK_SIZE(TickerName, 24);

// Each name table holds the four entries the selection bytes choose from.
constexpr uint32_t kNameEntries = 4;

class Line {
 public:
  Line(GuestContext& c, int32_t x0) : c_(c), x0_(x0) {}

  bool Shows(int32_t offset, int32_t width) const {
    const int32_t x = x0_ + offset;
    return x < kScreenWidth && x + width > 0;
  }
  void Text(int32_t offset, uint32_t text) {
    if (Shows(offset, kItemWidth)) Queue(offset, text);
  }
  // A label of the set for s0 (none past the set) with the number s0 + 1.
  void LabelAndNumber(int32_t offset, DataSymbol set, uint32_t s0) {
    if (!Shows(offset, kLabelWidth)) return;
    if (s0 < kLabels) Queue(offset, Word(c_, set, s0).get());
    c_.Call(sym::QueueFormattedText, x0_ + offset + kNumberOffset, kTextY, kTextLayer, s0 + 1, 1u);
  }
  // Both names of an entry; a selection past the table names nobody.
  void Names(int32_t offset, DataSymbol table, uint32_t selection) {
    if (selection >= kNameEntries) return;
    const TickerName& name = c_.Data<TickerName>(table)[selection];
    Text(offset, name.first.get());
    Text(offset + 160, name.second.get());
  }

 private:
  void Queue(int32_t offset, uint32_t text) { c_.Call(sym::QueueDebugText, x0_ + offset, kTextY, kTextLayer, text); }

  GuestContext& c_;
  int32_t x0_;
};

uint32_t FixedLabel(GuestContext& c, uint32_t k) { return Word(c, sym::TickerFixedLabels, k).get(); }

}  // namespace composition_ticker
}  // namespace

void CompositionTicker(GuestContext& c, uint32_t block) {
  using namespace composition_ticker;
  CompositionState& st = Composition(block).state();
  const ProgressRecord& progress = Progress(c);
  const uint32_t s0 = progress.selection[0], s1 = progress.selection[1];
  const uint32_t s2 = progress.selection[2], s3 = progress.selection[3];
  const bool finished = progress.finishing != 0;

  Line line(c, st.ticker_scroll.get() + kScreenWidth);
  line.LabelAndNumber(0, sym::TickerLabelsA, s0);
  line.Text(160, FixedLabel(c, 0));
  line.Names(240, sym::TickerNamesA, s1);
  line.Text(640, FixedLabel(c, 1));
  line.Names(704, sym::TickerNamesB, s2);
  if (finished) {
    line.Text(1104, FixedLabel(c, 2));
    line.Names(1160, sym::TickerNamesC, s3);
  }
  const int32_t second = (finished ? 1320 : 864) + 400;
  line.LabelAndNumber(second, sym::TickerLabelsB, s0);
  line.Text(second + 160, FixedLabel(c, 3));
  line.Names(second + 240, sym::TickerNamesA, s1);

  // The reset puts the line back where its second section stood.
  st.ticker_scroll = st.ticker_scroll.get() - 1;
  if (st.ticker_scroll.get() <= -kScreenWidth - second) st.ticker_scroll = -kScreenWidth;
}

XRT_GUEST_ROUTINE(sym::CompositionTicker, CompositionTicker);

}  // namespace orvane::module
