#pragma once
// Fixture of the name entry screen's tests: a game block with the screen's
// block at the library's offset, a sine table, the letter grid's tables, the
// listed names and the panel data in synthetic module memory, scripted pads,
// and doubles that log the sounds and the names written to the ranking.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// Offsets of a player's fields, as the smaller record lays them out.
namespace entry {
inline constexpr uint32_t kKey = 0, kKind = 4, kState = 8, kPlace = 12, kAttrA = 14, kAttrC = 18;
inline constexpr uint32_t kLength = 22, kPlayerBlock = 24, kColumn = 28, kRow = 32;
inline constexpr uint32_t kClosingCounter = 46, kCountdown = 48, kReload = 49, kCells = 52, kName = 56;
inline constexpr uint32_t kSmallEffects = 60, kLetterEffects = 220, kSparks = 1100;
inline constexpr uint32_t kLetterIndex = 2860, kSparkIndex = 2864, kSmallIndex = 2868, kFlash = 2872;
// The block's header.
inline constexpr uint32_t kScreenState = 8, kSeconds = 16;
}  // namespace entry

class NameEntryTest : public ModuleTest {
 protected:
  static constexpr int32_t kPixel = 0x10000;
  static constexpr uint32_t kKey = 731;  // the screen's event
  static constexpr uint32_t kAdditive = 0x02210000, kAdditiveB = 0x02230000;
  // The letter of each grid cell: A to Z, then '.', then the end cell's 0.
  static constexpr char kLetters[29] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.";
  static constexpr int32_t kPanelX[2] = {20 * kPixel, 140 * kPixel}, kPanelY[2] = {10 * kPixel, 12 * kPixel};
  static constexpr int32_t kOriginX[2] = {30 * kPixel, 150 * kPixel}, kOriginY[2] = {250 * kPixel, 260 * kPixel};

  explicit NameEntryTest(const BuildDescriptor& build = kSelaRuzareraBuild);

 public:
  using GuestTest::Peek;
  // For the tables of cases.
  using ModuleTest::Call;
  uint32_t Block() const { return block_; }
  // A field of player i at its offset in the smaller record.
  uint32_t Field(uint32_t i, uint32_t offset) const;
  template <typename T>
  T Get(uint32_t i, uint32_t offset) { return Peek<T>(Field(i, offset)); }
  template <typename T>
  void Put(uint32_t i, uint32_t offset, T value) { Poke<T>(Field(i, offset), value); }

  // A player entering letters from a name of `cells` (-2 past the name).
  void StartEntering(uint32_t i, std::initializer_list<int8_t> cells = {}, int32_t column = 0, int32_t row = 0);
  void SetPad(uint32_t i, uint32_t buttons, uint32_t directions);
  void SetScript(uint32_t i, uint8_t value);
  void SetSeconds(int8_t seconds) { Poke<int8_t>(block_ + entry::kSeconds, seconds); }
  void Input() { Call(sym::HandleNameEntryInput, block_); }
  std::array<int8_t, 4> Cells(uint32_t i);

 protected:
  size_t Sounds(uint32_t sound);

  // A sprite as the drawing double saw it, and the item it returned.
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, item;
    uint32_t Header(NameEntryTest& t) const { return t.Peek<uint32_t>(item); }
    uint32_t Colour(NameEntryTest& t) const { return t.Peek<uint32_t>(item + 48); }
  };
  // One panel step, with the sprites of that step only.
  void Panels();
  std::vector<Drawn> DrawnOf(uint32_t id) const;
  static constexpr uint32_t kLetterSprites[2] = {1000, 1100};
  // The cursor's sprites (four, then one per column) and their offsets.
  static uint32_t CursorSprite(uint32_t i, uint32_t k) { return 2000 + 100 * i + k; }
  static uint32_t PanelSprite(uint32_t i, uint32_t k) { return 3000 + 1000 * i + k; }
  static int8_t CursorOffsetX(uint32_t k) { return static_cast<int8_t>(k + 1); }
  static int8_t CursorOffsetY(uint32_t k) { return static_cast<int8_t>(-static_cast<int>(k) - 2); }
  std::vector<Drawn> drawn_;
  uint32_t items_ = 0;
  std::vector<std::string> written_names_;
  std::vector<uint32_t> written_blocks_;
  uint32_t game_ = 0, block_ = 0;
  uint32_t player_blocks_[2] = {};
};

}  // namespace orvane::module
