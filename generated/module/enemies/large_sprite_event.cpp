// The large sprite event's frame step in the fourth character's modules:
// the picture fades in over 32 frames, the first pad is watched for a
// ten-press button sequence (with the second pad holding one of three
// buttons) until the stored flag is set, and the picture's three drawing
// routines run every frame.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace large_sprite_event {

// The event's work block (17,940 bytes; the fields this step uses).
struct LargeSpriteBlock {
  be<uint32_t> faded_in;  // 0 while fading in
  uint8_t owned_4[14];
  be<uint16_t> level_a;  // 0 to 255
  be<uint16_t> level_b;
  uint8_t owned_22[10];
  be<uint32_t> full_level;  // 255 once faded in
  be<uint32_t> fading;      // 1 on every fading frame
  uint8_t owned_40[8];
  be<int16_t> sequence_step;  // presses of the sequence matched so far
  be<uint16_t> sequence_done;  // the release routine stores it as the flag
};
XRT_CHECK_OFFSET(LargeSpriteBlock, level_a, 18);
XRT_CHECK_OFFSET(LargeSpriteBlock, level_b, 20);
XRT_CHECK_OFFSET(LargeSpriteBlock, full_level, 32);
XRT_CHECK_OFFSET(LargeSpriteBlock, fading, 36);
XRT_CHECK_OFFSET(LargeSpriteBlock, sequence_step, 48);
XRT_CHECK_OFFSET(LargeSpriteBlock, sequence_done, 50);

constexpr uint32_t kFadeStep = 8, kFullLevel = 255;
constexpr uint32_t kSequenceLength = 10;
// The buttons the second pad holds while the sequence is entered.
constexpr uint32_t kHoldButtons = kPadStart | kPadBack | kPadLeftThumb;
// The stored header's flag byte: once set, the sequence is not watched.
constexpr uint32_t kStoredFlagByte = 12;

// A level raised by one step, in 16 bits as the block keeps it.
uint16_t Raised(uint16_t level) { return static_cast<uint16_t>(level + kFadeStep); }

void FadeIn(LargeSpriteBlock& w) {
  w.fading = 1;
  w.level_a = Raised(w.level_a);
  if (w.level_a.get() >= kFullLevel) w.level_a = kFullLevel;
  w.level_b = Raised(w.level_b);
  if (w.level_b.get() >= kFullLevel) {
    w.full_level = kFullLevel;
    w.level_b = kFullLevel;
    w.level_a = kFullLevel;
    w.faded_in = 1;
  }
}

void WatchSequence(GuestContext& c, LargeSpriteBlock& w) {
  // The step never leaves 0 to 9 while the sequence is watched.
  uint32_t step = static_cast<uint32_t>(w.sequence_step.get());
  const bool done = StepButtonSequence(c, sym::LargeSpriteSequence, kSequenceLength, 1, kHoldButtons, step);
  w.sequence_step = static_cast<int16_t>(step);
  if (!done) return;
  w.sequence_done = 1;
  c.Call(sym::PushSoundCommand, 5u, 240u, 95u, 254u);
}

void LargeSpriteFrameStep(GuestContext& c, uint32_t instance) {
  const gp<EventNode> node(FindEventNode(c, instance));
  // An instance that is no longer listed has no block to step.
  if (!node) return;
  const gp<LargeSpriteBlock> block(node->argument.get());
  if (!block) return;
  LargeSpriteBlock& w = *block;
  if (w.faded_in.get() == 0) FadeIn(w);
  if (w.sequence_done.get() == 0 && *gp<uint8_t>(c.Address(sym::StoredHeader) + kStoredFlagByte) == 0) {
    WatchSequence(c, w);
  }
  c.Call(sym::DrawLargeSpriteA, block.address());
  c.Call(sym::DrawLargeSpriteB, block.address());
  c.Call(sym::DrawLargeSpriteC, block.address());
}

}  // namespace large_sprite_event
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::LargeSpriteFrameStep, &BuildDescriptor::fourth_character_objects, kNotBuilt,
                        &large_sprite_event::LargeSpriteFrameStep);

}  // namespace orvane::module
