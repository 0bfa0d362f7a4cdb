#pragma once
// The row tables a menu screen is built from. The constructors build them on
// their own guest stack, hand them to the screen and its list widget (which
// keep copies), and release them again.

#include <array>
#include <span>
#include <vector>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/widgets/container_widget.h"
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

// An entry of a settings screen's item table, or one choice of an entry's
// choice list, is a menu item record (widgets/container_widget.h).

// How a settings screen's builder writes an entry: its caption, its seven
// words and the choice array (by build order) whose copy it gets.
inline constexpr int32_t kNoChoices = -1;
struct ItemDefinition {
  Literal text;
  int32_t id;
  uint32_t flags;
  int32_t kind;
  int32_t value;
  int32_t previous;
  int32_t param1;
  int32_t param2;
  int32_t choices;
};

// The list records of one entry number: the text row's three texts and the
// part row's five names.
struct ListDefinition {
  int32_t index;
  TextRowKeys texts;
  PartRowNames rows;
};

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

  // The settings screens' records, which go back through their record
  // types' destructors. A choice array: captions, every word 0, no
  // children.
  gp<MenuItemRecord> ChoiceArray(std::span<const Literal> rows);
  // Entries; an entry with choices gets its copy of that array (built
  // before, in `arrays`) right after its words are stored.
  gp<MenuItemRecord> Items(std::span<const ItemDefinition> rows, std::span<const gp<MenuItemRecord>> arrays,
                           std::span<const std::span<const Literal>> array_rows);
  gp<MenuTextRow> ListTexts(std::span<const ListDefinition> rows);
  gp<MenuPartRow> ListRows(std::span<const ListDefinition> rows);
  // Destroys those arrays through the library's array destructor, the
  // last built first.
  void DestroyArrays();

 private:
  struct BuiltArray {
    uint32_t first;
    uint32_t element_size;
    uint32_t count;
    CodeSymbol destructor;
  };

  void Build(gp<GuestString> s, const Literal& literal);
  // An empty string with the literal, for the records whose destructors
  // release their own strings.
  void Text(gp<GuestString> s, const Literal& literal);
  using ListStrings = std::span<const Literal> (*)(const ListDefinition&);
  template <typename Row>
  gp<Row> ListRecords(std::span<const ListDefinition> rows, uint32_t strings_at, ListStrings strings,
                      CodeSymbol destructor);
  // Consecutive strings of a record.
  void Texts(gp<GuestString> first, std::span<const Literal> literals);

  GuestContext& c_;
  StackFrame frame_;
  std::vector<gp<GuestString>> strings_;
  std::vector<BuiltArray> arrays_;
};

// Guest stack room for the settings screens' arrays.
constexpr uint32_t ItemTableBytes(size_t items, size_t lists) {
  return uint32_t(items * sizeof(MenuItemRecord) + lists * (sizeof(MenuTextRow) + sizeof(MenuPartRow))) + 16 * 8;
}

// Assigns a literal to a string that is already constructed.
void AssignLiteral(GuestContext& c, gp<GuestString> s, const Literal& literal);

}  // namespace orvane::main_image
