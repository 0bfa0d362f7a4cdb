// The full-screen sequences' small routines: restarting the reveal of a
// page's labels, the page-finished test, the sub-mode switch, a string's
// length, and the release of the screen's work block.
#include <algorithm>

#include "generated/module/screens/screen_sequence.h"

namespace orvane::module {
namespace screen_sequence {

// The same test the page states make: the last cell of the page's last
// label has run out its delay.
bool LabelPageDone(const PageSourceEntry& page) {
  const uint32_t last = page.labels.get() + static_cast<uint32_t>(page.count.get() - 1) * sizeof(RevealLabel);
  const gp<RevealLabel> label(last);
  const uint32_t delay =
      last + static_cast<uint32_t>(offsetof(RevealLabel, delay)) + static_cast<uint32_t>(label->cells.get() - 1) * 4;
  return gp<be<int32_t>>(delay)->get() < 0;
}

}  // namespace screen_sequence

namespace {
namespace screen_labels {

constexpr uint32_t kFirstScreenTable = 3, kLastScreenTable = 6;

// Every cell's delay restarts from its word, its fade from 0.
void CopyRecordArrays(GuestContext&, gp<RevealLabel> labels, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    RevealLabel& label = labels[i];
    // The cell count comes with the game's data: at most the label's cells.
    const int32_t cells = std::min<int32_t>(label.cells, kRevealCells);
    for (int32_t k = 0; k < cells; ++k) {
      label.delay[k] = static_cast<int32_t>(label.cell_words[k].get());
      label.fade[k] = 0;
    }
  }
}

uint32_t IsLabelPageDone(GuestContext&, gp<PageSourceEntry> page) {
  return screen_sequence::LabelPageDone(*page) ? 1 : 0;
}

void SetScreenSubMode(GuestContext&, gp<ScreenWorkBlock> w, uint32_t sub_mode) {
  w->sub_mode = static_cast<int16_t>(sub_mode);
  w->sequence_state = 0;
}

uint32_t CountStringBytes(GuestContext&, gp<uint8_t> text) {
  uint32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void ReleaseScreenBlock(GuestContext& c, uint32_t /*key*/, uint32_t block) {
  for (uint32_t table = kFirstScreenTable; table <= kLastScreenTable; ++table) c.Call(sym::ReleaseStageTable, table);
  c.Call(sym::FreePhysicalBlock, block);
}

}  // namespace screen_labels
}  // namespace

XRT_GUEST_ROUTINE(sym::CopyRecordArrays, screen_labels::CopyRecordArrays);
XRT_GUEST_ROUTINE(sym::IsLabelPageDone, screen_labels::IsLabelPageDone);
XRT_GUEST_ROUTINE(sym::SetScreenSubMode, screen_labels::SetScreenSubMode);
XRT_GUEST_ROUTINE(sym::CountStringBytes, screen_labels::CountStringBytes);
XRT_GUEST_ROUTINE(sym::ReleaseScreenBlock, screen_labels::ReleaseScreenBlock);

}  // namespace orvane::module
