// The leaderboard row: its construction, copy, assignment and destruction,
// the rank order rows are sorted by, and the operations of the vectors that
// hold rows by value.
//
// A row owns its gamer tag: a copy copies the text, never shares it. In the
// vectors a row moves by its bytes (the text goes with it); only copies
// copy the text.

#include <cstring>

#include "generated/default/frontend/leaderboard_flows.h"
#include "xrt/guestlib/containers/library_errors.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kRecordSize = sizeof(ListItemRecord);
constexpr uint32_t kTagAt = offsetof(ListItemRecord, gamer_tag);
constexpr uint32_t kAfterTag = kTagAt + sizeof(GuestString);

gp<GuestString> TagOf(gp<ListItemRecord> record) { return record.at<GuestString>(kTagAt); }

// Every field but the gamer tag, in place.
void CopyNumbers(GuestContext& c, gp<ListItemRecord> to, gp<ListItemRecord> from) {
  std::memmove(c.base + to.address(), c.base + from.address(), kTagAt);
  std::memmove(c.base + to.address() + kAfterTag, c.base + from.address() + kAfterTag, kRecordSize - kAfterTag);
}

uint32_t RecordCount(gp<GuestVector> records) { return VectorCount(records, kRecordSize); }

}  // namespace

gp<ListItemRecord> ListItemRecordConstructor(GuestContext& c, gp<ListItemRecord> record) {
  std::memset(c.base + record.address(), 0, kRecordSize);
  MakeEmpty(TagOf(record));
  return record;
}

gp<ListItemRecord> CopyListItemRecord(GuestContext& c, gp<ListItemRecord> record, gp<ListItemRecord> from) {
  CopyNumbers(c, record, from);
  MakeEmpty(TagOf(record));
  AssignString(c, TagOf(record), TagOf(from));
  return record;
}

// The target's text is reassigned in place; a row assigned to itself stays
// as it is.
gp<ListItemRecord> AssignListItemRecord(GuestContext& c, gp<ListItemRecord> record, gp<ListItemRecord> from) {
  if (record == from) return record;
  CopyNumbers(c, record, from);
  AssignString(c, TagOf(record), TagOf(from));
  return record;
}

void ListItemRecordDestructor(GuestContext& c, gp<ListItemRecord> record) { ReleaseString(c, TagOf(record)); }

// Ranks compare as unsigned values: the best-ranked rows sort first.
uint32_t ListItemRecordRankLess(GuestContext&, gp<ListItemRecord> first, gp<ListItemRecord> second) {
  return first->rank < second->rank ? 1 : 0;
}

// An index at or past the count is the library's range error, which stops
// the program; callers test the count first.
uint32_t ListItemRecordAt(GuestContext& c, gp<GuestVector> records, uint32_t index) {
  if (index >= RecordCount(records)) xrt::containers::RaiseSubscriptError(c);
  return records->first + index * kRecordSize;
}

// Appends a copy; a copy that finds no room is not appended.
void PushBackListItemRecord(GuestContext& c, gp<GuestVector> records, gp<ListItemRecord> record) {
  StackFrame frame(c.ctx, c.base, kRecordSize);
  const gp<ListItemRecord> copy = frame.Alloc<ListItemRecord>();
  CopyListItemRecord(c, copy, record);
  if (!AppendElement(c, kImageHeap, records, {HostOf(copy.address()), kRecordSize})) ListItemRecordDestructor(c, copy);
}

// A new list of copies of every row, in order.
gp<GuestVector> CopyListItemRecords(GuestContext& c, gp<GuestVector> records, gp<GuestVector> from) {
  ConstructVector(c, records);
  for (uint32_t at = from->first; at != from->last.get(); at += kRecordSize) {
    PushBackListItemRecord(c, records, gp<ListItemRecord>(at));
  }
  return records;
}

namespace {

// A range outside the rows is the library's iterator trap and erases
// nothing.
void DestroyAndRemoveRecords(GuestContext& c, gp<GuestVector> records, uint32_t from, uint32_t to) {
  if (from <= to && from >= records->first.get() && to <= records->last.get()) {
    for (uint32_t at = from; at != to; at += kRecordSize) ListItemRecordDestructor(c, gp<ListItemRecord>(at));
  }
  EraseElements(c, records, from, to);
}

}  // namespace

// The iterator handed back names the row that followed the range, which now
// stands where the range began.
void EraseListItemRecords(GuestContext& c, Hidden<xrt::containers::GuestIterator> next, gp<GuestVector> records, uint32_t from,
                          uint32_t to) {
  DestroyAndRemoveRecords(c, records, from, to);
  next.destination->owner = records.address();
  next.destination->position = from;
}

void ClearListItemRecords(GuestContext& c, gp<GuestVector> records) {
  DestroyAndRemoveRecords(c, records, records->first, records->last);
}

// Copies of the rows of [from, to) before the position; the rows from there
// on move up. The copies are made first, so that a range inside these very
// rows is read before the storage moves. A position outside the rows is the
// library's iterator trap and inserts nothing; without room for the copies or
// for the grown storage nothing is inserted either.
void InsertListItemRecords(GuestContext& c, gp<GuestVector> records, uint32_t position, uint32_t from,
                           uint32_t to) {
  const uint32_t first = records->first, last = records->last;
  if (position < first || position > last || (position - first) % kRecordSize != 0 || from > to) {
    xrt::containers::RaiseIteratorTrap(c);
    return;
  }
  const uint32_t added = (to - from) / kRecordSize;
  if (added == 0) return;
  const uint32_t count = RecordCount(records);
  if (added > xrt::containers::MaxVectorCount(kRecordSize) - count) xrt::containers::RaiseLengthError(c);
  const uint32_t bytes = added * kRecordSize;
  const uint32_t copies = NewBlock(c, bytes);
  if (!copies) return;
  for (uint32_t i = 0; i < added; ++i) {
    CopyListItemRecord(c, gp<ListItemRecord>(copies + i * kRecordSize), gp<ListItemRecord>(from + i * kRecordSize));
  }
  const uint32_t index = (position - first) / kRecordSize;
  const uint32_t capacity = xrt::containers::VectorCapacity(records, kRecordSize);
  if (count + added > capacity &&
      !xrt::containers::ReserveVector(
          c, kImageHeap, records, kRecordSize,
          xrt::containers::GrownCapacity(capacity, count + added, xrt::containers::MaxVectorCount(kRecordSize)))) {
    for (uint32_t i = 0; i < added; ++i) ListItemRecordDestructor(c, gp<ListItemRecord>(copies + i * kRecordSize));
    GuestDelete(c, copies);
    return;
  }
  // The rows move by their bytes: each text goes with its row.
  const uint32_t at = records->first + index * kRecordSize;
  std::memmove(c.base + at + bytes, c.base + at, records->last - at);
  std::memcpy(c.base + at, c.base + copies, bytes);
  records->last = records->last + bytes;
  GuestDelete(c, copies);
}

XRT_GUEST_ROUTINE(sym::ListItemRecord_ListItemRecord, ListItemRecordConstructor);
XRT_GUEST_ROUTINE(sym::ListItemRecord_Copy, CopyListItemRecord);
XRT_GUEST_ROUTINE(sym::ListItemRecord_operator_, AssignListItemRecord);
XRT_GUEST_ROUTINE(sym::ListItemRecord_Destructor, ListItemRecordDestructor);
XRT_GUEST_ROUTINE(sym::ListItemRecord_RankLess, ListItemRecordRankLess);
XRT_GUEST_ROUTINE(sym::std_vector_ListItemRecord__at, ListItemRecordAt);
XRT_GUEST_ROUTINE(sym::std_vector_ListItemRecord__vector, CopyListItemRecords);
XRT_GUEST_ROUTINE(sym::std_vector_ListItemRecord__clear, ClearListItemRecords);
XRT_GUEST_ROUTINE(sym::std_vector_ListItemRecord__push_back, PushBackListItemRecord);
XRT_GUEST_ROUTINE(sym::std_vector_ListItemRecord__erase, EraseListItemRecords);
XRT_GUEST_ROUTINE(sym::std_vector_ListItemRecord__insert, InsertListItemRecords);

}  // namespace orvane::main_image
