#pragma once
// The row tables a menu screen is built from. The constructors build them on
// their own guest stack, hand them to the screen and its list widget (which
// keep copies), and release them again.

#include <array>
#include <span>
#include <vector>

#include "generated/default/frontend/menu_screen.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

// A text literal of the game image: its symbol and length in characters.
inline constexpr uint32_t kZeroTerminated = 0xFFFFFFFE;  // measured first
inline constexpr uint32_t kAbsent = 0xFFFFFFFF;          // the field stays empty

struct Literal {
  DataSymbol text{};
  uint32_t length = kAbsent;
};
constexpr Literal Chars(DataSymbol text, uint32_t length) { return {text, length}; }
constexpr Literal Whole(DataSymbol text) { return {text, kZeroTerminated}; }

struct TextRowKeys {
  std::array<Literal, 3> keys;
};
constexpr TextRowKeys TextKeys(Literal a, Literal b = {}, Literal c = {}) { return {{a, b, c}}; }

struct PartRowNames {
  std::array<Literal, 5> names;
};
constexpr PartRowNames PartNames(Literal a, Literal b = {}, Literal c = {}) { return {{a, b, c}}; }

// A row of the list widget's text vector.
struct MenuTextRow {
  be<int32_t> id;
  GuestString keys[3];
};
XRT_CHECK_OFFSET(MenuTextRow, keys, 4);
XRT_CHECK_SIZE(MenuTextRow, 88);

// A row of the list widget's part vector.
struct MenuPartRow {
  be<int32_t> id;
  be<uint32_t> display_state;
  GuestString names[5];
};
XRT_CHECK_OFFSET(MenuPartRow, names, 8);
XRT_CHECK_SIZE(MenuPartRow, 148);

// Guest stack room for row tables of these sizes, with room for aligning up
// to sixteen tables.
constexpr uint32_t RowTableBytes(size_t choices, size_t texts, size_t parts) {
  return uint32_t(choices * sizeof(MenuChoiceRow) + texts * sizeof(MenuTextRow) + parts * sizeof(MenuPartRow)) + 16 * 8;
}

// Row tables on the guest stack. Rows carry their index as value or id.
class StackRowTables {
 public:
  StackRowTables(GuestContext& c, uint32_t bytes) : c_(c), frame_(c.ctx, c.base, bytes) {}
  StackRowTables(const StackRowTables&) = delete;
  StackRowTables& operator=(const StackRowTables&) = delete;

  gp<MenuChoiceRow> Choices(std::span<const Literal> rows);
  gp<MenuTextRow> Texts(std::span<const TextRowKeys> rows);
  gp<MenuPartRow> Parts(std::span<const PartRowNames> rows);

  // Releases every string, last built first.
  void Release();

 private:
  void Build(gp<GuestString> s, const Literal& literal);

  GuestContext& c_;
  StackFrame frame_;
  std::vector<gp<GuestString>> strings_;
};

// Assigns a literal to a string that is already constructed.
void AssignLiteral(GuestContext& c, gp<GuestString> s, const Literal& literal);

}  // namespace orvane::main_image
