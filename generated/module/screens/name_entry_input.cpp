// The name entry screen's players while names are entered: the cursor over
// the letter grid, adding, deleting and ending the name (from the pad or
// from the scripted input bytes), the check of the finished name against
// the listed names, and the closing count after it.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/input/pad_state.h"
#include "generated/module/screens/name_entry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace name_entry_input {

// The pad: the direction bits of the repeat word, the buttons of the
// pressed word.
constexpr uint32_t kRowUp = 0x1, kRowDown = 0x2, kColumnLeft = 0x4, kColumnRight = 0x8;
constexpr uint32_t kSelectButtons = 0x10 | 0x40 | 0x80;
constexpr uint32_t kDeleteButton = 0x20;
constexpr uint32_t kEndButton = 0x8000;

// The scripted input byte: 1 to 27 select the cell of the cell table, then
// the end and the delete.
constexpr uint8_t kScriptEnd = 28, kScriptDelete = 29;

constexpr uint32_t kDeleteSparks = 4;
constexpr uint8_t kFlashLevel = 255;
constexpr int32_t kClosingSteps = 32;
constexpr uint8_t kDefaultName[kNameLength] = {'Q', 'E', 'X'};
constexpr uint32_t kListedNames = 17;

struct Sound {
  uint32_t slot, sound, volume, pan;
};
constexpr Sound kMoveSound = {6, 65, 42, 240};
constexpr Sound kSelectSound = {6, 66, 55, 90};

struct GridCell {
  be<int32_t> column, row;
};
XRT_CHECK_SIZE(GridCell, 8);

struct ListedName {
  uint8_t letters[kNameLength];
  uint8_t spare;
};
XRT_CHECK_SIZE(ListedName, 4);

void Play(GuestContext& c, const Sound& s) { c.Call(sym::PushSoundCommandB, s.slot, s.sound, s.volume, s.pan); }

const uint8_t* Letters(const GuestContext& c) { return &c.Data<uint8_t>(sym::NameEntryLetters)[0]; }

// The name cell at the cursor's place in the name.
int8_t& CellAtLength(NameEntryPlayerFields& p) { return p.cells[p.length.get()]; }

void MoveToEndCell(NameEntryPlayerFields& p) {
  p.column = kLetterGridColumns - 1;
  p.row = kLetterGridRows - 1;
}

// The cursor's moves of the frame, each held back at the grid's edge; true
// when one of them moved it.
bool MoveCursor(NameEntryPlayerFields& p, uint32_t directions) {
  struct Move {
    uint32_t bit;
    be<int32_t> NameEntryPlayerFields::*axis;
    int32_t step, limit;
  };
  const Move moves[] = {{kRowUp, &NameEntryPlayerFields::row, -1, 0},
                        {kRowDown, &NameEntryPlayerFields::row, 1, kLetterGridRows - 1},
                        {kColumnLeft, &NameEntryPlayerFields::column, -1, 0},
                        {kColumnRight, &NameEntryPlayerFields::column, 1, kLetterGridColumns - 1}};
  bool moved = false;
  for (const Move& m : moves) {
    if ((directions & m.bit) == 0) continue;
    be<int32_t>& axis = p.*m.axis;
    const int32_t to = AddWrap(axis, m.step);
    if (m.step < 0 ? to < m.limit : to > m.limit) {
      axis = m.limit;
    } else {
      axis = to;
      moved = true;
    }
  }
  return moved;
}

// A frame of a player still entering letters.
void EnterLetters(GuestContext& c, NameEntryBlock block, uint32_t i, NameEntryPlayerFields& p) {
  const PadState& pad = Pad(c, i);
  const uint32_t buttons = pad.pressed;
  const uint8_t script = c.Data<uint8_t>(sym::NameEntryScriptInput)[i];

  bool select = (buttons & kSelectButtons) != 0;
  bool remove = (buttons & kDeleteButton) != 0;
  const bool end = (buttons & kEndButton) != 0 || script == kScriptEnd;
  if (script != 0 && script < kLetterGridCells && p.length.get() < kNameLength) {
    // The cell table comes from the image: its cells are kept on the grid.
    const GridCell& cell = c.Data<GridCell>(sym::NameEntryScriptCells)[script];
    p.column = std::clamp<int32_t>(cell.column, 0, kLetterGridColumns - 1);
    p.row = std::clamp<int32_t>(cell.row, 0, kLetterGridRows - 1);
    select = true;
  } else {
    if (script == kScriptDelete) remove = true;
    if (MoveCursor(p, pad.repeat)) Play(c, kMoveSound);
  }

  if (select) {
    Play(c, kSelectSound);
    const int32_t cell = p.row * kLetterGridColumns + p.column;
    CellAtLength(p) = static_cast<int8_t>(cell);
    if (cell == kEndCell) {
      p.state = kPlayerConfirming;
      return;
    }
    const int32_t length = p.length;
    SpawnLetterEffectA(c, gp<NameEntryHeader>(block.address()), i, static_cast<uint32_t>(cell),
                       MulWrap(p.column.get(), kCellWidth), MulWrap(p.row.get(), kCellHeight),
                       static_cast<uint32_t>(length));
    if (length + 1 > kNameLength - 1) {
      MoveToEndCell(p);
      p.length = kNameLength;
      return;
    }
    p.length = static_cast<int16_t>(length + 1);
  } else if (remove) {
    const int32_t length = p.length;
    if (length >= 1) {
      const uint32_t last = static_cast<uint32_t>(length - 1);
      for (uint32_t k = 0; k < kDeleteSparks; ++k) {
        SpawnSpark(c, gp<NameEntryHeader>(block.address()), i, static_cast<uint32_t>(p.cells[last]), last);
      }
    }
    CellAtLength(p) = kEndCell;
    p.length = static_cast<int16_t>(std::max(length - 1, 0));
  } else if (end) {
    CellAtLength(p) = kEndCell;
    p.state = kPlayerConfirming;
    return;
  }

  if (block->seconds == 0) {
    CellAtLength(p) = kEndCell;
    p.state = kPlayerConfirming;
  }
}

// The frame after the name ended: its letters, the check against the listed
// names, the letters' cells again, and the name written to the ranking.
void ConfirmName(GuestContext& c, gp<NameEntryPlayerFields> player) {
  NameEntryPlayerFields& p = *player;
  const uint8_t* letters = Letters(c);
  p.flash = kFlashLevel;
  std::memset(p.name, 0, sizeof p.name);
  for (uint32_t k = 0; k < 4; ++k) {
    // A cell beyond the grid has no letter (the table holds the grid's 28).
    if (p.cells[k] >= 0 && p.cells[k] < kLetterGridCells) p.name[k] = letters[p.cells[k]];
  }

  const gp<uint8_t> name(player.address() + offsetof(NameEntryPlayerFields, name));
  if (ReplaceListedName(c, name) != 0) p.length = kNameLength;

  for (uint32_t k = 0; k < kNameLength; ++k) {
    for (int32_t cell = 0; cell < kLetterGridCells; ++cell) {
      if (letters[cell] == p.name[k]) p.cells[k] = static_cast<int8_t>(cell);
    }
  }

  c.Call(sym::WritePlacedName, p.player_block.get(), name.address());

  p.state = kPlayerClosing;
  p.closing_countdown = 1;
  p.closing_reload = 1;
  MoveToEndCell(p);
}

void CloseName(NameEntryPlayerFields& p) {
  p.closing_countdown = static_cast<int8_t>(p.closing_countdown - 1);
  if (p.closing_countdown >= 0) return;
  p.closing_countdown = static_cast<int8_t>(p.closing_reload);
  const int32_t counter = p.closing_counter + 1;
  if (counter >= kClosingSteps) {
    p.closing_counter = kClosingSteps;
    p.state = kPlayerDone;
  } else {
    p.closing_counter = static_cast<uint16_t>(counter);
  }
}

}  // namespace name_entry_input
}  // namespace

void HandleNameEntryInput(GuestContext& c, gp<NameEntryHeader> header) {
  const NameEntryBlock block(header);
  for (uint32_t i = 0; i < 2; ++i) {
    NameEntryPlayerFields& p = *block.player(i);
    switch (p.state.get()) {
      case kPlayerEntering:
        name_entry_input::EnterLetters(c, block, i, p);
        break;
      case kPlayerConfirming:
        name_entry_input::ConfirmName(c, block.player(i));
        break;
      case kPlayerClosing:
        name_entry_input::CloseName(p);
        break;
      default:
        break;
    }
  }

  const auto finished = [&](uint32_t i) {
    const uint16_t state = block.player(i)->state;
    return state == kPlayerAbsent || state == kPlayerDone;
  };
  if (finished(0) && finished(1)) header->state = kNameEntryFadeOut;
}

uint32_t ReplaceListedName(GuestContext& c, gp<uint8_t> name) {
  uint8_t* a = name.get();
  bool replace = static_cast<int8_t>(a[0]) == 0 || static_cast<int8_t>(a[0]) == kEmptyCell;
  const name_entry_input::ListedName* listed = &c.Data<name_entry_input::ListedName>(sym::ListedNames)[0];
  for (uint32_t row = 0; !replace && row < name_entry_input::kListedNames; ++row) {
    replace = std::memcmp(listed[row].letters, a, kNameLength) == 0;
  }
  if (!replace) return 0;
  std::memcpy(a, name_entry_input::kDefaultName, kNameLength);
  return 1;
}

XRT_GUEST_ROUTINE(sym::HandleNameEntryInput, HandleNameEntryInput);
XRT_GUEST_ROUTINE(sym::ReplaceListedName, ReplaceListedName);

}  // namespace orvane::module
