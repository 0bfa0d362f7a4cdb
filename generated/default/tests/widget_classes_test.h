#pragma once
// Fixture of the widget class tests, over the widget base fixture: the
// console services' input mapping with a chosen active controller, the
// front-end panel as the button-indicator object, recording doubles of the
// sound effects and of both indicators, the text widget's and the prompt
// task's virtual tables, and the text look-up with a table of texts.

#include <map>
#include <string>
#include <utility>

#include "generated/default/tests/widget_layer_test.h"
#include "generated/default/widgets/text_widget.h"

namespace orvane::main_image {

inline constexpr int32_t kActivePad = 2;
// The fonts the widgets make answer these metrics (slot 1).
inline constexpr float kMetricG = 3.0f;
inline constexpr float kLineHeight = 12.0f;
// The root of the common text definition (table 1) once a test seeds it.
inline constexpr uint32_t kCommonDefinition = 0x6100;
inline constexpr float kDisplayScale = 0.5f;
// The front end's layout factors.
inline constexpr float kTextCentre = -0.5f;
inline constexpr float kLineFactor = 0.25f;
inline constexpr float kValueAnchor = 0.75f;

class WidgetClassesTest : public WidgetLayerTest {
 protected:
  WidgetClassesTest();

  // A text widget through its constructor, in the parent list; its text
  // is a fresh guest string the constructor takes over.
  uint32_t NewTextWidget(const std::string& text, uint32_t input_kind, uint32_t result_out = 0,
                         int32_t build_delay = 0, uint32_t indicator_mode = 0);
  // A prompt task through its constructor, not linked anywhere.
  uint32_t NewPrompt(const std::string& text, uint32_t result_out, int32_t pad);
  // The buttons pressed this frame on a controller entry.
  void Press(uint32_t pad, uint32_t buttons);
  // The text widget's table slot 11: the class's own build, or the base
  // fixture's probe (which only selects Appear).
  void UseTextWidgetBuild();

  // A list widget as its constructor leaves it (hidden, empty tables, the
  // common text definition for both fonts), in the parent list; its table
  // has the list's build and the base's size operation.
  uint32_t NewListWidget();
  // A font as the widgets' fonts are made, not owned by anything.
  uint32_t NewFont() { return NewTestFont(); }
  // The extent MeasureText gives with a test font and no spacing.
  std::pair<float, float> Measure(const std::string& text);

  // LookUpText answers from `texts_` by (section, key); missing gives "".
  std::map<std::pair<std::string, std::string>, std::string> texts_;

  // (definition, scale) of every font CreateSpriteFromDefinition made.
  std::vector<std::pair<uint32_t, float>> fonts_made_;

  uint32_t mapping_ = 0;
  uint32_t list_table_ = 0;
  uint32_t panel_ = 0;
  uint32_t text_table_ = 0;
};

}  // namespace orvane::main_image
