#pragma once
// The first character's normal module's status display on synthetic guest
// memory: a game block holding its two player records, a sprite double that
// hands out draw items and records every sprite, recording doubles at the
// neighbours, and the status display block with its side layouts.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/screens/slot_status.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"
#include "generated/module/tests/score_digit_doubles.h"

namespace orvane::module {

// The first character's normal module with a game block holding its two
// player records, a sprite double that hands out draw items and records
// every sprite, and recording doubles at the neighbours.
class SlotStatusTest : public ModuleTest {
 protected:
  static constexpr int32_t kPx = 0x10000;
  static constexpr uint32_t kItemHeader = 0x11000000;
  static constexpr uint32_t kItemColour = 0x808080;

  struct Drawn {
    uint32_t id;
    int32_t x, y;
    int32_t layer;
    uint32_t item;  // 0: refused
  };

  explicit SlotStatusTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    game_ = Alloc(10000);
    SetWord(sym::GameBlockPointer, game_);
    for (uint32_t k = 0; k < 2; ++k) {
      Poke<uint8_t>(Record(k), 1);
      Poke<uint8_t>(Record(k) + 1, static_cast<uint8_t>(k));
      Poke<uint32_t>(Record(k) + 132, game_);
    }
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      Drawn d{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
              static_cast<int16_t>(ctx.r6), 0};
      if (!refuse_draws_) {
        d.item = NewDrawCommand();
        Poke<uint32_t>(d.item, kItemHeader);
        Poke<uint32_t>(d.item + 48, kItemColour);
      }
      drawn_.push_back(d);
      ctx.r3 = d.item;
    });
    for (CodeSymbol symbol : {sym::AddScore, sym::PushSoundCommandB, sym::StartItemKindNotice,
                              sym::StartItemScoreNotice, sym::EnlistObject, sym::QueueDebugText,
                              sym::QueueFormattedText, sym::DrawPlayerStatusExtras, sym::CopyBulletTemplate,
                              sym::StartListedObject}) {
      RegisterRoutine(ThisImage(), symbol);
    }
  }

  uint32_t Record(uint32_t k) { return game_ + Build().player_block_a + k * 868; }
  SlotPlayerRecord& RecordView(uint32_t k) { return *gp<SlotPlayerRecord>(Record(k)); }
  GameBlock Game() { return GameBlock(game_); }
  uint32_t Blended() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  std::vector<Drawn> DrawnWith(uint32_t id) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.id == id) out.push_back(d);
    }
    return out;
  }
  std::vector<Drawn> DrawnIn(uint32_t first, uint32_t last) const {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.id >= first && d.id <= last) out.push_back(d);
    }
    return out;
  }
  void ClearDrawn() {
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    ClearCalls();
  }
  uint32_t Header(const Drawn& d) { return Peek<uint32_t>(d.item); }
  uint32_t Colour(const Drawn& d) { return Peek<uint32_t>(d.item + 48); }

  uint32_t game_ = 0;
  bool refuse_draws_ = false;
  std::vector<Drawn> drawn_;
};

// The player status display: its block, a layout per side (the player
// panels' layout table), watched points far off (full opacity) and the
// start request the first frame takes.
class PlayerStatusTest : public SlotStatusTest {
 protected:
  PlayerStatusTest() {
    block_ = Alloc(sizeof(StatusDisplayBlock));
    Block().game_block = game_;
    Game().panels_shown() = 1;
    for (uint32_t side = 0; side < 2; ++side) {
      layout_[side] = Alloc(24);
      const int32_t words[] = {(side ? 200 : 4) * kPx, 10 * kPx, 20 * kPx, 30 * kPx, (side ? 220 : 8) * kPx,
                               300 * kPx};
      for (uint32_t k = 0; k < 6; ++k) Poke<int32_t>(layout_[side] + 4 * k, words[k]);
      SetWord(sym::PlayerPanelLayouts, layout_[side], side);
    }
    // Watched points far off: full opacity.
    for (uint32_t k = 0; k < 2; ++k) {
      Block().watched[k].x = 1000 * kPx;
      Block().watched[k].y = 1000 * kPx;
    }
    RegisterRoutine(ThisImage(), sym::CompareScoreDigits, CompareScoreDigitsDouble());
    RegisterRoutine(ThisImage(), sym::TakeStartRequest, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = start_request_ ? 1 : 0;
    });
  }
  StatusDisplayBlock& Block() { return *gp<StatusDisplayBlock>(block_); }
  void SetScore(uint32_t k, const char* digits_high_first) {
    const size_t n = std::strlen(digits_high_first);
    for (uint32_t i = 0; i < kScoreDigits; ++i) RecordView(k).score[i] = 0;
    for (size_t i = 0; i < n; ++i) RecordView(k).score[i] = static_cast<uint8_t>(digits_high_first[n - 1 - i] - '0');
  }
  void Draw(uint32_t k = 0) {
    ClearDrawn();
    Call(sym::DrawPlayerPanel, Record(k), block_);
  }

  uint32_t block_ = 0;
  uint32_t layout_[2] = {};
  bool start_request_ = false;
};

}  // namespace orvane::module
