/*
 * Carries out the members of narrow and wide guest strings with one set of helpers, told apart by
 * a CharacterForm. A change first copies its source, and for a splice the old text too, into host
 * memory; Store then writes the finished text back and grows the heap text when it must.
 * RequireSize and RequirePosition come before that step. The capacity alone decides whether the
 * buffer holds the text or its address, so CharactersOf has to be asked again once the capacity
 * has changed.
 */
#include "xrt/guestlib/containers/string.h"

#include <cstring>
#include <vector>

#include "xrt/base/logging.h"
#include "xrt/guest/memory.h"
#include "xrt/guestlib/containers/library_errors.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/guest_bytes.h"

namespace xrt::containers {
namespace {

// A narrow or a wide string: its character size, its inline capacity and the
// library's largest size.
struct CharacterForm {
  uint32_t unit;
  uint32_t inline_capacity;
  // Low enough that (size + 1) * unit stays within 32 bits: the wide limit gives 0x7FFFFFFF * 2 =
  // 0xFFFFFFFE.
  uint32_t max_size;
};
constexpr CharacterForm kNarrow{1, kInlineCapacity, 0xFFFFFFFE};
constexpr CharacterForm kWide{2, kInlineWideCapacity, 0x7FFFFFFE};

using Text = std::vector<uint8_t>;

uint32_t HeapTextOf(gp<GuestString> s) { return s.at<be<uint32_t>>(offsetof(GuestString, buffer))->get(); }
uint32_t InlineTextOf(gp<GuestString> s) { return s.address() + offsetof(GuestString, buffer); }

uint32_t CharactersOf(gp<GuestString> s, const CharacterForm& form) {
  return s->capacity > form.inline_capacity ? HeapTextOf(s) : InlineTextOf(s);
}

// The terminator goes over the start of the buffer, where a heap text's address would be, so a
// heap text has to be freed first, as Release does.
void Empty(gp<GuestString> s, const CharacterForm& form) {
  s->capacity = form.inline_capacity;
  s->size = 0;
  std::memset(s->buffer, 0, form.unit);
}

void Release(GuestContext& c, const Heap& heap, gp<GuestString> s, const CharacterForm& form) {
  if (s->capacity > form.inline_capacity) heap.release(c, HeapTextOf(s));
  Empty(s, form);
}

// A host copy of `count` characters: the source may lie in the string that
// is about to change.
Text Read(GuestContext& c, uint32_t address, uint32_t count, const CharacterForm& form) {
  Text text(static_cast<size_t>(count) * form.unit);
  // A count of 0 leaves the address untranslated, which lets EraseWide pass 0 for its text. Bytes
  // are copied as they lie, so wide units stay in guest order.
  if (!text.empty()) std::memcpy(text.data(), memory::TranslateVirtual(c.base, address), text.size());
  return text;
}

Text ReadString(GuestContext& c, gp<GuestString> s, const CharacterForm& form) {
  return Read(c, CharactersOf(s, form), s->size, form);
}

// Makes `text` the string's characters, growing the heap text as the library
// does when they do not fit: the capacity rounded up to the allocation mask,
// or half as much again when that is more. False, the string unchanged,
// when the heap has no room.
bool Store(GuestContext& c, gp<GuestString> s, const Text& text, const CharacterForm& form) {
  const auto size = static_cast<uint32_t>(text.size() / form.unit);
  const uint32_t capacity = s->capacity;
  if (size > capacity) {
    // Narrow examples: 20 characters at capacity 15 give 20 | 15 = 31, and 31 / 3 = 10 is not
    // below 15 / 2 = 7, so 31 stands. 48 characters at capacity 47 give 63, and 63 / 3 = 21 is
    // below 23, so the capacity becomes 47 + 23 = 70.
    uint32_t grown = size | form.inline_capacity;
    if (grown > form.max_size) {
      // Rounding up can pass the limit, as 0xFFFFFFFE | 15 does; the exact size is taken then.
      grown = size;
    } else if (grown / 3 < capacity / 2 && capacity <= form.max_size - capacity / 2) {
      grown = capacity + capacity / 2;
    }
    // One character beyond the capacity, for the terminator.
    const uint32_t block = LibraryHeap().allocate(c, (grown + 1) * form.unit);
    if (!block) {
      XRT_LOG_ERROR(crt::CrtLog(), "A guest string of {} characters found no room on the guest heap; left as it was",
                    size);
      return false;
    }
    // The old address has to be read before the new one replaces it in the buffer. Nothing is
    // carried over from the old block, since `text` already holds the whole result in host memory.
    if (capacity > form.inline_capacity) LibraryHeap().release(c, HeapTextOf(s));
    *s.at<be<uint32_t>>(offsetof(GuestString, buffer)) = block;
    // Set before CharactersOf is asked below, which would otherwise take a string that has just
    // left its inline buffer for an inline one.
    s->capacity = grown;
  }
  const uint32_t characters = CharactersOf(s, form);
  if (!text.empty()) crt::CopyToGuest(c.base, characters, text.data(), text.size());
  crt::FillGuest(c.base, characters + size * form.unit, 0, form.unit);
  s->size = size;
  return true;
}

// Takes 64 bits so that a sum of 32-bit sizes arrives here without wrapping.
void RequireSize(GuestContext& c, uint64_t size, const CharacterForm& form) {
  if (size > form.max_size) RaiseLengthError(c);
}

// A position equal to the size passes: it names the empty part at the end, where AppendChars
// inserts.
void RequirePosition(GuestContext& c, gp<GuestString> s, uint32_t position) {
  if (position > s->size) RaiseRangeError(c);
}

gp<GuestString> Assign(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t count,
                       const CharacterForm& form) {
  RequireSize(c, count, form);
  Store(c, s, Read(c, text, count, form), form);
  return s;
}

gp<GuestString> AssignPartOf(GuestContext& c, gp<GuestString> s, gp<GuestString> from, uint32_t position,
                             uint32_t count, const CharacterForm& form) {
  RequirePosition(c, from, position);
  const uint32_t available = from->size - position;
  // Of 10 characters, position 7 leaves 3, so a count of 5 takes 3.
  const uint32_t taken = count < available ? count : available;
  return Assign(c, s, CharactersOf(from, form) + position * form.unit, taken, form);
}

// The string with `removed` characters from `position` on replaced by
// `inserted`; the caller has checked both.
gp<GuestString> Splice(GuestContext& c, gp<GuestString> s, uint32_t position, uint32_t removed,
                       const Text& inserted, const CharacterForm& form) {
  // Replacing 3 characters from position 2 of "abcdef" by "XY" keeps "ab", adds "XY" and then the
  // tail from 2 + 3 = 5 on, which gives "abXYf".
  const Text old = ReadString(c, s, form);
  Text text(old.begin(), old.begin() + position * form.unit);
  text.insert(text.end(), inserted.begin(), inserted.end());
  text.insert(text.end(), old.begin() + (position + removed) * form.unit, old.end());
  Store(c, s, text, form);
  return s;
}

// Up to `replaced` characters from `position` on (clamped to the end)
// replaced by the `count` characters at `text`.
gp<GuestString> Replace(GuestContext& c, gp<GuestString> s, uint32_t position, uint32_t replaced, uint32_t text,
                        uint32_t count, const CharacterForm& form) {
  RequirePosition(c, s, position);
  const uint32_t size = s->size;
  // With 10 characters, position 8 and 5 to replace, 2 are removed; inserting 4 then makes 10 - 2
  // + 4 = 12. The subtraction relies on the position check above.
  const uint32_t removed = replaced < size - position ? replaced : size - position;
  RequireSize(c, uint64_t{size} - removed + count, form);
  return Splice(c, s, position, removed, Read(c, text, count, form), form);
}

}  // namespace

uint32_t TextOf(gp<GuestString> s) { return CharactersOf(s, kNarrow); }
uint32_t WideTextOf(gp<GuestString> s) { return CharactersOf(s, kWide); }
void MakeEmpty(gp<GuestString> s) { Empty(s, kNarrow); }
void MakeEmptyWide(gp<GuestString> s) { Empty(s, kWide); }
void ReleaseString(GuestContext& c, const Heap& heap, gp<GuestString> s) { Release(c, heap, s, kNarrow); }
void ReleaseWideString(GuestContext& c, const Heap& heap, gp<GuestString> s) { Release(c, heap, s, kWide); }

namespace members {

gp<GuestString> ConstructString(GuestContext& c, gp<GuestString> s, uint32_t text) {
  // Store reads the old capacity to choose between reusing, growing and freeing, so the fields
  // need valid values before the first assignment.
  MakeEmpty(s);
  const uint32_t length = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(memory::TranslateVirtual(c.base, text))));
  return Assign(c, s, text, length, kNarrow);
}

gp<GuestString> AssignChars(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t count) {
  return Assign(c, s, text, count, kNarrow);
}

gp<GuestString> AppendChars(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t count) {
  return Replace(c, s, s->size, 0, text, count, kNarrow);
}

gp<GuestString> AssignPart(GuestContext& c, gp<GuestString> s, gp<GuestString> from, uint32_t position,
                           uint32_t count) {
  return AssignPartOf(c, s, from, position, count, kNarrow);
}

void PushBackChar(GuestContext& c, gp<GuestString> s, uint8_t character) {
  // Splice checks no size itself, so the check belongs here. The whole text goes through a host
  // copy for each character pushed.
  RequireSize(c, uint64_t{s->size} + 1, kNarrow);
  Splice(c, s, s->size, 0, Text{character}, kNarrow);
}

uint32_t FindChars(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t position, uint32_t count) {
  const uint32_t size = s->size;
  // An empty text is found at the position itself, the end included.
  if (count == 0) return position <= size ? position : kNoPosition;
  // The first test keeps size - position from wrapping, the second does the same for size - count
  // in the loop. For 3 characters in 10, the last place tried is 7.
  if (position >= size || count > size - position) return kNoPosition;
  const auto* characters = static_cast<const uint8_t*>(memory::TranslateVirtual(c.base, TextOf(s)));
  const auto* wanted = static_cast<const uint8_t*>(memory::TranslateVirtual(c.base, text));
  for (uint32_t at = position; at <= size - count; ++at) {
    if (std::memcmp(characters + at, wanted, count) == 0) return at;
  }
  return kNoPosition;
}

gp<GuestString> ReplaceChars(GuestContext& c, gp<GuestString> s, uint32_t position, uint32_t replaced,
                             uint32_t text, uint32_t count) {
  return Replace(c, s, position, replaced, text, count, kNarrow);
}

int32_t CompareChars(GuestContext& c, gp<GuestString> s, uint32_t count, uint32_t text, uint32_t length) {
  const uint32_t size = s->size;
  const uint32_t compared = count < size ? count : size;
  const uint32_t common = compared < length ? compared : length;
  const int result = common ? std::memcmp(memory::TranslateVirtual(c.base, TextOf(s)),
                                          memory::TranslateVirtual(c.base, text), common)
                            : 0;
  if (result != 0) return result < 0 ? -1 : 1;
  // Reached when the common part is equal: the first 3 characters against a text of 4 that begins
  // with them give -1, because 3 is below 4.
  return compared < length ? -1 : compared == length ? 0 : 1;
}

uint32_t EqualsText(GuestContext& c, gp<GuestString> s, uint32_t text) {
  const auto length = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(memory::TranslateVirtual(c.base, text))));
  // The lengths are compared first, so a string that merely begins with the text gives 0.
  return length == s->size && CompareChars(c, s, length, text, length) == 0 ? 1 : 0;
}

void TidyString(GuestContext& c, gp<GuestString> s) { containers::ReleaseString(c, LibraryHeap(), s); }

// The position is a guest address, so an iterator taken before the text moves to a new block still
// points at the old one.
void StringBegin(GuestContext&, kit::Hidden<GuestIterator> result, gp<GuestString> s) {
  result.destination->owner = s.address();
  result.destination->position = TextOf(s);
}

void StringEnd(GuestContext&, kit::Hidden<GuestIterator> result, gp<GuestString> s) {
  result.destination->owner = s.address();
  result.destination->position = TextOf(s) + s->size;
}

gp<GuestString> AssignWideUnits(GuestContext& c, gp<GuestString> s, uint32_t units, uint32_t count) {
  return Assign(c, s, units, count, kWide);
}

gp<GuestString> AssignWidePart(GuestContext& c, gp<GuestString> s, gp<GuestString> from, uint32_t position,
                               uint32_t count) {
  return AssignPartOf(c, s, from, position, count, kWide);
}

gp<GuestString> EraseWide(GuestContext& c, gp<GuestString> s, uint32_t position, uint32_t count) {
  return Replace(c, s, position, count, 0, 0, kWide);
}

void ReserveStrings(GuestContext& c, gp<GuestVector> strings, uint32_t capacity) {
  ReserveVector(c, LibraryHeap(), strings, sizeof(GuestString), capacity);
}

void DestroyStrings(GuestContext& c, uint32_t first, uint32_t last) {
  // Leaves each string empty in its place; the storage of the array itself is not freed.
  for (uint32_t at = first; at < last; at += sizeof(GuestString)) TidyString(c, gp<GuestString>(at));
}

}  // namespace members
}  // namespace xrt::containers
