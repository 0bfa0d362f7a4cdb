/*
 * Copies and destroys the guest library's vectors of strings. A copy starts as an empty vector,
 * gets storage for exactly the source's count and then takes over the strings' contents one by
 * one.
 */
#include "generated/default/widgets/string_vector.h"

#include "generated/default/crt_calls.h"
#include "generated/default/text/wide_text.h"

namespace orvane::main_image {

gp<GuestVector> CopyStringVector(GuestContext& c, gp<GuestVector> copy, gp<GuestVector> source) {
  ConstructVector(c, copy);
  // A source whose range runs backwards is copied as empty.
  if (!CheckVectorRange(c, source)) return copy;
  const uint32_t count = StringCount(source);
  if (count == 0) return copy;
  const gp<GuestString> storage = GuestNew<GuestString>(c, count * sizeof(GuestString));
  // Without room the copy stays empty.
  if (!storage) return copy;
  copy->first = storage.address();
  copy->last = storage.address();
  copy->end = (storage + static_cast<int32_t>(count)).address();
  for (uint32_t i = 0; i < count; ++i) {
    const gp<GuestString> s = storage + static_cast<int32_t>(i);
    CopyString(c, s, StringAt(source, i));
    // last moves on as each string is built, so the range covers finished strings only.
    copy->last = (s + 1).address();
  }
  return copy;
}

void DestroyStringVector(GuestContext& c, gp<GuestVector> strings) {
  const uint32_t count = StringCount(strings);
  // The strings go first, because DestroyVector gives up the storage they lie in.
  for (uint32_t i = 0; i < count; ++i) ReleaseString(c, StringAt(strings, i));
  DestroyVector(c, strings);
}

XRT_GUEST_ROUTINE(sym::StringVector_Copy, CopyStringVector);

}  // namespace orvane::main_image
