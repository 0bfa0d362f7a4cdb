#pragma once
// Fixture of the type-4 assembly tests: the enemy fixture's owner, drawn in
// layers from 105, with its game block for the camera, and the layout tables
// of the figure and its echoes filled with distinct sprites per table.

#include <cstdint>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class Assembly4Test : public EnemyTest {
 protected:
  static constexpr uint32_t kLayerBase = 105;  // draw order 100 + offset 5
  static constexpr int32_t kPx = 0x10000;
  // The flat colour and alpha words of an overlay.
  static constexpr uint32_t kColourWord = 15588, kAlphaWord = 15584;

  explicit Assembly4Test(const BuildDescriptor& build = kSelaRuzareraBuild);

  // Offset pair j in whole pixels; frame-offset pair f of the table that
  // starts `first` pairs into the named block.
  void SetPair(uint32_t j, int32_t x, int32_t y);
  void SetFrameOffset(uint32_t first, uint32_t f, int8_t dx, int8_t dy);
  uint32_t FrameTable(uint32_t first) { return Addr(sym::Assembly4FrameOffsets) + 2 * first; }
  // Row i of a draw table.
  void SetEntry(DataSymbol table, uint32_t i, uint32_t part, uint32_t pair, uint32_t offsets,
                uint32_t record, uint32_t sprite);
  uint32_t EntryWord(DataSymbol table, uint32_t i, uint32_t word) {
    return Peek<uint32_t>(Addr(table) + 20 * i + 4 * word);
  }
  void SetPartWord(uint32_t k, uint32_t offset, uint32_t value) {
    SetWorkWord(10784 + 88 * k + offset, value);
  }
  int32_t PartWord(uint32_t k, uint32_t offset) {
    return static_cast<int32_t>(WorkWord(10784 + 88 * k + offset));
  }
  void SetFrame(uint32_t k, int32_t f) { SetPartWord(k, 0, static_cast<uint32_t>(f)); }
  // Offset record m holding a displacement of (x, y) 16.16 units.
  void SetDisplacement(uint32_t m, int32_t x, int32_t y);
  void SetCamera(int32_t x, int32_t y);

  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  std::vector<DrawnSprite> DrawnOnLayer(uint32_t layer) const;
  const DrawnSprite* Find(uint32_t id) const;
};

}  // namespace orvane::module
