#pragma once
// Text layout with a font: wide texts drawn glyph by glyph and measured, and
// the UTF-8 front end of the measurement. Fonts are reached only through
// their virtual slots.

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

// Room for one guest string among other locals of a stack frame.
inline constexpr uint32_t kFrameStringSize = 32;

// A whole copy of a narrow text in `copy`, typically the by-value argument
// of a call, built in the caller's frame.
void CopyString(GuestContext& c, gp<GuestString> copy, gp<GuestString> text);

// Every text is taken by value and released before the routine returns.
void DrawWideText(GuestContext& c, gp<void> font, ByValue<Vec2> position, gp<GuestString> text,
                  ByValue<Vec2> spacing);
gp<Vec2> MeasureWideText(GuestContext& c, Hidden<Vec2> result, gp<void> font, gp<GuestString> text,
                         ByValue<Vec2> spacing);
gp<Vec2> MeasureText(GuestContext& c, Hidden<Vec2> result, gp<void> font, gp<GuestString> text,
                     ByValue<Vec2> spacing);

}  // namespace orvane::main_image
