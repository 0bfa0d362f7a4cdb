/*
 * Builds the module memory that the name entry tests run against, and the helpers that set it up
 * and read it back. The constructor fills the tables used by the screen's routines and puts
 * logging doubles in place of drawing, sound and name writing. A test puts a player into a state,
 * sets pad or script, runs one step through Input or Panels, then reads the player's fields or the
 * logs. No helper resets pad or script between steps, while Panels empties the sprite log before
 * it draws.
 */
#include "generated/module/tests/name_entry_fixture.h"

#include <cmath>

#include "generated/module/input/pad_state.h"

namespace orvane::module {

NameEntryTest::NameEntryTest(const BuildDescriptor& build) : ModuleTest(build) {
  game_ = Alloc(build.name_entry_block + 6144);
  block_ = game_ + build.name_entry_block;
  for (uint32_t i = 0; i < 2; ++i) player_blocks_[i] = Alloc(196);

  for (uint32_t a = 0; a < 512; ++a) {
    const double angle = 2.0 * 3.14159265358979323846 * a / 512.0;
    // Entries are 16.16 fixed point over a turn of 512 steps: index 128 holds 65536 and index 384
    // holds -65536, stored as its two's complement bits.
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(65536.0 * std::sin(angle)))), a);
  }
  for (uint32_t cell = 0; cell < 28; ++cell) {
    Poke<uint8_t>(Addr(sym::NameEntryLetters) + cell, static_cast<uint8_t>(kLetters[cell]));
    // Scripted value n selects cell n - 1.
    const uint32_t row = Addr(sym::NameEntryScriptCells) + 8 * cell;
    // The grid is seven columns wide, so value 12 means cell 11, which is column 4 and row 1.
    Poke<int32_t>(row, cell == 0 ? 0 : static_cast<int32_t>((cell - 1) % 7));
    Poke<int32_t>(row + 4, cell == 0 ? 0 : static_cast<int32_t>((cell - 1) / 7));
  }
  const char* listed[17] = {"BAD", "ZZZ", "XYZ"};
  for (uint32_t r = 0; r < 17; ++r) {
    // Slots without a name get "...", so no null pointer reaches std::string and the filler
    // matches none of the names the tests enter.
    const std::string name = listed[r] != nullptr ? listed[r] : "...";
    for (uint32_t k = 0; k < 3; ++k) Poke<uint8_t>(Addr(sym::ListedNames) + 4 * r + k, static_cast<uint8_t>(name[k]));
  }
  for (uint32_t i = 0; i < 2; ++i) {
    Poke<int32_t>(Addr(sym::NameEntryPanelRows) + 20 * i, kPanelX[i]);
    Poke<int32_t>(Addr(sym::NameEntryPanelRows) + 20 * i + 4, kPanelY[i]);
    Poke<int32_t>(Addr(sym::NameEntryNameOrigins) + 8 * i, kOriginX[i]);
    Poke<int32_t>(Addr(sym::NameEntryNameOrigins) + 8 * i + 4, kOriginY[i]);
    SetWord(sym::NameEntryLetterSprites, kLetterSprites[i], i);
    const uint32_t sprites = Alloc(4 * 11), offsets = Alloc(2 * 11);
    for (uint32_t k = 0; k < 11; ++k) {
      Poke<uint32_t>(sprites + 4 * k, CursorSprite(i, k));
      Poke<int8_t>(offsets + 2 * k, CursorOffsetX(k));
      Poke<int8_t>(offsets + 2 * k + 1, CursorOffsetY(k));
    }
    Poke<uint32_t>(Addr(sym::NameEntryPanelRows) + 20 * i + 8, sprites);
    Poke<uint32_t>(Addr(sym::NameEntryPanelRows) + 20 * i + 16, offsets);
    // The ranking panel: element k is sprite PanelSprite(i, k) at (k / 4, -k / 4)
    // pixels from the panel's origin.
    const uint32_t panel_sprites = Alloc(192), layout = Alloc(192);
    // k is a byte offset, so there are 48 elements and the sprite ids rise in fours: 3000, 3004
    // and so on for player 0.
    for (uint32_t k = 0; k < 192; k += 4) {
      Poke<uint32_t>(panel_sprites + k, PanelSprite(i, k));
      Poke<int16_t>(layout + k, static_cast<int16_t>(k / 4));
      Poke<int16_t>(layout + k + 2, static_cast<int16_t>(-static_cast<int>(k / 4)));
    }
    const uint32_t panel = Addr(sym::NameEntryPanelLayouts) + 20 * i;
    Poke<int32_t>(panel, kPanelX[i]);
    Poke<int32_t>(panel + 4, kPanelY[i]);
    Poke<uint32_t>(panel + 8, panel_sprites);
    Poke<uint32_t>(panel + 16, layout);
  }
  items_ = Alloc(52 * 1024);
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
    // Items come from a ring of 1024 that restarts when drawn_ is cleared, so items of an earlier
    // step are overwritten. Header and colour are reset here and may be changed after the return,
    // which is why Drawn keeps the address and reads them later.
    const uint32_t item = items_ + 52 * static_cast<uint32_t>(drawn_.size() % 1024);
    Poke<uint32_t>(item, 0x11000000);
    Poke<uint32_t>(item + 48, 0x808080);
    drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                      static_cast<uint32_t>(ctx.r6), item});
    ctx.r3 = item;
  });

  RegisterRoutine(ThisImage(), sym::PushSoundCommandB);
  RegisterRoutine(ThisImage(), sym::WritePlacedName, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t name = static_cast<uint32_t>(ctx.r4);
    written_blocks_.push_back(static_cast<uint32_t>(ctx.r3));
    // All four bytes are kept, zeros included, so a comparison must supply the trailing NULs too.
    written_names_.push_back(std::string{static_cast<char>(Peek<uint8_t>(name)), static_cast<char>(Peek<uint8_t>(name + 1)),
                                         static_cast<char>(Peek<uint8_t>(name + 2)), static_cast<char>(Peek<uint8_t>(name + 3))});
  });
}

uint32_t NameEntryTest::Field(uint32_t i, uint32_t offset) const {
  const uint32_t size = Build().name_entry_player_size;
  // A record larger than 2912 bytes has its extra bytes right after the field at 0. Offset 0
  // therefore stays put and the others move by the excess: with 2920 bytes, offset 8 becomes 16.
  const uint32_t record = block_ + 36 + size * i;
  return offset == 0 ? record : record + offset + (size - 2912);
}

// Takes at most four cells, as a fifth would land in the name at offset 56. The seconds are shared
// by both players and go back to 60 here, so SetSeconds has to follow this call. Flash, kind and
// running effects are left as they were.
void NameEntryTest::StartEntering(uint32_t i, std::initializer_list<int8_t> cells, int32_t column, int32_t row) {
  Put<uint16_t>(i, entry::kState, 1);
  Put<uint32_t>(i, entry::kPlayerBlock, player_blocks_[i]);
  for (uint32_t k = 0; k < 4; ++k) Put<int8_t>(i, entry::kCells + k, -2);
  uint32_t k = 0;
  for (int8_t cell : cells) Put<int8_t>(i, entry::kCells + k++, cell);
  Put<int16_t>(i, entry::kLength, static_cast<int16_t>(cells.size()));
  Put<int32_t>(i, entry::kColumn, column);
  Put<int32_t>(i, entry::kRow, row);
  SetSeconds(60);
}

void NameEntryTest::SetPad(uint32_t i, uint32_t buttons, uint32_t directions) {
  const uint32_t pad = Addr(sym::PadStates) + static_cast<uint32_t>(sizeof(PadState)) * i;
  Poke<uint32_t>(pad + 8, buttons);
  Poke<uint32_t>(pad + 12, directions);
}

void NameEntryTest::SetScript(uint32_t i, uint8_t value) { Poke<uint8_t>(Addr(sym::NameEntryScriptInput) + i, value); }

std::array<int8_t, 4> NameEntryTest::Cells(uint32_t i) {
  std::array<int8_t, 4> cells{};
  for (uint32_t k = 0; k < 4; ++k) cells[k] = Get<int8_t>(i, entry::kCells + k);
  return cells;
}

size_t NameEntryTest::Sounds(uint32_t sound) {
  size_t n = 0;
  for (const auto& call : CallsOf(sym::PushSoundCommandB)) n += call.r[1] == sound ? 1 : 0;
  return n;
}

}  // namespace orvane::module

namespace orvane::module {

void NameEntryTest::Panels() {
  drawn_.clear();
  Call(sym::DrawNameEntryPanels, block_);
}

std::vector<NameEntryTest::Drawn> NameEntryTest::DrawnOf(uint32_t id) const {
  std::vector<Drawn> found;
  for (const Drawn& d : drawn_) {
    if (d.id == id) found.push_back(d);
  }
  return found;
}

}  // namespace orvane::module
