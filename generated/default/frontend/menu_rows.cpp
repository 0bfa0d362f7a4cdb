/*
 * Turns constant row descriptions into guest records on the guest stack and later undoes them.
 * There are two families with separate bookkeeping. Choices, Texts and Parts note each string in
 * strings_, and Release gives these back one by one. ChoiceArray, Items, ListTexts and ListRows
 * note whole arrays in arrays_, and DestroyArrays runs the record destructors, which release the
 * strings inside. The class has no destructor that does either, so the builder must call the
 * matching one once the tables have been handed over.
 */
#include "generated/default/frontend/menu_rows.h"

#include <cstring>

namespace orvane::main_image {

void AssignLiteral(GuestContext& c, gp<GuestString> s, const Literal& literal) {
  // Tested first, because a default Literal has no text whose address could be taken.
  if (literal.length == kAbsent) return;
  const uint32_t text = c.Address(literal.text);
  // The marker 0xFFFFFFFE must not reach AssignChars as a length. strlen runs on host memory, so
  // the guest address is translated by HostOf first.
  const uint32_t length =
      literal.length == kZeroTerminated ? uint32_t(std::strlen(reinterpret_cast<const char*>(HostOf(text))))
                                        : literal.length;
  AssignChars(c, s, text, length);
}

// Makes the raw stack memory a valid string before anything is assigned, and notes it even when
// the literal is absent, so that Release covers every string built here.
void StackRowTables::Build(gp<GuestString> s, const Literal& literal) {
  MakeEmpty(s);
  strings_.push_back(s);
  AssignLiteral(c_, s, literal);
}

gp<MenuChoiceRow> StackRowTables::Choices(std::span<const Literal> rows) {
  const gp<MenuChoiceRow> table = frame_.Alloc<MenuChoiceRow>(uint32_t(rows.size()));
  for (uint32_t i = 0; i < rows.size(); ++i) {
    Build((table + int32_t(i)).at<GuestString>(offsetof(MenuChoiceRow, part_name)), rows[i]);
    // The row's position is what choosing it reports: the third row gets 2.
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
      // Strings are 28 bytes and start at offset 4, so keys[2] lies at 4 + 2 * 28 = 60. Absent
      // keys are built too, as empty strings.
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
      // All five names are constructed, also those the table leaves out; names[4] lies at 8 + 4 *
      // 28 = 120 and ends the 148-byte row.
      Build(row.at<GuestString>(int32_t(offsetof(MenuPartRow, names) + k * sizeof(GuestString))), rows[i].names[k]);
    }
  }
  return table;
}

// Unlike Build, does not note the string in strings_: the record's destructor releases it, and
// Release would do so a second time.
void StackRowTables::Text(gp<GuestString> s, const Literal& literal) {
  MakeEmpty(s);
  AssignLiteral(c_, s, literal);
}

void StackRowTables::Texts(gp<GuestString> first, std::span<const Literal> literals) {
  for (uint32_t k = 0; k < literals.size(); ++k) Text(first + int32_t(k), literals[k]);
}

gp<MenuItemRecord> StackRowTables::ChoiceArray(std::span<const Literal> rows) {
  const gp<MenuItemRecord> table = frame_.Alloc<MenuItemRecord>(uint32_t(rows.size()));
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const gp<MenuItemRecord> record = table + int32_t(i);
    Text(record.at<GuestString>(offsetof(MenuItemRecord, text)), rows[i]);
    // The record's other words are not written, since the frame's blocks come zeroed; only the
    // string and the vector need constructing.
    ConstructVector(c_, record.at<GuestVector>(offsetof(MenuItemRecord, options)));
  }
  arrays_.push_back({table.address(), sizeof(MenuItemRecord), uint32_t(rows.size()), sym::MenuItemRecord_Destructor});
  return table;
}

// row.choices indexes both arrays and array_rows, so the two must run in parallel. The second
// serves only for the element count. The choice arrays have to be built with ChoiceArray
// beforehand.
gp<MenuItemRecord> StackRowTables::Items(std::span<const ItemDefinition> rows,
                                         std::span<const gp<MenuItemRecord>> arrays,
                                         std::span<const std::span<const Literal>> array_rows) {
  const gp<MenuItemRecord> table = frame_.Alloc<MenuItemRecord>(uint32_t(rows.size()));
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const ItemDefinition& row = rows[i];
    const gp<MenuItemRecord> record = table + int32_t(i);
    Text(record.at<GuestString>(offsetof(MenuItemRecord, text)), row.text);
    record->id = row.id;
    record->flags = row.flags;
    record->kind = row.kind;
    record->value = row.value;
    record->previous_value = row.previous;
    record->minimum = row.param1;
    record->maximum = row.param2;
    const gp<GuestVector> children = record.at<GuestVector>(offsetof(MenuItemRecord, options));
    // Any value but -1 is used as an index, so it must be below the size of both spans.
    if (row.choices == kNoChoices) {
      ConstructVector(c_, children);
    } else {
      c_.Call(sym::MenuItemVector_Construct, children, arrays[size_t(row.choices)],
              uint32_t(array_rows[size_t(row.choices)].size()));
    }
  }
  arrays_.push_back({table.address(), sizeof(MenuItemRecord), uint32_t(rows.size()), sym::MenuItemRecord_Destructor});
  return table;
}

// Serves both list record types, which start with an id and hold consecutive strings from
// strings_at on; `strings` picks the matching literals out of a definition.
template <typename Row>
gp<Row> StackRowTables::ListRecords(std::span<const ListDefinition> rows, uint32_t strings_at, ListStrings strings,
                                    CodeSymbol destructor) {
  // The frame's blocks come zeroed: a part row's display state is 0.
  const gp<Row> table = frame_.Alloc<Row>(uint32_t(rows.size()));
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const gp<Row> row = table + int32_t(i);
    // The id comes from the definition, not from the position as in Texts and Parts, so entries
    // may skip numbers.
    row->id = rows[i].index;
    Texts(row.template at<GuestString>(int32_t(strings_at)), strings(rows[i]));
  }
  arrays_.push_back({table.address(), sizeof(Row), uint32_t(rows.size()), destructor});
  return table;
}

gp<MenuTextRow> StackRowTables::ListTexts(std::span<const ListDefinition> rows) {
  return ListRecords<MenuTextRow>(
      rows, offsetof(MenuTextRow, keys),
      [](const ListDefinition& row) -> std::span<const Literal> { return row.texts.keys; },
      sym::ListTextRecord_Destructor);
}

gp<MenuPartRow> StackRowTables::ListRows(std::span<const ListDefinition> rows) {
  return ListRecords<MenuPartRow>(
      rows, offsetof(MenuPartRow, names),
      [](const ListDefinition& row) -> std::span<const Literal> { return row.rows.names; },
      sym::ListRowRecord_Destructor);
}

// Goes backwards, so an item table built after its choice arrays is destroyed before them.
// Clearing the list makes a second call do nothing.
void StackRowTables::DestroyArrays() {
  for (auto it = arrays_.rbegin(); it != arrays_.rend(); ++it) {
    c_.Call(sym::__ehvec_dtor, it->first, it->element_size, it->count, c_.Address(it->destructor));
  }
  arrays_.clear();
}

// Touches only strings noted by Build; records in arrays_ need DestroyArrays.
void StackRowTables::Release() {
  for (auto it = strings_.rbegin(); it != strings_.rend(); ++it) ReleaseString(c_, *it);
  strings_.clear();
}

}  // namespace orvane::main_image
