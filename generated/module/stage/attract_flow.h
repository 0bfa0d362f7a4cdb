#pragma once
// The attract flow's mode block: the module words from the attract mode on
// that the flow keeps for itself (the block's later words, shared with the
// ranking screens, the screen fade and the phase load, have names of their
// own).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// The attract modes.
enum AttractModeValue : uint32_t {
  kAttractStartUp = 0,
  kAttractFirstJob = 1,
  kAttractFullReset = 2,
  kAttractCycle = 3,
  kAttractIdle = 4,
  kAttractPlay = 5,
  kAttractQuit = 6,
};

struct AttractModeHead {
  be<uint32_t> mode;          // AttractModeValue
  uint8_t unused_4[4];
  be<uint32_t> demo_counter;  // 1 to 3 in the demo cycle; 0 after a full reset
  be<uint32_t> attract_job;   // the first job, a demo job or the quit job
  be<uint32_t> title_job;
  be<uint32_t> quit_hold;     // frames the quit request has been held
  be<uint32_t> demo_segment;  // 0 to 2: the argument of the demo jobs
};
XRT_CHECK_OFFSET(AttractModeHead, demo_counter, 8);
XRT_CHECK_OFFSET(AttractModeHead, attract_job, 12);
XRT_CHECK_OFFSET(AttractModeHead, quit_hold, 20);
XRT_CHECK_SIZE(AttractModeHead, 28);

// The whole block that the flow's start-up clears.
inline constexpr uint32_t kAttractModeBytes = 144;

inline gp<AttractModeHead> AttractHead(const GuestContext& c) {
  return c.Data<AttractModeHead>(sym::AttractMode);
}

// The demo's variant is the module's second category word (where the
// ranking's category words lie in the mode block, the module word is the
// demo's alone).
inline be<uint32_t>& DemoVariant(const GuestContext& c) { return Word(c, sym::RankingCategoryWords, 1); }

}  // namespace orvane::module
