/*
 * Looks up a text by key and optional section, both given as C strings, through temporary strings
 * on the guest stack, and assigns the result to the caller's string.
 */
#include "generated/default/frontend/text_lookup.h"

#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

void LookUpTextInto(GuestContext& c, gp<GuestString> out, uint32_t key, uint32_t section) {
  StackFrame frame(c.ctx, c.base, 3 * kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  const gp<GuestString> key_text = frame.Alloc<GuestString>();
  const gp<GuestString> section_text = frame.Alloc<GuestString>();
  MakeEmpty(text);
  c.Call(sym::std_string_from_cstring, key_text, key);
  // With section 0 the lookup still receives a valid, empty string.
  MakeEmpty(section_text);
  if (section) c.Call(sym::std_string_from_cstring, section_text, section);
  c.Call(sym::LookUpText, text, key_text, section_text);
  ReleaseString(c, section_text);
  ReleaseString(c, key_text);
  // Must precede the release of text, which holds the result.
  AssignString(c, out, text);
  ReleaseString(c, text);
}

}  // namespace orvane::main_image
