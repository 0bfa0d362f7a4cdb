// Looking up the parts of a screen's model and the blocks they play.

#include "generated/default/widgets/model_blocks.h"

#include "xrt/kit/numeric.h"

namespace orvane::main_image {

int32_t PlayFrame(gp<AnimatedLayout> list) { return TruncateSaturate(list->time.get()); }

uint32_t FindModelPart(GuestContext& c, uint32_t model, uint32_t key) {
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> index = frame.Alloc<be<uint32_t>>();
  *index = 0;
  const gp<AnimatedLayout> list = EntryListOf(model);
  if (!c.Call<uint32_t>(sym::Entry524List_FindByKey, list, key, index)) return 0;
  return c.Call<uint32_t>(sym::Entry524List_At, list, index->get());
}

// A screen whose model could not be made has no parts.
uint32_t NestedListOf(GuestContext& c, uint32_t model, gp<GuestString> key) {
  if (!model) return 0;
  const gp<LayoutPart> part(FindModelPart(c, model, TextOf(key)));
  if (!part || !part->payload) return 0;
  return gp<be<uint32_t>>(part->payload)->get();
}

}  // namespace orvane::main_image
