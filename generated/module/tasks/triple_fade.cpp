// The three-block core's triple fade: three fade channels light one after
// the other, two frames apart, each drawn by its own controller; every frame
// each lit channel dims and grows, and a channel that has gone dark stops
// its controller. While the first channel shines the fade asks for the
// core's effect pattern every fourth frame. The task ends once all three
// are dark.
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

struct TripleFadeBlock {
  be<uint32_t> state;  // the number of channels lit
  be<int32_t> countdown;
};
XRT_CHECK_SIZE(TripleFadeBlock, 8);

constexpr uint32_t kFadeChannels = 3;
constexpr int32_t kChannelLit = 207;
constexpr uint32_t kChannelColour = 0x808080;
constexpr int32_t kChannelSize = 32;
constexpr int32_t kChannelGap = 1;
constexpr uint32_t kFadePattern = 7;

be<int32_t>& ChannelWord(uint32_t address) { return *gp<be<int32_t>>(address); }

// The channels are the owner's three echo words (level, colour, size), which
// the fade's controllers read. The fade's own layout gives them at +26028,
// +26040 and +26052 with no word on other libraries; the owner's layout puts
// the same words 4 bytes later in the first character's normal module. The
// owner's layout holds, since the controllers it starts read the moved words
// there: the fade follows Assembly4Owner's shift.

void LightChannel(GuestContext& c, uint32_t manager, const Assembly4Owner& work, uint32_t i) {
  ChannelWord(work.echo_alpha(i)) = kChannelLit;
  ChannelWord(work.echo_colour(i)) = static_cast<int32_t>(kChannelColour);
  ChannelWord(work.echo_third(i)) = kChannelSize;
  c.Call<uint32_t>(sym::StartFadeChannel, manager, work.address(), i);
}

uint32_t TripleFadeWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<TripleFadeBlock>(run, [&](gp<TripleFadeBlock> m) -> uint32_t {
    const Assembly4Owner work(gp<ObjectRecord>(owner)->work_address.get());

    // The next channel lights on the first run, then once the gap has run
    // below 0.
    const uint32_t lit = m->state.get();
    bool due = lit == 0;
    if (lit > 0 && lit < kFadeChannels) {
      m->countdown = SubWrap(m->countdown.get(), 1);
      due = m->countdown.get() < 0;
    }
    if (due) {
      LightChannel(c, manager, work, lit);
      m->countdown = kChannelGap;
      m->state = lit + 1;
    }

    // Channel i dims by 8 - i a frame.
    for (uint32_t i = 0; i < kFadeChannels; ++i) {
      be<int32_t>& level = ChannelWord(work.echo_alpha(i));
      if (level.get() == 0) continue;
      const int32_t dimmed = AddWrap(level.get(), static_cast<int32_t>(i) - 8);
      level = dimmed;
      if (dimmed <= 0) {
        level = 0;
        c.Call<uint32_t>(sym::StopFadeChannel, manager, i);
      }
      be<int32_t>& size = ChannelWord(work.echo_third(i));
      size = AddWrap(size.get(), 1);
    }

    if (ChannelWord(work.echo_alpha(0)).get() > 0 && (Word(c, sym::StageFrameCounter).get() & 3) == 0) {
      StartEffectPattern(c, kFadePattern);
    }

    for (uint32_t i = 0; i < kFadeChannels; ++i) {
      if (ChannelWord(work.echo_alpha(i)).get() != 0) return 1;
    }
    return run.End();
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TripleFadeWorker, TripleFadeWorker);

}  // namespace orvane::module
