// The value column of the menu containers: a number or the chosen option
// between arrow marks that show only on the sides the value can still move
// to, or an action's option between bracket marks.

#include "generated/default/widgets/container_widget.h"

#include <algorithm>
#include <cstring>

#include "generated/default/frontend/text_lookup.h"
#include "xrt/guestlib/containers/library_errors.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The number format of the game data is formatted into a buffer of this
// many characters.
constexpr uint32_t kNumberBufferSize = 260;

// A text-table entry of the value texts: its key and its section.
struct ValueTextEntry {
  DataSymbol key;
  DataSymbol section;
};
// Each pair holds symbols only; the addresses are resolved and the texts looked up every time a
// value is formatted.
constexpr ValueTextEntry kNumberLeft{sym::ContainerWidget_NumberLeftKey, sym::ContainerWidget_NumberLeftSection};
constexpr ValueTextEntry kNumberRight{sym::ContainerWidget_NumberRightKey, sym::ContainerWidget_NumberRightSection};
constexpr ValueTextEntry kWrapLeft{sym::ContainerWidget_WrapLeftKey, sym::ContainerWidget_WrapLeftSection};
constexpr ValueTextEntry kWrapRight{sym::ContainerWidget_WrapRightKey, sym::ContainerWidget_WrapRightSection};
constexpr ValueTextEntry kChoiceLeft{sym::ContainerWidget_ChoiceLeftKey, sym::ContainerWidget_ChoiceLeftSection};
constexpr ValueTextEntry kChoiceRight{sym::ContainerWidget_ChoiceRightKey, sym::ContainerWidget_ChoiceRightSection};

void AppendImageText(GuestContext& c, gp<GuestString> out, uint32_t text) {
  // The length comes from a scan for the terminating zero, so the address must point to
  // zero-terminated text.
  c.Call(sym::std_string_append_chars, out, text,
         uint32_t(std::strlen(reinterpret_cast<const char*>(HostOf(text)))));
}

void AppendString(GuestContext& c, gp<GuestString> out, gp<GuestString> text) {
  // Uses the stored size instead of a scan, so the text's end does not depend on a terminator.
  c.Call(sym::std_string_append_chars, out, TextOf(text), text->size.get());
}

// A missing entry adds nothing.
void AppendEntry(GuestContext& c, gp<GuestString> out, const ValueTextEntry& entry) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  // Starting from a valid empty string is what makes a failed lookup append nothing.
  MakeEmpty(text);
  LookUpTextInto(c, text, c.Address(entry.key), c.Address(entry.section));
  AppendString(c, out, text);
  ReleaseString(c, text);
}

// options[index], bounds-tested as the guest library's at().
gp<MenuItemRecord> OptionAt(GuestContext& c, gp<MenuItemRecord> item, int32_t index) {
  const gp<GuestVector> options = item.at<GuestVector>(offsetof(MenuItemRecord, options));
  // The unsigned cast lets one comparison catch both ends: an index of -1 becomes 4294967295 and
  // fails just like one past the last option.
  if (uint32_t(index) >= VectorCount(options, sizeof(MenuItemRecord))) xrt::containers::RaiseSubscriptError(c);
  return gp<MenuItemRecord>(options->first + uint32_t(index) * uint32_t(sizeof(MenuItemRecord)));
}

void AppendNumber(GuestContext& c, gp<GuestString> out, int32_t value) {
  StackFrame frame(c.ctx, c.base, kNumberBufferSize + 8);
  // The argument list is a single 8-byte slot. The value is sign-extended into it, so -5 is still
  // -5 when read at either width.
  const gp<be<uint64_t>> arguments = frame.Alloc<be<uint64_t>>();
  const gp<uint8_t> digits = frame.Alloc<uint8_t>(kNumberBufferSize, 1);
  // The formatter may leave out the terminator when its output is cut short. Since it gets at most
  // 259 of the 260 zeroed bytes, the last one stays zero and the length scan in AppendImageText
  // ends inside the buffer.
  std::memset(HostOf(digits.address()), 0, kNumberBufferSize);
  *arguments = uint64_t(int64_t(value));
  // The format comes from the game data: its output stays within the buffer.
  c.Call(sym::_vsnprintf, digits, kNumberBufferSize - 1, c.Address(sym::ContainerWidget_NumberFormat), arguments);
  AppendImageText(c, out, digits.address());
}

}  // namespace

gp<GuestString> FormatValueText(GuestContext& c, gp<GuestString> out, gp<MenuItemRecord> item,
                                uint8_t highlighted) {
  // The target may be raw storage, such as the frame slot RefreshValueTexts passes. Emptying it
  // first means that a null item or an unlisted kind still yields a valid string.
  MakeEmpty(out);
  if (!item) return out;
  // The zero is stored in the record itself, so formatting an unset item changes the item, not
  // just its text.
  if (item->value == kValueNotSet) item->value = 0;
  const int32_t value = item->value;

  switch (item->kind.get()) {
    case kItemNumber:
    case kItemSteppedNumber:
      // With a range of 0 to 10, value 0 shows filler, number and right mark, 5 shows both marks,
      // and 10 shows the left mark and the number. Only the left side gets a filler.
      if (value > item->minimum) {
        AppendEntry(c, out, kNumberLeft);
      } else {
        AppendImageText(c, out, c.Address(sym::ContainerWidget_NumberFiller));
      }
      AppendNumber(c, out, value);
      if (value < item->maximum) AppendEntry(c, out, kNumberRight);
      return out;
    case kItemChoice:
      // A minimum above the maximum is no range but the sign of a choice that wraps round, so both
      // marks show whatever the value is.
      if (item->minimum > item->maximum) {
        AppendEntry(c, out, kWrapLeft);
        AppendString(c, out, OptionAt(c, item, value).at<GuestString>());
        AppendEntry(c, out, kWrapRight);
        return out;
      }
      // Here the limits come from the option list, not from minimum and maximum. With three
      // options, value 0 has only the right mark, 1 has both and 2 only the left.
      if (value > 0) {
        AppendEntry(c, out, kChoiceLeft);
      } else {
        AppendImageText(c, out, c.Address(sym::ContainerWidget_ChoiceFiller));
      }
      AppendString(c, out, OptionAt(c, item, value).at<GuestString>());
      // The count is made signed before the subtraction, so the comparison with the signed value
      // stays signed throughout.
      if (value < int32_t(VectorCount(item.at<GuestVector>(offsetof(MenuItemRecord, options)),
                                      sizeof(MenuItemRecord))) - 1) {
        AppendEntry(c, out, kChoiceRight);
      }
      return out;
    case kItemAction:
      // The highlight changes only the marks; the option's text, the string at the start of its
      // record, is the same either way.
      AppendImageText(c, out, c.Address(highlighted ? sym::ContainerWidget_HighlightOpenMark
                                                    : sym::ContainerWidget_OpenMark));
      AppendString(c, out, OptionAt(c, item, value).at<GuestString>());
      AppendImageText(c, out, c.Address(highlighted ? sym::ContainerWidget_HighlightCloseMark
                                                    : sym::ContainerWidget_CloseMark));
      return out;
    default:
      return out;
  }
}

void RefreshValueTexts(GuestContext& c, gp<ContainerWidget> container) {
  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  const gp<GuestString> wide = frame.Alloc<GuestString>();
  const uint32_t count = ItemCount(container);
  // A build the heap ran short in gave the first rows their cells only.
  const uint32_t rows = std::min(count, CellCount(container));
  for (uint32_t i = 0; i < rows; ++i) {
    // The container's current row alone is formatted as highlighted, so the texts need refreshing
    // when the current row moves as well as when a value changes.
    FormatValueText(c, text, ItemAt(c, container, int32_t(i)), int32_t(i) == container->current ? 1 : 0);
    // Formatting builds UTF-8 text while the cells take wide text, hence the conversion through a
    // second string. Both frame slots are reused by the next row, so each row must reach its cell
    // before the loop goes on.
    c.Call(sym::Utf8ToWide, wide, text);
    SetItemWideText(c, ValueCellAt(c, container, int32_t(i)), wide);
  }
}

XRT_GUEST_ROUTINE(sym::ContainerWidget_FormatValueText, FormatValueText);
XRT_GUEST_ROUTINE(sym::ContainerWidget_RefreshValueTexts, RefreshValueTexts);

}  // namespace orvane::main_image
