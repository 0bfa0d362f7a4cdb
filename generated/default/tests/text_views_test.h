#pragma once
// Fixture of the text views' tests: the text tables with the two fonts, the
// pad table, doubles of the widget base, the list widget, the text items
// (whose texts and positions the fixture keeps) and the text lookup (a key
// "k" in section "s" gives "<s:k>", a key starting with "miss" nothing).

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/sound/sound_system.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/widgets/text_views.h"

namespace orvane::main_image {

// The image's floats as the tests seed them.
inline constexpr float kUnit = 1.0f;
inline constexpr float kHalf = 0.5f;
inline constexpr float kCentre = -0.5f;
inline constexpr float kIndent = 2.0f;
inline constexpr float kScrollFastStep = 4.0f;
inline constexpr float kRollFast = 3.0f;
inline constexpr float kRollEnd = -1.0f;
inline constexpr float kAlphaFull = 200.0f;
inline constexpr float kFadeStep = 0.25f;
// The fonts' cells: the first font's, the second font's.
inline constexpr float kCellWidth = 8.0f;
inline constexpr float kCellHeight = 20.0f;

// Held and pressed buttons.
inline constexpr uint32_t kUp = 0x40000;
inline constexpr uint32_t kDown = 0x80000;
inline constexpr uint32_t kFast = 0x4000;
inline constexpr uint32_t kFaster = 0x8000;
inline constexpr uint32_t kAuto = 0x1;
inline constexpr uint32_t kCancel = 0x2;

inline constexpr uint32_t kNoSlot = 0xFFFFFFFF;

class TextViewTest : public MainImageTest {
 protected:
  TextViewTest();

  void PokeText(uint32_t at, const std::string& text);
  std::string ReadCString(uint32_t at);
  static Vec2 PairOf(uint64_t reg);
  uint32_t Table(std::vector<uint32_t> slots);

  // The pad in use and its held and pressed buttons.
  void SetPad(int32_t pad, uint32_t held, uint32_t pressed = 0);

  // A view of either class with a drawing layer, a list widget, its box
  // and fonts, its items at the given y positions (their x 0), all shown
  // at alpha 0x10, and its two marks.
  uint32_t NewView(uint32_t size, DataSymbol table, Vec2 box, const std::vector<float>& item_ys);
  // The items of a view, in order.
  std::vector<uint32_t> Items(uint32_t view);
  // The tasks of a view's drawing layer, in order.
  std::vector<uint32_t> LayerTasks(uint32_t view);

  float PositionOf(uint32_t view) { return Peek<float>(view + offsetof(TextView, position)); }
  void SetPosition(uint32_t view, float p, float p0) {
    Poke<float>(view + offsetof(TextView, position), p);
    Poke<float>(view + offsetof(TextView, laid_out_position), p0);
  }
  Vec2 ItemAt(uint32_t item);
  uint8_t HiddenOf(uint32_t task) { return Peek<uint8_t>(task + offsetof(Task, hidden)); }
  uint32_t ColourOf(uint32_t item) { return Peek<uint32_t>(item + offsetof(ItemWidget, colour)); }

  uint32_t root_ = 0;
  uint32_t mapping_ = 0;
  uint32_t sound_ = 0;
  uint32_t font_table_ = 0;
  uint32_t item_table_ = 0;
  uint32_t list_table_ = 0;
  std::map<uint32_t, std::string> item_texts_;  // by item
  std::map<uint32_t, uint32_t> item_fonts_;
  std::vector<std::string> lookups_;             // "section/key", in order
  std::vector<uint32_t> view_slots_;             // the view's own slots called, in order
  std::vector<uint64_t> slot_arguments_;         // their first argument after the view
  std::vector<std::pair<uint32_t, uint32_t>> sounds_;  // (slot, id)
  std::vector<uint32_t> select_rows_;            // the flags of ListWidget::SelectRow
  uint32_t captions_ = 0;                        // ListWidget::ShowRowText(0, 0) calls
  std::vector<std::string> list_names_;
  std::vector<std::string> help_texts_;          // of the text rows, then of the part rows
  uint32_t fonts_made_ = 0;
  std::vector<uint32_t> font_trees_;
  uint32_t base_destroyed_ = 0;
};

}  // namespace orvane::main_image
