#pragma once
// The sprite assemblies' task frame: the large composite figures of assembly
// types 0 to 5 and 4A are drawn by priority tasks of their owner's task
// manager. An instance's parameter block points at the owner's colour word
// and, for an overlay (a flat-coloured flash over the base figure), at its
// alpha word. The creators start the instances and keep their handles in
// module words, one owner of each type at a time; the accessors find a task
// by its handle and change its run state. The type-4 owner's element ring
// and the angle fold of the figures stand here too.
//
// Index:
//   [handles]   the eighteen handle words
//   [owners]    the owner work words the creators address, the type-4 ring
//   [drawing]   the colour and alpha override every main routine applies,
//               the layout tables' reads

#include <cstdint>
#include <optional>

#include "generated/module/module_image.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {

// ---- [handles] -------------------------------------------------------------

// The words of AssemblyHandleWords, in their order in the module data. Type
// 0's three words follow them: they are draw task 1a-11's handle words
// (Type1a11BaseTaskHandle, Type1a11OverlayTaskHandle and the idle task's
// Type1a11CompanionTaskHandle). Word 0 is also FourArmFigureDrawHandle, the
// word the four-arm figure's own creator keeps the type-5 base handle in.
// The other owners of these types keep their handles here too: the
// four-arm figure's tinted instance in word 1, the fading controllers of the
// two-block, three-block and timed twin-block cores in words 1, 3 and 9,
// composite G5A's body and flash in words 13 and 14.
enum AssemblyHandle : uint32_t {
  kAssembly5BaseHandle,
  kAssembly5OverlayHandle,
  kAssembly4BaseHandle,
  kAssembly4OverlayHandle,
  kAssembly4ExtraHandle,  // the element ring's drawing task
  kAssembly4AHandle0,     // then instances 1 and 2
  kAssembly3BaseHandle = kAssembly4AHandle0 + 3,
  kAssembly3OverlayHandle,
  kAssembly2BaseHandle,
  kAssembly2OverlayHandle,
  kAssembly2ExtraHandle,  // an idle task
  kAssembly1BaseHandle,
  kAssembly1OverlayHandle,
  kAssemblyHandleCount,
};

inline be<uint32_t>& AssemblyHandleWord(const GuestContext& c, uint32_t handle) {
  return Word(c, sym::AssemblyHandleWords, handle);
}

// A handle word by its symbol and its number there: a word of the table,
// or a word an owner keeps apart.
struct AssemblyHandleSlot {
  constexpr AssemblyHandleSlot() = default;
  constexpr AssemblyHandleSlot(DataSymbol word, uint32_t number = 0) : symbol(word), index(number) {}
  DataSymbol symbol{};
  uint32_t index = 0;
};

// The table's word `handle`.
constexpr AssemblyHandleSlot AssemblyTableSlot(uint32_t handle) { return {sym::AssemblyHandleWords, handle}; }

inline be<uint32_t>& AssemblyHandleWord(const GuestContext& c, AssemblyHandleSlot slot) {
  return Word(c, slot.symbol, slot.index);
}

inline constexpr uint32_t kAssemblyPriority = 30;
inline constexpr uint32_t kAssembly4APriority = 40;
inline constexpr uint32_t kAssembly4AInstances = 3;
// What an overlay creator presets the overlay's colour word to.
inline constexpr uint32_t kOverlayStartColour = 0x00FFFFFF;

// An instance's parameter block: guest addresses of the owner's words.
struct AssemblyParams {
  be<uint32_t> colour;  // 0 = no override
  be<uint32_t> alpha;   // 0 = the base instance
  be<uint32_t> third;   // type 4A only
  uint8_t unused_12[kTaskParameterSize - 12];
};
XRT_CHECK_SIZE(AssemblyParams, kTaskParameterSize);

// ---- [owners] --------------------------------------------------------------

// The owner work words of one type's two instances (offsets in its work area).
struct AssemblyOwnerWords {
  uint32_t base_colour;
  uint32_t overlay_colour;
  uint32_t overlay_alpha;
};
inline constexpr AssemblyOwnerWords kAssembly0Words = {9856, 9884, 9880};
inline constexpr AssemblyOwnerWords kAssembly1Words = {6884, 7056, 7052};
inline constexpr AssemblyOwnerWords kAssembly2Words = {15320, 15348, 15344};
inline constexpr AssemblyOwnerWords kAssembly3Words = {7452, 7624, 7620};
inline constexpr AssemblyOwnerWords kAssembly4Words = {15272, 15588, 15584};

inline constexpr uint32_t kRingElements = 128;

// One element of the type-4 owner's ring.
struct RingElement {
  be<uint32_t> active;  // 1 active, 0 free, other values neither
  be<uint32_t> kind;
  be<uint32_t> phase;
  be<int32_t> x, y;  // 16.16
  uint8_t owner_20[8];
  be<uint32_t> angle;
  be<int32_t> speed;
  be<int32_t> frame;
  be<int32_t> countdown;
  be<int32_t> period;
  be<int32_t> level;
  be<int32_t> layer;
  uint8_t owner_56[4];
  be<uint32_t> word_60;
  be<uint32_t> word_64;
  uint8_t owner_68[12];
};
XRT_CHECK_OFFSET(RingElement, angle, 28);
XRT_CHECK_OFFSET(RingElement, layer, 52);
XRT_CHECK_OFFSET(RingElement, word_64, 64);
XRT_CHECK_SIZE(RingElement, 80);

// The type-4 owner's work area as the frame addresses it: its ring, the
// ring cursor and the three type-4A instances' words lie
// Build().assembly4_ring_shift bytes later in some builds. The account of
// the ring's update and drawing says that apart from one sprite base every
// value is the same in every module, which would keep the ring at one offset
// everywhere; the account of the owner's work area puts the ring, its cursor
// and the type-4A words 4 bytes later in the first character's normal-style
// module. Where the ring lies is a fact of the owner's work area, so the
// work area's layout holds and the elements' update and drawing follow it.
class Assembly4Owner {
 public:
  explicit Assembly4Owner(uint32_t work);
  uint32_t address() const { return work_; }

  gp<RingElement> element(uint32_t i) const {
    return gp<RingElement>(work_ + kRing + shift_ + sizeof(RingElement) * i);
  }
  be<int32_t>& cursor() const { return *gp<be<int32_t>>(work_ + kCursor + shift_); }
  // Guest addresses of type-4A instance n's words.
  uint32_t echo_alpha(uint32_t n) const { return work_ + kEchoAlpha + shift_ + 4 * n; }
  uint32_t echo_colour(uint32_t n) const { return work_ + kEchoColour + shift_ + 4 * n; }
  uint32_t echo_third(uint32_t n) const { return work_ + kEchoThird + shift_ + 4 * n; }

 private:
  static constexpr uint32_t kRing = 15784;
  static constexpr uint32_t kCursor = 26024;
  static constexpr uint32_t kEchoAlpha = 26028;
  static constexpr uint32_t kEchoColour = 26040;
  static constexpr uint32_t kEchoThird = 26052;
  uint32_t work_;
  uint32_t shift_;
};

// ---- [drawing] -------------------------------------------------------------

// Dresses a drawn sprite (or none) with the instance's colour and, for an
// overlay, its alpha blend, which counts among the flagged sprites.
void ApplyAssemblyOverride(GuestContext& c, gp<SpriteCommand> entry, uint32_t colour,
                           uint32_t alpha);

// A sprite of a figure with the override, mirrored left-right when
// `mirrored`: the sprite, or none when it was not drawn.
gp<SpriteCommand> DrawAssemblySprite(GuestContext& c, uint32_t id, int32_t x, int32_t y,
                                     int32_t layer, uint32_t colour, uint32_t alpha,
                                     bool mirrored);

// An offset of a figure's layout tables, in whole pixels.
struct LayoutPair {
  int32_t x, y;
};
// Entry i of a layout table at `table`: pairs of signed bytes, of unsigned
// halfwords or of signed words. The figures index their tables by frame
// numbers and indices from the owner's words and the game data, which no
// table bounds: a read that would leave the module image gives none, and
// the sprite it places is not drawn.
std::optional<LayoutPair> BytePair(const GuestContext& c, uint32_t table, uint32_t i);
std::optional<LayoutPair> HalfPair(const GuestContext& c, uint32_t table, uint32_t i);
std::optional<LayoutPair> WordPair(const GuestContext& c, uint32_t table, uint32_t i);
// Entry i of a table of signed word pairs that a figure reads by a fixed
// index inside the table.
LayoutPair FixedWordPair(const GuestContext& c, DataSymbol table, uint32_t i);

}  // namespace orvane::module
