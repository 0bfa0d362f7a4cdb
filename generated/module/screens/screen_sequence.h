#pragma once
// What the full-screen sequences' frame step, its draw tail and the two
// scripts share: the script tables and the limited steps they make.

#include <cstdint>

#include "generated/module/screens/screen_work_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace screen_sequence {

// The script's work on the panels at one point of a page state.
using PanelWork = void (*)(SequencePanel* panels);
// The same, where the work decides whether the step goes on.
using PanelGate = bool (*)(SequencePanel* panels);

// One page state of a script: the page it shows and the panel work at each
// point of the page step. Empty entries do nothing.
struct PageStateRow {
  int16_t state;
  int16_t page;
  int16_t next;             // the state after the page's hold
  int16_t level;            // what the page's level becomes once its delay is over
  PanelGate skip_frame;     // true: the frame only draws, without the page fade
  PanelWork every;          // at the start of the step
  PanelWork during_delay;   // in each frame the page's delay counts down
  PanelWork after_delay;    // in each frame after it, before the level is set
  PanelGate before_finish;  // false ends the step before the finish test
  PanelWork once_finished;  // in each frame after the page has finished
  PanelWork on_advance;     // when the hold has run out
};

// What distinguishes the two sequences.
struct SequenceScript {
  uint32_t panels, pages;
  int16_t last_page_state, hold_state, fade_state;
  uint32_t fading_panel;  // faded out in the fade-out state
  bool cluster_kind;      // kinds 5 and above draw a sprite cluster (else shade tiles)
  DataSymbol page_table, picture_table;
  void (*init)(ScreenWorkBlock& w);     // state 0's writes
  void (*opening)(ScreenWorkBlock& w);  // state 1
  const PageStateRow* rows;
  uint32_t row_count;
};

inline constexpr int16_t kFullPageLevel = 255;

// One frame of a sequence: its state's step, the page fade and the draw tail.
void RunSequenceFrame(GuestContext& c, gp<ScreenWorkBlock> w, const SequenceScript& script);

// Whether the last cell of a page's last label has run out its delay.
bool LabelPageDone(const PageSourceEntry& page);

// Raising and lowering with a limit, as the scripts do: to the limit once
// it is reached or passed.
inline void RaiseTo(be<int16_t>& v, int32_t n, int32_t limit) {
  const int32_t r = v.get() + n;
  v = static_cast<int16_t>(r >= limit ? limit : r);
}
inline void LowerTo(be<int16_t>& v, int32_t n, int32_t limit) {
  const int32_t r = v.get() - n;
  v = static_cast<int16_t>(r <= limit ? limit : r);
}
inline void RaiseTo(be<int32_t>& v, int32_t n, int32_t limit) {
  const int32_t r = AddWrap(v.get(), n);
  v = r >= limit ? limit : r;
}
inline void LowerTo(be<int32_t>& v, int32_t n, int32_t limit) {
  const int32_t r = SubWrap(v.get(), n);
  v = r <= limit ? limit : r;
}
inline void Move(be<int32_t>& v, int32_t n) { v = AddWrap(v.get(), n); }

inline constexpr int32_t Pixels(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) << 16); }

}  // namespace screen_sequence
}  // namespace orvane::module
