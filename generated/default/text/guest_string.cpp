/*
 * Reads, empties, frees and fills strings whose buffer field holds either the characters
 * themselves or the address of heap text. The capacity alone tells which: above the inline
 * capacity the buffer is an address, otherwise it is the text. Releasing and assigning both depend
 * on that field, so a string must be made empty before its first use.
 */
#include "generated/default/text/guest_string.h"

#include "generated/default/crt_calls.h"

namespace orvane::main_image {
namespace {

uint32_t HeapText(gp<GuestString> s) { return s.at<be<uint32_t>>(offsetof(GuestString, buffer))->get(); }
uint32_t InlineText(gp<GuestString> s) { return s.address() + offsetof(GuestString, buffer); }

}  // namespace

uint32_t TextOf(gp<GuestString> s) {
  return s->capacity > kInlineCapacity ? HeapText(s) : InlineText(s);
}

uint32_t WideTextOf(gp<GuestString> s) {
  return s->capacity > kInlineWideCapacity ? HeapText(s) : InlineText(s);
}

void MakeEmpty(gp<GuestString> s) {
  s->capacity = kInlineCapacity;
  s->size = 0;
  s->buffer[0] = 0;
}

void MakeEmptyWide(gp<GuestString> s) {
  s->capacity = kInlineWideCapacity;
  s->size = 0;
  // A wide terminator is one 16-bit unit, hence two zero bytes.
  s->buffer[0] = 0;
  s->buffer[1] = 0;
}

void ReleaseString(GuestContext& c, gp<GuestString> s) {
  // The heap text goes first, because MakeEmpty overwrites the capacity and part of the address.
  if (s->capacity > kInlineCapacity) GuestDelete(c, HeapText(s));
  MakeEmpty(s);
}

void ReleaseWideString(GuestContext& c, gp<GuestString> s) {
  if (s->capacity > kInlineWideCapacity) GuestDelete(c, HeapText(s));
  MakeEmptyWide(s);
}

void AssignChars(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t count) {
  c.Call(sym::std_string_assign_chars, s, text, count);
}

void AssignString(GuestContext& c, gp<GuestString> s, gp<GuestString> from) {
  AssignChars(c, s, TextOf(from), from->size);
}

void AssignWideUnits(GuestContext& c, gp<GuestString> s, uint32_t units, uint32_t count) {
  c.Call(sym::std_wstring_assign_chars, s, units, count);
}

}  // namespace orvane::main_image
