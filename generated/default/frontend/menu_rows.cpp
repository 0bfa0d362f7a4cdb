#include "generated/default/frontend/menu_rows.h"

#include <cstring>

namespace orvane::main_image {

void AssignLiteral(GuestContext& c, gp<GuestString> s, const Literal& literal) {
  if (literal.length == kAbsent) return;
  const uint32_t text = c.Address(literal.text);
  const uint32_t length =
      literal.length == kZeroTerminated ? uint32_t(std::strlen(reinterpret_cast<const char*>(HostOf(text))))
                                        : literal.length;
  AssignChars(c, s, text, length);
}

void StackRowTables::Build(gp<GuestString> s, const Literal& literal) {
  MakeEmpty(s);
  strings_.push_back(s);
  AssignLiteral(c_, s, literal);
}

gp<MenuChoiceRow> StackRowTables::Choices(std::span<const Literal> rows) {
  const gp<MenuChoiceRow> table = frame_.Alloc<MenuChoiceRow>(uint32_t(rows.size()));
  for (uint32_t i = 0; i < rows.size(); ++i) {
    Build((table + int32_t(i)).at<GuestString>(offsetof(MenuChoiceRow, part_name)), rows[i]);
    table[i].value = int32_t(i);
    table[i].unavailable = 0;
  }
  return table;
}

gp<MenuTextRow> StackRowTables::Texts(std::span<const TextRowKeys> rows) {
  const gp<MenuTextRow> table = frame_.Alloc<MenuTextRow>(uint32_t(rows.size()));
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const gp<MenuTextRow> row = table + int32_t(i);
    row->id = int32_t(i);
    for (uint32_t k = 0; k < rows[i].keys.size(); ++k) {
      Build(row.at<GuestString>(int32_t(offsetof(MenuTextRow, keys) + k * sizeof(GuestString))), rows[i].keys[k]);
    }
  }
  return table;
}

gp<MenuPartRow> StackRowTables::Parts(std::span<const PartRowNames> rows) {
  const gp<MenuPartRow> table = frame_.Alloc<MenuPartRow>(uint32_t(rows.size()));
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const gp<MenuPartRow> row = table + int32_t(i);
    row->id = int32_t(i);
    row->display_state = 0;
    for (uint32_t k = 0; k < rows[i].names.size(); ++k) {
      Build(row.at<GuestString>(int32_t(offsetof(MenuPartRow, names) + k * sizeof(GuestString))), rows[i].names[k]);
    }
  }
  return table;
}

void StackRowTables::Release() {
  for (auto it = strings_.rbegin(); it != strings_.rend(); ++it) ReleaseString(c_, *it);
  strings_.clear();
}

}  // namespace orvane::main_image
