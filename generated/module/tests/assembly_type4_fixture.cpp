/*
 * Supplies the set-up and lookup helpers for the type-4 figure's tests: the constructor links work
 * area, object and game block, the setters write table entries and work words, and the lookups
 * search the recorded sprites.
 */
#include "generated/module/tests/assembly_type4_fixture.h"

#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

Assembly4Test::Assembly4Test(const BuildDescriptor& build) : EnemyTest(build) {
  Poke<uint32_t>(object_ + 168, 100);
  Poke<uint32_t>(object_ + 184, 5);
  Poke<uint32_t>(object_ + 2300, game_block_);
  SetWorkWord(0, object_);
}

void Assembly4Test::SetPair(uint32_t j, int32_t x, int32_t y) {
  Poke<int32_t>(Addr(sym::Assembly4OffsetPairs) + 8 * j, x);
  Poke<int32_t>(Addr(sym::Assembly4OffsetPairs) + 8 * j + 4, y);
}

void Assembly4Test::SetFrameOffset(uint32_t first, uint32_t f, int8_t dx, int8_t dy) {
  Poke<int8_t>(FrameTable(first) + 2 * f, dx);
  Poke<int8_t>(FrameTable(first) + 2 * f + 1, dy);
}

// Writes one 20-byte entry of five words; the order in words is the order in memory.
void Assembly4Test::SetEntry(DataSymbol table, uint32_t i, uint32_t part, uint32_t pair,
                             uint32_t offsets, uint32_t record, uint32_t sprite) {
  const uint32_t words[] = {part, pair, offsets, record, sprite};
  for (uint32_t w = 0; w < 5; ++w) Poke<uint32_t>(Addr(table) + 20 * i + 4 * w, words[w]);
}

// Displacements are stored tenfold, 48 bytes apart; a negative value keeps its bit pattern through
// the cast.
void Assembly4Test::SetDisplacement(uint32_t m, int32_t x, int32_t y) {
  SetWorkWord(160 + 48 * m, static_cast<uint32_t>(x * 10));
  SetWorkWord(164 + 48 * m, static_cast<uint32_t>(y * 10));
}

void Assembly4Test::SetCamera(int32_t x, int32_t y) {
  Poke<int32_t>(game_block_ + Build().view_offsets, x);
  Poke<int32_t>(game_block_ + Build().view_offsets + 4, y);
}

std::vector<DrawnSprite> Assembly4Test::DrawnOnLayer(uint32_t layer) const {
  std::vector<DrawnSprite> out;
  for (const DrawnSprite& s : drawn_) {
    if (s.layer == layer) out.push_back(s);
  }
  return out;
}

// Returns the first match in drawing order, or null; the pointer refers into drawn_, so use it
// before drawing again.
const DrawnSprite* Assembly4Test::Find(uint32_t id) const {
  for (const DrawnSprite& s : drawn_) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

}  // namespace orvane::module
