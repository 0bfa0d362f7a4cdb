#pragma once
// Fixture of the status overlay's and the scenes' tests: the module under one
// library's descriptor, an event list whose second node carries the test's
// key, a drawing double that records every sprite asked for and hands out
// draw items (or refuses them), and recording doubles at the neighbours.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

inline constexpr int32_t kPx = 0x10000;

// A sprite the routine asked for, and the draw item it got (0: refused).
struct DrawnSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t item;
};

class OverlayTest : public ModuleTest {
 protected:
  static constexpr uint32_t kKey = 21;
  static constexpr uint32_t kItemHeader = 0x11000000;
  static constexpr uint32_t kItemColour = 0x808080;

  explicit OverlayTest(const BuildDescriptor& build, std::vector<CodeSymbol> doubles)
      : ModuleTest(build) {
    const ListedNodes nodes = ListEventNodes(kKey, kKey + 1);
    node_ = nodes.node;
    other_node_ = nodes.other;
    items_ = Alloc(52 * kItems);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      DrawnSprite d{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                    static_cast<uint32_t>(ctx.r6), 0};
      if (!refuse_draws_ && used_ < kItems) {
        d.item = items_ + 52 * used_++;
        Poke<uint32_t>(d.item, kItemHeader);
        Poke<uint32_t>(d.item + 4, 0x777);
        Poke<uint32_t>(d.item + 8, 0x777);
        Poke<uint32_t>(d.item + 12, static_cast<uint32_t>(d.x));
        Poke<uint32_t>(d.item + 16, static_cast<uint32_t>(d.y));
        Poke<uint32_t>(d.item + 48, kItemColour);
      }
      drawn_.push_back(d);
      ctx.r3 = d.item;
    });
    for (CodeSymbol symbol : doubles) RegisterRoutine(ThisImage(), symbol);
  }

  void ClearDrawn() {
    drawn_.clear();
    used_ = 0;
  }
  std::vector<DrawnSprite> DrawnWith(uint32_t id) const {
    std::vector<DrawnSprite> out;
    for (const DrawnSprite& d : drawn_) {
      if (d.id == id) out.push_back(d);
    }
    return out;
  }
  uint32_t Blended() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }

  static constexpr uint32_t kItems = 400;
  uint32_t node_ = 0, other_node_ = 0, items_ = 0, used_ = 0;
  bool refuse_draws_ = false;
  std::vector<DrawnSprite> drawn_;
};

// The overlay set up on a stage block in scratch memory, with two player
// blocks and their ship records, under one library's descriptor.
class OverlayFrameFixture : public OverlayTest {
 protected:
  OverlayFrameFixture(const BuildDescriptor& build, std::vector<CodeSymbol> doubles)
      : OverlayTest(build, std::move(doubles)) {
    stage_ = Alloc(3000);
    for (uint32_t n = 0; n < 2; ++n) {
      ships_[n] = Alloc(512);
      Poke<uint8_t>(Player(n) + 1, static_cast<uint8_t>(n));
      Poke<uint32_t>(Player(n) + build.player_game_block, ships_[n]);
    }
    Call(sym::InitStatusOverlay, kKey, stage_);
    // The waiting count: slot n waits when waiting_[n].
    RegisterRoutine(ThisImage(), sym::CountWaitingPlayers, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r3), waiting_[0]);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), waiting_[1]);
    });
  }
  uint32_t Player(uint32_t n) {
    return stage_ + (n == 0 ? Build().player_block_a : Build().player_block_b);
  }
  uint32_t Block() { return Addr(sym::StatusOverlayBlock); }
  uint32_t Panel(uint32_t n) { return Block() + Build().overlay_shared_size + 136 * n; }
  uint32_t Late(uint32_t offset) { return stage_ + offset - Build().late_words_shift; }
  void Join(uint32_t n, bool waiting) {
    Poke<uint8_t>(Player(n), 1);
    Poke<uint32_t>(Player(n) + 140, waiting ? 1 : 0);
  }
  void Frame() {
    ClearDrawn();
    ClearCalls();
    Call(sym::UpdateStatusOverlay, kKey, 0u);
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const DrawnSprite& d : drawn_) ids.push_back(d.id);
    return ids;
  }

  uint32_t stage_ = 0;
  uint32_t ships_[2] = {};
  uint32_t waiting_[2] = {0, 0};
};

}  // namespace orvane::module
