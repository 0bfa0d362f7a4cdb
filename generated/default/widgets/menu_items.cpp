// Menu item records and the item lists of the menu containers: deep
// copies, destruction, and filling a list from a table of records whose
// texts may be text-table keys.

#include "generated/default/widgets/container_widget.h"

#include <array>
#include <cstring>

#include "xrt/guestlib/containers/library_errors.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Handles records that each own a text and a nested list of the same record type, so copying and
// destroying recurse down the options. A copy is built in a stack frame and then moved into its
// list as plain bytes, which hands its text and options over to the list. Moved bytes leave
// proxies behind, so a move is followed by a repointing step. When room runs out, the partial copy
// is destroyed before the failure is reported.
constexpr uint32_t kRecordSize = sizeof(MenuItemRecord);

gp<GuestString> RecordTextOf(gp<MenuItemRecord> record) { return record.at<GuestString>(); }
gp<GuestVector> OptionsOf(gp<MenuItemRecord> record) {
  return record.at<GuestVector>(offsetof(MenuItemRecord, options));
}

// A record's options list keeps a proxy that names the list: after the
// record's bytes moved, the proxy is pointed at the list's new place.
void RepointOptions(gp<MenuItemRecord> record) {
  if (const gp<be<uint32_t>> proxy(record->options.proxy); proxy) *proxy = OptionsOf(record).address();
}

// Covers the whole list and not just the new record, because growth may move the buffer and every
// record in it. Deeper levels need nothing: their records lie in buffers of their own, which did
// not move.
void RepointAllOptions(gp<GuestVector> list) {
  const uint32_t count = VectorCount(list, kRecordSize);
  for (uint32_t i = 0; i < count; ++i) RepointOptions(gp<MenuItemRecord>(list->first + i * kRecordSize));
}

// Appends a deep copy of `from`. Without room for the copy or for the
// list's growth nothing is appended and false is returned.
bool AppendMenuItem(GuestContext& c, gp<GuestVector> list, gp<MenuItemRecord> from) {
  StackFrame frame(c.ctx, c.base, kRecordSize);
  const gp<MenuItemRecord> copy = frame.Alloc<MenuItemRecord>();
  // A failed copy has already destroyed itself, so there is nothing to undo here.
  if (!CopyMenuItem(c, copy, from)) return false;
  std::array<uint8_t, kRecordSize> bytes;
  std::memcpy(bytes.data(), HostOf(copy.address()), kRecordSize);
  if (!AppendElement(c, kImageHeap, list, bytes)) {
    // The list did not take the bytes, so the frame's copy still owns its text and options. After
    // a successful append it must not be destroyed, since the list's record then owns them.
    DestroyMenuItem(c, copy);
    return false;
  }
  RepointAllOptions(list);
  return true;
}

}  // namespace

gp<GuestVector> ItemsOf(gp<ContainerWidget> container) {
  return container.at<GuestVector>(offsetof(ContainerWidget, items));
}

uint32_t ItemCount(gp<ContainerWidget> container) { return VectorCount(ItemsOf(container), kRecordSize); }

gp<MenuItemRecord> ItemAt(GuestContext& c, gp<ContainerWidget> container, int32_t index) {
  // The cast lets one compare catch both ends: an index of -1 becomes 4294967295, which is beyond
  // the count.
  if (uint32_t(index) >= ItemCount(container)) xrt::containers::RaiseSubscriptError(c);
  return gp<MenuItemRecord>(container->items.first + uint32_t(index) * kRecordSize);
}

// `to` is treated as raw memory: whatever it held is overwritten, not released. After false it
// owns nothing and must not be destroyed again.
bool CopyMenuItem(GuestContext& c, gp<MenuItemRecord> to, gp<MenuItemRecord> from) {
  MakeEmpty(RecordTextOf(to));
  AssignString(c, RecordTextOf(to), RecordTextOf(from));
  to->id = from->id.get();
  to->flags = from->flags.get();
  to->kind = from->kind.get();
  to->value = from->value.get();
  to->previous_value = from->previous_value.get();
  to->minimum = from->minimum.get();
  to->maximum = from->maximum.get();
  ConstructVector(c, OptionsOf(to));
  const gp<GuestVector> options = OptionsOf(from);
  const uint32_t count = VectorCount(options, kRecordSize);
  for (uint32_t i = 0; i < count; ++i) {
    if (!AppendMenuItem(c, OptionsOf(to), gp<MenuItemRecord>(options->first + i * kRecordSize))) {
      // Frees the text and the options copied so far; the list is already constructed, so the
      // ordinary destruction works on a half-filled record.
      DestroyMenuItem(c, to);
      return false;
    }
  }
  return true;
}

// Ownership moves with the bytes: the old contents of `to` are not released, and `from` must not
// be destroyed afterwards. The two places may overlap.
void MoveMenuItem(gp<MenuItemRecord> to, gp<MenuItemRecord> from) {
  std::memmove(HostOf(to.address()), HostOf(from.address()), kRecordSize);
  RepointOptions(to);
}

// The nested records go first, while the buffer that holds them still exists. The recursion ends
// at a record with no options.
void DestroyMenuItem(GuestContext& c, gp<MenuItemRecord> record) {
  ClearMenuItems(c, OptionsOf(record));
  DestroyVector(c, OptionsOf(record));
  ReleaseString(c, RecordTextOf(record));
}

void ClearMenuItems(GuestContext& c, gp<GuestVector> list) {
  const uint32_t count = VectorCount(list, kRecordSize);
  for (uint32_t i = 0; i < count; ++i) DestroyMenuItem(c, gp<MenuItemRecord>(list->first + i * kRecordSize));
  xrt::containers::ClearVector(c, list);
}

// Null records leave the list untouched, while a count of 0 or less with a table empties it. The
// table must not lie inside the list, which is cleared before the table is read.
void AssignMenuItems(GuestContext& c, gp<GuestVector> list, gp<MenuItemRecord> records, int32_t count) {
  if (!records) return;
  ClearMenuItems(c, list);
  for (int32_t i = 0; i < count; ++i) {
    // A record without room is skipped, and its look-up with it, since the list's last element
    // would then be an earlier record. If the second of three fails, the list holds the first and
    // third.
    if (!AppendMenuItem(c, list, gp<MenuItemRecord>(records.address() + uint32_t(i) * kRecordSize))) continue;
    const gp<MenuItemRecord> copy(list->last - kRecordSize);
    // Only the record's own text is looked up here, not those of its options. The flag stays set
    // afterwards.
    if (copy->flags & kItemTextIsKey) LookUpItemText(c, copy, 0);
  }
}

// Replaces the record's key with the text found for it. The result is gathered in a separate
// string because the key is still being read during the look-up. A section of 0 searches with an
// empty section name.
void LookUpItemText(GuestContext& c, gp<MenuItemRecord> record, uint32_t section) {
  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  const gp<GuestString> section_text = frame.Alloc<GuestString>();
  MakeEmpty(text);
  MakeEmpty(section_text);
  if (section) c.Call(sym::std_string_from_cstring, section_text, section);
  // A key the table lacks gives an empty text.
  c.Call(sym::LookUpText, text, RecordTextOf(record), section_text);
  AssignString(c, RecordTextOf(record), text);
  ReleaseString(c, section_text);
  ReleaseString(c, text);
}

gp<MenuItemRecord> MenuItemRecordCopy(GuestContext& c, gp<MenuItemRecord> to, gp<MenuItemRecord> from) {
  CopyMenuItem(c, to, from);
  return to;
}

// The list may be raw memory, as it is constructed before the assignment clears it. Null records
// give an empty list.
gp<GuestVector> MenuItemListConstructor(GuestContext& c, gp<GuestVector> list, gp<MenuItemRecord> records,
                                        int32_t count) {
  ConstructVector(c, list);
  AssignMenuItems(c, list, records, count);
  return list;
}

XRT_GUEST_ROUTINE(sym::MenuItemList_MenuItemList, MenuItemListConstructor);
XRT_GUEST_ROUTINE(sym::MenuItemList_Assign, AssignMenuItems);
XRT_GUEST_ROUTINE(sym::MenuItemRecord_MenuItemRecord, MenuItemRecordCopy);
XRT_GUEST_ROUTINE(sym::MenuItemRecord_Destructor, DestroyMenuItem);

}  // namespace orvane::main_image
