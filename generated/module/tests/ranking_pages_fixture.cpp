/*
 * Prepares guest memory and replacement routines so that a node's per-frame code can be called
 * directly. The constructor lists a node under kKey and registers block allocation, block freeing
 * and sprite drawing; Frame then passes a routine the block stored in that node. Results are read
 * back from drawn_, block_sizes_ and the scheduler's stop list.
 */
#include "generated/module/tests/ranking_pages_fixture.h"

#include <cmath>

#include "generated/module/events/event_scheduler.h"

namespace orvane::module {

namespace {
constexpr uint32_t kItems = 4096, kItemSize = 52;
}

RankingPagesTest::RankingPagesTest(const BuildDescriptor& build) : ModuleTest(build) {
  node_ = ListEventNodes(kKey, kKey + 1).node;
  items_ = Alloc(kItems * kItemSize);
  // One full turn in 512 steps, as signed 16.16 values: entry 128 holds 65536 and entry 384 holds
  // -65536.
  for (uint32_t a = 0; a < 512; ++a) {
    const double angle = 2.0 * 3.14159265358979323846 * a / 512.0;
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(65536.0 * std::sin(angle)))), a);
  }
  RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [this](PPCContext& ctx, uint8_t*) {
    // Logged before the refusal check, so refused requests are in the list too.
    block_sizes_.push_back(static_cast<uint32_t>(ctx.r3));
    ctx.r3 = refuse_blocks_ ? 0 : Alloc(static_cast<uint32_t>(ctx.r3));
  });
  RegisterRoutine(ThisImage(), sym::FreePhysicalBlock);
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
    uint32_t item = 0;
    if (!refuse_items_) {
      item = items_ + kItemSize * (next_item_++ % kItems);
      // Slots are reused once kItems have been handed out, so an earlier sprite's words must be
      // cleared here.
      for (uint32_t i = 0; i < kItemSize; i += 4) Poke<uint32_t>(item + i, 0);
      Poke<uint32_t>(item + 12, static_cast<uint32_t>(ctx.r4));
      Poke<uint32_t>(item + 16, static_cast<uint32_t>(ctx.r5));
      Poke<uint32_t>(item + 48, 0x808080);
    }
    drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                      static_cast<uint32_t>(ctx.r6), item});
    ctx.r3 = item;
  });
}

void RankingPagesTest::Frame(CodeSymbol routine) {
  drawn_.clear();
  Call(routine, kKey, Block());
}

uint32_t RankingPagesTest::EndRequests() {
  const EventTables s = Scheduler(Guest());
  uint32_t n = 0;
  for (uint32_t i = 0; i < s.stop_count.get(); ++i) {
    if (s.stops[i].serial.get() == kKey && s.stops[i].flag.get() == 1) ++n;
  }
  return n;
}

// `request` indexes the whole stop list, not just this node's entries.
uint32_t RankingPagesTest::EndRoutine(uint32_t request) { return Scheduler(Guest()).stops[request].routine; }

std::vector<RankingPagesTest::Drawn> RankingPagesTest::DrawnWithId(uint32_t id) const {
  std::vector<Drawn> out;
  for (const Drawn& d : drawn_) {
    if (d.id == id) out.push_back(d);
  }
  return out;
}

void RankingPagesTest::SetPressed(uint32_t player, uint32_t buttons) {
  // Pad records are 88 bytes apart, so player 1's pressed word is at +96.
  Poke<uint32_t>(Addr(sym::PadStates) + 88 * player + 8, buttons);
}

void RankingPagesTest::SetHeld(uint32_t player, uint32_t buttons) {
  Poke<uint32_t>(Addr(sym::PadStates) + 88 * player + 4, buttons);
}

void RankingPagesTest::SetUpBoardDrawing() {
  const uint32_t sprites = Alloc(4 * 64), positions = Alloc(4 * 64);
  SetWord(sym::RankingElementSprites, sprites);
  SetWord(sym::RankingElementPositions, positions);
  const uint32_t tab_sprites = Words({1, 2, 3}), tab_offsets = Alloc(12);
  // The three 20-byte rows share the same two lists.
  for (uint32_t k = 0; k < 3; ++k) {
    Poke<uint32_t>(Addr(sym::RankingTabTable) + 20 * k, tab_sprites);
    Poke<uint32_t>(Addr(sym::RankingTabTable) + 20 * k + 8, tab_offsets);
  }
}

}  // namespace orvane::module
