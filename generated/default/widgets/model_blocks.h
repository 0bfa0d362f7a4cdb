#pragma once
// The blocks (animations) of a screen's model: its entry list, the block it
// stands on, starting a block, and the nested entry list of a named part.
// The menu screens, their entry tasks and the play-once task share these.

#include <cstring>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/widgets/widget.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

// Block start modes: a plain start, and keep the primary name without
// rewinding (the entry lines' blocks).
inline constexpr uint32_t kBlockStart = 0;
inline constexpr uint32_t kBlockNoRestartWhilePlaying = 0x04;
inline constexpr uint32_t kBlockKeepPosition = 0x02;
inline constexpr uint32_t kBlockKeepNameAndPosition = 0x12;

inline gp<AnimatedLayout> EntryListOf(uint32_t model) { return gp<AnimatedLayout>(model + kModelEntryList); }

// Starts the named block (a zero-terminated text) on an entry list.
inline void StartBlock(GuestContext& c, gp<AnimatedLayout> list, uint32_t name, uint32_t mode) {
  c.Call(sym::ReadParameterBlock, list, name, mode);
}
inline void StartBlock(GuestContext& c, gp<AnimatedLayout> list, DataSymbol name, uint32_t mode) {
  StartBlock(c, list, c.Address(name), mode);
}

// Whether a string is exactly a zero-terminated text.
inline bool TextIs(GuestContext& c, gp<GuestString> s, uint32_t text) {
  const auto length = uint32_t(std::strlen(reinterpret_cast<const char*>(HostOf(text))));
  return c.Call<int32_t>(sym::std_string_compare, s, s->size.get(), text, length) == 0;
}

// The name of the block last started without the keep-name mode.
inline gp<GuestString> PrimaryBlockOf(gp<AnimatedLayout> list) {
  return list.at<GuestString>(offsetof(AnimatedLayout, shown_block_name));
}
// Whether two strings hold the same text.
inline bool SameText(GuestContext& c, gp<GuestString> a, gp<GuestString> b) {
  return c.Call<int32_t>(sym::std_string_compare, a, a->size.get(), TextOf(b), b->size.get()) == 0;
}

// The play position as a whole frame, truncated toward zero and saturated.
int32_t PlayFrame(gp<AnimatedLayout> list);

// The part entry that a key names in the model, or 0 when no element holds
// the key.
uint32_t FindModelPart(GuestContext& c, uint32_t model, uint32_t key);
// The nested entry list of the part a key names, or 0 when the key names
// no part or the part holds no nested animation.
uint32_t NestedListOf(GuestContext& c, uint32_t model, gp<GuestString> key);

}  // namespace orvane::main_image
