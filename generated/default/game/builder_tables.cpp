// Exit-time destructors of the screen builders' static tables. The
// builders register them with atexit the first time they run.

#include <array>

#include "generated/default/crt_calls.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// Tears down fixed-size tables of guest records that hold strings and, in the larger layout, a
// container and a block. Each row of kTables gives a table's address, record count and stride.
// DestroyBuilderTable walks one row's records and passes them to DestroyRecord, which picks the
// layout from the record size alone. The registrations at the end tie rows to guest routines by
// index, so row order and template arguments must change together.
struct StaticTable {
  DataSymbol table;
  uint32_t count;
  uint32_t record_size;  // 32: a word and a string at +4; 80: see below
};

// The string fills the rest of the record after the word, 4 + 28 = 32 bytes; the word itself needs
// no release.
constexpr uint32_t kWordAndString = 32;
// The 80-byte record: a string at +0, a block at +56, and a container's
// first, last and end words at +68.
constexpr uint32_t kRecordBlock = 56;
// Three words from here end at 68 + 12 = 80, the full record size.
constexpr uint32_t kRecordFirst = 68;

// A count set too high would release memory past the table as if it were strings; one set too low
// would leave the last records unreleased.
constexpr std::array<StaticTable, 22> kTables = {{
    {sym::BuilderTable_821F86F8, 5, 32},
    {sym::BuilderTable_821F8798, 5, 32},
    {sym::BuilderTable_821F8838, 10, 32},
    {sym::BuilderTable_821F8978, 13, 32},
    {sym::BuilderTable_821F9698, 4, 80},
    {sym::BuilderTable_821F9C88, 5, 32},
    {sym::BuilderTable_821F9D28, 5, 32},
    {sym::BuilderTable_821F9DC8, 14, 32},
    {sym::BuilderTable_821F9F88, 18, 32},
    {sym::BuilderTable_821FA1C8, 10, 32},
    {sym::BuilderTable_821FA308, 13, 32},
    {sym::BuilderTable_821F8F68, 9, 32},
    {sym::BuilderTable_821F9088, 18, 32},
    {sym::BuilderTable_821F97E0, 6, 32},
    {sym::BuilderTable_821F98A0, 21, 32},
    {sym::BuilderTable_821F9B40, 10, 32},
    {sym::BuilderTable_821F8B20, 12, 32},
    {sym::BuilderTable_821F8CA0, 22, 32},
    {sym::BuilderTable_821F92D0, 3, 80},
    {sym::BuilderTable_821F93C0, 3, 80},
    {sym::BuilderTable_821F94B0, 3, 80},
    {sym::BuilderTable_821F95A0, 3, 80},
}};

// Any size other than 32 is handled as the 80-byte layout, so a third layout needs its own branch
// here.
void DestroyRecord(GuestContext& c, uint32_t record, uint32_t size) {
  if (size == kWordAndString) {
    ReleaseString(c, gp<GuestString>(record + 4));
    return;
  }
  const gp<be<uint32_t>> container(record + kRecordFirst);
  // A zero first word means the container has no storage, so there are neither elements to clear
  // nor memory to free.
  if (const uint32_t first = container[0]) {
    // The elements live in the storage that starts at `first`, so they are cleared before it is
    // freed.
    c.Call(sym::std_list_clear, first, container[1].get());
    GuestDelete(c, first);
  }
  for (uint32_t i = 0; i < 3; ++i) container[i] = 0;
  GuestDelete(c, gp<be<uint32_t>>(record + kRecordBlock)->get());
  ReleaseString(c, gp<GuestString>(record));
}

// The row is a template argument because an exit routine gets nothing but the context; each
// instantiation is a routine of its own.
template <size_t I>
void DestroyBuilderTable(GuestContext& c) {
  const StaticTable& t = kTables[I];
  // From the last record to the first.
  for (uint32_t i = t.count; i-- > 0;) DestroyRecord(c, c.Address(t.table) + i * t.record_size, t.record_size);
}

}  // namespace

// The suffix of the routine must match that of the table in the indexed row: index 0 walks five
// 32-byte records at offsets 128, 96, 64, 32 and 0.
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F86F8, DestroyBuilderTable<0>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F8798, DestroyBuilderTable<1>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F8838, DestroyBuilderTable<2>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F8978, DestroyBuilderTable<3>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F9698, DestroyBuilderTable<4>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F9C88, DestroyBuilderTable<5>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F9D28, DestroyBuilderTable<6>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F9DC8, DestroyBuilderTable<7>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F9F88, DestroyBuilderTable<8>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821FA1C8, DestroyBuilderTable<9>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821FA308, DestroyBuilderTable<10>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F8F68, DestroyBuilderTable<11>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F9088, DestroyBuilderTable<12>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F97E0, DestroyBuilderTable<13>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F98A0, DestroyBuilderTable<14>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F9B40, DestroyBuilderTable<15>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F8B20, DestroyBuilderTable<16>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F8CA0, DestroyBuilderTable<17>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F92D0, DestroyBuilderTable<18>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F93C0, DestroyBuilderTable<19>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F94B0, DestroyBuilderTable<20>);
XRT_GUEST_ROUTINE(sym::DestroyBuilderTable_821F95A0, DestroyBuilderTable<21>);

}  // namespace orvane::main_image
