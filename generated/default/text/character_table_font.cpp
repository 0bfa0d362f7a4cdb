// The character-table font: construction, its size query (the base size
// fixed at construction times the current scale, in both directions), the
// scale setter, the text check and destruction.

#include "generated/default/text/character_table_font.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

gp<xrt::containers::GuestTree> ValuesOf(gp<SubpartObject> font) {
  return font.at<xrt::containers::GuestTree>(offsetof(SubpartObject, values));
}
gp<xrt::containers::GuestTree> CharactersOf(gp<SubpartObject> font) {
  return font.at<xrt::containers::GuestTree>(offsetof(SubpartObject, characters));
}

gp<SubpartObject> SubpartObjectConstructor(GuestContext& c, gp<SubpartObject> font) {
  font->base.vtable = c.Address(sym::SubpartObject_vtable);
  font->base.value = ImageFloat(c, sym::ZeroFloat);
  font->base.colour = 0xFFFFFFFFu;
  font->scale = ImageFloat(c, sym::OneFloat);
  xrt::containers::ConstructTree(c, kImageHeap, ValuesOf(font), kFontValuesShape);
  xrt::containers::ConstructTree(c, kImageHeap, CharactersOf(font), kFontCharactersShape);
  font->zero = 0;
  // The integer part of the scaled base metric, as the console converts it.
  const float p = font->scale.get() * ImageFloat(c, sym::FontBaseSizeFactor);
  font->base_size = static_cast<uint32_t>(TruncateSaturate(p));
  return font;
}

void SubpartObjectDestructor(GuestContext& c, gp<SubpartObject> font) {
  font->base.vtable = c.Address(sym::SubpartObject_vtable);
  xrt::containers::DestroyTree(c, kImageHeap, CharactersOf(font), kFontCharactersShape);
  xrt::containers::DestroyTree(c, kImageHeap, ValuesOf(font), kFontValuesShape);
  font->base.vtable = c.Address(sym::FontBase_vtable);
}

void SetScale(GuestContext&, gp<SubpartObject> font, float value) { font->scale = value; }

gp<Vec2> GetSize(GuestContext&, Hidden<Vec2> result, gp<SubpartObject> font) {
  const float n = static_cast<float>(font->base_size.get());
  const float v = n * font->scale.get();
  result.destination->x = v;
  result.destination->y = v;
  return result.destination;
}

// Looks every character of a UTF-8 text up in the character table; the
// answers are not kept.
void CheckText(GuestContext& c, gp<SubpartObject> font, uint32_t text) {
  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize);
  const gp<GuestString> narrow = frame.Alloc<GuestString>();
  const gp<GuestString> wide = frame.Alloc<GuestString>();
  c.Call(sym::std_string_from_cstring, narrow, text);
  c.Call(sym::Utf8ToWide, wide, narrow);
  const gp<be<uint16_t>> units(WideTextOf(wide));
  for (uint32_t i = 0; i < wide->size; ++i) {
    xrt::containers::FindInTree(CharactersOf(font), kFontCharactersShape, units[i]);
  }
  ReleaseWideString(c, wide);
}

// Whatever font it is: its own size operation.
gp<Vec2> FontSize(GuestContext& c, Hidden<Vec2> result, gp<FontBase> font) {
  c.CallVirtual(result, font, kFontSlotScaledMetrics);
  return result.destination;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SubpartObject_SubpartObject, SubpartObjectConstructor);
XRT_GUEST_ROUTINE(sym::SubpartObject_Destructor, SubpartObjectDestructor);
XRT_GUEST_ROUTINE(sym::SubpartObject_DeletingDestructor, DeleteWithBody<SubpartObjectDestructor>);
XRT_GUEST_ROUTINE(sym::SubpartObject_SetScale, SetScale);
XRT_GUEST_ROUTINE(sym::SubpartObject_GetSize, GetSize);
XRT_GUEST_ROUTINE(sym::SubpartObject_CheckText, CheckText);
XRT_GUEST_ROUTINE(sym::FontBase_Size, FontSize);

}  // namespace orvane::main_image
