/*
 * Sets up the owner, work area and game block the drawing tests poke, and records part sprites
 * among the other draws. The double and PartOf share one index: a part's `drawn` is its position
 * in drawn_, so both lists must grow together.
 */
#include "generated/module/tests/assembly_draw_fixture.h"

namespace orvane::module {

AssemblyDrawTest::AssemblyDrawTest(const BuildDescriptor& build) : PartDrawTest(build) {
  owner_ = Addr(sym::ObjectTable);
  work_ = Alloc(kWorkSize);
  game_block_ = Alloc(4096);
  Poke<uint32_t>(owner_ + 2304, work_);
  Poke<uint32_t>(owner_ + 2300, game_block_);
  Poke<int32_t>(owner_ + 168, 100);
  Poke<int32_t>(owner_ + 184, 5);
  RegisterRoutine(ThisImage(), sym::DrawPartSprite, [this](PPCContext& c, uint8_t*) {
    // drawn_.size() is read before the push below, so it is the index the new entry is about to
    // take; swapping the two pushes would make it one too high.
    parts_.push_back({drawn_.size(), static_cast<uint32_t>(c.r7), static_cast<uint32_t>(c.r8),
                      static_cast<uint32_t>(c.r9)});
    drawn_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                      static_cast<int32_t>(c.r5), static_cast<int32_t>(c.r6), 0});
  });
}

std::vector<uint32_t> AssemblyDrawTest::Ids() const {
  std::vector<uint32_t> ids;
  for (const Drawn& d : drawn_) ids.push_back(d.id);
  return ids;
}

std::vector<PartDrawTest::Drawn> AssemblyDrawTest::DrawsOf(uint32_t id) const {
  std::vector<Drawn> out;
  for (const Drawn& d : drawn_) {
    if (d.id == id) out.push_back(d);
  }
  return out;
}

const AssemblyDrawTest::PartArgs* AssemblyDrawTest::PartOf(size_t i) const {
  for (const PartArgs& part : parts_) {
    if (part.drawn == i) return &part;
  }
  return nullptr;
}

void AssemblyDrawTest::SetBytePair(DataSymbol table, uint32_t i, int8_t dx, int8_t dy) {
  // Pair 3 lands at bytes 6 and 7 of the table.
  Poke<int8_t>(Addr(table) + 2 * i, dx);
  Poke<int8_t>(Addr(table) + 2 * i + 1, dy);
}

void AssemblyDrawTest::SetWordPair(DataSymbol table, uint32_t i, int32_t x, int32_t y) {
  Poke<int32_t>(Addr(table) + 8 * i, x);
  Poke<int32_t>(Addr(table) + 8 * i + 4, y);
}

}  // namespace orvane::module
