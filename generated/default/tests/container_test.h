#pragma once
// Fixture of the menu container and item widget tests: the container's and
// the cells' virtual tables, doubles of the widget layer it builds on (base
// construction, build, size, destruction, the help list), of the text
// look-up and of the sound calls, an input mapping, a sound system, the
// text tables, and a probe font whose characters are all kGlyphWidth by
// kGlyphHeight. What the doubles and the container's responses do is
// logged as short lines.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/text_ui_test.h"
#include "generated/default/widgets/container_widget.h"

namespace orvane::main_image {

inline constexpr float kGlyphWidth = 10.0f;
inline constexpr float kGlyphHeight = 20.0f;
// The probe font's character cell.
inline constexpr float kCellWidth = 8.0f;
inline constexpr float kCellHeight = 16.0f;
// The container's constants in the image.
inline constexpr float kFontScale = 2.0f;
inline constexpr float kFontSizeFactor = 0.75f;
inline constexpr float kColumnGapFactor = 2.0f;
inline constexpr float kCaptionFactor = -0.5f;
inline constexpr float kLayerOffsetY = 30.0f;
// The root of the font table (text-table id 3).
inline constexpr uint32_t kFontTableRoot = 0x4F000;
// The frame graphic's level after the base build.
inline constexpr int32_t kStartLevel = 200;
inline constexpr uint32_t kInitialState = 0xC0DE0010;

// A menu item as the tests write it.
struct TestItem {
  std::string text = {};
  int32_t id = 0;
  uint32_t flags = 0;
  int32_t kind = kItemPlain;
  int32_t value = 0;
  int32_t previous = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  std::vector<std::string> options = {};
};

class ContainerTest : public TextUiTest {
 protected:
  ContainerTest();

  // A table of records in scratch memory, as the screens keep them.
  uint32_t RecordTable(const std::vector<TestItem>& items);
  // A constructed container holding the items (not built).
  uint32_t NewContainer(const std::vector<TestItem>& items, int32_t controller = 0, int32_t min_value_cells = 6,
                        uint8_t fade = 1);
  uint32_t NewBuiltContainer(const std::vector<TestItem>& items, int32_t controller = 0,
                             int32_t min_value_cells = 6, uint8_t fade = 1);

  uint32_t Item(uint32_t container, uint32_t i) { return Peek<uint32_t>(container + 324) + i * 80; }
  uint32_t ItemCountOf(uint32_t container) {
    return (Peek<uint32_t>(container + 328) - Peek<uint32_t>(container + 324)) / 80;
  }
  int32_t Value(uint32_t container, uint32_t i) { return Peek<int32_t>(Item(container, i) + 40); }
  uint32_t LabelCell(uint32_t container, uint32_t i) { return VectorWords(container + 252).at(i); }
  uint32_t ValueCell(uint32_t container, uint32_t i) { return VectorWords(container + 276).at(i); }
  std::string Label(uint32_t container, uint32_t i) { return Narrow(ReadWideString(LabelCell(container, i) + 84)); }
  std::string ValueText(uint32_t container, uint32_t i) {
    return Narrow(ReadWideString(ValueCell(container, i) + 84));
  }
  uint32_t LabelColour(uint32_t container, uint32_t i) { return Peek<uint32_t>(LabelCell(container, i) + 128); }
  uint32_t ValueColour(uint32_t container, uint32_t i) { return Peek<uint32_t>(ValueCell(container, i) + 128); }
  uint32_t State(uint32_t container) { return Peek<uint32_t>(container + offsetof(Widget, state_routine)); }
  int32_t FrameLevelOf(uint32_t widget);
  // Gives a widget a frame graphic at the level.
  void GiveFrame(uint32_t widget, int32_t level);

  // The buttons of controller record `pad` for the next input frame.
  void Press(uint32_t pad, uint32_t repeat, uint32_t pressed = 0, uint32_t held = 0);
  void HandleInput(uint32_t container) { Call(sym::ContainerWidget_HandleInput, container); }

  std::string FormatValue(uint32_t item, uint8_t highlighted);

  // An ASCII wide text as narrow text.
  static std::string Narrow(const std::u16string& text);

  std::vector<std::string> events_;
  std::map<std::string, std::string> texts_;  // "section/key" -> text
  uint32_t mapping_ = 0;
  uint32_t sound_ = 0;
  uint32_t root_ = 0;
  uint32_t item_table_ = 0;
  uint32_t container_table_ = 0;
  float sprite_scale_ = 0.0f;
  uint32_t sprite_root_ = 0;
  // The base build gives the widget a frame graphic.
  bool base_build_frame_ = true;
};

}  // namespace orvane::main_image
