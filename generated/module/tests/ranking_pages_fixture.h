#pragma once
// Fixture of the local ranking's node screens (text page, page sequence,
// ranking board): the event list with the screen's node, physical blocks that
// can be refused, a sine table, and a sprite drawing double that logs every
// sprite and hands out zeroed draw items (or none).

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class RankingPagesTest : public ModuleTest {
 protected:
  static constexpr uint32_t kKey = 71;
  static constexpr int32_t kPixel = 0x10000;

  explicit RankingPagesTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, item;
    uint32_t Header(RankingPagesTest& t) const { return item ? t.Peek<uint32_t>(item) : 0; }
    uint32_t Colour(RankingPagesTest& t) const { return item ? t.Peek<uint32_t>(item + 48) : 0; }
  };

  // The block the node's init stored, 0 before.
  uint32_t Block() { return Peek<uint32_t>(node_ + 28); }
  // One call of the node's per-frame routine, with the sprite log of that
  // frame only.
  void Frame(CodeSymbol routine);
  // End requests queued for the node.
  uint32_t EndRequests();
  uint32_t EndRoutine(uint32_t request = 0);
  uint32_t BlendCount() { return WordAt(sym::FrameTallies, 9); }
  std::vector<Drawn> DrawnWithId(uint32_t id) const;
  void SetPressed(uint32_t player, uint32_t buttons);
  void SetHeld(uint32_t player, uint32_t buttons);
  // The tables the ranking board's drawing reads (their values don't
  // matter).
  void SetUpBoardDrawing();

  uint32_t node_ = 0;
  bool refuse_blocks_ = false;
  bool refuse_items_ = false;
  std::vector<uint32_t> block_sizes_;
  std::vector<Drawn> drawn_;

 private:
  uint32_t items_ = 0;
  uint32_t next_item_ = 0;
};

}  // namespace orvane::module
