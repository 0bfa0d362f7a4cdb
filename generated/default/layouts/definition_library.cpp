// The definition library: the trees loaded into it and the draw list that
// its layouts fill each frame.

#include "generated/default/layouts/definition_library.h"

#include "generated/default/graphics/guest_vector.h"

namespace orvane::main_image {

void AppendDrawRecord(GuestContext& c, gp<FourPartObject> library, uint32_t record) {
  PushBackWord(c, FieldOf<GuestVector>(library, offsetof(FourPartObject, draw_list)), record);
}

XRT_GUEST_ROUTINE(sym::FourPartObject_AppendDrawRecord, AppendDrawRecord);

}  // namespace orvane::main_image
